/*
 * A two-way selector between a Mid mode and a Side mode, drawn as a dark track holding two
 * clickable segments. The mouse handlers track the hovered and pressed segment and repaint when
 * either changes. A release on the segment it was pressed on goes through Select, which stores the
 * mode, tells the parent and repaints. Hit testing and drawing share SegmentRect, so a segment
 * takes clicks exactly where it is drawn.
 */
#include "controls/buttons/curve_mode_selector_wnd.h"

#include "controls/base/accent_shade.h"
#include "controls/base/client_state.h"
#include "controls/base/control_text.h"
#include "controls/base/painting_helpers.h"
#include "controls/base/standard_cursor.h"

IMPLEMENT_DYNAMIC(CCurveModeSelectorWnd, CBaseControlWnd)

BEGIN_MESSAGE_MAP(CCurveModeSelectorWnd, CBaseControlWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

namespace
{

using Gdiplus::REAL;

constexpr Gdiplus::ARGB kTrackTop = 0xFF12151A;
constexpr Gdiplus::ARGB kTrackBottom = 0xFF0A0C10;
constexpr Gdiplus::ARGB kTrackEdge = 0x1AFFFFFF;
constexpr Gdiplus::ARGB kSelectedText = 0xFFF4F6FA; // an unselected one is its mode's colour

struct Segment
{
    const wchar_t* text;
    COLORREF colour;
};

constexpr Segment kSegments[] = {{L"Mid", 0x6F51DB}, {L"Side", 0xE09254}};
constexpr int kTrackHeight = 42;

} // namespace

CCurveModeSelectorWnd::CCurveModeSelectorWnd()
{
    kindName = "curve mode selector";
    // The control paints its own background in Draw, clearing to the snapshot's background colour.
    drawBackground = false;
    drawBorder = false;
}

CCurveModeSelectorWnd::State CCurveModeSelectorWnd::GetState() const
{
    State state = ClientStateOf<State>(*this);
    state.mode = mode;
    state.hoverSegment = hoverSegment;
    state.pressedSegment = pressedSegment;
    return state;
}

BOOL CCurveModeSelectorWnd::Create(const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControlWindow(rect, parent, id, IDC_ARROW, false,
                               WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
}

RECT CCurveModeSelectorWnd::SegmentRect(CSize client, int segment)
{
    // The width between the 7-pixel margins, less a 6-pixel gap, is split in two: a 200-wide
    // control gives split 97, so Mid spans 7..97 and Side 103..193, both 7..37 high.
    const int split = 7 + ((client.cx - 14) - 6) / 2;
    return segment == 0 ? RECT{7, 7, split, 37} : RECT{split + 6, 7, client.cx - 7, 37};
}

int CCurveModeSelectorWnd::HitTestModeSegment(CSize client, CPoint point)
{
    // A result of -1 means the point is on neither segment, including the gap between them.
    for (const int segment : {0, 1})
    {
        const RECT rect = SegmentRect(client, segment);
        if (::PtInRect(&rect, point))
        {
            return segment;
        }
    }
    return -1;
}

int CCurveModeSelectorWnd::HitTest(CPoint point) const
{
    CRect client;
    GetClientRect(&client);
    return HitTestModeSegment(client.Size(), point);
}

void CCurveModeSelectorWnd::SetMode(int m)
{
    // Any positive value means Side and anything else Mid; the parent is told only when the mode
    // actually changes.
    const int chosen = m > 0 ? 1 : 0;
    if (chosen != mode)
    {
        Select(chosen);
    }
}

bool CCurveModeSelectorWnd::Select(int m)
{
    mode = m;
    value = m;
    // A false report skips the repaint and is passed up; OnLButtonUp then returns at once.
    if (!TellParent(WMU_CONTROL_CHANGED))
    {
        return false;
    }
    Repaint();
    return true;
}

void CCurveModeSelectorWnd::OnPaint()
{
    PaintBuffered(*this,
                  [this](Gdiplus::Graphics& graphics, const RECT& client)
                  {
                      State state = GetState();
                      state.size = CSize(client.right, client.bottom);
                      Draw(graphics, state);
                  });
}

void CCurveModeSelectorWnd::OnMouseMove(UINT, CPoint point)
{
    const int segment = HitTest(point);
    if (segment != hoverSegment)
    {
        hoverSegment = segment;
        Repaint();
    }
    // Leave notice is requested only while the pointer is over a segment, so OnMouseLeave clears a
    // hover that was shown.
    if (segment >= 0)
    {
        RequestLeaveNotice();
    }
}

void CCurveModeSelectorWnd::OnMouseLeave()
{
    hoverSegment = -1;
    Repaint();
}

void CCurveModeSelectorWnd::OnLButtonDown(UINT, CPoint point)
{
    // A press outside both segments stores -1 and neither captures nor repaints.
    pressedSegment = HitTest(point);
    if (pressedSegment >= 0)
    {
        SetCapture();
        Repaint();
    }
}

void CCurveModeSelectorWnd::OnLButtonUp(UINT, CPoint point)
{
    // The pressed segment is saved before capture is released, because ReleaseCapture sends
    // WM_CAPTURECHANGED and OnCaptureChanged clears it.
    const int pressedOn = pressedSegment;
    pressedSegment = -1;
    if (::GetCapture() == m_hWnd)
    {
        ::ReleaseCapture();
    }
    // Releasing over the segment already selected still calls Select, so the parent is told again.
    if (pressedOn >= 0 && HitTest(point) == pressedOn && !Select(pressedOn))
    {
        return; // the parent destroyed this control
    }
    Repaint();
}

void CCurveModeSelectorWnd::OnCaptureChanged(CWnd*)
{
    pressedSegment = -1;
    Repaint();
}

BOOL CCurveModeSelectorWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    POINT point{};
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    // Over a segment the hand cursor is shown; elsewhere the base class picks the cursor.
    if (HitTest(point) >= 0)
    {
        ShowStandardCursor(IDC_HAND);
        return TRUE;
    }
    return CBaseControlWnd::OnSetCursor(wnd, hitTest, message);
}

void CCurveModeSelectorWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    graphics.Clear(Gdiplus::ColorFromRef(state.snapshot.backgroundColor));
    const REAL width = REAL(state.size.cx);
    // The track keeps its height whatever the control's.
    Gdiplus::GraphicsPath track;
    AddRoundedRectFigure(track, 1, 1, width - 2, kTrackHeight, 10);
    // The gradient runs over the track's 42-pixel height, from y 1 to 43.
    const Gdiplus::LinearGradientBrush trackFill(Gdiplus::PointF(1, 1), Gdiplus::PointF(1, 43),
                                                 Gdiplus::Color(kTrackTop),
                                                 Gdiplus::Color(kTrackBottom));
    graphics.FillPath(&trackFill, &track);
    const Gdiplus::Pen trackEdge(Gdiplus::Color(kTrackEdge), 1.0f);
    graphics.DrawPath(&trackEdge, &track);
    for (const int index : {0, 1})
    {
        DrawModeSegment(graphics, SegmentRect(state.size, index), kSegments[index].text,
                        kSegments[index].colour, index, state);
    }
}

void DrawModeSegment(Gdiplus::Graphics& graphics, const RECT& segment, const wchar_t* text,
                     COLORREF colour, int index, const CCurveModeSelectorWnd::State& state)
{
    const Gdiplus::RectF box(REAL(segment.left + 3), REAL(segment.top + 3),
                             REAL(segment.right - segment.left - 6),
                             REAL(segment.bottom - segment.top - 6));
    Gdiplus::GraphicsPath path;
    AddRoundedRectFigure(path, box.X, box.Y, box.Width, box.Height, 8);

    const bool selected = index == state.mode;
    // f sets how far the mode's colour is shaded: 0.18 for the selected segment and 0.72 for the
    // other. That gives offsets of 4.32, 4.68 and 5.4, or of 17.28, 18.72 and 21.6.
    const double f = selected ? 0.18 : 0.72;
    COLORREF shade = ShadeColor(colour, 1 - f, 24 * f, 26 * f, 30 * f);
    // Hover and press shade on top of the base shade, so a segment that is hovered and pressed
    // gets both.
    if (index == state.hoverSegment)
    {
        shade = ShadeColor(shade, 0.92, 20.4, 20.4, 20.4);
    }
    if (index == state.pressedSegment)
    {
        shade = ShadeColor(shade, 0.9, 0.0, 0.0, 0.0);
    }
    // The selected segment is nearly opaque (0xF0) with a bolder outline; the other is more
    // transparent (0xB4) with a faint outline.
    const Gdiplus::SolidBrush fill(Gdiplus::ColorFromRef(shade, selected ? 0xF0 : 0xB4));
    graphics.FillPath(&fill, &path);
    const Gdiplus::Pen outline(Gdiplus::ColorFromRef(colour, selected ? 0xD2 : 0x50),
                               selected ? 1.4f : 1.0f);
    graphics.DrawPath(&outline, &path);

    const Gdiplus::Color ink =
        selected ? Gdiplus::Color(kSelectedText)
                 : Gdiplus::ColorFromRef(ShadeColor(colour, 0.42, 133.4, 135.72, 139.2));
    DrawControlText(graphics, text, {10.5f, Gdiplus::FontStyleBold}, ink.GetValue(), box);
}
