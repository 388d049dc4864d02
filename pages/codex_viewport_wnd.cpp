/*
 * Hosts a row of five tabs above one slot where one of five audio graphs is shown at a time, and
 * the tab index picks which. Creation runs in a fixed order: the tab switch, then the graphs, then
 * the stored audio, cursor and play state are pushed into them, then the two-row layout is built
 * and the current graph is shown. Source audio, processed audio and the playing flag go to every
 * graph, while the cursor goes only to the graph of the current mode. A resize hands the layout
 * the client rectangle less a 10-px inset on each side.
 */
#include "pages/codex_viewport_wnd.h"

#include "controls/base/live_window.h"
#include "controls/base/control_messages.h"
#include "pages/page_window.h"

#include <algorithm>
#include <cmath>
#include <utility>

IMPLEMENT_DYNAMIC(CCodexViewportWnd, CWnd)

BEGIN_MESSAGE_MAP(CCodexViewportWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_MESSAGE(WMU_CONTROL_CHANGED, &CCodexViewportWnd::OnTabChanged)
END_MESSAGE_MAP()

namespace
{

constexpr COLORREF kTabAccent = 0x459AC8;
// Margin kept on every side of the client area before the layout gets its bounds.
constexpr int kInset = 10;
// Vertical gap between the tab row and the graph row.
constexpr int kRowGap = 10;
// What each graph shows around the cursor, in seconds.
constexpr double kPreviewWindowSec = 0.055;
constexpr double kEnergyWindowSec = 0.12;
constexpr double kToneWindowSec = 0.12;
constexpr double kStereoWindowSec = 0.055;

// The cursor the time-based graphs take: never before the start, and a time
// that is not a number is the start.
double GraphCursor(double seconds)
{
    return std::isnan(seconds) ? 0.0 : std::max(0.0, seconds);
}

} // namespace

// Maps a time to its place in the processed audio, from 0 to 1. At 48000 Hz and 96000 frames the
// length is 2 s, so 0.5 s gives 0.25 and 3 s is held at 1.0. A non-positive rate, no frames, a
// negative time or a time that is not a number all give 0.
double CodexCursorFraction(double seconds, const AudioBuffer& processed)
{
    const size_t frames = processed.FrameCount();
    if (processed.sampleRate <= 0 || frames == 0)
    {
        return 0.0;
    }
    const double fraction = seconds / (double(frames) / double(processed.sampleRate));
    if (std::isnan(fraction) || fraction < 0.0)
    {
        return 0.0;
    }
    return std::min(fraction, 1.0);
}

BOOL CCodexViewportWnd::Create(CWnd* parent, const RECT& rect, UINT id)
{
    return CreatePageWindow(*this, parent, rect, id, L"BrimvaleCodexViewportWnd");
}

int CCodexViewportWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
    {
        return -1;
    }
    // Children are built during window creation, so they exist once Create returns, unless a
    // child's own creation fails.
    CreateChildren();
    return 0;
}

void CCodexViewportWnd::CreateChildren()
{
    // The order matters: ApplyAll needs the graphs to exist, SetupLayout reads the tab switch's
    // preferred height and places every graph, and ShowCurrentGraph needs the graph slot the
    // layout has just made.
    CreateTabSwitch();
    CreateGraphs();
    ApplyAll();
    SetupLayout();
    ShowCurrentGraph();
}

void CCodexViewportWnd::CreateTabSwitch()
{
    // A second call keeps a live tab switch; if creation fails, the switch is left unconfigured.
    if (IsLiveWindow(tabSwitch))
    {
        return;
    }
    if (!tabSwitch.Create(CRect(0, 0, 480, 44), this, kTabSwitchId) || !IsLiveWindow(tabSwitch))
    {
        return;
    }
    tabSwitch.SetAccentColor(kTabAccent);
    tabSwitch.SetBackgroundColor(backgroundColor);
    tabSwitch.SetLabel(CString());
    // Tab indices are compared directly with the mode constants, so this order must match them.
    tabSwitch.SetLabels({L"Reference", L"Energy", L"Spectrum", L"Stereo", L"Activity"});
    tabSwitch.SetSelectedIndex(mode);
}

void CCodexViewportWnd::CreateGraphs()
{
    // Created visible: the layout hides all but the first of the slot, and
    // the first, marked visible as it stands, would otherwise stay hidden.
    const CRect rect(0, 0, 100, 100);
    if (!IsLiveWindow(previewGraph))
    {
        CreatePageWindow(previewGraph, this, rect, kPreviewGraphId, L"BrimvalePreviewGraphWnd");
    }
    if (!IsLiveWindow(energyGraph))
    {
        CreatePageWindow(energyGraph, this, rect, kEnergyGraphId, L"BrimvaleEnergyDeltaGraphWnd");
    }
    if (!IsLiveWindow(toneGraph))
    {
        CreatePageWindow(toneGraph, this, rect, kToneGraphId, L"BrimvaleToneGraphWnd");
    }
    if (!IsLiveWindow(stereoGraph))
    {
        stereoGraph.Create(this, rect, kStereoGraphId);
    }
    if (!IsLiveWindow(activityGraph))
    {
        CreatePageWindow(activityGraph, this, rect, kActivityGraphId, L"BrimvaleActivityGraphWnd");
    }
}

void CCodexViewportWnd::ApplyAll()
{
    // Re-sends the stored state, so graphs created after the data was set still receive it.
    SetSourceData(sourceAudio);
    SetProcessedData(processedAudio);
    SetCursor(cursorSeconds);
    SetPlaying(playing);
    // Each setter repaints only when its value changes; the tone graph's
    // scale is always adaptive.
    if (IsLiveWindow(previewGraph))
    {
        previewGraph.SetWindowSeconds(kPreviewWindowSec);
        previewGraph.SetShowRms(true);
    }
    // The activity graph gets no window length.
    if (IsLiveWindow(energyGraph))
    {
        energyGraph.SetWindowSeconds(kEnergyWindowSec);
    }
    if (IsLiveWindow(toneGraph))
    {
        toneGraph.SetWindowSeconds(kToneWindowSec);
    }
    if (IsLiveWindow(stereoGraph))
    {
        stereoGraph.SetWindowSeconds(kStereoWindowSec);
    }
}

void CCodexViewportWnd::SetupLayout()
{
    // Starts from an empty layout, so a second call builds the same tree rather than adding to it.
    layout.Reset();
    LayoutNode& root = layout.Root();
    root.orientation = LayoutNode::kVertical;
    root.gap = kRowGap;
    root.AddChild(kTabSlot, 0, LayoutNode::kHorizontal);
    root.AddChild(kGraphSlot, 1, LayoutNode::kHorizontal);
    // The tab row is pinned to the tab switch's preferred height; the graph row takes the rest of
    // the bounds.
    const int tabHeight = tabSwitch.GetPreferredSize().cy;
    layout.SetExtentLimits(kTabSlot, tabHeight, tabHeight);
    layout.AddWindowToSlot(kTabSlot, tabSwitch.GetSafeHwnd());
    // All five graphs share the one slot, and only the window passed to ShowWindowInSlot stays
    // visible there.
    ForEachGraph([this](CWnd& graph) { layout.AddWindowToSlot(kGraphSlot, graph.GetSafeHwnd()); });
}

CWnd* CCodexViewportWnd::GraphOf(int graphMode)
{
    switch (graphMode)
    {
    case kCodexReference:
        return &previewGraph;
    case kCodexEnergy:
        return &energyGraph;
    case kCodexSpectrum:
        return &toneGraph;
    case kCodexStereo:
        return &stereoGraph;
    case kCodexActivity:
        return &activityGraph;
    default:
        // An unknown mode gives null, and ShowCurrentGraph then leaves the slot as it is.
        return nullptr;
    }
}

void CCodexViewportWnd::ShowCurrentGraph()
{
    CWnd* graph = GraphOf(mode);
    if (graph != nullptr && IsLiveWindow(*graph))
    {
        layout.ShowWindowInSlot(kGraphSlot, graph->GetSafeHwnd());
    }
}

void CCodexViewportWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // A size that arrives before SetupLayout built the graph slot, or with an empty client area,
    // leaves the bounds unchanged.
    if (!IsLiveWindow(*this) || !layout.Contains(kGraphSlot))
    {
        return;
    }
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
    {
        return;
    }
    // A page too small for the inset gets a rectangle of no size at (10, 10).
    layout.SetBounds(CRect(kInset, kInset, std::max<int>(client.right - kInset, kInset),
                           std::max<int>(client.bottom - kInset, kInset)));
}

BOOL CCodexViewportWnd::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    // Painting the whole client and returning TRUE keeps the default erase from running.
    dc->FillSolidRect(&client, backgroundColor);
    return TRUE;
}

LRESULT CCodexViewportWnd::OnTabChanged(WPARAM, LPARAM lParam)
{
    // The sender is named by a pointer; one that is not our tab switch is
    // never followed, so a foreign or stale one cannot hurt.
    const auto* sender = reinterpret_cast<const CWnd*>(lParam);
    if (sender != &tabSwitch || !IsLiveWindow(tabSwitch))
    {
        return 0;
    }
    const int selected = tabSwitch.GetSelectedIndex();
    // Any index outside Energy through Activity falls back to Reference.
    mode = selected >= kCodexEnergy && selected <= kCodexActivity ? selected : kCodexReference;
    ShowCurrentGraph();
    return 0;
}

void CCodexViewportWnd::SetSourceData(const AudioBuffer& audio)
{
    // Copies the buffer into a new shared, immutable buffer and hands it on.
    SetSourceData(std::make_shared<const AudioBuffer>(audio));
}

void CCodexViewportWnd::SetProcessedData(const AudioBuffer& audio)
{
    SetProcessedData(std::make_shared<const AudioBuffer>(audio));
}

void CCodexViewportWnd::SetSourceData(SharedAudio audio)
{
    sourceAudio = ShareAudio(std::move(audio));
    // Every graph gets the same shared buffer, so switching tabs needs no new data.
    ForEachGraph([this](auto& graph) { graph.SetSourceAudio(sourceAudio); });
}

void CCodexViewportWnd::SetProcessedData(SharedAudio audio)
{
    processedAudio = ShareAudio(std::move(audio));
    ForEachGraph([this](auto& graph) { graph.SetProcessedAudio(processedAudio); });
}

void CCodexViewportWnd::SetCursor(double seconds)
{
    cursorSeconds = seconds;
    // Only the graph of the current mode is told of the cursor; the time itself is kept in
    // cursorSeconds.
    switch (mode)
    {
    case kCodexReference:
        if (IsLiveWindow(previewGraph))
        {
            previewGraph.SetCursor(GraphCursor(seconds));
        }
        break;
    case kCodexEnergy:
        if (IsLiveWindow(energyGraph))
        {
            energyGraph.SetCursor(GraphCursor(seconds));
        }
        break;
    case kCodexSpectrum:
        if (IsLiveWindow(toneGraph))
        {
            toneGraph.SetCursor(GraphCursor(seconds));
        }
        break;
    case kCodexStereo:
        if (IsLiveWindow(stereoGraph))
        {
            stereoGraph.SetCursor(GraphCursor(seconds));
        }
        break;
    case kCodexActivity:
        if (IsLiveWindow(activityGraph))
        {
            // The activity graph takes the cursor as a fraction of the processed audio's length
            // rather than in seconds.
            activityGraph.SetCursorFraction(CodexCursorFraction(seconds, *processedAudio));
        }
        break;
    default:
        break;
    }
}

void CCodexViewportWnd::SetPlaying(bool play)
{
    playing = play;
    ForEachGraph(
        [play](auto& graph)
        {
            // Each graph is told only when its own playing flag differs from the new value.
            if (graph.playing != play)
            {
                graph.SetPlaying(play);
            }
        });
}
