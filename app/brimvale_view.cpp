// The main view's frame: its messages, its life from creation to
// destruction, and the paint of its own background. What each message does
// lives with the change it makes (view_changes_*.cpp) or the part of the view
// it belongs to (view_*.cpp).

#include "app/brimvale_view.h"

#include "app/benchmark.h"
#include "app/brimvale_app.h"
#include "app/brimvale_doc.h"
#include "app/export_job.h"
#include "app/preview_job.h"
#include "platform/gdiplus/gdiplus.h"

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

void CBrimvaleView::OnUpdate(CView*, LPARAM, CObject*)
{
    // The view's own picture is its background, which no document changes:
    // the pages repaint what changed in them. Invalidating the whole view here
    // would compose and present the whole window again after every import.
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

LRESULT CBrimvaleView::OnPanelControlChanged(WPARAM, LPARAM)
{
    // A gesture under way changes nothing; its commit does.
    return 0;
}
