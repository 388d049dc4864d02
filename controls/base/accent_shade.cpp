/*
 * Builds a GDI+ color from a COLORREF accent by passing each red, green and blue channel through
 * ShadeChannel with its own factor.
 */
#include "controls/base/accent_shade.h"

Gdiplus::Color AccentShade(COLORREF accent, BYTE alpha, double red, double green, double blue,
                           ChannelRounding rounding)
{
    // Alpha is used as given, and every channel gets 0.0 as ShadeChannel's third argument and the
    // same rounding mode.
    return Gdiplus::Color(alpha, ShadeChannel(GetRValue(accent), red, 0.0, rounding),
                          ShadeChannel(GetGValue(accent), green, 0.0, rounding),
                          ShadeChannel(GetBValue(accent), blue, 0.0, rounding));
}
