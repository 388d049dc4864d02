/*
 * Picks the wxWidgets backend or the headless path at start-up and later tears the toolkit down. A
 * display is assumed only when DISPLAY or WAYLAND_DISPLAY is set and non-empty. The toolkit starts
 * at most once, guarded by g_toolkitUp, and one backend object is made and reused across installs
 * until shutdown. The wx_testing helpers use the toolkit's display connection to read the X11
 * screen for PNGs and pixel samples, and to send native close requests; each one fails when the
 * toolkit is down or the display is not X11.
 */
#include "platform/backend/wx/display_backend.h"

#include "platform/backend/wx/wx_backend.h"
#include "platform/backend/wx/x11_close_request.h"
#include "platform/backend/wx/x11_screen.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_set>

namespace brvl::backend
{

namespace
{

class BrvlWxApp final : public wxApp
{
public:
    bool OnInit() override { return true; }
    // Toolkit assertions and errors go to stderr, never into a box.
    void OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                         const wxChar* msg) override
    {
        std::fprintf(stderr, "BRVL: toolkit assertion %ls:%d %ls: %ls %ls\n",
                     static_cast<const wchar_t*>(wxString(file).wc_str()), line,
                     static_cast<const wchar_t*>(wxString(func).wc_str()),
                     static_cast<const wchar_t*>(wxString(cond).wc_str()),
                     static_cast<const wchar_t*>(wxString(msg).wc_str()));
    }
};

std::unique_ptr<wxui::WxBackend> g_backend;
bool g_toolkitUp = false;

bool HasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

bool StartToolkit()
{
    if (g_toolkitUp)
    {
        return true;
    }
    // Static, so the argument array given to wxEntryStart outlives the call.
    static int argc = 1;
    static char name[] = "brvl";
    static char* argv[] = {name, nullptr};
    // SetActiveTarget returns the previous log target, which is deleted here.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // Set before wxEntryStart, so the toolkit starts with this application object.
    wxApp::SetInstance(new BrvlWxApp);
    if (!wxEntryStart(argc, argv))
    {
        return false;
    }
    if (!wxTheApp->CallOnInit())
    {
        // A failed OnInit undoes wxEntryStart and leaves g_toolkitUp false, so a later call tries
        // again.
        wxEntryCleanup();
        return false;
    }
    // The toolkit set the numeric locale from the environment; numbers are
    // read and written with "." everywhere in the program.
    std::setlocale(LC_NUMERIC, "C");
    // Needed for the PNG saves in SavePixels.
    wxImage::AddHandler(new wxPNGHandler);
    g_toolkitUp = true;
    return true;
}

} // namespace

BackendKind InstallBackendForDisplay(DisplayChoice choice)
{
    // Short-circuit order: a Headless choice never reads the environment or starts the toolkit,
    // and a missing display never starts it.
    if (choice == DisplayChoice::Headless || !HasDisplay() || !StartToolkit())
    {
        InstallBackend(nullptr);
        return BackendKind::Headless;
    }
    if (!g_backend)
    {
        g_backend = std::make_unique<wxui::WxBackend>();
    }
    InstallBackend(g_backend.get());
    return BackendKind::Wx;
}

void ShutDownDisplayBackend()
{
    // The backend is uninstalled before it is destroyed, and the toolkit is cleaned up only after
    // that.
    InstallBackend(nullptr);
    g_backend.reset();
    if (g_toolkitUp)
    {
        wxEntryCleanup();
        g_toolkitUp = false;
    }
}

namespace wx_testing
{

namespace
{

// Read from the server itself: the toolkit keeps the root window's drawing
// surface, and its pixels, once read, are handed out again on every later
// read, so a second picture would show the first one's screen.
bool ReadScreen(wxui::ScreenPixels& screen)
{
    if (!g_toolkitUp)
    {
        return false;
    }
    const wxDisplayInfo display = wxGetDisplayInfo();
    return display.type == wxDisplayX11 && wxui::ReadX11Screen(display.dpy, screen);
}

bool SavePixels(const wxui::ScreenPixels& screen, const std::filesystem::path& path)
{
    // The image is not cleared because the copy fills it, three bytes per pixel.
    wxImage image(screen.width, screen.height, false);
    std::copy(screen.rgb.begin(), screen.rgb.end(), image.GetData());
    return image.SaveFile(wxString(path.wstring()), wxBITMAP_TYPE_PNG);
}

// The pixels of `screen` in `area`, clipped to it, row by row as 0xRRGGBB.
std::vector<std::uint32_t> PixelsIn(const wxui::ScreenPixels& screen, RECT area)
{
    // Clipped to the screen, e.g. area (-10, 5, 50, 20) on a 1920-wide screen gives columns 0 to
    // 49 and rows 5 to 19, 750 pixels; an area wholly off screen gives none.
    const int left = std::max(0, static_cast<int>(area.left));
    const int top = std::max(0, static_cast<int>(area.top));
    const int right = std::min(screen.width, static_cast<int>(area.right));
    const int bottom = std::min(screen.height, static_cast<int>(area.bottom));
    std::vector<std::uint32_t> pixels;
    for (int y = top; y < bottom; ++y)
    {
        // The buffer is row-major RGB, so row y starts at byte (y * width + left) * 3.
        const unsigned char* pixel = screen.rgb.data() + (std::size_t(y) * screen.width + left) * 3;
        for (int x = left; x < right; ++x, pixel += 3)
        {
            pixels.push_back(std::uint32_t(pixel[0]) << 16 | std::uint32_t(pixel[1]) << 8 |
                             pixel[2]);
        }
    }
    return pixels;
}

int DistinctColours(const wxui::ScreenPixels& screen, RECT area)
{
    const std::vector<std::uint32_t> pixels = PixelsIn(screen, area);
    return static_cast<int>(std::unordered_set<std::uint32_t>(pixels.begin(), pixels.end()).size());
}

} // namespace

bool SaveScreenPng(const std::filesystem::path& path)
{
    wxui::ScreenPixels screen;
    return ReadScreen(screen) && SavePixels(screen, path);
}

int SaveScreenPngOnceDrawn(const std::filesystem::path& path, RECT area, int blankColours,
                           std::chrono::milliseconds limit, const std::function<void()>& between)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    wxui::ScreenPixels screen;
    // -1 until a read succeeds; a later failed read keeps the count from the last good one.
    int colours = -1;
    for (;;)
    {
        if (ReadScreen(screen))
        {
            colours = DistinctColours(screen, area);
        }
        // Reading before the deadline test makes at least one attempt even with a zero limit; with
        // blankColours 1, a single-colour area keeps waiting and two colours stop the loop.
        if (colours > blankColours || std::chrono::steady_clock::now() >= deadline)
        {
            break;
        }
        // The caller's callback runs in place of the 50 ms sleep between reads.
        if (between)
        {
            between();
        }
        else
        {
            wxMilliSleep(50);
        }
    }
    // -1 when no read succeeded or the save failed; otherwise the count of the last read.
    return colours >= 0 && SavePixels(screen, path) ? colours : -1;
}

std::vector<std::uint32_t> ScreenPixelsIn(RECT area)
{
    wxui::ScreenPixels screen;
    // A failed read gives an empty vector, the same as an area off screen.
    return ReadScreen(screen) ? PixelsIn(screen, area) : std::vector<std::uint32_t>();
}

bool RequestNativeClose(unsigned long xWindow)
{
    if (!g_toolkitUp)
    {
        return false;
    }
    const wxDisplayInfo display = wxGetDisplayInfo();
    return display.type == wxDisplayX11 && wxui::SendX11CloseRequest(display.dpy, xWindow);
}

} // namespace wx_testing

} // namespace brvl::backend
