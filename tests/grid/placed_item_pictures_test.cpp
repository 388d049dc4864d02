// The designer grid's kept item pictures: what they share, when they are
// painted again, what they hold, and that a copy is the item's own picture.

#include "grid/placed_item_pictures.h"

#include "grid/designer_previews.h"
#include "platform/backend/headless_backend.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

DesignerItem LabelledKnob(int id, const std::string& label)
{
    DesignerItem item;
    item.instanceId = id;
    item.kind = ControlKind::MasterKnob;
    item.label = label;
    return item;
}

struct PictureCanvas
{
    PictureCanvas() : bitmap(120, 120, Gdiplus::PixelFormat32bppPARGB), graphics(&bitmap) {}

    Gdiplus::ARGB At(int x, int y) const
    {
        Gdiplus::Color color;
        bitmap.GetPixel(x, y, &color);
        return color.GetValue();
    }

    Gdiplus::Bitmap bitmap;
    Gdiplus::Graphics graphics;
};

} // namespace

TEST(PlacedItemPictures, ItemsThatLookAlikeShareOnePictureWhereverTheySit)
{
    brvl::backend::HeadlessSession session;
    PlacedItemPictures pictures;
    PictureCanvas canvas;
    const RECT rect{10, 10, 90, 110};
    DesignerItem item = LabelledKnob(1, "Drive");
    pictures.Draw(canvas.graphics, rect, item);
    item.instanceId = 2;
    item.gridX = 7;
    item.gridY = 3;
    pictures.Draw(canvas.graphics, rect, item);
    EXPECT_EQ(pictures.PaintedCount(), 1);

    // Anything else that shows makes another picture: a text, a value, a size.
    item.label = "Drive 2";
    pictures.Draw(canvas.graphics, rect, item);
    item.value = 0.75;
    pictures.Draw(canvas.graphics, rect, item);
    pictures.Draw(canvas.graphics, RECT{10, 10, 90, 100}, item);
    EXPECT_EQ(pictures.PaintedCount(), 4);

    // The copy is what the item paints off-screen on its own.
    PictureCanvas own;
    DrawPlacedItemBuffered(own.graphics, rect, item);
    PictureCanvas kept;
    pictures.Draw(kept.graphics, rect, item);
    EXPECT_EQ(pictures.PaintedCount(), 4);
    int differences = 0;
    for (int y = 0; y < 120; ++y)
    {
        for (int x = 0; x < 120; ++x)
        {
            differences += own.At(x, y) != kept.At(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differences, 0);
}

TEST(PlacedItemPictures, HoldNoMoreThanTheBudgetAndDropTheLeastRecentFirst)
{
    brvl::backend::HeadlessSession session;
    const RECT rect{0, 0, 40, 40};
    const size_t picture = 40 * 40 * 4;
    PlacedItemPictures pictures(3 * picture);
    PictureCanvas canvas;
    for (int i = 0; i < 5; ++i)
    {
        pictures.Draw(canvas.graphics, rect, LabelledKnob(i, std::to_string(i)));
        EXPECT_LE(pictures.HeldBytes(), 3 * picture);
    }
    EXPECT_EQ(pictures.PaintedCount(), 5);
    pictures.Draw(canvas.graphics, rect, LabelledKnob(9, "2")); // still held
    EXPECT_EQ(pictures.PaintedCount(), 5);
    pictures.Draw(canvas.graphics, rect, LabelledKnob(9, "0")); // dropped, painted again
    EXPECT_EQ(pictures.PaintedCount(), 6);

    // A picture larger than the whole budget is still painted and drawn.
    PlacedItemPictures tiny(16);
    PictureCanvas drawn;
    tiny.Draw(drawn.graphics, RECT{20, 20, 100, 100}, LabelledKnob(1, "Big"));
    EXPECT_NE(drawn.At(60, 60), 0u);
    EXPECT_EQ(drawn.At(10, 10), 0u);
}

TEST(PlacedItemPictures, EveryKindCoversItsRectAndNoPictureCoversNothing)
{
    brvl::backend::HeadlessSession session;
    PlacedItemPictures pictures;
    const RECT rect{0, 0, 80, 80};
    // Every kind's painter clears its surface first.
    for (int kind = 0; kind < kControlKindCount; ++kind)
    {
        DesignerItem item = LabelledKnob(1, "Opaque");
        item.kind = static_cast<ControlKind>(kind);
        item.drawBackground = false;
        EXPECT_TRUE(pictures.Covers(rect, item)) << kind;
    }
    DesignerItem unknown = LabelledKnob(2, "Unknown");
    unknown.kind = static_cast<ControlKind>(kControlKindCount);
    EXPECT_FALSE(pictures.Covers(rect, unknown));
    EXPECT_FALSE(pictures.Covers(RECT{0, 0, 0, 80}, LabelledKnob(3, "Empty")));
}
