/*
 * Turns lengths designed at 96 DPI, and point sizes, into pixels through MulDiv; for example, at
 * 144 DPI, 12 points give 12 × 144 / 72 = 24.
 */
#include "platform/win32/dpi_scale.h"

#include "platform/win32/window_api.h"

namespace brvl::win32
{

int ScaleForDpi(int length96, UINT dpi)
{
    return MulDiv(length96, static_cast<int>(dpi), static_cast<int>(kDesignDpi));
}

int PointsToPixels(int points, UINT dpi)
{
    constexpr int kPointsPerInch = 72;
    return MulDiv(points, static_cast<int>(dpi), kPointsPerInch);
}

int ScaleForWindow(int length96, HWND hwnd)
{
    return ScaleForDpi(length96, ::GetDpiForWindow(hwnd));
}

} // namespace brvl::win32
