#pragma once

// Internal to platform/backend/wx (and the exit timing, which closes the
// program as a window manager does): asking an X client to close a window.
// Kept apart from the wx files because the X headers define macros (None,
// Status, Bool) that clash with them.

namespace brvl::backend::wxui
{

// Sends `window` on `xDisplay` (an Xlib Display*) the close request a window
// manager sends for its close box: the WM_DELETE_WINDOW protocol message. The
// client decides what closing means; false when the message was not sent.
bool SendX11CloseRequest(void* xDisplay, unsigned long window);

} // namespace brvl::backend::wxui
