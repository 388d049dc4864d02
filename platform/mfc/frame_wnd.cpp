/*
 * Builds a main window from one resource ID: its title, menu, accelerators and icon are loaded
 * from that ID, a view is created as its client, and registered panes are stacked along the top
 * and bottom edges while the view fills the band left between them. Keyboard messages go first to
 * the menu bar, then to the accelerator table. Commands go to the active view, then the frame's
 * own map, then the pane show and hide toggles, then the application. m_panes keeps the docked
 * panes first, counted by m_nDockedPanes, and both the layout and the pane menu read it in that
 * order. Closing the main frame first asks the documents, and its destruction posts the quit
 * message.
 */
#include "platform/mfc/frame_wnd.h"

#include "platform/mfc/base_pane.h"
#include "platform/mfc/cmd_ui.h"
#include "platform/mfc/document.h"
#include "platform/mfc/menu.h"
#include "platform/mfc/menu_bar.h"
#include "platform/mfc/status_bar.h"
#include "platform/mfc/view.h"
#include "platform/mfc/win_app.h"
#include "platform/ui_base/palette.h"
#include "platform/win32/accelerators.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)
IMPLEMENT_DYNCREATE(CFrameWndEx, CFrameWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_SETFOCUS()
ON_WM_ERASEBKGND()
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CFrameWnd::OnIdleUpdateCmdUI)
ON_MESSAGE(WM_INITMENUPOPUP, &CFrameWnd::OnInitMenuPopup)
ON_MESSAGE(WM_SETMESSAGESTRING, &CFrameWnd::OnSetMessageString)
ON_MESSAGE(WM_DPICHANGED, &CFrameWnd::OnDpiChanged)
ON_COMMAND(ID_VIEW_STATUS_BAR, &CFrameWnd::OnViewStatusBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, &CFrameWnd::OnUpdateViewStatusBar)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, &CFrameWnd::OnUpdateKeyIndicator)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, &CFrameWnd::OnUpdateKeyIndicator)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, &CFrameWnd::OnUpdateKeyIndicator)
END_MESSAGE_MAP()

namespace
{

// Where a new frame appears: inside the 1920 x 1040 work area of the headless
// screen and of any ordinary display.
constexpr RECT kDefaultFrameRect = {80, 60, 80 + 1280, 60 + 800};

} // namespace

// Starts at the parent, not at this window, so a frame asking gets its enclosing frame. Parents
// that have no permanent CWnd, or that are not frames, are skipped; the result is nullptr at the
// top of the chain.
CFrameWnd* CWnd::GetParentFrame() const
{
    for (HWND hwnd = ::GetParent(m_hWnd); hwnd != nullptr; hwnd = ::GetParent(hwnd))
    {
        if (auto* frame = dynamic_cast<CFrameWnd*>(FromHandlePermanent(hwnd)))
        {
            return frame;
        }
    }
    return nullptr;
}

CFrameWnd::CFrameWnd() = default;

// The frame owns the menu and accelerator table loaded by LoadFrame, so it frees them when it is
// deleted (PostNcDestroy deletes it).
CFrameWnd::~CFrameWnd()
{
    if (m_hMenuDefault != nullptr)
    {
        ::DestroyMenu(m_hMenuDefault);
    }
    if (m_hAccelTable != nullptr)
    {
        ::DestroyAcceleratorTable(m_hAccelTable);
    }
}

// The resource string may hold several parts split by newlines, and only the first becomes the
// title: "Editor\nDoc" gives "Editor", and a string with no newline is used whole. The menu,
// accelerators and icon share the same ID; a missing one leaves its handle null, and every later
// use checks for that.
BOOL CFrameWnd::LoadFrame(UINT idResource, DWORD style, CWnd* parent, CCreateContext* context)
{
    m_nIDResource = idResource;
    CString full;
    full.LoadString(idResource);
    const int newline = full.Find(L'\n');
    m_strTitle = newline >= 0 ? full.Left(newline) : full;
    m_hMenuDefault = ::LoadMenuW(nullptr, MAKEINTRESOURCEW(idResource));
    m_hAccelTable = ::LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(idResource));
    // The context rides along so that OnCreate can read it back from lpCreateParams and build the
    // view.
    if (!CreateEx(0, nullptr, m_strTitle, style, kDefaultFrameRect, parent, 0, context))
    {
        return FALSE;
    }
    // The resource's icon, when it has one, is the window's (the native
    // window shows it where the desktop shows program icons).
    if (const HICON icon = ::LoadIconW(nullptr, MAKEINTRESOURCEW(idResource)))
    {
        SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    }
    return TRUE;
}

// A default class with the palette background is registered only when the caller named none. The
// brush is a function static, so it is created once and shared by every frame. FWS_ADDTOTITLE
// implies FWS_PREFIXTITLE, so the document name goes before the title.
BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == nullptr)
    {
        static const HBRUSH background = ::CreateSolidBrush(brvl::palette::kBackground);
        cs.lpszClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW,
                                           ::LoadCursorW(nullptr, IDC_ARROW), background);
    }
    if ((cs.style & FWS_ADDTOTITLE) != 0)
    {
        cs.style |= static_cast<LONG>(FWS_PREFIXTITLE);
    }
    return CWnd::PreCreateWindow(cs);
}

// The base creation runs first, then the client view; a failure in either returns -1 and aborts
// the creation. The idle message is posted, not sent, so it is handled after creation returns, and
// RecalcLayout places the panes registered so far.
int CFrameWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
    {
        return -1;
    }
    // cs may be null here; the frame then has no context and gets no view.
    auto* context = cs != nullptr ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
    if (!OnCreateClient(cs, context))
    {
        return -1;
    }
    PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    RecalcLayout();
    return 0;
}

// Without a view class the call succeeds and no view is made, leaving the client area to the
// panes.
BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context)
{
    if (context != nullptr && context->m_pNewViewClass != nullptr)
    {
        return CreateView(context) != nullptr;
    }
    return TRUE;
}

// The object made from the runtime class must be a CWnd; anything else is deleted and nullptr is
// returned. The view starts with an empty rectangle, and RecalcLayout sizes only the child whose
// ID is AFX_IDW_PANE_FIRST.
CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id)
{
    CObject* object = context->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CWnd*>(object);
    if (view == nullptr)
    {
        delete object;
        return nullptr;
    }
    // A view whose creation fails deletes itself (PostNcDestroy).
    if (!view->CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, id,
                        context))
    {
        return nullptr;
    }
    return view;
}

// The main frame clears the application's pointer to itself before posting quit, so nothing
// reaches the deleted object through m_pMainWnd. Every frame then deletes itself, so callers must
// not touch the object after DestroyWindow.
void CFrameWnd::PostNcDestroy()
{
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd == this)
    {
        app->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
    delete this;
}

// Panes are placed in m_panes order: bottom panes stack upward from the bottom edge, the others
// downward from the top, and the view takes the band between. For example, a 600-pixel client with
// a 26-pixel top menu bar and a 22-pixel bottom status bar gives the menu 0 to 26, the status bar
// 578 to 600, and the view a height of 552 from 26.
void CFrameWnd::RecalcLayout(BOOL)
{
    if (m_hWnd == nullptr)
    {
        return;
    }
    // A call made while a pass is running on this thread returns at once; the counter is per
    // thread, so it is shared by every frame on that thread.
    static thread_local int depth = 0;
    if (depth > 0)
    {
        return; // a pane that reacts to its own move asks again; the outer pass finishes
    }
    ++depth;
    CRect client;
    GetClientRect(&client);
    int top = client.top;
    int bottom = client.bottom;
    // The loop runs over a copy because SetWindowPos can run pane code that changes the list; each
    // pane is checked against the live list, so a removed pane is skipped.
    const std::vector<CBasePane*> panes = m_panes;
    for (CBasePane* pane : panes)
    {
        if (std::find(m_panes.begin(), m_panes.end(), pane) == m_panes.end() || !pane->IsVisible())
        {
            continue;
        }
        // Only the height from the horizontal layout is used, and a negative answer counts as 0.
        const int height = std::max(0, static_cast<int>(pane->CalcFixedLayout(FALSE, TRUE).cy));
        if (pane->IsBottom())
        {
            // A bottom pane is never placed above the current top edge. When space runs out, it
            // keeps its full height and can reach past the client bottom: with top 550, bottom 600
            // and height 100, it lands at 550 to 650.
            bottom = std::max(top, bottom - height);
            pane->SetWindowPos(nullptr, client.left, bottom, client.Width(), height,
                               SWP_NOZORDER | SWP_NOACTIVATE);
        }
        else
        {
            // A top pane is cut down to the space left, so top never passes bottom and the view's
            // height stays at 0 or more.
            const int placed = std::min(height, std::max(0, bottom - top));
            pane->SetWindowPos(nullptr, client.left, top, client.Width(), placed,
                               SWP_NOZORDER | SWP_NOACTIVATE);
            top += placed;
        }
    }
    if (CWnd* view = GetDlgItem(static_cast<int>(AFX_IDW_PANE_FIRST)))
    {
        view->SetWindowPos(nullptr, client.left, top, client.Width(), std::max(0, bottom - top),
                           SWP_NOZORDER | SWP_NOACTIVATE);
    }
    --depth;
}

// Only the pointer is stored; the second argument is ignored and no activation notice is sent
// here.
void CFrameWnd::SetActiveView(CView* view, BOOL)
{
    m_pViewActive = view;
}

CDocument* CFrameWnd::GetActiveDocument()
{
    return m_pViewActive != nullptr ? m_pViewActive->GetDocument() : nullptr;
}

// -1 means the frame chooses. The main frame uses the application's start-up show command once and
// then sets it to -1, so later calls get SW_SHOW; other frames always get SW_SHOW. Focus then goes
// to the active view when there is one.
void CFrameWnd::ActivateFrame(int cmdShow)
{
    if (cmdShow == -1)
    {
        CWinApp* app = AfxGetApp();
        cmdShow = app != nullptr && app->m_pMainWnd == this && app->m_nCmdShow != -1
                      ? app->m_nCmdShow
                      : SW_SHOW;
        if (app != nullptr && app->m_pMainWnd == this)
        {
            app->m_nCmdShow = -1; // the start-up show command is used once
        }
    }
    ShowWindow(cmdShow);
    if (m_pViewActive != nullptr)
    {
        m_pViewActive->SetFocus();
    }
    else
    {
        SetFocus();
    }
}

// With no active view set, the AFX_IDW_PANE_FIRST child becomes it when it is a CView. The doc
// argument is unused; the caption comes from the active view's document.
void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible)
{
    CView* view = GetActiveView();
    if (view == nullptr)
    {
        view = dynamic_cast<CView*>(
            CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_PANE_FIRST))));
        if (view != nullptr)
        {
            SetActiveView(view, FALSE);
        }
    }
    if (makeVisible)
    {
        const HWND self = m_hWnd;
        // A WM_INITIALUPDATE handler may destroy the frame, so the saved handle is checked before
        // anything else touches this object.
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
        if (!::IsWindow(self))
        {
            return;
        }
        ActivateFrame(-1);
        if (CView* active = GetActiveView())
        {
            // The view is told it became active, with itself passed as both the activated and the
            // deactivated view.
            active->OnActivateView(TRUE, active, active);
        }
    }
    (void)doc;
    OnUpdateFrameTitle(TRUE);
}

// Only frames styled FWS_ADDTOTITLE manage their caption. With addToTitle false, or with no
// document, the caption goes back to the bare title.
void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    if ((GetStyle() & FWS_ADDTOTITLE) == 0)
    {
        return;
    }
    CDocument* doc = GetActiveDocument();
    UpdateFrameTitleForDocument(addToTitle && doc != nullptr ? doc->GetTitle().GetString()
                                                             : nullptr);
}

// An empty name counts as none. With title "App" and document "a.txt", a prefixed frame shows
// "a.txt - App" and any other frame shows "App - a.txt".
void CFrameWnd::UpdateFrameTitleForDocument(LPCTSTR documentName)
{
    CString title = m_strTitle;
    if (documentName != nullptr && *documentName != L'\0')
    {
        title = (GetStyle() & FWS_PREFIXTITLE) != 0 ? CString(documentName) + L" - " + m_strTitle
                                                    : m_strTitle + L" - " + documentName;
    }
    // Only a change repaints the caption, so idle passes cost nothing.
    const int length = GetWindowTextLength();
    // The buffer holds one extra character for the terminator that GetWindowText writes; it is
    // trimmed back to the length before the comparison.
    std::wstring current(static_cast<size_t>(length) + 1, L'\0');
    GetWindowText(current.data(), length + 1);
    current.resize(static_cast<size_t>(length));
    if (current != title.Str())
    {
        SetWindowText(title);
    }
}

// The message goes into pane 0 of the first status bar; null text clears it, and without a status
// bar nothing happens.
void CFrameWnd::SetMessageText(LPCTSTR text)
{
    if (CMFCStatusBar* bar = StatusBar())
    {
        bar->SetPaneText(0, text != nullptr ? text : L"");
    }
}

// The same rule as the title applies: only the text before the first newline is shown. An ID of 0,
// or one with no string, leaves the text empty and clears the pane.
void CFrameWnd::SetMessageText(UINT id)
{
    CString text;
    if (id != 0 && text.LoadString(id))
    {
        const int newline = text.Find(L'\n');
        if (newline >= 0)
        {
            text = text.Left(newline);
        }
    }
    SetMessageText(text);
}

// New panes go after every existing one, so they land behind the docked prefix. Adding a pane
// twice keeps a single entry.
void CFrameWnd::AddPane(CBasePane* pane)
{
    if (std::find(m_panes.begin(), m_panes.end(), pane) == m_panes.end())
    {
        m_panes.push_back(pane);
    }
}

// m_nDockedPanes counts the docked prefix of m_panes. Removing a pane from inside that prefix
// lowers the count, so it keeps matching the prefix. An unknown pane is ignored.
void CFrameWnd::RemovePane(CBasePane* pane)
{
    const auto it = std::find(m_panes.begin(), m_panes.end(), pane);
    if (it == m_panes.end())
    {
        return;
    }
    if (static_cast<size_t>(it - m_panes.begin()) < m_nDockedPanes)
    {
        --m_nDockedPanes;
    }
    m_panes.erase(it);
}

// Returns the first menu bar in pane order, or nullptr when none is registered; StatusBar below
// works the same way for status bars.
CMFCMenuBar* CFrameWnd::MenuBar() const
{
    for (CBasePane* pane : m_panes)
    {
        if (auto* bar = dynamic_cast<CMFCMenuBar*>(pane))
        {
            return bar;
        }
    }
    return nullptr;
}

CMFCStatusBar* CFrameWnd::StatusBar() const
{
    for (CBasePane* pane : m_panes)
    {
        if (auto* bar = dynamic_cast<CMFCStatusBar*>(pane))
        {
            return bar;
        }
    }
    return nullptr;
}

// Pane commands exist only while EnablePaneMenu has set a placeholder. A command ID then names the
// candidate pane whose control ID equals it.
CBasePane* CFrameWnd::PaneOfCommand(UINT id) const
{
    if (m_nPaneMenuPlaceholder == 0)
    {
        return nullptr;
    }
    for (CBasePane* pane : m_panes)
    {
        if (pane->IsPaneMenuCandidate() && static_cast<UINT>(pane->GetDlgCtrlID()) == id)
        {
            return pane;
        }
    }
    return nullptr;
}

// The pane submenu is built the first time a popup holding the placeholder item opens: that item
// becomes a submenu and keeps its text. Later openings find it by its handle. Either way its items
// are rebuilt from the current panes, and popups holding neither are left alone.
void CFrameWnd::FillPaneMenu(HMENU popup)
{
    if (m_nPaneMenuPlaceholder == 0 || popup == nullptr)
    {
        return;
    }
    bool holdsPaneMenu = false;
    const int count = ::GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i)
    {
        holdsPaneMenu =
            holdsPaneMenu || (m_hPaneMenu != nullptr && ::GetSubMenu(popup, i) == m_hPaneMenu);
    }
    const bool holdsPlaceholder =
        ::GetMenuState(popup, m_nPaneMenuPlaceholder, MF_BYCOMMAND) != static_cast<UINT>(-1);
    if (!holdsPaneMenu && !holdsPlaceholder)
    {
        return;
    }
    if (!holdsPaneMenu)
    {
        m_hPaneMenu = ::CreatePopupMenu();
        const std::wstring text =
            brvl::win32::MenuItemText(popup, m_nPaneMenuPlaceholder, MF_BYCOMMAND);
        ::ModifyMenuW(popup, m_nPaneMenuPlaceholder, MF_BYCOMMAND | MF_POPUP,
                      reinterpret_cast<UINT_PTR>(m_hPaneMenu), text.c_str());
    }
    // The submenu is emptied on every opening, so panes added, removed or renamed since the last
    // opening show correctly.
    while (::GetMenuItemCount(m_hPaneMenu) > 0)
    {
        ::DeleteMenu(m_hPaneMenu, 0, MF_BYPOSITION);
    }
    for (CBasePane* pane : m_panes)
    {
        // The pane's caption becomes the item's text and its control ID becomes the command, which
        // PaneOfCommand maps back to the pane.
        if (pane->IsPaneMenuCandidate())
        {
            CString name;
            const int length = pane->GetWindowTextLength();
            pane->GetWindowText(name.GetBuffer(length), length + 1);
            name.ReleaseBuffer(length);
            ::AppendMenuW(m_hPaneMenu, MF_STRING, static_cast<UINT_PTR>(pane->GetDlgCtrlID()),
                          name);
        }
    }
}

// The menu bar sees keys first, because Alt, F10 and mnemonics must not reach the accelerators.
// For an accelerator, 1 in the high word of wParam marks the command as coming from an
// accelerator, as on Windows.
BOOL CFrameWnd::PreTranslateMessage(MSG* msg)
{
    if (CMFCMenuBar* bar = MenuBar(); bar != nullptr && bar->PreTranslateFrameMessage(*msg))
    {
        return TRUE;
    }
    if (m_hAccelTable != nullptr)
    {
        if (const auto command = brvl::win32::FindAcceleratorCommand(m_hAccelTable, *msg))
        {
            // A command that its update handler disables is not sent (the key is
            // still taken, as a disabled menu item's accelerator is on Windows).
            CCmdUIState state;
            state.m_nID = *command;
            // FALSE keeps a command that has no handlers from being disabled by this update pass.
            state.DoUpdate(this, FALSE);
            if (state.m_bEnabled)
            {
                SendMessage(WM_COMMAND, MAKEWPARAM(*command, 1), 0);
            }
            return TRUE;
        }
    }
    return CWnd::PreTranslateMessage(msg);
}

// When pHandlerInfo is set, the caller only asks whether a handler exists, so a pane command
// answers TRUE without acting. Otherwise the update for a pane command enables the item and checks
// it while the pane is visible, and the command itself toggles the pane's visibility.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    CView* view = GetActiveView();
    if (view != nullptr && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
    {
        return TRUE;
    }
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
    {
        return TRUE;
    }
    if (CBasePane* pane = PaneOfCommand(nID))
    {
        if (pHandlerInfo != nullptr)
        {
            return TRUE;
        }
        if (static_cast<UINT>(nCode) == CN_UPDATE_COMMAND_UI)
        {
            auto* cmdUI = static_cast<CCmdUI*>(pExtra);
            cmdUI->Enable(TRUE);
            cmdUI->SetCheck(pane->IsVisible() ? 1 : 0);
        }
        else if (static_cast<UINT>(nCode) == CN_COMMAND)
        {
            pane->ShowPane(!pane->IsVisible(), FALSE, TRUE);
        }
        return TRUE;
    }
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Every resize stacks the panes and the view again.
void CFrameWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

// The active document may refuse the close. For the main frame with no active document, all
// modified documents must first agree to be saved. Closing all documents may already destroy this
// frame, so the saved handle is checked before DestroyWindow. Other frames are destroyed once
// their document agrees.
void CFrameWnd::OnClose()
{
    CDocument* doc = GetActiveDocument();
    if (doc != nullptr && !doc->CanCloseFrame(this))
    {
        return;
    }
    CWinApp* app = AfxGetApp();
    const HWND self = m_hWnd;
    if (app != nullptr && app->m_pMainWnd == this)
    {
        if (doc == nullptr && !app->SaveAllModified())
        {
            return;
        }
        app->CloseAllDocuments(FALSE); // may destroy this frame with its document
        if (!::IsWindow(self))
        {
            return;
        }
    }
    DestroyWindow();
}

// Focus passes straight to the active view while its window exists; otherwise the base class
// handles it.
void CFrameWnd::OnSetFocus(CWnd* oldWnd)
{
    if (m_pViewActive != nullptr && ::IsWindow(m_pViewActive->GetSafeHwnd()))
    {
        m_pViewActive->SetFocus();
    }
    else
    {
        CWnd::OnSetFocus(oldWnd);
    }
}

// Returning TRUE tells Windows the background is done, so no default erase paints over the palette
// colour.
BOOL CFrameWnd::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, brvl::palette::kBackground);
    return TRUE;
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    // Decision: the caption is refreshed on every idle pass; it changes only
    // when the text differs, so this costs nothing when nothing changed.
    OnUpdateFrameTitle(TRUE);
    return 0;
}

// Each command item of the opening popup goes through the update handlers with a CCmdUI pointed at
// that menu and index, so the handlers can enable, check or rename it. Items with ID 0 are
// separators and items with ID -1 are submenus. Automatic disabling applies only when
// m_bAutoMenuEnable is set and the ID is below 0xF000.
LRESULT CFrameWnd::OnInitMenuPopup(WPARAM menu, LPARAM)
{
    CMenu* popup = CMenu::FromHandle(reinterpret_cast<HMENU>(menu));
    if (popup == nullptr)
    {
        return 0;
    }
    CCmdUI state;
    state.m_pMenu = popup;
    state.m_nIndexMax = popup->GetMenuItemCount();
    for (UINT index = 0; index < state.m_nIndexMax; ++index)
    {
        state.m_nIndex = index;
        state.m_nID = popup->GetMenuItemID(static_cast<int>(index));
        if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1))
        {
            continue; // separators and submenus
        }
        // An item with neither a command handler nor an update handler is disabled.
        state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
    }
    return 0;
}

// A non-zero lParam is text to show; otherwise wParam is a string resource ID, as in the
// AFX_IDS_IDLEMESSAGE post from OnCreate.
LRESULT CFrameWnd::OnSetMessageString(WPARAM id, LPARAM text)
{
    if (text != 0)
    {
        SetMessageText(reinterpret_cast<LPCTSTR>(text));
    }
    else
    {
        SetMessageText(static_cast<UINT>(id));
    }
    return 0;
}

// Default processing runs first, then the layout, since the bars' heights come from DPI scaling.
LRESULT CFrameWnd::OnDpiChanged(WPARAM dpi, LPARAM suggestedRect)
{
    const LRESULT result = Default();
    (void)dpi;
    (void)suggestedRect;
    RecalcLayout(); // the bars' thickness follows the DPI
    return result;
}

// The status bar's visibility is toggled; with no status bar, nothing happens.
void CFrameWnd::OnViewStatusBar()
{
    if (CMFCStatusBar* bar = StatusBar())
    {
        bar->ShowPane(!bar->IsVisible(), FALSE, FALSE);
    }
}

// The menu item is disabled when there is no status bar, and it is checked while the bar is
// visible.
void CFrameWnd::OnUpdateViewStatusBar(CCmdUI* cmdUI)
{
    CMFCStatusBar* bar = StatusBar();
    cmdUI->Enable(bar != nullptr);
    cmdUI->SetCheck(bar != nullptr && bar->IsVisible() ? 1 : 0);
}

// An indicator is enabled while its lock is on, which is bit 0 of GetKeyState. Any ID other than
// caps lock or num lock is treated as scroll lock.
void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* cmdUI)
{
    const int key = cmdUI->m_nID == ID_INDICATOR_CAPS  ? VK_CAPITAL
                    : cmdUI->m_nID == ID_INDICATOR_NUM ? VK_NUMLOCK
                                                       : VK_SCROLL;
    cmdUI->Enable((::GetKeyState(key) & 1) != 0);
}

// The pane moves to the end of the docked prefix. With docked [A, B] and undocked C, DockPane(A)
// gives [B, A, C]; DockPane(C) gives [A, B, C] with three docked. Only the bottom dock ID changes
// the pane's alignment, and a null pane is ignored.
void CFrameWndEx::DockPane(CBasePane* pane, UINT dockBarId, LPCRECT)
{
    if (pane == nullptr)
    {
        return;
    }
    // Docked panes come first, in the order they were docked.
    RemovePane(pane);
    m_panes.insert(m_panes.begin() + static_cast<std::ptrdiff_t>(m_nDockedPanes), pane);
    ++m_nDockedPanes;
    if (dockBarId == AFX_IDW_DOCKBAR_BOTTOM)
    {
        pane->SetPaneStyle((pane->GetPaneStyle() & ~CBRS_ALIGN_ANY) | CBRS_ALIGN_BOTTOM);
    }
    RecalcLayout();
}

// Only enable and placeholder are used. Disabling sets the placeholder to 0, which stops both the
// building of the pane menu and the routing of pane commands.
void CFrameWndEx::EnablePaneMenu(BOOL enable, UINT, const CString&, UINT placeholder, BOOL, BOOL)
{
    m_nPaneMenuPlaceholder = enable ? placeholder : 0;
}
