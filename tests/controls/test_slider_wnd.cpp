/*
 * A horizontal slider over 0..1 built on CWnd. Draw paints from a State snapshot that GetState
 * gathers from the window. Every value change passes through Change. Change ignores NaN and
 * unchanged values and clamps to 0..1. It then invalidates the window and, unless silent, tells
 * the parent with WM_COMMAND carrying kValueChanged. A press captures the mouse and drags. Release
 * only drops capture, and the resulting capture change ends the drag. The wheel and arrow keys
 * step by 0.05, and Home and End jump to the ends. Mouse, wheel and key input are ignored while
 * the window is disabled.
 */
#include "tests/controls/test_slider_wnd.h"

#include "controls/base/live_window.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/ui_base/palette.h"

#include <algorithm>
#include <cmath>

BEGIN_MESSAGE_MAP(CTestSliderWnd, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
ON_WM_MOUSEWHEEL()
ON_WM_KEYDOWN()
ON_WM_ENABLE()
END_MESSAGE_MAP()

namespace
{

// Sizes are given at the design dpi and scaled with ScaleForDpi when used.
constexpr int kTrackHeight96 = 4;
constexpr int kThumbWidth96 = 10;
constexpr double kStep = 0.05; // one wheel notch or arrow key

// The track runs between the thumb's centres at either end.
struct Track
{
    double left;
    double span;
};

Track TrackOf(CSize size, UINT dpi)
{
    // This is half the scaled thumb width. If the thumb scales to 10 pixels, a 200-wide slider has
    // its track left at 5 and a span of 190.
    const double half = brvl::ui::ScaleForDpi(kThumbWidth96, dpi) / 2.0;
    // The span never goes negative, even when the window is narrower than the thumb.
    return {half, std::max(0.0, size.cx - 2 * half)};
}

} // namespace

void CTestSliderWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    using brvl::ui::ScaleForDpi;
    using Gdiplus::ColorFromRef;
    using Gdiplus::REAL;
    namespace palette = brvl::palette;
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    const Gdiplus::SolidBrush background(ColorFromRef(palette::kBackground));
    graphics.FillRectangle(&background, 0, 0, state.size.cx, state.size.cy);

    const Track track = TrackOf(state.size, state.dpi);
    const REAL middle = REAL(state.size.cy) / 2;
    const REAL trackHeight = REAL(ScaleForDpi(kTrackHeight96, state.dpi));
    const Gdiplus::SolidBrush field(ColorFromRef(palette::kField));
    const Gdiplus::SolidBrush travelled(
        ColorFromRef(state.enabled ? palette::kAccent : palette::kDimText));
    graphics.FillRectangle(&field, Gdiplus::RectF(REAL(track.left), middle - trackHeight / 2,
                                                  REAL(track.span), trackHeight));
    // The thumb centre is the track left plus span times value. With a left of 5, a span of 190
    // and a value of 0.5, the centre is 100.
    const REAL thumbCentre = REAL(track.left + track.span * state.value);
    // The travelled part runs from the track's left end to the thumb centre, over the field
    // colour.
    graphics.FillRectangle(&travelled, Gdiplus::RectF(REAL(track.left), middle - trackHeight / 2,
                                                      thumbCentre - REAL(track.left), trackHeight));

    const REAL thumbWidth = REAL(ScaleForDpi(kThumbWidth96, state.dpi));
    // Disabled takes precedence over dragging, and dragging over the idle look.
    const Gdiplus::SolidBrush face(ColorFromRef(!state.enabled   ? palette::kPanel
                                                : state.dragging ? palette::kPressed
                                                                 : palette::kHover));
    const Gdiplus::Pen edge(ColorFromRef(state.enabled ? palette::kBorder : palette::kSeparator),
                            1.0f);
    // The thumb is inset by half a pixel and made one pixel smaller, so the 1-pixel outline stays
    // inside the thumb's width and the client height.
    const Gdiplus::RectF thumb(thumbCentre - thumbWidth / 2 + 0.5f, 0.5f, thumbWidth - 1,
                               REAL(state.size.cy) - 1);
    graphics.FillRectangle(&face, thumb);
    graphics.DrawRectangle(&edge, thumb);
}

CTestSliderWnd::State CTestSliderWnd::GetState() const
{
    CRect client;
    GetClientRect(&client);
    // Enabled is read from the window itself, so EnableWindow changes the picture without any
    // extra state.
    return {client.Size(), ::GetDpiForWindow(m_hWnd), m_value, IsWindowEnabled() != FALSE,
            m_dragging};
}

BOOL CTestSliderWnd::Create(CWnd* parent, const RECT& rect, UINT id)
{
    const LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
    return CreateEx(0, cls, L"", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

void CTestSliderWnd::SetValue(double value, bool silent)
{
    // Change's result is dropped here because SetValue touches nothing afterwards.
    Change(value, silent);
}

bool CTestSliderWnd::Change(double value, bool silent)
{
    // The comparison uses the clamped value. For example, 1.7 while already at 1.0 neither
    // repaints nor notifies.
    if (std::isnan(value) || std::clamp(value, 0.0, 1.0) == m_value)
    {
        return true;
    }
    m_value = std::clamp(value, 0.0, 1.0);
    // Invalidating before the silent check means a silent change still repaints.
    Invalidate();
    if (silent)
    {
        return true;
    }
    // Each handler calls Change as its last use of the window, so nothing of the window is touched
    // after the parent has been told.
    return TellParentOf(*this, WM_COMMAND,
                        MAKEWPARAM(static_cast<UINT>(GetDlgCtrlID()), kValueChanged),
                        reinterpret_cast<LPARAM>(m_hWnd));
}

double CTestSliderWnd::ValueAt(int x) const
{
    const State state = GetState();
    const Track track = TrackOf(state.size, state.dpi);
    // The result is not clamped here, because Change clamps it. With a left of 5 and a span of
    // 190, x=100 gives 0.5. A zero span keeps the current value.
    return track.span > 0 ? (x - track.left) / track.span : m_value;
}

void CTestSliderWnd::OnPaint()
{
    CPaintDC dc(this);
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    Draw(graphics, GetState());
}

void CTestSliderWnd::OnLButtonDown(UINT, CPoint point)
{
    if (!IsWindowEnabled())
    {
        return;
    }
    SetCapture();
    m_dragging = true;
    Invalidate();
    // The value jumps to the pressed point immediately, before any move.
    Change(ValueAt(point.x), false);
}

void CTestSliderWnd::OnMouseMove(UINT, CPoint point)
{
    if (m_dragging && IsWindowEnabled())
    {
        Change(ValueAt(point.x), false);
    }
}

void CTestSliderWnd::OnLButtonUp(UINT, CPoint)
{
    // m_dragging is not cleared here. ReleaseCapture leads to OnCaptureChanged, which clears it,
    // and the same path ends a drag when another window takes capture.
    if (m_dragging)
    {
        ::ReleaseCapture();
    }
}

void CTestSliderWnd::OnCaptureChanged(CWnd*)
{
    m_dragging = false;
    Invalidate();
}

BOOL CTestSliderWnd::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    if (!IsWindowEnabled())
    {
        return CWnd::OnMouseWheel(flags, delta, point);
    }
    // The delta is scaled by WHEEL_DELTA, so one notch is ±0.05 and a delta of 60 is 0.025. Change
    // clamps the result at the ends.
    Change(m_value + kStep * delta / WHEEL_DELTA, false);
    return TRUE;
}

void CTestSliderWnd::OnKeyDown(UINT key, UINT, UINT)
{
    if (!IsWindowEnabled())
    {
        return;
    }
    switch (key)
    {
    case VK_LEFT:
    case VK_DOWN:
        // Left and down both lower the value. Change clamps it at 0.
        Change(m_value - kStep, false);
        break;
    case VK_RIGHT:
    case VK_UP:
        Change(m_value + kStep, false);
        break;
    case VK_HOME:
        Change(0.0, false);
        break;
    case VK_END:
        Change(1.0, false);
        break;
    default:
        break;
    }
}

void CTestSliderWnd::OnEnable(BOOL)
{
    // Draw's colours depend on the enabled state, so enabling or disabling must repaint.
    Invalidate();
}
