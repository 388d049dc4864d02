#pragma once

#include "platform/mfc/afxwin.h"

// Whether the object has a window behind it: it was created and has not been
// destroyed since. Pages and controls are members that outlive their windows,
// so every caller asks before it draws, moves or feeds one.
inline bool IsLiveWindow(const CWnd& window)
{
    return ::IsWindow(window.GetSafeHwnd()) != FALSE;
}

// For a window that may also be missing altogether.
inline bool IsLiveWindow(const CWnd* window)
{
    return window != nullptr && IsLiveWindow(*window);
}

// The handle of a window, taken before a call that may end it. A parent that
// hears of a change may destroy the sender or rebuild the page that holds it,
// freeing the object too, so afterwards only this handle may be asked, never
// the object.
class WindowWatch
{
public:
    explicit WindowWatch(const CWnd& window) : handle(window.GetSafeHwnd()) {}

    // Whether there was a window and it is still there.
    bool Alive() const { return ::IsWindow(handle) != FALSE; }

    // False only when the window that was there is gone: a window not yet
    // created has nothing to lose, and its object carries on.
    bool Survived() const { return handle == nullptr || Alive(); }

    HWND Handle() const { return handle; }

private:
    HWND handle;
};

// Sends `message` to the parent of `window`, when there is a window and a
// parent, and says whether the window survived the parent's handling of it.
// After a false the caller touches nothing of itself.
inline bool TellParentOf(const CWnd& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WindowWatch watch(window);
    const HWND parent = watch.Alive() ? ::GetParent(watch.Handle()) : nullptr;
    if (parent != nullptr && ::IsWindow(parent))
    {
        ::SendMessageW(parent, message, wParam, lParam);
    }
    return watch.Survived();
}
