/*
 * Computes the geometry of the vertical scroll bar shared by the card lists, paints it, and turns
 * pointer and wheel input on it into scroll offsets. CardListScrollBar derives the track and thumb
 * from the client size, content height and offset. ThumbDragScroll, TrackJumpScroll and
 * WheelCardScroll map input back to an offset, and each result goes through ClampCardScroll. The
 * Follow, Press and Apply helpers set fields in a CardScrollFields bundle or an offset, and return
 * whether anything changed so the caller can repaint. The bar exists only while the content is
 * taller than the client; otherwise its rectangles are empty and it reports no hover.
 */
#include "pages/card_list_scroll.h"

#include "controls/base/painting_helpers.h"
#include "platform/win32/win_geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{

// Bar geometry is in client coordinates. The track runs from y 16 to height minus 16, so on a 300
// px client it is 268 px long.
constexpr int kBarInset = 16;   // the track's distance from the top and bottom edges
constexpr int kBarRight = 3;    // the track's distance from the right edge
constexpr int kBarWidth = 6;    // the track's width
// The zone is wider than the 6 px track, so hover and presses just beside it still count. On a 400
// px wide client it covers x 388 to 400 (400 - 3 - 6 - 3).
constexpr int kZoneMargin = 3;  // the bar zone reaches this far either side of the track
// Keeps the thumb large enough to grab when the content is many times taller than the client.
constexpr int kLeastThumb = 28; // the shortest thumb
constexpr float kBarRadius = 3.0f;
constexpr Gdiplus::ARGB kTrack = 0x14FFFFFF;
constexpr Gdiplus::ARGB kHoveredTrack = 0x1CFFFFFF;

// A single-precision result made whole towards zero, held inside int first so a
// huge quotient cannot overflow the conversion.
int Truncated(float value)
{
    // NaN and infinities, for instance from a zero divisor, become 0 instead of reaching an
    // undefined float-to-int conversion.
    if (!std::isfinite(value))
    {
        return 0;
    }
    // Half of INT_MAX leaves headroom for callers that add the result to an inset, such as the
    // thumb top in CardListScrollBar.
    constexpr float kLimit = float(INT_MAX / 2);
    return int(std::trunc(std::clamp(value, -kLimit, kLimit)));
}

int TrackHeight(const CardScrollBar& bar)
{
    return bar.trackRect.bottom - bar.trackRect.top;
}

int ThumbHeight(const CardScrollBar& bar)
{
    return bar.thumbRect.bottom - bar.thumbRect.top;
}

// Both the track and the thumb are 6 px wide, so the 3 px radius rounds their ends fully.
void FillRounded(Gdiplus::Graphics& graphics, const RECT& rect, const Gdiplus::Color& color)
{
    Gdiplus::GraphicsPath path;
    AddRoundedRectFigure(path, float(rect.left), float(rect.top), float(rect.right - rect.left),
                         float(rect.bottom - rect.top), kBarRadius);
    const Gdiplus::SolidBrush brush(color);
    graphics.FillPath(&brush, &path);
}

} // namespace

// The test is strict: content exactly as tall as the client does not scroll, so there is no bar
// and no reserved zone.
bool CardListScrollable(int contentHeight, int clientHeight)
{
    return contentHeight > clientHeight;
}

int ClampCardScroll(int offset, int contentHeight, int clientHeight)
{
    // The largest offset is contentHeight - clientHeight, worked out in long long so extreme
    // inputs cannot wrap. With content 900 and client 300, an offset of 750 clamps to 600. A list
    // that fits is pinned at 0.
    const int most =
        CardListScrollable(contentHeight, clientHeight)
            ? int(std::min<long long>(INT_MAX, (long long)contentHeight - clientHeight))
            : 0;
    return std::clamp(offset, 0, most);
}

CardScrollBar CardListScrollBar(int clientWidth, int clientHeight, int contentHeight,
                                int scrollOffset)
{
    CardScrollBar bar;
    // Both rectangles stay all-zero when nothing scrolls. The contentHeight check also keeps the
    // divisor on the thumb-length line nonzero.
    if (!CardListScrollable(contentHeight, clientHeight) || contentHeight <= 0)
    {
        return bar;
    }
    const int width = clientWidth;
    const int height = clientHeight;
    const int trackHeight = height - 2 * kBarInset;
    bar.trackRect = {width - kBarRight - kBarWidth, kBarInset, width - kBarRight,
                     height - kBarInset};
    // The thumb length is the visible fraction of the content scaled to the track. Client 300 and
    // content 900 give a track of 268 and a thumb of 300/900*268 = 89.
    const int thumb =
        std::max(kLeastThumb, Truncated(float(height) / float(contentHeight) * float(trackHeight)));
    // The thumb top moves linearly through the free travel (track minus thumb) as the offset goes
    // from 0 to its maximum. Continuing the example: travel 179, offset 300 of 600 gives a top of
    // 16 + 89 = 105.
    const int top = kBarInset + Truncated(float(scrollOffset) * float(trackHeight - thumb) /
                                          float(contentHeight - height));
    bar.thumbRect = {width - kBarRight - kBarWidth, top, width - kBarRight, top + thumb};
    return bar;
}

// The zone is returned even when the list does not scroll, so every caller tests
// CardListScrollable itself.
RECT CardScrollBarZone(int clientWidth, int clientHeight)
{
    return {clientWidth - kBarRight - kBarWidth - kZoneMargin, kBarInset, clientWidth,
            clientHeight - kBarInset};
}

std::optional<CardHitRect> HitTestCards(const std::vector<CardHitRect>& rows, POINT point,
                                        int clientWidth, int clientHeight, int contentHeight)
{
    const RECT zone = CardScrollBarZone(clientWidth, clientHeight);
    // While the bar is shown, its zone masks the cards beneath it, so a press there scrolls
    // instead of picking a card.
    if (CardListScrollable(contentHeight, clientHeight) && ::PtInRect(&zone, point))
    {
        return std::nullopt;
    }
    // Rows are tested in order and the first match wins.
    for (const CardHitRect& row : rows)
    {
        if (::PtInRect(&row.rect, point))
        {
            return row;
        }
    }
    return std::nullopt;
}

std::optional<int> ThumbDragScroll(const CardScrollBar& bar, int y, int dragStartY,
                                   int dragStartScroll, int contentHeight, int clientHeight)
{
    // If the thumb fills the track there is no travel and nothing to drag. Otherwise each pixel of
    // pointer movement scrolls by range/travel: 30 px down with travel 179 and range 600 gives
    // 100.
    const int travel = TrackHeight(bar) - ThumbHeight(bar);
    if (travel < 1)
    {
        return std::nullopt;
    }
    const int moved =
        Truncated(float(y - dragStartY) * float(contentHeight - clientHeight) / float(travel));
    // The sum is formed in long long and held to int before clamping, so a start near INT_MAX plus
    // a large move cannot wrap.
    const long long wanted = (long long)dragStartScroll + moved;
    return ClampCardScroll(int(std::clamp<long long>(wanted, INT_MIN, INT_MAX)), contentHeight,
                           clientHeight);
}

std::optional<int> TrackJumpScroll(const CardScrollBar& bar, int y, int contentHeight,
                                   int clientHeight)
{
    const int travel = TrackHeight(bar) - ThumbHeight(bar);
    if (travel <= 0)
    {
        return std::nullopt;
    }
    // The pointer's distance below the track top, less half the thumb, centres the thumb under the
    // pointer. A press at y 200 with the track top at 16 and a thumb of 89 gives 140, which maps
    // to 140*600/179 = 469.
    const int from = y - ThumbHeight(bar) / 2 - bar.trackRect.top;
    const int wanted = Truncated(float(from) * float(contentHeight - clientHeight) / float(travel));
    return ClampCardScroll(wanted, contentHeight, clientHeight);
}

int WheelCardScroll(int offset, int delta, int contentHeight, int clientHeight)
{
    // Only the sign of delta matters: each message moves one kCardWheelStep, and a positive delta
    // (wheel turned away from the user) scrolls up.
    const long long step = delta > 0 ? -kCardWheelStep : kCardWheelStep;
    const long long wanted = std::clamp<long long>((long long)offset + step, INT_MIN, INT_MAX);
    return ClampCardScroll(int(wanted), contentHeight, clientHeight);
}

CardScrollHover CardScrollHoverAt(const CardScrollBar& bar, POINT point, int clientWidth,
                                  int clientHeight, int contentHeight)
{
    if (!CardListScrollable(contentHeight, clientHeight))
    {
        return {};
    }
    const RECT zone = CardScrollBarZone(clientWidth, clientHeight);
    return {::PtInRect(&zone, point) != FALSE, ::PtInRect(&bar.thumbRect, point) != FALSE};
}

void PaintCardScrollBar(Gdiplus::Graphics& graphics, const CardScrollBar& bar, bool scrollable,
                        COLORREF accent, CardScrollHover hover, bool dragging)
{
    if (!scrollable)
    {
        return;
    }
    FillRounded(graphics, bar.trackRect, Gdiplus::Color(hover.bar ? kHoveredTrack : kTrack));
    // Thumb opacity steps up from idle to hover to drag, and dragging outranks hovering.
    const BYTE alpha = dragging ? 224 : hover.thumb ? 196 : 138;
    FillRounded(graphics, bar.thumbRect, Gdiplus::ColorFromRef(accent, alpha));
}

// Called while a thumb drag is under way. When the thumb cannot travel it returns false and leaves
// scrollOffset as it was.
bool FollowCardThumbDrag(CardScrollFields fields, int y, int clientHeight)
{
    const std::optional<int> scroll =
        ThumbDragScroll(fields.bar, y, fields.dragStartY, fields.dragStartScroll,
                        fields.contentHeight, clientHeight);
    if (!scroll)
    {
        return false;
    }
    fields.scrollOffset = *scroll;
    return true;
}

bool FollowCardBarHover(CardScrollFields fields, POINT point, int clientWidth, int clientHeight)
{
    // Both fall to false once the content fits, so a card can be hovered again.
    const CardScrollHover hover =
        CardScrollHoverAt(fields.bar, point, clientWidth, clientHeight, fields.contentHeight);
    // Unchanged flags return false, so the caller skips a repaint on every move inside the same
    // region.
    if (hover.bar == fields.barHover && hover.thumb == fields.thumbHover)
    {
        return false;
    }
    fields.barHover = hover.bar;
    fields.thumbHover = hover.thumb;
    return true;
}

// True means the press belongs to the bar, so the caller must not also treat it as a press on a
// card.
bool PressCardScrollBar(CardScrollFields fields, POINT point, int clientWidth, int clientHeight)
{
    const RECT zone = CardScrollBarZone(clientWidth, clientHeight);
    const bool onThumb = ::PtInRect(&fields.bar.thumbRect, point) != FALSE;
    if (!CardListScrollable(fields.contentHeight, clientHeight) ||
        !(onThumb || ::PtInRect(&zone, point)))
    {
        return false;
    }
    // A press on the track away from the thumb first jumps so the thumb centres on the pointer,
    // then carries on as a drag from there.
    if (!onThumb)
    {
        const std::optional<int> jump =
            TrackJumpScroll(fields.bar, point.y, fields.contentHeight, clientHeight);
        if (!jump)
        {
            // When the thumb fills the track the press is still consumed, but no drag starts.
            return true;
        }
        fields.scrollOffset = *jump;
    }
    // The start offset and y are recorded after any jump, so the drag that follows is relative to
    // the jumped position.
    fields.dragStartScroll = fields.scrollOffset;
    fields.dragStartY = point.y;
    fields.draggingThumb = true;
    return true;
}

// Returns false when the offset is already at its limit in the wheel's direction, so the caller
// can skip the repaint.
bool ApplyCardWheel(int& scrollOffset, int delta, int contentHeight, int clientHeight)
{
    const int scroll = WheelCardScroll(scrollOffset, delta, contentHeight, clientHeight);
    if (scroll == scrollOffset)
    {
        return false;
    }
    scrollOffset = scroll;
    return true;
}
