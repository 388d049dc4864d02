/*
 * Builds dialogs from templates and runs the dialog manager around them. CreateDialogFromTemplate
 * sizes the window and its controls in dialog units, which are scaled from the font's base units.
 * It stores the font, the units and the default button id in a per-window DialogState, then sends
 * WM_INITDIALOG. RunModalDialog shows the dialog and runs the modal loop until EndDialog ends it,
 * or until DefDlgProcW ends it as Cancel on WM_DESTROY. IsDialogMessageW routes keyboard messages
 * through HandleDialogKey for Tab, arrow, Enter and Escape navigation, and first asks each control
 * through WM_GETDLGCODE which keys it keeps for itself. The state is dropped at WM_NCDESTROY, so
 * every later Dialogs().Find must allow for null.
 */
#include "platform/stdctrl/dialog_box.h"

#include "platform/stdctrl/control_theme.h"
#include "platform/stdctrl/standard_controls.h"
#include "platform/ui_base/palette.h"
#include "platform/win32/backend_seam.h"
#include "platform/win32/gdi.h"
#include "platform/win32/message_box.h"
#include "platform/win32/message_loop.h"
#include "platform/win32/window_system.h"

#include <algorithm>
#include <string>
#include <vector>

namespace brvl::win32
{

namespace
{

// Per-dialog record in Dialogs(). It holds the font that WM_NCDESTROY deletes, the base units
// behind every dialog-unit conversion, the id that DM_GETDEFID reports, and the flags that keep a
// destroy after EndDialog from ending the modal loop a second time.
struct DialogState
{
    HFONT font = nullptr;
    SIZE baseUnits{8, 16};
    // Stays IDOK unless a child reports DLGC_DEFPUSHBUTTON at creation or DM_SETDEFID changes it.
    int defaultId = IDOK;
    bool modal = false;
    // Set by EndDialog, after RunModalDialog's loop returns, or by WM_DESTROY of a running modal
    // dialog; `result` is then what RunModalDialog returns.
    bool ended = false;
    INT_PTR result = 0;
};

ControlStateTable<DialogState>& Dialogs()
{
    static ControlStateTable<DialogState> table;
    return table;
}

// Base units from the dialog font: the average width of "A".."Z" "a".."z" and
// the font's line height. Decision: the average is rounded up, not to the
// nearest, because the font the dialog font maps to sets words about 10 %
// wider than the original for the same average, and labels sized to their
// text in the templates ("Format" in 22 units) would otherwise be cut.
SIZE MeasureBaseUnits(HFONT font)
{
    const SIZE letters =
        theme::MeasureText(font, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Example: if the 52 letters measure 364 px, (364 + 51) / 52 gives 7; if they measure 365 px,
    // it gives 8, where rounding to the nearest would give 7. The clamps keep later divisions and
    // MulDiv scaling away from zero units.
    SIZE units{(letters.cx + 51) / 52, letters.cy};
    units.cx = std::max<LONG>(units.cx, 1);
    units.cy = std::max<LONG>(units.cy, 1);
    return units;
}

// A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the base
// height, so with units {8,16} x = 22 maps to 44 px. Right and bottom are scaled from x + cx and y
// + cy rather than from the size, so controls that touch in units also touch in pixels.
RECT ToPixels(const SIZE& units, int x, int y, int cx, int cy)
{
    const int left = MulDiv(x, units.cx, 4);
    const int top = MulDiv(y, units.cy, 8);
    return RECT{left, top, MulDiv(x + cx, units.cx, 4), MulDiv(y + cy, units.cy, 8)};
}

// A tab stop must be visible and enabled as well as carry WS_TABSTOP.
bool IsTabCandidate(HWND hwnd)
{
    const DWORD style = GetWindowStyle(hwnd);
    return (style & WS_TABSTOP) != 0 && (style & WS_VISIBLE) != 0 && (style & WS_DISABLED) == 0;
}

bool IsUsable(HWND hwnd)
{
    const DWORD style = GetWindowStyle(hwnd);
    return (style & WS_VISIBLE) != 0 && (style & WS_DISABLED) == 0;
}

// Passes the key's wParam and the MSG itself, so a control can claim one particular key. The edit
// control uses this to keep Enter in a multi-line, want-return field.
UINT DialogCodeOf(HWND control, MSG* msg)
{
    return static_cast<UINT>(SendMessageW(control, WM_GETDLGCODE, msg != nullptr ? msg->wParam : 0,
                                          reinterpret_cast<LPARAM>(msg)));
}

// The direct child of `dialog` that holds `hwnd` (the control a message is for).
HWND ControlOf(HWND dialog, HWND hwnd)
{
    // Climbs the parent chain. For the dialog itself, or for a window outside it, the walk runs
    // past the top and returns null, which callers treat as no control.
    while (hwnd != nullptr && GetParent(hwnd) != dialog)
    {
        hwnd = GetParent(hwnd);
    }
    return hwnd;
}

// The controls of the WS_GROUP group that holds `control`, in z-order.
std::vector<HWND> GroupOf(HWND dialog, HWND control)
{
    // The group runs from the nearest earlier child with WS_GROUP, inclusive, up to the next child
    // with WS_GROUP, exclusive. Example: with children A(G) B C D(G) E, C yields {A, B, C} and D
    // yields {D, E}. A window that is not a direct child yields an empty group.
    const std::vector<HWND> children = ChildWindows(dialog);
    const auto at = std::find(children.begin(), children.end(), control);
    if (at == children.end())
    {
        return {};
    }
    auto first = at;
    while (first != children.begin() && (GetWindowStyle(*first) & WS_GROUP) == 0)
    {
        --first;
    }
    auto last = at + 1;
    while (last != children.end() && (GetWindowStyle(*last) & WS_GROUP) == 0)
    {
        ++last;
    }
    return std::vector<HWND>(first, last);
}

// Tabbing into a radio group lands on its checked button when there is one.
HWND CheckedRadioOfGroup(HWND dialog, HWND radio)
{
    // Controls that are not radio buttons, and a radio that is already checked, are returned as
    // they are. Otherwise the first usable checked radio in the same group is chosen, and if there
    // is none the radio itself is returned.
    if ((DialogCodeOf(radio, nullptr) & DLGC_RADIOBUTTON) == 0 ||
        SendMessageW(radio, BM_GETCHECK, 0, 0) == BST_CHECKED)
    {
        return radio;
    }
    for (HWND member : GroupOf(dialog, radio))
    {
        if (IsUsable(member) && (DialogCodeOf(member, nullptr) & DLGC_RADIOBUTTON) != 0 &&
            SendMessageW(member, BM_GETCHECK, 0, 0) == BST_CHECKED)
        {
            return member;
        }
    }
    return radio;
}

// An id with no control still sends WM_COMMAND, with a null lParam. Only a button that exists and
// is disabled blocks the press.
void PressDialogButton(HWND dialog, int id)
{
    const HWND button = GetDlgItem(dialog, id);
    if (button != nullptr && !IsWindowEnabled(button))
    {
        return; // a disabled default button does nothing
    }
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

// The first child in z-order whose WM_GETDLGCODE reports DLGC_DEFPUSHBUTTON; null when no child
// does.
HWND FindFirstDefaultButton(HWND dialog)
{
    for (HWND child : ChildWindows(dialog))
    {
        if ((DialogCodeOf(child, nullptr) & DLGC_DEFPUSHBUTTON) != 0)
        {
            return child;
        }
    }
    return nullptr;
}

// Returns true when the key was consumed as a dialog key. The caller then treats the message as
// handled and does not dispatch it to the control.
bool HandleDialogKey(HWND dialog, MSG* msg, HWND control, UINT code)
{
    const UINT key = static_cast<UINT>(msg->wParam);
    const bool shift = (WindowSystem::Instance().keyModifiers & MK_SHIFT) != 0;
    switch (key)
    {
    case VK_TAB:
    {
        if ((code & DLGC_WANTTAB) != 0)
        {
            return false;
        }
        // Shift comes from the window system's modifier state rather than the message. With no
        // control focused, the search starts before the first child.
        if (const HWND next = GetNextDlgTabItem(dialog, control, shift ? TRUE : FALSE))
        {
            SetDialogFocus(dialog, next);
        }
        return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    {
        // Controls that keep the arrows, and keys sent to the dialog itself, are left to normal
        // dispatch.
        if ((code & DLGC_WANTARROWS) != 0 || control == nullptr)
        {
            return false;
        }
        const BOOL previous = key == VK_LEFT || key == VK_UP ? TRUE : FALSE;
        const HWND next = GetNextDlgGroupItem(dialog, control, previous);
        if (next != nullptr && next != control)
        {
            SetFocus(next);
            // Clicking the radio that gets focus makes moving through the group also check it, as
            // arrow keys do in a radio group.
            if ((DialogCodeOf(next, nullptr) & DLGC_RADIOBUTTON) != 0)
            {
                SendMessageW(next, BM_CLICK, 0, 0);
            }
        }
        return true;
    }
    case VK_RETURN:
    {
        // A focused push button answers Enter itself, whether or not it is the default.
        if (control != nullptr && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0)
        {
            PressDialogButton(dialog, GetDlgCtrlID(control));
            return true;
        }
        // DM_GETDEFID packs the id in the low word and DC_HASDEFID in the high word. If the answer
        // lacks DC_HASDEFID, IDOK is pressed.
        const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
        const int id = HIWORD(static_cast<std::uintptr_t>(def)) == DC_HASDEFID
                           ? LOWORD(static_cast<std::uintptr_t>(def))
                           : IDOK;
        PressDialogButton(dialog, id);
        return true;
    }
    // Escape sends IDCANCEL even when the dialog has no Cancel button; lParam is then null.
    case VK_ESCAPE:
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return true;
    default:
        return false;
    }
}

} // namespace

// The order matters. The font and base units come first, since every size is derived from them.
// The window is built hidden and the controls are added. The default id is found, and only then is
// WM_INITDIALOG sent and the window shown.
HWND CreateDialogFromTemplate(const DialogTemplate& dialogTemplate, HWND owner,
                              WindowObject* object, LPARAM initParam)
{
    RegisterStandardControlClasses();
    const UINT dpi = GetDpiForWindow(owner);
    // A negative height asks for character height; 9 points at 96 dpi gives -MulDiv(9, 96, 72) =
    // -12.
    const HFONT font =
        CreateFontW(-MulDiv(dialogTemplate.fontPoints, static_cast<int>(dpi), 72), 0, 0, 0,
                    FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, dialogTemplate.fontFace.c_str());
    const SIZE units = MeasureBaseUnits(font);

    // WS_VISIBLE is removed so that nothing shows before the controls exist and WM_INITDIALOG has
    // run. A dialog that is not a child is made a popup.
    DWORD style = dialogTemplate.style & ~WS_VISIBLE;
    if ((style & WS_CHILD) == 0)
    {
        style |= WS_POPUP;
    }
    // The template's cx and cy size the client area; AdjustWindowRectEx then grows it by the frame
    // and caption of `style`.
    const RECT client = ToPixels(units, 0, 0, dialogTemplate.cx, dialogTemplate.cy);
    RECT frame = client;
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Decision: centred over the owner's top-level, else on the work area.
    RECT around = backend::CurrentBackend().WorkArea();
    // The dialog is owned by, and centred over, the owner's top-level window, not the child that
    // was passed in.
    const HWND ownerTop = owner != nullptr ? GetAncestorTopLevel(owner) : nullptr;
    if (ownerTop != nullptr)
    {
        GetWindowRect(ownerTop, &around);
    }
    // Example: over a work area 1920 px wide, a 400 px wide dialog gets x = 0 + (1920 - 400) / 2 =
    // 760.
    const int x = around.left + (around.right - around.left - width) / 2;
    const int y = around.top + (around.bottom - around.top - height) / 2;

    const HWND dialog =
        object != nullptr
            ? CreateWindowWithObject(object, 0, kDialogClass, dialogTemplate.caption.c_str(), style,
                                     x, y, width, height, ownerTop, 0, nullptr)
            : CreateWindowExW(0, kDialogClass, dialogTemplate.caption.c_str(), style, x, y, width,
                              height, ownerTop, nullptr, nullptr, nullptr);
    // The font has no owner yet, so it is freed here; once the state holds it, WM_NCDESTROY frees
    // it.
    if (dialog == nullptr)
    {
        DeleteObject(font);
        return nullptr;
    }
    DialogState& state = Dialogs().Of(dialog);
    state.font = font;
    state.baseUnits = units;

    for (const DialogControlTemplate& c : dialogTemplate.controls)
    {
        const RECT r = ToPixels(units, c.x, c.y, c.cx, c.cy);
        // The id is cut to 16 bits, the same width that GetDlgCtrlID and the WM_COMMAND low word
        // carry.
        const HWND control = CreateWindowExW(
            0, StandardClassName(c.className.c_str()), c.text.c_str(), c.style | WS_CHILD, r.left,
            r.top, r.right - r.left, r.bottom - r.top, dialog,
            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(static_cast<WORD>(c.id))), nullptr,
            nullptr);
        if (control == nullptr)
        {
            // Destroying the dialog runs WM_NCDESTROY, which deletes the font that is now stored
            // in the state.
            DestroyWindow(dialog);
            return nullptr;
        }
        // Every control gets the dialog's font handle; the dialog deletes that font when it is
        // destroyed.
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    // The first button that reports itself as default in WM_GETDLGCODE sets the id that
    // DM_GETDEFID reports.
    if (const HWND def = FindFirstDefaultButton(dialog))
    {
        state.defaultId = GetDlgCtrlID(def);
    }

    // Passed as wParam so the WM_INITDIALOG handler knows which control focus would go to.
    const HWND firstFocus = GetNextDlgTabItem(dialog, nullptr, FALSE);
    const LRESULT wantsFocus =
        SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstFocus), initParam);
    // The handler may have destroyed the dialog; in that case there is no window to return.
    if (!IsWindow(dialog))
    {
        return nullptr;
    }
    // A nonzero return asks for default focus. The first tab item is looked up again because the
    // handler may have shown, hidden or disabled controls.
    if (wantsFocus != FALSE)
    {
        SetDialogFocus(dialog, GetNextDlgTabItem(dialog, nullptr, FALSE));
    }
    if ((dialogTemplate.style & WS_VISIBLE) != 0)
    {
        ShowWindow(dialog, SW_SHOW);
    }
    return dialog;
}

// Returns -1 for a window that is not a dialog. Otherwise it returns the value passed to
// EndDialog, or IDCANCEL if the dialog is destroyed while the loop runs.
INT_PTR RunModalDialog(HWND dialog, HWND owner)
{
    DialogState* state = Dialogs().Find(dialog);
    if (state == nullptr)
    {
        return -1;
    }
    // `modal` is set before the `ended` check, so EndDialog from now on also ends the loop. An
    // EndDialog made during WM_INITDIALOG has already recorded its result without a loop to end.
    state->modal = true;
    if (state->ended)
    {
        return state->result; // ended during WM_INITDIALOG
    }
    ShowWindow(dialog, SW_SHOW);
    backend::ModalRequest request;
    request.kind = backend::ModalKind::Dialog;
    request.owner = owner != nullptr ? GetAncestorTopLevel(owner) : nullptr;
    request.window = dialog;
    request.caption = WindowSystem::Instance().Find(dialog)->text;
    const INT_PTR result = RunModalLoop(request);
    // The dialog may have been destroyed during the loop, which drops its state, so the state is
    // looked up again. Marking it ended keeps a later WM_DESTROY from ending a loop that no longer
    // runs.
    if (DialogState* after = Dialogs().Find(dialog))
    {
        after->ended = true;
        after->result = result;
    }
    // The dialog is only hidden; destroying it is left to the caller.
    if (IsWindow(dialog))
    {
        ShowWindow(dialog, SW_HIDE);
    }
    return result;
}

SIZE DialogBaseUnits(HWND dialog)
{
    const DialogState* state = Dialogs().Find(dialog);
    return state != nullptr ? state->baseUnits : SIZE{0, 0};
}

// A null control puts focus on the dialog window itself. Controls that report DLGC_HASSETSEL get
// all their text selected; the edit control reads EM_SETSEL 0, -1 as "everything".
void SetDialogFocus(HWND dialog, HWND control)
{
    if (control == nullptr)
    {
        SetFocus(dialog);
        return;
    }
    SetFocus(control);
    if ((DialogCodeOf(control, nullptr) & DLGC_HASSETSEL) != 0)
    {
        SendMessageW(control, EM_SETSEL, 0, -1);
    }
}

LRESULT DialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefDlgProcW(hwnd, msg, wParam, lParam);
}

} // namespace brvl::win32

using namespace brvl::win32;

// Default dialog behaviour for messages the dialog's own procedure passes on. Anything not handled
// here goes to DefWindowProcW.
LRESULT DefDlgProcW(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_ERASEBKGND:
    {
        RECT client{};
        GetClientRect(dialog, &client);
        const HDC dc = reinterpret_cast<HDC>(wParam);
        theme::FillSolid(dc, client, brvl::palette::kBackground);
        // Controls have no frame of their own: the 1 px WS_BORDER ring around
        // each one lies on the dialog's surface.
        for (HWND child : ChildWindows(dialog))
        {
            const DWORD style = GetWindowStyle(child);
            // Only children that are both visible and WS_BORDER get a ring, drawn in kBorder over
            // their own window rectangle.
            if ((style & (WS_BORDER | WS_VISIBLE)) == (WS_BORDER | WS_VISIBLE))
            {
                RECT r{};
                GetWindowRect(child, &r);
                // Turns the child's two screen-space corners into dialog client coordinates.
                MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
                theme::FrameSolid(dc, r, brvl::palette::kBorder);
            }
        }
        // Nonzero tells the caller that the background is already erased.
        return TRUE;
    }
    case WM_CLOSE:
        // The close box is Cancel.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return 0;
    case WM_GETFONT:
    {
        const DialogState* state = Dialogs().Find(dialog);
        // Controls without their own WM_SETFONT font fall back to this font; windows that are not
        // dialogs answer 0.
        return state != nullptr ? reinterpret_cast<LRESULT>(state->font) : 0;
    }
    case DM_GETDEFID:
    {
        const DialogState* state = Dialogs().Find(dialog);
        // Always reports DC_HASDEFID while the state exists, so Enter falls back to IDOK only for
        // windows without state.
        return state != nullptr ? MAKELRESULT(static_cast<WORD>(state->defaultId), DC_HASDEFID) : 0;
    }
    case DM_SETDEFID:
        if (DialogState* state = Dialogs().Find(dialog))
        {
            // Every child is repainted so that buttons can redraw whichever one is now the
            // default.
            state->defaultId = static_cast<int>(wParam);
            for (HWND child : ChildWindows(dialog))
            {
                InvalidateRect(child, nullptr, FALSE);
            }
        }
        return TRUE;
    case WM_INITDIALOG:
        // TRUE asks CreateDialogFromTemplate to focus the first tab item.
        return TRUE;
    case WM_DESTROY:
        // A modal dialog destroyed under its loop (its owner went away) ends
        // the loop as cancelled rather than leaving it waiting forever.
        if (DialogState* state = Dialogs().Find(dialog);
            state != nullptr && state->modal && !state->ended)
        {
            state->ended = true;
            state->result = IDCANCEL;
            EndModalLoop(dialog, IDCANCEL);
        }
        return 0;
    case WM_NCDESTROY:
        // WM_NCDESTROY is the last message the window gets. After Drop, every Find for it returns
        // null, including the one after RunModalDialog's loop.
        if (DialogState* state = Dialogs().Find(dialog))
        {
            DeleteObject(state->font);
            Dialogs().Drop(dialog);
        }
        return 0;
    default:
        return DefWindowProcW(dialog, msg, wParam, lParam);
    }
}

// Returns FALSE for windows without dialog state. Before RunModalDialog starts, it only records
// the result, which RunModalDialog then returns at once.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    DialogState* state = Dialogs().Find(dialog);
    if (state == nullptr)
    {
        return FALSE;
    }
    state->ended = true;
    state->result = result;
    if (state->modal)
    {
        EndModalLoop(dialog, result);
    }
    // A modeless dialog is only hidden: its window and object live on.
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

BOOL IsDialogMessageW(HWND dialog, MSG* msg)
{
    // Messages for windows outside the dialog are rejected, so one dialog never acts on another's
    // keys.
    if (msg == nullptr || !IsWindow(dialog) || !IsWindow(msg->hwnd) ||
        (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
    {
        return FALSE;
    }
    // Decision: only keyboard messages are the dialog manager's; everything
    // else is dispatched as usual.
    if (msg->message != WM_KEYDOWN && msg->message != WM_CHAR)
    {
        return FALSE;
    }
    // The control is the dialog's direct child that holds the target window. The dialog code is
    // asked from the window that receives the message.
    const HWND control = msg->hwnd == dialog ? nullptr : ControlOf(dialog, msg->hwnd);
    const UINT code = msg->hwnd == dialog ? 0 : DialogCodeOf(msg->hwnd, msg);
    // A control that claims the whole message, such as a multi-line want-return edit pressing
    // Enter, gets it dispatched unchanged.
    if ((code & DLGC_WANTMESSAGE) != 0)
    {
        return FALSE;
    }
    if (msg->message == WM_CHAR)
    {
        // The characters of the dialog keys never reach the controls.
        const auto ch = static_cast<wchar_t>(msg->wParam);
        if (ch == L'\t')
        {
            // The Tab character is kept from controls unless they take Tab; its WM_KEYDOWN has
            // already moved focus.
            return (code & DLGC_WANTTAB) != 0 ? FALSE : TRUE;
        }
        return ch == L'\r' || ch == L'\n' || ch == 0x1B ? TRUE : FALSE;
    }
    return HandleDialogKey(dialog, msg, control, code) ? TRUE : FALSE;
}

// Example with base units {8,16}: {0, 0, 22, 8} becomes {0, 0, 44, 16}. A rectangle with right <
// left or bottom < top has each edge scaled on its own instead.
BOOL MapDialogRect(HWND dialog, RECT* rect)
{
    const DialogState* state = Dialogs().Find(dialog);
    if (state == nullptr || rect == nullptr)
    {
        return FALSE;
    }
    const RECT r = rect->right >= rect->left && rect->bottom >= rect->top
                       ? ToPixels(state->baseUnits, rect->left, rect->top, rect->right - rect->left,
                                  rect->bottom - rect->top)
                       : RECT{MulDiv(rect->left, state->baseUnits.cx, 4),
                              MulDiv(rect->top, state->baseUnits.cy, 8),
                              MulDiv(rect->right, state->baseUnits.cx, 4),
                              MulDiv(rect->bottom, state->baseUnits.cy, 8)};
    *rect = r;
    return TRUE;
}

// Walks children in z-order, or in reverse for `previous`, and wraps around. The control itself
// comes last, so a sole tab stop returns itself.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> children = ChildWindows(dialog);
    if (previous)
    {
        std::reverse(children.begin(), children.end());
    }
    if (children.empty())
    {
        return nullptr;
    }
    const HWND from = control != nullptr ? ControlOf(dialog, control) : nullptr;
    const auto at = std::find(children.begin(), children.end(), from);
    // When the control is missing, or is not a child, the search starts from the last slot, so the
    // first step wraps to index 0: the first child, or the last one when going backwards.
    const size_t start =
        at == children.end() ? children.size() - 1 : static_cast<size_t>(at - children.begin());
    for (size_t step = 1; step <= children.size(); ++step)
    {
        const HWND candidate = children[(start + step) % children.size()];
        if (IsTabCandidate(candidate))
        {
            // Tabbing onto a radio group lands on the group's checked button.
            return CheckedRadioOfGroup(dialog, candidate);
        }
    }
    return nullptr;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    // An empty group means `control` is not within the dialog, and the answer is null.
    std::vector<HWND> group = GroupOf(dialog, ControlOf(dialog, control));
    if (group.empty())
    {
        return nullptr;
    }
    if (previous)
    {
        std::reverse(group.begin(), group.end());
    }
    const auto at = std::find(group.begin(), group.end(), ControlOf(dialog, control));
    const size_t start = static_cast<size_t>(at - group.begin());
    for (size_t step = 1; step <= group.size(); ++step)
    {
        const HWND candidate = group[(start + step) % group.size()];
        if (IsUsable(candidate))
        {
            return candidate;
        }
    }
    // The wrap-around tries the control itself last, so it can come back as the answer.
    return control;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text)
{
    const HWND item = GetDlgItem(dialog, id);
    return item != nullptr ? SetWindowTextW(item, text) : FALSE;
}

// When the id has no control, a non-empty buffer is set to an empty string and 0 is returned.
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int count)
{
    const HWND item = GetDlgItem(dialog, id);
    if (item == nullptr)
    {
        if (buffer != nullptr && count > 0)
        {
            buffer[0] = L'\0';
        }
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, buffer, count));
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const HWND item = GetDlgItem(dialog, id);
    return item != nullptr ? SendMessageW(item, msg, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    const HWND item = GetDlgItem(dialog, id);
    if (item == nullptr)
    {
        return FALSE;
    }
    SendMessageW(item, BM_SETCHECK, check, 0);
    return TRUE;
}

// Returns 0 when the id has no control, because SendDlgItemMessageW answers 0 then.
UINT IsDlgButtonChecked(HWND dialog, int id)
{
    return static_cast<UINT>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}
