/*
 * Shows and hides windows, enables and disables them, and reads and writes their text. ShowWindow
 * sends WM_SHOWWINDOW before it changes the style and checks afterwards that the window still
 * exists. Showing invalidates the visible subtree and marks the picture changed; hiding
 * invalidates what lay beneath and moves focus out, and a top-level's change is reported to the
 * backend. Disabling takes capture and focus away from the subtree before WM_ENABLE goes out. The
 * text calls only forward to the text messages.
 */
#include "platform/win32/backend_seam.h"
#include "platform/win32/window_system.h"

#include <algorithm>
#include <cwchar>

using namespace brvl::win32;

namespace
{

// Recurses only into children whose own WS_VISIBLE is set, so hidden branches stay unpainted.
void InvalidateVisibleTree(HWND hwnd)
{
    // Invalidation is ignored while hidden, so what was asked then is made up now.
    InvalidateRect(hwnd, nullptr, TRUE);
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w)
    {
        return;
    }
    for (HWND child : w->children)
    {
        if ((GetWindowStyle(child) & WS_VISIBLE) != 0)
        {
            InvalidateVisibleTree(child);
        }
    }
}

void MoveFocusOutOf(HWND hwnd)
{
    WindowSystem& system = WindowSystem::Instance();
    // Only acts when the focus lies in the subtree of hwnd, hwnd itself included.
    if (system.focus == nullptr || !IsInSubtree(hwnd, system.focus))
    {
        return;
    }
    HWND next = nullptr;
    // A top-level hwnd gets no ancestor search, so focus is cleared. The walk up stops after
    // testing the first non-child ancestor.
    if ((GetWindowStyle(hwnd) & WS_CHILD) != 0)
    {
        for (HWND a = GetParent(hwnd); a != nullptr;
             a = (GetWindowStyle(a) & WS_CHILD) != 0 ? GetParent(a) : nullptr)
        {
            if (IsVisibleChain(a))
            {
                next = a;
                break;
            }
        }
    }
    // With no visible ancestor found, next stays null and focus is cleared.
    SetFocus(next);
}

} // namespace

BOOL ShowWindow(HWND hwnd, int cmd)
{
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w)
    {
        return FALSE;
    }
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    // Any command other than SW_HIDE shows. The return value is always the previous visibility,
    // and no change sends no message.
    const bool show = cmd != SW_HIDE;
    if (wasVisible == show)
    {
        return wasVisible ? TRUE : FALSE;
    }
    // The handler runs before the style changes and may destroy the window, which is why IsWindow
    // is checked next.
    Dispatch(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!IsWindow(hwnd))
    {
        return wasVisible ? TRUE : FALSE;
    }
    if (show)
    {
        w->style |= WS_VISIBLE;
        InvalidateVisibleTree(hwnd);
        // What shows there now, even where no paint follows (a window whose
        // backing still holds its last picture).
        MarkPictureChanged(hwnd);
    }
    else
    {
        // This runs while the window is still marked visible; the flag is cleared only afterwards.
        InvalidateBeneath(hwnd);
        w->style &= ~WS_VISIBLE;
        // Hiding keeps capture; focus moves to the nearest visible ancestor.
        MoveFocusOutOf(hwnd);
    }
    if (!w->IsChildWindow())
    {
        brvl::backend::CurrentBackend().TopLevelChanged(hwnd);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    return IsVisibleChain(hwnd) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    WindowSystem& system = WindowSystem::Instance();
    const WindowPtr w = system.Find(hwnd);
    if (!w)
    {
        return FALSE;
    }
    const bool wasDisabled = (w->style & WS_DISABLED) != 0;
    // A repeated request sends no WM_ENABLE; the return is the previous disabled state.
    if (wasDisabled == (enable == FALSE))
    {
        return wasDisabled ? TRUE : FALSE;
    }
    if (enable == FALSE)
    {
        w->style |= WS_DISABLED;
        // A disabled window (and everything in it) loses capture and focus.
        if (system.capture != nullptr && IsInSubtree(hwnd, system.capture))
        {
            const HWND holder = system.capture;
            // WM_CANCELMODE lets the holder give up capture itself; ReleaseCapture runs only if it
            // still holds it.
            Dispatch(holder, WM_CANCELMODE, 0, 0);
            if (system.capture == holder)
            {
                ReleaseCapture();
            }
        }
        if (system.focus != nullptr && IsInSubtree(hwnd, system.focus))
        {
            SetFocus(nullptr);
        }
    }
    else
    {
        w->style &= ~WS_DISABLED;
    }
    // WM_ENABLE goes out after the style, capture and focus have changed.
    Dispatch(hwnd, WM_ENABLE, enable != FALSE ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    return IsEnabledChain(hwnd) ? TRUE : FALSE;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text)
{
    if (!IsWindow(hwnd))
    {
        return FALSE;
    }
    return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int count)
{
    // A null buffer or a count of zero or less returns 0. Otherwise the buffer starts terminated,
    // so a handler that writes nothing leaves an empty string.
    if (buffer == nullptr || count <= 0)
    {
        return 0;
    }
    buffer[0] = L'\0';
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(count),
                                         reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd)
{
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}
