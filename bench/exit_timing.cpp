// Ending the program as a user does when nothing runs: the built program is
// started on the display five times, left idle until its main window is
// painted, and asked to close as the window manager's close box asks; each run
// is timed from that request to the end of the process. Prints each run, the
// median and the worst. Needs a display (xvfb-run).

#include "bench/program_timing.h"
#include "platform/backend/wx/x11_close_request.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace
{

constexpr int kRuns = 5;

// The viewable window titled exactly `title` among `parent`'s children, or
// within their own children down to `depth` levels: a window manager that
// frames windows puts the program's inside a frame of its own. 0 when none.
Window WindowTitled(Display* display, Window parent, const char* title, int depth = 3)
{
    Window root = 0, grandparent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (depth == 0 || XQueryTree(display, parent, &root, &grandparent, &children, &count) == 0)
    {
        return 0;
    }
    for (unsigned i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
            attributes.map_state != IsViewable)
        {
            continue;
        }
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) != 0)
        {
            found = std::strcmp(name, title) == 0 ? children[i] : 0;
            XFree(name);
        }
        if (found == 0)
        {
            found = WindowTitled(display, children[i], title, depth - 1);
        }
    }
    if (children != nullptr)
    {
        XFree(children);
    }
    return found;
}

// Milliseconds from the close request to the end of the process; -1 when the
// window never showed or the program did not end within 20 s.
double TimeOneExit(Display* display, const std::string& program)
{
    char folderTemplate[] = "/tmp/brvl-exit-XXXXXX";
    const char* home = ::mkdtemp(folderTemplate);
    if (home == nullptr)
    {
        return -1.0;
    }
    const pid_t child = ::fork();
    if (child == 0)
    {
        ExecProgramAt(program, home);
    }
    double exitMs = -1.0;
    Window window = 0;
    const auto shownBy = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (window == 0 && std::chrono::steady_clock::now() < shownBy)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        window = WindowTitled(display, DefaultRootWindow(display), "BRVL");
    }
    if (window != 0)
    {
        // Idle: start-up's own work (first paints, the view's first timers) is over.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const auto asked = std::chrono::steady_clock::now();
        brvl::backend::wxui::SendX11CloseRequest(display, window);
        while (std::chrono::steady_clock::now() - asked < std::chrono::seconds(20))
        {
            if (::waitpid(child, nullptr, WNOHANG) == child)
            {
                exitMs = std::chrono::duration<double, std::milli>(
                             std::chrono::steady_clock::now() - asked)
                             .count();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (exitMs < 0.0)
    {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    std::error_code error;
    std::filesystem::remove_all(home, error);
    return exitMs;
}

} // namespace

int main(int argc, char** argv)
{
    return TimeProgramRuns(
        argc, argv, kRuns, "runs", "the program never showed its window or never ended",
        [](Display* display, const std::string& program, int run)
        {
            const double ms = TimeOneExit(display, program);
            std::printf("run %d: ended %8.1f ms after the close request\n", run, ms);
            return ms;
        });
}
