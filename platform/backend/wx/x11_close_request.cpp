/*
 * Builds the close-box request a window manager sends, a WM_PROTOCOLS client message carrying
 * WM_DELETE_WINDOW, and sends it straight to the window's client.
 */
#include "platform/backend/wx/x11_close_request.h"

#include <X11/Xlib.h>

namespace brvl::backend::wxui
{

bool SendX11CloseRequest(void* xDisplay, unsigned long window)
{
    auto* display = static_cast<Display*>(xDisplay);
    if (display == nullptr || window == 0)
    {
        return false;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that made the window; XFlush sends it
    // now rather than with the next request.
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    return sent != 0;
}

} // namespace brvl::backend::wxui
