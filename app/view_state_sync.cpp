// Keeping the main view's pages in step with the document, the track, the
// preview and playback.

#include "app/brimvale_doc.h"
#include "app/brimvale_view.h"
#include "engine/settings/parameter_catalog.h"
#include "grid/parameter_page.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kBoundsInsetX = 24;
constexpr int kBoundsInsetTop = 20;
constexpr int kBoundsInsetBottom = 24;
constexpr double kRangeMatch = 1e-4;
constexpr double kMeterFloorDb = -60.0;
constexpr double kMeterSpanDb = 63.0;

bool HasWindow(const CWnd& window)
{
    return ::IsWindow(window.GetSafeHwnd()) != FALSE;
}

bool HasTrack(const CBrimvaleDoc* doc)
{
    return doc != nullptr && doc->track.sampleRate >= 1 && !doc->track.samples.empty();
}

double BufferTime(const AudioBuffer& buffer, double offset)
{
    const double duration =
        buffer.sampleRate > 0 ? static_cast<double>(buffer.FrameCount()) / buffer.sampleRate : 0.0;
    return std::clamp(offset, 0.0, duration);
}

double MeterPosition(double db)
{
    return std::clamp((db - kMeterFloorDb) / kMeterSpanDb, 0.0, 1.0);
}

} // namespace

void CBrimvaleView::RefreshGroupControls(CControlGridViewportWnd* page,
                                         const ModeParameterGroup& group)
{
    const CBrimvaleDoc* doc = GetDocument();
    if (doc == nullptr || page == nullptr || !HasWindow(*page))
    {
        return;
    }
    for (const ParameterRef& ref : group.parameters)
    {
        const ParameterDescriptor* descriptor = FindParameterDescriptor(ref.section, ref.key);
        double value = 0.0;
        if (descriptor == nullptr || !doc->settings.GetCanonicalValue(ref.section, ref.key, value))
        {
            continue;
        }
        page->PostControlValue(ref.section + "." + ref.key,
                               NormalizeParameterValue(*descriptor, value));
    }
}

void CBrimvaleView::RefreshChainStrip()
{
    pendingPanelId.clear();
}

void CBrimvaleView::RefreshStagePanelValues()
{
}

void CBrimvaleView::UpdateLayoutBounds()
{
    if (!::IsWindow(m_hWnd) || !layout.Contains(kContentRowNode))
    {
        return;
    }
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    if (client.right <= client.left || client.bottom <= client.top)
    {
        return;
    }
    RECT bounds{};
    bounds.left = kBoundsInsetX;
    bounds.top = kBoundsInsetTop;
    bounds.right = std::max<LONG>(client.right - kBoundsInsetX, kBoundsInsetX);
    bounds.bottom = std::max<LONG>(client.bottom - kBoundsInsetBottom, kBoundsInsetTop);
    layout.SetBounds(bounds);
}

void CBrimvaleView::SyncTrackWidgets()
{
    CBrimvaleDoc* doc = GetDocument();
    if (doc == nullptr || !HasWindow(waveformStrip))
    {
        return;
    }
    if (!HasTrack(doc))
    {
        ResetPreviewState(false);
        monitor.Stop();
    }
    if (HasWindow(transportPage) && transportPage.monitorSource != monitor.monitorUnprocessed)
    {
        transportPage.SetMonitorSource(monitor.monitorUnprocessed);
    }
    if (HasTrack(doc))
    {
        monitor.SyncLoadedTrack();
    }
    UpdateLevelMeters();
    SyncCodexData();
    SyncMaesterPreview();
    SyncCodexCursor();
    if (!HasTrack(doc))
    {
        waveformStrip.SetDuration(1.0);
        waveformStrip.SetPeaks(WaveformPeaks());
    }
}

void CBrimvaleView::ResetPreviewState(bool stopIfProcessed)
{
    if (stopIfProcessed && !monitor.monitorUnprocessed && monitor.player.IsPlaying())
    {
        monitor.Stop();
    }
    renderAgain = false;
    processing.ClearPreviewCache();
    monitor.processedBuffer = AudioBuffer();
    if (!monitor.monitorUnprocessed)
    {
        monitor.startOffset = 0.0;
    }
    UpdateLevelMeters();
    UpdateApprenticeBindings();
    SyncMaesterPreview();
}

int CBrimvaleView::RequestPreviewRender()
{
    CBrimvaleDoc* doc = GetDocument();
    if (!HasTrack(doc))
    {
        return 0;
    }
    const bool haveStrip = HasWindow(waveformStrip);
    return processing.StartPreview(doc->track, haveStrip ? waveformStrip.viewStart : 0.0,
                                   haveStrip ? waveformStrip.viewEnd : 0.0);
}

void CBrimvaleView::UpdateLevelMeters()
{
    if (!HasWindow(vuMeterPage))
    {
        return;
    }
    double sourceLeft = 0.0;
    double sourceRight = 0.0;
    const CBrimvaleDoc* doc = GetDocument();
    if (doc != nullptr && monitor.player.IsPlaying() && HasWindow(waveformStrip))
    {
        const AudioBuffer extract =
            ExtractStereoRange(doc->track, waveformStrip.viewStart, waveformStrip.viewEnd);
        if (extract.sampleRate > 0 && extract.FrameCount() >= 1)
        {
            const double t = BufferTime(extract, monitor.playPosition - waveformStrip.viewStart);
            sourceLeft = MeterPosition(PeakDbAtTime(extract, t, 0));
            sourceRight = MeterPosition(PeakDbAtTime(extract, t, 1));
        }
    }
    vuMeterPage.sourceMeter.SetValueSilently(sourceLeft);
    vuMeterPage.sourceMeter.SetSecondaryValueSilently(sourceRight);
    vuMeterPage.outputMeter.SetValueSilently(0.0);
    vuMeterPage.outputMeter.SetSecondaryValueSilently(0.0);
}

void CBrimvaleView::UpdateApprenticeBindings()
{
    if (HasWindow(apprenticePage))
    {
        apprenticePage.UpdateMeterBindings(AudioBuffer(), 0.0);
    }
}

void CBrimvaleView::UpdateMaesterBindings()
{
    if (HasWindow(maesterPage))
    {
        maesterPage.UpdateMeterBindings(AudioBuffer(), 0.0);
    }
}

void CBrimvaleView::SyncMaesterPreview()
{
}

void CBrimvaleView::FeedStagePanelData()
{
}

void CBrimvaleView::FeedStagePanelCursor()
{
}

void CBrimvaleView::SyncCodexData()
{
    if (!HasWindow(codexPage))
    {
        return;
    }
    const CBrimvaleDoc* doc = GetDocument();
    if (HasTrack(doc) && HasWindow(waveformStrip))
    {
        codexPage.SetSourceData(
            ExtractStereoRange(doc->track, waveformStrip.viewStart, waveformStrip.viewEnd));
    }
    else
    {
        codexPage.SetSourceData(AudioBuffer());
    }
    const bool matching =
        processing.previewValid && processing.previewBuffer.sampleRate > 0 &&
        processing.previewBuffer.samples.size() >= 2 && HasWindow(waveformStrip) &&
        std::fabs(processing.previewRangeStart - waveformStrip.viewStart) <= kRangeMatch &&
        std::fabs(processing.previewRangeEnd - waveformStrip.viewEnd) <= kRangeMatch;
    codexPage.SetProcessedData(matching && HasTrack(doc) ? processing.previewBuffer
                                                         : AudioBuffer());
}

void CBrimvaleView::SyncCodexCursor()
{
    if (!HasWindow(codexPage))
    {
        return;
    }
    const double start = HasWindow(waveformStrip) ? waveformStrip.viewStart : 0.0;
    const double end = HasWindow(waveformStrip) ? waveformStrip.viewEnd : 0.0;
    const double window = end > start ? end - start : 0.0;
    codexPage.SetCursor(std::clamp(monitor.playPosition - start, 0.0, window));
    codexPage.SetPlaying(monitor.player.IsPlaying());
}
