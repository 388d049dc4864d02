#include "app/view_sync_terms.h"

#include "controls/base/accent_shade.h"
#include "engine/chain/audio_processor.h"
#include "engine/chain/processor_descriptor.h"
#include "engine/decibels.h"
#include "pages/addon_glyphs.h"
#include "pages/maester_viewport_wnd.h"
#include "platform/win32/win_geometry.h"
#include "registry/addon_registry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

// The meter scale: -60 dBFS is the floor, +3 dBFS the top.
constexpr double kMeterFloorDb = -60.0;
constexpr double kMeterTopDb = 3.0;
// A peak at or below this reads as the meter floor (silence).
constexpr double kSilentPeak = 1e-6;
// The peak window is a sixtieth of a second, at least this many frames.
constexpr std::size_t kMinPeakWindowFrames = 64;

// The chain strip's group keys of the add-on chain positions, by ChainPosition.
constexpr std::array<const char*, kChainPositionCount> kPositionKeys = {
    "PREMATCH", "POSTMATCHTONE", "POSTMATCHDYNAMICS", "STEREOIMAGE", "PRELIMITER",
};

const char* PositionKey(int chainPosition)
{
    if (chainPosition < 0 || chainPosition >= kChainPositionCount)
    {
        return nullptr;
    }
    return kPositionKeys[std::size_t(chainPosition)];
}

// `seconds` held to low..high; NaN counts as the low end, so a bad time never
// reaches an index.
double HoldTime(double seconds, double low, double high)
{
    if (!(seconds >= low))
    {
        return low;
    }
    return std::min(seconds, high);
}

// The whole frames `seconds` at `rate` covers, at most `frames`.
std::size_t FramesAt(double seconds, int rate, std::size_t frames)
{
    const double position = std::trunc(double(rate) * seconds);
    if (!(position > 0.0))
    {
        return 0;
    }
    return position >= double(frames) ? frames : std::size_t(position);
}

} // namespace

double SyncTime(double seconds)
{
    return std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
}

ViewRange MakeViewRange(double start, double end)
{
    return ViewRange{SyncTime(start), SyncTime(end)};
}

bool PreviewMatchesView(bool cacheValid, const AudioBuffer& preview, double rangeStart,
                        double rangeEnd, const ViewRange& view)
{
    return cacheValid && preview.sampleRate > 0 && preview.samples.size() >= 2 &&
           std::abs(rangeStart - view.start) <= kPreviewRangeTolerance &&
           std::abs(rangeEnd - view.end) <= kPreviewRangeTolerance;
}

double BufferTime(double playPosition, double viewStart, std::size_t frames, int sampleRate)
{
    if (sampleRate <= 0)
    {
        return 0.0;
    }
    const double duration = double(frames) / double(sampleRate);
    return std::clamp(SyncTime(SyncTime(playPosition) - SyncTime(viewStart)), 0.0, duration);
}

double BufferTime(double playPosition, double viewStart, const AudioBuffer& buffer)
{
    return BufferTime(playPosition, viewStart, buffer.FrameCount(), buffer.sampleRate);
}

double RelativeCursor(double playPosition, const ViewRange& view)
{
    const double length = view.end - view.start > 0.0 ? view.end - view.start : 0.0;
    return std::clamp(SyncTime(SyncTime(playPosition) - view.start), 0.0, length);
}

double LevelMeterValue(double peakDb)
{
    if (std::isnan(peakDb))
    {
        return 0.0;
    }
    return std::clamp((peakDb - kMeterFloorDb) / (kMeterTopDb - kMeterFloorDb), 0.0, 1.0);
}

FrameSpan ExtractFrameSpan(const AudioBuffer& buffer, double start, double end)
{
    if (buffer.sampleRate <= 0 || buffer.samples.size() < 2)
    {
        return {};
    }
    const std::size_t frames = buffer.FrameCount();
    const double duration = double(frames) / double(buffer.sampleRate);
    const double from = HoldTime(start, 0.0, duration);
    const double to = HoldTime(end, from, duration);
    FrameSpan span;
    span.first = FramesAt(from, buffer.sampleRate, frames);
    span.last = std::max(span.first, FramesAt(to, buffer.sampleRate, frames));
    return span;
}

double PeakDbInSpan(const AudioBuffer& buffer, const FrameSpan& span, double t, int channel)
{
    // A span past the buffer's end counts only the frames the buffer has.
    const std::size_t available = buffer.FrameCount() - std::min(span.first, buffer.FrameCount());
    const std::size_t frames = std::min(span.Frames(), available);
    if (buffer.sampleRate <= 0 || frames == 0 || (channel != 0 && channel != 1))
    {
        return kMeterFloorDb;
    }
    const int rate = buffer.sampleRate;
    const double time = HoldTime(t, 0.0, double(frames) / double(rate));
    const std::size_t window = std::max(kMinPeakWindowFrames, std::size_t(rate / 60));
    // The window's first frame, as a signed count: it starts half a window
    // before the time and is raised to the first frame when that is before 1.
    const long long centre = (long long)(std::trunc(double(rate) * time));
    const long long wanted = centre - (long long)(window / 2);
    const std::size_t begin = wanted < 1 ? 0 : std::size_t(wanted);
    const std::size_t end = std::min(begin + window, frames);
    if (begin >= end)
    {
        return kMeterFloorDb;
    }
    const double* samples = buffer.samples.data() + 2 * span.first + std::size_t(channel);
    double peak = 0.0;
    for (std::size_t frame = begin; frame < end; ++frame)
    {
        const double level = std::abs(samples[2 * frame]);
        if (level > peak)
        {
            peak = level;
        }
    }
    if (peak <= kSilentPeak)
    {
        return kMeterFloorDb;
    }
    return std::clamp(GainToDb(peak, 0.0), kMeterFloorDb, kMeterTopDb);
}

COLORREF AddonCardColor(COLORREF groupColor)
{
    // A third of the group colour over two thirds of white, truncated.
    constexpr double kWhiteShare = 170.0;
    return ShadeColor(groupColor, 1.0 / 3.0, kWhiteShare, kWhiteShare, kWhiteShare);
}

std::vector<ChainStripGroup> BuildChainStripGroups(const std::vector<ChainEntry>& chain,
                                                   const std::string& selectedId)
{
    // The page's own model of an empty chain holds the groups in their order
    // with the engine stages' fixed cards.
    std::vector<ChainStripGroup> groups = DefaultMaesterChain();

    for (const ChainEntry& entry : chain)
    {
        const ProcessorDescriptor* descriptor = FindProcessorDescriptor(entry.id);
        if (descriptor == nullptr)
        {
            continue;
        }
        const char* key = PositionKey(descriptor->chainPosition);
        if (key == nullptr)
        {
            continue;
        }
        const auto group = std::find_if(groups.begin(), groups.end(),
                                        [key](const ChainStripGroup& g) { return g.key == key; });
        if (group == groups.end())
        {
            continue;
        }
        const ChainEntry* first = FindChainEntry(chain, descriptor->id);
        ChainStripEntry card;
        card.id = descriptor->id;
        card.title = descriptor->displayName;
        card.color = AddonCardColor(group->color);
        card.selected = false;
        card.enabled = first != nullptr ? first->enabled : true;
        card.glyph = AddonGlyphForId(descriptor->id);
        group->entries.push_back(std::move(card));
    }

    const auto selectWhere = [&groups](const std::string& id)
    {
        bool any = false;
        for (ChainStripGroup& group : groups)
        {
            for (ChainStripEntry& card : group.entries)
            {
                card.selected = card.id == id;
                any = any || card.selected;
            }
        }
        return any;
    };
    if (selectedId.empty() || !selectWhere(selectedId))
    {
        selectWhere("stage2");
    }
    return groups;
}

std::optional<RECT> LayoutBoundsForClient(const RECT& client)
{
    if (IsRectEmpty(&client))
    {
        return std::nullopt;
    }
    // Margins of the page area inside the view's client rectangle.
    constexpr LONG kSide = 24;
    constexpr LONG kTop = 20;
    RECT bounds;
    bounds.left = kSide;
    bounds.top = kTop;
    bounds.right = std::max(client.right - kSide, kSide);
    bounds.bottom = std::max(client.bottom - kSide, kTop);
    return bounds;
}
