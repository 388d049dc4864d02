/*
 * Looks up the colour of a chain position by exact, case-sensitive comparison of its name against
 * a fixed table, returning kOtherPositionColor for any name not listed.
 */
#include "pages/chain_position_color.h"

namespace
{

constexpr COLORREF kOtherPositionColor = 0x808080;

} // namespace

COLORREF ChainPositionColor(std::string_view position)
{
    static constexpr struct
    {
        std::string_view name;
        COLORREF colour;
    } kColours[] = {
        {"PREMATCH", 0x4874C8},      {"match", 0xD0964A},
        {"POSTMATCHTONE", 0xD2645E}, {"POSTMATCHDYNAMICS", 0xCC5484},
        {"STEREOIMAGE", 0x9A48BC},   {"PRELIMITER", 0x3B3FA5},
        {"stage4", 0x80BE48},
    };
    for (const auto& entry : kColours)
    {
        if (entry.name == position)
        {
            return entry.colour;
        }
    }
    return kOtherPositionColor;
}
