/*
 * Does the pure geometry for a waveform strip. It holds zoom and view time spans inside the track
 * and steps the zoom with the wheel. It maps times to pixel columns and back, and sizes the
 * strip's parts from the client height. It also sorts a point into zones and finds the band a
 * moving playhead dirties. Most span helpers measure against limit = max(duration,
 * kLeastWaveformTrack), so even an empty track has a usable length. The functions share no state
 * and can be called in any order.
 */
#include "controls/waveform/waveform_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{

// A time held to 0..limit; negative times are 0.
double InTrack(double t, double limit)
{
    return t < 0 ? 0.0 : std::min(limit, t);
}

// Half-open: the right and bottom edges are excluded, as in PtInRect.
bool Contains(const RECT& rect, POINT point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
           point.y < rect.bottom;
}

} // namespace

// Unlike the other span helpers, this one uses the duration itself as the limit. An end at or
// before the start means "to the end": with duration 10, 4..2 gives 4..10, and -1..20 gives 0..10.
TimeSpan ResolveZoom(double zoomStart, double zoomEnd, double duration)
{
    TimeSpan zoom;
    zoom.start = InTrack(zoomStart, duration);
    zoom.end = zoomEnd > zoom.start ? zoomEnd : duration;
    zoom.end = std::max(std::min(duration, zoom.end), zoom.start);
    return zoom;
}

TimeSpan ClampZoomRange(double start, double end, double duration)
{
    const double limit = std::max(duration, kLeastWaveformTrack);
    TimeSpan zoom{InTrack(start, limit), InTrack(end, limit)};
    // Any span whose Width() falls below kSameWaveformTime resets to the whole track. Unlike
    // ClampViewRange, nothing is swapped here.
    if (zoom.Width() < kSameWaveformTime)
    {
        zoom = {0.0, limit};
    }
    return zoom;
}

TimeSpan ClampViewRange(double start, double end, double duration, double minWidth)
{
    const double limit = std::max(duration, kLeastWaveformTrack);
    TimeSpan view{InTrack(start, limit), InTrack(end, limit)};
    if (view.start > view.end)
    {
        std::swap(view.start, view.end);
    }
    // A required width larger than the track shrinks to the track. With limit 10 and minWidth 2,
    // the span 9.5..9.7 widens to 9.5..11.5 and is then slid back to 8..10.
    const double least = std::min(minWidth, limit);
    if (view.Width() < least)
    {
        view.end = view.start + least;
        if (view.end > limit)
        {
            view.end = limit;
            view.start = std::max(limit - least, 0.0);
        }
    }
    return view;
}

TimeSpan FitSpan(double start, double width, double limit)
{
    // The span keeps its width while it is shifted inside 0..limit. With limit 10 and width 3, a
    // start of -1 gives 0..3 and a start of 8 gives 7..10. A width over the limit ends as
    // 0..limit.
    TimeSpan span{start, start + width};
    if (span.start < 0)
    {
        span = {0.0, width};
    }
    if (span.end > limit)
    {
        span = {std::max(limit - width, 0.0), limit};
    }
    return span;
}

TimeSpan ZoomKeepingViewInSight(TimeSpan view, TimeSpan zoom, double duration)
{
    const double limit = std::max(duration, kLeastWaveformTrack);
    const double width = zoom.Width();
    // A zoom within kSameWaveformTime of the full track snaps to exactly the full track.
    if (width >= limit - kSameWaveformTime)
    {
        return {0.0, limit};
    }
    if (view.start >= zoom.start && view.end <= zoom.end)
    {
        return zoom;
    }
    // A zoom that no longer holds the whole view is recentred on the view's middle with its width
    // unchanged.
    const double centre = (view.start + view.end) / 2;
    return FitSpan(centre - width / 2, width, limit);
}

TimeSpan WheelZoomStep(TimeSpan view, TimeSpan zoom, double duration, int delta)
{
    const double limit = std::max(duration, kLeastWaveformTrack);
    const double centre = (view.start + view.end) / 2;
    // The new zoom is never narrower than 1.35 times the view or 0.35, nor wider than the track.
    // With view 4..6 and zoom 2..8, an upward wheel step targets 0.8 x 6 = 4.8 against a floor of
    // 2.7, giving 2.6..7.4.
    const double floorWidth = std::min(std::max(1.35 * view.Width(), 0.35), limit);
    const double target = (delta > 0 ? 0.8 : 1.25) * zoom.Width();
    const double width = floorWidth > target ? floorWidth : std::min(limit, target);
    return FitSpan(centre - width / 2, width, limit);
}

int TimeToX(double t, const RECT& waveRect, TimeSpan zoom)
{
    const int width = waveRect.right - waveRect.left;
    if (width <= 0 || zoom.Width() <= kSameWaveformTime)
    {
        return waveRect.left;
    }
    // With the wave from x 10 to 210 and zoom 0..4, t = 1 gives f = 0.25 and x = 10 + 50 = 60. A
    // non-finite fraction maps to the left edge, and the cast truncates toward zero.
    double f = (t - zoom.start) / zoom.Width();
    f = std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0.0;
    return waveRect.left + static_cast<int>(width * f);
}

double XToTime(int x, const RECT& waveRect, TimeSpan zoom, double duration)
{
    const int width = waveRect.right - waveRect.left;
    if (width <= 1)
    {
        return zoom.start;
    }
    // Clamping to the right edge inclusive lets f reach 1, so the rightmost column maps to the
    // zoom's end. Reversing the example above, x = 60 gives 1.0.
    const int column =
        std::clamp(x, static_cast<int>(waveRect.left), static_cast<int>(waveRect.right));
    const double f = static_cast<double>(column - waveRect.left) / width;
    return std::clamp(zoom.start + zoom.Width() * f, 0.0, duration);
}

WaveformLayout LayoutWaveformStrip(CSize client, int systemBorderWidth)
{
    WaveformLayout layout;
    const int height = client.cy;
    layout.clientRect = RECT{0, 0, client.cx, client.cy};
    // Every size scales with the client height within bounds. At 80 pixels tall the results are
    // corner 10, vertical margin 10, horizontal margin 8, grip 11 and handle 17.
    layout.cornerRadius = std::clamp(height / 8, 6, 18);
    const int marginY = std::clamp(height / 8, 6, 28);
    const int marginX = std::clamp(height / 9, 8, 32);
    layout.gripSize = std::clamp(height / 7, 8, 18);
    layout.handleWidth = std::max(layout.gripSize + 6, 16);
    // The playhead is 2 or 3 pixels wide, following the system border width.
    layout.playheadWidth = std::clamp(systemBorderWidth + 1, 2, 3);

    RECT& wave = layout.waveRect;
    wave = RECT{marginX, marginY, client.cx - marginX, height - marginY};
    // A strip too small for its margins still gets a wave at least 16 x 12, or the client's own
    // width or height where that is smaller.
    if (wave.right - wave.left < 16)
    {
        wave.right = wave.left + std::min<int>(16, client.cx);
    }
    if (wave.bottom - wave.top < 12)
    {
        wave.bottom = wave.top + std::min(12, height);
    }
    return layout;
}

RECT ViewRangeRect(const RECT& waveRect, int startX, int endX)
{
    // The range is at least 1 pixel wide even when endX is at or before startX.
    return RECT{startX, waveRect.top, std::max(endX, startX + 1), waveRect.bottom};
}

int HitTestWaveform(POINT point, const RECT& waveRect, bool hasPeaks, int startX, int endX,
                    int handleWidth, int gripSize)
{
    if (!hasPeaks)
    {
        // Without peaks there is no range to grab, so only the track or the outside is reported.
        return Contains(waveRect, point) ? kZoneTrack : kZoneOutside;
    }
    const RECT range = ViewRangeRect(waveRect, startX, endX);
    const int half = handleWidth / 2;
    // Each edge zone straddles its x by half the handle width and reaches 1 pixel past the wave at
    // the top and bottom.
    const RECT startEdge{startX - half, waveRect.top - 1, startX + half, waveRect.bottom + 1};
    const RECT endEdge{endX - half, waveRect.top - 1, endX + half, waveRect.bottom + 1};
    if (Contains(range, point))
    {
        // Inside a narrow range the grips shrink so the body stays reachable.
        const int grip = std::clamp(gripSize, 6, 12);
        const int width = range.right - range.left;
        // With gripSize 11, a 40-pixel range gives room (40 - 11) / 2 = 14 and reach min(5, 14) =
        // 5, so 5-pixel grips sit at each end. A range of 10 pixels or less gives room 0, and the
        // whole range is the body.
        const int room = width > grip ? (width - grip) / 2 : 0;
        const int reach = std::min(gripSize / 2, room);
        if (reach <= 0)
        {
            return kZoneInsideRange;
        }
        if (point.x < range.left + reach)
        {
            return kZoneStartEdge;
        }
        return point.x >= range.right - reach ? kZoneEndEdge : kZoneInsideRange;
    }
    // Outside the range the start edge is tested first, so where the two edge zones overlap the
    // start edge wins.
    if (Contains(startEdge, point))
    {
        return kZoneStartEdge;
    }
    if (Contains(endEdge, point))
    {
        return kZoneEndEdge;
    }
    return Contains(waveRect, point) ? kZoneTrack : kZoneOutside;
}

RECT PlayheadBand(int x0, int x1, int playheadWidth, const RECT& waveRect, const RECT& clientRect)
{
    // The band covers both the old and the new x, plus the playhead width and 2 pixels on each
    // side, and extends 5 pixels past the wave at the top and bottom.
    const RECT band{std::min(x0, x1) - playheadWidth - 2, waveRect.top - 5,
                    std::max(x0, x1) + playheadWidth + 2, waveRect.bottom + 5};
    RECT clipped{};
    ::IntersectRect(&clipped, &band, &clientRect); // an empty overlap is all zero
    return clipped;
}
