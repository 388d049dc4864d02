#include "app/brimvale_view.h"

#include "controls/base/live_window.h"
#include "app/benchmark.h"
#include "app/brimvale_app.h"
#include "app/brimvale_doc.h"
#include "app/export_job.h"
#include "app/preview_job.h"
#include "engine/settings/parameter_catalog.h"
#include "grid/control_grid_messages.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/mfc/afx_message_box.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <memory>

namespace
{

// The transport readout is redrawn only for a move of at least this much.
constexpr double kTimeReadoutStep = 1e-4;

} // namespace

IMPLEMENT_DYNCREATE(CBrimvaleView, CView)

BEGIN_MESSAGE_MAP(CBrimvaleView, CView)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_MESSAGE(WMU_WAVEFORM_PLAYHEAD, &CBrimvaleView::OnWaveformPlayhead)
ON_MESSAGE(WMU_WAVEFORM_SEEK, &CBrimvaleView::OnWaveformSeek)
ON_MESSAGE(WMU_WAVEFORM_RANGE, &CBrimvaleView::OnWaveformRange)
ON_MESSAGE(WMU_TRANSPORT_BUTTON, &CBrimvaleView::OnTransportCommand)
ON_MESSAGE(WMU_PROCESSING_CANCEL, &CBrimvaleView::OnProcessingCancel)
ON_MESSAGE(WMU_PANEL_CONTROL_CHANGED, &CBrimvaleView::OnPanelControlChanged)
ON_MESSAGE(WMU_REALM_ITEM_PICKED, &CBrimvaleView::OnLibraryApply)
ON_MESSAGE(WMU_REALM_PANEL_CANCEL, &CBrimvaleView::OnRealmPanelCancel)
ON_MESSAGE(WMU_EXPORT_PROGRESS, &CBrimvaleView::OnExportProgress)
ON_MESSAGE(WMU_EXPORT_FINISHED, &CBrimvaleView::OnExportFinishedMsg)
ON_MESSAGE(WMU_PREVIEW_PROGRESS, &CBrimvaleView::OnPreviewProgress)
ON_MESSAGE(WMU_PREVIEW_FINISHED, &CBrimvaleView::OnPreviewFinishedMsg)
ON_WM_DROPFILES()
ON_COMMAND(CBrimvaleView::kImportAudioCommand, &CBrimvaleView::OnSelectImportAudio)
ON_COMMAND(CBrimvaleView::kProcessAndSaveCommand, &CBrimvaleView::OnProcessAndSave)
ON_COMMAND(CBrimvaleView::kResetCommand, &CBrimvaleView::OnReset)
ON_COMMAND(CBrimvaleView::kCreateNewReferenceCommand, &CBrimvaleView::OnCreateNewReference)
ON_UPDATE_COMMAND_UI(CBrimvaleView::kCreateNewReferenceCommand,
                     &CBrimvaleView::OnUpdateCreateNewReference)
ON_COMMAND(CBrimvaleView::kStopProcessingCommand, &CBrimvaleView::OnStopProcessing)
ON_UPDATE_COMMAND_UI(CBrimvaleView::kStopProcessingCommand, &CBrimvaleView::OnUpdateStopProcessing)
ON_COMMAND(CBrimvaleView::kProfileEditorCommand, &CBrimvaleView::OnProfileEditor)
ON_COMMAND(CBrimvaleView::kReferenceProfileEditorCommand, &CBrimvaleView::OnReferenceProfileEditor)
// The developer tools.
ON_COMMAND(CBrimvaleView::kUxDesignerCommand, &CBrimvaleView::OnUxDesigner)
ON_COMMAND(CBrimvaleView::kSpawnJsonCommand, &CBrimvaleView::OnSpawnJson)
ON_COMMAND(CBrimvaleView::kSaveIconViewCommand, &CBrimvaleView::OnSaveIconView)
ON_COMMAND(CBrimvaleView::kCreateDefaultProfileCommand, &CBrimvaleView::OnCreateDefaultProfile)
ON_COMMAND(CBrimvaleView::kMixProfileCommand, &CBrimvaleView::OnMixProfile)
// Profile creator, profile editor and the profile page's Edit button.
ON_MESSAGE(WMU_PROFILE_CREATOR_ACTION, &CBrimvaleView::OnProfileCreatorAction)
ON_MESSAGE(WMU_PROFILE_EDITOR_ACTION, &CBrimvaleView::OnProfileEditorAction)
ON_MESSAGE(WMU_OPEN_PROFILE_EDITOR, &CBrimvaleView::OnOpenProfileEditor)
// Mode switches, committed controls, the add-on chain and the realm pills.
ON_MESSAGE(WMU_CONTROL_CHANGED, &CBrimvaleView::OnModeMenuChanged)
ON_MESSAGE(WMU_PANEL_CONTROL_COMMIT, &CBrimvaleView::OnControlCommit)
ON_MESSAGE(WMU_STAGE_PANEL_CHANGED, &CBrimvaleView::OnStagePanelChanged)
ON_MESSAGE(WMU_ADDON_CHAIN_REQUEST, &CBrimvaleView::OnAddonChainRequest)
ON_MESSAGE(WMU_REALM_PILL_CLICKED, &CBrimvaleView::OnRealmPillClicked)
END_MESSAGE_MAP()

CBrimvaleView::CBrimvaleView()
{
    // Records the workers post may still be queued when the view goes; the
    // queue frees them with these.
    RegisterExportPayloadDeleters();
    RegisterPreviewPayloadDeleters();
}

CBrimvaleView::~CBrimvaleView()
{
    destroying = true;
    processing.Shutdown();
}

CBrimvaleDoc* CBrimvaleView::GetDocument() const
{
    return dynamic_cast<CBrimvaleDoc*>(CView::GetDocument());
}

BOOL CBrimvaleView::PreCreateWindow(CREATESTRUCT& cs)
{
    return CView::PreCreateWindow(cs);
}

int CBrimvaleView::OnCreate(LPCREATESTRUCT cs)
{
    return CView::OnCreate(cs) == -1 ? -1 : 0;
}

void CBrimvaleView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    DragAcceptFiles(TRUE);
    EnsureUiBuilt();
    TrackChanged();
    UpdateLayoutBounds();
    SetTimer(kViewTimerId, kViewTimerMs, nullptr);
    if (!m_startupTimed)
    {
        // The program is ready once every page is built: the start-up ends here.
        m_startupTimed = true;
        StopBenchmark(CBrimvaleApp::kStartupTimer);
    }
}

void CBrimvaleView::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject)
{
    CView::OnUpdate(sender, hint, hintObject);
    EnsureUiBuilt();
    DocumentRenewed();
}

CBrimvaleView::State CBrimvaleView::GetState() const
{
    State state;
    RECT client{};
    if (::IsWindow(m_hWnd))
    {
        ::GetClientRect(m_hWnd, &client);
    }
    state.size = CSize(client.right - client.left, client.bottom - client.top);
    return state;
}

void CBrimvaleView::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::Color background;
    background.SetFromCOLORREF(state.backgroundColor);
    graphics.Clear(background);
}

void CBrimvaleView::OnDraw(CDC* dc)
{
    if (GetDocument() == nullptr || dc == nullptr)
    {
        return;
    }
    Gdiplus::Graphics graphics(dc->GetSafeHdc());
    Draw(graphics, GetState());
}

BOOL CBrimvaleView::OnPreparePrinting(CPrintInfo* info)
{
    return CView::OnPreparePrinting(info);
}

BOOL CBrimvaleView::OnEraseBkgnd(CDC* dc)
{
    if (dc != nullptr)
    {
        CRect client;
        GetClientRect(&client);
        dc->FillSolidRect(&client, kViewBackground);
    }
    return TRUE;
}

void CBrimvaleView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    UpdateLayoutBounds();
}

void CBrimvaleView::OnMouseMove(UINT flags, CPoint point)
{
    CView::OnMouseMove(flags, point);
}

BOOL CBrimvaleView::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    return CView::OnMouseWheel(flags, delta, point);
}

void CBrimvaleView::OnLButtonDown(UINT flags, CPoint point)
{
    CView::OnLButtonDown(flags, point);
}

void CBrimvaleView::OnLButtonUp(UINT flags, CPoint point)
{
    CView::OnLButtonUp(flags, point);
}

void CBrimvaleView::OnMButtonDown(UINT flags, CPoint point)
{
    CView::OnMButtonDown(flags, point);
}

void CBrimvaleView::OnMButtonUp(UINT flags, CPoint point)
{
    CView::OnMButtonUp(flags, point);
}

void CBrimvaleView::OnRButtonDown(UINT flags, CPoint point)
{
    CView::OnRButtonDown(flags, point);
}

void CBrimvaleView::OnRButtonUp(UINT flags, CPoint point)
{
    ClientToScreen(&point);
    CView::OnRButtonUp(flags, point);
}

void CBrimvaleView::OnDestroy()
{
    destroying = true;
    // The workers post to this window: they are joined before it goes.
    processing.Shutdown();
    KillTimer(kViewTimerId);
    monitor.Stop();
    for (CWnd** tool : {&uxDesigner, &mixDialog})
    {
        if (*tool != nullptr)
        {
            if (::IsWindow((*tool)->GetSafeHwnd()))
            {
                (*tool)->DestroyWindow();
            }
            delete *tool;
            *tool = nullptr;
        }
    }
    CView::OnDestroy();
}

void CBrimvaleView::ShowTransportTime(double position)
{
    if (!IsLiveWindow(transportPage))
    {
        return;
    }
    const double shown = std::max(0.0, position);
    if (std::fabs(transportPage.position - shown) >= kTimeReadoutStep)
    {
        transportPage.position = shown;
        transportPage.UpdateTimeText();
    }
}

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
        const double played =
            rate > 0 ? static_cast<double>(monitor.player.PublishedFrame()) / rate : 0.0;
        PlayheadMoved(played + monitor.startOffset, PlayheadMove::Tick);
    }
    else
    {
        PlayheadPagesFollow(PlayheadMove::Tick);
    }
    CView::OnTimer(id);
}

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
        monitor.SetMonitorOriginal(notify->button == kTransportIn);
        if (IsLiveWindow(transportPage) &&
            transportPage.monitorSource != monitor.monitorUnprocessed)
        {
            transportPage.SetMonitorSource(monitor.monitorUnprocessed);
        }
        break;
    case kTransportProcess:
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

LRESULT CBrimvaleView::OnProcessingCancel(WPARAM, LPARAM lParam)
{
    const auto* notify = reinterpret_cast<const ProcessingCancelNotify*>(lParam);
    if (notify != nullptr && notify->value == 1)
    {
        processing.CancelExport();
    }
    return 0;
}

LRESULT CBrimvaleView::OnPanelControlChanged(WPARAM, LPARAM)
{
    // A gesture under way changes nothing; its commit does.
    return 0;
}

LRESULT CBrimvaleView::OnExportProgress(WPARAM, LPARAM lParam)
{
    std::unique_ptr<ExportProgress> progress(reinterpret_cast<ExportProgress*>(lParam));
    if (progress == nullptr || !IsLiveWindow(processingPage))
    {
        return 0;
    }
    const int percent = std::wcstol(progress->percentText.c_str(), nullptr, 10);
    processingPage.SetProgress(std::clamp(percent / 100.0, 0.0, 1.0));
    processingPage.SetStatusText(progress->stageText);
    processingPage.Invalidate(FALSE);
    return 0;
}

LRESULT CBrimvaleView::OnExportFinishedMsg(WPARAM, LPARAM lParam)
{
    // Only a worker's record ends a run; a stray empty message must not.
    if (lParam == 0)
    {
        return 0;
    }
    processing.OnExportFinished(reinterpret_cast<ExportResult*>(lParam), GetDocument());
    return 0;
}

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
    switch (processing.StartPreview(doc->track, start, end))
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

LRESULT CBrimvaleView::OnPreviewProgress(WPARAM, LPARAM lParam)
{
    processing.OnPreviewProgress(reinterpret_cast<PreviewProgress*>(lParam));
    return 0;
}

void CBrimvaleView::SetEditorBusy(bool busy)
{
    if (!IsLiveWindow(profileEditorPage) || !profileEditorPage.IsWindowVisible())
    {
        return;
    }
    if (!busy && !profileEditorPage.actionsDisabled)
    {
        return;
    }
    profileEditorPage.actionsDisabled = busy;
    profileEditorPage.applyButton.SetDisabled(busy);
    profileEditorPage.saveButton.SetDisabled(busy);
}

void CBrimvaleView::EnablePageControls(CControlGridViewportWnd& page)
{
    if (!IsLiveWindow(page))
    {
        return;
    }
    for (ControlGridEntry& entry : page.panel.entries)
    {
        entry.item.disabled = false;
        if (entry.control != nullptr)
        {
            entry.control->SetDisabled(false);
        }
    }
    page.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

LRESULT CBrimvaleView::OnPreviewFinishedMsg(WPARAM, LPARAM lParam)
{
    if (lParam == 0)
    {
        return 0;
    }
    const PreviewFinishOutcome outcome =
        processing.OnPreviewFinished(reinterpret_cast<PreviewResult*>(lParam), GetDocument());
    if (outcome.success)
    {
        // A play still waiting for its sound hears what is set now: a range
        // moved or a control committed while this render ran is rendered first.
        const bool stale = playWhenReady && RenderedForAnotherView();
        if (renderAgain || stale)
        {
            renderAgain = false;
            const int started = RequestPreviewRender();
            if (started == 2)
            {
                // A newer render runs; its result finishes the job.
                SetEditorBusy(true);
                PlaybackChanged();
                return 0;
            }
            if (stale && started == 0)
            {
                // Refused, and the controller said why; the old sound is not
                // what was asked for.
                playWhenReady = false;
            }
        }
        monitor.processedBuffer = processing.previewBuffer;
        if (playWhenReady)
        {
            monitor.Play(false);
        }
        else if (monitor.player.IsPlaying() && !monitor.monitorUnprocessed)
        {
            monitor.Play(true);
        }
    }
    else if (!outcome.errorText.empty())
    {
        AfxMessageBox(outcome.errorText.c_str(), MB_ICONERROR);
    }
    // Play pressed while a render for a dropped state ran (after an import,
    // say) still asks for the sound of what is loaded now.
    const bool playAgain = outcome.dropped && playWhenReady && !destroying;
    playWhenReady = false;
    renderAgain = false;
    SetEditorBusy(false);
    EnablePageControls(apprenticePage);
    EnablePageControls(maesterPage.stagePanel);
    // Whatever the outcome, the pages show the preview there is now.
    PreviewChanged();
    if (playAgain)
    {
        PlayPreview();
    }
    return 0;
}
