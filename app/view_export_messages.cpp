// What the export worker's messages and the processing page's Cancel do: the
// page shows the progress, and the controller ends the run.

#include "app/brimvale_view.h"
#include "app/export_job.h"
#include "controls/base/live_window.h"

#include <algorithm>
#include <cwchar>
#include <memory>

LRESULT CBrimvaleView::OnProcessingCancel(WPARAM, LPARAM lParam)
{
    const auto* notify = reinterpret_cast<const ProcessingCancelNotify*>(lParam);
    if (notify != nullptr && notify->value == 1)
    {
        processing.CancelExport();
    }
    return 0;
}

LRESULT CBrimvaleView::OnExportProgress(WPARAM, LPARAM lParam)
{
    std::unique_ptr<ExportProgress> progress(reinterpret_cast<ExportProgress*>(lParam));
    if (progress == nullptr || !IsLiveWindow(processingPage))
    {
        return 0;
    }
    const int percent = std::wcstol(progress->percentText.c_str(), nullptr, 10);
    processingPage.SetProgress(std::clamp(percent / 100.0, 0.0, 1.0));
    processingPage.SetStatusText(progress->stageText);
    processingPage.Invalidate(FALSE);
    return 0;
}

LRESULT CBrimvaleView::OnExportFinishedMsg(WPARAM, LPARAM lParam)
{
    // Only a worker's record ends a run; a stray empty message must not.
    if (lParam == 0)
    {
        return 0;
    }
    processing.OnExportFinished(reinterpret_cast<ExportResult*>(lParam), GetDocument());
    return 0;
}
