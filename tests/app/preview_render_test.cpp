// The preview half of the processing controller: its cache key, the start
// refusals, renders through the real posted queue with the transport readout
// and the strip's overlay, and results that arrive after the setup changed.

#include "app/brimvale_doc.h"
#include "app/processing_controller.h"
#include "base/unicode_text.h"
#include "controls/waveform/waveform_strip_wnd.h"
#include "engine/profiles/reference_profile.h"
#include "engine/profiles/synthetic_profile.h"
#include "engine/runs/preview_cache.h"
#include "pages/transport_surface_viewport_wnd.h"
#include "platform/win32/shell_folders.h"
#include "platform/win32/window_picture.h"
#include "tests/platform/scripted_modal_test.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/signals.h"
#include "tests/support/special_values.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr const wchar_t* kEmptyRange =
    L"Select a non-empty preview range before monitoring output.";

// The controller in a view-like window with the real waveform strip and
// transport page; posted records go to the controller as the view's handlers
// hand them on, and the factory profile lives in a temporary program folder.
class PreviewRenderTest : public ScriptedModalTest
{
protected:
    PreviewRenderTest()
        : home("HOME", (temp / "home").string()),
          config("XDG_CONFIG_HOME", (temp / "config").string())
    {
        // temp must stay declared before home and config, since their initialisers read its path
        // and members are built in declaration order.
        fs::create_directories(temp / "program" / "profiles");
        fs::create_directories(temp / "config");
        // The controller looks for profiles under this program folder, so "Balanced.prs" resolves
        // inside the temporary tree; the destructor resets the folder to an empty path.
        brvl::win32::SetModuleFolderForTests(temp / "program");
        // The factory profile is written as Balanced.prs; the refusal test later names it again
        // and deletes it to show a profile removed between two plays.
        ReferenceProfile profile = BuildSyntheticDefaultProfile();
        profile.name = "Balanced";
        WriteReferenceProfile(FsPathToWide(BalancedPath()), profile);
        // The preview cache is one instance for the whole process, so it is cleared here and in
        // the destructor to keep checkpoints from leaking between tests.
        PreviewCache::Instance().Clear();

        // Progress handler: records the posted fraction, hands the record to the controller, then
        // samples the strip so each entry of overlayShown pairs with the same entry of fractions.
        view.On(WMU_PREVIEW_PROGRESS,
                [this](WPARAM, LPARAM lParam) -> std::optional<LRESULT>
                {
                    // Unlike the worker test's handler, this one does not wrap the record in an
                    // owner; it only passes the pointer on to the controller.
                    auto* progress = reinterpret_cast<PreviewProgress*>(lParam);
                    fractions.push_back(progress->fraction);
                    controller->OnPreviewProgress(progress);
                    overlayShown.push_back(strip.progressActive ? strip.progressFraction : -1.0);
                    return 0;
                });
        view.On(WMU_PREVIEW_FINISHED,
                [this](WPARAM, LPARAM lParam) -> std::optional<LRESULT>
                {
                    ++finished;
                    // The outcome is kept for the test to inspect; afterFinished then runs while
                    // the result is still being handled, so a test can read state at that moment.
                    outcome = controller->OnPreviewFinished(
                        reinterpret_cast<PreviewResult*>(lParam), &doc);
                    if (afterFinished)
                    {
                        afterFinished();
                    }
                    return 0;
                });
        // The strip takes the top 130 pixels and the transport page the remaining 70, matching the
        // screenshots the render test saves.
        view.CreateTopLevel({0, 0, 800, 200});
        strip.Create(&view, RECT{0, 0, 800, 130}, 1001);
        transport.Create(&view, RECT{0, 130, 800, 200});
        // The track is 3 s of stereo pink noise at 44.1 kHz, so ranges past 3 s lie outside it.
        doc.SetTrack(StereoPinkNoise(44100, 3.0, 0.1, 9));
        strip.SetPeaks(doc.Track());
        strip.SetViewRange(0.5, 2.0, false);

        controller = std::make_unique<ProcessingController>();
        controller->document = &doc;
        controller->transportPage = &transport;
        controller->waveformStrip = &strip;
        controller->viewWindow = view.GetSafeHwnd();
        Settle();
    }

    ~PreviewRenderTest() override
    {
        // The controller is reset inside the body so it ends before the module folder override is
        // removed and the cache is cleared.
        controller.reset();
        brvl::win32::SetModuleFolderForTests({});
        PreviewCache::Instance().Clear();
    }

    fs::path BalancedPath() const { return temp / "program" / "profiles" / "Balanced.prs"; }

    // Pressing play over this range, as the view does.
    int Play(double start, double end) { return controller->StartPreview(doc.Track(), start, end); }

    // Pumps until a result arrives after `before` results were handled.
    bool WaitForResult(int before)
    {
        // The 60-second cap makes a missing post fail the wait instead of hanging the test.
        return session->PumpUntil([&] { return finished > before; }, std::chrono::seconds(60));
    }

    // Plays, expects a render, and waits for its result.
    void Render(double start, double end)
    {
        // `before` is read before Play, so only a result handled after this start counts.
        const int before = finished;
        // In these tests Play returns 0 for a refusal, 1 for playing the cached preview and 2 for
        // a started render.
        ASSERT_EQ(Play(start, end), 2);
        ASSERT_TRUE(WaitForResult(before)) << "no result was posted";
    }

    bool RenderShown() const
    {
        // The running display as the tests expect it: a BUFFER caption with "Preview..." on the
        // transport page and the strip's progress overlay, all of which IdleShown requires to be
        // gone.
        return transport.showStatus && transport.statusCaption == L"BUFFER" &&
               transport.statusText == L"Preview..." && strip.progressActive;
    }
    bool IdleShown() const
    {
        return !transport.showStatus && transport.statusCaption.empty() &&
               transport.statusText.empty() && !strip.progressActive;
    }

    // Worker threads that wait for the controller's shutdown before they
    // render, so that the render certainly meets the stop.
    void HoldRendersUntilShutdown()
    {
        ProcessingController* owner = controller.get();
        // A raw pointer is captured because the lambda is stored inside the controller itself; the
        // thread spins on its closing flag, so a test using this must call Shutdown or the render
        // body never begins.
        controller->startThread = [owner](std::function<void()> body)
        {
            return std::thread(
                [owner, body]
                {
                    while (!owner->closing.load())
                    {
                        std::this_thread::yield();
                    }
                    body();
                });
        };
    }

    TempDir temp;
    ScopedEnvironment home;
    ScopedEnvironment config;
    CBrimvaleDoc doc;
    RecordingWnd view{"view", log};
    CWaveformStripWnd strip;
    CTransportSurfaceViewportWnd transport;
    std::unique_ptr<ProcessingController> controller;
    int finished = 0;
    PreviewFinishOutcome outcome;
    std::function<void()> afterFinished;
    std::vector<double> fractions;
    std::vector<double> overlayShown; // the strip's fraction after each progress, -1 when hidden
};

TEST_F(PreviewRenderTest, TheCacheMatchesOnlyWhenEveryPartOfItsKeyDoes)
{
    // One enabled add-on with two parameters and one disabled add-on without any give the
    // per-entry and per-parameter cases something to change.
    doc.settings.addons = {ChainEntry{"air_shelf", true, {{"gain", 1.5}, {"freq", 9000.0}}},
                           ChainEntry{"width", false, {}}};
    const MasteringSettings base = doc.settings;
    const std::uint64_t baseRevision = doc.profileRevision;
    // prime puts the document and the cached copy back into an identical state, so each case
    // starts from a full match and changes exactly one part of the key.
    auto prime = [&]
    {
        controller->document = &doc;
        doc.settings = base;
        doc.profileRevision = baseRevision;
        doc.pendingPreviewScope = PreviewClean;
        controller->previewBuffer = AudioBuffer{};
        controller->previewBuffer.sampleRate = 48000;
        // Four samples at a nonzero rate count as usable cached audio; the one-sample case shows
        // that a single sample does not.
        controller->previewBuffer.samples = {0.1, 0.2, 0.3, 0.4};
        controller->previewValid = true;
        controller->previewSettings = base;
        controller->previewProfileRevision = baseRevision;
        controller->previewRangeStart = 1.0;
        controller->previewRangeEnd = 3.0;
    };
    MasteringSettings& s = doc.settings;
    struct Case
    {
        const char* name;
        std::function<void()> change;
        double start;
        double end;
        bool needs;
    };
    // The range cases show a tolerance on the ends: shifts of 0.00005 s still match and shifts of
    // 0.0002 s do not, so a cut-off lies between the two.
    const Case cases[] = {
        {"everything matches", [] {}, 1.0, 3.0, false},
        {"start 0.00005 s later", [] {}, 1.00005, 3.0, false},
        {"end 0.00005 s earlier", [] {}, 1.0, 2.99995, false},
        {"start 0.0002 s later", [] {}, 1.0002, 3.0, true},
        {"end 0.0002 s later", [] {}, 1.0, 3.0002, true},
        {"a NaN start", [] {}, kNaN, 3.0, true},
        {"no document", [&] { controller->document = nullptr; }, 1.0, 3.0, true},
        {"a pending change", [&] { doc.pendingPreviewScope = PreviewOutputOnly; }, 1.0, 3.0, true},
        {"cached audio without a rate", [&] { controller->previewBuffer.sampleRate = 0; }, 1.0, 3.0,
         true},
        {"cached audio of one sample", [&] { controller->previewBuffer.samples.resize(1); }, 1.0,
         3.0, true},
        {"a cache marked invalid", [&] { controller->previewValid = false; }, 1.0, 3.0, true},
        {"a new profile revision, settings identical", [&] { ++doc.profileRevision; }, 1.0, 3.0,
         true},
        {"version", [&] { s.version = 2; }, 1.0, 3.0, true},
        {"profile name, byte-exact", [&] { s.referenceProfileFileName = "balanced.prs"; }, 1.0, 3.0,
         true},
        {"factory flag", [&] { s.referenceProfileIsFactory = false; }, 1.0, 3.0, true},
        {"a stored match setting", [&] { s.match.stage3MacroStrength = 0.1; }, 1.0, 3.0, true},
        {"an analysis setting", [&] { s.match.toneReserved = 0.04; }, 1.0, 3.0, true},
        {"one add-on more",
         [&] {
             // The add-on list is compared by length as well as by entries, so appending even a
             // copy of an existing entry breaks the match.
             s.addons.push_back({"width", true, {}});
         },
         1.0, 3.0, true},
        {"add-on id", [&] { s.addons[0].id = "Air_Shelf"; }, 1.0, 3.0, true},
        {"add-on enabled", [&] { s.addons[1].enabled = true; }, 1.0, 3.0, true},
        {"parameter count", [&] { s.addons[0].parameters.pop_back(); }, 1.0, 3.0, true},
        {"parameter id", [&] { s.addons[0].parameters[1].id = "frequency"; }, 1.0, 3.0, true},
        {"parameter value", [&] { s.addons[0].parameters[0].value = 1.5000001; }, 1.0, 3.0, true},
        {"a NaN parameter on both sides",
         [&]
         {
             // NaN compares unequal even to itself, so a NaN parameter on both sides still counts
             // as a change.
             s.addons[0].parameters[0].value = kNaN;
             controller->previewSettings.addons[0].parameters[0].value = kNaN;
         },
         1.0, 3.0, true},
        {"equal values reached another way",
         [&]
         {
             // 0.25 + 0.5 gives exactly 0.75, and 3.0 / 2.0 and 9e3 give exactly 1.5 and 9000.0;
             // reserve changes only capacity, so this case expects values reached another way to
             // match.
             s.match.stage2Strength = 0.25;
             s.match.stage2Strength += 0.5;
             s.addons.reserve(32);
             s.addons[0].parameters = {{"gain", 3.0 / 2.0}, {"freq", 9e3}};
         },
         1.0, 3.0, false},
    };
    // Each case starts from a fresh prime, so no change carries into the next case.
    for (const Case& c : cases)
    {
        prime();
        c.change();
        EXPECT_EQ(controller->NeedsPreviewRender(c.start, c.end), c.needs) << c.name;
    }
}

TEST_F(PreviewRenderTest, RefusalsStartNothing)
{
    struct Case
    {
        const char* name;
        std::function<void()> setup;
        double start;
        double end;
        std::wstring text; // empty: checked by its prefix below
        UINT icon;
    };
    // The original track is kept so each case can restore it after a setup that replaces it.
    const AudioBuffer track = doc.Track();
    // A file of bytes that do not form a profile, for the corrupt-profile case, which expects a
    // load failure with an error icon.
    WriteFileBytes(temp / "program" / "profiles" / "Broken.prs", "not a profile");
    const Case cases[] = {
        {"an empty track", [&] { doc.SetTrack(AudioBuffer{}); }, 0.0, 1.0, kEmptyRange, 0},
        {"a track without a rate",
         [&]
         {
             AudioBuffer rateless = track;
             rateless.sampleRate = 0;
             doc.SetTrack(rateless);
         },
         0.0, 1.0, kEmptyRange, 0},
        {"start after end", [] {}, 2.0, 1.0, kEmptyRange, 0},
        {"a NaN start", [] {}, kNaN, 1.0, kEmptyRange, 0},
        {"a range past the track", [] {}, 5.0, 7.0, kEmptyRange, 0},
        {"a missing profile", [&] { doc.settings.referenceProfileFileName = "Missing.prs"; }, 0.0,
         1.0, L"Reference profile is not configured or could not be found.", 0},
        {"no profile named", [&] { doc.settings.referenceProfileFileName = ""; }, 0.0, 1.0,
         L"Reference profile is not configured or could not be found.", 0},
        {"a corrupt profile", [&] { doc.settings.referenceProfileFileName = "Broken.prs"; }, 0.0,
         1.0, L"", MB_ICONERROR},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The track and profile name are restored before every case because several setups replace
        // them.
        doc.SetTrack(track);
        doc.settings.referenceProfileFileName = "Balanced.prs";
        boxes.clear();
        c.setup();
        EXPECT_EQ(Play(c.start, c.end), 0);
        // Every refusal shows exactly one message box and starts nothing.
        ASSERT_EQ(boxes.size(), 1u);
        if (c.text.empty())
        {
            EXPECT_EQ(boxes[0].text.rfind(L"Failed to load reference profile", 0), 0u)
                << WideToUtf8(boxes[0].text);
        }
        else
        {
            EXPECT_EQ(boxes[0].text, c.text);
        }
        // Only the two icon bits are compared: the range and missing-profile refusals carry
        // neither, and the corrupt profile carries the error icon.
        EXPECT_EQ(boxes[0].flags & (MB_ICONERROR | MB_ICONINFORMATION), c.icon);
        EXPECT_FALSE(controller->IsPreviewRunning());
        EXPECT_FALSE(controller->previewWorker.joinable());
        EXPECT_TRUE(IdleShown());
    }
    // Pumping here shows that no refused start posted a result.
    PumpPendingMessages();
    EXPECT_EQ(finished, 0);

    // A profile deleted between two plays.
    doc.SetTrack(track);
    doc.settings.referenceProfileFileName = "Balanced.prs";
    boxes.clear();
    Render(0.5, 1.5);
    ASSERT_TRUE(outcome.success) << WideToUtf8(outcome.errorText);
    // The cache has been filled; raising the scope to stage 4 afterwards makes it stale, so the
    // next play must load the profile again and is refused.
    fs::remove(BalancedPath());
    doc.RaisePreviewScope(PreviewStage4);
    EXPECT_EQ(Play(0.5, 1.5), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{
                              L"Reference profile is not configured or could not be found."});
    // The refusal does not clear the cache, so the last render stays cached.
    EXPECT_TRUE(controller->previewValid) << "the last preview stays cached";
}

TEST_F(PreviewRenderTest, ARenderShowsOnThePagesAndFillsTheCache)
{
    ASSERT_EQ(Play(0.5, 2.0), 2);
    EXPECT_TRUE(controller->IsPreviewRunning());
    EXPECT_TRUE(RenderShown());
    EXPECT_EQ(strip.progressText, L"Processing");
    EXPECT_TRUE(RenderWindowToPng(view.GetSafeHwnd(),
                                  std::string(BRVL_TEST_OUTPUT_DIR) + "/preview_rendering.png"));
    // While a render runs, Play returns 2 for the same range and for another range alike, but no
    // second render starts: only one result arrives below.
    EXPECT_EQ(Play(0.5, 2.0), 2) << "a render is running";
    EXPECT_EQ(Play(0.0, 1.0), 2) << "and it is not queued behind";

    ASSERT_TRUE(WaitForResult(0));
    EXPECT_TRUE(outcome.success) << WideToUtf8(outcome.errorText);
    EXPECT_TRUE(outcome.errorText.empty());
    EXPECT_FALSE(controller->IsPreviewRunning());
    EXPECT_TRUE(IdleShown());
    EXPECT_TRUE(controller->previewValid);
    // The second Play asked for 0.0 to 1.0; the key still holds the range the running render
    // started with.
    EXPECT_EQ(controller->previewRangeStart, 0.5) << "the render kept the key it started with";
    EXPECT_EQ(controller->previewRangeEnd, 2.0);
    // The preview comes back at 48 kHz from a 44.1 kHz track: 1.5 s × 48000 gives 72000 frames.
    EXPECT_EQ(controller->previewBuffer.sampleRate, 48000);
    EXPECT_EQ(controller->previewBuffer.FrameCount(), 72000u);
    EXPECT_FALSE(controller->previewBuffer.stageMetrics.empty());
    EXPECT_EQ(doc.pendingPreviewScope, PreviewClean);
    ASSERT_FALSE(fractions.empty());
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_EQ(fractions.back(), 1.0);
    // Equal vectors mean the overlay was shown with the posted fraction after every progress
    // record, including the final 1.0.
    EXPECT_EQ(overlayShown, fractions) << "each progress moved the strip's overlay";
    EXPECT_TRUE(RenderWindowToPng(view.GetSafeHwnd(),
                                  std::string(BRVL_TEST_OUTPUT_DIR) + "/preview_rendered.png"));

    PumpPendingMessages();
    EXPECT_EQ(finished, 1) << "the refused second render never ran";
    EXPECT_TRUE(boxes.empty());

    // Playing again with nothing changed plays the cache, without any display.
    fractions.clear();
    // Both plays fall within the range tolerance and the setup is unchanged, so the cache is
    // played: no worker, no progress posts and no display.
    EXPECT_EQ(Play(0.5, 2.0), 1);
    EXPECT_EQ(Play(0.50005, 2.0), 1);
    EXPECT_TRUE(IdleShown());
    EXPECT_FALSE(controller->previewWorker.joinable());
    PumpPendingMessages();
    EXPECT_TRUE(fractions.empty());
    EXPECT_EQ(Play(0.5002, 2.0), 2) << "a range moved beyond the tolerance renders";
    ASSERT_TRUE(WaitForResult(1));
    EXPECT_EQ(controller->previewRangeStart, 0.5002);
}

// Pressing play copies no track: the renders read the document's own. A track
// put in its stead while a render runs (an import) leaves what that render
// reads as it was, and the next render reads the new one; a source other than
// the document's track is copied as it is.
TEST_F(PreviewRenderTest, ARenderReadsTheTrackItStartedWithAndNoCopyOfIt)
{
    // For the document's own track, PreviewTrack returns the document's shared pointer itself
    // rather than a copy.
    EXPECT_EQ(controller->PreviewTrack(doc.Track()), doc.SharedTrack()) << "the track was copied";
    Render(0.5, 1.5);
    ASSERT_TRUE(outcome.success);
    const std::vector<double> rendered = controller->previewBuffer.samples;

    // The next render's thread waits until the track was replaced.
    std::promise<void> replaced;
    const std::shared_future<void> trackReplaced = replaced.get_future().share();
    // The existing thread starter is wrapped, so the render body is held until the track has been
    // swapped.
    const auto startThread = controller->startThread;
    controller->startThread = [startThread, trackReplaced](std::function<void()> body)
    {
        return startThread(
            [trackReplaced, body = std::move(body)]
            {
                trackReplaced.wait();
                body();
            });
    };
    // The cache is cleared and the scope raised from the start, so the held render recomputes
    // everything from the track it captured.
    PreviewCache::Instance().Clear();
    doc.RaisePreviewScope(PreviewFromStart);
    ASSERT_EQ(Play(0.5, 1.5), 2);
    const AudioBuffer other = StereoPinkNoise(44100, 3.0, 0.1, 10);
    doc.SetTrack(other);
    ++doc.trackLoadCount;
    replaced.set_value();
    ASSERT_TRUE(WaitForResult(1));
    ASSERT_TRUE(outcome.success);
    // Identical samples show the held render read the track it had when Play was called, not the
    // replacement.
    EXPECT_EQ(controller->previewBuffer.samples, rendered)
        << "the render read the track put in its stead";

    doc.RaisePreviewScope(PreviewFromStart);
    Render(0.5, 1.5);
    ASSERT_TRUE(outcome.success);
    // A fresh play after the swap reads the new track, so its output differs.
    EXPECT_NE(controller->previewBuffer.samples, rendered) << "the new track was not rendered";

    const AudioBuffer elsewhere = StereoPinkNoise(44100, 1.0, 0.1, 3);
    // A buffer that is not the document's track comes back with the same samples.
    EXPECT_EQ(controller->PreviewTrack(elsewhere)->samples, elsewhere.samples);
}

// A change committed while a render runs is still pending after its result,
// and the next play renders again from the point it changed.
TEST_F(PreviewRenderTest, AChangeDuringTheRenderIsStillPendingAfterIt)
{
    Render(0.5, 2.0);
    ASSERT_EQ(doc.pendingPreviewScope, PreviewClean);

    doc.RaisePreviewScope(PreviewStage4);
    ASSERT_EQ(Play(0.5, 2.0), 2);
    // The worker may post meanwhile; the records wait in the queue.
    ASSERT_TRUE(doc.CommitCanonicalControl("stage3", "strength", 0.3, PreviewStage3));
    ASSERT_TRUE(WaitForResult(1));
    ASSERT_TRUE(outcome.success);
    // The commit lowered the pending scope to stage 3, and the finish left that scope in place.
    EXPECT_EQ(doc.pendingPreviewScope, PreviewStage3);
    EXPECT_TRUE(controller->NeedsPreviewRender(0.5, 2.0));
    EXPECT_NE(controller->previewSettings, doc.settings) << "the cache holds the setup before";

    fractions.clear();
    ASSERT_EQ(Play(0.5, 2.0), 2) << "the commit is heard";
    ASSERT_TRUE(WaitForResult(2));
    // According to these messages, 0.26 marks stage 1 and 0.68 marks stage 3, so the fractions
    // show the render resumed from stage 3.
    EXPECT_EQ(std::count(fractions.begin(), fractions.end(), 0.26), 0)
        << "stage 1 ran again: the render did not resume from stage 3";
    EXPECT_EQ(std::count(fractions.begin(), fractions.end(), 0.68), 1) << "stage 3 did not run";
    EXPECT_EQ(doc.pendingPreviewScope, PreviewClean);
    EXPECT_EQ(Play(0.5, 2.0), 1);

    // A range moved during the render: the next play still renders.
    ASSERT_EQ(Play(0.0, 1.5), 2);
    doc.RaisePreviewScope(PreviewFromStart);
    ASSERT_TRUE(WaitForResult(3));
    EXPECT_EQ(doc.pendingPreviewScope, PreviewFromStart);
    EXPECT_EQ(Play(0.0, 1.5), 2);
    ASSERT_TRUE(WaitForResult(4));
}

// A track imported (or the setup reset) during a render drops its result:
// nothing is cached or played, nothing is said, the render state ends.
TEST_F(PreviewRenderTest, AResultAfterTheCacheWasClearedIsDropped)
{
    ASSERT_EQ(Play(0.5, 1.5), 2);
    doc.SetTrack(StereoPinkNoise(44100, 2.0, 0.1, 77));
    doc.RaisePreviewScope(PreviewFromStart);
    // Clearing the cache while a render runs makes its result stale, so OnPreviewFinished drops it
    // without caching or reporting it.
    controller->ClearPreviewCache();
    ASSERT_TRUE(WaitForResult(0));
    EXPECT_FALSE(outcome.success);
    EXPECT_TRUE(outcome.errorText.empty());
    EXPECT_FALSE(controller->previewValid);
    EXPECT_TRUE(controller->previewBuffer.samples.empty());
    EXPECT_FALSE(controller->IsPreviewRunning());
    EXPECT_TRUE(IdleShown());
    EXPECT_EQ(doc.pendingPreviewScope, PreviewFromStart);

    // A failure of a dropped render is not shown either.
    ASSERT_EQ(Play(1.0, 1.02), 2);
    controller->ClearPreviewCache();
    ASSERT_TRUE(WaitForResult(1));
    EXPECT_FALSE(outcome.success);
    EXPECT_TRUE(outcome.errorText.empty());

    // The next render is kept.
    Render(0.5, 1.5);
    EXPECT_TRUE(outcome.success);
    EXPECT_TRUE(controller->previewValid);
    // A null record returns no success and leaves the cache as it was.
    EXPECT_EQ(controller->OnPreviewFinished(nullptr, &doc).success, false);
    EXPECT_TRUE(controller->previewValid) << "no record changes nothing";
}

TEST_F(PreviewRenderTest, AnEngineFailureKeepsTheCacheAndTheScope)
{
    Render(0.5, 1.5);
    ASSERT_TRUE(outcome.success);
    const std::vector<double> cached = controller->previewBuffer.samples;
    doc.RaisePreviewScope(PreviewStage4);

    // 20 ms is shorter than the analysis size, so the engine refuses the range; the wrapper
    // prefixes its message with "Preview processing failed:".
    Render(1.0, 1.02); // shorter than the analysis size
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.errorText, L"Preview processing failed:\nInput audio too short for FFT size");
    EXPECT_TRUE(IdleShown());
    // A failure keeps the earlier cache, its range key ending at 1.5 and the pending scope, so the
    // next play still renders.
    EXPECT_TRUE(controller->previewValid);
    EXPECT_EQ(controller->previewBuffer.samples, cached);
    EXPECT_EQ(controller->previewRangeEnd, 1.5);
    EXPECT_EQ(doc.pendingPreviewScope, PreviewStage4);

    // One frame of track reaches the engine and fails there the same way.
    AudioBuffer oneFrame = doc.Track();
    // Two stereo samples make one frame; the track is not empty, so the range check lets it
    // through and the engine fails instead.
    oneFrame.samples.resize(2);
    doc.SetTrack(oneFrame);
    Render(0.0, 1.0);
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.errorText.rfind(L"Preview processing failed:\n", 0), 0u)
        << WideToUtf8(outcome.errorText);
    EXPECT_EQ(controller->previewBuffer.samples, cached);
}

TEST_F(PreviewRenderTest, AThreadThatCannotStartLeavesNothingStuck)
{
    // The thread starter throws as a thread creation failure would; Play must show an error box
    // and leave nothing running or posted.
    controller->startThread = [](std::function<void()>) -> std::thread
    { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); };
    EXPECT_EQ(Play(0.5, 1.5), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].flags & MB_ICONERROR, MB_ICONERROR);
    EXPECT_FALSE(controller->IsPreviewRunning());
    EXPECT_TRUE(IdleShown());
    PumpPendingMessages();
    EXPECT_EQ(finished, 0);

    // The running flag falls only once the thread has ended: a thread that
    // lingers after posting is joined before the result is handled.
    std::atomic<bool> threadEnded{false};
    // This thread sleeps 50 ms after the body has posted its result; endedAtResult is true only if
    // the controller joined the thread before handling the result.
    controller->startThread = [&threadEnded](std::function<void()> body)
    {
        return std::thread(
            [body, &threadEnded]
            {
                body();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                threadEnded = true;
            });
    };
    bool endedAtResult = false;
    afterFinished = [&] { endedAtResult = threadEnded.load(); };
    Render(0.5, 1.5);
    EXPECT_TRUE(outcome.success) << "nothing was left stuck by the failed start";
    EXPECT_TRUE(endedAtResult);
}

// Closing the window while a render runs: the shutdown stops the render
// rather than waiting for it, nothing reaches the dead window, and every
// record is freed (the sanitizer's leak check).
TEST_F(PreviewRenderTest, ClosingTheWindowStopsARunningRender)
{
    // The render thread waits for the closing flag, so the render is certainly still pending when
    // the window is destroyed and Shutdown runs.
    HoldRendersUntilShutdown();
    ASSERT_EQ(Play(0.0, 3.0), 2);
    view.DestroyWindow();
    controller->Shutdown();
    // After Shutdown the worker is joined and no result reaches the destroyed window.
    EXPECT_FALSE(controller->previewWorker.joinable());
    EXPECT_FALSE(controller->IsPreviewRunning());
    PumpPendingMessages();
    EXPECT_EQ(finished, 0);
}

TEST_F(PreviewRenderTest, AShutdownDuringARenderEndsItWithoutAText)
{
    HoldRendersUntilShutdown();
    ASSERT_EQ(Play(0.0, 3.0), 2);
    // Shutdown sets the closing flag while the window still exists, so the stopped render posts a
    // result that is handled as a failure without text.
    controller->Shutdown();
    ASSERT_TRUE(WaitForResult(0));
    EXPECT_FALSE(outcome.success) << "the render ran to its end";
    EXPECT_TRUE(outcome.errorText.empty());
    EXPECT_TRUE(IdleShown());

    // The view's own destruction: the shutdown comes while the window still
    // exists, so the result is posted and dropped with the window.
    doc.RaisePreviewScope(PreviewStage4);
    ASSERT_EQ(Play(0.0, 3.0), 2);
    controller->Shutdown();
    // Here the window is destroyed after Shutdown; the posted result goes with the window, so the
    // finished count stays at 1.
    view.DestroyWindow();
    PumpPendingMessages();
    EXPECT_EQ(finished, 1);
}

} // namespace
