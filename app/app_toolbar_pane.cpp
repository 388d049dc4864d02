/*
 * Hosts the toolbar window inside a docking pane fixed to the toolbar's DPI-scaled bar height.
 * OnCreate creates the host and sizes the pane, and OnSize with AdjustLayout keeps the host
 * filling the client area. ShowPane and OnShowWindow set the minimum size and make the parent
 * frame lay out its bars again. CalcFixedLayout reports the thickness the frame lays out, which is
 * zero when hidden. Idle command-UI updates go to the host.
 */
#include "app/app_toolbar_pane.h"

#include "platform/mfc/frame_wnd.h"
#include "platform/ui_base/dpi_scale.h"

IMPLEMENT_DYNAMIC(CAppToolbarPane, CDockablePane)

BEGIN_MESSAGE_MAP(CAppToolbarPane, CDockablePane)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SHOWWINDOW()
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CAppToolbarPane::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

namespace
{

constexpr UINT kRedrawAll = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN;

} // namespace

void CAppToolbarPane::ConfigureToolbarPane()
{
    SetControlBarStyle(GetControlBarStyle() &
                       ~(AFX_CBRS_FLOAT | AFX_CBRS_AUTOHIDE | AFX_CBRS_RESIZE));
    SetPaneStyle((GetPaneStyle() & ~(CBRS_GRIPPER | CBRS_SIZE_DYNAMIC)) | CBRS_SIZE_FIXED);
    EnableGripper(FALSE);
}

int CAppToolbarPane::ScaledBarHeight() const
{
    return brvl::ui::ScaleForDpi(m_host.GetBarHeight(), static_cast<UINT>(m_host.GetWindowDpi()));
}

int CAppToolbarPane::OnCreate(LPCREATESTRUCT cs)
{
    // A failed base creation or host creation returns -1, which makes window creation fail.
    if (CDockablePane::OnCreate(cs) == -1)
    {
        return -1;
    }
    ConfigureToolbarPane();
    if (!m_host.Create(this, kHostId))
    {
        return -1;
    }
    m_host.ShowWindow(SW_SHOW);
    SetMinSize(CSize(0, ScaledBarHeight()));
    AdjustLayout();
    return 0;
}

void CAppToolbarPane::OnSize(UINT type, int cx, int cy)
{
    CDockablePane::OnSize(type, cx, cy);
    AdjustLayout();
    RedrawWindow(nullptr, nullptr, kRedrawAll);
}

void CAppToolbarPane::OnShowWindow(BOOL show, UINT status)
{
    CDockablePane::OnShowWindow(show, status);
    // Showing by message only recalculates the frame; ShowPane also adjusts docking.
    RelayoutParentFrame(false);
}

LRESULT CAppToolbarPane::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    m_host.UpdateCommandUI();
    return 0;
}

void CAppToolbarPane::ShowPane(BOOL show, BOOL delay, BOOL activate)
{
    // A hidden pane gets a zero minimum size, so it claims no height.
    SetMinSize(show ? CSize(0, ScaledBarHeight()) : CSize(0, 0));
    CDockablePane::ShowPane(show, delay, activate);
    RelayoutParentFrame(true);
}

void CAppToolbarPane::AdjustLayout()
{
    // OnSize can arrive before the host window exists; then there is nothing to place.
    if (GetSafeHwnd() == nullptr || m_host.GetSafeHwnd() == nullptr)
    {
        return;
    }
    CRect client;
    GetClientRect(&client);
    // Moved without a redraw, then repainted at once with an erase.
    m_host.SetWindowPos(nullptr, client.left, client.top, client.Width(), client.Height(),
                        SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    m_host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

CSize CAppToolbarPane::CalcFixedLayout(BOOL, BOOL horz)
{
    if (!IsVisible())
    {
        // Hidden, the pane asks for zero thickness along its docked edge.
        return horz ? CSize(32767, 0) : CSize(0, 32767);
    }
    // The border line below the bar is two pixels at every DPI.
    const int thickness =
        (m_host.GetSafeHwnd() != nullptr ? ScaledBarHeight() : kFallbackBarHeight96) + 2;
    return horz ? CSize(32767, thickness) : CSize(thickness, 32767);
}

void CAppToolbarPane::RelayoutParentFrame(bool adjustDocking)
{
    if (CFrameWnd* frame = GetParentFrame())
    {
        if (adjustDocking)
        {
            // AdjustDockingLayout exists only on CFrameWndEx; a plain frame just recalculates.
            if (auto* frameEx = dynamic_cast<CFrameWndEx*>(frame))
            {
                frameEx->AdjustDockingLayout();
            }
        }
        frame->RecalcLayout();
        frame->RedrawWindow(nullptr, nullptr, kRedrawAll);
    }
}
