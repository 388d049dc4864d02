/*
 * A child window that holds the track's times (duration, view range, zoom range and play-head) in
 * public fields and maps them to pixel columns through the layout that OnSize caches. Setters
 * reject non-finite input, clamp through the geometry functions, skip changes smaller than
 * kSameWaveformTime and invalidate; SetPlayhead invalidates only the band between the old and new
 * columns. OnPaint takes a State snapshot, drops the copy under the play-head when anything drawn
 * there differs from the last snapshot, and then paints. A press records the zone and range; a
 * move past the system drag distance starts a drag of that zone, and the release sends the final
 * messages. A handler stops as soon as a message to the parent reports that the window went away.
 */
#include "controls/waveform/waveform_strip_wnd.h"

#include "controls/base/client_state.h"
#include "controls/base/double_buffered_paint.h"
#include "controls/base/live_window.h"
#include "controls/base/standard_cursor.h"
#include "controls/graphs/graph_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

IMPLEMENT_DYNAMIC(CWaveformStripWnd, CWnd)

BEGIN_MESSAGE_MAP(CWaveformStripWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEWHEEL()
ON_WM_CAPTURECHANGED()
ON_WM_SETCURSOR()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

namespace
{

// Times less than 1e-4 s apart count as equal, so the setters neither repaint nor notify for such
// small changes.
bool Same(double a, double b)
{
    return std::fabs(a - b) < kSameWaveformTime;
}

} // namespace

BOOL CWaveformStripWnd::Create(CWnd* parent, const RECT& rect, UINT id)
{
    // With a null background brush, and OnEraseBkgnd returning TRUE, nothing erases the client
    // before OnPaint covers it, which avoids flicker.
    const LPCTSTR windowClass =
        AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                            static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH)));
    return CreateEx(0, windowClass, L"BrimvaleWaveformStripWnd",
                    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect, parent, id);
}

// The duration is at least 0.001 s. A change resets the zoom to the whole track and moves the view
// range's start into 0..length and its end to no less than the start. ApplyViewRange then enforces
// the minimum width without telling the parent. For example, a 0.15..0.55 view on a new 0.3 s
// track gives 0.15..0.3, which is narrower than 0.5 s and so becomes 0..0.3.
void CWaveformStripWnd::SetDuration(double seconds)
{
    if (!std::isfinite(seconds))
    {
        return;
    }
    const double length = std::max(seconds, kLeastWaveformTrack);
    if (Same(length, duration))
    {
        return;
    }
    zoomStart = 0.0;
    duration = length;
    zoomEnd = length;
    const double start = viewStart < 0 ? 0.0 : std::min(length, viewStart);
    const double end = start > viewEnd ? start : std::min(length, viewEnd);
    ApplyViewRange(start, end, false);
    // Clamps the unchanged play-head time into the new length.
    SetPlayhead(playhead);
    // The whole track is now drawn at another scale, even where the range and
    // play-head kept their times.
    Repaint();
}

void CWaveformStripWnd::SetPeaks(const AudioBuffer& audio)
{
    // The duration is set before the peaks are stored, so the new columns are never drawn against
    // the old track's scale.
    WaveformPeaks columns = DecimatePeaks(audio);
    ++peakPasses;
    SetDuration(PeakTrackSeconds(audio));
    SetPeaks(std::move(columns));
}

void CWaveformStripWnd::SetPeaks(WaveformPeaks newPeaks)
{
    peaks = std::move(newPeaks);
    // The columns live in one place whatever they hold, so the copy under
    // the play-head cannot tell them apart by their address.
    underPlayhead->Invalidate(0);
    Repaint();
}

// The old column is taken before the change and with the current zoom, so the band below covers
// exactly where the line was drawn. Before the window exists the time is only stored, and an area
// without pixels gets a full repaint.
void CWaveformStripWnd::SetPlayhead(double seconds)
{
    if (!std::isfinite(seconds))
    {
        return;
    }
    const int oldX = XOf(playhead);
    playhead = seconds < 0 ? 0.0 : std::min(duration, seconds);
    if (!::IsWindow(m_hWnd))
    {
        return;
    }
    const RECT& wave = layout.waveRect;
    if (wave.right <= wave.left || wave.bottom <= wave.top)
    {
        Repaint();
        return;
    }
    const int newX = XOf(playhead);
    if (newX == oldX)
    {
        // A move within its pixel column changes no pixel: most of the
        // timer's ticks on a long track.
        return;
    }
    const RECT band = PlayheadBand(oldX, newX, layout.playheadWidth, wave, layout.clientRect);
    // FALSE avoids erasing; only the band is repainted, and the copy under the play-head provides
    // its background.
    InvalidateRect(&band, FALSE);
}

void CWaveformStripWnd::SetViewRange(double start, double end, bool notify)
{
    ApplyViewRange(start, end, notify);
}

// The view range is stored first, then the zoom is moved so the range stays in sight, and the
// parent is told last so it reads the final values. It returns true whenever no message was sent.
bool CWaveformStripWnd::ApplyViewRange(double start, double end, bool notify)
{
    if (!std::isfinite(start) || !std::isfinite(end))
    {
        return true;
    }
    const TimeSpan view = ClampViewRange(start, end, duration, minViewWidth);
    if (Same(view.start, viewStart) && Same(view.end, viewEnd))
    {
        return true;
    }
    viewStart = view.start;
    viewEnd = view.end;
    const TimeSpan zoom = ZoomKeepingViewInSight(view, Zoom(), duration);
    SetZoomRange(zoom.start, zoom.end);
    Repaint();
    return notify ? Notify(WMU_WAVEFORM_RANGE) : true;
}

// The stored ends are only clamped; Zoom() resolves them each time they are read, so a reversed or
// empty range still maps as the whole track.
void CWaveformStripWnd::SetZoomRange(double start, double end)
{
    if (!std::isfinite(start) || !std::isfinite(end))
    {
        return;
    }
    const TimeSpan zoom = ClampZoomRange(start, end, duration);
    if (Same(zoom.start, zoomStart) && Same(zoom.end, zoomEnd))
    {
        return;
    }
    zoomStart = zoom.start;
    zoomEnd = zoom.end;
    Repaint();
}

// An empty label shows as "Processing", and the fraction is held to 0..1 before it is compared, so
// a repeated call with the same values does not repaint.
void CWaveformStripWnd::SetProgress(bool active, double fraction, const CString& text)
{
    if (!std::isfinite(fraction))
    {
        return;
    }
    fraction = std::clamp(fraction, 0.0, 1.0);
    const CString shown = text.IsEmpty() ? CString(L"Processing") : text;
    if (active == progressActive && Same(fraction, progressFraction) && shown == progressText)
    {
        return;
    }
    progressActive = active;
    progressFraction = fraction;
    progressText = shown;
    Repaint();
}

void CWaveformStripWnd::SetPlaybackState(bool isPlaying, bool isPlayheadLit)
{
    // Neither flag is part of State, so changing them never drops the copy under the play-head.
    const bool changed = isPlaying != playing || isPlayheadLit != playheadLit;
    playing = isPlaying;
    playheadLit = isPlayheadLit;
    if (changed)
    {
        Repaint();
    }
}

CWaveformStripWnd::State CWaveformStripWnd::GetState() const
{
    State state;
    state.size = ClientSizeOf(*this);
    state.systemBorderWidth = ::GetSystemMetrics(SM_CXBORDER);
    // This is always the address of the same member, so UnderPlayheadChanged cannot see new peaks;
    // SetPeaks drops the copy itself.
    state.peaks = &peaks;
    state.duration = duration;
    state.view = {viewStart, viewEnd};
    state.zoom = Zoom();
    state.playhead = playhead;
    state.progressActive = progressActive;
    state.progressFraction = progressFraction;
    state.progressText = progressText;
    state.hoverZone = hoverZone;
    state.dragZone = dragZone;
    state.underPlayhead = underPlayhead.get();
    return state;
}

// Uses exact comparisons rather than Same, so any change at all drops the copy. The play-head is
// left out because it is drawn over the copy at every paint.
bool CWaveformStripWnd::UnderPlayheadChanged(const State& now) const
{
    const State& was = underPlayheadState;
    return now.size != was.size || now.systemBorderWidth != was.systemBorderWidth ||
           now.peaks != was.peaks || now.duration != was.duration ||
           now.view.start != was.view.start || now.view.end != was.view.end ||
           now.zoom.start != was.zoom.start || now.zoom.end != was.zoom.end ||
           now.progressActive != was.progressActive ||
           now.progressFraction != was.progressFraction || now.progressText != was.progressText ||
           now.hoverZone != was.hoverZone || now.dragZone != was.dragZone;
}

void CWaveformStripWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    DrawWaveformStrip(graphics, RECT{0, 0, state.size.cx, state.size.cy}, state);
}

void CWaveformStripWnd::OnPaint()
{
    // Compared here rather than told by each setter, so that no change of
    // what shows (a field set directly too) can leave a stale copy.
    const State now = GetState();
    if (UnderPlayheadChanged(now))
    {
        underPlayhead->Invalidate(0);
        // The snapshot is replaced only when something changed, so the next comparison is made
        // against what the copy actually shows.
        underPlayheadState = now;
    }
    PaintGraph(*this);
}

void CWaveformStripWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    CRect client;
    GetClientRect(&client);
    // Cached for hit-testing and play-head bands between paints; the paint itself lays the strip
    // out again from the client size.
    layout = LayoutWaveformStrip(client.Size(), ::GetSystemMetrics(SM_CXBORDER));
}

int CWaveformStripWnd::HitTest(POINT point) const
{
    return HitTestWaveform(point, layout.waveRect, peaks.HasColumns(), XOf(viewStart), XOf(viewEnd),
                           layout.handleWidth, layout.gripSize);
}

// The record lives on the stack, so the parent can use the pointer in LPARAM only while it handles
// the message.
bool CWaveformStripWnd::Notify(UINT message)
{
    WaveformNotify record;
    record.messageId = static_cast<int>(message);
    record.playhead = playhead;
    record.viewStart = viewStart;
    record.viewEnd = viewEnd;
    record.playing = playing;
    record.playheadLit = playheadLit;
    return TellParentOf(*this, message, reinterpret_cast<WPARAM>(m_hWnd),
                        reinterpret_cast<LPARAM>(&record));
}

void CWaveformStripWnd::Repaint()
{
    // Does nothing before the window exists, so setters can be called before Create. FALSE means
    // no erase.
    if (::IsWindow(m_hWnd))
    {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
}

// Focus is taken and the press is recorded in every case, but while playing the range and
// play-head stay as they are. A click on the track moves the range, at its current width, to
// centre on the click and puts the play-head at its start: view 2..6 on a 10 s track clicked at 1
// s gives -1..3, which FitSpan moves to 0..4. A click inside the range moves only the play-head.
// Capture is taken only for the range and its edges, so only those can become drags.
void CWaveformStripWnd::OnLButtonDown(UINT, CPoint point)
{
    SetFocus();
    const int zone = HitTest(point);
    pressViewStart = viewStart;
    pressViewEnd = viewEnd;
    pressZone = zone;
    dragZone = 0;
    dragging = false;
    pressPoint = point;
    if (!playing)
    {
        if (zone == kZoneTrack)
        {
            // The range keeps its width and centres on the click.
            const double width = viewEnd - viewStart;
            const TimeSpan moved = FitSpan(TimeAt(point.x) - width / 2, width, duration);
            if (!ApplyViewRange(moved.start, moved.end, true))
            {
                return;
            }
            SetPlayhead(moved.start);
            if (!Notify(WMU_WAVEFORM_PLAYHEAD))
            {
                return;
            }
        }
        else if (zone == kZoneInsideRange)
        {
            SetPlayhead(std::clamp(TimeAt(point.x), viewStart, viewEnd));
            if (!Notify(WMU_WAVEFORM_PLAYHEAD))
            {
                return;
            }
            SetCapture();
        }
        else if (zone == kZoneStartEdge || zone == kZoneEndEdge)
        {
            SetCapture();
        }
    }
    Repaint();
}

void CWaveformStripWnd::OnMouseMove(UINT, CPoint point)
{
    // Asks for WM_MOUSELEAVE once per stay over the window; OnMouseLeave clears the flag to ask
    // again.
    if (!trackingLeave)
    {
        TRACKMOUSEEVENT request{};
        request.cbSize = sizeof(request);
        request.dwFlags = TME_LEAVE;
        request.hwndTrack = m_hWnd;
        trackingLeave = ::TrackMouseEvent(&request) != FALSE;
    }
    // A drag starts only after the pointer moves the system drag distance with capture held, so a
    // plain click inside the range only sets the play-head.
    if (GetCapture() == this && pressZone != kZoneOutside && !dragging &&
        (std::abs(point.x - pressPoint.x) >= ::GetSystemMetrics(SM_CXDRAG) ||
         std::abs(point.y - pressPoint.y) >= ::GetSystemMetrics(SM_CYDRAG)))
    {
        dragZone = pressZone;
        dragging = true;
    }
    if (dragging && dragZone != kZoneOutside)
    {
        const double t = TimeAt(point.x);
        // The dragged edge follows the pointer and the other keeps its time from the press;
        // ClampViewRange puts the ends back in order and enforces the minimum width.
        if (dragZone == kZoneStartEdge)
        {
            ApplyViewRange(t, pressViewEnd, false);
        }
        else if (dragZone == kZoneEndEdge)
        {
            ApplyViewRange(pressViewStart, t, false);
        }
        else if (dragZone == kZoneInsideRange)
        {
            // The shift is measured in time from the press column, and FitSpan keeps the pressed
            // width inside the track.
            const double width = pressViewEnd - pressViewStart;
            const double shift = t - TimeAt(pressPoint.x);
            const TimeSpan moved = FitSpan(pressViewStart + shift, width, duration);
            ApplyViewRange(moved.start, moved.end, false);
        }
        // The parent hears nothing during a drag, only on release, and the hover zone stays frozen
        // until the drag ends.
        return;
    }
    const int zone = HitTest(point);
    if (zone != hoverZone)
    {
        hoverZone = zone;
        Repaint();
    }
}

void CWaveformStripWnd::OnLButtonUp(UINT, CPoint)
{
    // Read before ReleaseCapture, because the WM_CAPTURECHANGED it sends clears dragging and
    // dragZone.
    const bool rangeDrag = dragging && (dragZone == kZoneStartEdge || dragZone == kZoneEndEdge ||
                                        dragZone == kZoneInsideRange);
    const bool bodyDrag = rangeDrag && dragZone == kZoneInsideRange;
    // Releasing sends WM_CAPTURECHANGED at once, which ends the gesture too.
    if (GetCapture() == this)
    {
        ::ReleaseCapture();
    }
    dragZone = kZoneOutside;
    pressZone = kZoneOutside;
    dragging = false;
    // After a body drag the play-head moves to the new range start, and the parent is told about
    // the play-head before the range.
    if (bodyDrag)
    {
        SetPlayhead(viewStart);
        if (!Notify(WMU_WAVEFORM_PLAYHEAD))
        {
            return;
        }
    }
    if (rangeDrag && !Notify(WMU_WAVEFORM_RANGE))
    {
        return;
    }
    Repaint();
}

BOOL CWaveformStripWnd::OnMouseWheel(UINT flags, short delta, CPoint screenPoint)
{
    if (playing || delta == 0)
    {
        // While playing, or for a zero step, the wheel gets the default handling.
        return CWnd::OnMouseWheel(flags, delta, screenPoint);
    }
    // Changes only the zoom: the view range stays and the parent is not told.
    const TimeSpan zoom = WheelZoomStep({viewStart, viewEnd}, Zoom(), duration, delta);
    SetZoomRange(zoom.start, zoom.end);
    return TRUE;
}

void CWaveformStripWnd::OnCaptureChanged(CWnd*)
{
    // Any loss of capture ends the gesture without a message, so a drag never continues without a
    // button held.
    pressZone = kZoneOutside;
    dragZone = kZoneOutside;
    dragging = false;
}

BOOL CWaveformStripWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    POINT point{};
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    const int zone = HitTest(point);
    // The resize cursor appears over either edge, with the same hit test the press uses.
    if (zone == kZoneStartEdge || zone == kZoneEndEdge)
    {
        ShowStandardCursor(IDC_SIZEWE);
        return TRUE;
    }
    return CWnd::OnSetCursor(wnd, hitTest, message);
}

void CWaveformStripWnd::OnMouseLeave()
{
    // TrackMouseEvent stops tracking once the leave message arrives, so the next move has to ask
    // again.
    trackingLeave = false;
    if (hoverZone != kZoneOutside)
    {
        hoverZone = kZoneOutside;
        Repaint();
    }
}
