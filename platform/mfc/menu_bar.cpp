/*
 * Draws the frame's default menu as a horizontal bar of top-level items and drives it by mouse and
 * keyboard. Layout measures each item's text into m_itemRects, which painting and hit tests share;
 * it runs again on creation, resize and DPI change. Opening an item hands its submenu to
 * m_tracker. PreTranslateFrameMessage, called by the frame before the accelerators, is a small
 * state machine over m_altArmed, m_keyboardMode and whether the tracker is open. PopupOpening,
 * Highlighted, CommandChosen and MenuDismissed pass popup events on to the frame, and
 * ChooseMenuCommand runs a command by ID as if it were picked from the menu.
 */
#include "platform/mfc/menu_bar.h"

#include "platform/mfc/bar_theme.h"
#include "platform/mfc/cmd_ui.h"
#include "platform/mfc/frame_wnd.h"
#include "platform/mfc/menu.h"
#include "platform/ui_base/dpi_scale.h"
#include "platform/ui_base/palette.h"
#include "platform/win32/accelerators.h"
#include "platform/win32/backend_bridge.h"

#include <cwctype>

IMPLEMENT_DYNAMIC(CMFCMenuBar, CBasePane)

BEGIN_MESSAGE_MAP(CMFCMenuBar, CBasePane)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_SIZE()
ON_WM_MOUSELEAVE()
ON_MESSAGE(WM_DPICHANGED, &CMFCMenuBar::OnDpiChanged)
END_MESSAGE_MAP()

namespace
{

// These sizes are for 96 DPI; ScaleForWindow scales them to the window's DPI.
constexpr int kBarHeight96 = 26;
constexpr int kItemPadding96 = 10;
constexpr int kBarInset96 = 4;

using brvl::mfc::ScaleForWindow;

// Measuring, drawing and mnemonic matching all read an item's text through this function, by
// position.
std::wstring TopItemText(HMENU menu, int index)
{
    return brvl::win32::MenuItemText(menu, static_cast<UINT>(index), MF_BYPOSITION);
}

} // namespace

CMFCMenuBar::CMFCMenuBar() : m_tracker(*this)
{
}

CMFCMenuBar::~CMFCMenuBar() = default;

// The bar starts with an empty rectangle; the frame's layout gives it its real size, and OnSize
// then lays out the items again.
BOOL CMFCMenuBar::Create(CWnd* parent, DWORD style, UINT id)
{
    if (!CreatePane(nullptr, style, CRect(0, 0, 0, 0), parent, id))
    {
        return FALSE;
    }
    Layout();
    return TRUE;
}

// The bar shows the parent frame's default menu. Without a frame this returns nullptr, and
// GetMenuItemCount then returns -1, which Layout clamps to 0.
HMENU CMFCMenuBar::Menu() const
{
    CFrameWnd* frame = GetParentFrame();
    return frame != nullptr ? frame->m_hMenuDefault : nullptr;
}

// A hidden bar takes no space. RecalcLayout reads only cy and stretches the bar across the whole
// client width.
CSize CMFCMenuBar::CalcFixedLayout(BOOL, BOOL horz)
{
    if (!IsVisible())
    {
        return CSize(0, 0);
    }
    const int thickness = ScaleForWindow(kBarHeight96, m_hWnd);
    return horz ? CSize(32767, thickness) : CSize(thickness, 32767);
}

// Each item is measured in a memory DC with the bar font for the window's DPI, padded on both
// sides, and placed left to right after the inset, 2 pixels in from the top and bottom. At 96 DPI,
// a 30-pixel label placed at x = 4 spans 4 to 54, and the next item starts at 54.
void CMFCMenuBar::Layout()
{
    m_itemRects.clear();
    const HMENU menu = Menu();
    const int count = std::max(0, ::GetMenuItemCount(menu));
    CRect client;
    GetClientRect(&client);
    const HDC dc = ::CreateCompatibleDC(nullptr);
    ::SelectObject(dc, brvl::mfc::BarFont(::GetDpiForWindow(m_hWnd)));
    int x = ScaleForWindow(kBarInset96, m_hWnd);
    for (int i = 0; i < count; ++i)
    {
        RECT measured{0, 0, 0, 0};
        const std::wstring text = TopItemText(menu, i);
        ::DrawTextW(dc, text.c_str(), -1, &measured, DT_CALCRECT | DT_SINGLELINE);
        const int width =
            (measured.right - measured.left) + 2 * ScaleForWindow(kItemPadding96, m_hWnd);
        m_itemRects.emplace_back(x, client.top + 2, x + width, client.bottom - 2);
        x += width;
    }
    ::DeleteDC(dc);
}

CRect CMFCMenuBar::ItemRect(int index) const
{
    // An index out of range gives an empty rectangle.
    return index >= 0 && index < ItemCount() ? m_itemRects[static_cast<size_t>(index)] : CRect();
}

// Returns the first item containing the point, or -1 for the inset, the gaps and the space after
// the last item.
int CMFCMenuBar::ItemAtClient(CPoint point) const
{
    for (int i = 0; i < ItemCount(); ++i)
    {
        if (m_itemRects[static_cast<size_t>(i)].PtInRect(point))
        {
            return i;
        }
    }
    return -1;
}

// Returns the selection in the innermost open popup, or -1 when no popup is open.
int CMFCMenuBar::OpenPopupSelection() const
{
    const CMFCPopupMenu* popup = m_tracker.Innermost();
    return popup != nullptr ? popup->Selected() : -1;
}

// Repaints only when the highlight changes, without erasing.
void CMFCMenuBar::SetHighlighted(int index)
{
    if (index != m_highlighted)
    {
        m_highlighted = index;
        Invalidate(FALSE);
    }
}

// An item with no submenu does nothing. Opening an item leaves keyboard mode, since the popup now
// takes the keys. The popup appears at the item's bottom-left corner in screen coordinates.
// selectFirst is true for keyboard openings, so the first entry starts out selected.
void CMFCMenuBar::OpenItem(int index, bool selectFirst)
{
    const HMENU sub = ::GetSubMenu(Menu(), index);
    if (sub == nullptr)
    {
        return;
    }
    m_keyboardMode = false;
    SetHighlighted(index);
    CRect item = ItemRect(index);
    ClientToScreen(&item);
    m_tracker.Open(::GetAncestorTopLevel(m_hWnd), sub, POINT{item.left, item.bottom}, index,
                   selectFirst);
}

// Resets keyboard mode, the armed Alt and any open popup together, clears the highlight, and
// restores the idle status text that Highlighted may have replaced.
void CMFCMenuBar::EndMenuMode()
{
    m_keyboardMode = false;
    m_altArmed = false;
    m_tracker.Close();
    SetHighlighted(-1);
    if (CFrameWnd* frame = GetParentFrame())
    {
        frame->SetMessageText(AFX_IDS_IDLEMESSAGE);
    }
}

// TRUE means the message is consumed. A click elsewhere during keyboard mode leaves menu mode but
// still reaches its target. After that, only keys and characters matter, and only while the bar is
// shown and has items.
BOOL CMFCMenuBar::PreTranslateFrameMessage(const MSG& msg)
{
    const bool keyDown = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    const bool keyUp = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
    const auto vk = static_cast<UINT>(msg.wParam);
    if ((msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN) && m_keyboardMode &&
        msg.hwnd != m_hWnd)
    {
        EndMenuMode();
        return FALSE; // the press still goes where it was aimed
    }
    if (ItemCount() == 0 || !IsWindowVisible() || (!keyDown && !keyUp && msg.message != WM_CHAR))
    {
        return FALSE;
    }

    // While a popup is open, key-downs go to the tracker, and key-ups and characters are
    // swallowed.
    if (m_tracker.IsOpen())
    {
        if (keyDown && (vk == VK_MENU || vk == VK_F10))
        {
            EndMenuMode(); // Alt or F10 again leaves the menu altogether
        }
        else if (keyDown)
        {
            m_tracker.Key(vk);
        }
        return TRUE; // while a menu is open every key is the menu's
    }

    // In keyboard mode the arrows wrap around: with 4 items, Left from 0 gives (0 + 4 - 1) % 4 = 3
    // and Right from 3 gives 0. Down, Enter and Space open the highlighted item, and any other key
    // is matched against the items' mnemonics.
    if (m_keyboardMode)
    {
        if (!keyDown)
        {
            return TRUE;
        }
        const int count = ItemCount();
        switch (vk)
        {
        case VK_LEFT:
            SetHighlighted((m_highlighted + count - 1) % count);
            break;
        case VK_RIGHT:
            SetHighlighted((m_highlighted + 1) % count);
            break;
        case VK_DOWN:
        case VK_RETURN:
        case VK_SPACE:
            OpenItem(m_highlighted, true);
            break;
        case VK_ESCAPE:
        case VK_MENU:
        case VK_F10:
            EndMenuMode();
            break;
        default:
            for (int i = 0; i < count; ++i)
            {
                // Letter keys have virtual-key codes equal to their uppercase letters, so the code
                // is lowered before it is compared.
                if (brvl::win32::MenuMnemonic(TopItemText(Menu(), i)) ==
                    static_cast<wchar_t>(std::towlower(static_cast<wint_t>(vk))))
                {
                    OpenItem(i, true);
                    break;
                }
            }
            break;
        }
        return TRUE;
    }

    // Not in menu mode: Alt alone (down and up), F10, or Alt + a mnemonic.
    if (msg.message == WM_SYSKEYDOWN && vk == VK_MENU)
    {
        // A lone Alt press is swallowed and arms the bar. Any other key-down before the release
        // disarms it, so Alt used as a modifier never enters the bar.
        m_altArmed = true;
        return TRUE;
    }
    if (msg.message == WM_SYSKEYUP && vk == VK_MENU)
    {
        // Releasing an armed Alt enters keyboard mode on the first item; an unarmed release passes
        // through.
        const bool enter = m_altArmed;
        m_altArmed = false;
        if (enter)
        {
            m_keyboardMode = true;
            SetHighlighted(0);
        }
        return enter ? TRUE : FALSE;
    }
    if (keyDown)
    {
        m_altArmed = false;
    }
    // F10 without Shift or Ctrl enters keyboard mode, as a lone Alt does.
    if (keyDown && vk == VK_F10 && (::GetKeyState(VK_SHIFT) & 0x8000) == 0 &&
        (::GetKeyState(VK_CONTROL) & 0x8000) == 0)
    {
        m_keyboardMode = true;
        SetHighlighted(0);
        return TRUE;
    }
    // Alt plus a letter arrives as WM_SYSKEYDOWN. Without Ctrl, the letter opens the item whose
    // mnemonic matches; a letter of 0 is never matched. Unmatched combinations fall through to the
    // accelerators.
    if (msg.message == WM_SYSKEYDOWN && (::GetKeyState(VK_CONTROL) & 0x8000) == 0)
    {
        const auto letter = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(vk)));
        for (int i = 0; i < ItemCount(); ++i)
        {
            if (letter != 0 && brvl::win32::MenuMnemonic(TopItemText(Menu(), i)) == letter)
            {
                OpenItem(i, true);
                return TRUE;
            }
        }
    }
    return FALSE;
}

// A click on an item opens it without selecting an entry; a click on an empty part of the bar
// leaves menu mode.
void CMFCMenuBar::OnLButtonDown(UINT, CPoint point)
{
    const int index = ItemAtClient(point);
    if (index < 0)
    {
        EndMenuMode();
        return;
    }
    OpenItem(index, false);
}

// m_hot is the item under the pointer, used for hover painting. Leave tracking is asked for on
// every change, so OnMouseLeave can clear it when the pointer leaves the bar.
void CMFCMenuBar::OnMouseMove(UINT, CPoint point)
{
    const int index = ItemAtClient(point);
    if (index != m_hot)
    {
        m_hot = index;
        Invalidate(FALSE);
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&track);
    }
}

LRESULT CMFCMenuBar::OnDpiChanged(WPARAM, LPARAM)
{
    Layout(); // the items' widths follow the font
    Invalidate();
    return 0;
}

void CMFCMenuBar::OnMouseLeave()
{
    m_hot = -1;
    Invalidate(FALSE);
}

void CMFCMenuBar::OnSize(UINT type, int cx, int cy)
{
    CBasePane::OnSize(type, cx, cy);
    Layout();
}

// Before a popup shows, the frame rebuilds the pane submenu and runs the update handlers, with the
// item's index in the low word, so enabled and checked states are current.
void CMFCMenuBar::PopupOpening(HMENU menu, int index)
{
    CFrameWnd* frame = GetParentFrame();
    if (frame == nullptr)
    {
        return;
    }
    frame->FillPaneMenu(menu);
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                       MAKELPARAM(static_cast<WORD>(index), FALSE));
}

// Menu mode ends first. A high word of 0 in wParam marks the command as coming from a menu.
void CMFCMenuBar::CommandChosen(UINT id)
{
    EndMenuMode();
    // Posted, so the command runs once the menu is gone, as on Windows.
    if (CFrameWnd* frame = GetParentFrame())
    {
        frame->PostMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    }
}

void CMFCMenuBar::MenuDismissed(Dismissal why)
{
    // Any other reason leaves menu mode entirely.
    if (why == Dismissal::Escape)
    {
        // Escape in the first popup goes back to the highlighted bar.
        m_keyboardMode = true;
        Invalidate(FALSE);
        return;
    }
    EndMenuMode();
}

// Opens the next or previous item, wrapping around: with 5 items and item 4 highlighted, +1 gives
// (4 + 1 + 5) % 5 = 0. With nothing highlighted, it counts from item 0. Returns false only when
// the bar has no items.
bool CMFCMenuBar::MoveToNeighbour(int direction)
{
    const int count = ItemCount();
    if (count == 0)
    {
        return false;
    }
    const int next = ((m_highlighted < 0 ? 0 : m_highlighted) + direction + count) % count;
    OpenItem(next, true);
    return true;
}

// Returns true for any message whose point lies over the bar. Moving onto another item switches
// the open menu; a click on the open item or on an empty part closes it, and a click on another
// item opens that item. false means the bar did not take the message.
bool CMFCMenuBar::MouseOutside(UINT msg, POINT screen)
{
    POINT client = screen;
    ScreenToClient(&client);
    CRect bar;
    GetClientRect(&bar);
    if (!bar.PtInRect(client))
    {
        return false;
    }
    const int index = ItemAtClient(CPoint(client));
    if (msg == WM_MOUSEMOVE)
    {
        // Moving along the bar while a menu is open opens the menu under the pointer.
        if (index >= 0 && index != m_highlighted)
        {
            OpenItem(index, false);
        }
        return true;
    }
    if (msg == WM_LBUTTONDOWN)
    {
        if (index == m_highlighted || index < 0)
        {
            EndMenuMode(); // a second click on the open item closes it
        }
        else
        {
            OpenItem(index, false);
        }
    }
    return true;
}

// The status text comes from the string resource with the highlighted entry's ID, first line only.
void CMFCMenuBar::Highlighted(UINT id)
{
    if (CFrameWnd* frame = GetParentFrame())
    {
        frame->SetMessageText(id);
    }
}

// Paints the background and a one-pixel separator along the bottom, then each item. The
// highlighted item gets kHighlight while a popup is open and kHover in keyboard mode; the item
// under the pointer gets kHover. Item positions come from the last Layout.
void CMFCMenuBar::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, brvl::palette::kBackground);
    dc.FillSolidRect(client.left, client.bottom - 1, client.Width(), 1, brvl::palette::kSeparator);
    dc.SelectObject(static_cast<HGDIOBJ>(brvl::mfc::BarFont(::GetDpiForWindow(m_hWnd))));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(brvl::palette::kText);
    const HMENU menu = Menu();
    for (int i = 0; i < ItemCount(); ++i)
    {
        CRect item = m_itemRects[static_cast<size_t>(i)];
        if (i == m_highlighted)
        {
            dc.FillSolidRect(&item, m_tracker.IsOpen() ? brvl::palette::kHighlight
                                                       : brvl::palette::kHover);
        }
        else if (i == m_hot)
        {
            dc.FillSolidRect(&item, brvl::palette::kHover);
        }
        const std::wstring text = TopItemText(menu, i);
        dc.DrawText(text.c_str(), -1, &item, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

namespace brvl::mfc
{

namespace
{

// -1: not in this menu; 0: found but disabled; 1: found and sent.
int ChooseIn(CFrameWnd* frame, HMENU menu, int index, UINT id)
{
    // Each level is prepared as if it were opening, so the update handlers set the enabled state
    // before the lookup. The search is depth first in item order, and the first match wins.
    frame->FillPaneMenu(menu);
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                       MAKELPARAM(static_cast<WORD>(index), FALSE));
    const int count = std::max(0, ::GetMenuItemCount(menu));
    for (int i = 0; i < count; ++i)
    {
        if (const HMENU sub = ::GetSubMenu(menu, i))
        {
            const int found = ChooseIn(frame, sub, i, id);
            if (found >= 0)
            {
                return found;
            }
            continue;
        }
        // ID 0 never matches, so separators are skipped even when 0 is asked for.
        if (::GetMenuItemID(menu, i) != id || id == 0)
        {
            continue;
        }
        const UINT state = ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        // A disabled match returns 0 and ends the search, even if the same ID appears later.
        if ((state & (MF_GRAYED | MF_DISABLED)) != 0)
        {
            return 0;
        }
        // The command is sent, not posted as CommandChosen does, so it has already run when
        // ChooseMenuCommand returns.
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
        return 1;
    }
    return -1;
}

} // namespace

// Only the submenus of the top level are searched, so a command placed directly on the bar is not
// found. Returns TRUE only when an enabled item ran; a disabled or absent item, a null frame or a
// frame with no menu gives FALSE.
BOOL ChooseMenuCommand(CFrameWnd* frame, UINT id)
{
    if (frame == nullptr || frame->m_hMenuDefault == nullptr)
    {
        return FALSE;
    }
    const HMENU menu = frame->m_hMenuDefault;
    const int count = std::max(0, ::GetMenuItemCount(menu));
    for (int i = 0; i < count; ++i)
    {
        if (const HMENU sub = ::GetSubMenu(menu, i))
        {
            const int found = ChooseIn(frame, sub, i, id);
            if (found >= 0)
            {
                return found == 1 ? TRUE : FALSE;
            }
        }
    }
    return FALSE;
}

} // namespace brvl::mfc
