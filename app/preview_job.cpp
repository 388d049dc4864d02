/*
 * Runs a preview render on a worker thread and posts progress and the finished result to the view
 * as heap records. PreviewProgressGate thins out the progress posts, and PreviewRunRequest
 * lightens the settings for speed. RegisterPreviewPayloadDeleters lets the message queue free
 * records whose window died before they were dispatched.
 */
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

bool PreviewProgressGate::Admit(double fraction)
{
    // The first fraction is always admitted. After that only a move of at least 0.01, or the first
    // arrival at 1.0, is admitted: from 0.40, 0.405 is refused and 0.41 admitted, and from 0.995
    // the 1.0 still passes as the end.
    const bool moved = std::fabs(fraction - m_last) >= 0.01;
    const bool reachedEnd = fraction >= 1.0 && m_last < 1.0;
    if (m_posted && !moved && !reachedEnd)
    {
        return false;
    }
    m_posted = true;
    m_last = fraction;
    return true;
}

EngineRequest PreviewRunRequest(const EngineRequest& request)
{
    EngineRequest run = request;
    // The FFT size is halved with a floor of 256: 4096 becomes 2048 and 300 becomes 256.
    run.settings.fftSize = std::max(256, request.settings.fftSize / 2);
    run.settings.linLogOversampling = 1;
    run.settings.limiterOversample = 1;
    return run;
}

void RunPreviewJob(PreviewJob& job)
{
    auto result = std::make_unique<PreviewResult>();
    // The job's identifying fields are copied first, so a failed run still tells the view which
    // request it answers.
    result->settings = job.settings;
    result->profileRevision = job.profileRevision;
    result->rangeStart = job.rangeStart;
    result->rangeEnd = job.rangeEnd;
    result->generation = job.generation;

    const HWND window = job.viewWindow;
    const std::atomic<bool>* cancel = job.cancel;
    PreviewProgressGate gate;
    try
    {
        // The callables go on the run's own copy of the request: they refer
        // to this call's locals and must not outlive it in the job.
        EngineRequest run = PreviewRunRequest(job.request);
        // The gate is captured by reference; this is sound only because the run, and so every
        // progress call, ends inside this function.
        run.progress = [&gate, window](double fraction, const char*)
        {
            if (gate.Admit(fraction))
            {
                PostRecord(window, WMU_PREVIEW_PROGRESS,
                           std::make_unique<PreviewProgress>(PreviewProgress{fraction}));
            }
        };
        // Without a cancel flag, the run is never cancelled.
        run.cancel = [cancel] { return cancel != nullptr && cancel->load(); };
        ProcessResult out = ProcessPreviewRange(*job.source, job.rangeStart, job.rangeEnd, run,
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
    // The result is posted on success and on failure alike; if the window is gone, PostRecord
    // frees it.
    PostRecord(window, WMU_PREVIEW_FINISHED, std::move(result));
}

void RegisterPreviewPayloadDeleters()
{
    RegisterPostedPayloadDeleter(WMU_PREVIEW_PROGRESS, &FreePostedRecord<PreviewProgress>);
    RegisterPostedPayloadDeleter(WMU_PREVIEW_FINISHED, &FreePostedRecord<PreviewResult>);
}
