/*
 * Builds and runs the main frame. PreCreateWindow centres the first frame in the work area, and
 * OnGetMinMaxInfo keeps the least track size within that area. OnCreate creates the menu bar,
 * status bar and toolbar pane in that order, docks them at the top, and then fills the toolbar
 * through BuildToolbarButtons from the list ToolbarButtons returns. The caption is rebuilt from
 * the active document's track path on each title update. A system setting change makes the toolbar
 * host recompute its font, scaled images and layout.
 */
#include "app/main_frame.h"

#include "app/brimvale_app.h"
#include "app/brimvale_doc.h"
#include "base/path_parts.h"
#include "platform/mfc/app_services.h"
#include "platform/mfc/popup_menu.h"
#include "platform/ui_base/dpi_scale.h"

#include <algorithm>
#include <cwctype>

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWndEx)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWndEx)
ON_WM_CREATE()
ON_WM_SETTINGCHANGE()
ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

namespace
{

constexpr UINT kDeveloperMenu = 327; // the main menu and "Debug Tools"
constexpr UINT kImportAudio = 32776;
constexpr UINT kCreateNewReference = 32786;
constexpr UINT kProcessAndSave = 32784;
constexpr UINT kStopProcessing = 32787;
constexpr int kFrameTheme = 2;
constexpr int kSeparatorWidth96 = 12;
constexpr UINT kStringCustomize = 125;
constexpr UINT kStringAppTitle = 57344;

// Each entry names its image by a resource name string and carries its tooltip title and text. The
// import button's tooltip strings are left empty.
ToolbarButtonDef Button(int commandId, const wchar_t* image, const wchar_t* title,
                        const wchar_t* text)
{
    ToolbarButtonDef def;
    def.type = ToolbarButtonDef::kButton;
    def.button.commandId = commandId;
    def.button.imageName = image;
    def.button.imageSource = 0; // the program's own PNG resources
    def.button.tooltipTitle = title;
    def.button.tooltipText = text;
    def.button.displayMode = 0;
    return def;
}

// Only the type and width are set; the button fields keep their defaults.
ToolbarButtonDef Separator(int width96)
{
    ToolbarButtonDef def;
    def.type = ToolbarButtonDef::kSeparator;
    def.separatorWidth = width96;
    return def;
}

} // namespace

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    RECT workArea{};
    // When the work area cannot be read, `cs` keeps the framework's default size and place.
    if (::SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0))
    {
        const RECT first = FirstFrameRect(workArea);
        cs.x = first.left;
        cs.y = first.top;
        cs.cx = first.right - first.left;
        cs.cy = first.bottom - first.top;
    }
    return CFrameWndEx::PreCreateWindow(cs) ? TRUE : FALSE;
}

RECT CMainFrame::FirstFrameRect(const RECT& workArea)
{
    // For a 1920x1040 work area at the origin this gives 1400x940 at (260, 50). For a 1280x720
    // work area it gives the whole area at (0, 0).
    const LONG width = std::min<LONG>(kFirstFrameSize.cx, workArea.right - workArea.left);
    const LONG height = std::min<LONG>(kFirstFrameSize.cy, workArea.bottom - workArea.top);
    const LONG left = workArea.left + (workArea.right - workArea.left - width) / 2;
    const LONG top = workArea.top + (workArea.bottom - workArea.top - height) / 2;
    return RECT{left, top, left + width, top + height};
}

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* info)
{
    CFrameWndEx::OnGetMinMaxInfo(info);
    // On a screen smaller than the least frame the window may still fill
    // the work area, and no more.
    RECT workArea{0, 0, kLeastFrameSize.cx, kLeastFrameSize.cy};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    // The rectangle is preset to the least frame, so the least frame still holds if the query
    // fails. A 1366x728 work area gives a least track size of 1024x728.
    info->ptMinTrackSize.x = std::min<LONG>(kLeastFrameSize.cx, workArea.right - workArea.left);
    info->ptMinTrackSize.y = std::min<LONG>(kLeastFrameSize.cy, workArea.bottom - workArea.top);
}

BOOL CMainFrame::LoadFrame(UINT idResource, DWORD style, CWnd* parent, CCreateContext* context)
{
    return CFrameWndEx::LoadFrame(idResource, style, parent, context);
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    // The framework creates the view here, before any bar.
    if (CFrameWndEx::OnCreate(cs) == -1)
    {
        return -1;
    }

    // Any other application object casts to null, and the default menu stays.
    const auto* app = dynamic_cast<const CBrimvaleApp*>(AfxGetApp());
    if (app != nullptr && app->developerMenu)
    {
        // The current default menu is destroyed and replaced only when the other menu loaded, so a
        // failed load leaves the frame with a working menu.
        if (const HMENU developer = ::LoadMenuW(nullptr, MAKEINTRESOURCEW(kDeveloperMenu)))
        {
            ::DestroyMenu(m_hMenuDefault);
            m_hMenuDefault = developer;
        }
    }
    if (!m_wndMenuBar.Create(this, AFX_DEFAULT_TOOLBAR_STYLE, AFX_IDW_MENUBAR))
    {
        return -1;
    }
    m_wndMenuBar.SetPaneStyle(m_wndMenuBar.GetPaneStyle() | CBRS_SIZE_DYNAMIC | CBRS_TOOLTIPS |
                              CBRS_FLYBY);
    CMFCPopupMenu::SetForceMenuFocus(FALSE);

    // The leading ID_SEPARATOR is the status bar's stretching message pane, and the key-state
    // indicators follow it.
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                                      ID_INDICATOR_SCRL};
    if (!m_wndStatusBar.Create(this) ||
        !m_wndStatusBar.SetIndicators(indicators, static_cast<int>(std::size(indicators))))
    {
        return -1;
    }

    // A docking layout saved by an earlier run is never restored: the bars
    // are always where this code puts them.
    m_wndMenuBar.EnableDocking(CBRS_ALIGN_TOP);
    m_wndToolbarPane.EnableDocking(CBRS_ALIGN_TOP);
    EnableDocking(CBRS_ALIGN_ANY);
    EnableLoadDockState(FALSE);
    CDockingManager::SetDockingMode(DT_SMART);
    EnableAutoHidePanes(CBRS_ALIGN_ANY);

    if (!m_wndToolbarPane.Create(L"Toolbar", this, CRect(0, 0, 100, 100), FALSE, kToolbarPaneId,
                                 WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
                                     CBRS_TOP,
                                 AFX_CBRS_REGULAR_TABS, AFX_DEFAULT_DOCKING_PANE_STYLE))
    {
        return -1;
    }
    // Configuring needs the pane's window, so it follows Create.
    m_wndToolbarPane.ConfigureToolbarPane();

    DockPane(&m_wndMenuBar, AFX_IDW_DOCKBAR_TOP);
    DockPane(&m_wndToolbarPane, AFX_IDW_DOCKBAR_TOP);
    // The layout is recomputed after both bars are docked, so the view is placed below them.
    RecalcLayout();

    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerVS2008));

    // This runs after the pane exists and is docked, so the host's window and DPI can be read and
    // the pane's least size takes effect.
    BuildToolbarButtons();

    CString customize;
    customize.LoadString(kStringCustomize);
    // The label of the pane menu's customize entry comes from the string table.
    EnablePaneMenu(TRUE, 0, customize, ID_VIEW_TOOLBAR);
    return 0;
}

std::vector<ToolbarButtonDef> CMainFrame::ToolbarButtons()
{
    // The order here is the order on the bar: the separator splits the two reference buttons from
    // the two processing buttons.
    return {
        Button(kImportAudio, L"331", L"", L""),
        Button(kCreateNewReference, L"332", L"Create Reference",
               L"Create audio fingerprint from audio file "),
        Separator(kSeparatorWidth96),
        Button(kProcessAndSave, L"333", L"Process Audio", L"Process full audio"),
        Button(kStopProcessing, L"334", L"Stop", L"Stops the full processing"),
    };
}

void CMainFrame::BuildToolbarButtons()
{
    CToolbarHostWnd& host = m_wndToolbarPane.Host();
    host.SetTheme(kFrameTheme);
    // The theme is set even before the host window exists; the font, image and layout refresh runs
    // only once it does.
    if (host.GetSafeHwnd() != nullptr)
    {
        host.UpdateFont();
        host.ClearScaledImageCache();
        host.LayoutButtons();
        host.Invalidate(TRUE);
    }

    const std::vector<ToolbarButtonDef> buttons = ToolbarButtons();
    host.SetBarHeight(kToolbarBarHeight96);
    if (m_wndToolbarPane.GetSafeHwnd() != nullptr)
    {
        // The pane's least height is the bar height scaled to the host's current DPI, so the strip
        // never shrinks below its buttons.
        m_wndToolbarPane.SetMinSize(CSize(
            0, brvl::ui::ScaleForDpi(kToolbarBarHeight96, static_cast<UINT>(host.GetWindowDpi()))));
        RecalcLayout();
    }
    host.SetButtons(buttons);
    // Command states are refreshed once the new button set is in place.
    host.UpdateCommandUI();
}

std::wstring CMainFrame::CaptionFor(const std::wstring& trackPath)
{
    CString appTitle;
    appTitle.LoadString(kStringAppTitle);
    std::wstring title = appTitle.Str();
    if (trackPath.empty())
    {
        return title;
    }
    // For "D:\music\take.wav" the caption becomes the title, " - ", then "take.wav".
    std::wstring name = FileNamePart(trackPath);
    // A drive's root name ("C:") is no part of a file name.
    if (name.size() >= 2 && name == trackPath && name[1] == L':' && std::iswalpha(name[0]))
    {
        name.erase(0, 2);
    }
    if (!name.empty())
    {
        title += L" - " + name;
    }
    return title;
}

void CMainFrame::OnUpdateFrameTitle(BOOL)
{
    // The document's own title plays no part: the caption names the track.
    const auto* doc = dynamic_cast<CBrimvaleDoc*>(GetActiveDocument());
    const std::wstring caption = CaptionFor(doc != nullptr ? doc->trackPath : std::wstring());
    // One extra character leaves room for the terminator. The resize then trims the string to the
    // count actually copied, so the comparison below is exact.
    std::wstring current(static_cast<size_t>(GetWindowTextLength()) + 1, L'\0');
    current.resize(
        static_cast<size_t>(GetWindowText(current.data(), static_cast<int>(current.size()))));
    // The text is set only when it differs, so frequent title updates do not repaint an unchanged
    // caption.
    if (current != caption)
    {
        SetWindowText(caption.c_str());
    }
}

void CMainFrame::OnSettingChange(UINT flags, LPCTSTR section)
{
    CFrameWndEx::OnSettingChange(flags, section);
    CToolbarHostWnd& host = m_wndToolbarPane.Host();
    // A setting change can arrive before the host window exists; the refresh is skipped then.
    if (host.GetSafeHwnd() != nullptr)
    {
        host.UpdateFont();
        host.ClearScaledImageCache();
        host.LayoutButtons();
        // Invalidating with erase repaints the whole host, background included, with the new font
        // and layout.
        host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    }
}
