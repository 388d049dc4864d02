// The interface thread's waits at the two ends of an export.
//
// The start: from the press on Process to the export dialog on the screen,
// with a 10-minute 48 kHz track loaded (the dialog is answered with Cancel the
// moment it is up, so the run never starts). Nothing of the track may be
// copied on the way: the first row is the wait (aim: under 100 ms), the
// second what a copy of the track, as the start once made, would add to it.
//
// The end: the main view with a 60-minute 48 kHz track loaded receives what
// the export worker posts once its last step is done (its last progress and
// its result, a 60-minute master), and the box that ends the export is
// answered the moment it is up. Timed from those posts to the box, and the
// interface thread's processor time over the same stretch (aim: at most
// 0.1 s); once as the first export of the track, once as a later one whose
// master replaces the one kept before.
#include "app/brimvale_doc.h"
#include "app/brimvale_view.h"
#include "app/export_options.h"
#include "app/posted_record.h"
#include "app/processing_controller.h"
#include "base/unicode_text.h"
#include "engine/profiles/reference_profile.h"
#include "engine/profiles/synthetic_profile.h"
#include "platform/backend/headless_backend.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/frame_wnd.h"
#include "platform/win32/message_box.h"
#include "platform/win32/message_loop.h"
#include "platform/win32/shell_folders.h"
#include "tests/support/signals.h"

#include "bench/thread_seconds.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace
{

using Clock = std::chrono::steady_clock;

constexpr int kRate = 48000;
constexpr double kTrackSeconds = 600.0;

// A program folder of its own with the default profile beside it, and a home
// and settings folder of its own, so that no run reads or writes the user's.
void PrepareProgramFolder(const fs::path& folder)
{
    fs::create_directories(folder / "program" / "profiles");
    fs::create_directories(folder / "config");
    ::setenv("HOME", (folder / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    brvl::win32::SetModuleFolderForTests(folder / "program");
    ReferenceProfile profile = BuildSyntheticDefaultProfile();
    profile.name = "Balanced";
    WriteReferenceProfile(FsPathToWide(folder / "program" / "profiles" / "Balanced.prs"), profile);
}

struct Fixture
{
    brvl::backend::HeadlessSession session;
    fs::path folder =
        fs::temp_directory_path() / ("brvl_export_start_bench_" + std::to_string(::getpid()));
    CBrimvaleDoc document;
    ProcessingController controller;

    Fixture()
    {
        PrepareProgramFolder(folder);
        document.SetTrack(StereoPinkNoise(kRate, kTrackSeconds, 0.1, 5));
        document.trackPath = FsPathToWide(folder / "long take.wav");
        controller.document = &document;
    }

    ~Fixture()
    {
        session.Backend().SetResponder({});
        brvl::win32::SetModuleFolderForTests({});
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

void ClickToExportDialog(benchmark::State& state)
{
    Fixture f;
    Clock::time_point shown;
    int dialogs = 0;
    f.session.Backend().SetResponder(
        [&](const brvl::backend::ModalRequest& request)
        {
            if (request.kind == brvl::backend::ModalKind::Dialog)
            {
                shown = Clock::now();
                ++dialogs;
                return brvl::backend::ModalAnswer::With(IDCANCEL);
            }
            return brvl::backend::ModalAnswer::With(IDOK);
        });
    for (auto _ : state)
    {
        const int before = dialogs;
        const Clock::time_point pressed = Clock::now();
        f.controller.StartExport();
        if (dialogs != before + 1)
        {
            state.SkipWithError("the export dialog did not open");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(shown - pressed).count());
    }
    state.SetLabel("10-min 48 kHz track, press to dialog shown");
}

// For comparison: the copy of the whole track that the start used to take
// before it opened the dialog.
void CopyOfTheTrack(benchmark::State& state)
{
    const AudioBuffer track = StereoPinkNoise(kRate, kTrackSeconds, 0.1, 5);
    for (auto _ : state)
    {
        AudioBuffer copy = track;
        benchmark::DoNotOptimize(copy.samples.data());
    }
    state.SetLabel("10-min 48 kHz track, 461 MB");
}

constexpr double kLongTrackSeconds = 3600.0;

// The main view as the program hosts it, with the hour's track imported and
// the export's worker replaced by one that does nothing: the benchmark posts
// what the worker posts at its end.
struct ViewFixture
{
    brvl::backend::HeadlessSession session;
    fs::path folder =
        fs::temp_directory_path() / ("brvl_export_end_bench_" + std::to_string(::getpid()));
    std::unique_ptr<CBrimvaleDoc> document;
    CWnd top;
    CBrimvaleView* view = nullptr; // owned by its window
    int boxes = 0;
    Clock::time_point boxShown;
    double boxThreadSeconds = 0.0;

    ViewFixture()
    {
        PrepareProgramFolder(folder);
        LastExportSettings::Current() = LastExportSettings{};
        LastExportSettings::Current().registryRead = true;
        session.Backend().SetResponder(
            [this](const brvl::backend::ModalRequest& request)
            {
                if (request.kind == brvl::backend::ModalKind::Message)
                {
                    boxShown = Clock::now();
                    boxThreadSeconds = ThreadSeconds();
                    ++boxes;
                }
                return brvl::backend::ModalAnswer::With(IDOK);
            });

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
        view->processing.startThread = [](std::function<void()>) { return std::thread([] {}); };

        document->SetTrack(StereoPinkNoise(kRate, kLongTrackSeconds, 0.1, 5));
        document->trackPath = FsPathToWide(folder / "hour.wav");
        ++document->trackLoadCount;
        view->TrackChanged();
        PumpPendingMessages();
    }

    ~ViewFixture()
    {
        top.DestroyWindow();
        document.reset();
        session.Backend().SetResponder({});
        brvl::win32::SetModuleFolderForTests({});
        LastExportSettings::Current() = LastExportSettings{};
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // The worker's last posts: the bar's last text and a master of the whole track.
    void PostTheEnd()
    {
        auto progress = std::make_unique<ExportProgress>();
        progress->stageText = L"Completed";
        progress->percentText = L"100%";
        PostRecord(view->GetSafeHwnd(), WMU_EXPORT_PROGRESS, std::move(progress));
        auto result = std::make_unique<ExportResult>();
        result->success = true;
        result->audio.sampleRate = kRate;
        result->audio.samples = document->Track().samples;
        result->outputPath = FsPathToWide(folder / "hour_processed.wav");
        PostRecord(view->GetSafeHwnd(), WMU_EXPORT_FINISHED, std::move(result));
    }
};

void ExportEndToBox(benchmark::State& state, bool keptBefore)
{
    ViewFixture f;
    if (keptBefore)
    {
        f.document->output.sampleRate = kRate;
        f.document->output.samples = f.document->Track().samples;
    }
    double threadSeconds = 0.0;
    for (auto _ : state)
    {
        if (!keptBefore)
        {
            f.document->ClearOutput();
        }
        f.view->processing.StartExport();
        if (!f.view->processing.IsBusy())
        {
            state.SkipWithError("the export did not start");
            return;
        }
        f.PostTheEnd();
        const int before = f.boxes;
        const Clock::time_point posted = Clock::now();
        const double threadBefore = ThreadSeconds();
        if (!f.session->PumpUntil([&] { return f.boxes > before; }, std::chrono::minutes(2)))
        {
            state.SkipWithError("no box ended the export");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(f.boxShown - posted).count());
        threadSeconds += f.boxThreadSeconds - threadBefore;
    }
    state.counters["thread_s"] =
        benchmark::Counter(threadSeconds, benchmark::Counter::kAvgIterations);
    state.SetLabel(keptBefore ? "60-min 48 kHz track, a master kept before"
                              : "60-min 48 kHz track, first export");
}

BENCHMARK(ClickToExportDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(CopyOfTheTrack)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(ExportEndToBox, First, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(ExportEndToBox, Later, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

BENCHMARK_MAIN();
