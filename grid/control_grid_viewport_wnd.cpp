/*
 * Keeps one control grid panel and two offset bars, all children of this window, in step with each
 * other. Both scroll paths, a wheel notch or a WMU_CONTROL_COMMIT with an offset, write the
 * panel's scroll fields, lay the panel out again and then call LayoutChildren, so the bars are
 * handed the offset after the layout has clamped it. Control updates cross to the panel as heap
 * records posted to its window, and its handlers take them over. Audio and cursor feeds go
 * straight to the panel's graph controls through ForEachGraph, which skips them all while the
 * panel rebuilds.
 */
#include "grid/control_grid_viewport_wnd.h"

#include "controls/base/live_window.h"
#include "controls/graphs/correlation_meter_control_wnd.h"
#include "controls/graphs/goniometer_control_wnd.h"
#include "controls/graphs/peak_symmetry_graph_control_wnd.h"
#include "controls/graphs/stereo_field_graph_control_wnd.h"
#include "controls/layout/designer_layout.h"
#include "controls/meters/compressor_meter_control_wnd.h"
#include "controls/meters/meter_scales.h"
#include "grid/parameter_page.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CControlGridViewportWnd, CWnd)

BEGIN_MESSAGE_MAP(CControlGridViewportWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_CONTEXTMENU()
ON_WM_MOUSEWHEEL()
ON_MESSAGE(WMU_CONTROL_COMMIT, &CControlGridViewportWnd::OnScrollOffset)
ON_MESSAGE(WMU_PANEL_CONTROL_CHANGED, &CControlGridViewportWnd::OnPanelControlChanged)
ON_MESSAGE(WMU_PANEL_CONTROL_COMMIT, &CControlGridViewportWnd::OnPanelControlCommit)
END_MESSAGE_MAP()

namespace
{

// Given to both offset bars when CreateChildren makes them.
constexpr COLORREF kBarAccent = 0xD8D8D8;
// Cursor moves smaller than this change nothing a graph shows.
constexpr double kCursorTolerance = 1e-4;

// The child's window rectangle in the parent's client coordinates. PlaceBar and LayoutChildren
// compare it with the wanted rectangle so that a child already in place is not moved again.
CRect RectInParent(const CWnd& child, const CWnd& parent)
{
    CRect r;
    child.GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return r;
}

// The cursor of a graph moved by at least the tolerance; a NaN never moves it.
bool CursorMoved(double stored, double cursor)
{
    // A negative cursor counts as 0, so with a stored 0 a cursor of -0.5 is no move. Stored 1.0
    // against 1.00005 differs by 5e-5, which is below the tolerance, so that is no move either.
    return !std::isnan(cursor) && std::fabs(std::max(0.0, cursor) - stored) >= kCursorTolerance;
}

void FeedAnalysisCursor(CAnalysisGraphBase& graph, double cursor, double window, bool playing)
{
    // Only the cursor is filtered here. The window length and the play state are passed on every
    // call.
    if (CursorMoved(graph.CursorSeconds(), cursor))
    {
        graph.SetCursor(std::max(0.0, cursor));
    }
    graph.SetWindowSeconds(window);
    graph.SetPlaying(playing);
}

// The largest value of the buffer's gain-reduction series, at least 0.
float PeakGainReduction(const AudioBuffer& buffer)
{
    // Starting at 0 means a missing series, or one with only negative values, yields 0. A NaN
    // value never compares greater, so it is never taken.
    float peak = 0.0f;
    if (const MeterSeries* series = FindDynamicsGainReductionSeries(buffer))
    {
        for (const float v : series->values)
        {
            if (v > peak)
            {
                peak = v;
            }
        }
    }
    return peak;
}

} // namespace

CControlGridViewportWnd::CControlGridViewportWnd()
{
    // The default packing for a new viewport. The owner may overwrite packParams at any time, and
    // LoadLayout leaves it alone.
    panel.packParams = GridPackParams{GridPackMode::FitColumns, 1, 0, 8, 16};
}

CControlGridViewportWnd::~CControlGridViewportWnd()
{
    if (IsLiveWindow(*this))
    {
        // OnDestroy then destroys the bars and the panel while this object is still whole.
        DestroyWindow();
    }
}

BOOL CControlGridViewportWnd::Create(const RECT& rect, CWnd* parent, UINT id)
{
    // The class background is NULL_BRUSH because OnPaint fills the whole client area itself.
    // CS_HREDRAW and CS_VREDRAW repaint all of it on a resize.
    const LPCTSTR windowClass =
        AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                            static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH)));
    if (!CreateEx(0, windowClass, L"BrimvaleControlGridViewportWnd",
                  WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, parent, id))
    {
        return FALSE;
    }
    // The children need this window as their parent, so they are made only after CreateEx
    // succeeds. They start at an empty rectangle until the next OnSize or LayoutChildren call
    // places them.
    CreateChildren();
    return TRUE;
}

void CControlGridViewportWnd::CreateChildren()
{
    if (!IsLiveWindow(*this))
    {
        return;
    }
    const CRect empty(0, 0, 0, 0);
    if (!IsLiveWindow(panel))
    {
        panel.Create(empty, this, kControlGridPanelId);
    }
    // Leaves a bar alone when it is already live or its window cannot be made. Only a newly made
    // bar gets its axis, accent and background.
    const auto createBar = [&](CGridOffsetBarWnd& bar, UINT id, int vertical)
    {
        if (IsLiveWindow(bar) || !bar.Create(empty, this, id))
        {
            return;
        }
        bar.vertical = vertical;
        bar.accent = kBarAccent;
        if (bar.background != background)
        {
            bar.background = background;
        }
        bar.Invalidate(FALSE);
    };
    createBar(horizontalBar, kHorizontalOffsetBarId, 0);
    createBar(verticalBar, kVerticalOffsetBarId, 1);
}

void CControlGridViewportWnd::PlaceBar(CGridOffsetBarWnd& bar, const CRect& rect, int content,
                                       int view, int offset)
{
    if (!IsLiveWindow(bar))
    {
        return;
    }
    // Moving only on a change avoids a redundant move and repaint. The range is still set on every
    // call so the bar tracks content and offset changes.
    if (RectInParent(bar, *this) != rect)
    {
        bar.MoveWindow(&rect, TRUE);
    }
    bar.SetRange(content, view, offset);
    bar.ShowWindow(SW_SHOWNA);
    // Raises the bar to the top of its siblings without moving, sizing or activating it.
    bar.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CControlGridViewportWnd::LayoutChildren()
{
    if (!IsLiveWindow(*this) || !IsLiveWindow(panel))
    {
        return;
    }
    CRect client;
    GetClientRect(&client);
    // An empty client area leaves the children where they were.
    if (client.IsRectEmpty())
    {
        return;
    }
    // The panel gets the client area less the bar thickness at the right and bottom, and never a
    // negative size. For a 300x200 client this is (0,0,288,188). The bars then take
    // (0,188,288,200) and (288,0,300,188), and the 12x12 corner stays bare for OnPaint.
    const CRect p(client.left, client.top, std::max(client.right - kBarThickness, client.left),
                  std::max(client.bottom - kBarThickness, client.top));
    if (RectInParent(panel, *this) != p)
    {
        panel.MoveWindow(&p, TRUE);
    }
    // Margins are forced to 0. A relayout happens only when one was non-zero, so the content
    // extents read below are measured without margins.
    if (panel.marginX != 0 || panel.marginY != 0)
    {
        panel.marginX = 0;
        panel.marginY = 0;
        panel.LayoutControls();
    }
    const int w = panel.content.right - panel.content.left;
    const int h = panel.content.bottom - panel.content.top;
    PlaceBar(horizontalBar, CRect(p.left, p.bottom, p.right, p.bottom + kBarThickness), w,
             p.Width(), panel.scrollX);
    PlaceBar(verticalBar, CRect(p.right, p.top, p.right + kBarThickness, p.bottom), h, p.Height(),
             panel.scrollY);
}

void CControlGridViewportWnd::SetBackgroundColor(COLORREF colour)
{
    // Only the viewport's own colour is compared. If it already equals `colour`, a different panel
    // or bar colour is left as it is.
    if (colour == background)
    {
        return;
    }
    background = colour;
    if (panel.background != colour)
    {
        panel.background = colour;
        // Entries whose control is null are skipped. Windows are invalidated only when live, so
        // this also works before Create.
        for (ControlGridEntry& entry : panel.entries)
        {
            if (entry.control)
            {
                entry.control->SetBackgroundColor(colour);
            }
        }
        if (IsLiveWindow(panel))
        {
            panel.Invalidate(FALSE);
        }
    }
    for (CGridOffsetBarWnd* bar : {&horizontalBar, &verticalBar})
    {
        if (bar->background != colour)
        {
            bar->background = colour;
            if (IsLiveWindow(*bar))
            {
                bar->Invalidate(FALSE);
            }
        }
    }
    if (IsLiveWindow(*this))
    {
        Invalidate(FALSE);
    }
}

bool CControlGridViewportWnd::LoadLayout(const std::wstring& path)
{
    DesignerLayout layout;
    // A file that fails to load returns here, before any panel field is touched.
    if (!DesignerLayout::Load(path, layout))
    {
        return false;
    }
    // Every ControlEvent the panel sends afterwards carries the layout's pluginId as its name.
    panel.name = layout.pluginId;
    const int cell = std::max(layout.cellSize, 1);
    if (cell != panel.cellSize)
    {
        panel.cellSize = cell;
        panel.LayoutControls();
    }
    LayoutChildren();
    // A negative padding becomes a gap of 0, and a cell size below 1 becomes 1.
    const int gap = std::max(layout.padding, 0);
    if (gap != panel.gap)
    {
        panel.gap = gap;
        panel.LayoutControls();
    }
    LayoutChildren();
    std::vector<ControlItem> items;
    items.reserve(layout.items.size());
    for (const DesignerItem& item : layout.items)
    {
        items.push_back(DesignerItemToControlItem(item));
    }
    // Items keep the file's order, one ControlItem per DesignerItem. RebuildControls then drops
    // items of unknown kind and repeated parameter ids.
    panel.RebuildControls(items);
    // After the rebuild this hands the new content extents to the bars.
    LayoutChildren();
    return true;
}

template <typename Record> bool CControlGridViewportWnd::PostRecord(UINT message, Record record)
{
    // The atomic `alive` flag is checked before anything is allocated.
    if (!IsLiveWindow(panel) || !panel.alive)
    {
        return false;
    }
    // After a successful post the record belongs to the panel's handler for `message`. When the
    // post fails it is deleted here.
    auto* posted = new Record(std::move(record));
    if (!::PostMessageW(panel.GetSafeHwnd(), message, 0, reinterpret_cast<LPARAM>(posted)))
    {
        delete posted;
        return false;
    }
    return true;
}

bool CControlGridViewportWnd::PostControlValue(const std::string& parameterId, double value)
{
    return PostRecord(WMU_SET_CONTROL_VALUE, ControlValueUpdate{parameterId, value, 0.0, false});
}

bool CControlGridViewportWnd::PostControlText(const std::string& parameterId,
                                              const std::string& utf8Text)
{
    return PostRecord(WMU_SET_CONTROL_TEXT, ControlTextUpdate{parameterId, utf8Text});
}

bool CControlGridViewportWnd::PostControlAccent(const std::string& parameterId, COLORREF colour)
{
    return PostRecord(WMU_SET_CONTROL_ACCENT, ControlAccentUpdate{parameterId, colour});
}

template <typename T, typename Feed> void CControlGridViewportWnd::ForEachGraph(Feed feed)
{
    if (!IsLiveWindow(panel) || panel.rebuilding)
    {
        return;
    }
    for (ControlGridEntry& entry : panel.entries)
    {
        CBaseControlWnd* control = entry.control.get();
        // `visible` is the item's flag, not the window's state. IsKindOf also matches classes
        // derived from T, and those are then handled as T.
        if (control != nullptr && entry.item.visible && IsLiveWindow(*control) &&
            control->IsKindOf(T::GetThisClass()))
        {
            feed(static_cast<T&>(*control));
        }
    }
}

void CControlGridViewportWnd::SetStereoFieldCursor(double cursor, double window, bool playing)
{
    ForEachGraph<CStereoFieldGraphControlWnd>(
        [&](CStereoFieldGraphControlWnd& host)
        {
            CStereoFieldGraphWnd& graph = host.GetGraph();
            // Unlike FeedAnalysisCursor, this passes every cursor and window straight on, NaN and
            // negative values included. Only the play state is sent on a change alone.
            graph.SetCursor(cursor);
            graph.SetWindowSeconds(window);
            if (graph.playing != playing)
            {
                graph.SetPlaying(playing);
            }
        });
}

void CControlGridViewportWnd::SetCorrelationMeterData(const AudioBuffer& buffer)
{
    ForEachGraph<CCorrelationMeterControlWnd>(
        [&](CCorrelationMeterControlWnd& host)
        {
            // Only the correlation meter feeds also check that the inner graph's window is live.
            if (IsLiveWindow(host.GetGraph()))
            {
                host.GetGraph().SetAudio(buffer);
            }
        });
}

void CControlGridViewportWnd::SetCorrelationMeterCursor(double cursor, double window, bool playing)
{
    ForEachGraph<CCorrelationMeterControlWnd>(
        [&](CCorrelationMeterControlWnd& host)
        {
            if (IsLiveWindow(host.GetGraph()))
            {
                FeedAnalysisCursor(host.GetGraph(), cursor, window, playing);
            }
        });
}

void CControlGridViewportWnd::SetGoniometerData(const AudioBuffer& buffer)
{
    ForEachGraph<CGoniometerControlWnd>([&](CGoniometerControlWnd& host)
                                        { host.GetGraph().SetAudio(buffer); });
}

void CControlGridViewportWnd::SetGoniometerCursor(double cursor, double window, bool playing)
{
    ForEachGraph<CGoniometerControlWnd>(
        [&](CGoniometerControlWnd& host)
        { FeedAnalysisCursor(host.GetGraph(), cursor, window, playing); });
}

void CControlGridViewportWnd::SetCompressorMeterData(const AudioBuffer& buffer)
{
    ForEachGraph<CCompressorMeterControlWnd>(
        [&](CCompressorMeterControlWnd& meter)
        {
            // The buffer is copied on every call. The peak is read from the meter's copy, and the
            // gain reduction is then taken at the meter's current cursor.
            meter.buffer = buffer;
            meter.peakGainReductionDb = PeakGainReduction(meter.buffer);
            meter.gainReductionDb = meter.GainReductionAtCursor();
            meter.Invalidate(FALSE);
        });
}

void CControlGridViewportWnd::SetCompressorMeterCursor(double cursor, bool playing)
{
    ForEachGraph<CCompressorMeterControlWnd>(
        [&](CCompressorMeterControlWnd& meter)
        {
            // A cursor change and a play-state change may both invalidate in one call. Win32
            // merges the invalid regions into one paint.
            if (CursorMoved(meter.cursorSec, cursor))
            {
                meter.cursorSec = std::max(0.0, cursor);
                meter.gainReductionDb = meter.GainReductionAtCursor();
                meter.Invalidate(FALSE);
            }
            if (meter.playing != playing)
            {
                meter.playing = playing;
                meter.Invalidate(FALSE);
            }
        });
}

void CControlGridViewportWnd::SetPeakSymmetryData(const AudioBuffer& buffer)
{
    ForEachGraph<CPeakSymmetryGraphControlWnd>([&](CPeakSymmetryGraphControlWnd& host)
                                               { host.GetGraph().SetAudio(buffer); });
}

void CControlGridViewportWnd::SetPeakSymmetryCursor(double cursor, double window, bool playing)
{
    ForEachGraph<CPeakSymmetryGraphControlWnd>(
        [&](CPeakSymmetryGraphControlWnd& host)
        { FeedAnalysisCursor(host.GetGraph(), cursor, window, playing); });
}

void CControlGridViewportWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // With WS_CLIPCHILDREN, this fill shows only where no child covers the client area, such as
    // the bare corner.
    dc.FillSolidRect(&client, background);
}

void CControlGridViewportWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    LayoutChildren();
}

void CControlGridViewportWnd::OnDestroy()
{
    // The bars go first and the panel last, all before the base handler. Once the panel's window
    // is destroyed, PostRecord refuses to post to it.
    for (CWnd* child : {static_cast<CWnd*>(&horizontalBar), static_cast<CWnd*>(&verticalBar),
                        static_cast<CWnd*>(&panel)})
    {
        if (IsLiveWindow(*child))
        {
            child->DestroyWindow();
        }
    }
    CWnd::OnDestroy();
}

BOOL CControlGridViewportWnd::OnMouseWheel(UINT, short delta, CPoint)
{
    // Each message moves by one cell plus gap, whatever the size of the delta. With cellSize 40
    // and gap 2, a negative delta takes scrollY from 0 to 42. A positive delta at scrollY 0 gives
    // max(0, -42) = 0, so nothing is laid out.
    const int step = panel.cellSize + panel.gap;
    const int offset = std::max(0, panel.scrollY + (delta > 0 ? -step : step));
    if (offset != panel.scrollY)
    {
        // The layout clamps the offset to the content.
        panel.scrollY = offset;
        panel.LayoutControls();
        LayoutChildren();
    }
    // TRUE on every call, including when the offset was already 0.
    return TRUE;
}

LRESULT CControlGridViewportWnd::OnScrollOffset(WPARAM wParam, LPARAM lParam)
{
    const int o = static_cast<int>(lParam);
    int& along = wParam != 0 ? panel.scrollY : panel.scrollX;
    int& across = wParam != 0 ? panel.scrollX : panel.scrollY;
    // An offset equal to the current one returns without LayoutChildren.
    if (o == along)
    {
        return 0;
    }
    // A negative offset becomes 0, and the other axis is also raised to at least 0. If the
    // vertical bar sends -5 while scrollY is 0, nothing changes and nothing is laid out.
    // LayoutChildren below still hands the bar 0 again.
    const int newAlong = std::max(o, 0);
    const int newAcross = std::max(across, 0);
    if (newAlong != along || newAcross != across)
    {
        along = newAlong;
        across = newAcross;
        panel.LayoutControls();
    }
    LayoutChildren();
    return 0;
}

LRESULT CControlGridViewportWnd::PassToParent(UINT message, WPARAM wParam, LPARAM lParam)
{
    // wParam and lParam go on unchanged, and the result is always 0.
    TellParentOf(*this, message, wParam, lParam);
    return 0;
}

LRESULT CControlGridViewportWnd::OnPanelControlChanged(WPARAM wParam, LPARAM lParam)
{
    return PassToParent(WMU_PANEL_CONTROL_CHANGED, wParam, lParam);
}

LRESULT CControlGridViewportWnd::OnPanelControlCommit(WPARAM wParam, LPARAM lParam)
{
    return PassToParent(WMU_PANEL_CONTROL_COMMIT, wParam, lParam);
}
