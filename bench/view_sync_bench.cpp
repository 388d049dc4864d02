// One tick of the main view's 30 ms interface timer while a 4-minute track
// plays with its preview cached: the play-head and the time readout, the
// "Source" and "Output" meters, the meter bindings of the Apprentice and
// Maester pages, the stage panel's cursors and the Codex cursor, with the
// play-head 30 ms further on each tick (the repaints it asks for are not
// counted). The Source meter reads the track in place, so the tick costs the
// same whatever the view range (aim: under 1 ms); the first row is what
// reading the peaks in a copy of a 15-s range would cost instead. The last
// row is the tick stopped.
#include "app/brimvale_doc.h"
#include "app/brimvale_view.h"
#include "platform/backend/headless_backend.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/frame_wnd.h"
#include "platform/win32/message_loop.h"
#include "platform/winmm/fake_wave_driver.h"
#include "tests/support/signals.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

namespace
{

constexpr int kRate = 48000;
constexpr double kTrackSeconds = 240.0;
constexpr double kViewStart = 100.0;
constexpr double kViewEnd = 115.0;
constexpr double kTickSeconds = 0.030;

struct Fixture
{
    brvl::backend::HeadlessSession session;
    brvl::winmm::FakeWaveDriver sound;
    std::unique_ptr<CBrimvaleDoc> document;
    CWnd top;
    CBrimvaleView* view = nullptr; // owned by its window
    AudioBuffer heard = StereoSine(240.0, kRate, 1.0, 0.1);

    Fixture()
    {
        brvl::winmm::InstallWaveDriver(&sound);
        document = std::make_unique<CBrimvaleDoc>();
        document->m_bAutoDelete = FALSE;
        top.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 800,
                     nullptr, nullptr);
        view = new CBrimvaleView;
        CCreateContext context;
        context.m_pCurrentDoc = document.get();
        view->CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1280, 800), &top,
                       AFX_IDW_PANE_FIRST, &context);
        view->OnInitialUpdate();
        view->KillTimer(kViewTimerId);

        document->SetTrack(StereoSine(240.0, kRate, kTrackSeconds, 0.5));
        ++document->trackLoadCount;
        view->TrackChanged();
        view->waveformStrip.SetViewRange(kViewStart, kViewEnd, false);

        AudioBuffer preview = StereoSine(240.0, kRate, kViewEnd - kViewStart, 0.4);
        MeterSeries reduction;
        reduction.key = "stage4.gain_reduction_db";
        reduction.rate = 100.0;
        reduction.values.assign(static_cast<std::size_t>((kViewEnd - kViewStart) * 100.0), 1.5f);
        preview.meterSeries.push_back(reduction);
        view->processing.previewBuffer = std::move(preview);
        view->processing.previewValid = true;
        view->processing.previewRangeStart = kViewStart;
        view->processing.previewRangeEnd = kViewEnd;
        view->SyncCodexData();
        view->SyncMaesterPreview();
        PumpPendingMessages();
    }

    ~Fixture()
    {
        view->monitor.Stop();
        top.DestroyWindow();
        document.reset();
        PreviewPlayer::JoinPendingCloses(std::chrono::seconds(10));
        brvl::winmm::InstallWaveDriver(nullptr);
    }

    void Play()
    {
        std::wstring error;
        view->monitor.player.Start(heard, 0.0, 1.0, 0.0, &heard, error, true);
    }

    // The view's own timer message. The fake device plays nothing, so the
    // position the timer reads is the monitor's start offset.
    void Tick() { view->SendMessage(WM_TIMER, kViewTimerId, 0); }
};

void TimerTickPlaying(benchmark::State& state)
{
    Fixture f;
    f.Play();
    f.view->monitor.startOffset = kViewStart + 1.0;
    f.Tick();
    if (!(f.view->vuMeterPage.outputMeter.GetValue() > 0.0) ||
        !(f.view->vuMeterPage.sourceMeter.GetValue() > 0.0))
    {
        state.SkipWithError("the track and its preview do not reach the meters");
        return;
    }
    double position = kViewStart;
    for (auto _ : state)
    {
        position += kTickSeconds;
        if (position >= kViewEnd)
        {
            position = kViewStart;
        }
        f.view->monitor.startOffset = position;
        f.Tick();
    }
    state.SetLabel("4-min track, 15-s view range and preview, meters moving");
}

void TimerTickStopped(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state)
    {
        f.Tick();
    }
}

// For comparison: the Source meter's two peaks read in a copy of the view
// range, as a tick would if it copied the range every time.
void SourcePeaksFromACopy(benchmark::State& state)
{
    const AudioBuffer track = StereoSine(240.0, kRate, kTrackSeconds, 0.5);
    double t = 0.0;
    for (auto _ : state)
    {
        t = t + kTickSeconds < kViewEnd - kViewStart ? t + kTickSeconds : 0.0;
        const AudioBuffer extract = ExtractStereoRange(track, kViewStart, kViewEnd);
        benchmark::DoNotOptimize(PeakDbAtTime(extract, t, 0) + PeakDbAtTime(extract, t, 1));
    }
}

} // namespace

BENCHMARK(SourcePeaksFromACopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(TimerTickPlaying)->Unit(benchmark::kMicrosecond);
BENCHMARK(TimerTickStopped)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
