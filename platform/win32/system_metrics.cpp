/*
 * Answers system metric and parameter queries from the backend's screen and work area, the stored
 * DPI and fixed values, and spreads DPI and setting changes to windows. ChangeDpi stores the DPI
 * that GetDpiForWindow and the menu font height read, then sends WM_DPICHANGED to each top-level
 * and, depth first, to all its descendants. BroadcastSettingChange reaches top-levels only.
 */
#include "platform/win32/backend_bridge.h"
#include "platform/win32/backend_seam.h"
#include "platform/win32/window_system.h"

#include <cwchar>

namespace brvl::win32
{

namespace
{

void SendDpiChangeDown(HWND hwnd, UINT dpi, RECT* suggested)
{
    // Every descendant receives the top-level's window rectangle as the suggested rectangle. A
    // handler that changes it changes what the windows after it see.
    Dispatch(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(suggested));
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w)
    {
        return;
    }
    // A copy, because a handler may add or remove children.
    const std::vector<HWND> children = w->children;
    for (HWND child : children)
    {
        SendDpiChangeDown(child, dpi, suggested);
    }
}

} // namespace

void ChangeDpi(UINT dpi)
{
    WindowSystem& system = WindowSystem::Instance();
    // Zero or an unchanged DPI sends nothing.
    if (dpi == 0 || dpi == system.dpi)
    {
        return;
    }
    system.dpi = dpi;
    // Decision: every descendant hears it too (Windows tells children otherwise).
    for (HWND top : std::vector<HWND>(system.topLevels))
    {
        RECT suggested{};
        GetWindowRect(top, &suggested);
        SendDpiChangeDown(top, dpi, &suggested);
    }
}

void BroadcastSettingChange()
{
    for (HWND top : std::vector<HWND>(WindowSystem::Instance().topLevels))
    {
        Dispatch(top, WM_SETTINGCHANGE, 0, 0);
    }
}

} // namespace brvl::win32

using namespace brvl::win32;

UINT GetDoubleClickTime()
{
    return kDoubleClickTimeMs;
}

UINT GetDpiForWindow(HWND)
{
    return WindowSystem::Instance().dpi;
}

int GetSystemMetrics(int index)
{
    const RECT screen = brvl::backend::CurrentBackend().ScreenRect();
    switch (index)
    {
    case SM_CXSCREEN:
        return screen.right - screen.left;
    case SM_CYSCREEN:
        return screen.bottom - screen.top;
    case SM_CXBORDER:
        return 1;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return kDoubleClickBox;
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    default:
        // Any index not listed answers 0.
        return 0;
    }
}

BOOL SystemParametersInfoW(UINT action, UINT, void* param, UINT)
{
    // The work area is written without any size check.
    if (action == SPI_GETWORKAREA && param != nullptr)
    {
        *static_cast<RECT*>(param) = brvl::backend::CurrentBackend().WorkArea();
        return TRUE;
    }
    auto* metrics = static_cast<NONCLIENTMETRICSW*>(param);
    if (action != SPI_GETNONCLIENTMETRICS || metrics == nullptr ||
        metrics->cbSize < sizeof(NONCLIENTMETRICSW))
    {
        return FALSE;
    }
    *metrics = NONCLIENTMETRICSW{};
    metrics->cbSize = sizeof(NONCLIENTMETRICSW);
    LOGFONTW& menu = metrics->lfMenuFont;
    // 9 pt at the screen's DPI, as Windows answers; the stand-in stays below
    // the program's own DPI helper.
    constexpr int kPointsPerInch = 72;
    // A negative height gives the character height. At 96 DPI, MulDiv(9, 96, 72) is 12, so
    // lfHeight is -12; at 144 DPI it is -18.
    menu.lfHeight = -MulDiv(9, static_cast<int>(WindowSystem::Instance().dpi), kPointsPerInch);
    menu.lfWeight = FW_NORMAL;
    menu.lfCharSet = DEFAULT_CHARSET;
    // The structure was zeroed and the copy stops one short of LF_FACESIZE, so the face name stays
    // terminated.
    std::wcsncpy(menu.lfFaceName, L"Segoe UI", LF_FACESIZE - 1);
    return TRUE;
}
