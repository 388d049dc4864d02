#pragma once

#include "controls/layout/designer_item.h"
#include "platform/gdiplus/gdiplus.h"

#include <cstddef>
#include <list>
#include <memory>
#include <unordered_map>

// The designer grid's item pictures, kept from one paint to the next: each is
// painted off-screen once, by the item's own painter (DrawPlacedItem), and
// copied at every later paint while the item looks the same at the same size. Items
// that look alike share one picture wherever they sit, so a pile of copies
// costs one painting. The pictures held stay within a byte budget; the least
// recently used go first.
class PlacedItemPictures
{
public:
    static constexpr size_t kDefaultBudgetBytes = size_t(64) << 20;

    explicit PlacedItemPictures(size_t budgetBytes = kDefaultBudgetBytes);
    ~PlacedItemPictures();
    PlacedItemPictures(const PlacedItemPictures&) = delete;
    PlacedItemPictures& operator=(const PlacedItemPictures&) = delete;

    // Copies the item's picture to the top-left corner of `rect`. An unknown
    // kind, an empty rect or a picture too large to allocate draws nothing.
    void Draw(Gdiplus::Graphics& graphics, const RECT& rect, const DesignerItem& item);

    // The item's picture at `rect`'s size covers every pixel of it, so nothing
    // drawn under it shows. Makes the picture when none is held.
    bool Covers(const RECT& rect, const DesignerItem& item);

    // How many pictures were painted since creation, and the bytes held now.
    int PaintedCount() const { return m_painted; }
    size_t HeldBytes() const { return m_heldBytes; }

private:
    struct Key
    {
        DesignerItem look; // the item without what only names or places it
        int width = 0;
        int height = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash
    {
        size_t operator()(const Key& key) const;
    };
    struct Picture;
    using Pictures = std::unordered_map<Key, std::unique_ptr<Picture>, KeyHash>;

    // The held or newly painted picture, null when none can be made.
    Picture* Find(const RECT& rect, const DesignerItem& item);
    void TrimToBudget();

    size_t m_budgetBytes;
    size_t m_heldBytes = 0;
    int m_painted = 0;
    Pictures m_pictures;
    std::list<const Key*> m_recent; // most recently used first
};

// One item painted as the grid paints it, with nothing kept: off-screen at
// rect's size and copied 1:1 to its top-left corner. An empty rect draws
// nothing.
void DrawPlacedItemBuffered(Gdiplus::Graphics& graphics, const RECT& rect,
                            const DesignerItem& item);
