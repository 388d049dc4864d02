/*
 * Turns per-band stereo widths into a vertical column of glowing ellipses and paints them. The
 * lowest band is at the bottom, and each ellipse's size and warmth grow with its band's width in
 * 0..1. LayOutStereoBloom works out centres, radii and colours and returns nothing when the area
 * is too small. PaintStereoBloom takes that layout and draws, in this order: a spine down the
 * middle, connectors between centres, then for each band an outer and an inner glow, two rings, a
 * core dot, the band name at the left and its percentage at the right. FillGlow and DrawRing are
 * the drawing helpers it uses.
 */
#include "profiles/stereo_bloom_painter.h"

#include "controls/base/control_text.h"
#include "controls/base/painting_helpers.h"
#include "profiles/profile_graph_look.h"
#include "profiles/stereo_bands.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace
{

using Gdiplus::REAL;

// An area narrower or shorter than this many pixels gets no bands, so the bloom is not drawn at
// all.
constexpr int kLeastExtent = 60;
// The colour every band moves towards as it widens, and how far at full width.
constexpr float kWarmWhite[3] = {255.0f, 244.0f, 220.0f};
constexpr float kWarmthAtFullWidth = 0.18f;

constexpr Gdiplus::ARGB kSpineTop = 0x16FFFFFF;
constexpr Gdiplus::ARGB kSpineBottom = 0x08FFFFFF;
constexpr Gdiplus::ARGB kConnector = 0x10FFFFFF;
constexpr Gdiplus::ARGB kInnerGlowCentre = 0x98FFF8DC;
constexpr Gdiplus::ARGB kCore = 0xEEFFF8DC;
constexpr Gdiplus::ARGB kNameText = 0xFFB8BEC6;
constexpr Gdiplus::ARGB kValueText = 0xFFB6BCC4;

// An ellipse about `centre` filled from `centreColour` to `surroundColour` at its outline.
void FillGlow(Gdiplus::Graphics& graphics, Gdiplus::PointF centre, REAL radiusX, REAL radiusY,
              Gdiplus::Color centreColour, Gdiplus::Color surroundColour)
{
    Gdiplus::GraphicsPath ellipse;
    // The bounding box spans twice each radius about the centre, so the gradient fades from the
    // centre out to exactly the ellipse's outline.
    ellipse.AddEllipse(centre.X - radiusX, centre.Y - radiusY, 2 * radiusX, 2 * radiusY);
    Gdiplus::PathGradientBrush glow(&ellipse);
    glow.SetCenterPoint(centre);
    glow.SetCenterColor(centreColour);
    // One surround colour is given for the whole outline; the brush takes the count by pointer.
    int count = 1;
    glow.SetSurroundColors(&surroundColour, &count);
    graphics.FillPath(&glow, &ellipse);
}

void DrawRing(Gdiplus::Graphics& graphics, const BloomBand& band, REAL scale, BYTE alpha)
{
    const Gdiplus::Pen ring(Gdiplus::ColorFromRef(band.color, alpha), 1.0f);
    const REAL rx = band.radiusX * scale;
    const REAL ry = band.radiusY * scale;
    graphics.DrawEllipse(&ring, band.centre.X - rx, band.centre.Y - ry, 2 * rx, 2 * ry);
}

} // namespace

std::vector<BloomBand> LayOutStereoBloom(const RECT& area, std::span<const double> widths)
{
    std::vector<BloomBand> bands;
    const int areaWidth = area.right - area.left;
    const int areaHeight = area.bottom - area.top;
    if (widths.empty() || areaWidth < kLeastExtent || areaHeight < kLeastExtent)
    {
        return bands;
    }
    const int centreX = (area.left + area.right) / 2;
    // The pitch is based on the full number of widths: with 4 widths and a height of 240, the
    // pitch is 60, so band 0 is centred 30 px above the bottom and band 1 is centred 90 px above
    // it.
    const int rowPitch = areaHeight / static_cast<int>(widths.size());
    const std::size_t count = std::min(widths.size(), kStereoBandCount);
    for (std::size_t i = 0; i < count; ++i)
    {
        // NaN and infinities become 0, and other values are clamped to 0..1, so every band still
        // gets a finite size.
        const double w = !std::isfinite(widths[i]) ? 0.0 : std::clamp(widths[i], 0.0, 1.0);
        const float warmth = kWarmthAtFullWidth * static_cast<float>(w);
        BloomBand band;
        band.width = w;
        band.centre = Gdiplus::PointF(
            REAL(centreX), REAL(area.bottom - (static_cast<double>(i) + 0.5) * rowPitch));
        // The radius grows linearly with width: for an area 200 px wide, w = 0 gives 0.0936 × 200
        // ≈ 18.7 px and w = 1 gives 0.3156 × 200 ≈ 63.1 px.
        band.radiusX = REAL((1.85 * w + 0.78) * 0.12 * areaWidth);
        band.radiusY = REAL((1.45 * w + 0.8) * 0.055 * areaHeight);
        // At full width ShadeColor receives 0.82 and the warm white scaled by 0.18, which is 45.9,
        // 43.92 and 39.6; at zero width it receives 1 and zeros.
        band.color = ShadeColor(kStereoBands[i].baseColor, 1.0f - warmth, kWarmWhite[0] * warmth,
                                kWarmWhite[1] * warmth, kWarmWhite[2] * warmth);
        bands.push_back(band);
    }
    return bands;
}

CString BloomValueText(double width)
{
    wchar_t text[16];
    // The format rounds to a whole percent, so 0.456 prints as 46%.
    std::swprintf(text, std::size(text), L"%.0f%%", width * 100.0);
    return CString(text);
}

void PaintStereoBloom(Gdiplus::Graphics& graphics, const RECT& area, std::span<const double> widths,
                      BloomValueBox valueBox)
{
    const std::vector<BloomBand> bands = LayOutStereoBloom(area, widths);
    if (bands.empty())
    {
        return;
    }
    // Every band shares the same centre X, so the first band's X is where the spine goes.
    const REAL centreX = bands.front().centre.X;
    const Gdiplus::LinearGradientBrush spineBrush(
        Gdiplus::PointF(centreX, REAL(area.top)), Gdiplus::PointF(centreX, REAL(area.bottom)),
        Gdiplus::Color(kSpineTop), Gdiplus::Color(kSpineBottom));
    const Gdiplus::Pen spine(&spineBrush, 1.0f);
    graphics.DrawLine(&spine, centreX, REAL(area.top), centreX, REAL(area.bottom));

    const RoundCapPen connector(Gdiplus::Color(kConnector), 2.0);
    // The connectors are drawn before the glows so that the glows cover them at each centre.
    for (std::size_t i = 0; i + 1 < bands.size(); ++i)
    {
        graphics.DrawLine(&connector, bands[i].centre, bands[i + 1].centre);
    }

    for (std::size_t i = 0; i < bands.size(); ++i)
    {
        const BloomBand& band = bands[i];
        const Gdiplus::PointF c = band.centre;
        // The outer glow reaches beyond the band's radii (1.5 and 1.44 times) and fades to fully
        // transparent at its edge.
        FillGlow(graphics, c, 1.5f * band.radiusX, 1.44f * band.radiusY,
                 Gdiplus::ColorFromRef(band.color, 0x8A), Gdiplus::ColorFromRef(band.color, 0));
        FillGlow(graphics, c, 0.6f * band.radiusX, 0.56f * band.radiusY,
                 Gdiplus::Color(kInnerGlowCentre), Gdiplus::ColorFromRef(band.color, 0x06));
        DrawRing(graphics, band, 0.74f, 0x2E);
        DrawRing(graphics, band, 1.12f, 0x1E);
        const Gdiplus::SolidBrush core{Gdiplus::Color(kCore)};
        graphics.FillEllipse(&core, c.X - 5, c.Y - 5, 10.0f, 10.0f);
        // The name is taken from kStereoBands at the same index used in the layout, which stops
        // below kStereoBandCount, so the index is in range.
        DrawControlText(graphics, kStereoBands[i].name, {8.5f}, kNameText,
                        Gdiplus::RectF(REAL(area.left - 4), c.Y - 7, 58, 14),
                        Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentNear);
        DrawControlText(graphics, BloomValueText(band.width).GetString(), {8.0f}, kValueText,
                        Gdiplus::RectF(REAL(area.right - valueBox.rightInset), c.Y - 6,
                                       REAL(valueBox.width), 12),
                        Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentNear);
    }
}
