// The export: its path and rate rules, the worker body over the real engine
// and writer with results through the posted queue.

#include "app/export_dialog.h"
#include "app/export_job.h"
#include "app/brimvale_doc.h"
#include "app/monitor_controller.h"
#include "app/processing_controller.h"
#include "controls/layout_tree.h"
#include "engine/io/audio_file_writer.h"
#include "engine/profiles/reference_profile.h"
#include "pages/processing_viewport_wnd.h"
#include "registry/addon_registry.h"
#include "pages/transport_surface_viewport_wnd.h"
#include "platform/win32/shell_folders.h"
#include "tests/support/exited_process.h"
#include "tests/support/scoped_environment.h"
#include "app/export_options.h"
#include "app/preview_job.h"
#include "base/unicode_text.h"
#include "engine/io/audio_file_reader.h"
#include "engine/loudness/loudness.h"
#include "engine/profiles/synthetic_profile.h"
#include "engine/runs/full_run.h"
#include "engine/runs/preview_cache.h"
#include "engine/runs/preview_run.h"
#include "tests/engine/loudness/loudness_fixtures.h"
#include "platform/win32/window_picture.h"
#include "tests/platform/scripted_modal_test.h"
#include "tests/support/signals.h"
#include "tests/support/mono_like_tracks.h"
#include "tests/support/temp_dir.h"
#include "tests/support/write_failure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <atomic>
#include <functional>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Converts a filesystem path to the wide string the export API takes and returns, so expected
// paths are built the same way the code under test builds its own.
std::wstring W(const fs::path& path)
{
    return FsPathToWide(path);
}

// The proposal keeps the input's folder, drops its extension in any case (".MP3" as well as
// ".wav") and appends "_processed": "/music/take one.wav" becomes "/music/take one_processed",
// spaces kept. A bare file name is resolved against the current directory.
TEST(ExportPaths, DefaultProposalIsTheInputsFolderAndStemWithoutExtension)
{
    EXPECT_EQ(DefaultExportPath(L"/music/take one.wav"), L"/music/take one_processed");
    EXPECT_EQ(DefaultExportPath(L"/music/song.MP3"), L"/music/song_processed");
    EXPECT_EQ(DefaultExportPath(L"song.flac"), W(fs::current_path() / "song_processed"))
        << "a track path without a folder proposes the current directory";
    // With no track path there is no folder to reuse, so only two things are asserted: the
    // fallback is absolute and its last component is "processed_output". The folder it lands in is
    // left open.
    const fs::path fallback = WidePathToFs(DefaultExportPath(L""));
    EXPECT_TRUE(fallback.is_absolute());
    EXPECT_EQ(fallback.filename(), "processed_output");
}

// Each case is checked both ways. Known audio extensions (wav, mp3, ogg, flac, in any case) are
// swapped for the format's own, and only they are stripped for display. Any other extension stays
// part of the name: "/a/notes.txt" with WAV becomes "/a/notes.txt.wav", and ".aiff" is treated the
// same way.
TEST(ExportPaths, ExtensionFollowsTheFormat)
{
    struct Case
    {
        const wchar_t* path;
        int format;
        const wchar_t* ensured;
        const wchar_t* stripped; // the dialog's shown path
    };
    // The empty path stays empty rather than becoming ".wav". In "/a.b/mix" the dot belongs to a
    // folder, not to an extension, so nothing is stripped and ".mp3" is simply appended.
    const Case cases[] = {
        {L"", ExportWav, L"", L""},
        {L"/a/mix_processed", ExportWav, L"/a/mix_processed.wav", L"/a/mix_processed"},
        {L"/a/mix_processed.flac", ExportMp3, L"/a/mix_processed.mp3", L"/a/mix_processed"},
        {L"/a/mix.WAV", ExportOgg, L"/a/mix.ogg", L"/a/mix"},
        {L"/a/mix.Ogg", ExportFlac, L"/a/mix.flac", L"/a/mix"},
        {L"/a/notes.txt", ExportWav, L"/a/notes.txt.wav", L"/a/notes.txt"},
        {L"/a/mix.aiff", ExportFlac, L"/a/mix.aiff.flac", L"/a/mix.aiff"},
        {L"mix.mp3", ExportWav, L"mix.wav", L"mix"},
        {L"/a.b/mix", ExportMp3, L"/a.b/mix.mp3", L"/a.b/mix"},
    };
    for (const Case& c : cases)
    {
        // The path is converted to UTF-8 so a failing case is named in the test output.
        SCOPED_TRACE(WideToUtf8(c.path));
        EXPECT_EQ(EnsureExportExtension(c.path, c.format), c.ensured);
        EXPECT_EQ(RemoveKnownAudioExtension(c.path), c.stripped);
    }
    // The format is picked from the extension without regard to case. An unknown extension such as
    // ".aiff", or none at all, falls back to WAV, which matches the dialog test where a browsed
    // ".aiff" selects WAV.
    EXPECT_EQ(ExportFormatForPath(L"/a/b.MP3"), ExportMp3);
    EXPECT_EQ(ExportFormatForPath(L"/a/b.flac"), ExportFlac);
    EXPECT_EQ(ExportFormatForPath(L"/a/b.oGG"), ExportOgg);
    EXPECT_EQ(ExportFormatForPath(L"/a/b.aiff"), ExportWav);
    EXPECT_EQ(ExportFormatForPath(L"/a/b"), ExportWav);
}

// The choice is -1 for Source (the track's rate), 0 for Optimal (the internal rate, or the track's
// rate when the internal rate is 0), or a literal rate. MP3 is then capped at 48000. For example,
// Source on a 96000 Hz track gives 96000, and as MP3 that becomes 48000. Optimal with a 96000
// internal rate is capped the same way.
TEST(ExportRate, ChoiceResolvesToTheOutputRate)
{
    struct Case
    {
        int choice, trackRate, internalRate, format, expected;
    };
    const Case cases[] = {
        {-1, 44100, 48000, ExportWav, 44100}, // Source
        {0, 44100, 48000, ExportWav, 48000},  // Optimal
        {0, 44100, 0, ExportWav, 44100},      // no internal rate: the track's
        {96000, 44100, 48000, ExportFlac, 96000}, {22050, 44100, 48000, ExportMp3, 22050},
        {96000, 44100, 48000, ExportMp3, 48000}, // MP3 cannot go above 48 kHz
        {-1, 96000, 48000, ExportMp3, 48000},     {0, 44100, 96000, ExportMp3, 48000},
        {96000, 44100, 48000, ExportOgg, 96000},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ResolveExportSampleRate(c.choice, c.trackRate, c.internalRate, c.format),
                  c.expected)
            << "choice " << c.choice << " format " << c.format;
    }
}

// Identifiers are collected in a set, so a duplicate makes the set smaller than the table. The
// ranges checked here, -70..0 LUFS and -20..0 dBTP, are the same ones the dialog's OK enforces, so
// every preset can be confirmed as it stands.
TEST(ExportOptionsTable, DeliveryTargetsAreOneTableOfDistinctReachableTargets)
{
    std::set<std::string> identifiers;
    for (const DeliveryTarget& target : kDeliveryTargets)
    {
        identifiers.insert(target.identifier);
        EXPECT_TRUE(target.targetLufs >= -70.0 && target.targetLufs <= 0.0) << target.name;
        EXPECT_TRUE(target.ceilingDbtp >= -20.0 && target.ceilingDbtp <= 0.0) << target.name;
    }
    EXPECT_EQ(identifiers.size(), kDeliveryTargets.size());
    // Rows are 1-based in the dialog's list.
    EXPECT_STREQ(kDeliveryTargets[12 - 1].name, "EBU R128");
    EXPECT_EQ(kDeliveryTargets[12 - 1].targetLufs, -23.0);
    EXPECT_STREQ(kDeliveryTargets[21 - 1].identifier, "mastering_hot");
    EXPECT_EQ(kDeliveryTargets[21 - 1].ceilingDbtp, -0.3);
    EXPECT_STREQ(kDeliveryTargets[33 - 1].name, "Twitch");

    // A default-constructed record has not yet been read from the registry and has no path. Its
    // options hold the values the dialog test expects on first open: 192 kbps, loudness mode 1
    // (Limit to Target) and a -14 LUFS target.
    const LastExportSettings fresh;
    EXPECT_FALSE(fresh.registryRead);
    EXPECT_TRUE(fresh.outputPath.empty());
    EXPECT_EQ(fresh.options.bitrateKbps, 192);
    EXPECT_EQ(fresh.options.loudnessMode, 1);
    EXPECT_EQ(fresh.options.targetLufs, -14.0);
}

TEST(ExportProgressText, PercentRoundsHalfUp)
{
    EXPECT_EQ(ExportPercentText(0.999), L"100%");
    EXPECT_EQ(ExportPercentText(0.004), L"0%");
    EXPECT_EQ(ExportPercentText(0.005), L"1%");
    EXPECT_EQ(ExportPercentText(0.5), L"50%");
}

// Half a second at 48000 Hz, resampled to 44100, should give about 22050 frames (within 2). The
// meter series and stage metrics must survive the conversion with their own values intact.
TEST(ExportResample, KeepsMeterSeriesAndMetricsAndCopiesWhenNothingToDo)
{
    AudioBuffer buffer = StereoSine(1000.0, 48000, 0.5, 0.5);
    buffer.meterSeries.push_back({"stage4.gr", 10.0, {1.0f, 2.0f}});
    buffer.stageMetrics.push_back({"stage4.lufs", -12.0});

    const AudioBuffer resampled = ResampleForExport(buffer, 44100);
    EXPECT_EQ(resampled.sampleRate, 44100);
    EXPECT_NEAR(double(resampled.FrameCount()), 0.5 * 44100, 2.0);
    ASSERT_EQ(resampled.meterSeries.size(), 1u);
    EXPECT_EQ(resampled.meterSeries[0].values.size(), 2u);
    ASSERT_EQ(resampled.stageMetrics.size(), 1u);

    // A target rate of zero, a negative rate, or the buffer's own rate means there is nothing to
    // do. The buffer comes back with its rate and samples unchanged.
    for (int rate : {0, -5, 48000})
    {
        const AudioBuffer same = ResampleForExport(buffer, rate);
        EXPECT_EQ(same.sampleRate, 48000);
        EXPECT_EQ(same.samples, buffer.samples);
    }
    // A buffer that states no rate (0) cannot be resampled, so even a valid target of 44100
    // returns its samples as they were.
    AudioBuffer rateless = buffer;
    rateless.sampleRate = 0;
    EXPECT_EQ(ResampleForExport(rateless, 44100).samples, buffer.samples);
}

// The worker body on its own thread, its records received by a window through
// the real posted queue.
class ExportWorker : public WindowTest
{
protected:
    // The handlers take ownership of the record each post carries, so every record is freed
    // exactly once, where it is received. Progress becomes "percent stage" text, for example "50%
    // Writing file". The finished record is kept in result for the test to inspect.
    ExportWorker()
    {
        RegisterExportPayloadDeleters();
        view.On(WMU_EXPORT_PROGRESS,
                [this](WPARAM, LPARAM lParam) -> std::optional<LRESULT>
                {
                    // Adopting the pointer at once means the record is freed even when the handler
                    // only reads two strings from it.
                    std::unique_ptr<ExportProgress> progress(
                        reinterpret_cast<ExportProgress*>(lParam));
                    progressTexts.push_back(progress->percentText + L" " + progress->stageText);
                    return 0;
                });
        view.On(WMU_EXPORT_FINISHED,
                [this](WPARAM, LPARAM lParam) -> std::optional<LRESULT>
                {
                    // A non-null result is the condition that ends Run's pump, so it is only set
                    // from this handler.
                    result.reset(reinterpret_cast<ExportResult*>(lParam));
                    return 0;
                });
        view.CreateTopLevel({0, 0, 100, 100});
        Settle();
    }

    // Every job shares one const copy of the track and the fixture's cancel flag. A test can
    // therefore raise cancel before Run and the worker sees it from the start. Fields not set here
    // keep ExportJob's own defaults.
    std::unique_ptr<ExportJob> Job(const AudioBuffer& track, const fs::path& output, int format)
    {
        auto job = std::make_unique<ExportJob>();
        job->audio = std::make_shared<const AudioBuffer>(track);
        job->profile = profile;
        job->outputPath = W(output);
        job->format = format;
        job->viewWindow = view.GetSafeHwnd();
        job->cancel = &cancel;
        return job;
    }

    // Runs the job on a thread and pumps until its result arrives.
    void Run(std::unique_ptr<ExportJob> job)
    {
        // Clearing these first matters inside loops. A result left over from the previous case
        // would end the pump before the new worker had posted anything.
        result.reset();
        progressTexts.clear();
        // The worker borrows the job by reference. The join below happens before Run returns, so
        // the job outlives the thread.
        std::thread worker([&job] { RunExportJob(*job); });
        // The pump delivers the posted records to the handlers above on this thread, for at most
        // 120 s.
        const bool done =
            session->PumpUntil([this] { return result != nullptr; }, std::chrono::seconds(120));
        // Joining before the assertion means a timeout still waits for the worker. Otherwise the
        // ASSERT would return with a joinable std::thread, and destroying that calls
        // std::terminate.
        worker.join();
        ASSERT_TRUE(done) << "no result was posted";
    }

    // Built once, from the synthetic default profile, and shared by every test of the fixture.
    static const ReferenceProfile profile;
    RecordingWnd view{"view", log};
    // The flag is atomic because the worker reads it on its own thread while a test body writes
    // it.
    std::atomic<bool> cancel{false};
    std::vector<std::wstring> progressTexts;
    std::unique_ptr<ExportResult> result;
    TempDir dir;
};

const ReferenceProfile ExportWorker::profile = BuildSyntheticDefaultProfile();

// A one-second track at 44100 Hz goes through the engine at its internal rate (48000, hence 48000
// frames in the result). The file is then written at the rate resolved for the case. A rate of 0
// takes the run's own 48000, as the FLAC case shows.
TEST_F(ExportWorker, WritesEveryFormatAtTheResolvedRate)
{
    const AudioBuffer track = StereoPinkNoise(44100, 1.0, 0.1, 7);
    struct Case
    {
        const char* name;
        int format;
        int bitDepth;
        int rate; // 0: the run's own rate
        int expectedRate;
    };
    const Case cases[] = {
        {"w16.wav", ExportWav, 16, 44100, 44100}, {"w24.wav", ExportWav, 24, 96000, 96000},
        {"f.flac", ExportFlac, 24, 0, 48000},     {"m.mp3", ExportMp3, 24, 48000, 48000},
        {"o.ogg", ExportOgg, 24, 44100, 44100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto job = Job(track, dir / c.name, c.format);
        job->bitDepth = c.bitDepth;
        job->sampleRate = c.rate;
        Run(std::move(job));
        ASSERT_TRUE(result->success) << WideToUtf8(result->errorText);
        EXPECT_EQ(result->outputPath, W(dir / c.name));
        // Whatever rate the file gets, the result holds the internal-rate output. The controller
        // tests also expect doc.output at 48000.
        EXPECT_EQ(result->audio.sampleRate, 48000) << "the result holds the internal-rate output";
        EXPECT_EQ(result->audio.FrameCount(), 48000u);

        const AudioBuffer written = ReadAudioFile(W(dir / c.name));
        EXPECT_EQ(written.sampleRate, c.expectedRate);
        // Lossy codecs may pad or trim a few hundred frames at the ends.
        EXPECT_NEAR(double(written.FrameCount()), double(c.expectedRate), 0.02 * c.expectedRate);
        EXPECT_FALSE(progressTexts.empty());
    }
}

// The first run uses preset None, so the file must measure within 0.05 LU of the result. The
// second run uses table row 12 (EBU R128, -23 LUFS). Only the file is normalised: the result must
// still be the engine output.
TEST_F(ExportWorker, DeliveryTargetNormalisesTheFileButNotTheResult)
{
    const AudioBuffer track = StereoPinkNoise(48000, 3.0, 0.1, 11);
    auto plain = Job(track, dir / "plain.wav", ExportWav);
    Run(std::move(plain));
    ASSERT_TRUE(result->success) << WideToUtf8(result->errorText);
    const AudioBuffer engineLevel = result->audio;
    const double engineLufs = MeasureLoudness(ReadAudioFile(W(dir / "plain.wav"))).integratedLufs;
    EXPECT_NEAR(engineLufs, MeasureLoudness(engineLevel).integratedLufs, 0.05)
        << "preset None must leave the engine level";

    auto job = Job(track, dir / "r128.wav", ExportWav);
    job->loudnessPreset = 12;
    job->loudnessMode = 1;
    // Preset 12 is table index 11, since dialog rows are 1-based and row 0 is None.
    job->targetLufs = kDeliveryTargets[11].targetLufs;
    job->ceilingDbtp = kDeliveryTargets[11].ceilingDbtp;
    Run(std::move(job));
    ASSERT_TRUE(result->success) << WideToUtf8(result->errorText);
    const AudioBuffer written = ReadAudioFile(W(dir / "r128.wav"));
    EXPECT_NEAR(MeasureLoudness(written).integratedLufs, -23.0, 0.5)
        << "normalised track missed its target";
    // The dialog test shows this preset's ceiling is -1.0 dBTP, so -0.9 allows 0.1 dB for the
    // independent meter's reading.
    EXPECT_LE(loudness_fixtures::MeasureWithOracle(written).truePeakDbtp, -0.9)
        << "4x true peak went over the ceiling";
    // While the file is made from the result's own memory the result waits
    // in single precision, and that is all that tells it from the run's.
    ASSERT_EQ(result->audio.samples.size(), engineLevel.samples.size());
    // Each result sample must equal the engine sample after a round trip through float. For
    // example, an engine value of 0.1 must come back as float(0.1), about 0.10000000149. Any other
    // difference would mean the normalised file's samples leaked into the result.
    for (size_t i = 0; i < engineLevel.samples.size(); ++i)
    {
        ASSERT_EQ(result->audio.samples[i], double(float(engineLevel.samples[i])))
            << "the result holds the engine output, not the normalised file (sample " << i << ")";
    }
}

// The number that follows `phrase` in a box text; NaN when the phrase is absent.
double FigureAfter(const std::wstring& text, const std::wstring& phrase)
{
    // Only the first occurrence of the phrase is used, and each phrase the test passes appears at
    // most once in a box.
    const size_t at = text.find(phrase);
    // Parsing starts just after the phrase: "reads -8.6 LUFS" yields -8.6, and wcstod stops at the
    // space. NaN for a missing phrase lets the caller test presence and value with one isnan.
    return at == std::wstring::npos ? std::nan("")
                                    : std::wcstod(text.c_str() + at + phrase.size(), nullptr);
}

// Through the whole export path, files that miss what the user chose in each
// way the passes and the encoder can make them miss, and one that meets it all:
// the box tells each, with figures a standard meter finds in the written file.
TEST_F(ExportWorker, TheBoxSaysWhatTheWrittenFileMisses)
{
    // Four seconds of pink noise at 0.1 amplitude, seed 21, so every case masters the same input.
    const AudioBuffer track = StereoPinkNoise(48000, 4.0, 0.1, 21);
    struct Case
    {
        const char* name;
        int format;
        int loudnessMode; // 0 Adjust Gain, 1 Limit to Target
        double targetLufs;
        double ceilingDbtp;
        bool missesTarget;
        bool overCeiling;
    };
    // Each row is built to miss in a planned way. A -4 LUFS target under a -1 dBTP ceiling cannot
    // be reached when limiting. Plain gain to -8 overshoots the -0.3 ceiling. The hot MP3 misses
    // both. The streaming row meets everything. The fixture checks below confirm the plan before
    // the box is judged.
    const Case cases[] = {
        {"unreachable.wav", ExportWav, 1, -4.0, -1.0, true, false},
        {"plain gain.wav", ExportWav, 0, -8.0, -0.3, false, true},
        {"hot.mp3", ExportMp3, 1, -8.0, -0.3, true, true},
        {"streaming.wav", ExportWav, 1, -14.0, -1.0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto job = Job(track, dir / c.name, c.format);
        job->loudnessPreset = 21;
        job->loudnessMode = c.loudnessMode;
        job->targetLufs = c.targetLufs;
        job->ceilingDbtp = c.ceilingDbtp;
        Run(std::move(job));
        ASSERT_TRUE(result->success) << WideToUtf8(result->errorText);
        const ExportBox box = ExportFinishedBox(*result);
        // Every box starts with this line whatever it goes on to say. rfind anchored at position 0
        // is a prefix test.
        const std::wstring written = L"Processed audio written to:\n" + W(dir / c.name);
        EXPECT_EQ(box.text.rfind(written, 0), 0u) << WideToUtf8(box.text);

        const AudioBuffer file = ReadAudioFile(W(dir / c.name));
        const loudness_fixtures::OracleReading oracle = loudness_fixtures::MeasureWithOracle(file);
        // A 24-bit file's extreme codes; a lossy file's decoded values at or
        // over full scale.
        const bool lossy = c.format == ExportMp3;
        // For a 24-bit file, 8388607/8388608 is the largest positive code as a fraction of full
        // scale, while the negative extreme is exactly -1.0. A decoded lossy file can exceed full
        // scale, so 1.0 is used there.
        const double top = lossy ? 1.0 : 8388607.0 / 8388608.0;
        // Counts samples at either extreme. This is the count the box must print when it is
        // non-zero.
        const size_t flat =
            size_t(std::count_if(file.samples.begin(), file.samples.end(),
                                 [top](double x) { return x >= top || x <= -1.0; }));
        // A miss means more than 0.5 LU from the target, the same tolerance the box's text names.
        // A wrong fixture fails here, not as a wrongly worded box.
        EXPECT_EQ(std::fabs(oracle.integratedLufs - c.targetLufs) > 0.5, c.missesTarget)
            << "the fixture should miss as planned: " << oracle.integratedLufs << " LUFS";
        EXPECT_EQ(oracle.truePeakDbtp > c.ceilingDbtp, c.overCeiling)
            << "the fixture should miss as planned: " << oracle.truePeakDbtp << " dBTP";

        const std::wstring subject =
            c.format == ExportMp3 ? L"\n\nThe decoded file " : L"\n\nThe file ";
        // A file that meets the target, stays under the ceiling and has no flat sample gets the
        // bare "written to" line with the information icon, and nothing more.
        if (!c.missesTarget && !c.overCeiling && flat == 0)
        {
            EXPECT_EQ(box.text, written);
            EXPECT_EQ(box.icon, UINT(MB_ICONINFORMATION));
            continue;
        }
        EXPECT_EQ(box.icon, UINT(MB_ICONWARNING));
        EXPECT_NE(box.text.find(subject), std::wstring::npos)
            << "a lossy file is said to be measured decoded: " << WideToUtf8(box.text);
        // The box says "The decoded file reads" for MP3 and "The file reads" otherwise, so the
        // subject is part of the phrase searched for.
        const double lufs = FigureAfter(box.text, subject + L"reads ");
        // The loudness figure appears if and only if the target is missed.
        EXPECT_EQ(!std::isnan(lufs), c.missesTarget) << WideToUtf8(box.text);
        if (c.missesTarget)
        {
            // The box prints one decimal (-8.56 reads -8.6 in the delivery test), so 0.1 covers
            // rounding against the oracle.
            EXPECT_NEAR(lufs, oracle.integratedLufs, 0.1);
            wchar_t target[64];
            std::swprintf(target, 64, L" LUFS, outside 0.5 LU of the %.1f LUFS target.",
                          c.targetLufs);
            EXPECT_NE(box.text.find(target), std::wstring::npos) << WideToUtf8(box.text);
        }
        // The peak phrase is the same for both subjects, so it is searched for without one.
        const double peak = FigureAfter(box.text, L" peaks at ");
        EXPECT_EQ(!std::isnan(peak), c.overCeiling) << WideToUtf8(box.text);
        if (c.overCeiling)
        {
            EXPECT_NEAR(peak, oracle.truePeakDbtp, 0.1);
            wchar_t ceiling[64];
            std::swprintf(ceiling, 64, L" dBTP, over the %.1f dBTP ceiling.", c.ceilingDbtp);
            EXPECT_NE(box.text.find(ceiling), std::wstring::npos) << WideToUtf8(box.text);
        }
        // The wording of the count depends on the format. A lossy file reports decoded samples "at
        // or over full scale", a PCM file reports samples "clipped at full scale".
        if (flat > 0)
        {
            const std::wstring counted = lossy ? L" decoded samples are at or over full scale."
                                               : L" samples are clipped at full scale.";
            EXPECT_NE(box.text.find(std::to_wstring(flat) + counted), std::wstring::npos)
                << WideToUtf8(box.text);
        }
        else
        {
            // With no flat sample, the word "clipped" must not appear anywhere. This also catches
            // a stray count of zero.
            EXPECT_EQ(box.text.find(L"clipped"), std::wstring::npos) << WideToUtf8(box.text);
        }
    }
}

// Each failure must arrive as a posted result rather than an exception or silence. A plain file
// named as a folder makes the writer fail, and the error is wrapped behind "Processing failed:"
// with no audio kept.
TEST_F(ExportWorker, FailuresAndCancelArriveAsResults)
{
    const AudioBuffer track = StereoPinkNoise(48000, 1.0, 0.1, 5);

    // A folder that cannot be: the writer's error, wrapped.
    WriteFileBytes(dir / "plain file", "x");
    Run(Job(track, dir / "plain file" / "out.wav", ExportWav));
    EXPECT_FALSE(result->success);
    EXPECT_FALSE(result->cancelled);
    EXPECT_EQ(result->errorText.rfind(L"Processing failed:\n", 0), 0u)
        << WideToUtf8(result->errorText);
    EXPECT_TRUE(result->audio.samples.empty());

    // A write failing midway leaves the old file as it was.
    const fs::path existing = dir / "existing.wav";
    WriteFileBytes(existing, "old content");
    {
        // The limit is held only for this one run, so the later runs in this test write normally.
        FileSizeLimit limit(4096);
        Run(Job(track, existing, ExportWav));
    }
    EXPECT_FALSE(result->success);
    EXPECT_EQ(result->errorText.rfind(L"Processing failed:\n", 0), 0u);
    // The existing file keeps its bytes, so the failed write never replaced it.
    EXPECT_EQ(ReadFileBytes(existing), "old content");

    // Cancelled before the first progress point: no text, nothing written.
    cancel = true;
    Run(Job(track, dir / "cancelled.wav", ExportWav));
    EXPECT_FALSE(result->success);
    EXPECT_TRUE(result->cancelled);
    EXPECT_TRUE(result->errorText.empty());
    EXPECT_FALSE(fs::exists(dir / "cancelled.wav"));
}

// The bar must not read 100 % while work remains, and a Cancel pressed in any
// phase, the write included, must leave neither the file nor a temporary one.
TEST_F(ExportWorker, EveryPhaseReportsAndACancelInAnyOfThemLeavesNoFile)
{
    // Two seconds at 48000 Hz, exported at 44100, so the resampling phase has real work to do.
    const AudioBuffer track = StereoPinkNoise(48000, 2.0, 0.1, 13);
    // Plain gain to a quiet target, or gain and limiter passes to a hot one.
    const auto phasedJob = [&](int format, const fs::path& output, int loudnessMode = 0)
    {
        auto job = Job(track, output, format);
        job->sampleRate = 44100;
        // Mode 0 uses preset 12 (the -23 LUFS quiet target, plain gain). Mode 1 uses preset 21
        // (the hot target, gain and limiter passes). Target and ceiling come from the same row as
        // the preset.
        job->loudnessPreset = loudnessMode == 0 ? 12 : 21;
        job->loudnessMode = loudnessMode;
        job->targetLufs = kDeliveryTargets[job->loudnessPreset - 1].targetLufs;
        job->ceilingDbtp = kDeliveryTargets[job->loudnessPreset - 1].ceilingDbtp;
        return job;
    };

    for (const int loudnessMode : {0, 1})
    {
        SCOPED_TRACE("loudness mode " + std::to_string(loudnessMode));
        std::vector<std::pair<double, std::string>> reports;
        // Runs on this thread without the worker, so each report arrives synchronously with its
        // raw fraction and stage text.
        RunExportPhases(*phasedJob(ExportWav, dir / "all.wav", loudnessMode),
                        [&](double fraction, const char* text)
                        { reports.emplace_back(fraction, text); });
        ASSERT_TRUE(fs::exists(dir / "all.wav"));
        std::vector<std::string> stages;
        // Fractions must stay below 1.0 and never go backwards. Consecutive reports with the same
        // text collapse into one stage, so stages lists the phases in the order they ran.
        for (size_t i = 0; i < reports.size(); ++i)
        {
            EXPECT_LT(reports[i].first, 1.0) << reports[i].second << " reads complete too early";
            if (i > 0)
            {
                EXPECT_GE(reports[i].first, reports[i - 1].first) << reports[i].second;
            }
            if (stages.empty() || stages.back() != reports[i].second)
            {
                stages.push_back(reports[i].second);
            }
        }
        const std::vector<std::string> tail = {"Resampling output", "Normalizing loudness",
                                               "Writing file"};
        ASSERT_GE(stages.size(), tail.size());
        // Only the last three stages are fixed. Any stages before resampling are left open.
        EXPECT_EQ(std::vector<std::string>(stages.end() - 3, stages.end()), tail);
        // More than two reports per stage means a cancel can land in the middle of a phase, not
        // only at its edges. The cases below rely on that.
        for (const char* stage : {"Resampling output", "Normalizing loudness", "Writing file"})
        {
            EXPECT_GT(std::count_if(reports.begin(), reports.end(),
                                    [stage](const auto& r) { return r.second == stage; }),
                      2)
                << stage << " reports as it goes";
        }
        fs::remove(dir / "all.wav");
    }

    struct Case
    {
        const char* stage;
        int occurrence; // the stage's nth report throws
        int format;
        int loudnessMode;
    };
    // The normalisation's later reports come from within its steps: in mode 1
    // the first pass's true-peak measurement and the second pass's limiting.
    const Case cases[] = {
        {"Analyzing input", 1, ExportWav, 0},       {"Resampling output", 1, ExportWav, 0},
        {"Resampling output", 3, ExportWav, 0},     {"Normalizing loudness", 1, ExportWav, 0},
        {"Normalizing loudness", 4, ExportWav, 0},  {"Normalizing loudness", 9, ExportWav, 1},
        {"Normalizing loudness", 23, ExportWav, 1}, {"Writing file", 1, ExportWav, 0},
        {"Writing file", 3, ExportWav, 0},          {"Writing file", 3, ExportMp3, 0},
    };
    // The throw stands in for the worker's cancel. The stage's nth report throws, and the run must
    // stop there: seen equals the occurrence exactly, and the folder must be empty. This relies on
    // all.wav having been removed in the loop above.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.stage) + " #" + std::to_string(c.occurrence) + ", mode " +
                     std::to_string(c.loudnessMode));
        const fs::path output = dir / (c.format == ExportMp3 ? "cut.mp3" : "cut.wav");
        int seen = 0;
        auto job = phasedJob(c.format, output, c.loudnessMode);
        EXPECT_THROW(RunExportPhases(*job,
                                     [&](double, const char* text)
                                     {
                                         // seen counts only reports of the named stage, so the
                                         // occurrence is a position within that stage.
                                         if (std::string(text) == c.stage && ++seen == c.occurrence)
                                         {
                                             throw std::runtime_error("Processing cancelled");
                                         }
                                     }),
                     std::runtime_error);
        EXPECT_EQ(seen, c.occurrence);
        EXPECT_TRUE(fs::is_empty(dir.Path())) << "a file or temporary file was left";
    }

    // Through the worker: only the last post, after the write, reads 100 %.
    Run(phasedJob(ExportWav, dir / "posted.wav"));
    ASSERT_TRUE(result->success) << WideToUtf8(result->errorText);
    ASSERT_FALSE(progressTexts.empty());
    EXPECT_EQ(progressTexts.back(), L"100% Completed");
    for (size_t i = 0; i + 1 < progressTexts.size(); ++i)
    {
        // Anchored prefix test: no earlier text may begin with "100%", and a 0.999 fraction would.
        EXPECT_NE(progressTexts[i].rfind(L"100%", 0), 0u) << WideToUtf8(progressTexts[i]);
    }
}

// With every add-on on, the run reports from inside each of them: a Cancel at
// any report, whichever add-on or stage is running, ends the export with the
// document's track untouched and no file left.
TEST_F(ExportWorker, ACancelAtAnyReportOfARunWithEveryAddonLeavesTheTrackAndNoFile)
{
    // Every registered add-on is switched on with empty settings, so the chain holds one processor
    // per descriptor.
    const AudioBuffer track = StereoPinkNoise(48000, 1.0, 0.1, 29);
    MasteringSettings everyAddon;
    for (const ProcessorDescriptor& descriptor : GetProcessorDescriptors())
    {
        everyAddon.addons.push_back({descriptor.id, true, {}});
    }
    const auto everyAddonJob = [&](const fs::path& output)
    {
        auto job = Job(track, output, ExportWav);
        job->chain = BuildProcessorChain(everyAddon);
        return job;
    };

    // A full uncancelled run counts the reports. The requirement of more than two per add-on shows
    // that each processor reports from inside its own work.
    int reports = 0;
    RunExportPhases(*everyAddonJob(dir / "whole.wav"), [&](double, const char*) { ++reports; });
    ASSERT_TRUE(fs::exists(dir / "whole.wav"));
    fs::remove(dir / "whole.wav");
    ASSERT_GT(reports, 2 * static_cast<int>(everyAddon.addons.size()))
        << "the add-ons do not report as they run";

    // About thirty reports spread over the run, the first and the last among them.
    std::vector<int> cancelPoints;
    // The step is reports/30, at least 1. With 300 reports the cancel points are 1, 11, ... 291,
    // and the final 300 is added below, so the first and last reports are both covered.
    for (int at = 1; at < reports; at += std::max(1, reports / 30))
    {
        cancelPoints.push_back(at);
    }
    cancelPoints.push_back(reports);
    for (const int cancelAt : cancelPoints)
    {
        SCOPED_TRACE("cancelled at report " + std::to_string(cancelAt) + " of " +
                     std::to_string(reports));
        auto job = everyAddonJob(dir / "cut.wav");
        // The job shares this buffer with the test. After the throw its samples must still equal
        // the original track, so no pass wrote into the shared input.
        const std::shared_ptr<const AudioBuffer> document = job->audio;
        int seen = 0;
        EXPECT_THROW(RunExportPhases(*job,
                                     [&](double, const char*)
                                     {
                                         if (++seen == cancelAt)
                                         {
                                             throw std::runtime_error("Processing cancelled");
                                         }
                                     }),
                     std::runtime_error);
        EXPECT_EQ(seen, cancelAt) << "the run went on after its Cancel";
        EXPECT_EQ(document->samples, track.samples) << "the document's track was changed";
        EXPECT_TRUE(fs::is_empty(dir.Path())) << "a file or temporary file was left";
    }
}

// The file is in place before its check starts: a Cancel there stops only
// the check, and the box says the file was written and its levels not
// checked. The check reports as it goes, so the Cancel is honoured at once.
TEST_F(ExportWorker, ACancelDuringTheCheckKeepsTheFileWholeAndSaysSo)
{
    // Three seconds at 48000 Hz with preset 21 at -14 LUFS and -1 dBTP, so the export runs the
    // check of the written file that this test cancels.
    const AudioBuffer track = StereoPinkNoise(48000, 3.0, 0.1, 19);
    struct Case
    {
        int format;
        int cancelledReport; // the stage's first report announces it
    };
    // Report 1 cancels at the report that announces the check. Report 2 cancels after the check
    // has begun, in each of the four formats.
    for (const Case& c : {Case{ExportWav, 2}, Case{ExportFlac, 2}, Case{ExportMp3, 2},
                          Case{ExportOgg, 2}, Case{ExportWav, 1}, Case{ExportMp3, 1}})
    {
        const int format = c.format;
        const fs::path output =
            dir / (std::string("checked") + WideToUtf8(ExportExtension(format)));
        SCOPED_TRACE(output.filename().string() + " cancelled at report " +
                     std::to_string(c.cancelledReport));
        auto job = Job(track, output, format);
        job->loudnessPreset = 21;
        job->targetLufs = -14.0;
        job->ceilingDbtp = -1.0;

        std::vector<std::string> stages;
        int checkReports = 0;
        ExportNotes notes;
        // Unlike the other phases, a throw from the check is absorbed. RunExportPhases still
        // returns the processed audio, and the unchecked note is left in notes.
        const ProcessResult processed = RunExportPhases(
            *job,
            [&](double, const char* text)
            {
                if (stages.empty() || stages.back() != text)
                {
                    stages.emplace_back(text);
                }
                if (std::string(text) == "Checking the written file" &&
                    ++checkReports == c.cancelledReport)
                {
                    throw std::runtime_error("Processing cancelled");
                }
            },
            &notes);
        // Exactly the cancelled report and no more, so the check stopped at once.
        EXPECT_EQ(checkReports, c.cancelledReport) << "the check went on after its Cancel";
        ASSERT_GE(stages.size(), 2u);
        // The check comes only after the write, so the file is in place before it can be
        // cancelled.
        EXPECT_EQ(stages[stages.size() - 2], "Writing file");
        EXPECT_EQ(stages.back(), "Checking the written file");
        EXPECT_EQ(notes.delivery, kUncheckedFileText);
        // Three seconds at 48000 Hz: the result is whole even though the check was cut short.
        EXPECT_EQ(processed.audio.FrameCount(), 3u * 48000u);

        const AudioBuffer file = ReadAudioFile(W(output));
        // The written file reads to the full length it declares, so the cancel did not truncate
        // it.
        EXPECT_FALSE(file.sourceLength.IsShort());
        EXPECT_NEAR(double(file.FrameCount()), 3.0 * 48000.0, 0.02 * 48000.0)
            << "the file is whole";

        // The box is built from a hand-made result carrying only the note, so its text can be
        // checked apart from the worker.
        ExportResult result;
        result.success = true;
        result.outputPath = W(output);
        result.deliveryText = Utf8ToWide(notes.delivery);
        const ExportBox box = ExportFinishedBox(result);
        EXPECT_EQ(box.text, L"Processed audio written to:\n" + W(output) +
                                L"\n\nIts levels were not checked: the check was cancelled.");
        EXPECT_EQ(box.icon, UINT(MB_ICONWARNING));
    }
}

// A closing program stops the check as a Cancel does (the controller raises
// both), and takes no result: the master is not restored from its
// single-precision copy, most of a second of an hour's track, whether the
// close comes during the check or after it. The export ends as cancelled,
// with its file whole.
TEST_F(ExportWorker, AClosingProgramTakesNoResultAndLeavesTheFileWhole)
{
    // A closing program raises closing, and for a window close also cancel, from the first check
    // report. The result must be a quiet cancel in every case, and the file must stay whole.
    const AudioBuffer track = StereoPinkNoise(48000, 3.0, 0.1, 23);
    struct Case
    {
        const char* name;
        bool cancel; // a close of the window raises both; one of the export alone only this
        int format;
    };
    for (const Case& c :
         {Case{"during the check", true, ExportWav}, Case{"during the check", true, ExportMp3},
          Case{"after the check", false, ExportWav}})
    {
        const fs::path output =
            dir / (std::string("closing") + WideToUtf8(ExportExtension(c.format)));
        SCOPED_TRACE(std::string(c.name) + ", " + output.filename().string());
        auto job = Job(track, output, c.format);
        job->loudnessPreset = 21;
        std::atomic<bool> closing{false};
        job->closing = &closing;
        // The fixture's flag outlives each iteration, so it is lowered before each one.
        cancel = false;
        int checkReports = 0;
        // The hook runs on the worker at each check report and writes these locals by reference.
        // It is cleared right after Run, before they go out of scope.
        SetCheckReportedHookForTests(
            [&]
            {
                closing = true;
                cancel = c.cancel;
                ++checkReports;
            });
        Run(std::move(job));
        SetCheckReportedHookForTests(nullptr);
        ASSERT_NE(result, nullptr);
        EXPECT_FALSE(result->success);
        EXPECT_TRUE(result->cancelled);
        EXPECT_TRUE(result->errorText.empty());
        // Only when cancel is raised must the check stop at its first report. With closing alone,
        // the check may run to its end and the result is still a cancel.
        if (c.cancel)
        {
            EXPECT_EQ(checkReports, 1) << "the check went on after the close";
        }
        const AudioBuffer file = ReadAudioFile(W(output));
        // The length is measured in seconds because the file's rate may differ from the track's.
        // Three seconds within 30 ms.
        EXPECT_NEAR(double(file.FrameCount()) / file.sampleRate, 3.0, 0.03) << "the file is whole";
    }
    // Lowered again so no raised flag is left behind at the end of the test.
    cancel = false;
}

// Consecutive posted texts must differ, so a repeated percent and stage is never posted twice in a
// row.
TEST_F(ExportWorker, ProgressIsPostedOnlyWhenItsTextChanges)
{
    Run(Job(StereoPinkNoise(48000, 1.0, 0.1, 3), dir / "p.wav", ExportWav));
    ASSERT_TRUE(result->success);
    for (size_t i = 1; i < progressTexts.size(); ++i)
    {
        EXPECT_NE(progressTexts[i], progressTexts[i - 1]) << "a repeated progress post";
    }
}

TEST_F(ExportWorker, AGoneWindowGetsNothingAndTheRecordsAreFreed)
{
    auto job = Job(StereoPinkNoise(48000, 1.0, 0.1, 3), dir / "gone.wav", ExportWav);
    // The job posts to a handle that names none of this test's windows, so every post fails.
    job->viewWindow = reinterpret_cast<HWND>(0x7777);
    RunExportJob(*job); // leaks under the sanitizer if a failed post kept its record
    // Pumping delivers anything that was queued. None of it may reach the view's handlers, so
    // result stays null.
    PumpPendingMessages();
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(fs::exists(dir / "gone.wav")) << "the file is still written";
}

class ExportUiTest : public ScriptedModalTest
{
protected:
    // CB_SETCURSEL alone sends no CBN_SELCHANGE, so the notification is sent as well and the
    // dialog's change handler runs as it would after a user's pick.
    static void Select(HWND dialog, int id, int index)
    {
        ::SendMessageW(::GetDlgItem(dialog, id), CB_SETCURSEL, WPARAM(index), 0);
        Command(dialog, id, CBN_SELCHANGE);
    }
    static std::wstring Selected(const CComboBox& list)
    {
        CString text;
        list.GetLBText(list.GetCurSel(), text);
        return text.GetString();
    }
    // Reads the enabled state straight from the control that has this id.
    static bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)); }
};

// These are the dialog's control ids as the tests drive them. kBrowse is the same 1017 that the
// end-request test presses.
enum ExportControlId
{
    kBrowse = 1017,
    kRate = 1018,
    kDepth = 1019,
    kPath = 1020,
    kFormat = 1024,
    kBitrate = 1025,
    kMode = 1026,
    kQuality = 1027,
    kPreset = 1028,
    kTarget = 1029,
    kCeiling = 1030,
    kLoudnessMode = 1031,
};

using ExportDialogTest = ExportUiTest;

// A FLAC path opens with its extension hidden. Optimal names the internal 48000 Hz and Source the
// track's 44100. With preset None, the loudness edits and mode are disabled, and FLAC enables only
// the bit depth among the codec controls.
TEST_F(ExportDialogTest, OpensWithItsListsAndDefaults)
{
    CExportDialog dialog;
    dialog.sourceRate = 44100;
    dialog.outputPath = L"/music/mix_processed.flac";
    dialog.options.format = ExportFlac;
    drives.push_back(
        [&](HWND h)
        {
            EXPECT_EQ(TextOf(h, kPath), L"/music/mix_processed") << "the audio extension is hidden";
            EXPECT_EQ(dialog.sampleRateList.GetCount(), 5);
            EXPECT_EQ(Selected(dialog.sampleRateList), L"Optimal (48000 Hz)");
            CString source;
            dialog.sampleRateList.GetLBText(1, source);
            EXPECT_EQ(source, L"Source (44100 Hz)");
            EXPECT_EQ(Selected(dialog.formatList), L"FLAC");
            EXPECT_EQ(Selected(dialog.bitDepthList), L"24-bit PCM");
            EXPECT_EQ(Selected(dialog.bitrateList), L"192 kbps");
            EXPECT_EQ(Selected(dialog.modeList), L"CBR");
            EXPECT_EQ(Selected(dialog.qualityList), L"High");
            // Row 0 is None, so 34 rows reach table row 33, the Twitch row the table test names.
            EXPECT_EQ(dialog.presetList.GetCount(), 34);
            EXPECT_EQ(Selected(dialog.presetList), L"None");
            CString row12;
            dialog.presetList.GetLBText(12, row12);
            EXPECT_EQ(row12, L"EBU R128") << "the list index is the table row";
            EXPECT_EQ(Selected(dialog.loudnessModeList), L"Limit to Target");
            EXPECT_EQ(TextOf(h, kTarget), L"-14");
            EXPECT_EQ(TextOf(h, kCeiling), L"-1");
            EXPECT_TRUE(Enabled(h, kDepth));
            EXPECT_FALSE(Enabled(h, kMode));
            EXPECT_FALSE(Enabled(h, kBitrate));
            EXPECT_FALSE(Enabled(h, kQuality));
            EXPECT_FALSE(Enabled(h, kTarget));
            EXPECT_FALSE(Enabled(h, kCeiling));
            EXPECT_FALSE(Enabled(h, kLoudnessMode));
            Command(h, IDCANCEL);
        });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);

    // Remembered values the lists do not hold fall back.
    CExportDialog unusual;
    // Values the lists do not hold fall back without a box: 22050 Hz to Optimal, 100 kbps to 96
    // kbps, quality 10 to High, format 9 to WAV. With no internal rate and no source rate, both
    // rate rows lose their Hz figures.
    unusual.internalRate = 0;
    unusual.options.sampleRateChoice = 22050;
    unusual.options.bitrateKbps = 100;
    unusual.options.quality = 10;
    unusual.options.format = 9;
    drives.push_back(
        [&](HWND h)
        {
            EXPECT_EQ(Selected(unusual.sampleRateList), L"Optimal");
            EXPECT_EQ(Selected(unusual.bitrateList), L"96 kbps");
            EXPECT_EQ(Selected(unusual.qualityList), L"High");
            EXPECT_EQ(Selected(unusual.formatList), L"WAV");
            CString source;
            unusual.sampleRateList.GetLBText(1, source);
            EXPECT_EQ(source, L"Source");
            Command(h, IDCANCEL);
        });
    unusual.DoModal();
    EXPECT_TRUE(boxes.empty());
}

// MP3 enables the mode list. VBR (row 2) enables quality and CBR (row 0) enables bitrate, never
// both. A preset fills the target and ceiling. None keeps the last numbers but disables them.
TEST_F(ExportDialogTest, ChoicesSwitchTheDependentControls)
{
    CExportDialog dialog;
    drives.push_back(
        [&](HWND h)
        {
            Select(h, kFormat, ExportMp3);
            Select(h, kMode, 2); // VBR
            EXPECT_FALSE(Enabled(h, kDepth));
            EXPECT_TRUE(Enabled(h, kMode));
            EXPECT_FALSE(Enabled(h, kBitrate));
            EXPECT_TRUE(Enabled(h, kQuality));
            Select(h, kMode, 0); // CBR
            EXPECT_TRUE(Enabled(h, kBitrate));
            EXPECT_FALSE(Enabled(h, kQuality));

            Select(h, kPreset, 21); // Mastering (Hot)
            EXPECT_EQ(TextOf(h, kTarget), L"-8");
            EXPECT_EQ(TextOf(h, kCeiling), L"-0.3");
            EXPECT_TRUE(Enabled(h, kTarget));
            EXPECT_TRUE(Enabled(h, kCeiling));
            EXPECT_TRUE(Enabled(h, kLoudnessMode));
            Select(h, kPreset, 0); // None keeps the numbers, disabled
            EXPECT_EQ(TextOf(h, kTarget), L"-8");
            EXPECT_FALSE(Enabled(h, kTarget));
            EXPECT_FALSE(Enabled(h, kLoudnessMode));

            // Preset 12 fills -23 and -1. The target is then edited to -20.5, and OK must keep the
            // edited value while the preset row stays 12.
            Select(h, kPreset, 12);
            ::SetDlgItemTextW(h, kTarget, L"-20.5"); // an edited target is what counts
            Select(h, kRate, 4);                     // 96000 Hz
            Select(h, kFormat, ExportWav);
            Select(h, kDepth, 0);
            EXPECT_TRUE(Enabled(h, kDepth));
            EXPECT_FALSE(Enabled(h, kMode));
            ::SendMessageW(::GetDlgItem(h, 1005), BM_SETCHECK, BST_CHECKED, 0);
            Command(h, IDOK);
        });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.options.format, ExportWav);
    EXPECT_EQ(dialog.options.sampleRateChoice, 96000);
    // Bit-depth row 0 is 16-bit. The dialog's default is 24, as the first dialog test shows.
    EXPECT_EQ(dialog.options.bitDepth, 16);
    EXPECT_EQ(dialog.options.loudnessPreset, 12);
    EXPECT_EQ(dialog.options.targetLufs, -20.5);
    EXPECT_EQ(dialog.options.ceilingDbtp, -1.0);
    EXPECT_EQ(dialog.overwrite, 1);
}

// Each Browse consumes one pick. An audio extension is hidden and selects its format. ".aiff" is
// not one, so it stays in the path and WAV is chosen. An empty pick is a cancelled file dialog and
// changes nothing.
TEST_F(ExportDialogTest, BrowseTakesTheFormatFromTheChosenExtension)
{
    CExportDialog dialog;
    dialog.outputPath = L"/music/mix_processed";
    dialog.options.format = ExportOgg;
    picks = {L"/out/Song.MP3", L"/out/take.aiff", L""};
    drives.push_back(
        [&](HWND h)
        {
            Command(h, kBrowse);
            EXPECT_EQ(TextOf(h, kPath), L"/out/Song");
            EXPECT_EQ(Selected(dialog.formatList), L"MP3");
            EXPECT_TRUE(Enabled(h, kMode));
            Command(h, kBrowse);
            EXPECT_EQ(TextOf(h, kPath), L"/out/take.aiff");
            EXPECT_EQ(Selected(dialog.formatList), L"WAV");
            EXPECT_TRUE(Enabled(h, kDepth));
            Command(h, kBrowse); // cancelled: nothing changes
            EXPECT_EQ(TextOf(h, kPath), L"/out/take.aiff");
            Command(h, IDOK);
        });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.outputPath, L"/out/take.aiff");
    EXPECT_EQ(dialog.options.format, ExportWav);
    ASSERT_EQ(fileRequests.size(), 3u);
    EXPECT_FALSE(fileRequests[0].open);
    EXPECT_EQ(fileRequests[0].title, L"Export Processed Audio");
    // The save dialog is proposed the shown path plus the current format's extension. After the
    // first pick it proposes "/out/Song.mp3": the chosen name with the format's extension in lower
    // case.
    EXPECT_EQ(fileRequests[0].fileName, L"/music/mix_processed.ogg");
    EXPECT_EQ(fileRequests[0].defaultExtension, L"ogg");
    EXPECT_EQ(fileRequests[0].filters.size(), 6u);
    EXPECT_EQ(fileRequests[1].fileName, L"/out/Song.mp3");
}

// Non-numbers are refused even in disabled edits: "nan", "1e999" (out of double range) and an
// empty ceiling. Only enabled edits are range-checked, inclusive at both ends: -70 and 0 LUFS, -20
// and 0 dBTP.
TEST_F(ExportDialogTest, OkRefusesNumbersThatAreNotUsable)
{
    struct Case
    {
        int preset;
        const wchar_t* target;
        const wchar_t* ceiling;
        const wchar_t* box; // empty: accepted
    };
    const Case cases[] = {
        {0, L"nan", L"-1", L"Enter a number."},
        {0, L"1e999", L"-1", L"Enter a number."},
        {0, L"-14", L"", L"Enter a number."},
        {0, L"-80", L"5", L""}, // disabled edits are not range-checked
        {12, L"-80", L"-1", L"Target loudness must be between -70 and 0 LUFS."},
        {12, L"0.5", L"-1", L"Target loudness must be between -70 and 0 LUFS."},
        {12, L"-23", L"-21", L"True-peak ceiling must be between -20 and 0 dBTP."},
        {12, L"-23", L"0.1", L"True-peak ceiling must be between -20 and 0 dBTP."},
        {12, L"-70", L"0", L""},
        {12, L"0", L"-20", L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WideToUtf8(c.target) + " / " + WideToUtf8(c.ceiling));
        boxes.clear();
        CExportDialog dialog;
        drives.push_back(
            [&](HWND h)
            {
                Select(h, kPreset, c.preset);
                ::SetDlgItemTextW(h, kTarget, c.target);
                ::SetDlgItemTextW(h, kCeiling, c.ceiling);
                Command(h, IDOK);
                // A refused OK leaves the dialog open, so the drive then cancels it. The case ends
                // with IDCANCEL and exactly one box.
                EXPECT_EQ(::IsWindowVisible(h) != FALSE, !std::wstring(c.box).empty());
                if (::IsWindowVisible(h))
                {
                    Command(h, IDCANCEL);
                }
            });
        const INT_PTR answer = dialog.DoModal();
        if (std::wstring(c.box).empty())
        {
            EXPECT_EQ(answer, IDOK);
            EXPECT_TRUE(boxes.empty());
        }
        else
        {
            EXPECT_EQ(answer, IDCANCEL);
            EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{c.box});
        }
    }
}

// MP3 above 48 kHz is written at 48 kHz: OK says so before anything starts,
// and Cancel there keeps the dialog open for another choice.
TEST_F(ExportDialogTest, OkTellsOfAnMp3RateAbove48kHz)
{
    // The box appears only when the resolved rate exceeds 48 kHz: row 4 (96000), or Source on an
    // 88200 Hz track. Optimal resolves to the 48000 internal rate, so a 96000 Hz source under
    // Optimal is not told. WAV and OGG are never capped.
    struct Case
    {
        int format;
        int rateRow; // Optimal, Source, 44100, 48000, 96000
        int sourceRate;
        bool told;
    };
    const Case cases[] = {
        {ExportMp3, 4, 44100, true},  {ExportMp3, 1, 88200, true},  {ExportMp3, 1, 44100, false},
        {ExportMp3, 0, 96000, false}, {ExportMp3, 3, 96000, false}, {ExportWav, 4, 96000, false},
        {ExportOgg, 4, 96000, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.format) + " row " + std::to_string(c.rateRow) + " source " +
                     std::to_string(c.sourceRate));
        boxes.clear();
        // The first box is answered Cancel, which keeps the dialog open. The second OK's box is
        // answered OK. A told case therefore shows two boxes.
        answers = {IDCANCEL, IDOK};
        CExportDialog dialog;
        dialog.sourceRate = c.sourceRate;
        bool stayedOpen = false;
        drives.push_back(
            [&](HWND h)
            {
                Select(h, kFormat, c.format);
                Select(h, kRate, c.rateRow);
                Command(h, IDOK);
                stayedOpen = ::IsWindowVisible(h) != FALSE;
                if (stayedOpen)
                {
                    Command(h, IDOK);
                }
            });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(stayedOpen, c.told) << "Cancel in the box keeps the dialog";
        ASSERT_EQ(boxes.size(), c.told ? 2u : 0u);
        if (c.told)
        {
            EXPECT_EQ(boxes[0].text, L"MP3 is written at 48 kHz at most: this file will be written "
                                     L"at 48000 Hz.\n\nChoose Cancel to pick another rate or "
                                     L"format.");
            EXPECT_EQ(boxes[0].flags, UINT(MB_OKCANCEL | MB_ICONINFORMATION));
        }
    }
}

// Renders the dialog with MP3 in mode 2 and preset row 2 to a PNG in the test output folder.
TEST_F(ExportDialogTest, Picture)
{
    CExportDialog dialog;
    dialog.sourceRate = 44100;
    dialog.outputPath = L"/home/user/Music/Night Drive_processed.wav";
    dialog.options.format = ExportMp3;
    dialog.options.bitrateMode = 2;
    dialog.options.loudnessPreset = 2;
    drives.push_back(
        [&](HWND h)
        {
            PumpPendingMessages();
            EXPECT_TRUE(
                RenderWindowToPng(h, std::string(BRVL_TEST_OUTPUT_DIR) + "/export_dialog.png"));
            Command(h, IDCANCEL);
        });
    dialog.DoModal();
}

// The controller in a view-like window: the processing and transport pages
// alternate in slot 3 of a layout, posted records go to the controller as the
// view's handlers do, and the settings file and the factory profiles live in a
// temporary home.
class ExportControllerTest : public ExportUiTest
{
protected:
    // HOME and XDG_CONFIG_HOME point into the temporary folder, so the settings the controller
    // saves stay there. The program folder is redirected so profiles/Balanced.prs is the profile
    // found. Posted records go to the controller as in the view, and finished counts the results.
    ExportControllerTest()
        : home("HOME", (temp / "home").string()),
          config("XDG_CONFIG_HOME", (temp / "config").string())
    {
        fs::create_directories(temp / "program" / "profiles");
        fs::create_directories(temp / "config");
        fs::create_directories(temp / "music");
        brvl::win32::SetModuleFolderForTests(temp / "program");
        ReferenceProfile profile = BuildSyntheticDefaultProfile();
        profile.name = "Balanced";
        WriteReferenceProfile(W(temp / "program" / "profiles" / "Balanced.prs"), profile);
        LastExportSettings::Current() = LastExportSettings{};
        app.SetRegistryKey(L"BrimvaleExportTests");

        view.On(WMU_EXPORT_PROGRESS,
                [this](WPARAM, LPARAM lParam) -> std::optional<LRESULT>
                {
                    controller->OnExportProgress(reinterpret_cast<ExportProgress*>(lParam));
                    return 0;
                });
        view.On(WMU_EXPORT_FINISHED,
                [this](WPARAM, LPARAM lParam) -> std::optional<LRESULT>
                {
                    ++finished;
                    controller->OnExportFinished(reinterpret_cast<ExportResult*>(lParam), &doc);
                    return 0;
                });
        view.CreateTopLevel({0, 0, 800, 200});
        transport.Create(&view, RECT{0, 0, 10, 10});
        processing.Create(&view, RECT{0, 0, 10, 10});
        // Both pages share slot 3. The processing page being active there is how the tests tell
        // the busy state.
        layout.AddRow(3, 1);
        layout.AddWindowToSlot(3, transport.GetSafeHwnd());
        layout.AddWindowToSlot(3, processing.GetSafeHwnd());
        layout.SetBounds(RECT{0, 0, 800, 200});
        monitor.document = &doc;
        monitor.transportPage = &transport;
        // Starting as unprocessed lets a test see the switch that a finished export makes.
        monitor.monitorUnprocessed = true;
        controller = MakeController();
        Settle();
    }

    // The controller is released while the module folder override is still set. Remembered
    // settings are reset so the next test starts fresh.
    ~ExportControllerTest() override
    {
        controller.reset();
        brvl::win32::SetModuleFolderForTests({});
        LastExportSettings::Current() = LastExportSettings{};
    }

    // Wires a controller to the fixture's objects. A second call stands for a fresh program run
    // that must read its settings back from the store.
    std::unique_ptr<ProcessingController> MakeController()
    {
        auto made = std::make_unique<ProcessingController>();
        made->document = &doc;
        made->processingPage = &processing;
        made->transportPage = &transport;
        made->layout = &layout;
        made->transportSlot = 3;
        made->viewWindow = view.GetSafeHwnd();
        made->monitor = &monitor;
        return made;
    }

    // The track is written to a real file and imported through the document, so the track path and
    // the file on disk match what an import gives.
    void LoadTrack(const std::string& name, double seconds = 1.0, int rate = 44100)
    {
        trackPath = W(temp / "music" / name);
        WriteAudioFile(trackPath, StereoPinkNoise(rate, seconds, 0.1, 9), AudioWriteOptions{});
        CString error;
        ASSERT_TRUE(doc.LoadAudioFile(trackPath, error)) << WideToUtf8(error.GetString());
    }

    // Queues a dialog drive that sets the path and the chosen list items, then
    // presses Export.
    void Confirm(const std::wstring& path, int format = ExportWav, int rateIndex = -1,
                 std::function<void(HWND)> more = nullptr)
    {
        // Records what the dialog proposed before touching it. An empty path together with format
        // -1 leaves the proposal as it stands. Confirm(L"", ExportWav) instead empties the path,
        // and that gives the "Choose an output file." refusal.
        drives.push_back(
            [=, this](HWND h)
            {
                proposals.push_back(TextOf(h, kPath));
                proposedFormats.push_back(
                    int(::SendMessageW(::GetDlgItem(h, kFormat), CB_GETCURSEL, 0, 0)));
                if (!path.empty() || format >= 0)
                {
                    ::SetDlgItemTextW(h, kPath, path.c_str());
                    Select(h, kFormat, format);
                }
                if (rateIndex >= 0)
                {
                    Select(h, kRate, rateIndex);
                }
                if (more)
                {
                    more(h);
                }
                Command(h, IDOK);
            });
    }

    // Pumps until a result arrives after `before` results were handled
    // (default: those handled so far).
    bool WaitForResult(int before = -1)
    {
        // The count is taken when the wait starts, unless a caller passes one taken before
        // StartExport so that a result posted early still counts.
        before = before < 0 ? finished : before;
        return session->PumpUntil([&] { return finished > before; }, std::chrono::seconds(120));
    }

    bool ProcessingShown() const
    {
        return layout.IsWindowActiveInSlot(3, processing.GetSafeHwnd());
    }

    TempDir temp;
    ScopedEnvironment home;
    ScopedEnvironment config;
    CWinApp app;
    CBrimvaleDoc doc;
    RecordingWnd view{"view", log};
    CTransportSurfaceViewportWnd transport;
    CProcessingViewportWnd processing;
    LayoutTree layout;
    MonitorController monitor;
    std::unique_ptr<ProcessingController> controller;
    std::wstring trackPath;
    int finished = 0;
    std::vector<std::wstring> proposals;
    std::vector<int> proposedFormats;
};

// The document claims an upper-case MP3 path, so the proposal takes that folder and stem and MP3
// as its format. The preview scope and modified flag are set to show an export stores no
// checkpoint yet clears the modified flag.
TEST_F(ExportControllerTest, ExportWritesTheFileAndKeepsTheEngineResult)
{
    LoadTrack("Night Drive.wav");
    doc.trackPath = W(temp / "music" / "Night Drive.MP3"); // imported from an upper-case MP3
    doc.MarkPreviewCurrent();
    doc.RaisePreviewScope(PreviewStage3); // a change since the last preview
    doc.SetModifiedFlag(TRUE);

    const std::wstring out = W(temp / "music" / "Night Drive_processed");
    // Accepts both the proposed path and the proposed format.
    Confirm(L"", -1); // accept the proposal as it stands
    controller->StartExport();
    EXPECT_TRUE(controller->IsBusy());
    EXPECT_TRUE(ProcessingShown());
    ASSERT_TRUE(WaitForResult());

    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_EQ(proposals[0], out) << "the input's folder and stem with _processed";
    EXPECT_EQ(proposedFormats[0], ExportMp3) << "the format the input's extension names";
    EXPECT_EQ(BoxTexts(),
              std::vector<std::wstring>{L"Processed audio written to:\n" + out + L".mp3"});
    EXPECT_EQ(boxes[0].flags & MB_ICONINFORMATION, MB_ICONINFORMATION);
    const AudioBuffer written = ReadAudioFile(out + L".mp3");
    EXPECT_EQ(written.sampleRate, 48000);
    EXPECT_EQ(doc.output.sampleRate, 48000) << "output holds the internal-rate engine result";
    EXPECT_EQ(doc.output.FrameCount(), 48000u);
    EXPECT_EQ(doc.pendingPreviewScope, PreviewStage3) << "an export stores no preview checkpoint";
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(monitor.monitorUnprocessed) << "the monitor switches to the processed sound";
    EXPECT_FALSE(controller->IsBusy());
    EXPECT_FALSE(ProcessingShown());
    EXPECT_EQ(transport.processLabel, L"Process");
    EXPECT_EQ(processing.statusText, L"Preparing");

    // The next export proposes the last path; the format and overwrite flag
    // outlive the program run in the settings file.
    Confirm(L"", -1, -1, [](HWND h) { ::SendMessageW(::GetDlgItem(h, 1005), BM_SETCHECK, 1, 0); });
    // The same path again: with the box ticked there is no overwrite question, only the second
    // "written" box.
    controller->StartExport();
    ASSERT_TRUE(WaitForResult());
    ASSERT_EQ(proposals.size(), 2u);
    EXPECT_EQ(proposals[1], out) << "the last path, shown without its extension";
    EXPECT_EQ(proposedFormats[1], ExportMp3);
    EXPECT_EQ(boxes.size(), 2u) << "with the box ticked the existing file is replaced unasked";

    // Clearing the in-memory record, whose registryRead is false again, makes the new controller
    // read the format and overwrite flag from the settings store.
    LastExportSettings::Current() = LastExportSettings{};
    auto second = MakeController();
    // The first controller is kept alive in the swapped variable until the test ends.
    std::swap(second, controller);
    int overwriteShown = -1;
    drives.push_back(
        [&](HWND h)
        {
            proposedFormats.push_back(
                int(::SendMessageW(::GetDlgItem(h, kFormat), CB_GETCURSEL, 0, 0)));
            overwriteShown = int(::SendMessageW(::GetDlgItem(h, 1005), BM_GETCHECK, 0, 0));
            Command(h, IDCANCEL);
        });
    controller->StartExport();
    EXPECT_EQ(proposedFormats.back(), ExportMp3) << "Format read back from the settings file";
    EXPECT_EQ(overwriteShown, 1) << "Overwrite read back from the settings file";
}

// Halving the data behind a 44-byte WAV header leaves 2 s of the 4 s the header declares. The
// export still masters what was read, with a warning.
TEST_F(ExportControllerTest, AFileThatEndedEarlyIsMasteredAndSaidSo)
{
    LoadTrack("cut.wav", 4.0, 48000);
    const fs::path file = WidePathToFs(trackPath);
    // Half of the data behind the 44-byte header: 2 s of the 4 the header declares.
    fs::resize_file(file, 44 + (fs::file_size(file) - 44) / 2);
    CString error;
    ASSERT_TRUE(doc.LoadAudioFile(trackPath, error)) << WideToUtf8(error.GetString());

    const std::wstring out = W(temp / "music" / "cut master");
    Confirm(out, ExportWav);
    controller->StartExport();
    ASSERT_TRUE(WaitForResult());

    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{
                              L"Processed audio written to:\n" + out +
                              L".wav\n\nThe track's file ended early: read 2.0 s of 4.0 s. The "
                              L"master holds only what was read."});
    EXPECT_EQ(boxes[0].flags & MB_ICONWARNING, MB_ICONWARNING) << "a partial success";
    EXPECT_NEAR(double(ReadAudioFile(out + L".wav").FrameCount()), 96000.0, 48.0)
        << "the master is still written, as long as what was read";
}

// The leftovers carry the writer's suffix with the id of a process that has exited. Only the audio
// leftover may be removed, and the ".txt" one with the same suffix must stay.
TEST_F(ExportControllerTest, AnExportRemovesWhatKilledExportsLeftInItsFolder)
{
    LoadTrack("take.wav");
    const pid_t child = ExitedProcessId();
    const fs::path folder = temp / "out";
    fs::create_directories(folder);
    const std::string writer = ".tmp-" + std::to_string(child) + "-0";
    const fs::path audio = folder / (".old take.flac" + writer);
    const fs::path other = folder / (".notes.txt" + writer); // the user's folder: not ours
    WriteFileBytes(audio, "half an export");
    WriteFileBytes(other, "half a note");

    Confirm(W(folder / "take master"), ExportWav);
    controller->StartExport();
    ASSERT_TRUE(WaitForResult());
    EXPECT_TRUE(fs::exists(folder / "take master.wav"));
    EXPECT_FALSE(fs::exists(audio));
    EXPECT_TRUE(fs::exists(other));
}

// Halving an OGG leaves a file that states no total length, so the box gives only the seconds
// read, printed like "%.1f" from the frames actually loaded.
TEST_F(ExportControllerTest, ACutOggIsMasteredAndSaidSo)
{
    LoadTrack("cut.ogg", 4.0, 48000);
    const fs::path file = WidePathToFs(trackPath);
    fs::resize_file(file, fs::file_size(file) / 2);
    CString error;
    ASSERT_TRUE(doc.LoadAudioFile(trackPath, error)) << WideToUtf8(error.GetString());
    const size_t readFrames = doc.Track().FrameCount();

    const std::wstring out = W(temp / "music" / "cut master");
    Confirm(out, ExportWav);
    controller->StartExport();
    ASSERT_TRUE(WaitForResult());

    wchar_t seconds[32];
    std::swprintf(seconds, 32, L"%.1f", readFrames / 48000.0);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{
                              L"Processed audio written to:\n" + out +
                              L".wav\n\nThe track's file ended early: read " + seconds +
                              L" s; the file does not state how long the track was. The master "
                              L"holds only what was read."});
    EXPECT_EQ(boxes[0].flags & MB_ICONWARNING, MB_ICONWARNING) << "a partial success";
}

// The folder flush is made to fail only while the export runs. The file and result are kept, and
// the box adds the system's error for the path.
TEST_F(ExportControllerTest, AMasterInPlaceWhoseFolderFlushFailedIsWrittenAndSaidSo)
{
    LoadTrack("take.wav", 1.0, 48000);
    const std::wstring out = W(temp / "music" / "master");
    Confirm(out, ExportWav);
    {
        const FolderFlushFailure flush;
        controller->StartExport();
        ASSERT_TRUE(WaitForResult());
    }
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{
                              L"Processed audio written to:\n" + out +
                              L".wav\n\nThe file was written, but the system could not confirm "
                              L"it is on the disk: " +
                              out + L".wav: Input/output error."});
    EXPECT_EQ(boxes[0].flags & MB_ICONWARNING, MB_ICONWARNING);
    EXPECT_FALSE(doc.output.samples.empty()) << "the export succeeded";
    EXPECT_NEAR(double(ReadAudioFile(out + L".wav").FrameCount()), 48000.0, 48.0);
}

// Rate rows are 0 Optimal, 1 Source, 2 44100, 3 48000 and 4 96000. The file gets the resolved
// rate, MP3 capped at 48000, while doc.output stays at the internal 48000 in each case.
TEST_F(ExportControllerTest, ChosenRatesAndFormatsReachTheFile)
{
    LoadTrack("take.wav");
    struct Case
    {
        const char* name;
        int format;
        int rateIndex; // 0 Optimal, 1 Source, 2 44100, 3 48000, 4 96000
        int expectedRate;
    };
    const Case cases[] = {
        {"a", ExportWav, 1, 44100}, {"b", ExportFlac, 0, 48000}, {"c", ExportOgg, 2, 44100},
        {"d", ExportWav, 4, 96000}, {"e", ExportMp3, 4, 48000},  {"f", ExportMp3, 3, 48000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::wstring base = W(temp / "music" / c.name);
        Confirm(base, c.format, c.rateIndex);
        controller->StartExport();
        ASSERT_TRUE(WaitForResult());
        const std::wstring path = EnsureExportExtension(base, c.format);
        const AudioBuffer written = ReadAudioFile(path);
        EXPECT_EQ(written.sampleRate, c.expectedRate);
        EXPECT_NEAR(double(written.FrameCount()), double(c.expectedRate), 0.02 * c.expectedRate);
        EXPECT_EQ(doc.output.sampleRate, 48000);
    }
    // Six "written" boxes plus the 48 kHz notice that case "e" raises before its export starts.
    EXPECT_EQ(boxes.size(), std::size(cases) + 1) << "MP3 at 96 kHz is told of first";
}

// Each refusal shows one box, leaves the pages as they were and never starts a worker thread, so
// exportWorker is not joinable. The mask value 0 means the box has neither the error nor the
// information icon.
TEST_F(ExportControllerTest, RefusalsStartNothing)
{
    auto expectIdle = [&](const std::wstring& text, UINT icon)
    {
        ASSERT_EQ(BoxTexts(), std::vector<std::wstring>{text});
        EXPECT_EQ(boxes[0].flags & (MB_ICONERROR | MB_ICONINFORMATION), icon);
        EXPECT_FALSE(controller->IsBusy());
        EXPECT_FALSE(ProcessingShown());
        EXPECT_FALSE(controller->exportWorker.joinable());
        boxes.clear();
        drives.clear();
    };

    controller->StartExport();
    expectIdle(L"Import a WAV file before processing.", 0);

    LoadTrack("take.wav");
    doc.settings.referenceProfileFileName = "Missing.prs";
    controller->StartExport();
    expectIdle(L"Reference profile is not configured or could not be found.", 0);
    doc.settings.referenceProfileFileName = "";
    controller->StartExport();
    expectIdle(L"Reference profile is not configured or could not be found.", 0);

    WriteFileBytes(temp / "program" / "profiles" / "Broken.prs", "not a profile");
    doc.settings.referenceProfileFileName = "Broken.prs";
    controller->StartExport();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].flags & MB_ICONERROR, MB_ICONERROR) << WideToUtf8(boxes[0].text);
    EXPECT_FALSE(controller->IsBusy());
    boxes.clear();
    doc.settings.referenceProfileFileName = "Balanced.prs";

    drives.push_back([](HWND h) { Command(h, IDCANCEL); });
    controller->StartExport();
    EXPECT_TRUE(boxes.empty()) << "a cancelled dialog says nothing";
    EXPECT_FALSE(controller->IsBusy());

    Confirm(L"", ExportWav);
    controller->StartExport();
    expectIdle(L"Choose an output file.", 0);

    // The stem gets ".wav" added by the format, naming the imported file itself.
    const std::wstring stem = RemoveKnownAudioExtension(trackPath);
    Confirm(stem, ExportWav);
    controller->StartExport();
    expectIdle(L"Choose an output file other than the imported track.", 0);
    // "." and ".." resolve back to the track, so the comparison is on the resolved path, not the
    // text.
    Confirm(W(temp / "music" / "." / ".." / "music" / "take"), ExportWav);
    controller->StartExport();
    expectIdle(L"Choose an output file other than the imported track.", 0);
    EXPECT_EQ(ReadAudioFile(trackPath).FrameCount(), 44100u) << "the imported track is intact";

    const fs::path existing = temp / "music" / "existing.wav";
    WriteFileBytes(existing, "keep me");
    // Emptied so the check at the end can show that answering No to an overwrite stores no path.
    LastExportSettings::Current().outputPath.clear();
    answers = {IDNO};
    Confirm(W(temp / "music" / "existing"), ExportWav);
    controller->StartExport();
    expectIdle(L"That file already exists.\n\nOverwrite it?", 0);
    EXPECT_EQ(ReadFileBytes(existing), "keep me");
    EXPECT_TRUE(LastExportSettings::Current().outputPath.empty())
        << "a refused overwrite remembers nothing";
}

// The question is Yes/No with the question icon and No as default. Yes goes on to export, so two
// boxes. A remembered Overwrite later replaces an existing FLAC with only the "written" box.
TEST_F(ExportControllerTest, OverwriteQuestionAndRememberedOverwrite)
{
    LoadTrack("take.wav");
    const fs::path existing = temp / "music" / "existing.wav";
    WriteFileBytes(existing, "old");
    answers = {IDYES};
    Confirm(W(temp / "music" / "existing"), ExportWav);
    controller->StartExport();
    ASSERT_TRUE(WaitForResult());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].flags & (MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2),
              MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_EQ(ReadAudioFile(W(existing)).sampleRate, 48000);

    boxes.clear();
    Confirm(W(temp / "music" / "existing"), ExportFlac, -1,
            [](HWND h) { ::SendMessageW(::GetDlgItem(h, 1005), BM_SETCHECK, 1, 0); });
    controller->StartExport();
    ASSERT_TRUE(WaitForResult());
    // The earlier FLAC export used the file name, so it is rewritten to make sure a file exists
    // for the silent replace.
    WriteFileBytes(temp / "music" / "existing.flac", "old");
    Confirm(W(temp / "music" / "existing"), ExportFlac);
    boxes.clear();
    controller->StartExport();
    ASSERT_TRUE(WaitForResult());
    ASSERT_EQ(boxes.size(), 1u) << "a remembered Overwrite replaces silently";
    EXPECT_EQ(ReadAudioFile(W(temp / "music" / "existing.flac")).sampleRate, 48000);
}

// Eight seconds gives the cancel time to land. The count taken before the start lets the wait see
// a result that is posted quickly.
TEST_F(ExportControllerTest, CancelEndsQuietlyAndAFailureIsShown)
{
    LoadTrack("long.wav", 8.0);
    Confirm(W(temp / "music" / "cancelled"), ExportWav);
    const int before = finished;
    controller->StartExport();
    ASSERT_TRUE(controller->IsBusy());
    controller->CancelExport();
    EXPECT_EQ(processing.cancelText, L"Cancelling...");
    EXPECT_EQ(transport.processLabel, L"Cancelling...");
    EXPECT_TRUE(ProcessingShown());
    EXPECT_TRUE(RenderWindowToPng(view.GetSafeHwnd(), std::string(BRVL_TEST_OUTPUT_DIR) +
                                                          "/export_processing_cancelling.png"));
    controller->CancelExport(); // a second request changes nothing
    EXPECT_EQ(processing.cancelText, L"Cancelling...");
    ASSERT_TRUE(WaitForResult(before));
    EXPECT_TRUE(boxes.empty()) << "a cancelled export says nothing";
    EXPECT_FALSE(fs::exists(temp / "music" / "cancelled.wav"));
    EXPECT_TRUE(doc.output.samples.empty());
    EXPECT_EQ(processing.cancelText, L"Cancel");
    EXPECT_EQ(processing.title, L"Processing");
    EXPECT_EQ(transport.processLabel, L"Process");
    EXPECT_FALSE(ProcessingShown());
    controller->CancelExport(); // idle: nothing
    EXPECT_EQ(transport.processLabel, L"Process");

    // A plain file used as a folder makes the write fail. The failure box carries the error icon
    // and doc.output stays empty.
    WriteFileBytes(temp / "music" / "blocker", "x");
    Confirm(W(temp / "music" / "blocker" / "out"), ExportWav);
    controller->StartExport();
    ASSERT_TRUE(WaitForResult());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(L"Processing failed:\n", 0), 0u);
    EXPECT_EQ(boxes[0].flags & MB_ICONERROR, MB_ICONERROR);
    EXPECT_TRUE(doc.output.samples.empty()) << "a failed export leaves the document";
}

TEST_F(ExportControllerTest, AStartThatCannotRunEndsIdle)
{
    LoadTrack("take.wav");
    // Thread creation throws as a system without free threads would. The controller must show an
    // error and go back to idle, and nothing may be posted later.
    controller->startThread = [](std::function<void()>) -> std::thread
    { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); };
    Confirm(W(temp / "music" / "nothread"), ExportWav);
    controller->StartExport();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].flags & MB_ICONERROR, MB_ICONERROR);
    EXPECT_FALSE(controller->IsBusy());
    EXPECT_FALSE(ProcessingShown());
    EXPECT_EQ(transport.processLabel, L"Process");
    PumpPendingMessages();
    EXPECT_EQ(finished, 0);

    // An output whose existence cannot be tested (a loop of links).
    boxes.clear();
    // The link points to itself, so resolving it fails, and the controller cannot tell whether the
    // output exists. It refuses with an error box.
    fs::create_symlink(temp / "music" / "loop.wav", temp / "music" / "loop.wav");
    Confirm(W(temp / "music" / "loop"), ExportWav);
    controller->StartExport();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].flags & MB_ICONERROR, MB_ICONERROR);
    EXPECT_FALSE(controller->IsBusy());
}

// A long track would be copied for seconds before the dialog showed; the job
// holds the document's own buffer instead, as the preview renders do.
TEST_F(ExportControllerTest, TheJobSharesTheDocumentsTrackInsteadOfCopyingIt)
{
    // The use count is read as the worker starts: 2 means the job holds the document's own buffer.
    // After the job ends, 1 shows it let go.
    LoadTrack("take.wav");
    long holders = 0;
    controller->startThread = [&](std::function<void()> body)
    {
        holders = doc.SharedTrack().use_count();
        return std::thread(std::move(body));
    };
    Confirm(W(temp / "music" / "shared"), ExportWav);
    controller->StartExport();
    ASSERT_TRUE(WaitForResult());
    EXPECT_EQ(holders, 2) << "the document and the export job, one buffer";
    EXPECT_EQ(doc.SharedTrack().use_count(), 1) << "the finished job let go of it";
    EXPECT_TRUE(fs::exists(temp / "music" / "shared.wav"));
}

// A new track is loaded while the first is still exporting. The written file is still reported,
// but its result must not replace the new track's output or switch the monitor.
TEST_F(ExportControllerTest, AnImportDuringTheExportKeepsTheNewTrack)
{
    LoadTrack("first.wav", 4.0);
    Confirm(W(temp / "music" / "first_out"), ExportWav);
    const int before = finished;
    controller->StartExport();
    LoadTrack("second.wav", 0.5);
    ASSERT_TRUE(WaitForResult(before));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(L"Processed audio written to:\n", 0), 0u)
        << "the written file is still reported";
    EXPECT_TRUE(doc.output.samples.empty()) << "the old track's result is not stored";
    EXPECT_TRUE(monitor.monitorUnprocessed) << "the monitor is not switched";
    EXPECT_TRUE(fs::exists(temp / "music" / "first_out.wav"));
}

// "100%" sets 1.0 and "0%" sets 0.0. Empty percent text leaves 0.0. Null records are ignored, yet
// a null finished record still ends the busy state without a box.
TEST_F(ExportControllerTest, ProgressTextsDriveTheProcessingPage)
{
    controller->ShowBusyState();
    EXPECT_TRUE(ProcessingShown());
    controller->OnExportProgress(new ExportProgress{L"Stage 2", L"100%"});
    EXPECT_EQ(processing.progress, 1.0);
    EXPECT_EQ(processing.statusText, L"Stage 2");
    controller->OnExportProgress(new ExportProgress{L"Start", L"0%"});
    EXPECT_EQ(processing.progress, 0.0);
    controller->OnExportProgress(new ExportProgress{L"x", L""});
    EXPECT_EQ(processing.progress, 0.0);
    controller->OnExportProgress(nullptr);
    controller->OnExportFinished(nullptr, &doc);
    EXPECT_FALSE(ProcessingShown());
    EXPECT_TRUE(boxes.empty());
}

// A mono recording with a DC offset on one channel: the side holds the offset
// alone, and neither the export, nor the master it writes, nor a preview of
// the whole track may make it into programme.
TEST(ExportOfAMonoTrack, TheFileTheMasterAndThePreviewAllKeepItMono)
{
    constexpr int kTrackRate = 48000;
    constexpr double kSeconds = 8.0;
    // The same mono programme goes on both channels, with 0.002 added to one, so the only
    // difference between the channels is that constant offset.
    const std::vector<double> mono = MonoProgramme(kTrackRate, kSeconds, 41);
    std::vector<double> offset = mono;
    for (double& value : offset)
    {
        value += 0.002;
    }
    const AudioBuffer track = InterleaveStereo(offset, mono, kTrackRate);
    const ReferenceProfile profile = BuildSyntheticDefaultProfile();

    TempDir dir;
    ExportJob job;
    job.audio = std::make_shared<const AudioBuffer>(track);
    job.profile = profile;
    job.outputPath = W(dir / "mono.wav");
    job.format = ExportWav;
    const AudioBuffer master = RunExportPhases(job, [](double, const char*) {}).audio;
    const AudioBuffer file = ReadAudioFile(job.outputPath);
    ASSERT_EQ(file.samples.size(), master.samples.size());
    double largestDifference = 0.0;
    for (std::size_t i = 0; i < file.samples.size(); ++i)
    {
        largestDifference =
            std::max(largestDifference, std::abs(file.samples[i] - master.samples[i]));
    }
    // A 24-bit code step is 2^-23, about 1.2e-7. The file may differ from the master by rounding
    // but by no more than 1e-6.
    EXPECT_LT(largestDifference, 1e-6) << "the file is the master at 24 bits";

    // Cleared before so the preview is computed from this track, and after so no later test reuses
    // it.
    PreviewCache::Instance().Clear();
    EngineRequest previewRequest = PreviewRunRequest(EngineRequest{});
    const AudioBuffer preview =
        ProcessPreviewRange(track, 0.0, kSeconds, previewRequest, &profile, ProcessorChain()).audio;
    PreviewCache::Instance().Clear();

    // Half a second is skipped before measuring, for the start of each render.
    const std::size_t skip = kTrackRate / 2;
    const MidSideLevels masterLevels = MeasureMidSide(master, skip);
    for (const auto& [name, audio] :
         {std::pair{"file", &file}, {"master", &master}, {"preview", &preview}})
    {
        const MidSideLevels levels = MeasureMidSide(*audio, skip);
        // The side must sit more than 40 dB below the mid, and the mid must stay within 1 dB of
        // the master's, so the offset was not turned into programme.
        EXPECT_LT(levels.sideDb, levels.midDb - 40.0) << name;
        EXPECT_NEAR(levels.midDb, masterLevels.midDb, 1.0) << name;
    }
}

} // namespace
