// What happens around a render of the preview: asked for again after a
// commit, its progress, and what its result does to playback, the pages'
// controls and the profile editor's buttons.

#include "app/brimvale_doc.h"
#include "app/brimvale_view.h"
#include "app/preview_job.h"
#include "controls/base/live_window.h"
#include "grid/control_grid_messages.h"
#include "platform/mfc/afx_message_box.h"

LRESULT CBrimvaleView::OnPreviewProgress(WPARAM, LPARAM lParam)
{
    processing.OnPreviewProgress(reinterpret_cast<PreviewProgress*>(lParam));
    return 0;
}

void CBrimvaleView::SetEditorBusy(bool busy)
{
    if (!IsLiveWindow(profileEditorPage) || !profileEditorPage.IsWindowVisible())
    {
        return;
    }
    if (!busy && !profileEditorPage.actionsDisabled)
    {
        return;
    }
    profileEditorPage.actionsDisabled = busy;
    profileEditorPage.applyButton.SetDisabled(busy);
    profileEditorPage.saveButton.SetDisabled(busy);
}

void CBrimvaleView::EnablePageControls(CControlGridViewportWnd& page)
{
    if (!IsLiveWindow(page))
    {
        return;
    }
    for (ControlGridEntry& entry : page.panel.entries)
    {
        entry.item.disabled = false;
        if (entry.control != nullptr)
        {
            entry.control->SetDisabled(false);
        }
    }
    page.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

LRESULT CBrimvaleView::OnPreviewFinishedMsg(WPARAM, LPARAM lParam)
{
    if (lParam == 0)
    {
        return 0;
    }
    const PreviewFinishOutcome outcome =
        processing.OnPreviewFinished(reinterpret_cast<PreviewResult*>(lParam), GetDocument());
    if (outcome.success)
    {
        // A play still waiting for its sound hears what is set now: a range
        // moved or a control committed while this render ran is rendered first.
        const bool stale = playWhenReady && RenderedForAnotherView();
        if (renderAgain || stale)
        {
            renderAgain = false;
            const int started = RequestPreviewRender();
            if (started == 2)
            {
                // A newer render runs; its result finishes the job.
                SetEditorBusy(true);
                PlaybackChanged();
                return 0;
            }
            if (stale && started == 0)
            {
                // Refused, and the controller said why; the old sound is not
                // what was asked for.
                playWhenReady = false;
            }
        }
        monitor.processedBuffer = processing.previewBuffer;
        if (playWhenReady)
        {
            monitor.Play(false);
        }
        else if (monitor.player.IsPlaying() && !monitor.monitorUnprocessed)
        {
            monitor.Play(true);
        }
    }
    else if (!outcome.errorText.empty())
    {
        AfxMessageBox(outcome.errorText.c_str(), MB_ICONERROR);
    }
    // Play pressed while a render for a dropped state ran (after an import,
    // say) still asks for the sound of what is loaded now.
    const bool playAgain = outcome.dropped && playWhenReady && !destroying;
    playWhenReady = false;
    renderAgain = false;
    SetEditorBusy(false);
    EnablePageControls(apprenticePage);
    EnablePageControls(maesterPage.stagePanel);
    // Whatever the outcome, the pages show the preview there is now.
    PreviewChanged();
    if (playAgain)
    {
        PlayPreview();
    }
    return 0;
}

void CBrimvaleView::RequestRerender()
{
    if (!monitor.player.IsPlaying())
    {
        return;
    }
    if (RequestPreviewRender() == 2)
    {
        playWhenReady = false;
        renderAgain = true;
    }
    else
    {
        renderAgain = false;
    }
}

void CBrimvaleView::RerenderForChangedProfile()
{
    if (!monitor.player.IsPlaying())
    {
        return;
    }
    RequestRerender();
    SetEditorBusy(renderAgain);
}

void CBrimvaleView::ResetPreviewState(bool stopIfProcessed)
{
    if (stopIfProcessed && !monitor.monitorUnprocessed && monitor.player.IsPlaying())
    {
        monitor.Stop();
    }
    renderAgain = false;
    // A render started before the reset must not play when it arrives; the
    // cache's generation drops its result.
    playWhenReady = false;
    processing.ClearPreviewCache();
    monitor.processedBuffer = AudioBuffer{};
    if (!monitor.monitorUnprocessed)
    {
        monitor.startOffset = 0.0;
    }
    PreviewChanged();
}
