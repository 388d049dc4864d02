// The designer's pictures of control kinds: the value text, the snapshots, the
// per-kind painter arguments, the two dispatchers and their off-screen
// wrappers, and contact sheets of every kind for people to look at.

#include "grid/designer_previews.h"

#include "grid/control_catalog.h"
#include "grid/placed_item_pictures.h"
#include "platform/backend/headless_backend.h"
#include "platform/gdiplus/gdiplus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace
{

// An opaque fill colour for every canvas; any pixel that differs from it afterwards counts as
// touched by a drawing.
constexpr Gdiplus::ARGB kSentinel = 0xFF204060;

// Rebuilds the catalogue on each call and searches it in order; a kind that is not found gets a
// default entry with only its kind set, so the dispatch tests can pass kinds outside the
// catalogue.
ControlCatalogEntry EntryOf(int kind)
{
    for (const ControlCatalogEntry& entry : BuildControlCatalog())
    {
        if (entry.kind == kind)
        {
            return entry;
        }
    }
    ControlCatalogEntry unknown;
    unknown.kind = kind;
    return unknown;
}

// The int is cast to ControlKind even when it is out of range, and the internal name comes from
// the catalogue entry, or from the default entry for an unknown kind.
DesignerItem ItemOf(int kind)
{
    DesignerItem item;
    item.kind = static_cast<ControlKind>(kind);
    item.internalName = EntryOf(kind).kindName;
    return item;
}

// A picture filled with the sentinel colour, to see what a drawing touched.
struct Canvas
{
    // The bitmap field is declared before graphics, so it is built first and the Graphics gets a
    // live surface; swapping the two field declarations would hand Graphics an unbuilt bitmap.
    Canvas(int width, int height)
        : bitmap(width, height, Gdiplus::PixelFormat32bppPARGB), graphics(&bitmap)
    {
        // Clearing to the sentinel is what lets Touched and TouchedBox tell painted pixels from
        // untouched ones.
        graphics.Clear(Gdiplus::Color(kSentinel));
    }

    // Does no bounds check, so callers keep x and y inside the bitmap.
    Gdiplus::ARGB At(int x, int y) const
    {
        Gdiplus::Color color;
        bitmap.GetPixel(x, y, &color);
        return color.GetValue();
    }

    // Counts touched pixels over the whole bitmap by passing its full size as a half-open rect.
    int Touched() const
    {
        return TouchedIn(RECT{0, 0, int(bitmap.GetWidth()), int(bitmap.GetHeight())});
    }

    // Scans the half-open rect [left, right) x [top, bottom); the rect must lie within the bitmap,
    // and an empty or inverted rect yields 0.
    int TouchedIn(const RECT& rect) const
    {
        int touched = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
        {
            for (int x = rect.left; x < rect.right; ++x)
            {
                touched += At(x, y) != kSentinel ? 1 : 0;
            }
        }
        return touched;
    }

    // The bounding box of the touched pixels; empty when none.
    RECT TouchedBox() const
    {
        // Starts inverted so the first touched pixel sets all four edges; right and bottom are
        // exclusive, so a single touched pixel at (3, 5) gives {3, 5, 4, 6}.
        RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int y = 0; y < int(bitmap.GetHeight()); ++y)
        {
            for (int x = 0; x < int(bitmap.GetWidth()); ++x)
            {
                if (At(x, y) != kSentinel)
                {
                    box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                               std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
                }
            }
        }
        // The left edge is still INT_MAX only when no pixel was touched.
        return box.left == INT_MAX ? RECT{} : box;
    }

    Gdiplus::Bitmap bitmap;
    Gdiplus::Graphics graphics;
};

void SavePicture(Gdiplus::Bitmap& bitmap, const std::string& name)
{
    // Pictures go under the build's test output directory, named by the caller.
    const std::filesystem::path path = std::filesystem::path(BRVL_TEST_OUTPUT_DIR) / name;
    // EXPECT rather than ASSERT, so a failed save is reported without stopping the remaining
    // saves.
    EXPECT_EQ(bitmap.SaveAsPng(path.string()), Gdiplus::Ok) << path;
    std::cout << "picture: " << path.string() << "\n";
}

} // namespace

// The value is a fraction of the way from min to max, shown with the held number of decimals.
// Negative counts show none, and any count above six shows six.
TEST(DesignerValueText, FormatsTheDisplayValueWithHeldDecimals)
{
    struct Case
    {
        double value, min, max;
        int decimals;
        const char* suffix;
        const wchar_t* expected;
    };
    // Trace of the dB case: -20 + 0.25 x (3 - -20) = -14.25, which one decimal shows as -14.2. In
    // the reversed range 10..5, a value of 1.0 lands on max and gives 5.
    const Case cases[] = {
        {0.5, 0, 100, 0, "%", L"50%"},
        {0.5, 0, 100, -2, "%", L"50%"},
        {0.5, 0, 100, -5, "%", L"50%"},
        {0.5, 0, 100, 2, "%", L"50.00%"},
        {0.5, 0, 100, 9, "%", L"50.000000%"},
        // A stored count of two thousand million asks for no gigabyte text.
        {0.5, 0, 100, 2000000000, "%", L"50.000000%"},
        {0.25, -20, 3, 1, " dB", L"-14.2 dB"},
        {1.0, 10, 5, 0, "", L"5"},
        {0.0, 0, 1, 0, "\xC2\xB5s", L"0\u00B5s"}, // UTF-8 suffix
    };
    for (const Case& c : cases)
    {
        // The decimals count is streamed on failure to say which case broke.
        EXPECT_EQ(
            std::wstring(
                FormatDesignerValueText(c.value, c.min, c.max, c.decimals, c.suffix).GetString()),
            c.expected)
            << c.decimals;
    }
    // Each UTF-8 string becomes one wide string, and empty entries keep their place, so the count
    // stays three.
    const std::vector<CString> wide = ToWideStringList({"A", "", "\xC3\xA9t\xC3\xA9"});
    ASSERT_EQ(wide.size(), 3u);
    EXPECT_EQ(wide[0], L"A");
    EXPECT_TRUE(wide[1].IsEmpty());
    EXPECT_EQ(wide[2], L"\u00E9t\u00E9");
}

TEST(DesignerSnapshots, CatalogueAndPlacedStatesTakeTheirFields)
{
    // Kind 0's palette sample takes fixed looks: a label, both values, border and background, two
    // colours and formatted value text, with no text value or tooltip.
    const ControlDrawState sample = MakeCatalogDrawState(EntryOf(0));
    EXPECT_EQ(sample.label, L"master knob");
    EXPECT_EQ(sample.value, 0.5);
    EXPECT_EQ(sample.secondaryValue, 0.72);
    EXPECT_TRUE(sample.drawBorder && sample.drawBackground);
    EXPECT_EQ(sample.accentColor, 0x5284E5u);
    EXPECT_EQ(sample.backgroundColor, 0x100E0Cu);
    EXPECT_EQ(sample.valueText, L"50%");
    EXPECT_TRUE(sample.textValue.IsEmpty() && sample.toolTip.IsEmpty());

    DesignerItem item = ItemOf(1);
    item.value = 0.25;
    item.secondaryValue = 0.8; // copied though hasSecondaryValue is clear
    item.secondaryText = "sec";
    item.toolTip = "tip";
    // Set only to show that the placed state does not carry the text value over.
    item.textValue = "ignored";
    item.drawBorder = false;
    item.accentColor = 0x123456;
    // A negative decimal count shows no decimals, so 0.25 of 0..100 reads 25%.
    item.displayDecimals = -2;
    ControlDrawState placed = MakePlacedItemDrawState(item);
    EXPECT_EQ(placed.label, L"small knob"); // the internal name stands in
    EXPECT_EQ(placed.secondaryValue, 0.8);
    EXPECT_EQ(placed.secondaryText, L"sec");
    EXPECT_EQ(placed.toolTip, L"tip");
    EXPECT_TRUE(placed.textValue.IsEmpty());
    EXPECT_FALSE(placed.drawBorder);
    EXPECT_EQ(placed.accentColor, 0x123456u);
    // The item never sets a background, so this is the default that the placed state keeps.
    EXPECT_EQ(placed.backgroundColor, 0x100E0Cu);
    EXPECT_EQ(placed.valueText, L"25%");
    // Once a label is set it replaces the internal name.
    item.label = "Drive";
    EXPECT_EQ(MakePlacedItemDrawState(item).label, L"Drive");
}

TEST(DesignerArguments, PlacedItemsTakeTheirKindsArguments)
{
    // Kind 14 keeps a display min of 10. With a max that is not above it, meterMax falls back to
    // 3, the sample's own top, until a larger max of 40 is given.
    DesignerItem needle = ItemOf(14);
    needle.displayMin = 10;
    needle.displayMax = 5;
    DesignerPaintArguments args = PlacedItemArguments(needle);
    EXPECT_EQ(args.meterMin, 10.0);
    EXPECT_EQ(args.meterMax, 3.0);
    needle.displayMax = 40;
    EXPECT_EQ(PlacedItemArguments(needle).meterMax, 40.0);

    // Kind 19 ignores the item's display range and always gets -60..0.
    DesignerItem output = ItemOf(19);
    output.displayMin = -5;
    output.displayMax = 5;
    args = PlacedItemArguments(output);
    EXPECT_EQ(args.meterMin, -60.0);
    EXPECT_EQ(args.meterMax, 0.0);

    // Kinds 20 and 21 take their step count from the labels. An index past the labels is kept as
    // it is, but the step text falls back to the formatted value; an index inside them uses that
    // label for both texts.
    for (const int kind : {20, 21})
    {
        DesignerItem stepped = ItemOf(kind);
        stepped.stepLabels = {"A", "B"};
        stepped.selectedIndex = 5;
        args = PlacedItemArguments(stepped);
        EXPECT_EQ(args.steps.stepCount, 2);
        EXPECT_EQ(args.steps.selectedIndex, 5);
        EXPECT_EQ(args.steps.stepText, L"50%");
        EXPECT_EQ(args.state.valueText, L"50%");
        EXPECT_FALSE(args.steps.showPointer);
        stepped.selectedIndex = 1;
        args = PlacedItemArguments(stepped);
        EXPECT_EQ(args.steps.stepText, L"B");
        EXPECT_EQ(args.state.valueText, L"B");
        // With no labels the count defaults to 5, and an explicit step count of 7 then overrides
        // it.
        stepped.stepLabels.clear();
        EXPECT_EQ(PlacedItemArguments(stepped).steps.stepCount, 5);
        stepped.stepCount = 7;
        EXPECT_EQ(PlacedItemArguments(stepped).steps.stepCount, 7);
    }

    // With no labels, kind 23 shows Low, Mid and High. A step count of 4 widens the count without
    // adding labels, while a count of 0 lets two given labels set it to 2. Hover and pressed start
    // at -1.
    DesignerItem segments = ItemOf(23);
    args = PlacedItemArguments(segments);
    EXPECT_EQ(args.segments.count, 3);
    EXPECT_EQ(args.segments.labels, (std::vector<CString>{L"Low", L"Mid", L"High"}));
    EXPECT_EQ(args.segments.hoverIndex, -1);
    EXPECT_EQ(args.segments.pressedIndex, -1);
    segments.stepCount = 4;
    args = PlacedItemArguments(segments);
    EXPECT_EQ(args.segments.count, 4);
    EXPECT_EQ(args.segments.labels.size(), 3u);
    segments.stepCount = 0;
    segments.stepLabels = {"x", "y"};
    segments.selectedIndex = 1;
    args = PlacedItemArguments(segments);
    EXPECT_EQ(args.segments.count, 2);
    EXPECT_EQ(args.segments.selectedIndex, 1);
    EXPECT_EQ(args.segments.labels, (std::vector<CString>{L"x", L"y"}));
    // Kind 22 has its own two default labels.
    args = PlacedItemArguments(ItemOf(22));
    EXPECT_EQ(args.segments.count, 2);
    EXPECT_EQ(args.segments.labels, (std::vector<CString>{L"Apprentice", L"Maester"}));

    // Kind 27 maps "stop" to 2 and "pause" to 1; play, empty or unrecognised text all give 0, and
    // the label is always cleared.
    struct Glyph
    {
        const char* text;
        int glyph;
    };
    for (const Glyph g :
         {Glyph{"stop", 2}, Glyph{"pause", 1}, Glyph{"play", 0}, Glyph{"", 0}, Glyph{"rewind", 0}})
    {
        DesignerItem transport = ItemOf(27);
        transport.textValue = g.text;
        transport.label = "gone";
        args = PlacedItemArguments(transport);
        EXPECT_EQ(args.glyph, g.glyph) << g.text;
        EXPECT_TRUE(args.state.label.IsEmpty());
    }

    DesignerItem knob = ItemOf(0);
    // Value mode 2 makes both knob kinds bipolar and gives the slider mode 1; mode 0 gives slider
    // mode 0.
    knob.valueMode = 2;
    EXPECT_TRUE(PlacedItemArguments(knob).masterKnob.bipolar);
    EXPECT_TRUE(PlacedItemArguments(knob).masterKnob.showTicks);
    knob.kind = ControlKind::MasterKnobLMT;
    EXPECT_TRUE(PlacedItemArguments(knob).lmtKnob.bipolar);
    // The LMT knob carries a fixed threshold of 0.75.
    EXPECT_EQ(PlacedItemArguments(knob).lmtKnob.threshold, 0.75);
    DesignerItem slider = ItemOf(17);
    EXPECT_EQ(PlacedItemArguments(slider).sliderMode, 0);
    slider.valueMode = 2;
    EXPECT_EQ(PlacedItemArguments(slider).sliderMode, 1);
    DesignerItem toggle = ItemOf(24);
    toggle.toggleValue = true;
    EXPECT_TRUE(PlacedItemArguments(toggle).toggleOn);
    // The monitor state is 0 at index 0 and 1 at index 3, with hoverHalf always -1 here.
    DesignerItem monitor = ItemOf(28);
    EXPECT_EQ(PlacedItemArguments(monitor).monitor.state, 0);
    monitor.selectedIndex = 3;
    EXPECT_EQ(PlacedItemArguments(monitor).monitor.state, 1);
    EXPECT_EQ(PlacedItemArguments(monitor).monitor.hoverHalf, -1);

    // Kind 15 defaults its display and value text to -9.8, and a text value replaces the value
    // text.
    DesignerItem seven = ItemOf(15);
    args = PlacedItemArguments(seven);
    EXPECT_EQ(args.displayText, L"-9.8");
    EXPECT_EQ(args.state.valueText, L"-9.8");
    seven.textValue = "88";
    EXPECT_EQ(PlacedItemArguments(seven).state.valueText, L"88");
    DesignerItem nixie = ItemOf(16);
    EXPECT_EQ(PlacedItemArguments(nixie).state.valueText, L"1234");
    // Kind 6 gets fixed readout text while the state's value text stays the formatted 50%.
    DesignerItem readout = ItemOf(6);
    EXPECT_EQ(PlacedItemArguments(readout).displayText, L"12.3 dB");
    EXPECT_EQ(PlacedItemArguments(readout).state.valueText, L"50%");
}

TEST(DesignerArguments, PaletteSamplesShowTheirSampleLooks)
{
    // Palette samples take fixed per-kind looks rather than an item's fields, such as step text C
    // at index 2 of 5 for kind 20.
    DesignerPaintArguments args = KindPreviewArguments(EntryOf(20));
    EXPECT_EQ(args.state.secondaryText, L"Mode");
    EXPECT_EQ(args.steps.stepText, L"C");
    EXPECT_EQ(args.steps.selectedIndex, 2);
    EXPECT_EQ(args.steps.stepCount, 5);
    args = KindPreviewArguments(EntryOf(23));
    EXPECT_EQ(args.state.label, L"Focus");
    EXPECT_EQ(args.segments.selectedIndex, 1);
    EXPECT_EQ(args.segments.labels, (std::vector<CString>{L"Low", L"Mid", L"High"}));
    // Kind 2 draws a bare title with no border or background, and kind 26 draws a background only,
    // at full value and with no label.
    args = KindPreviewArguments(EntryOf(2));
    EXPECT_EQ(args.state.label, L"Section Title");
    EXPECT_FALSE(args.state.drawBorder || args.state.drawBackground);
    args = KindPreviewArguments(EntryOf(26));
    EXPECT_TRUE(args.state.label.IsEmpty());
    EXPECT_EQ(args.state.value, 1.0);
    EXPECT_FALSE(args.state.drawBorder);
    EXPECT_TRUE(args.state.drawBackground);
    args = KindPreviewArguments(EntryOf(16));
    EXPECT_EQ(args.displayText, L"1234");
    EXPECT_EQ(args.state.valueText, L"50%"); // the nixie sample keeps its value text
    args = KindPreviewArguments(EntryOf(15));
    EXPECT_EQ(args.state.valueText, L"-9.8");
    // Kind 8 places its title at y 12 and its subtitle at y 34.
    args = KindPreviewArguments(EntryOf(8));
    EXPECT_EQ(args.cardTitle, L"Stereo Field");
    EXPECT_EQ(args.cardTitleTop, 12);
    EXPECT_EQ(args.cardSubtitleTop, 34);
    // Unlike the placed needle, the palette needle always gets -20..3.
    args = KindPreviewArguments(EntryOf(14));
    EXPECT_EQ(args.meterMin, -20.0);
    EXPECT_EQ(args.meterMax, 3.0);
    EXPECT_TRUE(KindPreviewArguments(EntryOf(24)).toggleOn);
    EXPECT_EQ(KindPreviewArguments(EntryOf(28)).state.label, L"MONITOR");
}

// The target keeps the preferred aspect, scaled by the smaller of the two fits and centred on the
// other axis.
TEST(DesignerIcon, ScalesWithTheAspectKeptAndCentres)
{
    struct Case
    {
        RECT rect;
        int width, height;
        RECT expected;
    };
    // First case: min(60/160, 60/80) = 0.375 gives 60 x 30, and (60 - 30) / 2 = 15 gives rows
    // 15..45. Second: 0.25 gives 10 x 60 at x 10 + 25 = 35. Third: 0.2 gives 48 x 64, offset 8.
    const Case cases[] = {
        {{0, 0, 60, 60}, 160, 80, {0, 15, 60, 45}},
        {{10, 20, 70, 80}, 40, 240, {35, 20, 45, 80}},
        {{0, 0, 64, 64}, 240, 320, {8, 0, 56, 64}},
        {{0, 0, 0, 60}, 160, 80, {0, 0, 0, 60}},   // empty: the rect itself
        {{0, 0, 60, 60}, 0, 80, {0, 0, 60, 60}},   // no preferred width
        {{0, 0, 60, 60}, 160, -3, {0, 0, 60, 60}}, // below 1
    };
    for (const Case& c : cases)
    {
        const RECT target = KindIconTarget(c.rect, c.width, c.height);
        EXPECT_TRUE(::EqualRect(&target, &c.expected))
            << target.left << "," << target.top << "," << target.right << "," << target.bottom;
    }

    // Drawn: a 160 x 80 sample in 60 x 60 covers rows 15..44 only.
    brvl::backend::HeadlessSession session;
    Canvas canvas(60, 60);
    ControlCatalogEntry entry = EntryOf(18); // horizontal slider, 160 x 80
    ASSERT_EQ(entry.width, 160);
    ASSERT_EQ(entry.height, 80);
    // The touched area must match the computed target exactly: full width, and rows 15 up to but
    // not including 45.
    DrawKindIcon(canvas.graphics, RECT{0, 0, 60, 60}, entry);
    const RECT box = canvas.TouchedBox();
    EXPECT_EQ(box.top, 15);
    EXPECT_EQ(box.bottom, 45);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 60);

    // A preferred size below 1 paints at the target's size.
    entry.width = 0;
    entry.height = -4;
    Canvas odd(40, 30);
    DrawKindIcon(odd.graphics, RECT{0, 0, 40, 30}, entry);
    EXPECT_GT(odd.Touched(), 0);
}

TEST(DesignerDispatch, UnknownKindsAndEmptyRectsDrawNothing)
{
    brvl::backend::HeadlessSession session;
    // Kinds below zero, far past the catalogue and at INT_MIN must leave every pixel at the
    // sentinel through all four entry points.
    for (const int kind : {-1, 31, 99, INT_MIN})
    {
        Canvas canvas(80, 80);
        const RECT all{0, 0, 80, 80};
        DrawKindPreview(canvas.graphics, all, EntryOf(kind));
        DrawKindIcon(canvas.graphics, all, EntryOf(kind));
        DrawPlacedItem(canvas.graphics, all, ItemOf(kind));
        DrawPlacedItemBuffered(canvas.graphics, all, ItemOf(kind));
        EXPECT_EQ(canvas.Touched(), 0) << kind;
    }
    // Zero width, zero height and an inverted rect must paint nothing for every kind.
    for (const RECT& empty : {RECT{10, 10, 10, 50}, RECT{10, 10, 50, 10}, RECT{50, 50, 10, 10}})
    {
        Canvas canvas(80, 80);
        for (int kind = 0; kind < kControlKindCount; ++kind)
        {
            DrawKindPreview(canvas.graphics, empty, EntryOf(kind));
            DrawKindIcon(canvas.graphics, empty, EntryOf(kind));
            DrawPlacedItem(canvas.graphics, empty, ItemOf(kind));
            DrawPlacedItemBuffered(canvas.graphics, empty, ItemOf(kind));
        }
        EXPECT_EQ(canvas.Touched(), 0);
    }
}

TEST(DesignerDispatch, PaintsTheDesignersOwnShapes)
{
    brvl::backend::HeadlessSession session;
    // A placed graph card: its fill inside, nothing of the palette's texts.
    Canvas card(120, 80);
    // Kind 9 placed fills its body with one colour, both at the centre and at y 25, where palette
    // text would otherwise fall.
    DrawPlacedItem(card.graphics, RECT{0, 0, 120, 80}, ItemOf(9));
    EXPECT_EQ(card.At(60, 40), 0xFF0E1116u);
    EXPECT_EQ(card.At(60, 25), 0xFF0E1116u);

    // A placed compressor meter: one green bar from x = w/2 - 3, 6 wide.
    Canvas meter(40, 240);
    DrawPlacedItem(meter.graphics, RECT{0, 0, 40, 240}, ItemOf(30));
    EXPECT_NE(meter.At(18, 50), 0xFF0E1116u);
    EXPECT_EQ(meter.At(14, 50), 0xFF0E1116u);
    EXPECT_EQ(meter.At(18, 200), 0xFF0E1116u); // 0.45 of the height ends near 108

    // Dividers: the accent line through the middle, at an offset rect too.
    Canvas divider(200, 100);
    DesignerItem line = ItemOf(12);
    // The low byte is red, as the R and B checks below show; turning off the background and border
    // leaves only the line at the centre.
    line.accentColor = 0x0000FF; // red
    line.drawBackground = false;
    line.drawBorder = false;
    DrawPlacedItem(divider.graphics, RECT{20, 40, 180, 80}, line);
    // Point (100, 60) is the middle of the offset rect {20, 40, 180, 80}, so this also checks the
    // line follows the rect's origin.
    const Gdiplus::Color mid(divider.At(100, 60));
    EXPECT_GT(mid.GetR(), 150);
    EXPECT_LT(mid.GetB(), 60);
    Canvas upright(100, 200);
    line.kind = ControlKind::VerticalDivider;
    // In the vertical case, x 40 is the middle column of {20, 40, 60, 180}.
    DrawPlacedItem(upright.graphics, RECT{20, 40, 60, 180}, line);
    EXPECT_GT(Gdiplus::Color(upright.At(40, 100)).GetR(), 150);

    // The buffered item lands 1:1 at the rect's corner and nowhere else.
    Canvas placed(300, 300);
    // The touched bounding box must equal the target rect, so the buffer is copied unscaled at the
    // rect's corner and nothing spills outside it.
    DrawPlacedItemBuffered(placed.graphics, RECT{30, 40, 190, 120}, ItemOf(25));
    const RECT box = placed.TouchedBox();
    const RECT expected{30, 40, 190, 120};
    EXPECT_TRUE(::EqualRect(&box, &expected));
}

TEST(DesignerDispatch, OddItemsPaintWithoutHarm)
{
    brvl::backend::HeadlessSession session;
    // A thousand labels is far beyond the few that the defaults use.
    std::vector<std::string> manyLabels;
    for (int i = 0; i < 1000; ++i)
    {
        manyLabels.push_back("step " + std::to_string(i));
    }
    Canvas canvas(160, 160);
    // Each kind is painted once with huge counts, an index past its labels and a range of 1e308
    // down to -1e308, then into a 3 x 2 rect with negative counts and no labels; only a clean
    // finish and an Ok status are checked.
    for (int kind = 0; kind < kControlKindCount; ++kind)
    {
        DesignerItem item = ItemOf(kind);
        item.displayDecimals = 2000000000;
        item.stepCount = 2000000000;
        item.selectedIndex = 999;
        item.stepLabels = manyLabels;
        item.value = 7.5;
        item.displayMin = 1e308;
        item.displayMax = -1e308;
        DrawPlacedItemBuffered(canvas.graphics, RECT{0, 0, 160, 160}, item);
        item.stepCount = -5;
        item.selectedIndex = -3;
        item.displayDecimals = -5;
        item.stepLabels.clear();
        DrawPlacedItemBuffered(canvas.graphics, RECT{0, 0, 3, 2}, item);
    }
    // The segment count follows the label count, so all 1000 labels are kept.
    const DesignerPaintArguments args = PlacedItemArguments(
        [&]
        {
            DesignerItem item = ItemOf(23);
            item.stepLabels = manyLabels;
            return item;
        }());
    EXPECT_EQ(args.segments.count, 1000);
    // GetLastStatus reports the canvas bitmap's own last status after all the painting.
    EXPECT_EQ(canvas.bitmap.GetLastStatus(), Gdiplus::Ok);
}

// Contact sheets: every kind's palette sample and placed item at its preferred
// size, and its icon in a 64 x 64 box.
TEST(DesignerContactSheets, ShowEveryKindAsSamplePlacedAndIcon)
{
    brvl::backend::HeadlessSession session;
    const std::vector<ControlCatalogEntry> catalog = BuildControlCatalog();
    // Rects are packed onto shelves: a kind goes on the current row unless it would pass the right
    // margin, and then a new row starts below the tallest entry so far.
    constexpr int kSheetWidth = 1500;
    constexpr int kMargin = 12;
    std::vector<RECT> rects;
    int x = kMargin;
    int y = kMargin;
    int shelf = 0;
    for (const ControlCatalogEntry& entry : catalog)
    {
        // For example, the first entry is 160 wide: it fills 12..172 and moves x to 184 for the
        // next one.
        if (x + entry.width + kMargin > kSheetWidth)
        {
            x = kMargin;
            y += shelf + kMargin;
            shelf = 0;
        }
        rects.push_back(RECT{x, y, x + entry.width, y + entry.height});
        x += entry.width + kMargin;
        shelf = std::max(shelf, entry.height);
    }
    // The sheet height comes from the last shelf plus the bottom margin, so both sheets fit every
    // rect.
    const int sheetHeight = y + shelf + kMargin;
    Canvas samples(kSheetWidth, sheetHeight);
    Canvas placed(kSheetWidth, sheetHeight);
    // Each icon cell is 76 wide, a 64-pixel box plus the 12-pixel margin, and the strip is 88
    // high, which is 12 + 64 + 12.
    Canvas icons(int(catalog.size()) * 76 + kMargin, 88);
    for (size_t i = 0; i < catalog.size(); ++i)
    {
        // At its preferred size the icon is the sample 1:1, each on its own
        // bitmap: the toolkit's painters clear the whole surface they get.
        DrawKindIcon(samples.graphics, rects[i], catalog[i]);
        DesignerItem item = ItemOf(catalog[i].kind);
        // Clearing the label leaves the internal name to stand in, as the snapshot test shows.
        item.label = "";
        DrawPlacedItemBuffered(placed.graphics, rects[i], item);
        const int left = kMargin + int(i) * 76;
        DrawKindIcon(icons.graphics, RECT{left, 12, left + 64, 76}, catalog[i]);
        // Every kind paints something of its own.
        EXPECT_GT(samples.TouchedIn(rects[i]), 0) << catalog[i].kindName;
        EXPECT_GT(placed.TouchedIn(rects[i]), 0) << catalog[i].kindName;
    }
    // The sheets are written out as PNGs so people can look at every kind side by side.
    SavePicture(samples.bitmap, "designer_palette_samples.png");
    SavePicture(placed.bitmap, "designer_placed_items.png");
    SavePicture(icons.bitmap, "designer_icons.png");
}
