// The built program on a display with a window manager, as on a desktop: the
// manager puts a frame (caption and border) around each window as it maps it.
// The other display tests share one display without a manager; this one starts
// its own, so it runs alone with the program road's time bounds.

#include "base/unicode_text.h"
#include "engine/audio_buffer.h"
#include "engine/io/wav_writer.h"
#include "tests/support/program_process.h"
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
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

struct ScreenPoint
{
    int x = 0;
    int y = 0;
};

// "x y", as xdotool takes a screen point.
std::string At(ScreenPoint point)
{
    return std::to_string(point.x) + " " + std::to_string(point.y);
}

// Starts the program on `display` with a home of its own and no sound device.
pid_t StartProgram(const std::filesystem::path& home, const std::string& display,
                   const std::vector<std::string>& arguments = {})
{
    return StartProgramProcess(
        BRVL_PROGRAM_PATH, home,
        {{"DISPLAY", display}, {"SDL_AUDIODRIVER", "dummy"}, {"NO_AT_BRIDGE", "1"}}, arguments);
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
        // A server can pick a display number that another one, still going
        // away, holds, and then end at once: it is started again then, as
        // the window manager is.
        for (int serverStarts = 0; serverStarts < 5 && !m_framing; ++serverStarts)
        {
            if (serverStarts > 0)
            {
                // Time for the one going away to be gone.
                StopServer();
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
            if (!StartServer())
            {
                continue;
            }
            int starts = 0;
            m_framing = WaitUntil(
                [&]
                {
                    if (ServerEnded())
                    {
                        return true;
                    }
                    if (ManagerEnded() && starts < 5)
                    {
                        StartManager();
                        ++starts;
                    }
                    return Run("xprop -root _NET_SUPPORTING_WM_CHECK").output.find("window id") !=
                           std::string::npos;
                },
                std::chrono::seconds(30), std::chrono::milliseconds(50));
            m_framing = m_framing && !ServerEnded();
        }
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

    // What the server and the window manager reported, for a failure's message.
    std::string Reports() const
    {
        return ReadFileBytes(m_logs / "server.log") + ReadFileBytes(m_logs / "manager.log");
    }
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
    ScreenPoint TopLeftOf(const std::string& windowId) const
    {
        const std::string info = Run("xwininfo -id " + windowId).output;
        ScreenPoint at{-1, -1};
        std::sscanf(info.c_str() + std::min(info.size(), info.find("Absolute upper-left X:")),
                    "Absolute upper-left X: %d", &at.x);
        std::sscanf(info.c_str() + std::min(info.size(), info.find("Absolute upper-left Y:")),
                    "Absolute upper-left Y: %d", &at.y);
        return at;
    }

    // The size of a window's own area (inside any frame).
    ScreenPoint SizeOf(const std::string& windowId) const
    {
        const std::string info = Run("xwininfo -id " + windowId).output;
        ScreenPoint size{-1, -1};
        std::sscanf(info.c_str() + std::min(info.size(), info.find("Width:")), "Width: %d",
                    &size.x);
        std::sscanf(info.c_str() + std::min(info.size(), info.find("Height:")), "Height: %d",
                    &size.y);
        return size;
    }

    // The managed windows by X id, bottom first, as the window manager
    // stacks them.
    std::vector<unsigned long> Stacking() const
    {
        const std::string text = Run("xprop -root _NET_CLIENT_LIST_STACKING").output;
        std::vector<unsigned long> ids;
        for (std::size_t at = text.find("0x"); at != std::string::npos;
             at = text.find("0x", at + 2))
        {
            ids.push_back(std::stoul(text.substr(at), nullptr, 16));
        }
        return ids;
    }

    // Whether `upper` is stacked above `lower`.
    bool Above(const std::string& upper, const std::string& lower) const
    {
        const std::vector<unsigned long> order = Stacking();
        const auto find = [&](const std::string& id)
        { return std::find(order.begin(), order.end(), std::stoul(id)); };
        return find(upper) != order.end() && find(lower) != order.end() &&
               find(upper) > find(lower);
    }

    // The window manager's frame around a window: left, right, top, bottom.
    std::vector<int> FrameExtents(const std::string& windowId) const
    {
        const std::string text = Run("xprop -id " + windowId + " _NET_FRAME_EXTENTS").output;
        std::vector<int> extents(4, 0);
        const std::size_t at = text.find('=');
        if (at != std::string::npos)
        {
            std::sscanf(text.c_str() + at + 1, "%d, %d, %d, %d", &extents[0], &extents[1],
                        &extents[2], &extents[3]);
        }
        return extents;
    }

    // Where a window lies inside the frame the window manager put around it.
    ScreenPoint PlaceInFrameOf(const std::string& windowId) const
    {
        const std::string info = Run("xwininfo -id " + windowId).output;
        ScreenPoint at{0, 0};
        std::sscanf(info.c_str() + std::min(info.size(), info.find("Relative upper-left X:")),
                    "Relative upper-left X: %d", &at.x);
        std::sscanf(info.c_str() + std::min(info.size(), info.find("Relative upper-left Y:")),
                    "Relative upper-left Y: %d", &at.y);
        return at;
    }

private:
    // Starts the server and learns its display's name; whether it started.
    bool StartServer()
    {
        int ready[2];
        if (::pipe(ready) != 0)
        {
            return false;
        }
        m_server = ::fork();
        if (m_server == 0)
        {
            Quiet(m_logs / "server.log");
            ::close(ready[0]);
            ::dup2(ready[1], 3);
            ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten",
                     "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        // The server writes the number and its newline apart, and ends when
        // the second write finds the pipe closed: read through the newline.
        std::string number;
        char byte = 0;
        while (::read(ready[0], &byte, 1) == 1 && byte != '\n')
        {
            number += byte;
        }
        ::close(ready[0]);
        if (byte != '\n' || number.empty())
        {
            return false;
        }
        m_name = ":" + number;
        return true;
    }

    bool ServerEnded()
    {
        if (m_server > 0 && ::waitpid(m_server, nullptr, WNOHANG) == m_server)
        {
            m_server = -1;
        }
        return m_server <= 0;
    }

    // Ends a server that did not take (and its window manager with it).
    void StopServer()
    {
        for (pid_t* process : {&m_manager, &m_server})
        {
            if (*process > 0)
            {
                ::kill(*process, SIGTERM);
                ::waitpid(*process, nullptr, 0);
                *process = -1;
            }
        }
    }

    bool ManagerEnded()
    {
        if (m_manager > 0 && ::waitpid(m_manager, nullptr, WNOHANG) == m_manager)
        {
            m_manager = -1;
        }
        return m_manager <= 0;
    }

    void StartManager()
    {
        m_manager = ::fork();
        if (m_manager == 0)
        {
            Quiet(m_logs / "manager.log");
            ::setenv("DISPLAY", m_name.c_str(), 1);
            ::execlp("openbox", "openbox", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }

    // A server or window manager child keeps its reports to a file of its
    // own: they would mix with the test's, and an output it held open would
    // keep the test's run waiting after the test.
    static void Quiet(const std::filesystem::path& log)
    {
        const int nothing = ::open("/dev/null", O_RDONLY);
        const int file = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(nothing, 0);
        ::dup2(file, 1);
        ::dup2(file, 2);
    }

    TempDir m_logs;
    pid_t m_server = -1;
    pid_t m_manager = -1;
    std::string m_name;
    bool m_framing = false;
};

class ProgramInAFrame : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (child > 0)
        {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }

    // The program's only window once it shows inside its frame; empty when
    // none showed.
    std::string WaitForMainWindow(const FramedDisplay& display) const
    {
        std::string mainWindow;
        WaitUntil(
            [&]
            {
                const std::vector<std::string> windows = display.ProgramWindows();
                mainWindow = windows.size() == 1 ? windows.front() : std::string();
                return !mainWindow.empty() && display.TopLeftOf(mainWindow).y > 0;
            },
            std::chrono::seconds(20), std::chrono::milliseconds(100));
        return mainWindow;
    }

    // A visible window of the program other than `known` once one shows;
    // empty when none does within 20 s.
    static std::string WaitForNewWindow(const FramedDisplay& display,
                                        const std::vector<std::string>& known)
    {
        std::string found;
        WaitUntil(
            [&]
            {
                for (const std::string& id : display.ProgramWindows())
                {
                    const ScreenPoint size = display.SizeOf(id);
                    if (std::find(known.begin(), known.end(), id) == known.end() && size.x > 50 &&
                        size.y > 50)
                    {
                        found = id;
                    }
                }
                return !found.empty();
            },
            std::chrono::seconds(20), std::chrono::milliseconds(100));
        return found;
    }

    // A short tone as a track in the home folder, imported with the
    // toolbar's import button and the file dialog.
    void ImportATake(const FramedDisplay& display, const std::string& mainWindow)
    {
        AudioBuffer take;
        take.sampleRate = 48000;
        for (int i = 0; i < 3 * take.sampleRate; ++i)
        {
            const double tone = 0.3 * std::sin(2.0 * M_PI * 440.0 * i / take.sampleRate);
            take.samples.insert(take.samples.end(), {tone, tone});
        }
        WriteWavFile(FsPathToWide(home.Path() / "Take.wav"), take, 16);
        const ScreenPoint window = display.TopLeftOf(mainWindow);
        const ScreenPoint onImport{window.x + 32, window.y + 51};
        ASSERT_EQ(display.Run("xdotool mousemove " + At(onImport) + " sleep 0.3 click 1").status,
                  0);
        ASSERT_TRUE(WaitUntil(
            [&] {
                return display.Run("xdotool search --onlyvisible --name '^Import Audio'").status ==
                       0;
            },
            std::chrono::seconds(20), std::chrono::milliseconds(100)))
            << "the import button did not open the file dialog";
        ASSERT_EQ(display
                      .Run("xdotool sleep 0.8 key ctrl+l sleep 0.3 type --delay 10 '" +
                           (home.Path() / "Take.wav").string() + "'")
                      .status,
                  0);
        ASSERT_EQ(display.Run("xdotool sleep 0.3 key Return").status, 0);
        ASSERT_TRUE(WaitUntil(
            [&] {
                return display.Run("xdotool getwindowname " + mainWindow).output ==
                       "BRVL - Take.wav\n";
            },
            std::chrono::seconds(20), std::chrono::milliseconds(100)))
            << "the imported track's name did not come into the title";
    }

    TempDir home;
    pid_t child = -1;
};

// A window manager frames the window as it maps it, which moves the window's
// area on the screen without a move of the window itself: the program's menus
// still open under their menu bar, and the window stays where it was put.
TEST_F(ProgramInAFrame, ItsMenusOpenUnderTheMenuBarAndTheWindowStaysWhereItWasPut)
{
    FramedDisplay display;
    ASSERT_TRUE(display.Framing())
        << "no virtual display with a window manager (Xvfb and openbox) could be started on \""
        << display.Name() << "\": " << display.Run("xprop -root _NET_SUPPORTING_WM_CHECK").output
        << display.Reports();
    child = StartProgram(home.Path(), display.Name());
    ASSERT_GT(child, 0);
    const std::string mainWindow = WaitForMainWindow(display);
    ASSERT_FALSE(mainWindow.empty()) << "the main window did not show";
    const ScreenPoint inFrame = display.PlaceInFrameOf(mainWindow);
    ASSERT_GT(inFrame.y, 0) << "the window manager put no caption above the window";
    const ScreenPoint window = display.TopLeftOf(mainWindow);

    // The File menu is opened from the keyboard (the window manager gave the
    // new window the focus), so that no click can land on one of its items.
    // The window learns where its frame put it with its first paint, which a
    // loaded machine may bring late: until then the menu may open where the
    // window was asked to be, so it is opened again (for a while) while it does.
    ScreenPoint menuAt{-1, -1};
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
            menuAt = menu.empty() ? ScreenPoint{-1, -1} : display.TopLeftOf(menu);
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
    ImportATake(display, mainWindow);
    const ScreenPoint after = display.TopLeftOf(mainWindow);
    EXPECT_EQ(after.x, window.x);
    EXPECT_EQ(after.y, window.y) << "the window moved by itself";
    // Ended before its display goes.
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    child = -1;
}

// The program's least client area: its frame's least size, 1024 x 840, less
// the frame the window tree allows for around the client area.
constexpr ScreenPoint kLeastClientSize{1008, 801};

// A drag of the frame's corner up and to the left stops where the window
// manager was told to stop it: at the program's least size, at which the
// whole window (the status bar at its bottom too) still shows.
TEST_F(ProgramInAFrame, ACornerDragStopsAtTheLeastSizeTheWholeWindowShowsAt)
{
    FramedDisplay display;
    ASSERT_TRUE(display.Framing()) << display.Reports();
    child = StartProgram(home.Path(), display.Name());
    ASSERT_GT(child, 0);
    const std::string mainWindow = WaitForMainWindow(display);
    ASSERT_FALSE(mainWindow.empty()) << "the main window did not show";
    const ScreenPoint first = display.SizeOf(mainWindow);
    ASSERT_GT(first.x, kLeastClientSize.x);
    ASSERT_GT(first.y, kLeastClientSize.y);

    // The frame's bottom right corner, taken by the pointer and drawn well
    // past the least size in steps, as a hand does.
    const ScreenPoint at = display.TopLeftOf(mainWindow);
    const std::vector<int> frame = display.FrameExtents(mainWindow);
    const ScreenPoint corner{at.x + first.x + frame[1] - 2, at.y + first.y + frame[3] - 2};
    std::string drag = "xdotool mousemove " + At(corner) + " sleep 0.3 mousedown 1 sleep 0.3";
    for (int step = 1; step <= 10; ++step)
    {
        drag += " mousemove " + At(ScreenPoint{corner.x - step * 60, corner.y - step * 50}) +
                " sleep 0.1";
    }
    ASSERT_EQ(display.Run(drag + " sleep 0.3 mouseup 1 sleep 0.5").status, 0);
    ScreenPoint least{};
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            least = display.SizeOf(mainWindow);
            return least.x < first.x && least.y < first.y;
        },
        std::chrono::seconds(10), std::chrono::milliseconds(100)))
        << "the corner drag did not make the window smaller";
    EXPECT_EQ(least.x, kLeastClientSize.x) << "the drag stopped at another width";
    EXPECT_EQ(least.y, kLeastClientSize.y)
        << "the drag stopped at another height: the status bar's 25 px are cut off below "
        << kLeastClientSize.y;
}

// The program's own windows that have an owner stay above the main window: a
// click on the main window while a modal dialog is open leaves the dialog in
// front, where it still answers; the modeless designer and mixer stay in
// front of the main window as it is used.
TEST_F(ProgramInAFrame, ItsOwnedWindowsStayAboveTheMainWindow)
{
    FramedDisplay display;
    ASSERT_TRUE(display.Framing()) << display.Reports();
    child = StartProgram(home.Path(), display.Name(), {"--developer"});
    ASSERT_GT(child, 0);
    const std::string mainWindow = WaitForMainWindow(display);
    ASSERT_FALSE(mainWindow.empty()) << "the main window did not show";
    // Export asks for a track first.
    ImportATake(display, mainWindow);
    const ScreenPoint window = display.TopLeftOf(mainWindow);
    const ScreenPoint size = display.SizeOf(mainWindow);
    // The status bar at the main window's bottom left: no owned window that
    // opens in the middle covers it, and a click there starts nothing.
    const std::string onMain = "mousemove " +
                               At(ScreenPoint{window.x + 40, window.y + size.y - 8}) +
                               " sleep 0.3 click 1 sleep 0.5";
    const auto clickMain = [&] { return display.Run("xdotool " + onMain).status == 0; };

    struct Modal
    {
        const char* name;
        const char* keys; // from the main window, with the focus there
    };
    const Modal modals[] = {
        {"About BRVL", "key alt+h sleep 0.3 key a"},
        {"Export", "key alt+f sleep 0.4 key Down sleep 0.2 key Down sleep 0.2 key Return"},
    };
    for (const Modal& modal : modals)
    {
        SCOPED_TRACE(modal.name);
        ASSERT_TRUE(clickMain());
        ASSERT_EQ(display.Run(std::string("xdotool ") + modal.keys).status, 0);
        const std::string dialog = WaitForNewWindow(display, {mainWindow});
        ASSERT_FALSE(dialog.empty()) << "the dialog did not open";
        EXPECT_EQ(display.Run("xdotool getwindowname " + dialog).output,
                  std::string(modal.name) + "\n");
        const std::string type = display.Run("xprop -id " + dialog + " _NET_WM_WINDOW_TYPE").output;
        EXPECT_NE(type.find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos)
            << "the window manager is not told it is a dialog: " << type;

        ASSERT_TRUE(clickMain());
        EXPECT_TRUE(display.Above(dialog, mainWindow))
            << "a click on the main window put it over the open dialog";

        // The dialog answers: its caption clicked, Escape closes it.
        const ScreenPoint dialogAt = display.TopLeftOf(dialog);
        const ScreenPoint dialogSize = display.SizeOf(dialog);
        const int caption = display.FrameExtents(dialog)[2];
        const ScreenPoint onCaption{dialogAt.x + dialogSize.x / 2, dialogAt.y - caption / 2};
        ASSERT_EQ(display
                      .Run("xdotool mousemove " + At(onCaption) +
                           " sleep 0.3 click 1 sleep 0.3 key Escape")
                      .status,
                  0);
        EXPECT_TRUE(WaitUntil([&] { return display.ProgramWindows().size() == 1; },
                              std::chrono::seconds(10), std::chrono::milliseconds(100)))
            << "Escape did not close the dialog";
    }

    // The modeless tools from the Debug Tools menu, by the mouse (the keys
    // go to the tool last opened): the menu's title is the bar's fourth, 129
    // px from the left; its items are 24 px high below the 24 px bar. Its
    // first item, then its sixth.
    std::vector<std::string> tools;
    for (const int item : {0, 5})
    {
        SCOPED_TRACE(item);
        ASSERT_TRUE(clickMain());
        const ScreenPoint title{window.x + 149, window.y + 10};
        const ScreenPoint above{title.x, window.y + 24 + 1 + 24 * item + 6};
        const ScreenPoint on{title.x, above.y + 6};
        ASSERT_EQ(display
                      .Run("xdotool mousemove " + At(title) + " sleep 0.3 click 1 sleep 0.5 " +
                           "mousemove " + At(above) + " sleep 0.2 mousemove " + At(on) +
                           " sleep 0.3 click 1")
                      .status,
                  0);
        std::vector<std::string> known{mainWindow};
        known.insert(known.end(), tools.begin(), tools.end());
        const std::string tool = WaitForNewWindow(display, known);
        ASSERT_FALSE(tool.empty()) << "Debug Tools did not open its tool";
        tools.push_back(tool);
    }
    ASSERT_TRUE(clickMain());
    for (const std::string& tool : tools)
    {
        EXPECT_TRUE(display.Above(tool, mainWindow))
            << "a click on the main window put it over "
            << display.Run("xdotool getwindowname " + tool).output;
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    child = -1;
}

} // namespace
