/*
 * Checks that Windows font family names map to fonts Pango can load, and that text laid out by
 * MakeTextLayout wraps the way drawn text does. ResolvedFamily asks Pango which family it really
 * loads for a request. Wrap lays text out at a given width and, for each resulting line, measures
 * how much wider it is than its own characters set alone, which reveals any hyphen added where a
 * word is cut.
 */
#include "platform/win32/text_layout.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

using brvl::win32::MapFontFamily;

namespace
{

// Returns an empty string when no font loads; each Pango object it creates is freed or
// unreferenced before it returns.
std::string ResolvedFamily(const char* requested)
{
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    PangoFontDescription* description = pango_font_description_from_string(requested);
    // Pango sizes are in units of PANGO_SCALE, so this asks for 12 pixels.
    pango_font_description_set_absolute_size(description, 12 * PANGO_SCALE);
    PangoFont* font = pango_font_map_load_font(map, context, description);
    std::string family;
    if (font != nullptr)
    {
        PangoFontDescription* actual = pango_font_describe(font);
        family = pango_font_description_get_family(actual);
        pango_font_description_free(actual);
        g_object_unref(font);
    }
    pango_font_description_free(description);
    g_object_unref(context);
    return family;
}

} // namespace

TEST(TextLayout, FamiliesMapToInstalledFonts)
{
    EXPECT_EQ(MapFontFamily(L"Segoe UI"), "Cantarell");
    EXPECT_EQ(MapFontFamily(L"MS Shell Dlg"), "Cantarell");
    EXPECT_EQ(MapFontFamily(L"Times New Roman"), "Liberation Serif");
    // A family with no mapping falls back to the generic sans-serif.
    EXPECT_EQ(MapFontFamily(L"Wingdings"), "sans-serif");
    EXPECT_EQ(ResolvedFamily("Cantarell"), "Cantarell") << "fonts-cantarell must be installed";
    EXPECT_EQ(ResolvedFamily("Liberation Serif"), "Liberation Serif");
}

namespace
{

// Owns a small image surface and a cairo context on it, giving layouts something to measure
// against; the context is destroyed before the surface it targets.
struct SurfaceAndContext
{
    SurfaceAndContext()
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8)), cr(cairo_create(surface))
    {
    }
    ~SurfaceAndContext()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    cairo_surface_t* surface;
    cairo_t* cr;
};

// The lines of `text` wrapped as drawn text wraps (at words, a word wider than
// the line cut where it must be) into `width` pixels, each with how much
// wider it is set than its own characters laid out alone.
struct WrappedLine
{
    std::string text;
    double widthOverItsCharacters;
};

std::vector<WrappedLine> Wrap(const std::string& text, double width)
{
    SurfaceAndContext target;
    const auto layout =
        brvl::win32::MakeTextLayout(target.cr, text, L"Segoe UI", 13.0, false, false);
    // Pango widths are in PANGO_SCALE units, so the pixel width is scaled up.
    pango_layout_set_width(layout.get(), int(width * PANGO_SCALE));
    // WORD_CHAR breaks between words and, when a single word does not fit the line, inside it.
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    std::vector<WrappedLine> lines;
    for (GSList* item = pango_layout_get_lines_readonly(layout.get()); item != nullptr;
         item = item->next)
    {
        auto* line = static_cast<PangoLayoutLine*>(item->data);
        PangoRectangle logical;
        pango_layout_line_get_extents(line, nullptr, &logical);
        // start_index and length are byte offsets into the UTF-8 text, so they index the
        // std::string directly.
        std::string own = text.substr(size_t(line->start_index), size_t(line->length));
        // Spaces left at a break are dropped so the line compares with its word laid out alone.
        while (!own.empty() && own.back() == ' ')
        {
            own.pop_back();
        }
        const auto alone =
            brvl::win32::MakeTextLayout(target.cr, own, L"Segoe UI", 13.0, false, false);
        lines.push_back({own, double(logical.width) / PANGO_SCALE -
                                  brvl::win32::LogicalExtent(alone.get()).width});
    }
    return lines;
}

double WidthOf(const std::string& text)
{
    SurfaceAndContext target;
    const auto layout =
        brvl::win32::MakeTextLayout(target.cr, text, L"Segoe UI", 13.0, false, false);
    return brvl::win32::LogicalExtent(layout.get()).width;
}

} // namespace

TEST(TextLayout, LinesBreakAtSpacesAndAWordTooLongForItsLineIsCutWithoutAnAddedHyphen)
{
    // Two pixels more than the word fits it alone but not both words, so the break falls at the
    // space.
    const std::vector<WrappedLine> atSpaces = Wrap("Reference Warm", WidthOf("Reference") + 2);
    ASSERT_EQ(atSpaces.size(), 2u);
    EXPECT_EQ(atSpaces[0].text, "Reference");
    EXPECT_EQ(atSpaces[1].text, "Warm");

    const std::vector<WrappedLine> cut = Wrap("Reference", WidthOf("Reference") - 3);
    ASSERT_EQ(cut.size(), 2u) << "a word wider than the line is cut once";
    EXPECT_EQ(cut[0].text + cut[1].text, "Reference");
    for (const WrappedLine& line : cut)
    {
        // Half a pixel allows for rounding; a hyphen glyph would widen the line by more than that.
        EXPECT_LT(line.widthOverItsCharacters, 0.5) << "\"" << line.text << "\" gained a hyphen";
    }
}
