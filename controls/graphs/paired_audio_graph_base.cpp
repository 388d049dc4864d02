/*
 * Setters for the graphs that compare unprocessed with processed audio. Each stores its value and
 * asks for a repaint.
 */
#include "controls/graphs/paired_audio_graph_base.h"

#include "controls/graphs/graph_feed.h"
#include "controls/graphs/graph_window.h"

#include <algorithm>
#include <cmath>
#include <utility>

void CPairedAudioGraphBase::SetSourceAudio(const AudioBuffer& audio)
{
    // Copies the buffer into a new shared one and goes through the shared overload.
    SetSourceAudio(std::make_shared<const AudioBuffer>(audio));
}

void CPairedAudioGraphBase::SetProcessedAudio(const AudioBuffer& audio)
{
    SetProcessedAudio(std::make_shared<const AudioBuffer>(audio));
}

void CPairedAudioGraphBase::SetSourceAudio(SharedAudio audio)
{
    // A null feed becomes the shared empty buffer, so readers can dereference it without a check.
    // The buffer is taken and repainted even when unchanged.
    sourceAudio = ShareAudio(std::move(audio));
    RepaintGraph(*this);
}

void CPairedAudioGraphBase::SetProcessedAudio(SharedAudio audio)
{
    processedAudio = ShareAudio(std::move(audio));
    RepaintGraph(*this);
}

void CPairedAudioGraphBase::SetCursor(double seconds)
{
    if (std::isnan(seconds))
    {
        return;
    }
    // Negative times are held to 0. There is no upper bound here, since CursorFrame holds the time
    // to each buffer's length.
    const double held = std::max(0.0, seconds);
    if (std::fabs(held - cursorSec) >= 1e-4)
    {
        cursorSec = held;
        RepaintGraph(*this);
    }
}

void CPairedAudioGraphBase::SetWindowSeconds(double seconds)
{
    if (TakeWindowSeconds(windowSec, seconds))
    {
        RepaintGraph(*this);
    }
}

void CPairedAudioGraphBase::SetPlaying(bool play)
{
    if (play != playing)
    {
        playing = play;
        RepaintGraph(*this);
    }
}
