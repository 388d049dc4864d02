#include "app/preview_job.h"

#include "app/posted_record.h"
#include "base/unicode_text.h"
#include "engine/runs/preview_run.h"
#include "platform/win32/posted_payload.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>

namespace
{

// A progress bar cannot show less than a hundredth; posting finer steps only
// fills the queue.
constexpr double kProgressStep = 0.01;

} // namespace

EngineRequest PreviewRunRequest(const EngineRequest& request)
{
    EngineRequest run = request;
    run.settings.fftSize = std::max(256, request.settings.fftSize / 2);
    run.settings.linLogOversampling = 1;
    run.settings.limiterOversample = 1;
    return run;
}

void RunPreviewJob(PreviewJob& job)
{
    auto result = std::make_unique<PreviewResult>();
    result->settings = job.settings;
    result->profileRevision = job.profileRevision;
    result->rangeStart = job.rangeStart;
    result->rangeEnd = job.rangeEnd;
    result->generation = job.generation;

    const HWND window = job.viewWindow;
    bool reported = false;
    double lastFraction = 0.0;
    job.request.progress = [&, window](double fraction, const char*)
    {
        const bool moved = std::fabs(fraction - lastFraction) >= kProgressStep;
        const bool reachedEnd = fraction >= 1.0 && lastFraction < 1.0;
        if (reported && !moved && !reachedEnd)
        {
            return;
        }
        reported = true;
        lastFraction = fraction;
        PostRecord(window, WMU_PREVIEW_PROGRESS, std::make_unique<PreviewProgress>(fraction));
    };
    const std::atomic<bool>* cancel = job.cancel;
    job.request.cancel = [cancel] { return cancel != nullptr && cancel->load(); };

    try
    {
        EngineRequest run = PreviewRunRequest(job.request);
        ProcessResult out = ProcessPreviewRange(job.source, job.rangeStart, job.rangeEnd, run,
                                                &job.profile, job.chain);
        result->success = true;
        result->audio = std::move(out.audio);
    }
    catch (const std::exception& error)
    {
        result->success = false;
        result->audio = AudioBuffer{};
        // Only the closing window stops a preview, and nobody reads that.
        if (std::strcmp(error.what(), kProcessingCancelledText) != 0)
        {
            result->errorText = L"Preview processing failed:\n" + Utf8ToWide(error.what());
        }
    }
    PostRecord(window, WMU_PREVIEW_FINISHED, std::move(result));
}

void RegisterPreviewPayloadDeleters()
{
    RegisterPostedPayloadDeleter(WMU_PREVIEW_PROGRESS, &FreePostedRecord<PreviewProgress>);
    RegisterPostedPayloadDeleter(WMU_PREVIEW_FINISHED, &FreePostedRecord<PreviewResult>);
}
