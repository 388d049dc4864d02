#pragma once

#include "app/app_toolbar_pane.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/menu_bar.h"
#include "platform/mfc/status_bar.h"

#include <string>
#include <vector>

// The program's one top-level window: the menu bar (menu 128), the toolbar
// strip below it, the main view and the status bar. The caption names the
// loaded track.
class CMainFrame : public CFrameWndEx
{
    DECLARE_DYNCREATE(CMainFrame)

public:
    // The toolbar pane's id, also the command that shows or hides it.
    static constexpr UINT kToolbarPaneId = 32772;
    // The toolbar's bar height at 96 DPI.
    static constexpr int kToolbarBarHeight96 = 48;
    // The least frame, at which every page keeps its buttons, graphs and
    // blooms whole (the Maester stage panel scrolls to its further knobs), and
    // the first frame, at which every page shows all its controls whole; both
    // are held inside the work area.
    static constexpr SIZE kLeastFrameSize{1024, 840};
    static constexpr SIZE kFirstFrameSize{1400, 940};
    // The frame's first place: kFirstFrameSize, or the work area where that
    // is smaller, centred in the work area.
    static RECT FirstFrameRect(const RECT& workArea);

    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL LoadFrame(UINT idResource, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* parent = nullptr, CCreateContext* context = nullptr) override;
    // "BRVL", or "BRVL - <file name>" while a track is loaded.
    void OnUpdateFrameTitle(BOOL addToTitle) override;

    // The toolbar's theme, buttons and height.
    void BuildToolbarButtons();
    // The four buttons and the separator of the toolbar, in order.
    static std::vector<ToolbarButtonDef> ToolbarButtons();
    // The caption for a loaded track's path ("" when none is loaded).
    static std::wstring CaptionFor(const std::wstring& trackPath);

    CMFCMenuBar& MenuBar() { return m_wndMenuBar; }
    CMFCStatusBar& StatusBar() { return m_wndStatusBar; }
    CAppToolbarPane& ToolbarPane() { return m_wndToolbarPane; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSettingChange(UINT flags, LPCTSTR section);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);

    DECLARE_MESSAGE_MAP()

private:
    CMFCMenuBar m_wndMenuBar;
    CMFCStatusBar m_wndStatusBar;
    CAppToolbarPane m_wndToolbarPane;
};
