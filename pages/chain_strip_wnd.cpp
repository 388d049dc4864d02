/*
 * Lays out, paints and handles input for a horizontal strip of chain groups. Each group has a
 * header tab above a row of cards; editable groups also give each card a remove button and end
 * with an add button. ComputeChainStripLayout turns the groups, client rectangle and scroll offset
 * into group spans and an ordered list of hit rectangles. The strip stores these in
 * RecomputeLayout and uses them for hover, cursor and clicks, while painting rebuilds them from a
 * State snapshot. Clicks become ChainStripAction messages to the parent. CChainStripViewportWnd
 * places the strip above a horizontal bar, keeps the strip's offset in range after resizes, group
 * changes and bar commits, and forwards strip actions to its own parent.
 */
#include "pages/chain_strip_wnd.h"

#include "base/unicode_text.h"
#include "controls/base/client_state.h"
#include "controls/base/live_window.h"
#include "controls/base/control_messages.h"
#include "controls/base/double_buffered_paint.h"
#include "controls/base/painting_helpers.h"
#include "controls/base/standard_cursor.h"
#include "controls/base/accent_shade.h"
#include "pages/page_painting.h"
#include "pages/page_window.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/mfc/menu.h"
#include "registry/addon_registry.h"

#include <algorithm>
#include <climits>

namespace
{

using Gdiplus::REAL;

// Cards start 28 px below the client top, under the header band drawn from y 6 to 24, and stop 4
// px above the bottom.
constexpr int kCardsTop = 28;
constexpr int kCardsBottomGap = 4;
constexpr int kFirstGroupX = 8;
constexpr int kContentStart = 16;
constexpr int kChainCardWidth = 90;
// The pitch is the 90 px card plus a 10 px gap. GroupWidth drops the gap after the last card, so
// three cards span 290 px.
constexpr int kCardPitch = 100;
constexpr int kAddButtonWidth = 30;
constexpr int kAddButtonAfterCards = 40; // 10 px gap, then the button
// A title bar is its group colour lifted by this on every channel.
constexpr double kTitleBarLift = 12.0;
constexpr int kGroupGap = 12;
// The scroll range counts each group as at least this wide, although the layout advances x only by
// the group's real width.
constexpr int kNarrowestGroup = 44;
constexpr int kRemoveInset = 22; // from the card's left: x + 68 .. x + 86
constexpr int kRemoveSize = 18;
constexpr int kBarHeight = 12;

constexpr Gdiplus::ARGB kHeaderTextColor = 0xFFECE7DD;
constexpr COLORREF kBypassedGlyph = 0x76706C;

constexpr Gdiplus::ARGB kHeaderTop = 0xBC222222;
constexpr Gdiplus::ARGB kHeaderBottom = 0xAC0E1014;
constexpr COLORREF kGroupTabDark = RGB(22, 24, 28);
constexpr Gdiplus::ARGB kCardShadow = 0x24000000;
// What a card's own colour is mixed toward: darks for its two tones and a
// light for its border; and its title bar's darker lower half.
constexpr COLORREF kChainCardTopDark = RGB(24, 26, 30);
constexpr COLORREF kChainCardBottomDark = RGB(8, 10, 14);
constexpr COLORREF kCardBorderLight = RGB(210, 210, 210);
constexpr COLORREF kTitleBarDark = RGB(18, 18, 18);
constexpr Gdiplus::ARGB kCardGloss = 0x0CFFFFFF; // half as strong on a bypassed card
constexpr Gdiplus::ARGB kCardGlossEnd = 0x00FFFFFF;
// A bypassed card: greys in place of its colours.
constexpr COLORREF kBypassedTop = RGB(44, 46, 50);
constexpr COLORREF kBypassedBottom = RGB(20, 22, 24);
constexpr COLORREF kBypassedBorder = 0x544E4A;
constexpr COLORREF kBypassedSelection = 0x807A76;
constexpr COLORREF kBypassedSelectionEdge = 0x948C88;
constexpr COLORREF kBypassedSelectionInner = 0x827C78;
constexpr COLORREF kBypassedTitleTop = RGB(52, 56, 60);
constexpr COLORREF kBypassedTitleBottom = 0x34312D;
constexpr Gdiplus::ARGB kRemoveCircle = 0x50FFFFFF; // both brighter under the pointer
constexpr Gdiplus::ARGB kRemoveCross = 0xDCFFFCF8;
constexpr Gdiplus::ARGB kAddButtonTop = 0xB4101216;
constexpr Gdiplus::ARGB kAddButtonBottom = 0xB40A0C10;
constexpr Gdiplus::ARGB kHoveredAddButtonTop = 0xB416181E;
constexpr Gdiplus::ARGB kHoveredAddButtonBottom = 0xB40E1014;
constexpr Gdiplus::ARGB kChainTitleText = 0xFFE8E4DC;
constexpr Gdiplus::ARGB kBypassedTitleText = 0x92E8E4DC;
constexpr COLORREF kBarAccent = 0xD8D8D8;

// Group and card widths; a group of absurdly many cards stays inside int.
long long GroupWidth(const ChainStripGroup& group)
{
    // Three cards in an editable group give 100*3 - 10 + 40 = 330. An editable group with no cards
    // is just the 30 px add button, and a non-editable empty group is 0 and gets no tab.
    const long long n = (long long)group.entries.size();
    return (n > 0 ? kCardPitch * n - 10 : 0) +
           (group.editable ? (n > 0 ? kAddButtonAfterCards : kAddButtonWidth) : 0);
}

int Held(long long value)
{
    // A quarter of int's range leaves room for later sums such as x plus the card width to stay
    // within int.
    return int(std::clamp<long long>(value, INT_MIN / 4, INT_MAX / 4));
}

Gdiplus::Font PixelFont(REAL size)
{
    // Sizes are in pixels, so a 12 unit font is 12 px tall whatever the device resolution.
    return Gdiplus::Font(L"Segoe UI", size, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
}

void FillGradientRect(Gdiplus::Graphics& graphics, const Gdiplus::RectF& rect, Gdiplus::Color top,
                      Gdiplus::Color bottom)
{
    // The negated comparisons also reject NaN, so degenerate rectangles never reach the gradient
    // brush.
    if (!(rect.Width > 0) || !(rect.Height > 0))
    {
        return;
    }
    const Gdiplus::LinearGradientBrush brush(Gdiplus::PointF(rect.X, rect.Y),
                                             Gdiplus::PointF(rect.X, rect.Y + rect.Height), top,
                                             bottom);
    graphics.FillRectangle(&brush, rect);
}

void FillRoundedTwoTone(Gdiplus::Graphics& graphics, const Gdiplus::RectF& rect, float radius,
                        Gdiplus::Color top, Gdiplus::Color bottom)
{
    FillRoundedGradient(graphics, rect, radius, top.GetValue(), bottom.GetValue());
}

// Gives the index of the first group holding a selected entry, or -1; only that group's tab is
// drawn as selected.
int SelectedGroup(const std::vector<ChainStripGroup>& groups)
{
    for (size_t g = 0; g < groups.size(); ++g)
    {
        for (const ChainStripEntry& entry : groups[g].entries)
        {
            if (entry.selected)
            {
                return int(g);
            }
        }
    }
    return -1;
}

void DrawHeaderTab(Gdiplus::Graphics& graphics, const ChainStripGroup& group,
                   ChainStripGroupSpan span, bool last, bool selected, REAL top)
{
    // The tab is a slanted quadrilateral from top+6 to top+24. Its top edge starts 10 px inside
    // the span and overhangs 17 px past the right; its bottom edge starts 4 px before the left.
    // The last tab ends flush with its span.
    const REAL x0 = REAL(span.left);
    const REAL w = REAL(span.width);
    const REAL t = top + 6;
    const REAL b = top + 24;
    const Gdiplus::PointF tab[] = {{x0 + 10, t},
                                   {last ? x0 + w : x0 + w + 17, t},
                                   {last ? x0 + w : x0 + w + 3, b},
                                   {x0 - 4, b}};
    // A selected tab is lightened and fully opaque; the others stay slightly translucent.
    COLORREF fill = MixColor(group.color, kGroupTabDark, 0.08f);
    if (selected)
    {
        fill = MixColor(fill, kMixWhite, 0.1f);
    }
    const Gdiplus::SolidBrush brush(Gdiplus::ColorFromRef(fill, selected ? 0xFF : 0xEC));
    graphics.FillPolygon(&brush, tab, 4);
    const Gdiplus::Pen outline(
        Gdiplus::ColorFromRef(MixColor(group.color, kMixWhite, selected ? 0.28f : 0.18f),
                              selected ? 0xD2 : 0xB2),
        1.0f);
    graphics.DrawPolygon(&outline, tab, 4);
    if (selected)
    {
        const Gdiplus::Pen mark(Gdiplus::ColorFromRef(group.color, 0xA8), 2.0f);
        // The selection mark runs along the tab's bottom edge, from tab[3] to tab[2].
        graphics.DrawLine(&mark, tab[3], tab[2]);
    }
    // An empty group's span is at most the 30 px add button, so it shows the short code instead of
    // the full title.
    const std::string& text = group.entries.empty() ? group.shortCode : group.title;
    DrawPageText(graphics, Utf8ToWide(text), PixelFont(12), kHeaderTextColor,
                 Gdiplus::RectF(x0 - 7, t, w + 27, 18),
                 {Gdiplus::StringAlignmentCenter, Gdiplus::StringAlignmentCenter, false, true});
}

// Borrows the group and entry by reference for a single draw call. removeRect is all zero when the
// group has no remove buttons.
struct CardPaint
{
    const ChainStripGroup& group;
    const ChainStripEntry& entry;
    RECT rect;
    RECT removeRect;
    bool hovered;
    bool removeHovered;
};

void DrawChainCard(Gdiplus::Graphics& graphics, const CardPaint& card,
                   const AddonGlyphPainter& glyphs)
{
    const REAL x = REAL(card.rect.left);
    const REAL y = REAL(card.rect.top);
    const REAL w = REAL(card.rect.right - card.rect.left);
    const REAL h = REAL(card.rect.bottom - card.rect.top);
    if (!(w > 0) || !(h > 0))
    {
        return; // a strip too low for its cards
    }
    const bool enabled = card.entry.enabled;
    const bool hovered = card.hovered;
    // Hovering lifts the card toward white by 0.12; bypassed cards use only a fraction of that
    // lift.
    const float e = hovered ? 0.12f : 0.0f;
    const COLORREF own = card.entry.color;
    const COLORREF groupColour = card.group.color;

    // The shadow sits 4 px lower than the card and reaches 1.5 px past it on each side.
    Gdiplus::GraphicsPath shadow;
    AddRoundedRectFigure(shadow, x - 1.5f, y + 4, w + 3, h + 3, 5);
    const Gdiplus::SolidBrush shadowBrush{Gdiplus::Color(kCardShadow)};
    graphics.FillPath(&shadowBrush, &shadow);

    Gdiplus::GraphicsPath body;
    AddRoundedRectFigure(body, x, y, w, h, 4);
    const Gdiplus::RectF bodyRect(x, y, w, h);
    if (enabled)
    {
        // The card's own colour is mixed with kChainCardTopDark at 0.7 for the top tone and with
        // kChainCardBottomDark at 0.82 for the bottom tone. The hover lift is applied afterwards,
        // half as strongly at the bottom.
        FillRoundedTwoTone(
            graphics, bodyRect, 4,
            Gdiplus::ColorFromRef(MixColor(MixColor(own, kChainCardTopDark, 0.7f), kMixWhite, e),
                                  0xFF),
            Gdiplus::ColorFromRef(
                MixColor(MixColor(own, kChainCardBottomDark, 0.82f), kMixWhite, e / 2), 0xFF));
    }
    else
    {
        // A bypassed card ignores its own colour and uses fixed tones at low alpha.
        FillRoundedTwoTone(
            graphics, bodyRect, 4,
            Gdiplus::ColorFromRef(MixColor(kBypassedTop, kMixWhite, 0.08f * e), 0x52),
            Gdiplus::ColorFromRef(MixColor(kBypassedBottom, kMixWhite, 0.04f * e), 0x52));
    }
    const Gdiplus::Pen border(
        enabled
            ? Gdiplus::ColorFromRef(MixColor(own, kCardBorderLight, 0.18f), hovered ? 0x86 : 0x58)
            : Gdiplus::ColorFromRef(kBypassedBorder, hovered ? 0x43 : 0x2C),
        1.0f);
    graphics.DrawPath(&border, &body);

    // The gloss is clipped to the rounded body so its square corners cannot spill past it, and the
    // earlier clip is put back afterwards.
    Gdiplus::Region saved;
    graphics.GetClip(&saved);
    graphics.SetClip(&body);
    FillGradientRect(graphics, Gdiplus::RectF(x, y, w, 0.42f * h),
                     Gdiplus::Color(WithAlpha(kCardGloss, enabled ? 0x0C : 0x06)),
                     Gdiplus::Color(kCardGlossEnd));
    graphics.SetClip(&saved);

    // The glyph box lies below the 18 px title bar with 6 px margins. It takes the group's colour,
    // or kBypassedGlyph when the card is bypassed.
    if (card.entry.glyph != kNoAddonGlyph)
    {
        glyphs.DrawAddonGlyph(graphics, card.entry.glyph,
                              Gdiplus::RectF(x + 6, y + 21, w - 12, h - 27),
                              enabled ? groupColour : kBypassedGlyph);
    }

    // The selection is painted after the glyph, so its tint lies over it.
    if (card.entry.selected)
    {
        const Gdiplus::SolidBrush fill(enabled ? Gdiplus::ColorFromRef(groupColour, 0x0E)
                                               : Gdiplus::ColorFromRef(kBypassedSelection, 0x07));
        graphics.FillPath(&fill, &body);
        const Gdiplus::Pen outline(enabled ? Gdiplus::ColorFromRef(groupColour, 0xD0)
                                           : Gdiplus::ColorFromRef(kBypassedSelectionEdge, 0x68),
                                   2.0f);
        graphics.DrawPath(&outline, &body);
        Gdiplus::GraphicsPath inner;
        AddRoundedRectFigure(inner, x + 1, y + 1, w - 2, h - 2, 3);
        const Gdiplus::Pen innerPen(enabled ? Gdiplus::ColorFromRef(groupColour, 0x48)
                                            : Gdiplus::ColorFromRef(kBypassedSelectionInner, 0x24),
                                    1.0f);
        graphics.DrawPath(&innerPen, &inner);
    }

    // The title bar is painted after the selection, so its 18 px cover the top of the selection
    // tint.
    const Gdiplus::RectF titleBar(x, y, w, 18);
    if (enabled)
    {
        const COLORREF base =
            ShadeColor(groupColour, 1.0, kTitleBarLift, kTitleBarLift, kTitleBarLift);
        FillRoundedTwoTone(graphics, titleBar, 3,
                           Gdiplus::ColorFromRef(MixColor(base, kMixWhite, hovered ? 0.14f : 0.08f),
                                                 hovered ? 0xF0 : 0xE4),
                           Gdiplus::ColorFromRef(MixColor(base, kTitleBarDark, 0.18f), 0xD6));
    }
    else
    {
        FillRoundedTwoTone(
            graphics, titleBar, 3,
            Gdiplus::ColorFromRef(MixColor(kBypassedTitleTop, kMixWhite, hovered ? 0.04f : 0.01f),
                                  0x60),
            Gdiplus::ColorFromRef(kBypassedTitleBottom, 0x58));
    }
    // On editable cards the title box stops short of the remove button; see ChainCardTitleBox.
    DrawPageText(graphics, Utf8ToWide(card.entry.title), PixelFont(10),
                 enabled ? kChainTitleText : kBypassedTitleText,
                 ChainCardTitleBox(card.rect, card.group.editable),
                 {Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentCenter, false, true});

    if (card.group.editable)
    {
        // The cross is centred on the remove hit rectangle, so it is drawn exactly where clicks
        // land. A card at x 108 has its remove rect at 176 to 194, centred at 185.
        const REAL cx = REAL(card.removeRect.left + card.removeRect.right) / 2;
        const REAL cy = REAL(card.removeRect.top + card.removeRect.bottom) / 2;
        const Gdiplus::SolidBrush circle(
            Gdiplus::Color(WithAlpha(kRemoveCircle, card.removeHovered ? 0x6E : 0x50)));
        // The 14 px circle sits inside the 18 px hit square.
        graphics.FillEllipse(&circle, cx - 7, cy - 7, 14, 14);
        const RoundCapPen cross(
            Gdiplus::Color(WithAlpha(kRemoveCross, card.removeHovered ? 0xFF : 0xDC)), 1.5);
        graphics.DrawLine(&cross, cx - 3.2f, cy - 3.2f, cx + 3.2f, cy + 3.2f);
        graphics.DrawLine(&cross, cx + 3.2f, cy - 3.2f, cx - 3.2f, cy + 3.2f);
    }
}

void DrawAddButton(Gdiplus::Graphics& graphics, const ChainStripGroup& group, const RECT& rect,
                   bool hovered)
{
    const REAL x = REAL(rect.left);
    const REAL y = REAL(rect.top);
    const REAL w = REAL(rect.right - rect.left);
    const REAL h = REAL(rect.bottom - rect.top);
    if (!(w > 0) || !(h > 0))
    {
        return;
    }
    FillRoundedTwoTone(graphics, Gdiplus::RectF(x, y, w, h), 3,
                       Gdiplus::Color(hovered ? kHoveredAddButtonTop : kAddButtonTop),
                       Gdiplus::Color(hovered ? kHoveredAddButtonBottom : kAddButtonBottom));
    Gdiplus::GraphicsPath outline;
    AddRoundedRectFigure(outline, x, y, w, h, 3);
    Gdiplus::Pen dashed(
        Gdiplus::ColorFromRef(MixColor(group.color, kMixWhite, hovered ? 0.42f : 0.14f),
                              hovered ? 0xC8 : 0x5A),
        0.75f);
    // GDI+ scales dash lengths by the pen width, so at 0.75 this gives 1.5 px dashes with 2.25 px
    // gaps.
    const REAL pattern[] = {2, 3};
    dashed.SetDashPattern(pattern, 2);
    dashed.SetDashCap(Gdiplus::DashCapFlat);
    graphics.DrawPath(&dashed, &outline);
    const REAL cx = x + w / 2;
    const REAL cy = y + h / 2;
    const Gdiplus::Pen plus(
        Gdiplus::ColorFromRef(MixColor(group.color, kMixWhite, hovered ? 0.56f : 0.28f),
                              hovered ? 0xFF : 0xA0),
        1.0f);
    graphics.DrawLine(&plus, cx - 5, cy, cx + 5, cy);
    graphics.DrawLine(&plus, cx, cy - 5, cx, cy + 5);
}

} // namespace

// Entries' selected flags are not compared, so a change in selection alone counts as equal. The
// four-iterator std::equal also requires equal lengths at both levels.
bool ChainStripGroupsEqual(const std::vector<ChainStripGroup>& a,
                           const std::vector<ChainStripGroup>& b)
{
    const auto sameEntry = [](const ChainStripEntry& x, const ChainStripEntry& y)
    {
        return x.id == y.id && x.title == y.title && x.color == y.color && x.enabled == y.enabled &&
               x.glyph == y.glyph;
    };
    const auto sameGroup = [&sameEntry](const ChainStripGroup& x, const ChainStripGroup& y)
    {
        return x.key == y.key && x.shortCode == y.shortCode && x.title == y.title &&
               x.color == y.color && x.editable == y.editable &&
               std::equal(x.entries.begin(), x.entries.end(), y.entries.begin(), y.entries.end(),
                          sameEntry);
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameGroup);
}

Gdiplus::RectF ChainCardTitleBox(const RECT& card, bool editable)
{
    // The title may run up to the remove button. A box 30 px short of the
    // card's edge left 8 px unused beside the button and cut titles such as
    // "Glue Module" short.
    const LONG right = editable ? card.right - kRemoveInset : card.right;
    // The box starts 6 px in from the card's left edge. A 90 px card gives a title 84 px wide, or
    // 62 px when the group is editable.
    return Gdiplus::RectF(REAL(card.left + 6), REAL(card.top), REAL(right - card.left - 6), 18);
}

ChainStripLayout ComputeChainStripLayout(const std::vector<ChainStripGroup>& groups,
                                         const RECT& client, int scrollOffset)
{
    ChainStripLayout layout;
    // Every card shares this top and bottom. A client shorter than 32 px gives cards no height,
    // and DrawChainCard then skips them.
    const int cardTop = client.top + kCardsTop;
    const int cardBottom = client.bottom - kCardsBottomGap;
    // x0 is the left edge of the current group, kept in long long; scrolling shifts everything
    // left by the offset.
    long long x0 = (long long)client.left - scrollOffset + kFirstGroupX;
    long long content = kContentStart;
    layout.groups.reserve(groups.size());
    for (size_t g = 0; g < groups.size(); ++g)
    {
        const ChainStripGroup& group = groups[g];
        const long long w = GroupWidth(group);
        // content is a total width that does not depend on scrolling.
        content += std::max<long long>(w, kNarrowestGroup);
        layout.groups.push_back({Held(x0), Held(w)});
        // The entry count is capped so the loop index stays a valid int; the pitch product is
        // formed in long long.
        const int n = int(std::min<size_t>(group.entries.size(), INT_MAX / 2));
        for (int j = 0; j < n; ++j)
        {
            const int x = Held(x0 + (long long)kCardPitch * j);
            // Each card is pushed directly before its remove button. Draw relies on this order to
            // find a card's remove rect at i+1.
            layout.hitRects.push_back(
                {kChainStripCard, int(g), j, RECT{x, cardTop, x + kChainCardWidth, cardBottom}});
            if (group.editable)
            {
                const int rx = x + kChainCardWidth - kRemoveInset;
                layout.hitRects.push_back(
                    {kChainStripRemoveButton, int(g), j,
                     RECT{rx, cardTop, rx + kRemoveSize, cardTop + kRemoveSize}});
            }
        }
        if (group.editable)
        {
            // The add button sits one pitch after the last card. With cards at 8, 108 and 208 it
            // occupies x 308 to 338, 10 px after the last card ends.
            const int x = Held(x0 + (long long)kCardPitch * n);
            layout.hitRects.push_back({kChainStripAddButton, int(g), -1,
                                       RECT{x, cardTop, x + kAddButtonWidth, cardBottom}});
        }
        // The next group starts 12 px after this one's real width: 8 + 330 + 12 = 350 after a
        // three-card editable group.
        x0 += w + kGroupGap;
        if (g + 1 < groups.size())
        {
            content += kGroupGap;
        }
    }
    // Strips whose groups fit report the client width, which leaves a scroll range of zero.
    layout.contentWidth = Held(std::max<long long>(content, client.right - client.left));
    return layout;
}

std::optional<ChainStripHitRect> HitTestChainStrip(const std::vector<ChainStripHitRect>& hitRects,
                                                   POINT point)
{
    // Remove buttons lie inside their card's rectangle, so they get a pass of their own before any
    // other hit rect can claim the point.
    for (const ChainStripHitRect& hit : hitRects)
    {
        if (hit.kind == kChainStripRemoveButton && ::PtInRect(&hit.rect, point))
        {
            return hit;
        }
    }
    for (const ChainStripHitRect& hit : hitRects)
    {
        if (::PtInRect(&hit.rect, point))
        {
            return hit;
        }
    }
    return std::nullopt;
}

IMPLEMENT_DYNAMIC(CChainStripWnd, CWnd)

BEGIN_MESSAGE_MAP(CChainStripWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONUP()
ON_WM_CONTEXTMENU()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

BOOL CChainStripWnd::Create(CWnd* parent, const RECT& rect, UINT id)
{
    // CS_DBLCLKS lets the window receive the double clicks that OnLButtonDblClk handles. The class
    // brush is null because OnPaint covers the whole client.
    const LPCTSTR windowClass =
        AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                            static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH)));
    return CreateEx(0, windowClass, L"BrimvaleChainStripWnd",
                    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, parent, id) &&
           ::IsWindow(m_hWnd);
}

void CChainStripWnd::RecomputeLayout()
{
    // Before creation there is no client area to lay out.
    if (!::IsWindow(m_hWnd))
    {
        return;
    }
    CRect client;
    GetClientRect(&client);
    // An empty client clears the hit rects, so hover and clicks find nothing until the next
    // layout.
    if (client.IsRectEmpty())
    {
        contentWidth = 0;
        hitRects.clear();
        return;
    }
    ChainStripLayout layout = ComputeChainStripLayout(groups, client, scrollOffset);
    contentWidth = layout.contentWidth;
    hitRects = std::move(layout.hitRects);
}

// Negative offsets go to 0, and without a window only that lower bound applies. Otherwise the
// limit comes from the stored contentWidth, so RecomputeLayout must run first: content 900 on a
// 600 px client allows at most 300.
int CChainStripWnd::ClampScroll(int offset) const
{
    if (offset < 0)
    {
        return 0;
    }
    if (!::IsWindow(m_hWnd))
    {
        return offset;
    }
    return std::min(offset, std::max(0, contentWidth - ClientSizeOf(*this).cx));
}

std::optional<ChainStripHitRect> CChainStripWnd::HitTest(POINT point) const
{
    return HitTestChainStrip(hitRects, point);
}

CChainStripWnd::State CChainStripWnd::GetState() const
{
    // groups is borrowed from the window, so the state must not outlive it.
    State state;
    state.size = ClientSizeOf(*this);
    state.groups = &groups;
    state.backgroundColor = backgroundColor;
    state.scrollOffset = scrollOffset;
    state.hoverGroup = hoverGroup;
    state.hoverEntry = hoverEntry;
    state.hoverKind = hoverKind;
    return state;
}

void CChainStripWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    const int width = state.size.cx;
    const int height = state.size.cy;
    if (width <= 0 || height <= 0)
    {
        return;
    }
    // A null groups pointer draws only the background and the header band.
    static const std::vector<ChainStripGroup> kNone;
    const std::vector<ChainStripGroup>& groups = state.groups != nullptr ? *state.groups : kNone;
    graphics.Clear(Gdiplus::ColorFromRef(state.backgroundColor));
    const RECT client{0, 0, width, height};
    // The layout is rebuilt from the state rather than taken from the window's hit rects, so Draw
    // follows whatever size and offset the state carries.
    const ChainStripLayout layout = ComputeChainStripLayout(groups, client, state.scrollOffset);
    const int selectedGroup = SelectedGroup(groups);

    // The header band is 18 px tall at y 6 and 16 px narrower than the client.
    FillGradientRect(graphics, Gdiplus::RectF(6, 6, REAL(std::max(0, width - 16)), 18),
                     Gdiplus::Color(kHeaderTop), Gdiplus::Color(kHeaderBottom));
    for (size_t g = 0; g < groups.size(); ++g)
    {
        // Groups with zero width, meaning non-editable with no entries, get no tab.
        if (layout.groups[g].width > 0)
        {
            DrawHeaderTab(graphics, groups[g], layout.groups[g], g + 1 == groups.size(),
                          int(g) == selectedGroup, 0);
        }
    }

    const AddonGlyphPainter glyphs;
    for (size_t i = 0; i < layout.hitRects.size(); ++i)
    {
        const ChainStripHitRect& hit = layout.hitRects[i];
        // The layout was built from these same groups, so groupIndex is in range.
        const ChainStripGroup& group = groups[size_t(hit.groupIndex)];
        if (hit.kind == kChainStripAddButton)
        {
            DrawAddButton(graphics, group, hit.rect,
                          state.hoverGroup == hit.groupIndex &&
                              state.hoverKind == kChainStripAddButton);
        }
        else if (hit.kind == kChainStripCard)
        {
            const bool hovered =
                state.hoverGroup == hit.groupIndex && state.hoverEntry == hit.entryIndex;
            // This depends on the layout pushing an editable card's remove rect immediately after
            // the card.
            const bool hasRemove = i + 1 < layout.hitRects.size() &&
                                   layout.hitRects[i + 1].kind == kChainStripRemoveButton;
            const RECT removeRect = hasRemove ? layout.hitRects[i + 1].rect : RECT{};
            DrawChainCard(graphics,
                          {group, group.entries[size_t(hit.entryIndex)], hit.rect, removeRect,
                           hovered, hovered && state.hoverKind == kChainStripRemoveButton},
                          glyphs);
        }
    }
}

void CChainStripWnd::OnPaint()
{
    PaintDoubleBuffered(*this,
                        [this](Gdiplus::Graphics& graphics, const RECT& client)
                        {
                            // Relaying out on each paint keeps hitRects matching what is drawn.
                            // The size comes from the paint's client rectangle.
                            RecomputeLayout();
                            State state = GetState();
                            state.size = CSize(client.right, client.bottom);
                            Draw(graphics, state);
                        });
}

void CChainStripWnd::ShowHoverCursor() const
{
    // hoverGroup is -1 only when nothing is hit, so any hit target shows the hand.
    ShowStandardCursor(hoverGroup >= 0 ? IDC_HAND : IDC_ARROW);
}

void CChainStripWnd::OnMouseMove(UINT, CPoint point)
{
    if (!trackingMouse)
    {
        // Leave tracking is requested once per visit and re-armed in OnMouseLeave, so OnMouseLeave
        // can clear the hover.
        trackingMouse = RequestMouseLeave(*this);
    }
    const std::optional<ChainStripHitRect> hit = HitTest(point);
    const int kind = hit ? hit->kind : 0;
    const int group = hit ? hit->groupIndex : -1;
    const int entry = hit ? hit->entryIndex : -1;
    // A repaint happens only when the hover target changes; moving within one card costs nothing.
    if (kind != hoverKind || group != hoverGroup || entry != hoverEntry)
    {
        hoverKind = kind;
        hoverGroup = group;
        hoverEntry = entry;
        ShowHoverCursor();
        RepaintWhole(*this);
    }
}

void CChainStripWnd::OnMouseLeave()
{
    trackingMouse = false;
    if (hoverGroup >= 0)
    {
        hoverKind = 0;
        hoverGroup = -1;
        hoverEntry = -1;
        ShowHoverCursor();
        RepaintWhole(*this);
    }
}

BOOL CChainStripWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    // Answered from the hover, so the class arrow never replaces the hand
    // between two moves over the same card.
    if (hitTest == HTCLIENT)
    {
        ShowHoverCursor();
        return TRUE;
    }
    return CWnd::OnSetCursor(wnd, hitTest, message);
}

bool CChainStripWnd::SendAction(const ChainStripAction& action)
{
    // action lives on the caller's stack, so the parent may use the pointer only during the call.
    return TellParentOf(*this, WMU_CHAIN_STRIP_ACTION, 0, reinterpret_cast<LPARAM>(&action));
}

void CChainStripWnd::OnLButtonDown(UINT, CPoint point)
{
    const std::optional<ChainStripHitRect> hit = HitTest(point);
    // Indices are rechecked against the current groups before any element is used.
    if (!hit || hit->groupIndex < 0 || size_t(hit->groupIndex) >= groups.size())
    {
        return;
    }
    const ChainStripGroup& group = groups[size_t(hit->groupIndex)];
    ChainStripAction action;
    action.groupKey = group.key;
    action.entryIndex = hit->entryIndex;
    const bool onEntry = hit->entryIndex >= 0 && size_t(hit->entryIndex) < group.entries.size();
    switch (hit->kind)
    {
    case kChainStripCard:
        if (!onEntry)
        {
            return;
        }
        // Selection is exclusive across all groups and is updated locally before the parent is
        // told.
        for (size_t g = 0; g < groups.size(); ++g)
        {
            for (size_t j = 0; j < groups[g].entries.size(); ++j)
            {
                groups[g].entries[j].selected =
                    int(g) == hit->groupIndex && int(j) == hit->entryIndex;
            }
        }
        action.action = kChainStripSelect;
        action.entryId = group.entries[size_t(hit->entryIndex)].id;
        // The strip repaints only when SendAction returns true.
        if (SendAction(action))
        {
            RepaintWhole(*this);
        }
        break;
    case kChainStripRemoveButton:
        if (!onEntry)
        {
            return;
        }
        // Removing and adding make no local change to the groups.
        action.action = kChainStripRemove;
        action.entryId = group.entries[size_t(hit->entryIndex)].id;
        SendAction(action);
        break;
    case kChainStripAddButton:
        // An add-button hit carries entryIndex -1, so the action has that index and a default
        // entryId.
        action.action = kChainStripAdd;
        SendAction(action);
        break;
    default:
        break;
    }
}

void CChainStripWnd::OnLButtonDblClk(UINT, CPoint point)
{
    // Windows sends a button-down for the first click of a double click, so the card has already
    // been selected by then. The double click toggles whether it is enabled.
    const std::optional<ChainStripHitRect> hit = HitTest(point);
    if (!hit || hit->kind != kChainStripCard || hit->groupIndex < 0 ||
        size_t(hit->groupIndex) >= groups.size())
    {
        return;
    }
    const ChainStripGroup& group = groups[size_t(hit->groupIndex)];
    if (hit->entryIndex < 0 || size_t(hit->entryIndex) >= group.entries.size())
    {
        return;
    }
    ChainStripAction action;
    action.action = kChainStripToggleEnabled;
    action.groupKey = group.key;
    action.entryId = group.entries[size_t(hit->entryIndex)].id;
    action.entryIndex = hit->entryIndex;
    SendAction(action);
}

void CChainStripWnd::OnRButtonUp(UINT, CPoint point)
{
    const std::optional<ChainStripHitRect> hit = HitTest(point);
    // entryIndex < 0 rules out add buttons, so both cards and remove buttons open the menu.
    if (!hit || hit->entryIndex < 0 || hit->groupIndex < 0 ||
        size_t(hit->groupIndex) >= groups.size())
    {
        return;
    }
    const ChainStripGroup& group = groups[size_t(hit->groupIndex)];
    if (size_t(hit->entryIndex) >= group.entries.size())
    {
        return;
    }
    const ChainStripEntry& entry = group.entries[size_t(hit->entryIndex)];
    if (FindProcessorDescriptor(entry.id) == nullptr)
    {
        return; // engine stages have no menu
    }
    // Filled before the menu runs: the parent may replace the groups meanwhile.
    ChainStripAction action;
    action.action = kChainStripToggleEnabled;
    action.groupKey = group.key;
    action.entryId = entry.id;
    action.entryIndex = hit->entryIndex;
    // The label names the opposite of the entry's current state.
    const wchar_t* label = entry.enabled ? L"Bypass" : L"Enable";

    CMenu menu;
    if (!menu.LoadMenu(kChainEntryMenuId))
    {
        return;
    }
    CMenu* popup = menu.GetSubMenu(0);
    if (popup == nullptr)
    {
        return;
    }
    // The toggle item's text is replaced by command id.
    popup->ModifyMenu(kChainEntryToggleCommand, MF_BYCOMMAND | MF_STRING, kChainEntryToggleCommand,
                      label);
    POINT screen = point;
    ::ClientToScreen(m_hWnd, &screen);
    // TPM_RETURNCMD makes the call return the chosen id, or 0 if the menu is dismissed, instead of
    // posting WM_COMMAND.
    const UINT chosen =
        UINT(popup->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, this));
    // The window can be destroyed while the modal menu runs, so it is checked before the action is
    // sent.
    if (chosen == kChainEntryToggleCommand && ::IsWindow(m_hWnd))
    {
        SendAction(action);
    }
}

IMPLEMENT_DYNAMIC(CChainStripViewportWnd, CWnd)

BEGIN_MESSAGE_MAP(CChainStripViewportWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_MESSAGE(WMU_CONTROL_COMMIT, &CChainStripViewportWnd::OnBarCommit)
ON_MESSAGE(WMU_CHAIN_STRIP_ACTION, &CChainStripViewportWnd::OnStripAction)
END_MESSAGE_MAP()

BOOL CChainStripViewportWnd::Create(CWnd* parent, const RECT& rect, UINT id)
{
    return CreatePageWindow(*this, parent, rect, id, L"BrimvaleChainStripViewportWnd");
}

// Only children that are missing are created, so repeated calls are harmless. A newly created
// child picks up the viewport's current background.
void CChainStripViewportWnd::EnsureChildren()
{
    if (!::IsWindow(m_hWnd))
    {
        return;
    }
    if (!::IsWindow(strip.GetSafeHwnd()) && strip.Create(this, CRect(0, 0, 0, 0), kChainStripId))
    {
        strip.backgroundColor = backgroundColor;
        RepaintWhole(strip);
    }
    if (!::IsWindow(bar.GetSafeHwnd()) && bar.Create(CRect(0, 0, 0, 0), this, kChainStripBarId) &&
        ::IsWindow(bar.GetSafeHwnd()))
    {
        bar.vertical = 0;
        bar.accent = kBarAccent;
        RepaintWhole(bar);
        StoreAndRepaint(bar, bar.background, backgroundColor);
    }
}

void CChainStripViewportWnd::LayoutChildren()
{
    if (!::IsWindow(m_hWnd) || !::IsWindow(strip.GetSafeHwnd()))
    {
        return;
    }
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
    {
        return;
    }
    // The strip gets everything above the bottom 12 px, and never a negative height on a very
    // short client.
    const int stripBottom = std::max<int>(client.bottom - kBarHeight, client.top);
    strip.MoveWindow(client.left, client.top, client.Width(), stripBottom - client.top);
    RepaintWhole(strip);
    // The layout is recomputed after the move so contentWidth reflects the new width before the
    // offset is clamped.
    strip.RecomputeLayout();
    // A wider strip needs less scrolling: the offset follows, so the strip
    // shows no blank past its content and agrees with the bar's thumb.
    strip.scrollOffset = strip.ClampScroll(strip.scrollOffset);
    if (::IsWindow(bar.GetSafeHwnd()))
    {
        bar.MoveWindow(client.left, stripBottom, client.Width(), kBarHeight);
        // The bar gets the content width, the visible width and the offset, so its thumb matches
        // the strip.
        bar.SetRange(strip.contentWidth, client.Width(), strip.scrollOffset);
        bar.ShowWindow(SW_SHOWNA);
        ::SetWindowPos(bar.GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void CChainStripViewportWnd::SetBackgroundColor(COLORREF color)
{
    // An unchanged colour skips every repaint.
    if (color == backgroundColor)
    {
        return;
    }
    backgroundColor = color;
    StoreAndRepaint(strip, strip.backgroundColor, color);
    StoreAndRepaint(bar, bar.background, color);
    RepaintWhole(*this);
}

void CChainStripViewportWnd::SetGroups(const std::vector<ChainStripGroup>& newGroups)
{
    // The groups are copied, so selection flags in newGroups replace the strip's local selection.
    strip.groups = newGroups;
    strip.RecomputeLayout();
    // Fewer or smaller groups shorten the content, so the old offset may now be too large.
    strip.scrollOffset = strip.ClampScroll(strip.scrollOffset);
    RepaintWhole(strip);
    LayoutChildren();
}

void CChainStripViewportWnd::OnPaint()
{
    // The viewport paints only its own background; the children cover the rest.
    PaintDoubleBuffered(*this, [this](Gdiplus::Graphics& graphics, const RECT&)
                        { graphics.Clear(Gdiplus::ColorFromRef(backgroundColor)); });
}

void CChainStripViewportWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    LayoutChildren();
}

void CChainStripViewportWnd::OnDestroy()
{
    // The children are destroyed before the base handler runs.
    if (::IsWindow(bar.GetSafeHwnd()))
    {
        bar.DestroyWindow();
    }
    if (::IsWindow(strip.GetSafeHwnd()))
    {
        strip.DestroyWindow();
    }
    CWnd::OnDestroy();
}

LRESULT CChainStripViewportWnd::OnBarCommit(WPARAM, LPARAM lParam)
{
    // The bar posts an int; anything wider is held to int's range first.
    const int requested = int(std::clamp<LPARAM>(lParam, INT_MIN, INT_MAX));
    const int offset = strip.ClampScroll(requested);
    if (offset != strip.scrollOffset)
    {
        strip.scrollOffset = offset;
        RepaintWhole(strip);
    }
    // LayoutChildren sends the range again, so the bar's thumb agrees with the clamped offset even
    // when the request was out of range.
    LayoutChildren();
    return 0;
}

LRESULT CChainStripViewportWnd::OnStripAction(WPARAM wParam, LPARAM lParam)
{
    // wParam and lParam are forwarded unchanged, so the parent receives the strip's own
    // ChainStripAction pointer.
    TellParentOf(*this, WMU_CHAIN_STRIP_ACTION, wParam, lParam);
    return 0;
}
