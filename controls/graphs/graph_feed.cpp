/*
 * Helpers every analysis graph uses to hold its buffer and pick frames from it. HasAudio gates the
 * analysis, and CursorFrame turns seconds into a frame within the buffer. WindowFrames, together
 * with CentredWindow or SymmetricWindow, turns a window length into a frame range.
 */
#include "controls/graphs/graph_feed.h"

#include <algorithm>
#include <cmath>
#include <utility>

bool HasAudio(const AudioBuffer& audio)
{
    return audio.sampleRate > 0 && audio.FrameCount() >= 1;
}

const SharedAudio& NoAudio()
{
    // A function-local static built once on first use, so every graph's empty feed is the same
    // buffer.
    static const SharedAudio empty = std::make_shared<const AudioBuffer>();
    return empty;
}

SharedAudio ShareAudio(SharedAudio audio)
{
    return audio != nullptr ? std::move(audio) : NoAudio();
}

bool SameAudio(const AudioBuffer& a, const AudioBuffer& b)
{
    // Element by element: a NaN is never equal, so such a buffer is copied again.
    return a.sampleRate == b.sampleRate && a.samples.size() == b.samples.size() &&
           std::equal(a.samples.begin(), a.samples.end(), b.samples.begin());
}

bool TakeWindowSeconds(double& windowSec, double seconds)
{
    if (std::isnan(seconds))
    {
        return false;
    }
    // A 0.5 s request becomes 0.25 s, and infinities are held to the ends as well.
    const double held = std::clamp(seconds, kShortestGraphWindowSec, kLongestGraphWindowSec);
    if (std::fabs(held - windowSec) < 1e-4)
    {
        return false;
    }
    windowSec = held;
    return true;
}

std::size_t CursorFrame(const AudioBuffer& audio, double cursorSec)
{
    const double frames = double(audio.FrameCount());
    const double duration = frames / audio.sampleRate;
    // A cursor past the end is read at the end, and a NaN as 0. The division needs a positive
    // rate, which HasAudio provides.
    const double t = std::clamp(std::isnan(cursorSec) ? 0.0 : cursorSec, 0.0, duration);
    // At 48000 Hz with 96000 frames, a cursor at 5 s becomes t = 2 s and frame 96000, which is
    // capped to the last frame, 95999.
    const double frame = std::min(std::floor(audio.sampleRate * t), frames - 1);
    return static_cast<std::size_t>(std::max(frame, 0.0));
}

std::size_t WindowFrames(const AudioBuffer& audio, double windowSec, std::size_t floor)
{
    const double frames = std::floor(audio.sampleRate * windowSec);
    // The window is clamped to 0.25 s by its setter; this only guards odd callers.
    const double held = std::isfinite(frames) ? std::clamp(frames, 0.0, 1e9) : 0.0;
    // At 48000 Hz, 0.12 s gives 5760 frames, well above any of the graphs' floors.
    return std::max(floor, static_cast<std::size_t>(held));
}

FrameRange CentredWindow(const AudioBuffer& audio, double cursorSec, std::size_t frames)
{
    const std::size_t cursor = CursorFrame(audio, cursorSec);
    const std::size_t half = frames / 2;
    FrameRange range;
    // The window is not shifted back at either end. Near the start it begins at 0, and near the
    // end `end` is cut, so the range can hold fewer than `frames` frames.
    range.begin = cursor > half ? cursor - half : 0;
    range.end = std::min(range.begin + frames, audio.FrameCount());
    return range;
}

FrameRange SymmetricWindow(const AudioBuffer& audio, double cursorSec, std::size_t half)
{
    const std::size_t cursor = CursorFrame(audio, cursorSec);
    FrameRange range;
    range.begin = cursor > half ? cursor - half : 0;
    range.end = std::min(cursor + half, audio.FrameCount());
    return range;
}
