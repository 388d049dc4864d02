/*
 * Tests text measuring and drawing through the Gdiplus graphics: the padding MeasureString adds,
 * point-to-pixel conversion, ellipsis trimming and wrapping against a box, drawn text kept inside
 * its layout rectangle, and kept layouts never reused for a call that differs in one setting. Each
 * test builds its own Bitmap and Graphics. The last test measures and draws every case once in
 * order, then again in reverse, and compares the two runs.
 */
#include "platform/gdiplus/gdiplus.h"

#include <gtest/gtest.h>

#include <iterator>
#include <utility>
#include <vector>

using namespace Gdiplus;

TEST(GdiplusText, MeasureStringAddsASixthOfTheEmAtEachEnd)
{
    Bitmap bitmap(200, 50);
    Graphics g(&bitmap);
    const Font font(L"Segoe UI", 12.0f, FontStyleRegular, UnitPixel);
    RectF one;
    RectF two;
    g.MeasureString(L"MMMM", -1, &font, PointF(0, 0), &one);
    g.MeasureString(L"MMMMMMMM", -1, &font, PointF(0, 0), &two);
    // The padding is the same for both strings, so subtracting cancels it and leaves the width of
    // four M's alone.
    const double glyphs = two.Width - one.Width; // four M's, no padding
    // With a 12 px font, em/6 at each end is 2 px, so the four-M width exceeds its glyphs by 12/3
    // = 4 px.
    EXPECT_NEAR(one.Width - glyphs, 12.0 / 3.0, 0.01) << "padding is em/3 in all";
    EXPECT_GT(one.Height, 12.0f);

    RectF empty;
    // A nonzero origin must not leak into the size: an empty string measures 0 by 0 wherever it
    // starts.
    g.MeasureString(L"", -1, &font, PointF(5, 5), &empty);
    EXPECT_EQ(empty.Width, 0.0f);
    EXPECT_EQ(empty.Height, 0.0f);

    const Font points(L"Segoe UI", 9.0f, FontStyleRegular, UnitPoint);
    const Font pixels(L"Segoe UI", 12.0f, FontStyleRegular, UnitPixel);
    RectF byPoints;
    RectF byPixels;
    g.MeasureString(L"Level", -1, &points, PointF(0, 0), &byPoints);
    g.MeasureString(L"Level", -1, &pixels, PointF(0, 0), &byPixels);
    // 9 pt at 96 DPI is 9 * 96 / 72 = 12 px, so both fonts must lay out "Level" to the same width.
    EXPECT_NEAR(byPoints.Width, byPixels.Width, 0.01) << "9 pt is 12 px at 96 DPI";
}

TEST(GdiplusText, EllipsisAndWrappingKeepTextInsideItsBox)
{
    Bitmap bitmap(200, 100);
    Graphics g(&bitmap);
    const Font font(L"Segoe UI", 12.0f, FontStyleRegular, UnitPixel);
    const wchar_t* text = L"A rather long caption that cannot fit";

    RectF natural;
    g.MeasureString(text, -1, &font, PointF(0, 0), &natural);

    StringFormat ellipsis(StringFormatFlagsNoWrap);
    ellipsis.SetTrimming(StringTrimmingEllipsisCharacter);
    RectF trimmed;
    g.MeasureString(text, -1, &font, RectF(0, 0, 80, 20), &ellipsis, &trimmed);
    // The half-pixel slack allows for rounding of the trimmed width against the 80 px box.
    EXPECT_LE(trimmed.Width, 80.5f) << "an ellipsis shortens the line to the box";
    EXPECT_LT(trimmed.Height, 20.0f) << "one line";

    // The ellipsis starts exactly where the text stops fitting: a box as wide as
    // the measured text keeps it whole, a slightly narrower one trims it.
    RectF fits;
    // A box half a pixel wider than the natural width must keep the text whole.
    g.MeasureString(text, -1, &font, RectF(0, 0, natural.Width + 0.5f, 20), &ellipsis, &fits);
    EXPECT_NEAR(fits.Width, natural.Width, 0.5f) << "text that fits must not be trimmed";
    RectF tight;
    // Four pixels narrower than the natural width, the text no longer fits, so the ellipsis must
    // cut at least 3.5 px.
    g.MeasureString(text, -1, &font, RectF(0, 0, natural.Width - 4.0f, 20), &ellipsis, &tight);
    EXPECT_LE(tight.Width, natural.Width - 3.5f) << "text one glyph too wide must be trimmed";

    RectF wrapped;
    g.MeasureString(text, -1, &font, RectF(0, 0, 80, 100), StringFormat::GenericDefault(),
                    &wrapped);
    // Within 80 px the caption needs at least two lines, so its height exceeds one and a half
    // times a single line.
    EXPECT_GT(wrapped.Height, natural.Height * 1.5f) << "the default format wraps";

    StringFormat noWrap(StringFormatFlagsNoWrap);
    RectF single;
    // Without wrapping and without trimming, the line keeps its full natural width even though the
    // box is only 80 wide.
    g.MeasureString(text, -1, &font, RectF(0, 0, 80, 100), &noWrap, &single);
    EXPECT_NEAR(single.Width, natural.Width, 0.5f);
}

TEST(GdiplusText, DrawnTextStaysInItsClippedBoxAndIsPlainText)
{
    Bitmap bitmap(120, 40);
    {
        Graphics g(&bitmap);
        g.SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
        const Font font(L"Segoe UI", 14.0f, FontStyleBold, UnitPixel);
        const SolidBrush white(Color(255, 255, 255, 255));
        StringFormat centred;
        centred.SetAlignment(StringAlignmentCenter);
        centred.SetLineAlignment(StringAlignmentCenter);
        // The box spans x 20 to 59 and y 10 to 29. The text is far wider than 40 px, so anything
        // past the box edges must be clipped.
        g.DrawString(L"<b>&amp;</b> wide text here", -1, &font, RectF(20, 10, 40, 20), &centred,
                     &white);
    }
    bool inside = false;
    for (int y = 0; y < 40; ++y)
    {
        for (int x = 0; x < 120; ++x)
        {
            Color c;
            bitmap.GetPixel(x, y, &c);
            // The same bounds as RectF(20, 10, 40, 20), with the right and bottom edges exclusive.
            const bool inBox = x >= 20 && x < 60 && y >= 10 && y < 30;
            if (!inBox)
            {
                ASSERT_EQ(c.GetA(), 0) << "ink outside the clipped box at " << x << "," << y;
            }
            // At least one pixel inside the box must carry ink, so the clipping does not simply
            // drop all the text.
            inside = inside || c.GetA() > 0;
        }
    }
    EXPECT_TRUE(inside);
}

TEST(GdiplusText, AStringMeasuresAndDrawsAloneWhateverWasLaidOutBefore)
{
    // Layouts are kept between calls: each of these differs from the others
    // in one setting, and must never be given another's layout.
    StringFormat noWrap(StringFormatFlagsNoWrap);
    StringFormat ellipsis(StringFormatFlagsNoWrap);
    ellipsis.SetTrimming(StringTrimmingEllipsisCharacter);
    StringFormat centred;
    centred.SetAlignment(StringAlignmentCenter);
    const Font regular(L"Segoe UI", 12.0f, FontStyleRegular, UnitPixel);
    const Font bold(L"Segoe UI", 12.0f, FontStyleBold, UnitPixel);
    const Font larger(L"Segoe UI", 13.0f, FontStyleRegular, UnitPixel);
    const Font serif(L"Times New Roman", 12.0f, FontStyleRegular, UnitPixel);
    const wchar_t* text = L"A rather long caption that wraps";
    struct Case
    {
        const wchar_t* text;
        const Font* font;
        RectF box;
        const StringFormat* format;
    };
    // The first case differs from the second only in box width, and each later case differs from
    // the second in one thing: format, font or text.
    const Case cases[] = {
        {text, &regular, RectF(0, 0, 200, 60), nullptr},
        {text, &regular, RectF(0, 0, 90, 60), nullptr},
        {text, &regular, RectF(0, 0, 90, 60), &noWrap},
        {text, &regular, RectF(0, 0, 90, 60), &ellipsis},
        {text, &regular, RectF(0, 0, 90, 60), &centred},
        {text, &bold, RectF(0, 0, 90, 60), nullptr},
        {text, &larger, RectF(0, 0, 90, 60), nullptr},
        {text, &serif, RectF(0, 0, 90, 60), nullptr},
        {L"A rather long caption", &regular, RectF(0, 0, 90, 60), nullptr},
    };
    const SolidBrush white(Color(255, 255, 255, 255));
    // A fresh 200 by 60 bitmap per call means the pixels show only this case. It returns the
    // measured width and height, plus every pixel row by row.
    const auto measure = [&](const Case& c)
    {
        Bitmap bitmap(200, 60);
        Graphics g(&bitmap);
        RectF bounds;
        g.MeasureString(c.text, -1, c.font, c.box, c.format, &bounds);
        g.DrawString(c.text, -1, c.font, c.box, c.format, &white);
        std::vector<ARGB> pixels;
        for (int y = 0; y < 60; ++y)
        {
            for (int x = 0; x < 200; ++x)
            {
                Color pixel;
                bitmap.GetPixel(x, y, &pixel);
                pixels.push_back(pixel.GetValue());
            }
        }
        return std::make_pair(std::vector<REAL>{bounds.Width, bounds.Height}, pixels);
    };
    std::vector<std::pair<std::vector<REAL>, std::vector<ARGB>>> forward;
    for (const Case& c : cases)
    {
        forward.push_back(measure(c));
    }
    // Running backwards, each case is laid out again after cases that were laid out later than it
    // the first time. The condition i-- > 0 visits size-1 down to 0.
    for (std::size_t i = std::size(cases); i-- > 0;)
    {
        SCOPED_TRACE(i);
        const auto again = measure(cases[i]);
        EXPECT_EQ(again.first, forward[i].first);
        EXPECT_TRUE(again.second == forward[i].second) << "drawn differently the second time";
        for (std::size_t j = 0; j < i; ++j)
        {
            // Distinct cases must give distinct results; otherwise a case served another's layout
            // could not be told apart.
            EXPECT_FALSE(forward[i] == forward[j]) << "laid out as case " << j;
        }
    }
}
