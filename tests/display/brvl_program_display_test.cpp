// The built program as a user starts it: its own process on the display,
// driven only by the keyboard as a user would, ended from its File menu.

#include "base/unicode_text.h"
#include "engine/audio_buffer.h"
#include "engine/io/wav_writer.h"
#include "tests/display/display_test_support.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The X id of the visible window titled exactly `title`, waiting up to 20 s.
// Other tests open and close windows on the same display, and a search that
// meets a window as it goes fails at once, so the search is asked again
// rather than left to wait on its own.
std::string WaitForWindow(const std::string& title)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do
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
                return line;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return {};
}

bool WindowShown(const std::string& title)
{
    return RunCommand("xdotool search --onlyvisible --name '^" + title + "$'").status == 0;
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
    const auto start = std::chrono::steady_clock::now();
    while (!Elapsed(start, limit))
    {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
        {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

// Starts the program with a home of its own and no sound device, on `display`
// when one is named.
pid_t StartProgram(const std::filesystem::path& home, const std::string& display = {})
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        if (!display.empty())
        {
            ::setenv("DISPLAY", display.c_str(), 1);
        }
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("NO_AT_BRIDGE", "1", 1);
        ::execl(BRVL_PROGRAM_PATH, BRVL_PROGRAM_PATH, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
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

    ASSERT_EQ(RunCommand(Xdotool("key alt+h sleep 0.3 key a")).status, 0);
    const std::string about = WaitForWindow("About BRVL");
    ASSERT_FALSE(about.empty()) << "Help > About did not open the About box";
    ASSERT_EQ(RunCommand(Xdotool("mousemove " + MiddleOf(about) + " sleep 0.3")).status, 0);
    EXPECT_GT(PhotographWhenDrawn(kDisplayOutput / "program_about.png", ScreenRectOf(about)),
              kBlankColours)
        << "the About box shows next to nothing";
    ASSERT_EQ(RunCommand(Xdotool("key Return sleep 0.5")).status, 0);
    EXPECT_FALSE(WindowShown("About BRVL")) << "Enter did not close the About box";

    ASSERT_EQ(RunCommand(Xdotool(overMain + " key alt+f sleep 0.3 key x")).status, 0);
    const std::optional<int> status = WaitForExit(child, std::chrono::seconds(15));
    ASSERT_TRUE(status.has_value()) << "File > Exit did not end the program";
    EXPECT_EQ(*status, 0);
    child = -1;
}

// A virtual display of its own with a window manager that frames every window
// (a caption and a border around it, as a desktop does); the shared display of
// the other tests has none. Its windows are looked at by X id, so the shared
// display's other windows never get in the way.
class FramedDisplay
{
public:
    FramedDisplay()
    {
        int ready[2];
        if (::pipe(ready) != 0)
        {
            return;
        }
        m_server = ::fork();
        if (m_server == 0)
        {
            Quiet();
            ::close(ready[0]);
            ::dup2(ready[1], 3);
            ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten",
                     "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        char number[16] = {};
        const ssize_t got = ::read(ready[0], number, sizeof number - 1);
        ::close(ready[0]);
        if (got <= 0)
        {
            return;
        }
        m_name = ":" + std::string(number, std::strcspn(number, "\n"));
        m_manager = ::fork();
        if (m_manager == 0)
        {
            Quiet();
            ::setenv("DISPLAY", m_name.c_str(), 1);
            ::execlp("openbox", "openbox", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        m_framing = WaitUntil(
            [this]
            {
                return Run("xprop -root _NET_SUPPORTING_WM_CHECK").output.find("window id") !=
                       std::string::npos;
            },
            std::chrono::seconds(30), std::chrono::milliseconds(50));
    }

    ~FramedDisplay()
    {
        for (const pid_t process : {m_manager, m_server})
        {
            if (process > 0)
            {
                ::kill(process, SIGTERM);
                ::waitpid(process, nullptr, 0);
            }
        }
    }

    FramedDisplay(const FramedDisplay&) = delete;
    FramedDisplay& operator=(const FramedDisplay&) = delete;

    bool Framing() const { return m_framing; }
    const std::string& Name() const { return m_name; }

    CommandResult Run(const std::string& command) const
    {
        return RunCommand("DISPLAY=" + m_name + " " + command);
    }

    // The visible windows of the program, by X id.
    std::vector<std::string> ProgramWindows() const
    {
        std::vector<std::string> ids;
        std::istringstream lines(Run("xdotool search --onlyvisible --classname brvl").output);
        std::string line;
        while (std::getline(lines, line))
        {
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
            {
                ids.push_back(line);
            }
        }
        return ids;
    }

    // Where a window's own area (inside any frame) begins on the screen.
    POINT TopLeftOf(const std::string& windowId) const
    {
        const std::string info = Run("xwininfo -id " + windowId).output;
        POINT at{-1, -1};
        std::sscanf(info.c_str() + std::min(info.size(), info.find("Absolute upper-left X:")),
                    "Absolute upper-left X: %d", &at.x);
        std::sscanf(info.c_str() + std::min(info.size(), info.find("Absolute upper-left Y:")),
                    "Absolute upper-left Y: %d", &at.y);
        return at;
    }

    // Where a window lies inside the frame the window manager put around it.
    POINT PlaceInFrameOf(const std::string& windowId) const
    {
        const std::string info = Run("xwininfo -id " + windowId).output;
        POINT at{0, 0};
        std::sscanf(info.c_str() + std::min(info.size(), info.find("Relative upper-left X:")),
                    "Relative upper-left X: %d", &at.x);
        std::sscanf(info.c_str() + std::min(info.size(), info.find("Relative upper-left Y:")),
                    "Relative upper-left Y: %d", &at.y);
        return at;
    }

private:
    // A server or window manager child keeps to itself: its reports would mix
    // with the test's, and an output it held open would keep the test's run
    // waiting after the test.
    static void Quiet()
    {
        const int nothing = ::open("/dev/null", O_RDWR);
        for (const int stream : {0, 1, 2})
        {
            ::dup2(nothing, stream);
        }
    }

    pid_t m_server = -1;
    pid_t m_manager = -1;
    std::string m_name;
    bool m_framing = false;
};

// A window manager frames the window as it maps it, which moves the window's
// area on the screen without a move of the window itself: the program's menus
// still open under their menu bar, and the window stays where it was put.
TEST_F(ProgramOnDisplay, ItsMenusOpenUnderTheMenuBarOfAWindowAFrameWasPutAround)
{
    FramedDisplay display;
    ASSERT_TRUE(display.Framing())
        << "no virtual display with a window manager (Xvfb and openbox) could be started on \""
        << display.Name() << "\": " << display.Run("xprop -root _NET_SUPPORTING_WM_CHECK").output;
    child = StartProgram(home.Path(), display.Name());
    ASSERT_GT(child, 0);
    std::string mainWindow;
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            const std::vector<std::string> windows = display.ProgramWindows();
            mainWindow = windows.size() == 1 ? windows.front() : std::string();
            return !mainWindow.empty() && display.TopLeftOf(mainWindow).y > 0;
        },
        std::chrono::seconds(20), std::chrono::milliseconds(100)))
        << "the main window did not show";
    const POINT inFrame = display.PlaceInFrameOf(mainWindow);
    ASSERT_GT(inFrame.y, 0) << "the window manager put no caption above the window";
    const POINT window = display.TopLeftOf(mainWindow);

    // The File menu is opened from the keyboard (the window manager gave the
    // new window the focus), so that no click can land on one of its items.
    // The window learns where its frame put it with its first paint, which a
    // loaded machine may bring late: until then the menu may open where the
    // window was asked to be, so it is opened again (for a while) while it does.
    POINT menuAt{-1, -1};
    const auto placed = [&] { return menuAt.y >= window.y + 16; };
    const auto onlyTheMainWindow = [&]
    {
        return WaitUntil([&] { return display.ProgramWindows().size() == 1; },
                         std::chrono::seconds(5), std::chrono::milliseconds(100));
    };
    WaitUntil(
        [&]
        {
            if (display.Run("xdotool key alt+f").status != 0)
            {
                return false;
            }
            std::string menu;
            WaitUntil(
                [&]
                {
                    for (const std::string& id : display.ProgramWindows())
                    {
                        menu = id != mainWindow ? id : menu;
                    }
                    return !menu.empty();
                },
                std::chrono::seconds(5), std::chrono::milliseconds(100));
            menuAt = menu.empty() ? POINT{-1, -1} : display.TopLeftOf(menu);
            // The first Escape closes the menu, the second leaves the menu bar.
            display.Run("xdotool key Escape sleep 0.2 key Escape");
            onlyTheMainWindow();
            return placed();
        },
        std::chrono::seconds(20), std::chrono::milliseconds(200));
    ASSERT_NE(menuAt.y, -1) << "File did not open its menu";
    EXPECT_TRUE(placed()) << "the File menu opened " << window.y + 16 - menuAt.y
                          << " px too high, over the menu bar (the window's caption is "
                          << inFrame.y << " px)";
    EXPECT_LE(menuAt.y, window.y + 40) << "the File menu opened below its menu bar";
    EXPECT_NEAR(menuAt.x, window.x, 8) << "the File menu opened away from its menu bar";

    // An import names the track in the window's title, which the window
    // manager is told of: the window stays where it is.
    AudioBuffer take;
    take.sampleRate = 48000;
    for (int i = 0; i < 3 * take.sampleRate; ++i)
    {
        const double tone = 0.3 * std::sin(2.0 * M_PI * 440.0 * i / take.sampleRate);
        take.samples.insert(take.samples.end(), {tone, tone});
    }
    WriteWavFile(FsPathToWide(home / "Take.wav"), take, 16);
    const POINT onImport{window.x + 32, window.y + 51};
    ASSERT_EQ(display.Run("xdotool mousemove " + At(onImport) + " sleep 0.3 click 1").status, 0);
    ASSERT_TRUE(WaitUntil(
        [&]
        { return display.Run("xdotool search --onlyvisible --name '^Import Audio'").status == 0; },
        std::chrono::seconds(20), std::chrono::milliseconds(100)))
        << "the import button did not open the file dialog";
    ASSERT_EQ(display
                  .Run("xdotool sleep 0.8 key ctrl+l sleep 0.3 type --delay 10 '" +
                       (home / "Take.wav").string() + "'")
                  .status,
              0);
    ASSERT_EQ(display.Run("xdotool sleep 0.3 key Return").status, 0);
    EXPECT_TRUE(WaitUntil(
        [&] {
            return display.Run("xdotool getwindowname " + mainWindow).output == "BRVL - Take.wav\n";
        },
        std::chrono::seconds(20), std::chrono::milliseconds(100)))
        << "the imported track's name did not come into the title";
    const POINT after = display.TopLeftOf(mainWindow);
    EXPECT_EQ(after.x, window.x);
    EXPECT_EQ(after.y, window.y) << "the window moved by itself";
    // Ended before its display goes.
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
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
