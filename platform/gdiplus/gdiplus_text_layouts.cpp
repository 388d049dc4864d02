/*
 * Keeps this thread's Pango layouts between calls, so a string drawn again need not be laid out
 * again. CachedTextLayout gathers every input a layout depends on into a Key, including the
 * context's linear transformation and its target's font options, and searches the list from the
 * front. A hit moves to the front. A miss is built with MakeTextLayout, given its line settings by
 * SetLines, measured and put at the front, and the last entry goes when the list is full. The
 * returned layout pointer stays owned by the list.
 */
#include "platform/gdiplus/gdiplus_text_layouts.h"

#include "platform/win32/text_layout.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Gdiplus
{

namespace
{

struct FontOptionsDeleter
{
    void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};
using FontOptionsPtr = std::unique_ptr<cairo_font_options_t, FontOptionsDeleter>;

// All that a layout depends on: Pango reads the target's font options and the
// linear part of the transformation from the Cairo context.
struct Key
{
    std::string utf8;
    std::wstring family;
    double emPx;
    bool bold;
    bool italic;
    TextLines lines;
    double matrix[4];
    FontOptionsPtr surfaceOptions;

    // Every field must match exactly. Em sizes compare as doubles, so a size off in the last bit
    // is laid out anew.
    bool Matches(const Key& other) const
    {
        return utf8 == other.utf8 && family == other.family && emPx == other.emPx &&
               bold == other.bold && italic == other.italic && lines == other.lines &&
               std::equal(std::begin(matrix), std::end(matrix), std::begin(other.matrix)) &&
               cairo_font_options_equal(surfaceOptions.get(), other.surfaceOptions.get());
    }
};

struct Entry
{
    Key key;
    brvl::win32::LayoutPtr layout;
    brvl::win32::TextExtent extent;
};

// Only fields moved off their defaults are applied, and the alignment only together with a width.
void SetLines(PangoLayout* layout, const TextLines& lines)
{
    if (lines.width >= 0)
    {
        pango_layout_set_width(layout, lines.width);
        pango_layout_set_alignment(layout, lines.alignment);
    }
    if (lines.wrapWordChar)
    {
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    if (lines.singleParagraph >= 0)
    {
        pango_layout_set_single_paragraph_mode(layout, lines.singleParagraph != 0);
    }
    if (lines.ellipsizeEnd)
    {
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    if (lines.height >= 0)
    {
        pango_layout_set_height(layout, lines.height);
    }
}

// Enough for the labels of the windows on screen; the least recently used
// layout goes first. Pango's default font map is per thread, and so is this.
constexpr std::size_t kMaxEntries = 256;

} // namespace

TextLayout CachedTextLayout(cairo_t* cr, const std::string& utf8, const std::wstring& family,
                            double emPx, bool bold, bool italic, const TextLines& lines)
{
    thread_local std::vector<std::unique_ptr<Entry>> entries;
    cairo_matrix_t matrix;
    // Translation is left out of the key, so the same text drawn elsewhere reuses its layout.
    cairo_get_matrix(cr, &matrix);
    Key key{utf8,
            family,
            emPx,
            bold,
            italic,
            lines,
            {matrix.xx, matrix.yx, matrix.xy, matrix.yy},
            FontOptionsPtr(cairo_font_options_create())};
    cairo_surface_get_font_options(cairo_get_target(cr), key.surfaceOptions.get());
    const auto found =
        std::find_if(entries.begin(), entries.end(),
                     [&](const std::unique_ptr<Entry>& entry) { return entry->key.Matches(key); });
    if (found != entries.end())
    {
        // Moves the hit to the front and every entry before it back one place, so the order is by
        // recency.
        std::rotate(entries.begin(), found, found + 1);
    }
    else
    {
        brvl::win32::LayoutPtr layout =
            brvl::win32::MakeTextLayout(cr, utf8, family, emPx, bold, italic);
        SetLines(layout.get(), lines);
        const brvl::win32::TextExtent extent = brvl::win32::LogicalExtent(layout.get());
        // The back entry is the least recently used. Destroying it frees its layout, so a pointer
        // returned for it earlier is no longer good.
        if (entries.size() == kMaxEntries)
        {
            entries.pop_back();
        }
        entries.insert(entries.begin(),
                       std::make_unique<Entry>(Entry{std::move(key), std::move(layout), extent}));
    }
    const Entry& entry = *entries.front();
    return {entry.layout.get(), entry.extent.width, entry.extent.height};
}

} // namespace Gdiplus
