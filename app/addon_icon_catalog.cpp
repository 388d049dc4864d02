/*
 * Lays out and paints a grid of add-on cards, one per registry id. AddonIconCatalogStateFor
 * collects the ids. AddonIconCatalogCardOrigins places cards row by row at fixed pitches below a
 * title band, and stops at the first card that would cross the bottom. DrawAddonIconCatalog paints
 * the title, then each placed card: a rounded fill and edge, the id's glyph, a black label band
 * and the id text. PaintAddonIconCatalog wraps a device context in GDI+ and sets its smoothing and
 * text modes before drawing.
 */
#include "app/addon_icon_catalog.h"

#include "base/unicode_text.h"
#include "controls/base/painting_helpers.h"
#include "pages/addon_glyphs.h"
#include "platform/gdiplus/gdiplus.h"
#include "registry/addon_registry.h"

#include <algorithm>

namespace
{

constexpr float kCardCornerRadius = 4.0f; // quarter arcs of 8 x 8 px
constexpr float kGlyphInsetX = 19.0f;
constexpr float kGlyphInsetY = 6.0f;
constexpr float kGlyphSize = 72.0f;
constexpr COLORREF kGlyphColour = 0x4E9AE8;
constexpr Gdiplus::ARGB kTitleText = 0xFFECE7DD;
constexpr Gdiplus::ARGB kCard = 0xFF181A1E;
constexpr Gdiplus::ARGB kCardEdge = 0x3CFFFFFF;
constexpr Gdiplus::ARGB kLabelBand = 0xFF000000;
constexpr Gdiplus::ARGB kLabelText = 0xC8C8C4BC;

} // namespace

int AddonIconCatalogColumns(const RECT& rect)
{
    // The +8 counts the last column's gap as spare, so a width of 228 gives (228 + 8) / 118 = 2
    // columns.
    return std::max(1, (rect.right - rect.left + 8) / kCatalogColumnPitch);
}

std::vector<POINT> AddonIconCatalogCardOrigins(const RECT& rect, std::size_t count)
{
    const int columns = AddonIconCatalogColumns(rect);
    std::vector<POINT> origins;
    for (std::size_t i = 0; i < count; ++i)
    {
        const int column = static_cast<int>(i % static_cast<std::size_t>(columns));
        const int row = static_cast<int>(i / static_cast<std::size_t>(columns));
        const POINT origin{rect.left + column * kCatalogColumnPitch,
                           rect.top + kCatalogTitleHeight + row * kCatalogRowPitch};
        // Rows only grow, so once a card overflows every later card does too, and the loop stops
        // instead of skipping.
        if (origin.y + kCatalogCardHeight > rect.bottom)
        {
            break;
        }
        origins.push_back(origin);
    }
    return origins;
}

std::wstring AddonIconCatalogTitle(std::size_t count)
{
    return L"Addon Icon Catalog (" + std::to_wstring(count) + L" addons)";
}

AddonIconCatalogState AddonIconCatalogStateFor(const RECT& rect)
{
    AddonIconCatalogState state;
    state.rect = rect;
    for (const ProcessorDescriptor& descriptor : GetProcessorDescriptors())
    {
        state.ids.push_back(descriptor.id);
    }
    return state;
}

void DrawAddonIconCatalog(Gdiplus::Graphics& graphics, const AddonIconCatalogState& state)
{
    using namespace Gdiplus;
    // With no ids, even the title is skipped.
    if (state.ids.empty())
    {
        return;
    }
    const RECT& r = state.rect;

    const Font titleFont(L"Segoe UI", 13.0f, FontStyleBold, UnitPixel);
    const SolidBrush titleBrush{Color(kTitleText)};
    const std::wstring title = AddonIconCatalogTitle(state.ids.size());
    // The title gets a 22 px band inside the 28 px kCatalogTitleHeight above the first row.
    graphics.DrawString(title.c_str(), -1, &titleFont,
                        RectF(static_cast<REAL>(r.left), static_cast<REAL>(r.top),
                              static_cast<REAL>(r.right - r.left), 22.0f),
                        nullptr, &titleBrush);

    const SolidBrush cardBrush{Color(kCard)};
    const Pen cardPen(Color(kCardEdge), 0.75f);
    const SolidBrush bandBrush{Color(kLabelBand)};
    const Font labelFont(L"Segoe UI", 8.5f, FontStyleBold, UnitPixel);
    const SolidBrush labelBrush{Color(kLabelText)};
    StringFormat labelFormat;
    labelFormat.SetAlignment(StringAlignmentCenter);
    labelFormat.SetLineAlignment(StringAlignmentNear);
    labelFormat.SetTrimming(StringTrimmingEllipsisCharacter);

    // A short rectangle yields fewer origins than ids, while the title still counts every id.
    const std::vector<POINT> origins = AddonIconCatalogCardOrigins(r, state.ids.size());
    for (std::size_t i = 0; i < origins.size(); ++i)
    {
        const auto x = static_cast<REAL>(origins[i].x);
        const auto y = static_cast<REAL>(origins[i].y);
        GraphicsPath card;
        AddRoundedRectFigure(card, x, y, kCatalogCardWidth, kCatalogCardHeight, kCardCornerRadius);
        graphics.FillPath(&cardBrush, &card);
        graphics.DrawPath(&cardPen, &card);

        DrawAddonGlyph(graphics, AddonGlyphForId(state.ids[i]),
                       RectF(x + kGlyphInsetX, y + kGlyphInsetY, kGlyphSize, kGlyphSize),
                       kGlyphColour);

        // The band sits 90 px down the 120 px card, with 4 px left on each side of the 110 px
        // width.
        graphics.FillRectangle(&bandBrush, x + 4, y + 90, 102.0f, 26.0f);
        const std::wstring label = Utf8ToWide(state.ids[i]);
        // The label starts 3 px into the band, centred, and is trimmed with an ellipsis when too
        // long.
        graphics.DrawString(label.c_str(), -1, &labelFont,
                            RectF(x, y + 93, static_cast<REAL>(kCatalogCardWidth), 26.0f),
                            &labelFormat, &labelBrush);
    }
}

void PaintAddonIconCatalog(CDC& dc, const RECT& rect)
{
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHighQuality);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    DrawAddonIconCatalog(graphics, AddonIconCatalogStateFor(rect));
}
