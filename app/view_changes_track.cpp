// What happens when the track changes (imported, dropped, cleared or the
// document renewed): the strip, the transport and every page that shows the
// track or its preview.

#include "app/brimvale_doc.h"
#include "app/brimvale_view.h"
#include "controls/base/live_window.h"

void CBrimvaleView::TrackChanged()
{
    if (GetDocument() == nullptr || !IsLiveWindow(waveformStrip))
    {
        return;
    }
    const bool loaded = HasLoadedTrack(GetDocument());
    if (!loaded)
    {
        ResetPreviewState(false);
        monitor.Stop();
    }
    if (IsLiveWindow(transportPage))
    {
        transportPage.SetMonitorSource(monitor.monitorUnprocessed);
    }
    if (loaded)
    {
        monitor.SyncLoadedTrack();
    }
    PreviewChanged();
    if (loaded)
    {
        return;
    }
    waveformStrip.SetDuration(1.0);
    waveformStrip.SetPeaks(WaveformPeaks{});
    waveformStrip.Invalidate(FALSE);
    if (IsLiveWindow(transportPage))
    {
        // Each moves only when it is 1e-4 s or more away, and then the time
        // text follows.
        transportPage.SetDuration(0.0);
        transportPage.SetPosition(0.0);
    }
}
