/*
 * Turns display text into what the panel displays show: four seven-segment slots with decimal
 * points, their segment bits, and four nixie tube characters. It also gives the dark, lit and hot
 * colours of a panel light. Each result depends only on the arguments.
 */
#include "controls/displays/display_text.h"

#include "controls/base/accent_shade.h"
#include "platform/win32/win_types.h"

#include <algorithm>
#include <cmath>

namespace
{

// One bit per segment; SevenSegmentsOf ORs them into a character's pattern.
constexpr unsigned kA = 1, kB = 2, kC = 4, kD = 8, kE = 16, kF = 32, kG = 64;

// The lit colour is the accent lifted by this on every channel.
constexpr double kBrightLift = 44.0;
// The unlit colour is this share of the accent, rounded.
constexpr double kDarkShare = 0.16;

} // namespace

std::array<DigitSlot, 4> SevenSegmentSlots(std::wstring_view text)
{
    std::array<DigitSlot, 4> slots{};
    int filled = 0;
    for (const wchar_t ch : text)
    {
        // A dot lights the point of the slot before it, and a leading dot is dropped.
        if (ch == L'.')
        {
            if (filled > 0)
            {
                slots[filled - 1].dot = true;
            }
            continue;
        }
        // Only the last four characters stay: "12.345" fills 1, 2 with its dot, 3 and 4, then the
        // 5 shifts the 1 out, leaving 2., 3, 4, 5.
        if (filled == 4)
        {
            std::rotate(slots.begin(), slots.begin() + 1, slots.end());
            filled = 3;
        }
        slots[filled++] = {ch, false};
    }
    // Right alignment: the unfilled positions go in front.
    std::rotate(slots.begin(), slots.begin() + filled, slots.end());
    // For example "7.5" ends as blank, blank, 7. and 5.
    for (int i = 0; i < 4 - filled; ++i)
    {
        slots[i] = {};
    }
    return slots;
}

unsigned SevenSegmentsOf(wchar_t character)
{
    switch (character)
    {
    case L'0':
        return kA | kB | kC | kD | kE | kF;
    case L'1':
        return kB | kC;
    case L'2':
        return kA | kB | kD | kE | kG;
    case L'3':
        return kA | kB | kC | kD | kG;
    case L'4':
        return kB | kC | kF | kG;
    case L'5':
        return kA | kC | kD | kF | kG;
    case L'6':
        return kA | kC | kD | kE | kF | kG;
    case L'7':
        return kA | kB | kC;
    case L'8':
        return kA | kB | kC | kD | kE | kF | kG;
    case L'9':
        return kA | kB | kC | kD | kF | kG;
    case L'-':
        return kG;
    default:
        return 0;
    }
}

std::array<wchar_t, 4> NixieTubes(std::wstring_view text)
{
    std::array<wchar_t, 4> tubes{L' ', L' ', L' ', L' '};
    for (const wchar_t ch : text)
    {
        // Only blanks, minus signs and digits reach a tube. The last four are kept, shifted in
        // from the right, so "5" shows as three blank tubes and a 5.
        if (ch != L' ' && ch != L'-' && !(ch >= L'0' && ch <= L'9'))
        {
            continue;
        }
        std::rotate(tubes.begin(), tubes.begin() + 1, tubes.end());
        tubes[3] = ch;
    }
    return tubes;
}

PanelLightColors PanelLightColorsOf(unsigned long accent, double v)
{
    const BYTE channels[] = {GetRValue(COLORREF(accent)), GetGValue(COLORREF(accent)),
                             GetBValue(COLORREF(accent))};
    // A NaN level counts as 0. Hot goes from bright at level 0 to 72% of the way to white at level
    // 1, so bright 100 at level 1 gives 100 + 111 = 211.
    const double brightness = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
    BYTE dark[3];
    BYTE bright[3];
    BYTE hot[3];
    for (int i = 0; i < 3; ++i)
    {
        dark[i] = ShadeChannel(channels[i], kDarkShare, 0.0, ChannelRounding::Round);
        bright[i] = ShadeChannel(channels[i], 1.0, kBrightLift);
        hot[i] = static_cast<BYTE>(
            std::min(255.0, bright[i] + std::trunc((255 - bright[i]) * 0.72 * brightness)));
    }
    return {
        {dark[0], dark[1], dark[2]}, {bright[0], bright[1], bright[2]}, {hot[0], hot[1], hot[2]}};
}
