// What happens when the play-head moves: every page that shows the position
// follows it from here, for the timer's ticks and the user's moves alike.

#include "app/brimvale_view.h"
#include "controls/base/live_window.h"

#include <algorithm>
#include <cmath>

namespace
{

// The transport readout is redrawn only for a move of at least this much.
constexpr double kTimeReadoutStep = 1e-4;

} // namespace

void CBrimvaleView::PlayheadMoved(double seconds, PlayheadMove move)
{
    monitor.playPosition = seconds;
    if (move == PlayheadMove::Tick && IsLiveWindow(waveformStrip))
    {
        waveformStrip.SetPlayhead(seconds);
    }
    ShowTransportTime(seconds);
    PlayheadPagesFollow(move);
}

void CBrimvaleView::PlayheadPagesFollow(PlayheadMove move)
{
    UpdateLevelMeters();
    if (move == PlayheadMove::Jumped)
    {
        SyncCodexData();
    }
    UpdateApprenticeBindings();
    UpdateMaesterBindings();
    if (move == PlayheadMove::Tick)
    {
        // The cursor alone; SyncMaesterPreview feeds it along with the preview.
        FeedStagePanelCursor();
    }
    else
    {
        SyncMaesterPreview();
    }
    SyncCodexCursor();
}

void CBrimvaleView::PlaybackChanged()
{
    // Whether the processed sound plays decides what the Maester preview's
    // cursor shows, so it is refreshed as for the user's own move.
    PlayheadPagesFollow(PlayheadMove::Dragged);
}

void CBrimvaleView::ShowTransportTime(double position)
{
    if (!IsLiveWindow(transportPage))
    {
        return;
    }
    const double shown = std::max(0.0, position);
    if (std::fabs(transportPage.position - shown) >= kTimeReadoutStep)
    {
        transportPage.position = shown;
        transportPage.UpdateTimeText();
    }
}
