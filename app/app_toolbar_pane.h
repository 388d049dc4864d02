#pragma once

#include "app/toolbar_host_wnd.h"
#include "platform/mfc/dockable_pane.h"

// The main frame's fixed strip at the top: a docking pane that cannot float,
// hide itself or be resized, filled by the custom-drawn toolbar. Its height
// follows the toolbar's bar height at the toolbar's DPI; hidden, it takes no
// room at all.
class CAppToolbarPane : public CDockablePane
{
    DECLARE_DYNAMIC(CAppToolbarPane)

public:
    // The toolbar's control id inside the pane.
    static constexpr UINT kHostId = 1;
    // Thickness at 96 DPI while the toolbar window does not exist.
    static constexpr int kFallbackBarHeight96 = 52;

    CToolbarHostWnd& Host() { return m_host; }

    // No floating, auto-hide, resizing or gripper: a fixed strip.
    void ConfigureToolbarPane();
    // The toolbar fills the pane's client area.
    void AdjustLayout();
    // The toolbar's bar height in pixels at its DPI.
    int ScaledBarHeight() const;

    void ShowPane(BOOL show, BOOL delay, BOOL activate) override;
    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    // The frame re-lays its bars and the pane is repainted with what it holds.
    void RelayoutParentFrame(bool adjustDocking);

    CToolbarHostWnd m_host;
};
