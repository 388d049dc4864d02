/*
 * Describes add-ons for the settings and controls: it gathers an add-on's texts and parameter
 * table into a descriptor, finds a chain entry or a parameter by id, and maps between a
 * parameter's value and a control position from 0 to 1. It also builds a fresh chain entry with
 * the defaults and gives the preview scope of a chain position.
 */
#include "engine/chain/processor_descriptor.h"

#include "engine/range_position.h"

#include <algorithm>
#include <cmath>

namespace
{

// The kind after continuous and toggle: controls move it in whole steps from
// the minimum.
constexpr int kAddonParamWholeSteps = 2;

} // namespace

ProcessorDescriptor MakeProcessorDescriptor(const IAudioProcessor& processor)
{
    ProcessorDescriptor descriptor;
    descriptor.id = processor.id();
    descriptor.displayName = processor.displayName();
    descriptor.description = processor.description();
    descriptor.bestUse = processor.bestUse();
    descriptor.chainPosition = processor.chainPosition();
    descriptor.parameters = processor.parameters();
    return descriptor;
}

ChainEntry* FindChainEntry(std::vector<ChainEntry>& chain, const std::string& addonId)
{
    // The first entry with the id wins, so a duplicate later in the chain is never found; null
    // when no entry has it.
    const auto found = std::find_if(chain.begin(), chain.end(),
                                    [&](const ChainEntry& entry) { return entry.id == addonId; });
    return found != chain.end() ? &*found : nullptr;
}

const ChainEntry* FindChainEntry(const std::vector<ChainEntry>& chain, const std::string& addonId)
{
    // Shares the search with the mutable overload and hands the entry back as const.
    return FindChainEntry(const_cast<std::vector<ChainEntry>&>(chain), addonId);
}

const AddonParamSpec* FindAddonParamSpec(const ProcessorDescriptor& descriptor,
                                         const std::string& parameterId)
{
    const auto found =
        std::find_if(descriptor.parameters.begin(), descriptor.parameters.end(),
                     [&](const AddonParamSpec& spec) { return spec.id == parameterId; });
    return found != descriptor.parameters.end() ? &*found : nullptr;
}

double AddonParamValueFromPosition(const AddonParamSpec& spec, double position)
{
    // A NaN position counts as 0, and any other position is clamped to 0..1.
    const double n = std::isnan(position) ? 0.0 : std::clamp(position, 0.0, 1.0);
    const double range = spec.maxValue - spec.minValue;
    switch (spec.kind)
    {
    case kAddonParamToggle:
        return n >= 0.5 ? 1.0 : 0.0;
    case kAddonParamWholeSteps:
        // Whole steps round the scaled range: min 1, max 8 and position 0.5 give 1 + round(3.5) =
        // 5; an empty or reversed range gives the minimum.
        return range > 0.0 ? spec.minValue + std::round(range * n) : spec.minValue;
    default:
        // Continuous values are linear: min -12, max 12 and position 0.25 give -6.
        return spec.minValue + range * n;
    }
}

double AddonParamPositionFromValue(const AddonParamSpec& spec, double value)
{
    if (spec.kind == kAddonParamToggle)
    {
        // A toggle's position is its on or off state, using the same 0.5 threshold as setting it.
        return value >= 0.5 ? 1.0 : 0.0;
    }
    return PositionInRange(value, spec.minValue, spec.maxValue);
}

ChainEntry MakeChainEntry(const ProcessorDescriptor& descriptor)
{
    ChainEntry entry;
    entry.id = descriptor.id;
    // A new entry is enabled and holds every parameter's default, in display order.
    entry.enabled = true;
    for (const AddonParamSpec& spec : descriptor.parameters)
    {
        entry.parameters.push_back({spec.id, spec.defaultValue});
    }
    return entry;
}

int ChainPositionScope(int chainPosition)
{
    switch (chainPosition)
    {
    case ChainPreMatch:
        return PreviewPreMatch;
    case ChainPostMatchTone:
        return PreviewPostMatchTone;
    case ChainPostMatchDynamics:
        return PreviewPostMatchDynamics;
    case ChainStereoImage:
        return PreviewStereoImage;
    case ChainPreLimiter:
        return PreviewPreLimiter;
    // A position outside the five known ones previews as PreviewStage1.
    default:
        return PreviewStage1;
    }
}
