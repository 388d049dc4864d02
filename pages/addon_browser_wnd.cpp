/*
 * Lays out and paints a scrolling grid of add-on cards, and turns mouse input into hover,
 * scroll-bar drags, wheel scrolling and pick notifications to the parent.
 * ComputeAddonBrowserLayout depends only on size, card count and scroll offset. UpdateLayout
 * stores its rows, content height and bar rectangles for hit-testing, while Draw computes them
 * again from a State snapshot and needs nothing else. Scroll changes reach the stored rows through
 * the repaint they request, because OnPaint calls UpdateLayout before drawing. Each card's colours
 * come from the accent through AddonCardLookFor.
 */
#include "pages/addon_browser_wnd.h"

#include "base/unicode_text.h"
#include "controls/base/client_state.h"
#include "controls/base/live_window.h"
#include "controls/base/double_buffered_paint.h"
#include "controls/base/painting_helpers.h"
#include "controls/base/standard_cursor.h"
#include "controls/base/accent_shade.h"
#include "pages/page_painting.h"
#include "pages/page_window.h"
#include "platform/gdiplus/gdiplus.h"

#include <algorithm>
#include <climits>

namespace
{

using Gdiplus::REAL;

constexpr int kMargin = 16;
// Example: a width of 700 gives (700 - 34) / 310 = 2 columns.
constexpr int kColumnsSlack = 34;
constexpr int kCardWidth = 300;
constexpr int kCardHeight = 100;
// Pitches exceed the card size, leaving 10 pixels between columns and 8 between rows.
constexpr int kColumnPitch = 310;
constexpr int kRowPitch = 108;
constexpr int kContentExtra = 24;
// Right-hand strip that cards and their gloss are clipped out of.
constexpr int kBarStrip = 12; // nothing but the scroll bar is drawn in it
constexpr int kGlyphBox = 64;

// What a card's accent is mixed toward: darks for its two tones, a grey
// that dims a used add-on, and a light for its outline.
constexpr COLORREF kCardTopDark = RGB(24, 26, 30);
constexpr COLORREF kCardBottomDark = RGB(8, 10, 14);
constexpr COLORREF kUsedDim = RGB(18, 18, 18);
constexpr COLORREF kUsedGlyphGrey = RGB(128, 128, 128);
constexpr COLORREF kOutlineLight = RGB(210, 210, 210);

constexpr Gdiplus::ARGB kShadow = 0x24000000;
constexpr Gdiplus::ARGB kAddonGlossTop = 0x0CFFFFFF;
constexpr Gdiplus::ARGB kAddonGlossBottom = 0x00FFFFFF;
constexpr Gdiplus::ARGB kNameText = 0xFFECE7DD;
constexpr Gdiplus::ARGB kUsedNameText = 0xFF787672;
constexpr Gdiplus::ARGB kDescriptionText = 0xFFA09B91;
constexpr Gdiplus::ARGB kUsedDescriptionText = 0xFF5A5854;
constexpr Gdiplus::ARGB kUsedBadgeText = 0xFF64625E;

Gdiplus::ARGB Opaque(COLORREF colour)
{
    // Converts through ColorFromRef without an alpha, unlike the outline, which passes one.
    return Gdiplus::ColorFromRef(colour).GetValue();
}

void DrawAddonCard(Gdiplus::Graphics& graphics, const CAddonBrowserWnd::State& state,
                   const Gdiplus::Region& clip, const CardHitRect& row, const AddonCard& card,
                   const AddonGlyphPainter& glyphs)
{
    const REAL left = REAL(row.rect.left);
    const REAL top = REAL(row.rect.top);
    const REAL w = REAL(row.rect.right - row.rect.left);
    const REAL h = REAL(row.rect.bottom - row.rect.top);
    const bool hovered = row.index == state.hoverIndex;
    const AddonCardLook look = AddonCardLookFor(state.accentColor, card.used, hovered);

    Gdiplus::GraphicsPath shadow;
    // The shadow is a larger rounded shape pushed 4 pixels down and spread 1.5 pixels each side,
    // and it is drawn first so the card covers most of it.
    AddRoundedRectFigure(shadow, left - 1.5f, top + 4, w + 3, h + 3, 5);
    const Gdiplus::SolidBrush shadowBrush{Gdiplus::Color(kShadow)};
    graphics.FillPath(&shadowBrush, &shadow);

    const Gdiplus::Pen outline(Gdiplus::Color(look.outline), 1.0f);
    FillRoundedGradient(graphics, Gdiplus::RectF(left, top, w, h), 4, look.top, look.bottom,
                        &outline);

    Gdiplus::GraphicsPath shape;
    AddRoundedRectFigure(shape, left, top, w, h, 4);
    // The gloss is clipped to the card's rounded shape and kept out of the bar strip, so it cannot
    // spill past the corners.
    graphics.SetClip(&shape);
    graphics.IntersectClip(
        Gdiplus::RectF(0, 0, REAL(state.size.cx - kBarStrip), REAL(state.size.cy)));
    // Gloss covers the top 42%: 42 pixels of a 100-pixel card, fading from faint white to clear.
    const REAL glossHeight = 0.42f * h;
    const Gdiplus::LinearGradientBrush gloss(
        Gdiplus::PointF(left, top), Gdiplus::PointF(left, top + glossHeight),
        Gdiplus::Color(kAddonGlossTop), Gdiplus::Color(kAddonGlossBottom));
    graphics.FillRectangle(&gloss, Gdiplus::RectF(left, top, w, glossHeight));
    // Restores the card-area clip that Draw set, not the one Draw saved, so later cards stay out
    // of the strip.
    graphics.SetClip(&clip);

    const AddonGlyph glyph = glyphs.AddonGlyphForId(card.id);
    if (glyph != kNoAddonGlyph)
    {
        // The 64-pixel glyph sits 12 in from the left and is centred vertically: 18 pixels down on
        // a 100-pixel card.
        glyphs.DrawAddonGlyph(
            graphics, glyph,
            Gdiplus::RectF(left + 12, top + (h - kGlyphBox) / 2, kGlyphBox, kGlyphBox), look.glyph);
    }
    // Text starts at left + 84, past the glyph (12 + 64) plus 8, and ends 12 short of the right
    // edge.
    DrawPageText(
        graphics, Utf8ToWide(card.displayName), PagePointFont(11.0f, Gdiplus::FontStyleBold),
        card.used ? kUsedNameText : kNameText, Gdiplus::RectF(left + 84, top + 14, w - 96, 24),
        {Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentNear, false, true});
    DrawPageText(graphics, Utf8ToWide(card.description), PagePointFont(9.0f),
                 card.used ? kUsedDescriptionText : kDescriptionText,
                 Gdiplus::RectF(left + 84, top + 42, w - 96, h - 50),
                 {Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentNear, true, true});
    if (card.used)
    {
        // The badge is right-aligned in a 42-wide box, 8 pixels in from the right and top edges.
        DrawPageText(graphics, L"Used", PagePointFont(8.0f, Gdiplus::FontStyleBold), kUsedBadgeText,
                     Gdiplus::RectF(left + w - 50, top + 8, 42, 16),
                     {Gdiplus::StringAlignmentFar, Gdiplus::StringAlignmentNear, false, true});
    }
}

} // namespace

AddonBrowserLayout ComputeAddonBrowserLayout(int width, int height, int cardCount, int scrollOffset)
{
    AddonBrowserLayout layout;
    // At least one column: a width of 200 gives 166 / 310 = 0, which is raised to 1.
    layout.columns = std::max(1, (width - kColumnsSlack) / kColumnPitch);
    // Arithmetic is done in long long so that index times pitch cannot overflow; a negative count
    // counts as none.
    const long long n = std::max(cardCount, 0);
    if (n > 0)
    {
        // Example: 5 cards in 2 columns make 3 rows, so contentHeight is 3 * 108 + 24 = 348. With
        // no cards, contentHeight keeps the value AddonBrowserLayout starts with.
        const long long rowCount = (n + layout.columns - 1) / layout.columns;
        // Far past any screen; held so the scroll arithmetic stays inside int.
        layout.contentHeight =
            int(std::min<long long>(INT_MAX / 4, rowCount * kRowPitch + kContentExtra));
    }
    layout.rows.reserve(size_t(n));
    for (long long i = 0; i < n; ++i)
    {
        const long long column = i % layout.columns;
        const long long rowIndex = i / layout.columns;
        // Example: card 3 of 2 columns is column 1, row 1, at x = 16 + 310 = 326 and y = 16 + 108
        // - scrollOffset.
        const int x = int(kMargin + kColumnPitch * column);
        const int y = int(std::clamp<long long>(kMargin + kRowPitch * rowIndex - scrollOffset,
                                                INT_MIN / 2, INT_MAX / 2));
        // row.index is i, which indexes the cards vector; Draw and the hit tests depend on that.
        layout.rows.push_back({0, int(i), RECT{x, y, x + kCardWidth, y + kCardHeight}});
    }
    const CardScrollBar bar = CardListScrollBar(width, height, layout.contentHeight, scrollOffset);
    layout.trackRect = bar.trackRect;
    layout.thumbRect = bar.thumbRect;
    return layout;
}

AddonCardLook AddonCardLookFor(COLORREF accent, bool used, bool hovered)
{
    COLORREF top = MixColor(accent, kCardTopDark, 0.7f);
    COLORREF bottom = MixColor(accent, kCardBottomDark, 0.82f);
    COLORREF glyph = accent;
    BYTE outlineAlpha = 88;
    if (used)
    {
        top = MixColor(top, kUsedDim, 0.5f);
        bottom = MixColor(bottom, kUsedDim, 0.5f);
        glyph = MixColor(accent, kUsedGlyphGrey, 0.6f);
        outlineAlpha = 50;
    }
    else if (hovered)
    {
        top = MixColor(top, kMixWhite, 0.12f);
        bottom = MixColor(bottom, kMixWhite, 0.06f);
        outlineAlpha = 134;
    }
    AddonCardLook look;
    look.top = Opaque(top);
    look.bottom = Opaque(bottom);
    look.outline =
        Gdiplus::ColorFromRef(MixColor(accent, kOutlineLight, 0.18f), outlineAlpha).GetValue();
    look.glyph = glyph;
    return look;
}

IMPLEMENT_DYNAMIC(CAddonBrowserWnd, CWnd)

BEGIN_MESSAGE_MAP(CAddonBrowserWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEWHEEL()
ON_WM_SIZE()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

BOOL CAddonBrowserWnd::Create(CWnd* parent, const RECT& rect, UINT id)
{
    return CreatePageWindow(*this, parent, rect, id, L"BrimvaleAddonBrowserWnd");
}

CSize CAddonBrowserWnd::ClientSize() const
{
    return ClientSizeOf(*this);
}

void CAddonBrowserWnd::SetCards(const std::vector<AddonCard>& list)
{
    // The scroll offset and hover are reset because they refer to positions in the old list.
    cards = list;
    scrollOffset = 0;
    hoverIndex = -1;
    UpdateLayout();
    // Bar hover is cleared when the new content fits, since no active bar is left to hover.
    if (!CardListScrollable(contentHeight, ClientSize().cy))
    {
        barHover = false;
        thumbHover = false;
    }
    RepaintWhole(*this);
}

void CAddonBrowserWnd::SetAccentColor(COLORREF color)
{
    StoreAndRepaint(*this, accentColor, color);
}

void CAddonBrowserWnd::SetBackgroundColor(COLORREF color)
{
    StoreAndRepaint(*this, backgroundColor, color);
}

void CAddonBrowserWnd::UpdateLayout()
{
    if (!::IsWindow(m_hWnd))
    {
        return;
    }
    const CSize size = ClientSize();
    // A client area with no width or height has no cards to hit, so the stored rows are dropped.
    if (size.cx <= 0 || size.cy <= 0)
    {
        contentHeight = 0;
        rows.clear();
        return;
    }
    AddonBrowserLayout layout = ComputeAddonBrowserLayout(
        size.cx, size.cy, int(std::min<size_t>(cards.size(), INT_MAX)), scrollOffset);
    contentHeight = layout.contentHeight;
    rows = std::move(layout.rows);
    trackRect = layout.trackRect;
    thumbRect = layout.thumbRect;
}

CAddonBrowserWnd::State CAddonBrowserWnd::GetState() const
{
    State state;
    state.size = ClientSize();
    // A pointer to the member, valid only while cards is neither replaced nor destroyed.
    state.cards = &cards;
    state.accentColor = accentColor;
    state.backgroundColor = backgroundColor;
    state.scrollOffset = scrollOffset;
    state.hoverIndex = hoverIndex;
    state.barHover = barHover;
    state.thumbHover = thumbHover;
    state.draggingThumb = draggingThumb;
    return state;
}

void CAddonBrowserWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    const int width = state.size.cx;
    const int height = state.size.cy;
    if (width <= 0 || height <= 0)
    {
        return;
    }
    // A null cards pointer draws an empty browser in place of reading through it.
    static const std::vector<AddonCard> kNone;
    const std::vector<AddonCard>& cards = state.cards != nullptr ? *state.cards : kNone;
    graphics.Clear(Gdiplus::ColorFromRef(state.backgroundColor));
    // Recomputed from state rather than taken from the stored rows, so any State paints as it
    // describes.
    const AddonBrowserLayout layout = ComputeAddonBrowserLayout(
        width, height, int(std::min<size_t>(cards.size(), INT_MAX)), state.scrollOffset);

    Gdiplus::Region saved;
    // The caller's clip is saved so that the scroll bar below is painted outside the card area.
    graphics.GetClip(&saved);
    graphics.SetClip(Gdiplus::RectF(0, 0, REAL(width - kBarStrip), REAL(height)));
    Gdiplus::Region cardsClip;
    graphics.GetClip(&cardsClip);
    const AddonGlyphPainter glyphs;
    for (const CardHitRect& row : layout.rows)
    {
        // Skips rows wholly above or below the client area; a row that is partly visible is drawn
        // and clipped.
        if (row.rect.bottom < 0 || row.rect.top > height)
        {
            continue;
        }
        DrawAddonCard(graphics, state, cardsClip, row, cards[size_t(row.index)], glyphs);
    }
    graphics.SetClip(&saved);
    PaintCardScrollBar(graphics, {layout.trackRect, layout.thumbRect},
                       CardListScrollable(layout.contentHeight, height), state.accentColor,
                       {state.barHover, state.thumbHover}, state.draggingThumb);
}

void CAddonBrowserWnd::OnPaint()
{
    PaintDoubleBuffered(*this,
                        [this](Gdiplus::Graphics& graphics, const RECT& client)
                        {
                            // Refreshes the stored rows before painting, so hit-tests match what
                            // is drawn, including after a scroll.
                            UpdateLayout();
                            State state = GetState();
                            // The size comes from the paint's client rectangle, not from a
                            // separate query.
                            state.size = CSize(client.right, client.bottom);
                            Draw(graphics, state);
                        });
}

void CAddonBrowserWnd::OnMouseMove(UINT, CPoint point)
{
    const CSize size = ClientSize();
    // While the thumb is dragged, only the thumb follows the mouse; card hover is frozen.
    if (draggingThumb)
    {
        if (FollowCardThumbDrag(Fields(), point.y, size.cy))
        {
            RepaintWhole(*this);
        }
        return;
    }
    if (!trackingMouse)
    {
        // The leave request is made once per entry and made again after OnMouseLeave clears
        // trackingMouse.
        trackingMouse = RequestMouseLeave(*this);
    }
    if (FollowCardBarHover(Fields(), point, size.cx, size.cy))
    {
        RepaintWhole(*this);
    }
    int index = -1;
    // Over the scroll bar no card counts as hovered, even one lying under the bar strip.
    if (!barHover)
    {
        if (const auto card = HitTestCards(rows, point, size.cx, size.cy, contentHeight))
        {
            index = card->index;
        }
    }
    if (index != hoverIndex)
    {
        hoverIndex = index;
        RepaintWhole(*this);
    }
    // The hand cursor appears only over an unused card, the only kind OnLButtonDown passes on.
    const bool pickable =
        hoverIndex >= 0 && size_t(hoverIndex) < cards.size() && !cards[size_t(hoverIndex)].used;
    ShowStandardCursor(pickable ? IDC_HAND : IDC_ARROW);
}

void CAddonBrowserWnd::OnMouseLeave()
{
    trackingMouse = false;
    const bool changed = hoverIndex != -1 || barHover || thumbHover;
    hoverIndex = -1;
    barHover = false;
    thumbHover = false;
    // Repaints only when something was highlighted, so leaving a quiet window costs nothing.
    if (changed)
    {
        ShowStandardCursor(IDC_ARROW);
        RepaintWhole(*this);
    }
}

void CAddonBrowserWnd::OnLButtonDown(UINT, CPoint point)
{
    const CSize size = ClientSize();
    // The scroll bar gets the press first; the mouse is captured only when the press starts a
    // thumb drag.
    if (PressCardScrollBar(Fields(), point, size.cx, size.cy))
    {
        if (draggingThumb)
        {
            SetCapture();
            RepaintWhole(*this);
        }
        return;
    }
    const auto card = HitTestCards(rows, point, size.cx, size.cy, contentHeight);
    // A miss, an index out of range or a used card does nothing.
    if (!card || card->index < 0 || size_t(card->index) >= cards.size() ||
        cards[size_t(card->index)].used)
    {
        return;
    }
    // The parent may replace the cards or hide the browser while it handles
    // the pick; nothing here reads them afterwards.
    AddonPick pick;
    pick.index = card->index;
    // pick lives on the stack and is valid only until TellParentOf returns.
    TellParentOf(*this, WMU_ADDON_PICKED, 0, reinterpret_cast<LPARAM>(&pick));
}

void CAddonBrowserWnd::OnLButtonUp(UINT, CPoint)
{
    if (!draggingThumb)
    {
        return;
    }
    // Cleared before the release, so OnCaptureChanged finds nothing held.
    draggingThumb = false;
    if (GetCapture() == this)
    {
        ::ReleaseCapture();
    }
    RepaintWhole(*this);
}

void CAddonBrowserWnd::OnCaptureChanged(CWnd*)
{
    // Another window took the mouse: the drag ends where it is.
    if (draggingThumb)
    {
        draggingThumb = false;
        RepaintWhole(*this);
    }
}

BOOL CAddonBrowserWnd::OnMouseWheel(UINT flags, short delta, CPoint screenPoint)
{
    const int height = ClientSize().cy;
    if (!CardListScrollable(contentHeight, height))
    {
        // A list that fits passes the wheel to the default handler.
        return CWnd::OnMouseWheel(flags, delta, screenPoint);
    }
    if (ApplyCardWheel(scrollOffset, delta, contentHeight, height))
    {
        RepaintWhole(*this);
    }
    // TRUE marks the wheel as handled, whether or not the offset moved.
    return TRUE;
}

void CAddonBrowserWnd::OnSize(UINT type, int cx, int cy)
{
    // Example: narrowing the window from 3 columns to 2 makes the content taller; widening it can
    // leave the offset past the new end, which the clamp below pulls back.
    CWnd::OnSize(type, cx, cy);
    // The content height depends on the width (the columns): clamp against the
    // new layout's, then lay out again at the clamped offset.
    UpdateLayout();
    const int clamped = ClampCardScroll(scrollOffset, contentHeight, ClientSize().cy);
    if (clamped != scrollOffset)
    {
        scrollOffset = clamped;
        UpdateLayout();
    }
    RepaintWhole(*this);
}
