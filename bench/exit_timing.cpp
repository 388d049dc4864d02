// Ending the program as a user does when nothing runs: the built program is
// started on the display five times, left idle until its main window is
// painted, and asked to close as the window manager's close box asks; each run
// is timed from that request to the end of the process. Prints each run, the
// median and the worst. Needs a display (xvfb-run).

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr int kRuns = 5;

// The top-level window titled exactly `title`, or 0.
Window WindowTitled(Display* display, const char* title)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
    {
        return 0;
    }
    for (unsigned i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes{};
        char* name = nullptr;
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable && XFetchName(display, children[i], &name) != 0)
        {
            found = std::strcmp(name, title) == 0 ? children[i] : 0;
            XFree(name);
        }
    }
    if (children != nullptr)
    {
        XFree(children);
    }
    return found;
}

void RequestClose(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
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
        ::setenv("HOME", home, 1);
        ::setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
        ::setenv("NO_AT_BRIDGE", "1", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    double exitMs = -1.0;
    Window window = 0;
    const auto shownBy = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (window == 0 && std::chrono::steady_clock::now() < shownBy)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        window = WindowTitled(display, "BRVL");
    }
    if (window != 0)
    {
        // Idle: start-up's own work (first paints, the view's first timers) is over.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const auto asked = std::chrono::steady_clock::now();
        RequestClose(display, window);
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
    const std::string program = argc > 1 ? argv[1] : BRVL_PROGRAM_PATH;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fputs("A display is needed (run under xvfb-run).\n", stderr);
        return 1;
    }
    std::vector<double> exits;
    for (int i = 0; i < kRuns; ++i)
    {
        const double ms = TimeOneExit(display, program);
        std::printf("run %d: ended %8.1f ms after the close request\n", i + 1, ms);
        if (ms >= 0.0)
        {
            exits.push_back(ms);
        }
    }
    XCloseDisplay(display);
    if (exits.empty())
    {
        std::puts("the program never showed its window or never ended");
        return 1;
    }
    std::sort(exits.begin(), exits.end());
    std::printf("median %.1f ms, worst %.1f ms over %zu runs\n", exits[exits.size() / 2],
                exits.back(), exits.size());
    return 0;
}
