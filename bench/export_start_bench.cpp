// From the press on Process to the export dialog on the screen, with a
// 10-minute 48 kHz track loaded (the dialog is answered with Cancel the moment
// it is up, so the run never starts). Nothing of the track may be copied on
// the way: the first row is the wait (aim: under 100 ms), the second what a
// copy of the track, as the start once made, would add to it.
#include "app/brimvale_doc.h"
#include "app/processing_controller.h"
#include "base/unicode_text.h"
#include "engine/profiles/reference_profile.h"
#include "engine/profiles/synthetic_profile.h"
#include "platform/backend/headless_backend.h"
#include "platform/win32/message_box.h"
#include "platform/win32/shell_folders.h"
#include "tests/support/signals.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{

using Clock = std::chrono::steady_clock;

constexpr int kRate = 48000;
constexpr double kTrackSeconds = 600.0;

struct Fixture
{
    brvl::backend::HeadlessSession session;
    fs::path folder =
        fs::temp_directory_path() / ("brvl_export_start_bench_" + std::to_string(::getpid()));
    CBrimvaleDoc document;
    ProcessingController controller;

    Fixture()
    {
        fs::create_directories(folder / "program" / "profiles");
        fs::create_directories(folder / "config");
        ::setenv("HOME", (folder / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        brvl::win32::SetModuleFolderForTests(folder / "program");
        ReferenceProfile profile = BuildSyntheticDefaultProfile();
        profile.name = "Balanced";
        WriteReferenceProfile(FsPathToWide(folder / "program" / "profiles" / "Balanced.prs"),
                              profile);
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

BENCHMARK(ClickToExportDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(CopyOfTheTrack)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
