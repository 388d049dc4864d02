#pragma once

#include "platform/gdiplus/gdiplus.h"

#include <algorithm>
#include <cmath>

// How a scaled channel becomes a whole value again.
enum class ChannelRounding
{
    Truncate,
    Round, // halves away from zero
};

// The one colour routine every painter shades, lifts and mixes with: the
// channel as `channel · scale + offset`, made whole by `rounding` and held to
// [0, 255]. Real is the precision the picture was designed in (float or
// double); the same sum in another precision can land on another whole value.
template <typename Real>
BYTE ShadeChannel(BYTE channel, Real scale, Real offset,
                  ChannelRounding rounding = ChannelRounding::Truncate)
{
    const Real shaded = scale * static_cast<Real>(channel) + offset;
    const Real whole = rounding == ChannelRounding::Round ? std::round(shaded) : std::trunc(shaded);
    // Held before the cast: a NaN or out-of-range result would not fit a byte.
    return whole > Real(0) ? static_cast<BYTE>(std::min(whole, Real(255))) : BYTE(0);
}

// Every channel shaded by the same scale, each with its own offset.
template <typename Real>
COLORREF ShadeColor(COLORREF colour, Real scale, Real offsetRed, Real offsetGreen, Real offsetBlue,
                    ChannelRounding rounding = ChannelRounding::Truncate)
{
    return RGB(ShadeChannel(GetRValue(colour), scale, offsetRed, rounding),
               ShadeChannel(GetGValue(colour), scale, offsetGreen, rounding),
               ShadeChannel(GetBValue(colour), scale, offsetBlue, rounding));
}

// mix(c, x, t): channel by channel c (1 - t) + x t, in single precision and
// truncated, the mix the cards of the chain strip and the add-on browser use.
inline COLORREF MixColor(COLORREF colour, COLORREF toward, float t)
{
    const auto part = [t](BYTE to) { return float(to) * t; };
    return ShadeColor(colour, 1.0f - t, part(GetRValue(toward)), part(GetGValue(toward)),
                      part(GetBValue(toward)));
}

inline constexpr COLORREF kMixWhite = RGB(255, 255, 255);

// `colour`'s red, green and blue with another alpha.
constexpr Gdiplus::ARGB WithAlpha(Gdiplus::ARGB colour, unsigned alpha)
{
    return (Gdiplus::ARGB(alpha & 0xFF) << 24) | (colour & 0x00FFFFFF);
}

// A lit or shaded variant of a control's accent: each channel scaled by its
// factor, made whole and held to [0, 255], with an alpha of the caller's own.
Gdiplus::Color AccentShade(COLORREF accent, BYTE alpha, double red, double green, double blue,
                           ChannelRounding rounding = ChannelRounding::Truncate);

// The same factor on all three channels.
inline Gdiplus::Color AccentShade(COLORREF accent, BYTE alpha, double factor,
                                  ChannelRounding rounding = ChannelRounding::Truncate)
{
    return AccentShade(accent, alpha, factor, factor, factor, rounding);
}

// The accent scaled and lifted by the same amounts on every channel,
// truncated, with an alpha of the caller's own.
inline Gdiplus::Color AccentLift(COLORREF accent, BYTE alpha, double factor, double offset)
{
    const COLORREF lifted = ShadeColor(accent, factor, offset, offset, offset);
    return Gdiplus::Color(alpha, GetRValue(lifted), GetGValue(lifted), GetBValue(lifted));
}
