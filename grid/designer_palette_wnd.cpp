/*
 * Draws the designer's column of catalogue cards and turns mouse input on it into messages to the
 * parent. Cards lie kCardPitch apart in content coordinates, and EntryRectsIn maps an index and a
 * scroll offset to client rectangles. Draw, HitTest and GetEntryRects all use it, so what is drawn
 * is what is hit. Painting works from a State snapshot taken by GetState, which lets the static
 * Draw run with no window. A press records pressedIndex and captures the mouse; moving past
 * kDragDistance starts a drag that reports screen points; release or loss of capture ends the
 * gesture through EndGesture before the parent is told of a drop or a cancel.
 */
#include "grid/designer_palette_wnd.h"

#include "controls/base/double_buffered_paint.h"
#include "controls/base/live_window.h"
#include "controls/text/text_painting.h"
#include "grid/designer_previews.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CDesignerPaletteWnd, CWnd)

BEGIN_MESSAGE_MAP(CDesignerPaletteWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_MOUSEWHEEL()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

namespace
{

constexpr Gdiplus::ARGB kPaletteBackground = 0xFF0C0E10;
constexpr Gdiplus::ARGB kCardTop = 0xFF101216;
constexpr Gdiplus::ARGB kCardBottom = 0xFF0B0D10;
constexpr COLORREF kSelectionAccent = 0x5284E5;
constexpr BYTE kSelectionAlpha = 0x26;
constexpr Gdiplus::ARGB kPaletteCardOutline = 0x16FFFFFF;
constexpr TextLook kTitleLook{11.0f, true, 0xE8F2EEE8};
constexpr TextLook kSpanLook{9.0f, false, 0xAAB4BAC2};

// The height of `count` cards, held to what an int offset can reach.
int ContentHeight(size_t count)
{
    // The product is taken in 64 bits so that a large count cannot wrap; 30 entries give 3000.
    const std::int64_t height = static_cast<std::int64_t>(count) * CDesignerPaletteWnd::kCardPitch;
    return static_cast<int>(std::min<std::int64_t>(height, INT32_MAX));
}

Gdiplus::RectF ToRectF(const RECT& r)
{
    return Gdiplus::RectF(Gdiplus::REAL(r.left), Gdiplus::REAL(r.top),
                          Gdiplus::REAL(r.right - r.left), Gdiplus::REAL(r.bottom - r.top));
}

void DrawCard(Gdiplus::Graphics& graphics, const CDesignerPaletteWnd::EntryRects& rects,
              const ControlCatalogEntry& entry, bool selected)
{
    const RECT& card = rects.card;
    const Gdiplus::RectF cardF = ToRectF(card);
    // A vertical gradient from the card's top edge to its bottom edge, the same for every card
    // whatever its position.
    const Gdiplus::LinearGradientBrush body(Gdiplus::PointF(0.0f, cardF.Y),
                                            Gdiplus::PointF(0.0f, cardF.Y + cardF.Height),
                                            Gdiplus::Color(kCardTop), Gdiplus::Color(kCardBottom));
    graphics.FillRectangle(&body, cardF);
    if (selected)
    {
        // The translucent accent is laid over the gradient, so the selected card keeps its
        // shading.
        const Gdiplus::SolidBrush highlight(
            Gdiplus::ColorFromRef(kSelectionAccent, kSelectionAlpha));
        graphics.FillRectangle(&highlight, cardF);
    }
    const Gdiplus::Pen outline(Gdiplus::Color(kPaletteCardOutline), 1.0f);
    // The half-pixel offset and the one-pixel shrink keep the one-pixel outline inside the card's
    // rectangle.
    graphics.DrawRectangle(&outline, cardF.X + 0.5f, cardF.Y + 0.5f, cardF.Width - 1.0f,
                           cardF.Height - 1.0f);

    // The clip confines whatever the kind's icon paints to the 64 x 64 icon box. It is reset
    // before the texts so that they are not cut by it.
    graphics.SetClip(ToRectF(rects.icon));
    DrawKindIcon(graphics, rects.icon, entry);
    graphics.ResetClip();

    DrawBoxedText(graphics, CString(entry.kindName.c_str()), kTitleLook, ToRectF(rects.title),
                  Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentCenter, TextFlow::OneLine);
    CString span;
    // The entry's default span, such as "2 x 1".
    span.Format(L"%d x %d", entry.spanX, entry.spanY);
    DrawBoxedText(graphics, span, kSpanLook, ToRectF(rects.text), Gdiplus::StringAlignmentNear,
                  Gdiplus::StringAlignmentCenter, TextFlow::OneLine);
}

} // namespace

CDesignerPaletteWnd::~CDesignerPaletteWnd() = default;

CDesignerPaletteWnd::EntryRects CDesignerPaletteWnd::EntryRectsIn(int index, int width,
                                                                  int scrollOffset)
{
    // The offset is computed in 64 bits and held to half the int range, so adding the card's
    // 92-pixel extent afterwards cannot overflow. Index 3 at scroll 150 gives y0 150.
    const int y0 = static_cast<int>(std::clamp<std::int64_t>(
        std::int64_t(index) * kCardPitch - scrollOffset, INT32_MIN / 2, INT32_MAX / 2));
    EntryRects rects;
    // Each card is inset 8 pixels inside its 100-pixel pitch and is 84 pixels tall, which leaves a
    // 16-pixel gap between cards. The icon sits 10 pixels inside the card, and the two text rows
    // start right of it at x 94.
    rects.card = RECT{8, y0 + 8, width - 8, y0 + 92};
    rects.icon = RECT{18, y0 + 18, 82, y0 + 82};
    rects.title = RECT{94, y0 + 26, width - 18, y0 + 50};
    rects.text = RECT{94, y0 + 54, width - 18, y0 + 74};
    return rects;
}

void CDesignerPaletteWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    graphics.Clear(Gdiplus::Color(kPaletteBackground));
    // Cards before this one lie wholly above the client.
    const int first = std::max(0, state.scrollOffset / kCardPitch - 1);
    for (size_t i = size_t(first); i < state.entries.size(); ++i)
    {
        const EntryRects rects = EntryRectsIn(int(i), state.size.cx, state.scrollOffset);
        // Cards further on lie lower still, so the first one that starts below the client ends the
        // loop.
        if (rects.card.top > state.size.cy)
        {
            break;
        }
        if (rects.card.bottom < 0)
        {
            continue;
        }
        DrawCard(graphics, rects, state.entries[i], int(i) == state.selectedEntry);
    }
}

CDesignerPaletteWnd::State CDesignerPaletteWnd::GetState() const
{
    State state;
    // The entries are copied so that the paint works from a snapshot that input handled during it
    // cannot change.
    state.entries = entries;
    state.selectedEntry = selectedEntry;
    state.scrollOffset = scrollOffset;
    // With no window the size stays zero.
    if (::IsWindow(m_hWnd))
    {
        CRect client;
        GetClientRect(&client);
        state.size = SIZE{client.Width(), client.Height()};
    }
    return state;
}

BOOL CDesignerPaletteWnd::Create(const RECT& rect, CWnd* parent)
{
    // CS_DBLCLKS is what makes Windows send the double-click that adds a kind. No background brush
    // is given, because OnEraseBkgnd erases nothing and Draw clears the whole client.
    const LPCTSTR windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                                                    ::LoadCursor(nullptr, IDC_ARROW), nullptr);
    return CreateEx(0, windowClass, L"BrimvaleDesignerPaletteWnd",
                    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, parent,
                    kControlId);
}

void CDesignerPaletteWnd::SetEntries(const std::vector<ControlCatalogEntry>& newEntries)
{
    entries = newEntries;
    // The size is capped at INT32_MAX before the cast, so a huge vector cannot give a negative
    // bound. A selection of -1 stays -1, and one past the end becomes 0, or -1 when there are no
    // entries.
    if (selectedEntry >= static_cast<int>(std::min<size_t>(entries.size(), INT32_MAX)))
    {
        selectedEntry = entries.empty() ? -1 : 0;
    }
    if (::IsWindow(m_hWnd))
    {
        // FALSE skips erasing; the next paint redraws everything.
        Invalidate(FALSE);
    }
}

int CDesignerPaletteWnd::ClientWidth() const
{
    // Before Create, or after the window is gone, the width is 0.
    if (!::IsWindow(m_hWnd))
    {
        return 0;
    }
    CRect client;
    GetClientRect(&client);
    return client.Width();
}

CDesignerPaletteWnd::EntryRects CDesignerPaletteWnd::GetEntryRects(int index) const
{
    return EntryRectsIn(index, ClientWidth(), scrollOffset);
}

int CDesignerPaletteWnd::HitTest(POINT point) const
{
    const int width = ClientWidth();
    // Only the card at the point's row of the content can hold it.
    const std::int64_t contentY = std::int64_t(point.y) + scrollOffset;
    if (contentY < 0)
    {
        return -1;
    }
    const std::int64_t index = contentY / kCardPitch;
    if (index >= std::int64_t(entries.size()))
    {
        return -1;
    }
    const RECT card = EntryRectsIn(int(index), width, scrollOffset).card;
    // The row only names a candidate. The point must also fall inside that card, not in the
    // 16-pixel gap or the 8-pixel side margins: card 2 at scroll 250 spans y -42 to 42, so y 30
    // hits it when x lies from 8 to width - 8.
    return ::PtInRect(&card, point) ? int(index) : -1;
}

LPARAM CDesignerPaletteWnd::PackedScreenPoint(CPoint client) const
{
    POINT screen = client;
    ClientToScreen(&screen);
    // Each screen coordinate is kept as its low 16 bits, so a negative one survives as a
    // two's-complement word.
    return MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
}

BOOL CDesignerPaletteWnd::OnEraseBkgnd(CDC*)
{
    // Nothing is erased here; Draw's Clear covers the client, so the background is never painted
    // twice.
    return TRUE;
}

void CDesignerPaletteWnd::OnPaint()
{
    const State state = GetState();
    // The whole palette is drawn from the snapshot; the rectangle the helper passes is not used.
    PaintDoubleBuffered(*this, [&state](Gdiplus::Graphics& graphics, const RECT&)
                        { Draw(graphics, state); });
}

void CDesignerPaletteWnd::OnLButtonDown(UINT, CPoint point)
{
    const int index = HitTest(point);
    if (index < 0)
    {
        return;
    }
    if (index != selectedEntry)
    {
        selectedEntry = index;
        // When the parent's handling returns false, the handler stops at once: no repaint, no
        // press and no capture.
        if (!TellParentOf(*this, WMU_PALETTE_SELECT, WPARAM(selectedEntry),
                          reinterpret_cast<LPARAM>(this)))
        {
            return;
        }
        Invalidate(FALSE);
    }
    // A press on the card already selected is recorded too, so a drag can start from any card.
    pressedIndex = index;
    dragStarted = false;
    pressPoint = point;
    // The capture lets moves and the release outside the palette still reach this window.
    SetCapture();
}

void CDesignerPaletteWnd::OnLButtonDblClk(UINT, CPoint point)
{
    const int index = HitTest(point);
    if (index < 0)
    {
        return;
    }
    selectedEntry = index;
    if (!TellParentOf(*this, WMU_PALETTE_SELECT, WPARAM(selectedEntry),
                      reinterpret_cast<LPARAM>(this)) ||
        !TellParentOf(*this, WMU_PALETTE_ADD, WPARAM(index), reinterpret_cast<LPARAM>(this)))
    {
        return;
    }
    Invalidate(FALSE);
}

void CDesignerPaletteWnd::OnMouseMove(UINT flags, CPoint point)
{
    // Moves without the button, or after a press that hit no card, do nothing.
    if ((flags & MK_LBUTTON) == 0 || pressedIndex < 0)
    {
        return;
    }
    if (!dragStarted)
    {
        const int dx = std::abs(point.x - pressPoint.x);
        const int dy = std::abs(point.y - pressPoint.y);
        // Both distances must stay under kDragDistance for no drag. A press at (40,40) moved to
        // (43,42) is still a click, while (44,40) starts a drag; after that, every move is
        // reported, however small.
        if (dx < kDragDistance && dy < kDragDistance)
        {
            return;
        }
        dragStarted = true;
    }
    TellParentOf(*this, WMU_PALETTE_DRAG, WPARAM(pressedIndex), PackedScreenPoint(point));
}

void CDesignerPaletteWnd::EndGesture()
{
    pressedIndex = -1;
    dragStarted = false;
}

void CDesignerPaletteWnd::OnLButtonUp(UINT, CPoint point)
{
    // The gesture ends before the capture goes, so the capture change that
    // follows finds nothing left to cancel.
    const int index = pressedIndex;
    const bool dragged = dragStarted;
    // pressedIndex and dragStarted are read before EndGesture clears them.
    EndGesture();
    // Releasing the capture sends the capture change at once. The watch tells whether the window
    // outlived that, and OnCaptureChanged finds pressedIndex already -1.
    const WindowWatch watch(*this);
    if (CWnd::GetCapture() == this)
    {
        ::ReleaseCapture();
    }
    if (!watch.Survived() || index < 0)
    {
        return;
    }
    // A drag ends with a drop at the release point. A plain click still sends DRAG with -1,
    // telling the parent that no drop follows.
    if (dragged)
    {
        TellParentOf(*this, WMU_PALETTE_DROP, WPARAM(index), PackedScreenPoint(point));
    }
    else
    {
        TellParentOf(*this, WMU_PALETTE_DRAG, WPARAM(index), LPARAM(-1));
    }
}

BOOL CDesignerPaletteWnd::OnMouseWheel(UINT, short delta, CPoint)
{
    CRect client;
    GetClientRect(&client);
    // The scroll stops where the last card's pitch reaches the client bottom. With 12 cards (1200
    // pixels) and a client 500 tall, the offset runs from 0 to 700.
    const int limit = std::max(0, ContentHeight(entries.size()) - client.Height());
    // A positive delta scrolls up and a zero or negative one scrolls down. Each message moves one
    // kWheelStep, whatever the delta's size.
    const int step = delta < 1 ? kWheelStep : -kWheelStep;
    const int offset = static_cast<int>(
        std::clamp<std::int64_t>(std::int64_t(scrollOffset) + step, 0, std::int64_t(limit)));
    if (offset != scrollOffset)
    {
        scrollOffset = offset;
        Invalidate(FALSE);
    }
    // TRUE marks the wheel message as handled here.
    return TRUE;
}

void CDesignerPaletteWnd::OnCaptureChanged(CWnd*)
{
    // Another window took the pointer mid-gesture (a message box, a menu):
    // the gesture ends with no drop, and a drag under way tells the parent to
    // hide its drop preview.
    if (pressedIndex < 0)
    {
        return;
    }
    const int index = pressedIndex;
    const bool dragged = dragStarted;
    EndGesture();
    // A press that never became a drag ends silently, since no drop preview was shown for it.
    if (dragged)
    {
        TellParentOf(*this, WMU_PALETTE_DRAG, WPARAM(index), LPARAM(-1));
    }
}
