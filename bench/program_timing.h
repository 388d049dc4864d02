#pragma once

// What the whole-program timings share: the built program started on the
// display several times, each run in a home folder of its own, and the runs
// summed up as their median and their worst. Needs a display (xvfb-run).

#include <X11/Xlib.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// In the child after fork: runs `program` with `home` as its home, with no
// accessibility bus and a silent sound driver, so that no run meets what an
// earlier one left behind or waits for a device. Never returns.
[[noreturn]] inline void ExecProgramAt(const std::string& program, const char* home)
{
    ::setenv("HOME", home, 1);
    ::setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
    ::setenv("NO_AT_BRIDGE", "1", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
}

// Opens the display and calls timeOne(display, program, run) `runs` times,
// runs counted from 1; each call prints its own line and returns its
// milliseconds, negative when the run failed. Then prints the median and the
// worst of the runs that succeeded ("over N <noun>"), or `none` when none
// did. The program is the first argument, else the one this build made.
// Returns the exit code for main.
template <typename TimeOne>
int TimeProgramRuns(int argc, char** argv, int runs, const char* noun, const char* none,
                    TimeOne&& timeOne)
{
    const std::string program = argc > 1 ? argv[1] : BRVL_PROGRAM_PATH;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fputs("A display is needed (run under xvfb-run).\n", stderr);
        return 1;
    }
    std::vector<double> times;
    for (int run = 1; run <= runs; ++run)
    {
        const double ms = timeOne(display, program, run);
        if (ms >= 0.0)
        {
            times.push_back(ms);
        }
    }
    XCloseDisplay(display);
    if (times.empty())
    {
        std::puts(none);
        return 1;
    }
    std::sort(times.begin(), times.end());
    const std::size_t half = times.size() / 2;
    const double median =
        times.size() % 2 == 1 ? times[half] : 0.5 * (times[half - 1] + times[half]);
    std::printf("median %.1f ms, worst %.1f ms over %zu %s\n", median, times.back(), times.size(),
                noun);
    return 0;
}
