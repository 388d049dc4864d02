// Start-up as a user sees it: the built program started ten times on the
// display, each time timed from the process start to the first screen picture
// that shows its painted main window (the view's ground colour inside it).
// Prints each run, the median and the worst, with the program's own
// "Startup.InitToViewLoaded" line beside each. Needs a display (xvfb-run).

#include "bench/program_timing.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace
{

constexpr unsigned long kViewGround = 0x0C0E10; // the view's 0x100E0C as the screen holds it
constexpr int kRuns = 10;
constexpr int kStride = 8;           // every 8th pixel of every 8th row
constexpr int kPaintedSamples = 500; // that many samples of the ground: the view is painted

int ViewGroundSamples(Display* display)
{
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
    {
        return 0;
    }
    int count = 0;
    for (int y = 0; y < attributes.height; y += kStride)
    {
        for (int x = 0; x < attributes.width; x += kStride)
        {
            count += (XGetPixel(image, x, y) & 0xFFFFFF) == kViewGround ? 1 : 0;
        }
    }
    XDestroyImage(image);
    return count;
}

struct Run
{
    double shownMs = -1.0;
    std::string startupLine;
};

Run TimeOneStart(Display* display, const std::string& program)
{
    Run run;
    char folderTemplate[] = "/tmp/brvl-startup-XXXXXX";
    const char* home = ::mkdtemp(folderTemplate);
    int pipeEnds[2] = {-1, -1};
    if (home == nullptr || ::pipe(pipeEnds) != 0)
    {
        return run;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::dup2(pipeEnds[1], STDERR_FILENO);
        ::close(pipeEnds[0]);
        ::setenv("BRVL_DEBUG", "1", 1);
        ExecProgramAt(program, home);
    }
    ::close(pipeEnds[1]);
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
    {
        if (ViewGroundSamples(display) >= kPaintedSamples)
        {
            run.shownMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
    {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    const std::size_t at = text.find("Startup.InitToViewLoaded");
    if (at != std::string::npos)
    {
        const std::size_t begin = text.rfind('\n', at);
        const std::size_t end = text.find('\n', at);
        run.startupLine =
            text.substr(begin == std::string::npos ? 0 : begin + 1,
                        end == std::string::npos ? std::string::npos : end - (begin + 1));
    }
    std::error_code error;
    std::filesystem::remove_all(home, error);
    // The screen empties before the next start.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    return TimeProgramRuns(argc, argv, kRuns, "starts", "the main window never showed",
                           [](Display* display, const std::string& program, int run)
                           {
                               const Run timed = TimeOneStart(display, program);
                               std::printf("run %2d: main window painted after %8.1f ms   (%s)\n",
                                           run, timed.shownMs, timed.startupLine.c_str());
                               return timed.shownMs;
                           });
}
