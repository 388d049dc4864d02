/*
 * Dispatch hands a message to the window's object, or else to its class procedure, or else to
 * DefWindowProcW, and keeps a thread-local stack of the messages being handled for CurrentMessage.
 * A handler's exception is caught and sent to ReportHandlerException, which writes it to stderr
 * and calls the optional hook. It then shows an error box unless the message recurs on every pass
 * of the loop. SendMessageW goes straight through Dispatch, and DefWindowProcW supplies the
 * defaults: stored text and icon, class cursor and erase, and passing the wheel and context menu
 * to the parent.
 */
#include "platform/win32/handler_errors.h"
#include "platform/win32/message_box.h"
#include "platform/win32/posted_payload.h"
#include "platform/win32/window_system.h"

#include "base/unicode_text.h"
#include "platform/win32/backend_seam.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

namespace brvl::win32
{

namespace
{

// This is a stack because a handler may send further messages; each nested Dispatch pushes its MSG
// and pops it on leaving, so back is the innermost.
thread_local std::vector<const MSG*> t_messageStack;

// The destructor pops on every exit from the scope, a return or a throw, which keeps the stack in
// step with nesting.
struct CurrentMessageScope
{
    explicit CurrentMessageScope(const MSG* msg) { t_messageStack.push_back(msg); }
    ~CurrentMessageScope() { t_messageStack.pop_back(); }
};

std::mutex g_hookMutex;
HandlerExceptionHook g_hook;

// Failures of these messages would recur on every pass of the loop (WM_NULL
// stands for a backend, responder or idle callback, which has no message).
bool IsQuietMessage(UINT msg)
{
    return msg == WM_NULL || msg == WM_PAINT || msg == WM_ERASEBKGND || msg == WM_TIMER ||
           msg == WM_MOUSEMOVE || msg == WM_SETCURSOR;
}

} // namespace

const MSG* CurrentMessage()
{
    return t_messageStack.empty() ? nullptr : t_messageStack.back();
}

void ReportHandlerException(HWND hwnd, UINT msg, const char* what)
{
    const std::string text = what != nullptr ? what : "unknown exception";
    bool quiet = IsQuietMessage(msg);
    if (quiet)
    {
        // The window's loggedFailures remembers a quiet failure; for a window no longer found
        // nothing is remembered, so that failure prints every time.
        if (const WindowPtr w = WindowSystem::Instance().Find(hwnd))
        {
            if (!w->loggedFailures.insert(msg).second)
            {
                return; // logged once already for this window and message
            }
        }
    }
    std::fprintf(stderr, "BRVL: exception in handler of message 0x%04X: %s\n", msg, text.c_str());
    // The hook is copied under the lock and called after the lock is released, so a hook that
    // calls SetHandlerExceptionHook does not block on the mutex.
    HandlerExceptionHook hook;
    {
        std::lock_guard lock(g_hookMutex);
        hook = g_hook;
    }
    if (hook)
    {
        hook(hwnd, msg, text);
    }
    if (!quiet)
    {
        const std::wstring boxText = L"An unexpected error occurred:\n" + Utf8ToWide(text);
        // The handler may have destroyed its window, so the box gets an owner only while that
        // window still exists.
        MessageBoxW(IsWindow(hwnd) ? hwnd : nullptr, boxText.c_str(), L"BRVL", MB_ICONERROR);
    }
}

LRESULT Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WindowSystem::Instance().CheckUiThread();
    // Holding the record keeps it valid even if the handler destroys the window.
    const WindowPtr keep = WindowSystem::Instance().Find(hwnd);
    if (!keep)
    {
        return 0;
    }
    const MSG current{hwnd, msg, wParam, lParam, 0, {}};
    // The failure is reported after the scope closes, so the failed message is already popped and
    // is not CurrentMessage while the hook or the box runs.
    std::string failure;
    {
        CurrentMessageScope scope(&current);
        try
        {
            if (keep->object != nullptr)
            {
                return keep->object->ReceiveMessage(hwnd, msg, wParam, lParam);
            }
            const WNDPROC proc = keep->windowClass && keep->windowClass->proc != nullptr
                                     ? keep->windowClass->proc
                                     : &DefWindowProcW;
            return proc(hwnd, msg, wParam, lParam);
        }
        catch (const std::exception& e)
        {
            failure = e.what();
        }
        catch (...)
        {
            failure = "unknown exception";
        }
    }
    ReportHandlerException(hwnd, msg, failure.c_str());
    if (msg == WM_CREATE)
    {
        return -1; // a creation whose handler threw fails
    }
    return 0;
}

// This never returns null: a window that is not found, has no class, or whose class has no
// procedure gets DefWindowProcW.
WNDPROC GetClassProcedure(HWND hwnd)
{
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w || !w->windowClass || w->windowClass->proc == nullptr)
    {
        return &DefWindowProcW;
    }
    return w->windowClass->proc;
}

} // namespace brvl::win32

using namespace brvl::win32;

void SetHandlerExceptionHook(HandlerExceptionHook hook)
{
    std::lock_guard lock(g_hookMutex);
    g_hook = std::move(hook);
}

void RegisterPostedPayloadDeleter(UINT msg, PostedPayloadDeleter deleter)
{
    WindowSystem::Instance().SetPayloadDeleter(msg, deleter);
}

// The message is handled on the calling thread before this returns, with no queueing.
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return Dispatch(hwnd, msg, wParam, lParam);
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A null procedure is not called and answers 0.
    return proc != nullptr ? proc(hwnd, msg, wParam, lParam) : 0;
}

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w)
    {
        return 0;
    }
    switch (msg)
    {
    case WM_NCCREATE:
        return TRUE;
    case WM_PAINT:
    {
        PAINTSTRUCT ps{};
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // A nonzero result tells the sender the background is erased; 0 means the class brush did
        // not erase it.
        return EraseWithClassBrush(hwnd, reinterpret_cast<HDC>(wParam)) ? 1 : 0;
    case WM_SETCURSOR:
    {
        // A child first lets its parent decide; then the class cursor shows.
        if (w->IsChildWindow() && SendMessageW(w->parent, WM_SETCURSOR, wParam, lParam) != FALSE)
        {
            return TRUE;
        }
        // Only the window under the pointer shows its class cursor; an ancestor
        // asked on a child's behalf leaves the choice to the child.
        if (reinterpret_cast<HWND>(wParam) == hwnd &&
            LOWORD(static_cast<std::uintptr_t>(lParam)) == HTCLIENT && w->windowClass &&
            w->windowClass->cursor != nullptr)
        {
            SetCursor(w->windowClass->cursor);
            return TRUE;
        }
        // FALSE lets a child that asked go on to its own class cursor.
        return FALSE;
    }
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
        // Passed up the tree; the top-level is where it ends.
        if (w->IsChildWindow())
        {
            // Each child returns its parent's answer, so the sender gets what the handling
            // ancestor returned.
            return SendMessageW(w->parent, msg, wParam, lParam);
        }
        return 0;
    case WM_RBUTTONUP:
    {
        // The point arrives in client coordinates and leaves in screen ones; packing through WORD
        // keeps negatives as 16-bit two's complement, so x = -5 travels as 0xFFFB and GET_X_LPARAM
        // reads -5 again.
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &pt);
        SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                     MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
        return 0;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_CANCELMODE:
        // Capture is released only when this window holds it.
        if (GetCapture() == hwnd)
        {
            ReleaseCapture();
        }
        return 0;
    case WM_SETTEXT:
        // A null lParam clears the text, and a top-level's change is reported through
        // TopLevelChanged.
        w->text = lParam != 0 ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        if (!w->IsChildWindow())
        {
            brvl::backend::CurrentBackend().TopLevelChanged(hwnd);
        }
        return TRUE;
    case WM_GETTEXT:
    {
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        const size_t capacity = static_cast<size_t>(wParam);
        if (buffer == nullptr || capacity == 0)
        {
            return 0;
        }
        // The copy leaves room for the terminator: with capacity 4 and the text "hello", "hel" is
        // copied, the null fills the fourth slot, and 3 is returned.
        const size_t n = std::min(capacity - 1, w->text.size());
        std::wmemcpy(buffer, w->text.data(), n);
        buffer[n] = L'\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_SETICON:
    {
        // One icon serves both sizes here; the previous one is returned.
        const HICON previous = w->icon;
        w->icon = reinterpret_cast<HICON>(lParam);
        // The backend hears only of a top-level's icon that actually changed.
        if (!w->IsChildWindow() && previous != w->icon)
        {
            brvl::backend::CurrentBackend().TopLevelChanged(hwnd);
        }
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(w->icon);
    default:
        return 0;
    }
}
