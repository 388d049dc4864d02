// What the user's hands on the transport do: the play-head dragged, sought or
// its range moved on the strip, the transport's buttons, and the interface
// timer that follows playback. Each ends in a named change.

#include "app/brimvale_doc.h"
#include "app/brimvale_view.h"
#include "controls/base/live_window.h"

// Only the view's own timer is handled, and only while the view is not being torn down; any other
// id goes straight to CView. While playing, the play-head time is the player's published frame
// over its source rate plus the start offset: 96000 frames at 48000 Hz with a start offset of 10 s
// gives 12 s.
void CBrimvaleView::OnTimer(UINT_PTR id)
{
    if (id != kViewTimerId || destroying)
    {
        CView::OnTimer(id);
        return;
    }
    // A playback the device ended by itself must not keep showing as playing.
    monitor.StopIfPlaybackEnded();
    if (monitor.player.IsPlaying())
    {
        const int rate = monitor.player.SourceRate();
        // Without a source rate the played time counts as 0, so the play-head sits at the start
        // offset rather than dividing by zero.
        const double played =
            rate > 0 ? static_cast<double>(monitor.player.PublishedFrame()) / rate : 0.0;
        PlayheadMoved(played + monitor.startOffset, PlayheadMove::Tick);
    }
    else
    {
        // When stopped, the pages still follow the play-head on each tick, but no new position is
        // set.
        PlayheadPagesFollow(PlayheadMove::Tick);
    }
    CView::OnTimer(id);
}

// lParam carries the strip's WaveformNotify, and a null one is ignored. A drag only moves the
// play-head and leaves playback as it is.
LRESULT CBrimvaleView::OnWaveformPlayhead(WPARAM, LPARAM lParam)
{
    const auto* notify = reinterpret_cast<const WaveformNotify*>(lParam);
    if (notify == nullptr)
    {
        return 0;
    }
    PlayheadMoved(notify->playhead, PlayheadMove::Dragged);
    return 0;
}

LRESULT CBrimvaleView::OnWaveformSeek(WPARAM, LPARAM lParam)
{
    const auto* notify = reinterpret_cast<const WaveformNotify*>(lParam);
    if (notify == nullptr)
    {
        return 0;
    }
    // Only playback of the processed sound is stopped before the jump; playback of the unprocessed
    // track is left running.
    if (monitor.player.IsPlaying() && !monitor.monitorUnprocessed)
    {
        monitor.Stop();
    }
    PlayheadMoved(notify->playhead, PlayheadMove::Jumped);
    return 0;
}

LRESULT CBrimvaleView::OnWaveformRange(WPARAM, LPARAM lParam)
{
    const auto* notify = reinterpret_cast<const WaveformNotify*>(lParam);
    if (notify == nullptr)
    {
        return 0;
    }
    if (CBrimvaleDoc* doc = GetDocument())
    {
        doc->RaisePreviewScope(PreviewFromStart);
    }
    const bool wasPlaying = monitor.player.IsPlaying();
    monitor.playPosition = notify->playhead;
    ShowTransportTime(notify->playhead);
    // Playback restarts at the new position only if something can play: either the unprocessed
    // track, or a processed buffer with a rate and at least one frame.
    const bool haveProcessed =
        monitor.processedBuffer.sampleRate > 0 && monitor.processedBuffer.FrameCount() >= 1;
    if (wasPlaying && (monitor.monitorUnprocessed || haveProcessed))
    {
        monitor.Play(true);
    }
    PlayheadPagesFollow(PlayheadMove::Jumped);
    return 0;
}

LRESULT CBrimvaleView::OnTransportCommand(WPARAM, LPARAM lParam)
{
    const auto* notify = reinterpret_cast<const TransportButtonNotify*>(lParam);
    if (notify == nullptr)
    {
        return 0;
    }
    switch (notify->button)
    {
    case kTransportPlay:
        // A refused or deferred preview returns before PlaybackChanged, because PlayPreview has
        // already reported the change.
        if (!PlayPreview())
        {
            return 0;
        }
        break;
    case kTransportStop:
        // A render still running must not start playback when it lands.
        playWhenReady = false;
        monitor.Stop();
        break;
    case kTransportIn:
    case kTransportOut:
        // In monitors the original and Out monitors the processed sound. The transport page's
        // source button is updated only when it differs from the monitor.
        monitor.SetMonitorOriginal(notify->button == kTransportIn);
        if (IsLiveWindow(transportPage) &&
            transportPage.monitorSource != monitor.monitorUnprocessed)
        {
            transportPage.SetMonitorSource(monitor.monitorUnprocessed);
        }
        break;
    case kTransportProcess:
        // The process button toggles: it cancels a running export, or else stops playback and
        // starts an export.
        if (processing.IsBusy())
        {
            processing.CancelExport();
        }
        else
        {
            monitor.Stop();
            processing.StartExport();
        }
        break;
    default:
        break;
    }
    PlaybackChanged();
    return 0;
}

// Previews the strip's view range of the loaded track, or 0..0 when there is no live strip. It
// returns true only when playback of the processed sound began at once.
bool CBrimvaleView::PlayPreview()
{
    CBrimvaleDoc* doc = GetDocument();
    if (!HasLoadedTrack(doc))
    {
        return false;
    }
    const bool haveStrip = IsLiveWindow(waveformStrip);
    const double start = haveStrip ? waveformStrip.viewStart : 0.0;
    const double end = haveStrip ? waveformStrip.viewEnd : 0.0;
    // StartPreview returns 0 when it refused, 1 when a preview buffer is ready now, and any other
    // value while a render is under way.
    switch (processing.StartPreview(doc->Track(), start, end))
    {
    case 0:
        // Refused; the controller said why.
        PreviewChanged();
        return false;
    case 1:
        monitor.processedBuffer = processing.previewBuffer;
        PreviewChanged();
        monitor.Play(false);
        return true;
    default:
        // The processed sound plays when the render lands; the unprocessed
        // track can play meanwhile.
        playWhenReady = !monitor.monitorUnprocessed;
        if (monitor.monitorUnprocessed)
        {
            monitor.Play(false);
        }
        PlaybackChanged();
        return false;
    }
}
