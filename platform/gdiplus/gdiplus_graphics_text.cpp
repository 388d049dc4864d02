// Text of Graphics: plain strings laid out by Pango with the platform's
// padding of 1/6 em at each end of a line.
#include "platform/gdiplus/gdiplus_graphics.h"

#include "base/unicode_text.h"
#include "platform/gdiplus/gdiplus_text_layouts.h"
#include "platform/gdiplus/paint_guard.h"
#include "platform/win32/text_layout.h"

#include <pango/pangocairo.h>

#include <cwchar>
#include <memory>

namespace Gdiplus
{

namespace
{

// The platform pads each line by a sixth of the em on both ends, so layouts
// measured with it keep their spacing.
constexpr double kPaddingEms = 1.0 / 6.0;

// Pango's alignment for a set line width: Center and Far become centre and right, and Near or any
// other value becomes left.
PangoAlignment ToPango(StringAlignment alignment)
{
    switch (alignment)
    {
    case StringAlignmentCenter:
        return PANGO_ALIGN_CENTER;
    case StringAlignmentFar:
        return PANGO_ALIGN_RIGHT;
    default:
        return PANGO_ALIGN_LEFT;
    }
}

// The shift that puts `extent` inside `space`: 0 for Near, half the slack for Center and all of it
// for Far. With space 100 and extent 40 that is 0, 30 or 60. An extent wider than the space gives
// a negative shift.
double AlignOffset(StringAlignment alignment, double space, double extent)
{
    switch (alignment)
    {
    case StringAlignmentCenter:
        return (space - extent) / 2.0;
    case StringAlignmentFar:
        return space - extent;
    default:
        return 0.0;
    }
}

} // namespace

// Drawing and measuring both go through here: a non-null `measured` asks only for the size and
// returns before a brush is needed, otherwise the text is drawn with `brush`. When both `box` and
// `origin` are given, `box` is used.
Status Graphics::LayoutText(const wchar_t* text, int length, const Font* font, const RectF* box,
                            const PointF* origin, const StringFormat* format, const Brush* brush,
                            RectF* measured) const
{
    if (m_cr == nullptr || font == nullptr || (box == nullptr && origin == nullptr))
    {
        return Record(InvalidParameter);
    }
    const double emPx = font->EmPixels(m_dpi);
    if (!std::isfinite(emPx) || emPx <= 0)
    {
        return Record(InvalidParameter); // Pango would read size 0 as "the default size"
    }
    if (box != nullptr && !AllFinite({box->X, box->Y, box->Width, box->Height}))
    {
        return Record(InvalidParameter);
    }
    if (origin != nullptr && !AllFinite({origin->X, origin->Y}))
    {
        return Record(InvalidParameter);
    }
    const StringFormat& fmt = format != nullptr ? *format : *StringFormat::GenericDefault();
    const std::string utf8 = brvl::win32::PlainTextUtf8(text, length);
    const double padding = emPx * kPaddingEms;

    // Empty text never reaches Pango: measuring yields a zero-size rectangle at the box's or
    // origin's corner, and drawing succeeds with nothing drawn, even without a brush.
    if (utf8.empty())
    {
        if (measured != nullptr)
        {
            *measured =
                box != nullptr ? RectF(box->X, box->Y, 0, 0) : RectF(origin->X, origin->Y, 0, 0);
        }
        return Record(Ok);
    }
    // A drawing box without area shows nothing (a measuring box of 0 is unbounded).
    if (measured == nullptr && box != nullptr && (box->Width <= 0 || box->Height <= 0))
    {
        return Record(Ok);
    }

    // Wrapping and ellipsis both need a box with positive width, so a measuring box of width 0
    // lays the text out on unbounded lines.
    const bool wrap =
        (fmt.GetFormatFlags() & StringFormatFlagsNoWrap) == 0 && box != nullptr && box->Width > 0;
    const bool ellipsis =
        fmt.GetTrimming() == StringTrimmingEllipsisCharacter && box != nullptr && box->Width > 0;
    // The line width leaves out the padding at both ends: at 12 px per em the padding is 2 px, so
    // a box 100 px wide gives lines of 96 px, stored as 96 * PANGO_SCALE.
    const double lineWidth = box != nullptr ? box->Width - 2 * padding : 0.0;
    // A box no wider than twice the padding sets no width and falls to the branch below.
    const bool widthSet = (wrap || ellipsis) && lineWidth > 0;
    TextLines lines;
    if (widthSet)
    {
        lines.width = int(lineWidth * PANGO_SCALE);
        lines.alignment = ToPango(fmt.GetAlignment());
        lines.wrapWordChar = true;
        // Ellipsis without wrapping keeps the text in one paragraph, so its line breaks start no
        // new lines.
        if (!wrap)
        {
            lines.singleParagraph = 1;
        }
        if (ellipsis)
        {
            lines.ellipsizeEnd = true;
            // With wrapping as well, the box height bounds the layout, and Pango ellipsizes the
            // last line that fits.
            if (wrap && box->Height > 0)
            {
                lines.height = int(box->Height * PANGO_SCALE);
            }
        }
    }
    else if ((fmt.GetFormatFlags() & StringFormatFlagsNoWrap) != 0 || box == nullptr)
    {
        // With no width set, a NoWrap box keeps one paragraph and text from a point is explicitly
        // several paragraphs. A wrapping box that set no width changes nothing here.
        lines.singleParagraph = box == nullptr ? 0 : 1;
    }
    const TextLayout laid = CachedTextLayout(m_cr, utf8, font->FamilyName(), emPx,
                                             (font->GetStyle() & FontStyleBold) != 0,
                                             (font->GetStyle() & FontStyleItalic) != 0, lines);
    const brvl::win32::TextExtent size{laid.width, laid.height};

    if (measured != nullptr)
    {
        const double x = box != nullptr ? box->X : origin->X;
        const double y = box != nullptr ? box->Y : origin->Y;
        *measured = RectF(REAL(x), REAL(y), REAL(size.width + 2 * padding), REAL(size.height));
        return Record(Ok);
    }
    if (brush == nullptr)
    {
        return Record(InvalidParameter);
    }

    double x;
    double y;
    if (box != nullptr)
    {
        // With a set width Pango aligns each line inside it.
        x = widthSet ? box->X + padding
                     : box->X + padding +
                           AlignOffset(fmt.GetAlignment(), box->Width - 2 * padding, size.width);
        // Vertically the whole box height counts, with no padding: text 20 high centred in a box
        // 50 high starts 15 below the box top.
        y = box->Y + AlignOffset(fmt.GetLineAlignment(), box->Height, size.height);
    }
    else
    {
        // From a point the text runs right of it, around it or left of it.
        const double span = size.width + 2 * padding;
        // The span is the text plus its padding, so Far ends the padded run at the origin. Text 60
        // wide with 2 px padding gives x = X - 62, and the run spans X - 64 to X. Center puts the
        // origin in the run's middle.
        x = origin->X + padding - AlignOffset(fmt.GetAlignment(), span, 0.0);
        // Near hangs the text below the origin, Center centres it on the origin, and Far sets its
        // bottom there.
        y = origin->Y - AlignOffset(fmt.GetLineAlignment(), size.height, 0.0);
    }

    BeginPrimitive();
    cairo_save(m_cr);
    // Only a box clips, and only without NoClip; text from a point is never clipped.
    if (box != nullptr && (fmt.GetFormatFlags() & StringFormatFlagsNoClip) == 0)
    {
        cairo_rectangle(m_cr, box->X, box->Y, box->Width, box->Height);
        cairo_clip(m_cr);
    }
    // A brush that cannot be applied leaves the text undrawn, yet the call still reports Ok.
    if (brush->ApplyTo(m_cr))
    {
        cairo_move_to(m_cr, x, y);
        pango_cairo_show_layout(m_cr, laid.layout);
    }
    cairo_restore(m_cr);
    EndPrimitive();
    return Record(Ok);
}

Status Graphics::DrawString(const wchar_t* text, int length, const Font* font, const RectF& layout,
                            const StringFormat* format, const Brush* brush)
{
    // Checked here as well, so empty text with no brush fails, which LayoutText alone would
    // accept.
    if (brush == nullptr)
    {
        return Record(InvalidParameter);
    }
    return LayoutText(text, length, font, &layout, nullptr, format, brush, nullptr);
}

Status Graphics::DrawString(const wchar_t* text, int length, const Font* font, const PointF& origin,
                            const Brush* brush)
{
    return DrawString(text, length, font, origin, nullptr, brush);
}

Status Graphics::DrawString(const wchar_t* text, int length, const Font* font, const PointF& origin,
                            const StringFormat* format, const Brush* brush)
{
    if (brush == nullptr)
    {
        return Record(InvalidParameter);
    }
    return LayoutText(text, length, font, nullptr, &origin, format, brush, nullptr);
}

Status Graphics::MeasureString(const wchar_t* text, int length, const Font* font,
                               const RectF& layout, const StringFormat* format,
                               RectF* boundingBox) const
{
    // A non-null `boundingBox` is what makes LayoutText measure rather than draw.
    if (boundingBox == nullptr)
    {
        return Record(InvalidParameter);
    }
    return LayoutText(text, length, font, &layout, nullptr, format, nullptr, boundingBox);
}

Status Graphics::MeasureString(const wchar_t* text, int length, const Font* font,
                               const PointF& origin, const StringFormat* format,
                               RectF* boundingBox) const
{
    if (boundingBox == nullptr)
    {
        return Record(InvalidParameter);
    }
    return LayoutText(text, length, font, nullptr, &origin, format, nullptr, boundingBox);
}

Status Graphics::MeasureString(const wchar_t* text, int length, const Font* font,
                               const PointF& origin, RectF* boundingBox) const
{
    return MeasureString(text, length, font, origin, nullptr, boundingBox);
}

} // namespace Gdiplus
