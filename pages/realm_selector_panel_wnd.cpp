/*
 * Shows two scrollable columns of cards, the factory entries on the left and the custom ones on
 * the right, each with a name and a description, the selected path marked by an accent bar, and
 * tells the parent which card was clicked or that Escape was pressed. ComputeRealmPanelLayout
 * turns the client size, list lengths, measured name widths and scroll offset into card and
 * scroll-bar rectangles; UpdateLayout stores them in the window for hit testing, while Draw
 * recomputes them from a State. Fields() bundles the scroll members for the card-list helpers that
 * handle the wheel, bar hover and thumb drag. A pick needs a press and a release on the same card,
 * with the mouse captured between them.
 */
#include "pages/realm_selector_panel_wnd.h"

#include "base/unicode_text.h"
#include "controls/base/client_state.h"
#include "controls/base/live_window.h"
#include "controls/base/double_buffered_paint.h"
#include "controls/base/painting_helpers.h"
#include "controls/base/standard_cursor.h"
#include "pages/page_painting.h"
#include "pages/page_window.h"
#include "platform/gdiplus/gdiplus.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{

using Gdiplus::REAL;

// For a 400-px client: left column 170 wide at x 16, right column at x 202 and 170 wide, ending 28
// px short of the edge.
constexpr int kColumnMargins = 60; // 16 left, 16 between, 28 right
constexpr int kLeftX = 16;
constexpr int kColumnGap = 16;
// Taken off the clip width in Draw so cards and headers never paint over the scroll bar.
constexpr int kRealmBarStrip = 12; // nothing but the scroll bar is drawn in it
// Cards 56 tall every 62 px leave a 6-px gap between them.
constexpr int kRealmCardsTop = 44;
constexpr int kRealmCardHeight = 56;
constexpr int kRealmCardPitch = 62;
constexpr int kEmptyContent = 60;
// Content height for n cards is 62n + 54: three cards give 240, the third card's bottom (224) plus
// 16.
constexpr int kRealmContentExtra = 54;
constexpr int kNamePadding = 35;

constexpr Gdiplus::ARGB kHeaderColor = 0xFF64625E;
constexpr Gdiplus::ARGB kDividerColor = 0x10FFFFFF;
constexpr Gdiplus::ARGB kNameColor = 0xFFECE7DD;
constexpr Gdiplus::ARGB kDescriptionColor = 0xFF8C8880;

Gdiplus::Font NameFont()
{
    return PagePointFont(12.0f, Gdiplus::FontStyleBold);
}

int ContentHeight(size_t factoryCount, size_t customCount)
{
    // The longer column sets the height.
    const size_t n = std::max(factoryCount, customCount);
    if (n == 0)
    {
        return kEmptyContent;
    }
    // Far past any screen; held so the scroll arithmetic stays inside int.
    constexpr long long kTallest = INT_MAX / 4;
    return int(std::min<long long>(kTallest,
                                   (long long)kRealmCardPitch * (long long)n + kRealmContentExtra));
}

// Each colour channel times 0.92, truncated: the pressed card's look.
Gdiplus::ARGB Pressed(Gdiplus::ARGB color)
{
    // Alpha is kept and each colour channel scaled: 0xFF becomes 234.
    const auto channel = [color](int shift)
    { return Gdiplus::ARGB(int(((color >> shift) & 0xFF) * 0.92)) << shift; };
    return (color & 0xFF000000) | channel(16) | channel(8) | channel(0);
}

struct CardLook
{
    Gdiplus::ARGB top;
    Gdiplus::ARGB bottom;
};

constexpr CardLook kRestingCard{0xFF16191E, 0xFF101216};
constexpr CardLook kHoveredCard{0xFF313439, 0xFF2C2E31};

CardLook CardLookFor(bool hovered, bool pressed)
{
    // Hover picks the lighter gradient; a press darkens whichever was picked.
    CardLook look = hovered ? kHoveredCard : kRestingCard;
    if (pressed)
    {
        look = {Pressed(look.top), Pressed(look.bottom)};
    }
    return look;
}

void DrawCard(Gdiplus::Graphics& graphics, const CRealmSelectorPanelWnd::State& state,
              const CardHitRect& row, const LibraryEntry& entry)
{
    const REAL left = REAL(row.rect.left);
    const REAL top = REAL(row.rect.top);
    const REAL width = REAL(row.rect.right - row.rect.left);
    const REAL height = REAL(row.rect.bottom - row.rect.top);
    // A card matches by column and index; an index of -1 means none.
    const bool hovered =
        state.hoverIndex >= 0 && row.column == state.hoverColumn && row.index == state.hoverIndex;
    const bool pressed = state.pressedIndex >= 0 && row.column == state.pressedColumn &&
                         row.index == state.pressedIndex;
    const CardLook look = CardLookFor(hovered, pressed);
    FillRoundedGradient(graphics, Gdiplus::RectF(left, top, width, height), 4.0f, look.top,
                        look.bottom);

    // Selection is matched by path, so a card stays marked through a list replacement when its
    // path is unchanged.
    const bool selected = entry.path == state.selectedPath;
    if (selected)
    {
        Gdiplus::GraphicsPath bar;
        // The selection bar is 3 px wide at the card's left plus 2, inset 4 px top and bottom; the
        // name then moves from 12 px to 19 px in.
        AddRoundedRectFigure(bar, left + 2, top + 4, 3.0f, height - 8, 1.5f);
        const Gdiplus::SolidBrush accent(Gdiplus::ColorFromRef(state.accentColor));
        graphics.FillPath(&accent, &bar);
    }

    // The name box starts 12 px in and is nameWidth - 12 wide; the description takes the rest less
    // 12 px: a 170-px card with nameWidth 80 gives the description x + 92 and 66 px.
    const REAL nameWidth = REAL(row.column == 0 ? state.factoryNameWidth : state.customNameWidth);
    DrawPageText(graphics, Utf8ToWide(entry.displayName), NameFont(), kNameColor,
                 Gdiplus::RectF(left + (selected ? 19 : 12), top, nameWidth - 12, height),
                 {Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentCenter, false, true});
    DrawPageText(
        graphics, Utf8ToWide(entry.description), PagePointFont(9.0f), kDescriptionColor,
        Gdiplus::RectF(left + 12 + nameWidth, top + 6, width - 24 - nameWidth, height - 12),
        {Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentNear, true, true});
}

} // namespace

RealmPanelLayout ComputeRealmPanelLayout(int width, int height, int factoryCount, int customCount,
                                         int factoryNameWidth, int customNameWidth,
                                         int scrollOffset)
{
    RealmPanelLayout layout;
    layout.leftWidth = (width - kColumnMargins) / 2;
    layout.leftX = kLeftX;
    layout.rightX = layout.leftWidth + kLeftX + kColumnGap;
    layout.rightWidth = width - kColumnMargins - layout.leftWidth;
    layout.factoryNameWidth = factoryNameWidth;
    layout.customNameWidth = customNameWidth;
    // Negative counts are treated as empty columns.
    factoryCount = std::max(factoryCount, 0);
    customCount = std::max(customCount, 0);
    layout.contentHeight = ContentHeight(size_t(factoryCount), size_t(customCount));

    layout.rows.reserve(size_t(factoryCount) + size_t(customCount));
    const auto addColumn = [&](int column, int count, int x, int columnWidth)
    {
        for (int i = 0; i < count; ++i)
        {
            // Worked in long long and held to half the int range, so a large index or offset
            // cannot overflow and adding the card height stays inside int.
            const long long top =
                (long long)kRealmCardsTop - scrollOffset + (long long)kRealmCardPitch * i;
            const int clampedTop = int(std::clamp<long long>(top, INT_MIN / 2, INT_MAX / 2));
            layout.rows.push_back(
                {column, i, RECT{x, clampedTop, x + columnWidth, clampedTop + kRealmCardHeight}});
        }
    };
    addColumn(0, factoryCount, layout.leftX, layout.leftWidth);
    addColumn(1, customCount, layout.rightX, layout.rightWidth);

    // The track and thumb come from the shared card-list helper for this content height and
    // offset.
    const CardScrollBar bar = CardListScrollBar(width, height, layout.contentHeight, scrollOffset);
    layout.trackRect = bar.trackRect;
    layout.thumbRect = bar.thumbRect;
    return layout;
}

int MeasureRealmNameWidth(const std::vector<LibraryEntry>& entries)
{
    // An empty column gets the padding alone.
    if (entries.empty())
    {
        return kNamePadding;
    }
    const HDC screen = ::GetDC(nullptr);
    if (screen == nullptr)
    {
        // No screen DC: the padding alone, as for an empty column.
        return kNamePadding;
    }
    float widest = 0.0f;
    {
        Gdiplus::Graphics graphics(screen);
        const Gdiplus::Font font = NameFont();
        for (const LibraryEntry& entry : entries)
        {
            widest =
                std::max(widest, MeasurePageText(graphics, Utf8ToWide(entry.displayName), font));
        }
    }
    ::ReleaseDC(nullptr, screen);
    // A name past any screen widens the column no further than the screen.
    constexpr float kWidest = 100000.0f;
    // A widest name of 123.7 px gives 123 + 35 = 158.
    return int(std::trunc(std::min(widest, kWidest))) + kNamePadding;
}

IMPLEMENT_DYNAMIC(CRealmSelectorPanelWnd, CWnd)

BEGIN_MESSAGE_MAP(CRealmSelectorPanelWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEWHEEL()
ON_WM_SIZE()
ON_WM_KEYDOWN()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

BOOL CRealmSelectorPanelWnd::Create(CWnd* parent, const RECT& rect, UINT id)
{
    return CreatePageWindow(*this, parent, rect, id, L"BrimvaleRealmSelectorPanelWnd", WS_TABSTOP);
}

CSize CRealmSelectorPanelWnd::ClientSize() const
{
    return ClientSizeOf(*this);
}

void CRealmSelectorPanelWnd::ReplacedEntries()
{
    // Back to the top before relayout, so the new rows are computed from offset 0; hoverIndex -1
    // alone marks no hover.
    scrollOffset = 0;
    hoverIndex = -1;
    pressedIndex = -1;
    UpdateLayout();
    // The bar's hover is dropped only when the new content no longer scrolls.
    if (!CardListScrollable(contentHeight, ClientSize().cy))
    {
        barHover = false;
        thumbHover = false;
    }
    RepaintWhole(*this);
}

void CRealmSelectorPanelWnd::SetFactoryEntries(const std::vector<LibraryEntry>& entries)
{
    factoryEntries = entries;
    ReplacedEntries();
}

void CRealmSelectorPanelWnd::SetCustomEntries(const std::vector<LibraryEntry>& entries)
{
    customEntries = entries;
    ReplacedEntries();
}

void CRealmSelectorPanelWnd::SetSelectedPath(const std::string& path)
{
    StoreAndRepaint(*this, selectedPath, path);
}

void CRealmSelectorPanelWnd::SetAccentColor(COLORREF color)
{
    StoreAndRepaint(*this, accentColor, color);
}

void CRealmSelectorPanelWnd::SetBackgroundColor(COLORREF color)
{
    StoreAndRepaint(*this, backgroundColor, color);
}

void CRealmSelectorPanelWnd::UpdateLayout()
{
    // Without a window the stored layout is left as it was.
    if (!::IsWindow(m_hWnd))
    {
        return;
    }
    const CSize size = ClientSize();
    if (size.cx <= 0 || size.cy <= 0)
    {
        // A zero-size client drops the rows, so hit tests find no card.
        contentHeight = 0;
        rows.clear();
        return;
    }
    // Both columns' names are measured on each call, and each paint calls this; counts are capped
    // at INT_MAX.
    RealmPanelLayout layout = ComputeRealmPanelLayout(
        size.cx, size.cy, int(std::min<size_t>(factoryEntries.size(), INT_MAX)),
        int(std::min<size_t>(customEntries.size(), INT_MAX)), MeasureRealmNameWidth(factoryEntries),
        MeasureRealmNameWidth(customEntries), scrollOffset);
    contentHeight = layout.contentHeight;
    factoryNameWidth = layout.factoryNameWidth;
    customNameWidth = layout.customNameWidth;
    rows = std::move(layout.rows);
    trackRect = layout.trackRect;
    thumbRect = layout.thumbRect;
}

void CRealmSelectorPanelWnd::NotifyPick(bool fromFactory, int index)
{
    RealmItemPick pick;
    pick.fromFactory = fromFactory;
    pick.index = index;
    const std::vector<LibraryEntry>& list = fromFactory ? factoryEntries : customEntries;
    // An index outside the list leaves the path and name empty.
    if (index >= 0 && size_t(index) < list.size())
    {
        pick.path = list[size_t(index)].path;
        pick.name = list[size_t(index)].displayName;
    }
    // The pick lives on this stack; the parent must copy what it needs before the call returns.
    TellParentOf(*this, WMU_REALM_ITEM_PICKED, 0, reinterpret_cast<LPARAM>(&pick));
}

CRealmSelectorPanelWnd::State CRealmSelectorPanelWnd::GetState() const
{
    State state;
    state.size = ClientSize();
    // These point into the window's own vectors, so the State is valid only until the window or
    // its lists change.
    state.factoryEntries = &factoryEntries;
    state.customEntries = &customEntries;
    state.selectedPath = selectedPath;
    state.accentColor = accentColor;
    state.backgroundColor = backgroundColor;
    state.scrollOffset = scrollOffset;
    state.factoryNameWidth = factoryNameWidth;
    state.customNameWidth = customNameWidth;
    state.hoverColumn = hoverColumn;
    state.hoverIndex = hoverIndex;
    state.pressedColumn = pressedColumn;
    state.pressedIndex = pressedIndex;
    state.barHover = barHover;
    state.thumbHover = thumbHover;
    state.draggingThumb = draggingThumb;
    return state;
}

void CRealmSelectorPanelWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    const int width = state.size.cx;
    const int height = state.size.cy;
    if (width <= 0 || height <= 0)
    {
        return;
    }
    // A null list draws as an empty column.
    static const std::vector<LibraryEntry> kNone;
    const std::vector<LibraryEntry>& factory =
        state.factoryEntries != nullptr ? *state.factoryEntries : kNone;
    const std::vector<LibraryEntry>& custom =
        state.customEntries != nullptr ? *state.customEntries : kNone;
    // Uses the name widths stored in the State, so painting measures no text.
    const RealmPanelLayout layout =
        ComputeRealmPanelLayout(width, height, int(std::min<size_t>(factory.size(), INT_MAX)),
                                int(std::min<size_t>(custom.size(), INT_MAX)),
                                state.factoryNameWidth, state.customNameWidth, state.scrollOffset);

    graphics.Clear(Gdiplus::ColorFromRef(state.backgroundColor));
    PaintPageBody(graphics, Gdiplus::RectF(0, 0, REAL(width), REAL(height)), 5.0f);

    Gdiplus::Region saved;
    graphics.GetClip(&saved);
    // The saved clip is restored before the scroll bar is painted, so only cards and headers are
    // clipped.
    graphics.SetClip(Gdiplus::RectF(0, 0, REAL(width - kRealmBarStrip), REAL(height)));

    const Gdiplus::Font headerFont = PagePointFont(9.0f, Gdiplus::FontStyleBold);
    // The headers sit 16 px down the content and scroll with it.
    const REAL headerTop = REAL(16 - state.scrollOffset);
    DrawPageText(graphics, L"FACTORY", headerFont, kHeaderColor,
                 Gdiplus::RectF(REAL(layout.leftX), headerTop, REAL(layout.leftWidth), 22), {});
    DrawPageText(graphics, L"CUSTOM", headerFont, kHeaderColor,
                 Gdiplus::RectF(REAL(layout.rightX), headerTop, REAL(layout.rightWidth), 22), {});

    const Gdiplus::Pen divider(Gdiplus::Color(kDividerColor), 1.0f);
    const REAL dividerX = REAL(layout.rightX - 8);
    // The divider runs in the middle of the 16-px column gap, from the headers to 16 px above the
    // content's end: content 240 at offset 0 ends it at 224.
    graphics.DrawLine(&divider, dividerX, headerTop, dividerX,
                      REAL(layout.contentHeight - state.scrollOffset - 16));

    for (const CardHitRect& row : layout.rows)
    {
        // Cards wholly above or below the client are skipped.
        if (row.rect.bottom < 0 || row.rect.top > height)
        {
            continue;
        }
        const std::vector<LibraryEntry>& list = row.column == 0 ? factory : custom;
        // The index is in range since the rows were built from these same lists' sizes.
        DrawCard(graphics, state, row, list[size_t(row.index)]);
    }

    graphics.SetClip(&saved);
    PaintCardScrollBar(graphics, {layout.trackRect, layout.thumbRect},
                       CardListScrollable(layout.contentHeight, height), state.accentColor,
                       {state.barHover, state.thumbHover}, state.draggingThumb);
}

void CRealmSelectorPanelWnd::OnPaint()
{
    PaintDoubleBuffered(*this,
                        [this](Gdiplus::Graphics& graphics, const RECT& client)
                        {
                            // The stored layout is refreshed on every paint, and the size taken
                            // from the paint's client rectangle.
                            UpdateLayout();
                            State state = GetState();
                            state.size = CSize(client.right, client.bottom);
                            Draw(graphics, state);
                        });
}

void CRealmSelectorPanelWnd::OnMouseMove(UINT, CPoint point)
{
    const CSize size = ClientSize();
    // While dragging, a move only follows the thumb; hover is left alone.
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
        // Requested once until OnMouseLeave clears the flag.
        trackingMouse = RequestMouseLeave(*this);
    }
    if (FollowCardBarHover(Fields(), point, size.cx, size.cy))
    {
        RepaintWhole(*this);
    }
    int column = 0;
    int index = -1;
    // Over the scroll bar no card counts as hovered.
    if (!barHover)
    {
        if (const auto card = HitTestCards(rows, point, size.cx, size.cy, contentHeight))
        {
            column = card->column;
            index = card->index;
        }
    }
    if (column != hoverColumn || index != hoverIndex)
    {
        hoverColumn = column;
        hoverIndex = index;
        RepaintWhole(*this);
    }
    // A hand over a card, the arrow elsewhere.
    ShowStandardCursor(hoverIndex >= 0 ? IDC_HAND : IDC_ARROW);
}

void CRealmSelectorPanelWnd::OnMouseLeave()
{
    trackingMouse = false;
    // The old hover column stays; an index of -1 alone marks no hover.
    const bool changed = hoverIndex != -1 || barHover || thumbHover;
    hoverIndex = -1;
    barHover = false;
    thumbHover = false;
    if (changed)
    {
        ShowStandardCursor(IDC_ARROW);
        RepaintWhole(*this);
    }
}

void CRealmSelectorPanelWnd::OnLButtonDown(UINT, CPoint point)
{
    // Focus lets Escape reach OnKeyDown.
    SetFocus();
    const CSize size = ClientSize();
    // The scroll bar is tested first; only a thumb drag takes the capture.
    if (PressCardScrollBar(Fields(), point, size.cx, size.cy))
    {
        if (draggingThumb)
        {
            SetCapture();
            RepaintWhole(*this);
        }
        return;
    }
    if (const auto card = HitTestCards(rows, point, size.cx, size.cy, contentHeight))
    {
        pressedColumn = card->column;
        pressedIndex = card->index;
        SetCapture();
        RepaintWhole(*this);
    }
}

void CRealmSelectorPanelWnd::OnLButtonUp(UINT, CPoint point)
{
    const bool dragging = draggingThumb;
    const int column = pressedColumn;
    const int index = pressedIndex;
    // Cleared before the release, so OnCaptureChanged finds nothing held; the
    // capture goes even when a list replaced during the press forgot the card.
    draggingThumb = false;
    pressedIndex = -1;
    if (GetCapture() == this)
    {
        ::ReleaseCapture();
    }
    // Nothing was held: no repaint and no pick.
    if (!dragging && index < 0)
    {
        return;
    }
    RepaintWhole(*this);
    if (dragging)
    {
        return;
    }
    const CSize size = ClientSize();
    const auto card = HitTestCards(rows, point, size.cx, size.cy, contentHeight);
    // A release off the pressed card, or on another one, picks nothing.
    if (card && card->column == column && card->index == index)
    {
        NotifyPick(column == 0, index);
    }
}

void CRealmSelectorPanelWnd::OnCaptureChanged(CWnd*)
{
    // Another window took the mouse: the drag or press ends, unreported.
    if (draggingThumb || pressedIndex >= 0)
    {
        draggingThumb = false;
        pressedIndex = -1;
        RepaintWhole(*this);
    }
}

BOOL CRealmSelectorPanelWnd::OnMouseWheel(UINT flags, short delta, CPoint screenPoint)
{
    const int height = ClientSize().cy;
    if (!CardListScrollable(contentHeight, height))
    {
        // Content that fits leaves the wheel to CWnd's default handling.
        return CWnd::OnMouseWheel(flags, delta, screenPoint);
    }
    // Repaints only when the offset moved.
    if (ApplyCardWheel(scrollOffset, delta, contentHeight, height))
    {
        RepaintWhole(*this);
    }
    return TRUE;
}

void CRealmSelectorPanelWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // The content height depends on the counts alone, so the stored value is current here; a
    // taller client can pull the offset back so the end still fills the view.
    scrollOffset = ClampCardScroll(scrollOffset, contentHeight, ClientSize().cy);
    UpdateLayout();
    RepaintWhole(*this);
}

void CRealmSelectorPanelWnd::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (key == VK_ESCAPE)
    {
        // Escape goes to the parent; other keys take the default path.
        TellParentOf(*this, WMU_REALM_PANEL_CANCEL, 0, 0);
        return;
    }
    CWnd::OnKeyDown(key, repeat, flags);
}
