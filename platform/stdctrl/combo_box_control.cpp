// COMBOBOX (drop-down list): a closed field showing the selection and a popup
// list window below it. Only the user's choices report CBN_SELCHANGE.

#include "platform/gdiplus/gdiplus.h"
#include "platform/stdctrl/control_theme.h"
#include "platform/stdctrl/standard_controls.h"
#include "platform/ui_base/palette.h"
#include "platform/win32/backend_bridge.h"
#include "platform/win32/control_messages.h"
#include "platform/win32/control_styles.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window_system.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

namespace brvl::win32
{

namespace
{

// This is the width kept clear at the right of the closed field for the arrow. The selection text
// stops before it.
constexpr int kArrowWidth = 16;
constexpr int kItemPadding = 4; // added to the line height of each list row

struct ComboItem
{
    std::wstring text;
    // Caller data for the item, set and read through CB_SETITEMDATA and CB_GETITEMDATA.
    DWORD_PTR data = 0;
};

struct ComboState
{
    std::vector<ComboItem> items;
    // -1 means no selection; otherwise it is meant to index items. CB_RESETCONTENT and an invalid
    // CB_SETCURSEL return it to -1.
    int selection = -1;
    HFONT font = nullptr;
    int droppedHeight = 0; // the template's height: closed field plus list
    HWND list = nullptr;   // the open popup list
    int hot = -1;          // the row under the mouse or keys in the open list
    int top = 0;           // first row shown in the list
};

struct ListState
{
    // The owning combo box, taken from the create parameters in WM_NCCREATE. Both window
    // procedures reach ComboState through it.
    HWND combo = nullptr;
};

ControlStateTable<ComboState>& Combos()
{
    static ControlStateTable<ComboState> table;
    return table;
}

ControlStateTable<ListState>& Lists()
{
    static ControlStateTable<ListState> table;
    return table;
}

int ItemHeight(const ComboState& s)
{
    // Row height is the "Ag" line height plus padding, so 16-pixel text gives 20-pixel rows.
    return theme::MeasureText(s.font, L"Ag").cy + kItemPadding;
}

int ClosedHeight(const ComboState& s)
{
    // The closed field is the line height plus 8, so 16-pixel text gives 24.
    return theme::MeasureText(s.font, L"Ag").cy + 8;
}

void FitClosedHeight(HWND hwnd, const ComboState& s)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    // Keeps the position and width and shrinks the window to the closed height. WM_CREATE saves
    // the template height in droppedHeight first.
    SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, ClosedHeight(s),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int VisibleRows(HWND list, const ComboState& s)
{
    RECT client{};
    GetClientRect(list, &client);
    // The 2 frame pixels are removed before dividing by row height, with at least one row. A
    // 128-pixel client with 20-pixel rows gives 126/20 = 6.
    return std::max(1, static_cast<int>((client.bottom - client.top - 2) / ItemHeight(s)));
}

void KeepHotVisible(ComboState& s)
{
    if (s.list == nullptr || s.hot < 0)
    {
        return;
    }
    // Scrolls as little as possible to bring hot into view, then clamps top to [0, count - rows].
    // With 6 rows, top 0 and hot 7, top becomes 2.
    const int rows = VisibleRows(s.list, s);
    if (s.hot < s.top)
    {
        s.top = s.hot;
    }
    else if (s.hot >= s.top + rows)
    {
        s.top = s.hot - rows + 1;
    }
    s.top = std::clamp(s.top, 0, std::max(0, static_cast<int>(s.items.size()) - rows));
}

void CloseList(HWND combo)
{
    ComboState* s = Combos().Find(combo);
    if (s == nullptr || s->list == nullptr)
    {
        return;
    }
    const HWND list = s->list;
    // s->list is cleared before DestroyWindow. The list's WM_CAPTURECHANGED and WM_NCDESTROY then
    // see it is no longer the open list, so no CB_SHOWDROPDOWN is posted.
    s->list = nullptr;
    DestroyWindow(list);
    InvalidateRect(combo, nullptr, FALSE);
}

// A choice made by the user: the list closes, then a changed selection is reported.
void Choose(HWND combo, int index)
{
    // The list closes even for an invalid index. A hot of -1 from F4 or Return therefore just
    // closes the list.
    CloseList(combo);
    ComboState* s = Combos().Find(combo);
    // Picking the row that is already selected closes the list without CBN_SELCHANGE.
    if (s == nullptr || index < 0 || index >= static_cast<int>(s->items.size()) ||
        index == s->selection)
    {
        return;
    }
    s->selection = index;
    InvalidateRect(combo, nullptr, FALSE);
    // The parent is notified after selection is stored, so CB_GETCURSEL in its handler returns the
    // new index.
    NotifyParent(combo, CBN_SELCHANGE);
}

void OpenList(HWND combo)
{
    ComboState& s = Combos().Of(combo);
    // Opening is a no-op when the list is already open or has no items.
    if (s.list != nullptr || s.items.empty())
    {
        return;
    }
    RECT r{};
    GetWindowRect(combo, &r);
    const int rows = static_cast<int>(s.items.size());
    // The room below is the template height minus the closed height, at least one row. With
    // droppedHeight 150, closed 24, 20-pixel rows and 10 items: room is 126, and height is
    // min(200,126) + 2 = 128 with the frame.
    const int room = std::max(ItemHeight(s), s.droppedHeight - ClosedHeight(s));
    const int height = std::min(rows * ItemHeight(s), room) + 2;
    // The highlight starts on the current selection, or -1 when none. KeepHotVisible then leaves
    // top at 0.
    s.hot = s.selection;
    s.top = 0;
    // A popup owned by the combo's top-level ancestor, placed just under the combo's screen
    // rectangle. The combo handle goes in as the create parameter.
    const HWND list =
        CreateWindowExW(0, kComboListClass, L"", WS_POPUP, r.left, r.bottom, r.right - r.left,
                        height, GetAncestorTopLevel(combo), nullptr, nullptr, combo);
    if (list == nullptr)
    {
        return;
    }
    // s.list is set only after creation succeeds. KeepHotVisible measures rows from this window.
    s.list = list;
    KeepHotVisible(s);
    // SW_SHOWNA shows the list without activating it, so keys keep going to the combo.
    ShowWindow(list, SW_SHOWNA);
    // The list takes the mouse capture, so presses anywhere reach its WM_LBUTTONDOWN, which closes
    // it when they miss a row.
    SetCapture(list);
    InvalidateRect(combo, nullptr, FALSE);
}

void MoveSelection(HWND combo, ComboState& s, int target)
{
    if (s.items.empty())
    {
        return;
    }
    // With 10 items, a target of 12 clamps to 9 and -3 to 0.
    target = std::clamp(target, 0, static_cast<int>(s.items.size()) - 1);
    // With the list open, keys move only the highlight. Closed, each move is a user choice that
    // can send CBN_SELCHANGE.
    if (s.list != nullptr)
    {
        s.hot = target;
        KeepHotVisible(s);
        InvalidateRect(s.list, nullptr, FALSE);
        return;
    }
    Choose(combo, target);
}

void ComboKey(HWND combo, UINT key)
{
    ComboState& s = Combos().Of(combo);
    // With the list open, keys start from the highlight, otherwise from the selection. The closed
    // field pages by 8.
    const int current = s.list != nullptr ? s.hot : s.selection;
    const int page = s.list != nullptr ? VisibleRows(s.list, s) : 8;
    switch (key)
    {
    case VK_UP:
    case VK_LEFT:
        // With nothing selected, Up goes to item 0. Down also lands on 0, since -1 + 1 = 0.
        MoveSelection(combo, s, current < 0 ? 0 : current - 1);
        break;
    case VK_DOWN:
    case VK_RIGHT:
        MoveSelection(combo, s, current + 1);
        break;
    case VK_PRIOR:
        MoveSelection(combo, s, current - page);
        break;
    case VK_NEXT:
        MoveSelection(combo, s, current + page);
        break;
    case VK_HOME:
        MoveSelection(combo, s, 0);
        break;
    case VK_END:
        MoveSelection(combo, s, static_cast<int>(s.items.size()) - 1);
        break;
    case VK_F4:
        if (s.list != nullptr)
        {
            // F4 on an open list chooses the highlight. With no highlight, the list only closes.
            Choose(combo, s.hot);
        }
        else
        {
            OpenList(combo);
        }
        break;
    case VK_RETURN:
        // Return acts only on an open list and is ignored on the closed field.
        if (s.list != nullptr)
        {
            Choose(combo, s.hot);
        }
        break;
    case VK_ESCAPE:
        CloseList(combo);
        break;
    default:
        break;
    }
}

// Typing a letter picks the next item that starts with it.
void ComboChar(HWND combo, wchar_t ch)
{
    ComboState& s = Combos().Of(combo);
    // The search starts just after the current item and wraps. With 4 items and current 2, it
    // tries 3, 0, 1, 2. With none selected, it starts at 0. An empty list runs no steps, so the
    // modulo never divides by zero.
    const int count = static_cast<int>(s.items.size());
    const int from = s.list != nullptr ? s.hot : s.selection;
    for (int step = 1; step <= count; ++step)
    {
        const int i = ((from < 0 ? -1 : from) + step + count) % count;
        const std::wstring& text = s.items[static_cast<size_t>(i)].text;
        // The first characters are compared after towlower, so 'a' finds "Apple".
        if (!text.empty() &&
            std::towlower(static_cast<wint_t>(text[0])) == std::towlower(static_cast<wint_t>(ch)))
        {
            MoveSelection(combo, s, i);
            return;
        }
    }
}

void PaintCombo(HWND hwnd)
{
    PAINTSTRUCT ps{};
    const HDC dc = BeginPaint(hwnd, &ps);
    if (dc != nullptr)
    {
        ComboState& s = Combos().Of(hwnd);
        RECT client{};
        GetClientRect(hwnd, &client);
        const bool enabled = IsWindowEnabled(hwnd) != FALSE;
        const bool focused = GetFocus() == hwnd;
        theme::FillSolid(dc, client, enabled ? palette::kFace : palette::kPanel);
        theme::FrameSolid(dc, client,
                          !enabled  ? palette::kSeparator
                          : focused ? palette::kAccent
                                    : palette::kBorder);
        // The selection is checked against the item count before its text is drawn.
        if (s.selection >= 0 && s.selection < static_cast<int>(s.items.size()))
        {
            RECT text{client.left + 5, client.top, client.right - kArrowWidth, client.bottom};
            theme::DrawLabel(dc, s.items[static_cast<size_t>(s.selection)].text, text,
                             DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS,
                             enabled ? palette::kText : palette::kDimText, s.font);
        }
        Gdiplus::Graphics g(dc);
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        Gdiplus::SolidBrush arrow(
            Gdiplus::ColorFromRef(enabled ? palette::kText : palette::kDimText));
        // The arrow is centred in its strip, 2 pixels in from the edge. It is a downward triangle
        // 8 wide and 5 tall.
        const Gdiplus::REAL cx = Gdiplus::REAL(client.right - kArrowWidth / 2 - 2);
        const Gdiplus::REAL cy = Gdiplus::REAL(client.top + client.bottom) / 2;
        const Gdiplus::PointF points[] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 3}};
        g.FillPolygon(&arrow, points, 3);
    }
    EndPaint(hwnd, &ps);
}

void PaintList(HWND list)
{
    PAINTSTRUCT ps{};
    const HDC dc = BeginPaint(list, &ps);
    const ListState* ls = Lists().Find(list);
    const ComboState* s = ls != nullptr ? Combos().Find(ls->combo) : nullptr;
    // Nothing is drawn if the list is unregistered or its combo's state is gone, but EndPaint
    // still runs.
    if (dc != nullptr && s != nullptr)
    {
        RECT client{};
        GetClientRect(list, &client);
        theme::FillSolid(dc, client, palette::kField);
        theme::FrameSolid(dc, client, palette::kBorder);
        const int rowHeight = ItemHeight(*s);
        const int count = static_cast<int>(s->items.size());
        const int rows = VisibleRows(list, *s);
        const bool scrolls = count > rows;
        if (scrolls)
        {
            // A thin bar shows where the visible rows are in a longer list.
            const int track = client.bottom - client.top - 2;
            // The thumb is sized by the visible share, at least 8. Track 126, 6 rows of 10 items
            // gives 126*6/10 = 75.
            const int thumb = std::max(8, track * rows / count);
            // The thumb moves by (track - thumb) * top / (count - rows). With those numbers and
            // top 2, that is 51*2/4 = 25 pixels down.
            const int top = client.top + 1 + (track - thumb) * s->top / std::max(1, count - rows);
            theme::FillSolid(dc, RECT{client.right - 5, top, client.right - 2, top + thumb},
                             palette::kBorder);
        }
        for (int i = s->top; i < static_cast<int>(s->items.size()); ++i)
        {
            const int top = client.top + 1 + (i - s->top) * rowHeight;
            // Rows stop at the bottom frame line. The last row is cut to fit.
            if (top >= client.bottom - 1)
            {
                break;
            }
            // Rows leave 6 pixels on the right for the thumb when the list scrolls.
            RECT row{client.left + 1, top, client.right - (scrolls ? 6 : 1),
                     std::min<LONG>(top + rowHeight, client.bottom - 1)};
            // The highlight marks hot, and the accent text colour marks the current selection.
            // They can be different rows.
            if (i == s->hot)
            {
                theme::FillSolid(dc, row, palette::kHighlight);
            }
            row.left += 4;
            theme::DrawLabel(dc, s->items[static_cast<size_t>(i)].text, row,
                             DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS,
                             i == s->selection ? palette::kAccent : palette::kText, s->font);
        }
    }
    EndPaint(list, &ps);
}

int RowAt(HWND list, const ComboState& s, POINT pt)
{
    RECT client{};
    GetClientRect(list, &client);
    // A point on the frame or outside the client gives -1.
    if (pt.x < client.left || pt.x >= client.right || pt.y < client.top + 1 ||
        pt.y >= client.bottom - 1)
    {
        return -1;
    }
    // With top 2 and 20-pixel rows, y = 45 gives 2 + 44/20 = 4. It is -1 when that passes the last
    // item.
    const int row = s.top + (pt.y - client.top - 1) / ItemHeight(s);
    return row < static_cast<int>(s.items.size()) ? row : -1;
}

bool ValidIndex(const ComboState& s, WPARAM index)
{
    // The signed cast turns a WPARAM of -1 into a negative index, so it is rejected.
    return static_cast<LONG_PTR>(index) >= 0 && index < s.items.size();
}

} // namespace

LRESULT ComboBoxWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_CREATE:
    {
        ComboState& s = Combos().Of(hwnd);
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // The template height is saved before FitClosedHeight shrinks the window. OpenList uses it
        // to size the popup.
        s.droppedHeight = cs != nullptr ? cs->cy : 0;
        FitClosedHeight(hwnd, s);
        return 0;
    }
    case WM_SETFONT:
    {
        ComboState& s = Combos().Of(hwnd);
        s.font = reinterpret_cast<HFONT>(wParam);
        // A new font changes the closed height, so the window is refitted.
        FitClosedHeight(hwnd, s);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case WM_GETDLGCODE:
        // DLGC_WANTMESSAGE is asked for only while the list is open, so Return and Escape reach
        // ComboKey then.
        return DLGC_WANTARROWS | DLGC_WANTCHARS |
               (Combos().Of(hwnd).list != nullptr ? DLGC_WANTMESSAGE : 0);
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    {
        // The text of a drop-down list is its selection.
        const ComboState& s = Combos().Of(hwnd);
        const std::wstring text =
            s.selection >= 0 ? s.items[static_cast<size_t>(s.selection)].text : std::wstring();
        if (msg == WM_GETTEXTLENGTH)
        {
            return static_cast<LRESULT>(text.size());
        }
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        if (buffer == nullptr || wParam == 0)
        {
            return 0;
        }
        // At most wParam - 1 characters are copied, plus a terminator. A 4-character buffer and
        // "Apple" give "App", returning 3.
        const size_t n = std::min<size_t>(wParam - 1, text.size());
        std::wmemcpy(buffer, text.data(), n);
        buffer[n] = L'\0';
        return static_cast<LRESULT>(n);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // SetFocus can destroy the window, so IsWindow guards OpenList.
        SetFocus(hwnd);
        if (IsWindow(hwnd))
        {
            OpenList(hwnd);
        }
        return 0;
    case WM_KEYDOWN:
        ComboKey(hwnd, static_cast<UINT>(wParam));
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+Down or Alt+Up opens the list, or chooses from the open one.
        if (wParam == VK_DOWN || wParam == VK_UP)
        {
            ComboKey(hwnd, VK_F4);
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_CHAR:
        // Control characters below space, such as Tab or Backspace, do not search.
        if (wParam >= 0x20)
        {
            ComboChar(hwnd, static_cast<wchar_t>(wParam));
        }
        return 0;
    case WM_MOUSEWHEEL:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_SETFOCUS:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS:
        // Losing focus closes the list without choosing.
        CloseList(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_ENABLE:
        if (wParam == FALSE)
        {
            CloseList(hwnd);
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case CB_ADDSTRING:
    {
        ComboState& s = Combos().Of(hwnd);
        // A null string adds an empty item. Items are always appended, never sorted, and the new
        // index is returned.
        s.items.push_back({lParam != 0 ? reinterpret_cast<LPCWSTR>(lParam) : L"", 0});
        if (s.list != nullptr)
        {
            InvalidateRect(s.list, nullptr, FALSE);
        }
        return static_cast<LRESULT>(s.items.size() - 1);
    }
    case CB_GETCOUNT:
        return static_cast<LRESULT>(Combos().Of(hwnd).items.size());
    case CB_GETCURSEL:
        return Combos().Of(hwnd).selection;
    case CB_SETCURSEL:
    {
        // Never a notification: only the user's changes report.
        ComboState& s = Combos().Of(hwnd);
        // An invalid index, such as -1, clears the selection and returns CB_ERR. The open list's
        // highlight is left as is.
        s.selection = ValidIndex(s, wParam) ? static_cast<int>(wParam) : -1;
        InvalidateRect(hwnd, nullptr, FALSE);
        return s.selection >= 0 ? s.selection : CB_ERR;
    }
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN:
    {
        const ComboState& s = Combos().Of(hwnd);
        if (!ValidIndex(s, wParam))
        {
            return CB_ERR;
        }
        const std::wstring& text = s.items[wParam].text;
        if (msg == CB_GETLBTEXT && lParam != 0)
        {
            // The terminator is copied too, so the caller's buffer needs CB_GETLBTEXTLEN + 1
            // characters.
            std::wmemcpy(reinterpret_cast<LPWSTR>(lParam), text.c_str(), text.size() + 1);
        }
        return static_cast<LRESULT>(text.size());
    }
    case CB_RESETCONTENT:
    {
        // The list is closed before the items are cleared.
        CloseList(hwnd);
        ComboState& s = Combos().Of(hwnd);
        s.items.clear();
        s.selection = -1;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case CB_GETITEMDATA:
    {
        const ComboState& s = Combos().Of(hwnd);
        return ValidIndex(s, wParam) ? static_cast<LRESULT>(s.items[wParam].data) : CB_ERR;
    }
    case CB_SETITEMDATA:
    {
        ComboState& s = Combos().Of(hwnd);
        if (!ValidIndex(s, wParam))
        {
            return CB_ERR;
        }
        s.items[wParam].data = static_cast<DWORD_PTR>(lParam);
        return TRUE;
    }
    case CB_SHOWDROPDOWN:
        if (wParam != 0)
        {
            OpenList(hwnd);
        }
        else
        {
            CloseList(hwnd);
        }
        // TRUE is returned whether or not the list actually opened.
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return Combos().Of(hwnd).list != nullptr ? TRUE : FALSE;
    case WM_NCDESTROY:
        // The popup is closed before the combo's state is dropped, since CloseList needs that
        // state.
        CloseList(hwnd);
        Combos().Drop(hwnd);
        return 0;
    default:
        return DefControlProc(Combos(), &PaintCombo, hwnd, msg, wParam, lParam);
    }
}

LRESULT ComboListWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Both are looked up before the switch. During WM_NCCREATE both are still null.
    ListState* ls = Lists().Find(hwnd);
    ComboState* s = ls != nullptr ? Combos().Find(ls->combo) : nullptr;
    switch (msg)
    {
    case WM_NCCREATE:
    {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // lpCreateParams holds the combo handle that OpenList passed to CreateWindowExW.
        Lists().Of(hwnd).combo = static_cast<HWND>(cs->lpCreateParams);
        return TRUE;
    }
    case WM_MOUSEMOVE:
        if (s != nullptr)
        {
            const int row = RowAt(hwnd, *s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            // Over the frame or past the last item, the highlight stays on its last row.
            if (row >= 0 && row != s->hot)
            {
                s->hot = row;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
        }
        return 0;
    case WM_LBUTTONDOWN:
        // A press outside the list dismisses it.
        if (s != nullptr && RowAt(hwnd, *s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) < 0)
        {
            CloseList(ls->combo);
        }
        return 0;
    case WM_LBUTTONUP:
        if (s != nullptr)
        {
            const int row = RowAt(hwnd, *s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            if (row >= 0)
            {
                // Choose destroys this window through CloseList. Nothing after it touches ls or s.
                Choose(ls->combo, row);
            }
        }
        return 0;
    case WM_MOUSEWHEEL:
        if (s != nullptr)
        {
            const int rows = VisibleRows(hwnd, *s);
            const int maxTop = std::max(0, static_cast<int>(s->items.size()) - rows);
            // Any wheel message scrolls 3 rows, up for positive delta, clamped to the last full
            // page. With 10 items and 6 rows, top stays within 0..4.
            s->top = std::clamp(s->top + (GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? -3 : 3), 0, maxTop);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return TRUE;
    case WM_CAPTURECHANGED:
        // A modal loop or another window took the mouse: the list closes.
        if (s != nullptr && s->list == hwnd)
        {
            // Closing is posted to the combo and runs later through its own CB_SHOWDROPDOWN
            // handler.
            PostMessageW(ls->combo, CB_SHOWDROPDOWN, FALSE, 0);
        }
        return 0;
    case WM_NCDESTROY:
        // Gone with its owner's top-level: the combo box must not keep it.
        if (s != nullptr && s->list == hwnd)
        {
            s->list = nullptr;
        }
        // The list's entry leaves the table. ComboState is left for the combo's own WM_NCDESTROY.
        Lists().Drop(hwnd);
        return 0;
    default:
        return DefControlProc(Lists(), &PaintList, hwnd, msg, wParam, lParam);
    }
}

} // namespace brvl::win32
