#pragma once

#include "engine/audio_buffer.h"
#include "engine/settings/mastering_settings.h"
#include "pages/chain_strip_wnd.h"
#include "platform/win32/win_types.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The terms the main view uses when it pushes the document, the cached
// preview and the play position into its pages. Each is written once here, so
// the meters, the meter bindings, the analysis controls and the Codex page
// agree on what "the preview of this range" and "now" mean.

// The waveform strip's view start and end in seconds.
struct ViewRange
{
    double start = 0.0;
    double end = 0.0;
};

// A time as the sync reads it: a value that is negative, not a number or
// infinite counts as 0.
double SyncTime(double seconds);

// Both ends through SyncTime.
ViewRange MakeViewRange(double start, double end);

// How far apart the ends of a cached preview and of the view range may lie for
// the cache still to be the preview of that range.
inline constexpr double kPreviewRangeTolerance = 1e-4;

// The cached preview is the preview of `view`: it is valid, has a rate above 0
// and at least one stereo frame, and each end of its range lies within
// kPreviewRangeTolerance of the view's.
bool PreviewMatchesView(bool cacheValid, const AudioBuffer& preview, double rangeStart,
                        double rangeEnd, const ViewRange& view);

// How far into a buffer of `frames` stereo frames at `sampleRate` that begins
// at the view start the play position lies: clamp(position - viewStart, 0,
// frames / rate); 0 without a rate.
double BufferTime(double playPosition, double viewStart, std::size_t frames, int sampleRate);
double BufferTime(double playPosition, double viewStart, const AudioBuffer& buffer);

// The play position within the view range: clamp(position - start, 0, L) with
// L = end - start when that is positive, else 0.
double RelativeCursor(double playPosition, const ViewRange& view);

// A peak level in dBFS as a level meter's value: -60 dBFS and below 0, +3 dBFS
// 1, linear between; 0 for a level that is not a number.
double LevelMeterValue(double peakDb);

// The frames [first, last) of a buffer that the extract of start..end seconds
// holds (the start held to 0..duration, the end to start..duration, NaN
// counting as the low end; truncated to whole frames); empty for a buffer
// without a rate or without a frame.
struct FrameSpan
{
    std::size_t first = 0;
    std::size_t last = 0;

    std::size_t Frames() const { return last > first ? last - first : 0; }
};
FrameSpan ExtractFrameSpan(const AudioBuffer& buffer, double start, double end);

// The peak in dBFS (-60 to +3) at `t` seconds into the frames `span` of
// `buffer`, as it reads in a copy of just those frames: a window of
// max(64, rate / 60) frames centred on t (held to the span's duration, NaN as
// 0), cut at the span's ends; -60 for silence (1e-6 and below), no rate, no
// frames or a channel other than 0 (left) and 1 (right).
double PeakDbInSpan(const AudioBuffer& buffer, const FrameSpan& span, double t, int channel);

// A chain card's colour from its group's: each channel c becomes
// (c + 510) / 3, the top byte 0.
COLORREF AddonCardColor(COLORREF groupColor);

// The chain strip model of `chain`: the seven groups of the Maester page, the
// engine stages' cards fixed, each add-on the registry knows appended to the
// group of its chain position in chain order (unknown ids and other positions
// left out), enabled as the chain's first entry with its id says. The card
// whose id is `selectedId` is selected; "stage2" when that is empty or names
// no card.
std::vector<ChainStripGroup> BuildChainStripGroups(const std::vector<ChainEntry>& chain,
                                                   const std::string& selectedId);

// Where the layout tree lies in a client rectangle: 24 px in from the left,
// right and bottom and 20 px down from the top, never inverted; nothing for
// an empty client rectangle.
std::optional<RECT> LayoutBoundsForClient(const RECT& client);
