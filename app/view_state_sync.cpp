// How the pages that show the preview and the play-head show the cached
// preview of the view range and the play position: the meters, the bindings,
// the Maester preview and stage panel, and the Codex page; and the preview
// cache itself, discarded or asked for. Every operation here skips a page
// that has no window.

#include "app/brimvale_doc.h"
#include "controls/base/live_window.h"
#include "app/brimvale_view.h"
#include "app/view_sync_terms.h"
#include "controls/graphs/stereo_field_graph_control_wnd.h"
#include "engine/settings/parameter_catalog.h"
#include "registry/addon_registry.h"

#include <cmath>
#include <memory>
#include <optional>

namespace
{

// The analysis window the stage panel's graphs read around the cursor.
constexpr double kStagePanelWindowSeconds = 0.055;

// The empty buffer the pages get when there is nothing to show.
const AudioBuffer& EmptyBuffer()
{
    static const AudioBuffer empty;
    return empty;
}

// What the view reads on every sync: the strip's view range (0 to 0 without
// the strip's window), the play position and playing flag, and the cached
// preview when it is the preview of that range (null otherwise).
struct SyncMoment
{
    ViewRange view;
    double playPosition = 0.0;
    bool playing = false;
    const AudioBuffer* preview = nullptr;
};

SyncMoment ReadSyncMoment(const CBrimvaleView& view)
{
    SyncMoment moment;
    if (IsLiveWindow(view.waveformStrip))
    {
        moment.view = MakeViewRange(view.waveformStrip.viewStart, view.waveformStrip.viewEnd);
    }
    moment.playPosition = SyncTime(view.monitor.playPosition);
    moment.playing = view.monitor.player.IsPlaying();
    const ProcessingController& processing = view.processing;
    if (PreviewMatchesView(processing.previewValid, processing.previewBuffer,
                           processing.previewRangeStart, processing.previewRangeEnd, moment.view))
    {
        moment.preview = &processing.previewBuffer;
    }
    return moment;
}

} // namespace

int CBrimvaleView::RequestPreviewRender()
{
    const CBrimvaleDoc* document = GetDocument();
    if (!HasLoadedTrack(document))
    {
        return 0;
    }
    const ViewRange view = ReadSyncMoment(*this).view;
    return processing.StartPreview(document->Track(), view.start, view.end);
}

bool CBrimvaleView::RenderedForAnotherView() const
{
    // Every change that makes the cached sound stale (a commit, a range
    // moved) raises the document's scope, and what was raised while the last
    // render ran is still pending after it. Asked this way, settings that
    // never compare equal (a NaN) cannot start render after render.
    const CBrimvaleDoc* document = GetDocument();
    return document != nullptr && document->pendingPreviewScope != PreviewClean;
}

void CBrimvaleView::UpdateLevelMeters()
{
    if (!IsLiveWindow(vuMeterPage))
    {
        return;
    }
    double source[2] = {0.0, 0.0};
    double output[2] = {0.0, 0.0};
    const CBrimvaleDoc* document = GetDocument();
    const SyncMoment now = ReadSyncMoment(*this);
    if (now.playing && document != nullptr)
    {
        // The peak is read in the track itself over the frames of the view
        // range, as a copy of the range would give it, without copying the
        // range on every tick.
        const AudioBuffer& track = document->Track();
        const FrameSpan span = ExtractFrameSpan(track, now.view.start, now.view.end);
        if (span.Frames() >= 1)
        {
            const double t =
                BufferTime(now.playPosition, now.view.start, span.Frames(), track.sampleRate);
            for (int channel = 0; channel < 2; ++channel)
            {
                source[channel] = LevelMeterValue(PeakDbInSpan(track, span, t, channel));
            }
        }
        if (now.preview != nullptr)
        {
            const AudioBuffer& preview = *now.preview;
            const double t = BufferTime(now.playPosition, now.view.start, preview);
            const FrameSpan whole{0, preview.FrameCount()};
            for (int channel = 0; channel < 2; ++channel)
            {
                output[channel] = LevelMeterValue(PeakDbInSpan(preview, whole, t, channel));
            }
        }
    }
    vuMeterPage.sourceMeter.SetValueSilently(source[0]);
    vuMeterPage.sourceMeter.SetSecondaryValueSilently(source[1]);
    vuMeterPage.outputMeter.SetValueSilently(output[0]);
    vuMeterPage.outputMeter.SetSecondaryValueSilently(output[1]);
}

void CBrimvaleView::UpdateApprenticeBindings()
{
    if (!IsLiveWindow(apprenticePage))
    {
        return;
    }
    const SyncMoment now = ReadSyncMoment(*this);
    if (now.playing && now.preview != nullptr)
    {
        apprenticePage.UpdateMeterBindings(
            *now.preview, BufferTime(now.playPosition, now.view.start, *now.preview));
    }
    else
    {
        apprenticePage.UpdateMeterBindings(EmptyBuffer(), 0.0);
    }
}

void CBrimvaleView::UpdateMaesterBindings()
{
    if (!IsLiveWindow(maesterPage))
    {
        return;
    }
    const SyncMoment now = ReadSyncMoment(*this);
    if (now.playing && now.preview != nullptr)
    {
        maesterPage.UpdateMeterBindings(*now.preview,
                                        BufferTime(now.playPosition, now.view.start, *now.preview));
    }
    else
    {
        maesterPage.UpdateMeterBindings(EmptyBuffer(), 0.0);
    }
}

void CBrimvaleView::SyncMaesterPreview()
{
    if (!IsLiveWindow(maesterPage))
    {
        return;
    }
    if (const CBrimvaleDoc* document = GetDocument())
    {
        maesterPage.adaptiveEnabled = document->request.settings.adaptiveStrength;
        maesterPage.RefreshStageMetrics();
    }
    const SyncMoment now = ReadSyncMoment(*this);
    maesterPage.previewResult = now.preview != nullptr ? *now.preview : AudioBuffer{};
    maesterPage.RefreshStageMetrics();
    FeedStagePanelData();
    FeedStagePanelCursor();
}

void CBrimvaleView::FeedStagePanelData()
{
    if (!IsLiveWindow(maesterPage) || !IsLiveWindow(maesterPage.stagePanel))
    {
        return;
    }
    const CBrimvaleDoc* document = GetDocument();
    const SyncMoment now = ReadSyncMoment(*this);
    const bool loaded = HasLoadedTrack(document);
    const AudioBuffer* processed = loaded && now.preview != nullptr ? now.preview : &EmptyBuffer();

    CControlGridViewportWnd& stagePanel = maesterPage.stagePanel;
    CControlGridPanelWnd& panel = stagePanel.panel;
    if (!panel.rebuilding)
    {
        // The unprocessed range is copied only for a panel that shows it.
        std::optional<AudioBuffer> source;
        for (ControlGridEntry& entry : panel.entries)
        {
            CBaseControlWnd* control = entry.control.get();
            if (control == nullptr || !entry.item.visible || !IsLiveWindow(*control) ||
                !control->IsKindOf(CStereoFieldGraphControlWnd::GetThisClass()))
            {
                continue;
            }
            if (!source)
            {
                source = loaded
                             ? ExtractStereoRange(document->Track(), now.view.start, now.view.end)
                             : AudioBuffer{};
            }
            CStereoFieldGraphWnd& graph =
                static_cast<CStereoFieldGraphControlWnd&>(*control).GetGraph();
            graph.SetSourceAudio(*source);
            graph.SetProcessedAudio(*processed);
        }
    }
    stagePanel.SetCorrelationMeterData(*processed);
    stagePanel.SetGoniometerData(*processed);
    stagePanel.SetCompressorMeterData(*processed);
    stagePanel.SetPeakSymmetryData(*processed);
}

void CBrimvaleView::FeedStagePanelCursor()
{
    if (!IsLiveWindow(maesterPage) || !IsLiveWindow(maesterPage.stagePanel))
    {
        return;
    }
    double cursor = 0.0;
    bool playing = false;
    if (HasLoadedTrack(GetDocument()))
    {
        const SyncMoment now = ReadSyncMoment(*this);
        cursor = RelativeCursor(now.playPosition, now.view);
        playing = now.playing;
    }
    CControlGridViewportWnd& stagePanel = maesterPage.stagePanel;
    stagePanel.SetStereoFieldCursor(cursor, kStagePanelWindowSeconds, playing);
    stagePanel.SetCorrelationMeterCursor(cursor, kStagePanelWindowSeconds, playing);
    stagePanel.SetGoniometerCursor(cursor, kStagePanelWindowSeconds, playing);
    stagePanel.SetCompressorMeterCursor(cursor, playing);
    stagePanel.SetPeakSymmetryCursor(cursor, kStagePanelWindowSeconds, playing);
}

void CBrimvaleView::SyncCodexData()
{
    if (!IsLiveWindow(codexPage))
    {
        return;
    }
    const CBrimvaleDoc* document = GetDocument();
    if (!HasLoadedTrack(document))
    {
        codexPage.SetSourceData(NoAudio());
        codexPage.SetProcessedData(NoAudio());
        return;
    }
    const SyncMoment now = ReadSyncMoment(*this);
    // One buffer of each, which the page shares with its five graphs: a copy
    // apiece took fresh memory of five times the view range at each import.
    codexPage.SetSourceData(std::make_shared<const AudioBuffer>(
        ExtractStereoRange(document->Track(), now.view.start, now.view.end)));
    codexPage.SetProcessedData(
        now.preview != nullptr ? std::make_shared<const AudioBuffer>(*now.preview) : NoAudio());
}

void CBrimvaleView::SyncCodexCursor()
{
    if (!IsLiveWindow(codexPage))
    {
        return;
    }
    const SyncMoment now = ReadSyncMoment(*this);
    codexPage.SetCursor(RelativeCursor(now.playPosition, now.view));
    codexPage.SetPlaying(now.playing);
}
