/*
 * Draws popup menus as self-painted top-level windows and drives a cascade of them from keyboard
 * and mouse input. CMenuTracker keeps a stack of CMFCPopupMenu levels, and the first level holds
 * the mouse capture. Each popup forwards its mouse, key, capture and destroy messages back to the
 * tracker. The tracker hit-tests across the popups, moves the highlight, opens or closes submenus,
 * and reports highlights, choices and dismissals to a CMenuTrackerHost. Closed popups lose their
 * window at once, but their objects stay in a dead list until the next Open. TrackPopupMenu wraps
 * one tracker in a modal loop whose result is the chosen command id.
 */
#include "platform/mfc/popup_menu.h"

#include "platform/gdiplus/gdiplus.h"
#include "platform/mfc/bar_theme.h"
#include "platform/ui_base/dpi_scale.h"
#include "platform/ui_base/palette.h"
#include "platform/win32/backend_seam.h"
#include "platform/win32/menu.h"
#include "platform/win32/message_loop.h"

#include <algorithm>
#include <cwctype>

IMPLEMENT_DYNAMIC(CMFCPopupMenu, CWnd)

namespace
{

// Lengths at 96 DPI.
constexpr int kItemHeight96 = 24;
constexpr int kSeparatorHeight96 = 9;
constexpr int kCheckColumn96 = 28;
constexpr int kArrowColumn96 = 24;
constexpr int kAcceleratorGap96 = 32;
constexpr int kMinWidth96 = 160;
// Not scaled: the frame is one pixel at any DPI, and item tops are measured from just inside it.
constexpr int kBorder = 1;

// A popup opened by TrackPopupMenu takes capture only once its modal loop
// runs: the loop cancels any capture it finds when it starts.
constexpr UINT kTakeCapture = WM_USER + 0x1D0;

using brvl::mfc::ScaleForWindow;

std::wstring ItemText(HMENU menu, int index)
{
    return brvl::win32::MenuItemText(menu, static_cast<UINT>(index), MF_BYPOSITION);
}

// The label as shown: "&&" is "&", a single "&" marks the mnemonic.
std::wstring ShownLabel(const std::wstring& text)
{
    // A '&' followed by another character is dropped and that character is kept, so "Sa&ve" gives
    // "Save" and "&&" gives "&". A lone '&' at the very end stays, because the skip needs a
    // following character.
    const std::wstring label = brvl::win32::MenuLabel(text);
    std::wstring shown;
    for (size_t i = 0; i < label.size(); ++i)
    {
        if (label[i] == L'&' && i + 1 < label.size())
        {
            ++i;
        }
        shown += label[i];
    }
    return shown;
}

int TextWidth(HDC dc, const std::wstring& text)
{
    // Width in pixels in the font selected into dc; if the call fails, the width stays zero.
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

bool IsSeparator(HMENU menu, int index)
{
    // GetMenuState returns -1 for a position that does not exist, and such a position counts as no
    // separator.
    const UINT state = ::GetMenuState(menu, static_cast<UINT>(index), MF_BYPOSITION);
    return state != static_cast<UINT>(-1) && (state & MF_SEPARATOR) != 0;
}

} // namespace

CMFCPopupMenu::CMFCPopupMenu(CMenuTracker& tracker, HMENU menu) : m_tracker(tracker), m_menu(menu)
{
}

void CMFCPopupMenu::Measure(int& width, int& height)
{
    // Measures with the bar font in a memory DC, so it works before the popup window exists.
    const HDC dc = ::CreateCompatibleDC(nullptr);
    ::SelectObject(dc, brvl::mfc::BarFont(::GetDpiForWindow(nullptr)));
    int labelWidth = 0;
    int acceleratorWidth = 0;
    int top = kBorder;
    m_items.clear();
    // GetMenuItemCount gives -1 for a bad menu; clamping to 0 leaves no items and a window only
    // two border pixels high.
    const int count = std::max(0, ::GetMenuItemCount(m_menu));
    for (int i = 0; i < count; ++i)
    {
        Item item;
        // Items are stacked from the top border, and each item's top and height are kept in
        // m_items for hit-testing, painting and submenu placement.
        item.top = top;
        item.height =
            ScaleForWindow(IsSeparator(m_menu, i) ? kSeparatorHeight96 : kItemHeight96, nullptr);
        const std::wstring text = ItemText(m_menu, i);
        labelWidth = std::max(labelWidth, TextWidth(dc, ShownLabel(text)));
        acceleratorWidth =
            std::max(acceleratorWidth, TextWidth(dc, brvl::win32::MenuAcceleratorText(text)));
        top += item.height;
        m_items.push_back(item);
    }
    ::DeleteDC(dc);
    // Check column, widest label, optional gap plus widest accelerator, arrow column, and both
    // borders. Where scaling leaves lengths unchanged, a 100-px widest label with no accelerators
    // gives 28+100+24+2 = 154, which is then raised to the 160 minimum.
    width =
        ScaleForWindow(kCheckColumn96, nullptr) + labelWidth +
        (acceleratorWidth > 0 ? ScaleForWindow(kAcceleratorGap96, nullptr) + acceleratorWidth : 0) +
        ScaleForWindow(kArrowColumn96, nullptr) + 2 * kBorder;
    width = std::max(width, ScaleForWindow(kMinWidth96, nullptr));
    height = top + kBorder;
    // Kept because ItemAt and ItemScreenRect need the width after Measure returns.
    m_width = width;
}

BOOL CMFCPopupMenu::OpenAt(HWND owner, POINT screen)
{
    int width = 0;
    int height = 0;
    Measure(width, height);
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    // The window is pulled back so it fits on the primary screen: a 200-px-wide menu asked for at
    // x=1800 on a 1920-px screen opens at 1720. The inner max keeps the upper bound at least 0, as
    // clamp requires, so a menu wider than the screen opens at 0.
    const int x = std::clamp(static_cast<int>(screen.x), 0, std::max(0, screenWidth - width));
    const int y = std::clamp(static_cast<int>(screen.y), 0, std::max(0, screenHeight - height));
    // Registered on the first call and reused afterwards.
    static const LPCTSTR popupClass =
        AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorW(nullptr, IDC_ARROW));
    // Callers push the popup onto the tracker's levels only when this succeeds.
    return CreateEx(0, popupClass, L"", WS_POPUP | WS_VISIBLE, x, y, width, height, owner, nullptr);
}

void CMFCPopupMenu::Select(int index)
{
    // Only a real change repaints; -1 clears the highlight.
    if (index != m_selected)
    {
        m_selected = index;
        Invalidate(FALSE);
    }
}

int CMFCPopupMenu::ItemAt(POINT screen) const
{
    POINT client = screen;
    ScreenToClient(&client);
    // Points outside the window's width hit nothing; points in the top or bottom border fall
    // between the item rows and hit nothing either.
    if (client.x < 0 || client.x >= m_width)
    {
        return -1;
    }
    for (size_t i = 0; i < m_items.size(); ++i)
    {
        if (client.y >= m_items[i].top && client.y < m_items[i].top + m_items[i].height)
        {
            return IsSeparator(m_menu, static_cast<int>(i)) ? -1 : static_cast<int>(i);
        }
    }
    return -1;
}

CRect CMFCPopupMenu::ItemScreenRect(int index) const
{
    // An index out of range gives an empty rectangle.
    if (index < 0 || index >= ItemCount())
    {
        return CRect();
    }
    const Item& item = m_items[static_cast<size_t>(index)];
    // Spans the item's row between the side borders; OpenSubmenu uses it to place a submenu beside
    // the item.
    CRect rect(kBorder, item.top, m_width - kBorder, item.top + item.height);
    ClientToScreen(&rect);
    return rect;
}

BOOL CMFCPopupMenu::ContainsScreenPoint(POINT screen) const
{
    CRect window;
    GetWindowRect(&window);
    // Uses the whole window rectangle, borders included, so a point on a border still belongs to
    // this popup.
    return window.PtInRect(screen);
}

LRESULT CMFCPopupMenu::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_PAINT:
    {
        CPaintDC dc(this);
        Paint(dc);
        return 0;
    }
    // WM_PAINT fills the whole client area, so skipping the erase avoids a flicker of the class
    // background.
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    {
        // Coordinates are signed and client-relative; while this popup holds the capture, they can
        // lie outside it. They are made screen points so the tracker can compare them with every
        // popup.
        POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(&screen);
        m_tracker.Mouse(msg, screen); // may close this popup: nothing of it is used after
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        m_tracker.Key(static_cast<UINT>(wParam));
        return 0;
    case WM_CAPTURECHANGED:
        // CaptureLost does nothing while the tracker is closing, so releasing the capture inside
        // CloseFrom does not count as a dismissal.
        m_tracker.CaptureLost();
        return 0;
    case WM_DESTROY:
        // Destroyed from outside (its owner went away) before it ever held the
        // capture: the menu is dismissed all the same, or its loop would wait forever.
        m_tracker.CaptureLost();
        return CWnd::WindowProc(msg, wParam, lParam);
    // Posted by Open when it must not take the capture at once; handled only when the modal loop
    // dispatches it.
    case kTakeCapture:
        SetCapture();
        return 0;
    default:
        return CWnd::WindowProc(msg, wParam, lParam);
    }
}

void CMFCPopupMenu::Paint(CDC& dc)
{
    CRect client;
    GetClientRect(&client);
    // The whole client area is filled in the separator colour, and the inset fill below leaves
    // that colour as a one-pixel frame.
    dc.FillSolidRect(&client, brvl::palette::kSeparator);
    CRect inside(client.left + kBorder, client.top + kBorder, client.right - kBorder,
                 client.bottom - kBorder);
    dc.FillSolidRect(&inside, brvl::palette::kPanel);
    dc.SelectObject(static_cast<HGDIOBJ>(brvl::mfc::BarFont(::GetDpiForWindow(m_hWnd))));
    dc.SetBkMode(TRANSPARENT);
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);

    const int checkColumn = ScaleForWindow(kCheckColumn96, nullptr);
    const int arrowColumn = ScaleForWindow(kArrowColumn96, nullptr);
    for (int i = 0; i < ItemCount(); ++i)
    {
        const Item& item = m_items[static_cast<size_t>(i)];
        CRect row(inside.left, item.top, inside.right, item.top + item.height);
        const UINT state = ::GetMenuState(m_menu, static_cast<UINT>(i), MF_BYPOSITION);
        if ((state & MF_SEPARATOR) != 0)
        {
            // A one-pixel line across the middle of the row, from the check column to 6 px short
            // of the right edge.
            dc.FillSolidRect(row.left + checkColumn, row.top + row.Height() / 2,
                             row.Width() - checkColumn - 6, 1, brvl::palette::kSeparator);
            continue;
        }
        const bool grayed = (state & (MF_GRAYED | MF_DISABLED)) != 0;
        if (i == m_selected)
        {
            // A disabled item reached by the keyboard still shows where the selection is, but in
            // the weaker hover colour.
            dc.FillSolidRect(&row, grayed ? brvl::palette::kHover : brvl::palette::kHighlight);
        }
        const COLORREF textColor = grayed ? brvl::palette::kDimText : brvl::palette::kText;
        dc.SetTextColor(textColor);
        const std::wstring text = ItemText(m_menu, i);
        // Label and accelerator share this box between the check and arrow columns; the
        // accelerator is right-aligned in it, so it ends before the arrow column.
        CRect label(row.left + checkColumn, row.top, row.right - arrowColumn, row.bottom);
        const std::wstring shown = brvl::win32::MenuLabel(text);
        // Without DT_NOPREFIX, DrawText handles '&' itself, underlining the mnemonic and showing
        // "&&" as "&". This matches the widths Measure took through ShownLabel.
        dc.DrawText(shown.c_str(), -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        const std::wstring accelerator = brvl::win32::MenuAcceleratorText(text);
        if (!accelerator.empty())
        {
            dc.DrawText(accelerator.c_str(), -1, &label,
                        DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        // The pen is in the text colour, so the tick and the chevron dim with disabled items.
        const Gdiplus::Pen pen(Gdiplus::ColorFromRef(textColor), 1.6f);
        const float midY = static_cast<float>(row.top + row.Height() / 2);
        if ((state & MF_CHECKED) != 0)
        {
            // A tick centred in the check column. With s = 4, its points are (x-4, mid), (x-1.33,
            // mid+3.2) and (x+4, mid-4).
            const float x = static_cast<float>(row.left + checkColumn / 2);
            const float s = static_cast<float>(ScaleForWindow(4, nullptr));
            const Gdiplus::PointF tick[] = {
                {x - s, midY}, {x - s / 3, midY + s * 0.8f}, {x + s, midY - s}};
            graphics.DrawLines(&pen, tick, 3);
        }
        if ((state & MF_POPUP) != 0)
        {
            // A right-pointing chevron centred in the arrow column, 2s high.
            const float x = static_cast<float>(row.right - arrowColumn / 2);
            const float s = static_cast<float>(ScaleForWindow(3, nullptr));
            const Gdiplus::PointF chevron[] = {
                {x - s / 2, midY - s}, {x + s / 2, midY}, {x - s / 2, midY + s}};
            graphics.DrawLines(&pen, chevron, 3);
        }
    }
}

CMenuTracker::~CMenuTracker()
{
    // Set first, so capture or destroy messages from popups freed during the clear return from
    // CaptureLost at once and never reach the host.
    m_closing = true;
    m_levels.clear();
}

HMENU CMenuTracker::RootMenu() const
{
    return m_levels.empty() ? nullptr : m_levels.front()->Menu();
}

CMFCPopupMenu* CMenuTracker::Innermost() const
{
    return m_levels.empty() ? nullptr : m_levels.back().get();
}

void CMenuTracker::Open(HWND owner, HMENU menu, POINT screen, int index, bool selectFirst,
                        bool captureNow)
{
    // Popups closed earlier are freed first: the one whose handler may be
    // running now is still open and is only closed below.
    m_dead.clear();
    // Close never notifies the host, so reopening replaces the cascade silently.
    Close();
    m_owner = owner;
    // Called before the window is created, so the host can change the menu in WM_INITMENUPOPUP
    // before Measure reads it.
    m_host.PopupOpening(menu, index);
    auto popup = std::make_unique<CMFCPopupMenu>(*this, menu);
    if (!popup->OpenAt(owner, screen))
    {
        // On failure there are no levels: IsOpen is false and Innermost is null.
        return;
    }
    m_levels.push_back(std::move(popup));
    // A new cascade starts with the pointer unseen, so no release can choose until Mouse sees it
    // move or a press.
    m_firstPointInside.reset();
    m_releaseChooses = false;
    if (captureNow)
    {
        m_levels.front()->SetCapture();
    }
    else
    {
        m_levels.front()->PostMessage(kTakeCapture);
    }
    if (selectFirst)
    {
        // With nothing selected, a forward step lands on the first item that is not a separator.
        MoveSelection(*m_levels.front(), 1);
    }
}

void CMenuTracker::Close()
{
    // Closes every level but never notifies the host; each caller reports a dismissal itself when
    // one is due.
    CloseFrom(0);
}

void CMenuTracker::CloseFrom(size_t level)
{
    // The previous flag is restored at the end, so a call made while already closing, as from the
    // destructor, keeps it set.
    const bool wasClosing = m_closing;
    m_closing = true;
    // Pops from the innermost level outward until `level` levels remain: 0 closes all of them, 1
    // keeps the first popup.
    while (m_levels.size() > level)
    {
        // The window goes now; the object may be running its own handler, so
        // it is freed later.
        std::unique_ptr<CMFCPopupMenu> popup = std::move(m_levels.back());
        m_levels.pop_back();
        // The capture is released while m_closing is set, so the WM_CAPTURECHANGED it causes is
        // ignored.
        if (popup->GetSafeHwnd() == ::GetCapture())
        {
            ::ReleaseCapture();
        }
        popup->DestroyWindow();
        m_dead.push_back(std::move(popup));
    }
    m_closing = wasClosing;
}

void CMenuTracker::Highlight(CMFCPopupMenu& popup, int index)
{
    popup.Select(index);
    // GetMenuItemID gives -1 for submenu items and bad positions; like no selection, these are
    // reported as 0.
    const UINT id = index >= 0 ? ::GetMenuItemID(popup.Menu(), index) : 0;
    m_host.Highlighted(id == static_cast<UINT>(-1) ? 0 : id);
}

void CMenuTracker::MoveSelection(CMFCPopupMenu& popup, int step)
{
    const int count = popup.ItemCount();
    // With no selection, forward starts before the first item and backward starts at 0, so the
    // first step lands on the first item or the last item respectively.
    int index = popup.Selected() >= 0 ? popup.Selected() : (step > 0 ? -1 : 0);
    for (int tries = 0; tries < count; ++tries)
    {
        // Wraps both ways: with 5 items, step 1 from 4 gives (4+1+5)%5 = 0. Attempts are capped at
        // the item count, so a menu of only separators keeps its selection and an empty menu never
        // divides by zero.
        index = (index + step + count) % count;
        if (!IsSeparator(popup.Menu(), index))
        {
            Highlight(popup, index);
            return;
        }
    }
}

void CMenuTracker::OpenSubmenu(size_t level, bool selectFirst)
{
    // Any deeper level is closed first, so at most one submenu hangs from each level.
    CloseFrom(level + 1);
    CMFCPopupMenu& parent = *m_levels[level];
    const int index = parent.Selected();
    const HMENU sub = ::GetSubMenu(parent.Menu(), index);
    if (sub == nullptr)
    {
        return;
    }
    const CRect item = parent.ItemScreenRect(index);
    m_host.PopupOpening(sub, index);
    auto popup = std::make_unique<CMFCPopupMenu>(*this, sub);
    // Overlaps the parent by 2 px at the item's right edge and lifts by the border, so the first
    // submenu item lines up with the parent's item.
    if (!popup->OpenAt(m_owner, POINT{item.right - 2, item.top - kBorder}))
    {
        return;
    }
    m_levels.push_back(std::move(popup));
    if (selectFirst)
    {
        MoveSelection(*m_levels.back(), 1);
    }
}

void CMenuTracker::Activate(size_t level, int index, bool selectFirst)
{
    CMFCPopupMenu& popup = *m_levels[level];
    const UINT state = ::GetMenuState(popup.Menu(), static_cast<UINT>(index), MF_BYPOSITION);
    // Bad positions, separators and disabled items do nothing, not even a highlight.
    if (state == static_cast<UINT>(-1) || (state & MF_SEPARATOR) != 0 ||
        (state & (MF_GRAYED | MF_DISABLED)) != 0)
    {
        return;
    }
    Highlight(popup, index);
    if ((state & MF_POPUP) != 0)
    {
        // A submenu opens only if none is already open below this level; when one is open, the
        // item is just highlighted.
        if (m_levels.size() == level + 1)
        {
            OpenSubmenu(level, selectFirst);
        }
        return;
    }
    const UINT id = ::GetMenuItemID(popup.Menu(), index);
    // The cascade is closed before the host hears of the command, as CommandChosen promises its
    // caller.
    Close();
    m_host.CommandChosen(id);
}

void CMenuTracker::Key(UINT vk)
{
    if (m_levels.empty())
    {
        return;
    }
    // Keys always act on the innermost popup.
    const size_t level = m_levels.size() - 1;
    CMFCPopupMenu& popup = *m_levels.back();
    const int selected = popup.Selected();
    switch (vk)
    {
    case VK_DOWN:
        MoveSelection(popup, 1);
        return;
    case VK_UP:
        MoveSelection(popup, -1);
        return;
    case VK_RIGHT:
        // Right opens the selected submenu with its first item selected. Otherwise the host may
        // move to the neighbouring menu, and its answer is not used.
        if (selected >= 0 && ::GetSubMenu(popup.Menu(), selected) != nullptr)
        {
            Activate(level, selected, true);
        }
        else
        {
            m_host.MoveToNeighbour(1);
        }
        return;
    case VK_LEFT:
        // Left closes the innermost submenu; the parent keeps its selection on the item that
        // opened it. In the first popup, Left goes to the host instead.
        if (level > 0)
        {
            CloseFrom(level);
        }
        else
        {
            m_host.MoveToNeighbour(-1);
        }
        return;
    case VK_RETURN:
    case VK_SPACE:
        if (selected >= 0)
        {
            Activate(level, selected, true);
        }
        return;
    case VK_ESCAPE:
        if (level > 0)
        {
            CloseFrom(level);
        }
        else
        {
            Close();
            m_host.MenuDismissed(CMenuTrackerHost::Dismissal::Escape);
        }
        return;
    default:
        break;
    }
    // A letter or digit: the item whose mnemonic it is. Several items with the
    // same mnemonic are stepped through; a single one is chosen.
    if (!((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')))
    {
        return;
    }
    // Virtual-key codes for letters are the upper-case characters, so they are lowered before
    // being compared with each item's mnemonic.
    const auto letter = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(vk)));
    std::vector<int> matches;
    for (int i = 0; i < popup.ItemCount(); ++i)
    {
        if (brvl::win32::MenuMnemonic(ItemText(popup.Menu(), i)) == letter)
        {
            matches.push_back(i);
        }
    }
    if (matches.size() == 1)
    {
        // A single match goes through Activate, so a disabled or separator match does nothing.
        Activate(level, matches.front(), true);
    }
    else if (!matches.empty())
    {
        // Moves to the first match after the current selection, wrapping around. With matches {1,
        // 4, 6}, selection 4 gives 6, selection 6 gives 1, and no selection (-1) gives 1. The item
        // is highlighted only, never chosen.
        const auto next = std::upper_bound(matches.begin(), matches.end(), selected);
        Highlight(popup, next != matches.end() ? *next : matches.front());
    }
}

void CMenuTracker::Mouse(UINT msg, POINT screen)
{
    size_t level = m_levels.size();
    // Scans from the innermost popup outward, so the deepest popup under the point gets the input.
    while (level > 0 && !m_levels[level - 1]->ContainsScreenPoint(screen))
    {
        --level;
    }
    if (level == 0)
    {
        if (m_host.MouseOutside(msg, screen))
        {
            return; // the host acted (and may have closed or reopened the menu)
        }
        // If the host did not use it, a press outside every popup dismisses the menu; moves and
        // releases outside are ignored.
        if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN)
        {
            Close();
            m_host.MenuDismissed(CMenuTrackerHost::Dismissal::ClickOutside);
        }
        return;
    }
    const size_t at = level - 1;
    CMFCPopupMenu& popup = *m_levels[at];
    const int index = popup.ItemAt(screen);
    // The release of the press that opened the menu may come here at once,
    // before the pointer went anywhere (a tap), and the toolkit may report it
    // at a point it never reached; so a release chooses only once the pointer
    // has moved within the menu or was pressed in it.
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN)
    {
        m_releaseChooses = true;
    }
    else if (msg == WM_MOUSEMOVE)
    {
        // The first move only records the point. A later move to a different point allows a
        // release to choose; a release at the opening point before any move does nothing.
        if (!m_firstPointInside)
        {
            m_firstPointInside = screen;
        }
        else if (m_firstPointInside->x != screen.x || m_firstPointInside->y != screen.y)
        {
            m_releaseChooses = true;
        }
    }
    if (msg == WM_MOUSEMOVE)
    {
        if (index < 0)
        {
            return; // a separator or the border keeps what is highlighted
        }
        // Moving onto another item closes this popup's deeper submenus; staying on the same item
        // keeps an open submenu.
        const bool sameItem = index == popup.Selected();
        if (!sameItem)
        {
            CloseFrom(at + 1);
            Highlight(popup, index);
        }
        const UINT state = ::GetMenuState(popup.Menu(), static_cast<UINT>(index), MF_BYPOSITION);
        // An enabled submenu item under the pointer opens its submenu when none is open below this
        // level, without selecting inside it.
        if ((state & MF_POPUP) != 0 && (state & (MF_GRAYED | MF_DISABLED)) == 0 &&
            m_levels.size() == at + 1)
        {
            OpenSubmenu(at, false);
        }
        return;
    }
    // Only left and right releases over a real item choose, and only once m_releaseChooses is set.
    if ((msg == WM_LBUTTONUP || msg == WM_RBUTTONUP) && index >= 0 && m_releaseChooses)
    {
        Activate(at, index, false);
    }
}

void CMenuTracker::CaptureLost()
{
    // Ignored while the tracker is closing popups itself, or when nothing is open.
    if (m_closing || m_levels.empty())
    {
        return;
    }
    Close();
    m_host.MenuDismissed(CMenuTrackerHost::Dismissal::Lost);
}

namespace
{

// TrackPopupMenu's side of a tracker: the popup's choice ends the modal loop.
class ModalPopupHost : public CMenuTrackerHost
{
public:
    explicit ModalPopupHost(HWND owner) : m_owner(owner) {}

    void SetRoot(HWND root) { m_root = root; }

    // Sent only while the owner still exists. The low word is the menu's position and the high
    // word is FALSE.
    void PopupOpening(HMENU menu, int index) override
    {
        if (::IsWindow(m_owner))
        {
            ::SendMessageW(m_owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                           MAKELPARAM(static_cast<WORD>(index), FALSE));
        }
    }
    void CommandChosen(UINT id) override
    {
        // The chosen id becomes the modal loop's result; a dismissal below ends it with 0, so 0
        // means nothing was chosen.
        brvl::win32::EndModalLoop(m_root, static_cast<INT_PTR>(id));
    }
    void MenuDismissed(Dismissal) override { brvl::win32::EndModalLoop(m_root, 0); }

private:
    HWND m_owner;
    HWND m_root = nullptr;
};

} // namespace

// The fourth and last parameters are not used.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    if (!::IsMenu(menu))
    {
        return FALSE;
    }
    ModalPopupHost host(owner);
    CMenuTracker tracker(host);
    // The popups are owned by the owner's top-level window, while WM_INITMENUPOPUP still goes to
    // the owner itself. Capture is deferred, because the modal loop below starts after Open.
    tracker.Open(owner != nullptr ? ::GetAncestorTopLevel(owner) : nullptr, menu, POINT{x, y}, 0,
                 false, false);
    CMFCPopupMenu* root = tracker.Innermost();
    if (root == nullptr)
    {
        return FALSE;
    }
    // Known only now that the first popup's window exists; the host ends the loop through it.
    host.SetRoot(root->GetSafeHwnd());

    brvl::backend::ModalRequest request;
    request.kind = brvl::backend::ModalKind::PopupMenu;
    request.owner = owner;
    request.window = root->GetSafeHwnd();
    request.flags = flags;
    const int count = std::max(0, ::GetMenuItemCount(menu));
    for (int i = 0; i < count; ++i)
    {
        // Joins every item's full text with newlines: three items give "A\nB\nC".
        request.text += (i > 0 ? L"\n" : L"") + ItemText(menu, i);
    }
    // Keys go to the popup while it is open; the focus comes back afterwards.
    const HWND previousFocus = ::GetFocus();
    ::SetFocus(root->GetSafeHwnd());
    const INT_PTR chosen = brvl::win32::RunModalLoop(request);
    // Closing here sends nothing to the host; the loop has already ended.
    tracker.Close();
    if (previousFocus != nullptr && ::IsWindow(previousFocus))
    {
        ::SetFocus(previousFocus);
    }
    if ((flags & TPM_RETURNCMD) != 0)
    {
        // With TPM_RETURNCMD, the id itself is returned (0 for none) and no WM_COMMAND is sent.
        return static_cast<BOOL>(chosen);
    }
    // Otherwise the choice reaches the owner as a posted WM_COMMAND, and the return value only
    // tells whether something was chosen.
    if (chosen != 0 && ::IsWindow(owner))
    {
        ::PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<UINT>(chosen), 0), 0);
    }
    return chosen != 0 ? TRUE : FALSE;
}
