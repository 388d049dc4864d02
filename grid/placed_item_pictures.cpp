/*
 * Keeps off-screen pictures of designer items, so each distinct look at each size is painted once
 * and copied after that. Find turns an item and a rectangle into a Key, with the id and the grid
 * cell cleared, and looks it up in an unordered map. On a miss it paints into a zeroed
 * premultiplied buffer that a GDI+ bitmap wraps, notes whether every pixel is opaque and how many
 * bytes it holds, inserts the picture and trims to the budget. m_recent holds pointers to the
 * map's keys, newest first, and each Picture keeps its own iterator into that list, so a hit moves
 * to the front in constant time and TrimToBudget evicts from the back. Draw and Covers both go
 * through Find, so either one can paint a picture the first time it is needed.
 */
#include "grid/placed_item_pictures.h"

#include "controls/base/painting_helpers.h"
#include "grid/designer_previews.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>

struct PlacedItemPictures::Picture
{
    // Declared before bitmap: members are destroyed in reverse order, so the bitmap that wraps
    // this buffer is destroyed before the buffer.
    std::unique_ptr<std::uint32_t[]> pixels;
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    size_t bytes = 0;
    bool opaque = false;
    // This picture's node in m_recent. std::list iterators stay valid across splice and across the
    // removal of other nodes.
    std::list<const Key*>::iterator recent;
};

namespace
{

void Mix(size_t& seed, size_t value)
{
    // Combines value into seed in the manner of boost::hash_combine, so the order of the Mix calls
    // changes the result.
    seed ^= value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2);
}

// Premultiplied pixels with full alpha everywhere.
bool AllOpaque(const std::uint32_t* pixels, size_t count)
{
    // Alpha is the top byte. A single pixel below 0xFF makes the result false, including one still
    // at the buffer's zeroed start value.
    return std::all_of(pixels, pixels + count, [](std::uint32_t p) { return (p >> 24) == 0xFF; });
}

} // namespace

// The fields that tell most pictures apart; the rest are left to equality.
size_t PlacedItemPictures::KeyHash::operator()(const Key& key) const
{
    size_t seed = std::hash<std::string>()(key.look.label);
    Mix(seed, std::hash<std::string>()(key.look.textValue));
    Mix(seed, std::hash<std::string>()(key.look.internalName));
    Mix(seed, std::hash<double>()(key.look.value));
    Mix(seed, size_t(key.look.kind));
    Mix(seed, size_t(key.look.accentColor));
    Mix(seed, size_t(key.look.selectedIndex));
    Mix(seed, size_t(key.look.drawBorder) * 2 + size_t(key.look.drawBackground));
    // << binds tighter than ^, so this is (width << 16) ^ height; for 100 by 40 that gives 6553600
    // ^ 40.
    Mix(seed, size_t(std::uint32_t(key.width)) << 16 ^ size_t(std::uint32_t(key.height)));
    return seed;
}

PlacedItemPictures::PlacedItemPictures(size_t budgetBytes) : m_budgetBytes(budgetBytes)
{
}

PlacedItemPictures::~PlacedItemPictures() = default;

// Returns the held picture for this look and size and moves it to the front of m_recent, or
// paints, stores and returns a new one. It returns null, and stores nothing, for an out-of-range
// kind, a width or height of zero or less, or a failed buffer or bitmap.
PlacedItemPictures::Picture* PlacedItemPictures::Find(const RECT& rect, const DesignerItem& item)
{
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const int kind = static_cast<int>(item.kind);
    if (kind < 0 || kind >= kControlKindCount || width <= 0 || height <= 0)
    {
        return nullptr;
    }
    Key key{item, width, height};
    // The id names the item and the cell places it; neither changes its look.
    key.look.instanceId = 0;
    key.look.gridX = 0;
    key.look.gridY = 0;
    if (const auto held = m_pictures.find(key); held != m_pictures.end())
    {
        Picture& picture = *held->second;
        // splice relinks the node without copying, so picture.recent stays valid and now equals
        // m_recent.begin().
        m_recent.splice(m_recent.begin(), m_recent, picture.recent);
        return &picture;
    }

    auto picture = std::make_unique<Picture>();
    const size_t count = size_t(width) * size_t(height);
    // nothrow new yields null instead of throwing for a huge area. The () zeroes every pixel, so
    // whatever DrawPlacedItem leaves untouched stays transparent and makes opaque false.
    picture->pixels.reset(new (std::nothrow) std::uint32_t[count]());
    if (!picture->pixels)
    {
        return nullptr;
    }
    // The bitmap paints straight into pixels, with a stride of width * 4 bytes (one 32-bit pixel
    // each), so no copy back is needed.
    picture->bitmap =
        std::make_unique<Gdiplus::Bitmap>(width, height, width * 4, Gdiplus::PixelFormat32bppPARGB,
                                          reinterpret_cast<BYTE*>(picture->pixels.get()));
    if (picture->bitmap->GetLastStatus() != Gdiplus::Ok)
    {
        // The local unique_ptr frees the buffer and the bitmap; the map and m_heldBytes are
        // unchanged.
        return nullptr;
    }
    {
        // The Graphics lives only in this block, so it is gone before AllOpaque reads the pixels.
        Gdiplus::Graphics graphics(picture->bitmap.get());
        PrepareControlGraphics(graphics);
        DrawPlacedItem(graphics, RECT{0, 0, width, height}, item);
    }
    ++m_painted;
    picture->opaque = AllOpaque(picture->pixels.get(), count);
    picture->bytes = count * sizeof(std::uint32_t);
    m_heldBytes += picture->bytes;
    // unordered_map keeps each key in its own node, so &placed->first stays valid until that entry
    // is erased; m_recent and TrimToBudget depend on this.
    const auto [placed, inserted] = m_pictures.emplace(std::move(key), std::move(picture));
    m_recent.push_front(&placed->first);
    placed->second->recent = m_recent.begin();
    // The new picture sits at the front, so this may evict older pictures but never this one.
    TrimToBudget();
    return placed->second.get();
}

void PlacedItemPictures::TrimToBudget()
{
    // The newest picture stays, however large: it is about to be drawn.
    while (m_heldBytes > m_budgetBytes && m_recent.size() > 1)
    {
        const Key* oldestKey = m_recent.back();
        m_recent.pop_back();
        auto oldest = m_pictures.find(*oldestKey);
        if (oldest == m_pictures.end())
        {
            // A key unequal to itself (a NaN value) is never found by value;
            // its entry is the one that holds this very key.
            oldest =
                std::find_if(m_pictures.begin(), m_pictures.end(),
                             [oldestKey](const auto& held) { return &held.first == oldestKey; });
        }
        if (oldest != m_pictures.end())
        {
            m_heldBytes -= oldest->second->bytes;
            m_pictures.erase(oldest);
        }
    }
}

void PlacedItemPictures::Draw(Gdiplus::Graphics& graphics, const RECT& rect,
                              const DesignerItem& item)
{
    if (Picture* picture = Find(rect, item))
    {
        graphics.DrawImage(picture->bitmap.get(), int(rect.left), int(rect.top));
    }
}

bool PlacedItemPictures::Covers(const RECT& rect, const DesignerItem& item)
{
    const Picture* picture = Find(rect, item);
    return picture != nullptr && picture->opaque;
}

void DrawPlacedItemBuffered(Gdiplus::Graphics& graphics, const RECT& rect, const DesignerItem& item)
{
    // A temporary cache with the default budget: it paints once, and the picture is freed when the
    // statement ends.
    PlacedItemPictures().Draw(graphics, rect, item);
}
