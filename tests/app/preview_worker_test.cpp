// The preview worker's body on a thread of its own, its records received by a
// window through the real posted queue; part of the thread-sanitizer program.

#include "app/preview_job.h"
#include "base/unicode_text.h"
#include "engine/profiles/synthetic_profile.h"
#include "engine/runs/preview_cache.h"
#include "engine/runs/preview_run.h"
#include "tests/platform/test_windows.h"
#include "tests/support/signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// The cases fit half the FFT size but never less than 256: 300 halves to 150 and becomes 256, 256
// stays 256, and zero and negative sizes also give 256.
TEST(PreviewRequest, HalvesTheFftSizeAndDropsTheOversampling)
{
    struct Case
    {
        int fftSize;
        int expected;
    };
    for (const Case& c : {Case{4096, 2048}, Case{8192, 4096}, Case{1024, 512}, Case{512, 256},
                          Case{300, 256}, Case{256, 256}, Case{0, 256}, Case{-8, 256}})
    {
        EngineRequest request;
        request.settings.fftSize = c.fftSize;
        // Both oversampling factors are set above 1 so the test can see them forced back to 1.
        request.settings.linLogOversampling = 8;
        request.settings.limiterOversample = 4;
        request.settings.stage2Strength = 0.3;
        request.previewScope = PreviewStage3;
        const EngineRequest run = PreviewRunRequest(request);
        EXPECT_EQ(run.settings.fftSize, c.expected) << c.fftSize;
        EXPECT_EQ(run.settings.linLogOversampling, 1);
        EXPECT_EQ(run.settings.limiterOversample, 1);
        EXPECT_EQ(run.settings.stage2Strength, 0.3) << "nothing else changes";
        EXPECT_EQ(run.previewScope, PreviewStage3);
    }
}

TEST(PreviewProgress, OnlyVisibleStepsArePosted)
{
    PreviewProgressGate gate;
    std::vector<double> posted;
    // Trace: 0.0 is first; 0.004 and 0.009 move less than a hundredth; 0.01, 0.02 and 0.5 pass;
    // 0.505 and 0.999 do not; 1.0 passes once although it is only 0.005 above 0.995; the repeated
    // 1.0 is refused; 0.2, a move back, passes.
    for (double f : {0.0, 0.004, 0.009, 0.01, 0.015, 0.02, 0.5, 0.505, 0.995, 0.999, 1.0, 1.0, 0.2})
    {
        if (gate.Admit(f))
        {
            posted.push_back(f);
        }
    }
    EXPECT_EQ(posted, (std::vector<double>{0.0, 0.01, 0.02, 0.5, 0.995, 1.0, 0.2}))
        << "the first, moves of a hundredth, and reaching the end once";

    PreviewProgressGate late;
    // A fresh gate admits its first report at any fraction, then refuses a move of 0.005.
    EXPECT_TRUE(late.Admit(0.42)) << "the first report is always shown";
    EXPECT_FALSE(late.Admit(0.425));
}

class PreviewWorker : public WindowTest
{
protected:
    PreviewWorker()
    {
        PreviewCache::Instance().Clear();
        // The deleters let the queue free records left behind when a window dies before reaching
        // them.
        RegisterPreviewPayloadDeleters();
        view.On(WMU_PREVIEW_PROGRESS,
                [this](WPARAM, LPARAM lParam) -> std::optional<LRESULT>
                {
                    // Here the handlers take ownership of each record, so nothing is leaked when
                    // the records are handled.
                    std::unique_ptr<PreviewProgress> progress(
                        reinterpret_cast<PreviewProgress*>(lParam));
                    fractions.push_back(progress->fraction);
                    return 0;
                });
        view.On(WMU_PREVIEW_FINISHED,
                [this](WPARAM, LPARAM lParam) -> std::optional<LRESULT>
                {
                    result.reset(reinterpret_cast<PreviewResult*>(lParam));
                    return 0;
                });
        view.CreateTopLevel({0, 0, 100, 100});
        Settle();
    }
    ~PreviewWorker() override { PreviewCache::Instance().Clear(); }

    std::unique_ptr<PreviewJob> Job(double start, double end)
    {
        auto job = std::make_unique<PreviewJob>();
        // The job holds its source through a shared pointer to a const buffer built from the
        // fixture's track.
        job->source = std::make_shared<const AudioBuffer>(track);
        job->profile = profile;
        job->settings.match.stage3Strength = 0.6;
        job->request.settings = job->settings.match;
        // The revision 5 and generation 3 set here must come back unchanged in the result as part
        // of its key.
        job->profileRevision = 5;
        job->rangeStart = start;
        job->rangeEnd = end;
        job->viewWindow = view.GetSafeHwnd();
        job->generation = 3;
        return job;
    }

    // Runs the job on a thread; the test pumps once the thread has ended, so
    // every record waits in the queue first.
    void Run(PreviewJob& job)
    {
        std::thread worker([&job] { RunPreviewJob(job); });
        // Joining before pumping means the thread has finished all its posts, so every record is
        // already queued.
        worker.join();
        session->PumpUntil([this] { return result != nullptr; }, std::chrono::seconds(60));
    }

    const ReferenceProfile profile = BuildSyntheticDefaultProfile();
    const AudioBuffer track = StereoPinkNoise(44100, 2.0, 0.1, 21);
    RecordingWnd view{"view", log};
    std::vector<double> fractions;
    std::unique_ptr<PreviewResult> result;
};

TEST_F(PreviewWorker, RendersWithTheLighterRequestAndPostsItsKey)
{
    auto job = Job(0.25, 1.25);
    Run(*job);
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(result->success) << WideToUtf8(result->errorText);
    EXPECT_TRUE(result->errorText.empty());
    EXPECT_EQ(result->settings.match.stage3Strength, 0.6);
    EXPECT_EQ(result->profileRevision, 5u);
    EXPECT_EQ(result->rangeStart, 0.25);
    EXPECT_EQ(result->rangeEnd, 1.25);
    EXPECT_EQ(result->generation, 3u);
    EXPECT_EQ(result->audio.sampleRate, 48000);
    // The one-second range at 48 kHz gives 48000 frames.
    EXPECT_EQ(result->audio.FrameCount(), 48000u);
    EXPECT_FALSE(result->audio.stageMetrics.empty());
    ASSERT_FALSE(fractions.empty());
    EXPECT_EQ(fractions.back(), 1.0);

    // The same range run directly with the three changes made by hand, from
    // an empty checkpoint cache.
    PreviewCache::Instance().Clear();
    // The hand-built request uses fftSize 2048 and both oversampling factors at 1; equal samples
    // show that the worker's request differed from the settings only in these three fields.
    EngineRequest direct;
    direct.settings = job->settings.match;
    direct.settings.fftSize = 2048;
    direct.settings.linLogOversampling = 1;
    direct.settings.limiterOversample = 1;
    const ProcessResult expected =
        ProcessPreviewRange(track, 0.25, 1.25, direct, &profile, ProcessorChain{});
    EXPECT_EQ(result->audio.samples, expected.audio.samples);

    PreviewCache::Instance().Clear();
    EngineRequest unchanged;
    unchanged.settings = job->settings.match;
    const ProcessResult exportLike =
        ProcessPreviewRange(track, 0.25, 1.25, unchanged, &profile, ProcessorChain{});
    // The unchanged settings give different samples, showing that the worker did not run with the
    // heavier analysis.
    EXPECT_NE(result->audio.samples, exportLike.audio.samples)
        << "the preview ran with the export's heavier analysis";
}

TEST_F(PreviewWorker, AnEngineFailureArrivesAsItsText)
{
    // 20 ms: shorter than the analysis size.
    auto job = Job(1.0, 1.02);
    Run(*job);
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(result->success);
    EXPECT_EQ(result->errorText, L"Preview processing failed:\nInput audio too short for FFT size");
    EXPECT_TRUE(result->audio.samples.empty());
    // A failed result still carries its range, so the controller can match it to its key.
    EXPECT_EQ(result->rangeStart, 1.0) << "a failed result still names its key";
}

TEST_F(PreviewWorker, AClosingOwnerStopsTheRenderWithoutAText)
{
    // The flag is already true before the job starts, so the render stops at its first progress
    // point and posts no progress.
    std::atomic<bool> closing{true};
    auto job = Job(0.0, 2.0);
    job->cancel = &closing;
    Run(*job);
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(result->success);
    EXPECT_TRUE(result->errorText.empty()) << "nobody is left to read it";
    EXPECT_TRUE(fractions.empty()) << "stopped at its first progress point";
}

// The window dies while the worker renders: its posts fail, and it frees what
// it could not hand over (the sanitizer's leak check sees the rest).
TEST_F(PreviewWorker, AWindowThatDiesMidRenderGetsNothing)
{
    auto job = Job(0.0, 2.0);
    std::atomic<bool> windowGone{false};
    std::thread worker(
        [&]
        {
            // The worker waits until the window is gone, so every post it makes targets a dead
            // window.
            while (!windowGone)
            {
                std::this_thread::yield();
            }
            RunPreviewJob(*job);
        });
    view.DestroyWindow();
    windowGone = true;
    worker.join();
    PumpPendingMessages();
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(fractions.empty());
}

// Posted to a live window that dies before the queue reaches the records: the
// queue frees them with the registered deleters.
TEST_F(PreviewWorker, RecordsLeftInTheQueueOfADeadWindowAreFreed)
{
    auto job = Job(0.0, 1.0);
    std::thread worker([&] { RunPreviewJob(*job); });
    // All records are posted before the window dies; destroying it leaves them in the queue, where
    // the registered deleters free them and the handlers never run.
    worker.join();
    view.DestroyWindow();
    PumpPendingMessages();
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(fractions.empty());
}

} // namespace
