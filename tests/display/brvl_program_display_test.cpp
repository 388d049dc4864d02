// The built program as a user starts it: its own process on the display,
// driven only by the keyboard as a user would, ended from its File menu.

#include "tests/display/display_test_support.h"
#include "tests/support/program_process.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The X id of the visible window titled exactly `title`, waiting for it.
// Other tests open and close windows on the same display, and a search that
// meets a window as it goes fails at once, so the search is asked again
// rather than left to wait on its own.
std::string WaitForWindow(const std::string& title)
{
    std::string id;
    WaitUntil(
        [&]
        {
            const CommandResult found =
                RunCommand("xdotool search --onlyvisible --name '^" + title + "$'");
            // Error reports share the output; a window id is a line of digits.
            std::istringstream lines(found.output);
            std::string line;
            while (std::getline(lines, line))
            {
                if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
                {
                    id = line;
                    return true;
                }
            }
            return false;
        },
        kGenerousWait, std::chrono::milliseconds(100));
    return id;
}

bool WindowShown(const std::string& title)
{
    return RunCommand("xdotool search --onlyvisible --name '^" + title + "$'").status == 0;
}

RECT ScreenRectOf(const std::string& windowId);

// Whether one of the program's menus shows: they are untitled windows, larger
// than the toolkit's helpers.
bool MenuShown()
{
    std::istringstream words(RunCommand("xdotool search --onlyvisible --name '^$'").output);
    std::string word;
    while (words >> word)
    {
        if (word.find_first_not_of("0123456789") == std::string::npos)
        {
            const RECT r = ScreenRectOf(word);
            if (r.right - r.left > 50 && r.bottom - r.top > 50)
            {
                return true;
            }
        }
    }
    return false;
}

// Presses `opener` (alt+f), then `keys` for the menu's items once it shows.
bool MenuKeys(const std::string& opener, const std::string& keys)
{
    return RunCommand(Xdotool("key " + opener)).status == 0 && WaitUntil(MenuShown) &&
           RunCommand(Xdotool(keys)).status == 0;
}

// Where an X window lies on the screen.
RECT ScreenRectOf(const std::string& windowId)
{
    const CommandResult geometry = RunCommand("xdotool getwindowgeometry --shell " + windowId);
    int x = 0, y = 0, width = 0, height = 0;
    std::istringstream lines(geometry.output);
    std::string line;
    while (std::getline(lines, line))
    {
        std::sscanf(line.c_str(), "X=%d", &x);
        std::sscanf(line.c_str(), "Y=%d", &y);
        std::sscanf(line.c_str(), "WIDTH=%d", &width);
        std::sscanf(line.c_str(), "HEIGHT=%d", &height);
    }
    return RECT{x, y, x + width, y + height};
}

// The middle of an X window on the screen, as "x y".
std::string MiddleOf(const std::string& windowId)
{
    const RECT r = ScreenRectOf(windowId);
    return At(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// Waits up to `limit` for the child to end; its exit status, or nullopt.
std::optional<int> WaitForExit(pid_t child, std::chrono::milliseconds limit)
{
    std::optional<int> exited;
    WaitUntil(
        [&]
        {
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child)
            {
                exited = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            return exited.has_value();
        },
        limit, std::chrono::milliseconds(50));
    return exited;
}

// Starts the program with a home of its own and no sound device.
pid_t StartProgram(const std::filesystem::path& home)
{
    return StartProgramProcess(BRVL_PROGRAM_PATH, home,
                               {{"SDL_AUDIODRIVER", "dummy"}, {"NO_AT_BRIDGE", "1"}});
}

class ProgramOnDisplay : public DisplayTest
{
protected:
    void TearDown() override
    {
        if (child > 0 && !WaitForExit(child, std::chrono::milliseconds(0)))
        {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        DisplayTest::TearDown();
    }

    TempDir home;
    pid_t child = -1;
};

TEST_F(ProgramOnDisplay, ShowsItsWindowOpensAboutAndEndsFromTheFileMenu)
{
    child = StartProgram(home.Path());
    ASSERT_GT(child, 0);
    const std::string mainWindow = WaitForWindow("BRVL");
    ASSERT_FALSE(mainWindow.empty()) << "the main window did not show";
    // Without a window manager keys go to the window under the pointer.
    const std::string overMain = "mousemove " + MiddleOf(mainWindow) + " sleep 0.5";
    ASSERT_EQ(RunCommand(Xdotool(overMain)).status, 0);
    EXPECT_GT(
        PhotographWhenDrawn(kDisplayOutput / "program_main_window.png", ScreenRectOf(mainWindow)),
        kBlankColours)
        << "the main window shows next to nothing";
    const CommandResult icon = RunCommand("xprop -id " + mainWindow + " _NET_WM_ICON");
    EXPECT_NE(icon.output.find("Icon (32 x 32)"), std::string::npos)
        << "the window does not carry the program's 32 x 32 icon: " << icon.output.substr(0, 80);

    ASSERT_TRUE(MenuKeys("alt+h", "key a")) << "Help did not open";
    const std::string about = WaitForWindow("About BRVL");
    ASSERT_FALSE(about.empty()) << "Help > About did not open the About box";
    ASSERT_EQ(RunCommand(Xdotool("mousemove " + MiddleOf(about) + " sleep 0.3")).status, 0);
    EXPECT_GT(PhotographWhenDrawn(kDisplayOutput / "program_about.png", ScreenRectOf(about)),
              kBlankColours)
        << "the About box shows next to nothing";
    ASSERT_EQ(RunCommand(Xdotool("key Return")).status, 0);
    EXPECT_TRUE(WaitUntil([] { return !WindowShown("About BRVL"); }))
        << "Enter did not close the About box";

    ASSERT_EQ(RunCommand(Xdotool(overMain)).status, 0);
    ASSERT_TRUE(MenuKeys("alt+f", "key x")) << "File did not open";
    const std::optional<int> status = WaitForExit(child, kGenerousWait);
    ASSERT_TRUE(status.has_value()) << "File > Exit did not end the program";
    EXPECT_EQ(*status, 0);
    child = -1;
}

// A tap (press and release at once, as a touchpad or `xdotool click` gives)
// on a menu title opens its menu and runs none of its commands: the release
// of the press that opened the menu chooses nothing it did not move onto.
TEST_F(ProgramOnDisplay, ATapOnAMenuTitleOpensTheMenuAndRunsNothing)
{
    child = StartProgram(home.Path());
    ASSERT_GT(child, 0);
    // The program's visible windows larger than the toolkit's 1 x 1 helpers
    // (this test's own windows are not among them).
    const auto programWindows = [&]
    {
        std::vector<std::string> windows;
        std::istringstream lines(
            RunCommand("xdotool search --onlyvisible --pid " + std::to_string(child)).output);
        std::string line;
        while (std::getline(lines, line))
        {
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
            {
                const RECT r = ScreenRectOf(line);
                if (r.right - r.left > 20 && r.bottom - r.top > 20)
                {
                    windows.push_back(line);
                }
            }
        }
        return windows;
    };
    ASSERT_FALSE(WaitForWindow("BRVL").empty()) << "the main window did not show";
    std::vector<std::string> windows = programWindows();
    ASSERT_EQ(windows.size(), 1u);
    const std::string mainWindow = windows.front();
    const RECT main = ScreenRectOf(mainWindow);
    ASSERT_GT(PhotographWhenDrawn(kDisplayOutput / "program_before_tap.png", main), kBlankColours);
    // "File" is the menu bar's first title, at the client area's top left.
    const POINT file{main.left + 16, main.top + 10};
    ASSERT_EQ(RunCommand(Xdotool("mousemove " + At(file) + " sleep 0.5 click 1")).status, 0);

    // The menu: a second window of the program's, without a title, below
    // File; File's first command would have asked its question in a box
    // titled "BRVL".
    const auto start = std::chrono::steady_clock::now();
    while (windows.size() < 2 && !Elapsed(start, std::chrono::seconds(10)))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        windows = programWindows();
    }
    ASSERT_EQ(windows.size(), 2u) << "the tap did not open the File menu";
    // A command chosen by the release would show its box within this time.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    windows = programWindows();
    ASSERT_EQ(windows.size(), 2u) << "the menu closed, or a box followed it";
    const std::string menu = windows.front() == mainWindow ? windows.back() : windows.front();
    EXPECT_EQ(RunCommand("xdotool getwindowname " + menu).output, "\n")
        << "the window the tap opened is not the menu";
    const RECT menuArea = ScreenRectOf(menu);
    EXPECT_NEAR(menuArea.left, main.left, 8) << "the window the tap opened is not File's menu";
    EXPECT_GT(PhotographWhenDrawn(kDisplayOutput / "program_menu_after_tap.png", menuArea),
              kBlankColours);

    // The menu closes with Escape and the program goes on to end from it.
    const std::string overMain =
        "mousemove " + MiddleOf(mainWindow) + " sleep 0.5 key Escape sleep 0.3";
    ASSERT_EQ(RunCommand(Xdotool(overMain + " key alt+f sleep 0.3 key x")).status, 0);
    const std::optional<int> status = WaitForExit(child, std::chrono::seconds(15));
    ASSERT_TRUE(status.has_value()) << "File > Exit did not end the program";
    EXPECT_EQ(*status, 0);
    child = -1;
}

TEST(ProgramWithoutDisplay, SaysADisplayIsNeededAndExitsWithOne)
{
    const CommandResult run =
        RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(BRVL_PROGRAM_PATH));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "A graphical display is needed.\n");
}

} // namespace
