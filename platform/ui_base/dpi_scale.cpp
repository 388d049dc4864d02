#include "platform/ui_base/dpi_scale.h"

#include <cmath>

namespace brvl::ui
{

namespace
{

// value x dpi / perInch, rounded half away from zero as MulDiv rounds. The
// quotient of two integers is never within a double's error of a half it
// does not reach, so rounding the double rounds the exact quotient.
int Rescale(int value, UINT dpi, int perInch)
{
    return static_cast<int>(std::lround(static_cast<double>(value) * dpi / perInch));
}

} // namespace

int ScaleForDpi(int length96, UINT dpi)
{
    return Rescale(length96, dpi, static_cast<int>(kDesignDpi));
}

int PointsToPixels(int points, UINT dpi)
{
    constexpr int kPointsPerInch = 72;
    return Rescale(points, dpi, kPointsPerInch);
}

} // namespace brvl::ui
