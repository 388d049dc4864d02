/*
 * Builds the one parameter catalog and the mode groups of controls that the interface reads, and
 * converts between a control's position and a parameter's value. Each entry that adjusts a
 * MatchSettings field takes its section, key and preview scope from that field's row in
 * kMatchSettingFields, by way of Adjusting. The catalog and the groups are built on first use as
 * function-local statics and are handed out by reference. Pointers returned by the Find functions
 * therefore stay valid for the program's life. Positions run 0..1; what a value means depends on
 * the descriptor's kind.
 */
#include "engine/settings/parameter_catalog.h"

#include "engine/range_position.h"
#include "engine/settings/match_setting_table.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <variant>

namespace
{

// Where a parameter lives and what a committed change of it invalidates.
struct ParameterAddress
{
    std::string section;
    std::string key;
    int previewScope = PreviewStage1;
};

// A parameter that adjusts a MatchSettings field is addressed by the field's
// row, so its key and scope are named only there.
template <typename T> ParameterAddress Adjusting(T MatchSettings::*member)
{
    // Only a row whose variant holds a pointer to a member of the same type T, and that same
    // member, can match. Rows with a null catalogKey are skipped, so a setting that no parameter
    // adjusts throws instead of yielding an empty address.
    for (const MatchSettingField& field : kMatchSettingFields)
    {
        const auto* candidate = std::get_if<T MatchSettings::*>(&field.member);
        if (candidate != nullptr && *candidate == member && field.catalogKey != nullptr)
        {
            return {field.catalogSection, field.catalogKey, field.previewScope};
        }
    }
    // This throws while the static catalog or groups are being built, so the first
    // GetParameterCatalog or GetModeParameterGroups call throws. A failed static initialisation is
    // tried again on the next call.
    throw std::logic_error("No parameter adjusts this setting");
}

// A group names a parameter by section and key only; the preview scope of the address is dropped
// here.
template <typename T> ParameterRef RefTo(T MatchSettings::*member)
{
    ParameterAddress address = Adjusting(member);
    return {std::move(address.section), std::move(address.key)};
}

// What every entry names: where it lives and what it is.
ParameterDescriptor Entry(ParameterAddress address, int kind, std::string label,
                          std::string description)
{
    ParameterDescriptor d;
    d.section = std::move(address.section);
    d.key = std::move(address.key);
    d.kind = kind;
    d.previewScope = address.previewScope;
    d.label = std::move(label);
    d.description = std::move(description);
    return d;
}

// A value range of whole steps, shown as itself.
void SetSteppedRange(ParameterDescriptor& d, double maxValue, double defaultValue)
{
    // The display range equals the value range, so a stepped control shows its index itself.
    d.minValue = 0.0;
    d.maxValue = maxValue;
    d.defaultValue = defaultValue;
    d.step = 1.0;
    d.displayMin = 0.0;
    d.displayMax = maxValue;
}

// A number shows its own range unless told otherwise.
ParameterDescriptor Number(ParameterAddress address, std::string label, std::string description,
                           double minValue, double maxValue, double defaultValue, double step,
                           int decimals, std::string unit)
{
    ParameterDescriptor d =
        Entry(std::move(address), ParameterNumber, std::move(label), std::move(description));
    d.minValue = minValue;
    d.maxValue = maxValue;
    d.defaultValue = defaultValue;
    d.step = step;
    d.displayMin = minValue;
    d.displayMax = maxValue;
    d.decimals = decimals;
    d.unit = std::move(unit);
    return d;
}

// An engine amount of 0..1 shown as 0..100 %.
ParameterDescriptor Percent(ParameterAddress address, std::string label, std::string description,
                            double defaultValue)
{
    constexpr double kPercentStep = 0.01;
    ParameterDescriptor d = Number(std::move(address), std::move(label), std::move(description),
                                   0.0, 1.0, defaultValue, kPercentStep, 0, "%");
    // Only the shown range changes; the stored value stays 0..1. For example, Tone Match's default
    // of 0.75 is stored as 0.75 and displayed within 0..100.
    d.displayMin = 0.0;
    d.displayMax = 100.0;
    return d;
}

ParameterDescriptor Toggle(ParameterAddress address, std::string label, std::string description)
{
    ParameterDescriptor d =
        Entry(std::move(address), ParameterToggle, std::move(label), std::move(description));
    d.controlStyle = ControlStyleToggleSwitch;
    // A toggle is a two-step range, 0 off and 1 on, and starts off.
    SetSteppedRange(d, 1.0, 0.0);
    return d;
}

ParameterDescriptor Choice(ParameterAddress address, std::string label, std::string description,
                           std::vector<std::string> choices, int defaultIndex, int controlStyle)
{
    ParameterDescriptor d =
        Entry(std::move(address), ParameterChoice, std::move(label), std::move(description));
    d.controlStyle = controlStyle;
    // The range must be taken before the labels are moved out on the next line. The result is the
    // last index: four sample rates give 0..3. defaultIndex is a position in the list, not the
    // engine value, so Sample Rate defaults to index 0.
    SetSteppedRange(d, double(choices.size()) - 1.0, defaultIndex);
    d.choices = std::move(choices);
    return d;
}

std::vector<ParameterDescriptor> BuildCatalog()
{
    // Entries keep this order in GetParameterCatalog, and FindParameterDescriptor returns the
    // first entry whose section and key match.
    return {
        Choice(Adjusting(&MatchSettings::internalSampleRate), "Sample Rate",
               "Internal processing sample rate used by the mastering engine.",
               {"44.1 kHz", "48 kHz", "88.2 kHz", "96 kHz"}, 0, ControlStyleSegmentSwitch),
        // The only parameter of the export rather than of the match.
        Choice({"session", "pcm_format", PreviewOutputOnly}, "PCM",
               "PCM bit depth used for rendered WAV output.", {"16", "24", "32f"}, 1,
               ControlStyleSegmentSwitch),
        Number(Adjusting(&MatchSettings::maxPieceSeconds), "Piece Size",
               "Maximum analysis piece duration used by the engine.", 1.0, 30.0, 15.0, 0.5, 1,
               " s"),
        Percent(Adjusting(&MatchSettings::stage2Strength), "Tone Match",
                "Controls how strongly Stage 2 tone matching is applied.", 0.75),
        Percent(Adjusting(&MatchSettings::stereoWidthAmount), "Stereo Match",
                "Controls how strongly Stage 2 applies the reference-driven stereo "
                "side-spectrum match.",
                1.0),
        Number(Adjusting(&MatchSettings::stereoBoostAmount), "Stereo Boost",
               "Extends Stage 2 stereo matching beyond 100 percent for a stronger stereo "
               "side-spectrum push.",
               1.0, 2.0, 1.0, 0.01, 1, "x"),
        Toggle(Adjusting(&MatchSettings::psychoacoustic), "Psychoacoustic",
               "Enables psychoacoustic weighting during tone matching."),
        Toggle(Adjusting(&MatchSettings::adaptiveStrength), "Adaptive",
               "Enables adaptive tone-match strength behavior."),
        Percent(Adjusting(&MatchSettings::stage3Strength), "Dynamics Match",
                "Controls how strongly Stage 3 dynamics matching is applied.", 1.0),
        Percent(Adjusting(&MatchSettings::stage3MacroStrength), "Macro",
                "Controls broad macro dynamics behavior in Stage 3.", 0.0),
        Percent(Adjusting(&MatchSettings::stage4LoudnessStrength), "Loudness",
                "Controls how strongly Stage 4 loudness targeting is applied.", 1.0),
        Percent(Adjusting(&MatchSettings::stage4LimiterStrength), "Limiter",
                "Controls how strongly Stage 4 limiting is applied.", 1.0),
        Choice(Adjusting(&MatchSettings::limiterMode), "Limiter Mode",
               "Selects the Stage 4 limiter mode.", {"Standard", "True Peak", "Lookahead"}, 0,
               ControlStyleSteppedKnob),
        Choice(Adjusting(&MatchSettings::smoothingOctaveDenominator), "Smoothing",
               "Controls the spectral smoothing window width applied to the tone correction "
               "curve.",
               {"1/3 Oct", "1/6 Oct", "1/12 Oct"}, 1, ControlStyleSegmentSwitch),
        Choice(Adjusting(&MatchSettings::limiterOversample), "Oversample",
               "Selects the oversampling factor for Stage 4 limiting.", {"1x", "2x", "4x"}, 0,
               ControlStyleSegmentSwitch),
    };
}

std::vector<ModeParameterGroup> BuildModeGroups()
{
    // A parameter may sit in several groups: Tone Match, Stereo Match and Loudness appear in
    // "apprentice" and again in their stage groups.
    return {
        {"apprentice",
         "Apprentice",
         {RefTo(&MatchSettings::stage2Strength), RefTo(&MatchSettings::stereoWidthAmount),
          RefTo(&MatchSettings::stage4LoudnessStrength)}},
        {"stage2",
         "Stage 2",
         {RefTo(&MatchSettings::stage2Strength), RefTo(&MatchSettings::stereoWidthAmount),
          RefTo(&MatchSettings::stereoBoostAmount), RefTo(&MatchSettings::psychoacoustic),
          RefTo(&MatchSettings::adaptiveStrength),
          RefTo(&MatchSettings::smoothingOctaveDenominator)}},
        {"stage3",
         "Stage 3",
         {RefTo(&MatchSettings::stage3Strength), RefTo(&MatchSettings::stage3MacroStrength)}},
        {"stage4",
         "Stage 4",
         {RefTo(&MatchSettings::stage4LoudnessStrength),
          RefTo(&MatchSettings::stage4LimiterStrength), RefTo(&MatchSettings::limiterMode),
          RefTo(&MatchSettings::limiterOversample)}},
    };
}

// NaN is taken as 0 so that no control can hand the engine a NaN setting.
double ClampUnit(double x)
{
    // std::clamp alone would pass a NaN through, since every comparison with it is false.
    return std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0);
}

// The highest index of a choice; a choice without labels counts by its range.
double LastChoiceIndex(const ParameterDescriptor& descriptor)
{
    // For example, three labels give 2. A choice built without labels falls back to maxValue.
    return descriptor.choices.empty() ? descriptor.maxValue
                                      : double(descriptor.choices.size()) - 1.0;
}

} // namespace

const std::vector<ParameterDescriptor>& GetParameterCatalog()
{
    // The catalog is built once; concurrent first calls wait for that one construction.
    static const std::vector<ParameterDescriptor> catalog = BuildCatalog();
    return catalog;
}

const ParameterDescriptor* FindParameterDescriptor(const std::string& section,
                                                   const std::string& key)
{
    const std::vector<ParameterDescriptor>& catalog = GetParameterCatalog();
    const auto found = std::find_if(catalog.begin(), catalog.end(),
                                    [&](const ParameterDescriptor& d)
                                    { return d.section == section && d.key == key; });
    // Null for any section and key that no entry has, including an empty key.
    return found == catalog.end() ? nullptr : &*found;
}

const std::vector<ModeParameterGroup>& GetModeParameterGroups()
{
    static const std::vector<ModeParameterGroup> groups = BuildModeGroups();
    return groups;
}

const ModeParameterGroup* FindModeParameterGroup(const std::string& id)
{
    const std::vector<ModeParameterGroup>& groups = GetModeParameterGroups();
    const auto found = std::find_if(groups.begin(), groups.end(),
                                    [&](const ModeParameterGroup& g) { return g.id == id; });
    return found == groups.end() ? nullptr : &*found;
}

double ParameterValueFromPosition(const ParameterDescriptor& descriptor, double position)
{
    // Out-of-range and NaN positions are clamped first, so every result lies inside the
    // descriptor's range.
    const double n = ClampUnit(position);
    switch (descriptor.kind)
    {
    case ParameterToggle:
        // The lower half of the travel is off and the upper half is on.
        return n >= 0.5 ? 1.0 : 0.0;
    case ParameterChoice:
    {
        // The floor keeps a fractional maxValue from yielding a fractional index. A last index of
        // 0 or less, or NaN, means a single choice or none, so the result is index 0.
        const double lastIndex = std::floor(LastChoiceIndex(descriptor));
        if (!(lastIndex > 0.0))
        {
            return 0.0;
        }
        // std::round takes halves away from zero: 2 x 0.25 is index 1.
        return std::clamp(std::round(lastIndex * n), 0.0, lastIndex);
    }
    default:
        // Numbers map linearly onto the value range, not the display range. For example, Piece
        // Size at position 0.5 gives 1 + 29 * 0.5 = 15.5 s.
        return descriptor.minValue + (descriptor.maxValue - descriptor.minValue) * n;
    }
}

double ParameterPositionFromValue(const ParameterDescriptor& descriptor, double value)
{
    switch (descriptor.kind)
    {
    case ParameterToggle:
        // A NaN value fails the comparison and reads as off.
        return value >= 0.5 ? 1.0 : 0.0;
    case ParameterChoice:
    {
        const double lastIndex = LastChoiceIndex(descriptor);
        // This is the inverse of the choice mapping above, without its floor: value 1 of three
        // choices gives position 0.5. Values beyond the last index pin to 1, and NaN gives 0.
        return lastIndex > 0.0 ? ClampUnit(value / lastIndex) : 0.0;
    }
    default:
        // Numbers use the descriptor's own min and max, so a percent's 0..1 is mapped, not its
        // 0..100 display range.
        return PositionInRange(value, descriptor.minValue, descriptor.maxValue);
    }
}
