/*
 * Drives preview playback. Play and SetMonitorOriginal both go through PlayFrom, which picks the
 * unprocessed track or the processed buffer, maps the play-head into that buffer's time and starts
 * the player. Success or failure is mirrored to the strip's and the transport page's playing
 * indicators. SyncLoadedTrack recomputes the strip's peaks only when the document shares a
 * different buffer. It resets the view and play-head only for a track whose load count, length or
 * rate differs from the last one recorded.
 */
#include "app/monitor_controller.h"

#include "app/brimvale_doc.h"
#include "controls/waveform/waveform_strip_wnd.h"
#include "pages/transport_surface_viewport_wnd.h"
#include "platform/mfc/afx_message_box.h"

#include <algorithm>
#include <string>

namespace
{

// The view a newly loaded track opens with: its middle five seconds.
constexpr double kDefaultViewSeconds = 5.0;

// A rate of at least 1 also keeps the division in SyncLoadedTrack away from zero.
bool TrackHasAudio(const AudioBuffer& audio)
{
    return audio.sampleRate >= 1 && !audio.samples.empty();
}

} // namespace

bool MonitorController::HasPreview() const
{
    // A preview needs a positive rate and at least two samples.
    return processedBuffer.sampleRate >= 1 && processedBuffer.samples.size() >= 2;
}

void MonitorController::Play(bool restart)
{
    if (waveformStrip != nullptr)
    {
        PlayFrom(restart, waveformStrip->playhead);
    }
}

double MonitorController::HeardPosition() const
{
    const int rate = player.SourceRate();
    if (!player.IsPlaying() || rate <= 0)
    {
        return waveformStrip != nullptr ? waveformStrip->playhead : playPosition;
    }
    // Heard frames are counted in the played buffer, so startOffset turns them back into track
    // time: 44100 frames at 44100 Hz with an offset of 12.0 give 13.0 seconds.
    return static_cast<double>(player.HeardFrame()) / rate + startOffset;
}

void MonitorController::PlayFrom(bool restart, double playhead)
{
    // Nothing happens without a track with audio, when playback is already running and this is not
    // a restart, or when the strip's window is gone.
    if (document == nullptr || !TrackHasAudio(document->Track()) ||
        (!restart && player.IsPlaying()) || waveformStrip == nullptr ||
        !::IsWindow(waveformStrip->m_hWnd))
    {
        return;
    }
    const double viewStart = waveformStrip->viewStart;
    const double viewEnd = waveformStrip->viewEnd;
    // A reversed or empty view counts as length zero.
    const double viewLength = viewStart < viewEnd ? viewEnd - viewStart : 0.0;

    const AudioBuffer* source = &document->Track();
    double loopStart = viewStart;
    double loopEnd = viewEnd;
    double cursor = playhead;
    // The unprocessed track is played in its own time, so its offset stays zero.
    startOffset = 0.0;
    if (!monitorUnprocessed)
    {
        if (!HasPreview())
        {
            return;
        }
        const double duration =
            static_cast<double>(processedBuffer.FrameCount()) / processedBuffer.sampleRate;
        // With an empty view, the cursor is clamped to the buffer's own duration instead.
        const double loopLength = viewLength > 0.0 ? viewLength : duration;
        // The processed buffer begins at the view's start, so the whole buffer loops and the
        // cursor is made relative. For a view of 10 to 15 seconds, a play-head at 12.5 gives 2.5,
        // one at 9 gives 0, and one at 20 is clamped to 5.
        startOffset = viewStart;
        source = &processedBuffer;
        loopStart = 0.0;
        loopEnd = duration;
        cursor = playhead - viewStart < 0.0 ? 0.0 : std::min(loopLength, playhead - viewStart);
    }

    std::wstring errorText;
    // On failure the player may have filled errorText, which is shown after the indicators are
    // settled.
    if (player.Start(*source, loopStart, loopEnd, cursor, source->samples.data(), errorText,
                     restart))
    {
        waveformStrip->SetPlaybackState(true, true);
        if (transportPage != nullptr)
        {
            transportPage->SetPlaying(true);
        }
        return;
    }
    // A restart that failed after stopping what played before must not leave
    // the indicators showing it; a region refused up front stopped nothing.
    if (!player.IsPlaying())
    {
        ShowStopped();
    }
    if (!errorText.empty())
    {
        AfxMessageBox(errorText.c_str(), MB_ICONERROR);
    }
}

void MonitorController::Stop()
{
    player.Stop();
    ShowStopped();
}

void MonitorController::ShowStopped()
{
    if (waveformStrip != nullptr)
    {
        waveformStrip->SetPlaybackState(false, true);
    }
    if (transportPage != nullptr)
    {
        transportPage->SetPlaying(false);
    }
}

bool MonitorController::StopIfPlaybackEnded()
{
    // Only a playback still shown by either indicator is cleared, so the timer stays idle
    // otherwise.
    const bool shown = (waveformStrip != nullptr && waveformStrip->playing) ||
                       (transportPage != nullptr && transportPage->playing);
    if (!shown || player.IsPlaying())
    {
        return false;
    }
    Stop();
    return true;
}

void MonitorController::SetMonitorOriginal(bool unprocessed)
{
    if (unprocessed == monitorUnprocessed)
    {
        return;
    }
    // Without a preview, the track is what is heard whichever way the switch stands; the effective
    // sources before and after are compared.
    const bool hasPreview = HasPreview();
    const bool wasUnprocessed = monitorUnprocessed || !hasPreview;
    const bool isUnprocessed = unprocessed || !hasPreview;
    monitorUnprocessed = unprocessed;
    if (transportPage != nullptr)
    {
        transportPage->SetMonitorSource(unprocessed);
    }
    if (!player.IsPlaying())
    {
        return;
    }
    // Asking for the processed sound with no preview stops playback, since PlayFrom would refuse
    // to start it.
    if (!unprocessed && !hasPreview)
    {
        Stop();
    }
    else if (wasUnprocessed != isUnprocessed)
    {
        // The other source goes on from the moment being heard, not from the
        // play-head, which shows the buffers queued ahead of it. The device is
        // held while that moment is read and the other source queued: a pull
        // in between would be heard twice.
        player.Pause();
        PlayFrom(true, HeardPosition());
        player.Resume();
    }
}

void MonitorController::SyncLoadedTrack()
{
    if (document == nullptr || !TrackHasAudio(document->Track()) || waveformStrip == nullptr ||
        !::IsWindow(waveformStrip->m_hWnd))
    {
        return;
    }
    const AudioBuffer& track = document->Track();
    const auto frames = static_cast<std::int64_t>(track.FrameCount());
    const bool same = lastTrackFrames > 0 && document->trackLoadCount == lastTrackLoad &&
                      frames == lastTrackFrames && track.sampleRate == lastTrackRate;

    // The columns of an hour's track take the interface thread most of a
    // second: they are computed once per buffer, however often the document
    // is renewed around it.
    const std::shared_ptr<const AudioBuffer>& shared = document->SharedTrack();
    // The comparison is by control block, not by address. The weak pointer keeps its block alive,
    // so a new buffer at a reused address still counts as different and gets new peaks.
    if (peaksTrack.owner_before(shared) || shared.owner_before(peaksTrack))
    {
        waveformStrip->SetPeaks(track);
        peaksTrack = shared;
    }
    const double duration = static_cast<double>(frames) / track.sampleRate;
    if (transportPage != nullptr)
    {
        transportPage->SetDuration(duration);
    }
    if (!same)
    {
        // A 60-second track opens on 27.5 to 32.5 with the play-head at 30. A 3-second track opens
        // on 0 to 3 with the play-head at 1.5.
        const double window = std::min(duration, kDefaultViewSeconds);
        const double start = std::max(0.0, (duration - window) * 0.5);
        const double end = std::max(start, std::min(duration, start + window));
        const double centre = start + (end - start) * 0.5;
        waveformStrip->SetViewRange(start, end, false);
        waveformStrip->SetPlayhead(centre);
        playPosition = centre;
        if (transportPage != nullptr)
        {
            transportPage->SetPosition(std::max(0.0, centre));
        }
    }
    // These are recorded on every call, so only a later change of track resets the view again.
    lastTrackLoad = document->trackLoadCount;
    lastTrackFrames = frames;
    lastTrackRate = track.sampleRate;
}
