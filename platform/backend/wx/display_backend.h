#pragma once

#include "platform/win32/win_types.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace brvl::backend
{

enum class DisplayChoice
{
    Automatic, // the display when there is one, else headless
    Headless,  // never touch a display (tests that must not show windows)
};

enum class BackendKind
{
    Headless,
    Wx,
};

// Chooses the backend at start-up: wxWidgets on GTK when DISPLAY or
// WAYLAND_DISPLAY is set and the toolkit starts, the headless one otherwise
// or when asked. Installs it and says which one is in use. The numeric
// locale is "C" again afterwards (the toolkit sets it from the environment).
BackendKind InstallBackendForDisplay(DisplayChoice choice = DisplayChoice::Automatic);

// Closes every native window and shuts the toolkit down; the headless backend
// is in use again. Call at program end on the interface thread.
void ShutDownDisplayBackend();

// For tests of the display backend.
namespace wx_testing
{

// Hands `paths` to the drop target of `topLevel`'s native window as the
// desktop would, at client point `client`; false without such a window.
bool DropThroughNativeTarget(HWND topLevel, POINT client, const std::vector<std::wstring>& paths);

// Another client takes the pointer grab of `topLevel`'s native window, as
// the toolkit reports it; false without such a window.
bool TakeNativePointerGrab(HWND topLevel);

// Hands `topLevel`'s native window a left-button release at client point
// `client` as the toolkit reports it, with no motion before it however far
// the pointer was last seen; false without such a window.
bool ReleaseThroughNativeCanvas(HWND topLevel, POINT client);

// Shows a small native window, titled "BRVL drag source", `side` pixels
// square at screen point `at`, that offers `paths` by the desktop's
// drag-and-drop protocol when pressed, as a file manager does; false without
// the toolkit or while one is shown. NativeDragEnded says whether a drag from
// it has ended (dropped or refused); CloseNativeDragSource takes it away.
bool ShowNativeDragSource(POINT at, int side, const std::vector<std::wstring>& paths);
bool NativeDragEnded();
void CloseNativeDragSource();

// Writes what the display shows at this moment (the root window, read from
// the X server on each call) as a PNG; false without an X display.
bool SaveScreenPng(const std::filesystem::path& path);

// Takes a picture of the screen once `area` (screen pixels) shows more than
// `blankColours` distinct colours, looking again until `limit` has passed and
// calling `between` between looks (to let the caller's own windows paint),
// and writes it as a PNG. Gives the colours the saved picture shows in
// `area`, or -1 when no picture could be taken or written.
int SaveScreenPngOnceDrawn(const std::filesystem::path& path, RECT area, int blankColours,
                           std::chrono::milliseconds limit,
                           const std::function<void()>& between = {});

// What the display shows in `area` (screen pixels, clipped to the screen) at
// this moment, row by row as 0xRRGGBB; empty without an X display.
std::vector<std::uint32_t> ScreenPixelsIn(RECT area);

// Asks the X window `xWindow` of any client to close, as a window manager
// does when its close box is pressed; false without an X display.
bool RequestNativeClose(unsigned long xWindow);

} // namespace wx_testing

} // namespace brvl::backend
