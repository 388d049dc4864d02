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
