/*
 * Shared helpers for the display tests. A global environment points the toolkit's home and
 * settings at the test output directory. Other helpers pump the message loop until a condition
 * holds, build xdotool command lines, and convert window coordinates to screen coordinates. Input
 * is driven by xdotool commands running on another thread while the test thread dispatches
 * messages. Drawing is judged with cairo, by comparing a screenshot against the picture the window
 * tree composes of itself, or by counting colours in a region.
 */
#include "tests/display/display_test_support.h"

#include "platform/mfc/dc.h"
#include "platform/win32/window_picture.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <cstdlib>
#include <thread>

using namespace brvl::backend;

// All pictures and the tests' shared home directory are written under this directory.
const std::filesystem::path kDisplayOutput = BRVL_TEST_OUTPUT_DIR;

namespace
{

// The toolkit starts once per process and goes at its end. Before it starts,
// it gets a home of its own, so that no test reads or writes the user's
// settings or recent files, its settings stay in memory (no session bus is
// needed), and no accessibility bus is looked for.
class DisplayEnvironment : public ::testing::Environment
{
public:
    // Runs once, before the first test. Every variable is overwritten, so values from the caller's
    // environment never reach the toolkit.
    void SetUp() override
    {
        const std::filesystem::path home = kDisplayOutput / "home";
        std::filesystem::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
        ::setenv("GSETTINGS_BACKEND", "memory", 1);
        ::setenv("NO_AT_BRIDGE", "1", 1);
    }
    void TearDown() override { ShutDownDisplayBackend(); }
};
// The variable only forces registration at static initialisation; googletest keeps the environment
// object and calls its SetUp and TearDown.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);

} // namespace

bool Elapsed(std::chrono::steady_clock::time_point start, std::chrono::milliseconds limit)
{
    return std::chrono::steady_clock::now() - start > limit;
}

// `done` is asked before the limit is checked, so a condition that first holds at the deadline
// still counts as success. Between looks the message loop runs; with a 100 ms poll and a look that
// took 300 ms, the loop runs 300 ms.
bool DispatchUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
                   std::chrono::milliseconds poll)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;)
    {
        const auto look = std::chrono::steady_clock::now();
        if (done())
        {
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (Elapsed(start, limit))
        {
            return false;
        }
        // A costly look (a picture of the screen) leaves the loop at least as
        // long to catch up, or the windows looked at would never be drawn.
        const auto next = now + std::max<std::chrono::steady_clock::duration>(poll, now - look);
        RunMessageLoopUntil([&] { return std::chrono::steady_clock::now() >= next; });
    }
}

bool RunWhileDispatching(const std::string& command, const std::function<bool()>& done,
                         std::chrono::milliseconds limit)
{
    // `status` is written on the runner thread before `finished` is set and is read only after
    // join, so the two threads never touch it at the same time.
    std::atomic<bool> finished{false};
    int status = -1;
    std::thread runner(
        [&]
        {
            status = std::system(command.c_str());
            finished = true;
        });
    // The condition needs the command to have ended as well, so a `done` that holds early still
    // waits for the last xdotool step.
    const bool held = DispatchUntil([&] { return finished && done(); }, limit);
    // Join blocks even after a timeout, until the command itself returns.
    runner.join();
    EXPECT_EQ(status, 0) << command;
    // A condition that comes true after the limit, while the command was still being joined, still
    // counts as success.
    return held || done();
}

void DispatchFor(std::chrono::milliseconds time)
{
    const auto start = std::chrono::steady_clock::now();
    RunMessageLoopUntil([&] { return Elapsed(start, time); });
}

std::string Xdotool(const std::string& arguments)
{
    return "xdotool " + arguments;
}

std::string At(POINT screen)
{
    return std::to_string(screen.x) + " " + std::to_string(screen.y);
}

POINT ScreenOf(const CWnd& wnd, int x, int y)
{
    POINT pt{x, y};
    ::ClientToScreen(wnd.GetSafeHwnd(), &pt);
    return pt;
}

RECT ScreenAreaOf(const CWnd& wnd)
{
    RECT area{};
    ::GetWindowRect(wnd.GetSafeHwnd(), &area);
    return area;
}

// The thread starts at construction and stores the shell's raw status from std::system.
BackgroundCommand::BackgroundCommand(std::string command)
    : m_thread([this, command = std::move(command)] { m_status = std::system(command.c_str()); })
{
}

BackgroundCommand::~BackgroundCommand()
{
    Finish();
}

// Only the first call joins; later calls return the stored status again.
int BackgroundCommand::Finish()
{
    if (m_thread.joinable())
    {
        m_thread.join();
    }
    return m_status;
}

// The title is matched as an anchored pattern, so only a window titled exactly `title` satisfies
// the search. The pointer moves only after the search succeeds.
std::string AnswerBoxAt(const std::string& title, POINT at, const std::string& actions)
{
    return Xdotool("search --sync --onlyvisible --name '^" + title + "$' >/dev/null") + " && " +
           Xdotool("mousemove " + At(at) + " " + actions);
}

int PhotographWhenDrawn(const std::filesystem::path& path, RECT screenArea)
{
    // Between attempts the message loop runs for 50 ms, so windows can paint before the screen is
    // looked at again.
    return brvl::backend::wx_testing::SaveScreenPngOnceDrawn(
        path, screenArea, kBlankColours, kGenerousWait,
        [] { DispatchFor(std::chrono::milliseconds(50)); });
}

std::uint32_t PixelOfPng(const std::filesystem::path& path, POINT at)
{
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    // Every pixel read is masked to 24 bits, so 0xFFFFFFFF marks an unreadable file or a point
    // past the right or bottom edge.
    std::uint32_t rgb = 0xFFFFFFFF;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS &&
        at.x < cairo_image_surface_get_width(image) && at.y < cairo_image_surface_get_height(image))
    {
        cairo_surface_flush(image);
        const auto* row = cairo_image_surface_get_data(image) +
                          static_cast<std::ptrdiff_t>(at.y) * cairo_image_surface_get_stride(image);
        // The mask drops the top byte of cairo's 32-bit pixel and keeps the red, green and blue
        // bytes.
        rgb = reinterpret_cast<const std::uint32_t*>(row)[at.x] & 0xFFFFFF;
    }
    cairo_surface_destroy(image);
    return rgb;
}

// Returns how many pixels in `area` differ from the most common colour there, or -1 if the PNG
// cannot be read. The area is clipped to the image. For example, 100 pixels with 90 of one colour
// give 10.
int PixelsUnlikeTheGround(const std::filesystem::path& path, RECT area)
{
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    int unlike = -1;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_flush(image);
        std::map<std::uint32_t, int> counts;
        const int right = std::min<int>(area.right, cairo_image_surface_get_width(image));
        const int bottom = std::min<int>(area.bottom, cairo_image_surface_get_height(image));
        for (int y = std::max<int>(0, area.top); y < bottom; ++y)
        {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                cairo_image_surface_get_data(image) +
                static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(image));
            for (int x = std::max<int>(0, area.left); x < right; ++x)
            {
                ++counts[row[x] & 0xFFFFFF];
            }
        }
        int all = 0;
        int ground = 0;
        for (const auto& [colour, count] : counts)
        {
            all += count;
            // Only the largest count matters; when two colours tie, either counts as the ground.
            ground = std::max(ground, count);
        }
        unlike = all - ground;
    }
    cairo_surface_destroy(image);
    return unlike;
}

// Compares the picture the window tree composes of itself with the screenshot, pixel by pixel,
// starting at the window's client origin on the screen. A tree pixel outside the screenshot reads
// as 0xFFFFFFFF, which never equals a masked composed pixel, so it counts as unlike. The result is
// -1 when either picture cannot be had.
int PixelsUnlikeTheTree(const std::filesystem::path& shot, const CWnd& topLevel)
{
    WindowPicture tree;
    cairo_surface_t* image = cairo_image_surface_create_from_png(shot.c_str());
    int unlike = -1;
    if (ComposeWindowPicture(topLevel.GetSafeHwnd(), tree) &&
        cairo_surface_status(image) == CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_flush(image);
        const POINT origin = ScreenOf(topLevel, 0, 0);
        const int width = cairo_image_surface_get_width(image);
        const int height = cairo_image_surface_get_height(image);
        const int stride = cairo_image_surface_get_stride(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        unlike = 0;
        for (int y = 0; y < tree.height; ++y)
        {
            for (int x = 0; x < tree.width; ++x)
            {
                const int sx = origin.x + x;
                const int sy = origin.y + y;
                const bool onScreen = sx >= 0 && sy >= 0 && sx < width && sy < height;
                const std::uint32_t shown =
                    onScreen
                        ? reinterpret_cast<const std::uint32_t*>(data + sy * stride)[sx] & 0xFFFFFF
                        : 0xFFFFFFFF;
                const std::uint32_t composed = tree.pixels[y * tree.width + x] & 0xFFFFFF;
                unlike += shown != composed ? 1 : 0;
            }
        }
    }
    cairo_surface_destroy(image);
    return unlike;
}

// A fresh screenshot is taken on each call, and the result is true only when no pixel differs.
bool ScreenShowsTheTree(const std::filesystem::path& shot, const CWnd& topLevel)
{
    return wx_testing::SaveScreenPng(shot) && PixelsUnlikeTheTree(shot, topLevel) == 0;
}

void DisplayTest::SetUp()
{
    // Tests are skipped rather than failed when the display backend cannot be installed.
    if (InstallBackendForDisplay() != BackendKind::Wx)
    {
        GTEST_SKIP() << "no display";
    }
    // An exception thrown by a message handler becomes a non-fatal failure that names the message.
    SetHandlerExceptionHook(
        [](HWND, UINT msg, const std::string& what)
        { ADD_FAILURE() << "handler of " << MessageName(msg) << " threw: " << what; });
}

void DisplayTest::TearDown()
{
    // The hook is removed before the frame is destroyed, so handlers that throw during destruction
    // are not reported through it.
    SetHandlerExceptionHook(nullptr);
    if (::IsWindow(frame.GetSafeHwnd()))
    {
        frame.DestroyWindow();
    }
    DispatchFor(std::chrono::milliseconds(50)); // the native windows go
}

namespace
{

// The window paints its whole client area in one colour.
void PaintSolid(RecordingWnd& wnd, COLORREF color)
{
    // The handler keeps a reference to `wnd`, so the window has to outlive its paint handler; the
    // frame and panel are fixture members.
    wnd.On(WM_PAINT,
           [&wnd, color](WPARAM, LPARAM) -> std::optional<LRESULT>
           {
               CPaintDC dc(&wnd);
               RECT client{};
               wnd.GetClientRect(&client);
               dc.FillSolidRect(&client, color);
               return 0;
           });
}

} // namespace

// Builds a blue frame holding a red panel and a push button with id 100, then waits until the
// screen matches the tree exactly.
void DisplayTest::MakeFrame()
{
    ASSERT_TRUE(frame.CreateTopLevel(RECT{100, 100, 500, 400}, WS_POPUP | WS_VISIBLE));
    ::SetWindowTextW(frame.GetSafeHwnd(), L"BRVL display test");
    ASSERT_TRUE(panel.CreateChild(frame, RECT{10, 10, 210, 160}, 0, CS_DBLCLKS));
    ASSERT_TRUE(button.Create(L"Press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                              RECT{230, 10, 330, 40}, &frame, 100));
    PaintSolid(panel, RGB(220, 30, 30));
    PaintSolid(frame, RGB(30, 60, 200));
    ASSERT_TRUE(DispatchUntil(
        [this] { return ScreenShowsTheTree(kDisplayOutput / "display_frame_shown.png", frame); },
        kGenerousWait, kPictureLook))
        << "the frame never showed on the screen";
}
