// The main view pushing the document, the cached preview and the play
// position into its real pages: meters, meter bindings, the chain strip, the
// stage panel, the Codex page and the track widgets. Headless, on the fake
// sound driver.

#include "app/brimvale_doc.h"
#include "app/brimvale_view.h"
#include "app/view_sync_terms.h"
#include "controls/graphs/stereo_field_graph_control_wnd.h"
#include "controls/meters/compressor_meter_control_wnd.h"
#include "base/unicode_text.h"
#include "engine/chain/audio_processor.h"
#include "engine/decibels.h"
#include "engine/io/wav_writer.h"
#include "engine/profiles/reference_profile.h"
#include "engine/profiles/synthetic_profile.h"
#include "engine/settings/parameter_catalog.h"
#include "platform/mfc/frame_wnd.h"
#include "platform/win32/shell_folders.h"
#include "platform/win32/window_picture.h"
#include "registry/addon_registry.h"
#include "tests/app/monitoring_test_kit.h"
#include "tests/platform/test_windows.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/signals.h"
#include "tests/support/special_values.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace monitoring_test;
namespace fs = std::filesystem;

namespace
{

// Constant `left` and `right` levels.
AudioBuffer Level(int rate, std::size_t frames, double left, double right)
{
    return MakeAudio(
        rate, frames, [=](std::size_t) { return left; }, [=](std::size_t) { return right; });
}

MeterSeries Series(const std::string& key, double rate, std::vector<float> values)
{
    MeterSeries series;
    series.key = key;
    series.rate = rate;
    series.values = std::move(values);
    return series;
}

// The control of `panel` with this parameter id, or null.
CBaseControlWnd* ControlWithId(const CControlGridPanelWnd& panel, const std::string& id)
{
    for (const ControlGridEntry& entry : panel.entries)
    {
        if (entry.item.parameterId == id)
        {
            return entry.control.get();
        }
    }
    return nullptr;
}

double MeterOf(double linearPeak)
{
    return LevelMeterValue(std::clamp(GainToDb(linearPeak, 1e-12), -60.0, 3.0));
}

class ViewStateSyncTest : public WindowTest
{
protected:
    ViewStateSyncTest()
        : home("HOME", (temp / "home").string()),
          config("XDG_CONFIG_HOME", (temp / "config").string())
    {
        fs::create_directories(program / "profiles");
        fs::create_directories(program / "plugins");
        fs::create_directories(temp / "home");
        fs::create_directories(temp / "config");
        brvl::win32::SetModuleFolderForTests(program);
        ReferenceProfile profile = BuildSyntheticDefaultProfile();
        profile.name = "Balanced";
        WriteReferenceProfile((program / "profiles" / "Balanced.prs").wstring(), profile);
        session->SetResponder(
            [this](const brvl::backend::ModalRequest& request)
            {
                boxes.push_back(request);
                return brvl::backend::ModalAnswer::With(IDOK);
            });
    }

    ~ViewStateSyncTest() override
    {
        // The view goes with its parent, before the document it shows.
        if (::IsWindow(frame.GetSafeHwnd()))
        {
            frame.DestroyWindow();
        }
        brvl::win32::SetModuleFolderForTests({});
    }

    // The document and the view with all its pages, as the frame makes them.
    // The interface timer is stopped: each test runs the timer's work itself.
    void Open()
    {
        document = std::make_unique<CBrimvaleDoc>();
        document->m_bAutoDelete = FALSE;
        ASSERT_TRUE(frame.CreateTopLevel(CRect(0, 0, 1280, 800)));
        view = new CBrimvaleView;
        CCreateContext context;
        context.m_pCurrentDoc = document.get();
        ASSERT_TRUE(view->CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE,
                                   CRect(0, 0, 1280, 800), &frame, AFX_IDW_PANE_FIRST, &context));
        ASSERT_EQ(view->GetDocument(), document.get());
        view->OnInitialUpdate();
        view->KillTimer(kViewTimerId);
        Settle();
    }

    // A 20-s track at 48 kHz; the strip shows `start` to `end`.
    void LoadTrack(const AudioBuffer& track, double start, double end)
    {
        document->SetTrack(track);
        ++document->trackLoadCount;
        view->TrackChanged();
        SetView(start, end);
    }

    void SetView(double start, double end)
    {
        // The strip itself ignores moves too small to see; a drag can still
        // leave its range a fraction of a millisecond off.
        view->waveformStrip.SetViewRange(start, end, false);
        view->waveformStrip.viewStart = start;
        view->waveformStrip.viewEnd = end;
    }

    // The cached preview, as a finished render leaves it.
    void Cache(AudioBuffer preview, double start, double end)
    {
        view->processing.previewBuffer = std::move(preview);
        view->processing.previewValid = true;
        view->processing.previewRangeStart = start;
        view->processing.previewRangeEnd = end;
    }

    // Playback runs and the monitor holds the position the timer would have
    // read. What the player plays is of no concern to the sync.
    void PlayAt(double position)
    {
        std::wstring error;
        if (!view->monitor.player.IsPlaying())
        {
            ASSERT_TRUE(view->monitor.player.Start(heard, 0.0, 1.0, 0.0, &heard, error, true))
                << WideToUtf8(error);
        }
        view->monitor.playPosition = position;
    }

    // What the timer does on every tick once it has read the position.
    void Tick()
    {
        view->UpdateLevelMeters();
        view->UpdateApprenticeBindings();
        view->UpdateMaesterBindings();
        view->FeedStagePanelCursor();
        view->SyncCodexCursor();
    }

    // Pumps the view's messages until the running render's result was handled.
    bool RenderLanded()
    {
        return WaitUntil(
            [this]
            {
                PumpPendingMessages();
                return !view->processing.IsPreviewRunning();
            });
    }

    double SourceLeft() const { return view->vuMeterPage.sourceMeter.GetValue(); }
    double SourceRight() const { return view->vuMeterPage.sourceMeter.GetSecondaryValue(); }
    double OutputLeft() const { return view->vuMeterPage.outputMeter.GetValue(); }
    double OutputRight() const { return view->vuMeterPage.outputMeter.GetSecondaryValue(); }

    std::wstring WriteTrack(const std::string& name, const AudioBuffer& audio)
    {
        const fs::path path = temp / name;
        WriteWavFile(path.wstring(), audio, 16);
        return path.wstring();
    }

    TempDir temp;
    fs::path program = temp / "program";
    ScopedEnvironment home;
    ScopedEnvironment config;
    FakeSound sound;
    std::unique_ptr<CBrimvaleDoc> document;
    RecordingWnd frame{"frame", log};
    CBrimvaleView* view = nullptr; // owned by its window
    std::vector<brvl::backend::ModalRequest> boxes;
    const AudioBuffer heard = Level(48000, 48000, 0.1, 0.1);
};

// The cache made for 10 to 15 s stays the preview of a view range moved by
// 0.05 ms; moved by 1 ms the Output meter reads 0 and the bindings and the
// Codex page get empty buffers, while the Source meter reads the track either
// way.
TEST_F(ViewStateSyncTest, TheCachedPreviewServesAViewRangeWithinATenthOfAMillisecond)
{
    Open();
    LoadTrack(Level(48000, 20 * 48000, 0.5, 0.25), 10.0, 15.0);
    AudioBuffer preview = Level(48000, 5 * 48000, 0.125, 0.0625);
    preview.meterSeries.push_back(
        Series("stage4.gain_reduction_db", 10.0, std::vector<float>(50, 2.0f)));
    Cache(preview, 10.0, 15.0);
    // The Maester page follows the gain reduction on its stage panel's first
    // control, a range binding over 0..4 dB.
    view->maesterPage.ShowStagePanel("stage2");
    ASSERT_FALSE(view->maesterPage.stagePanel.panel.entries.empty());
    const std::string bound = view->maesterPage.stagePanel.panel.entries.front().item.parameterId;
    view->maesterPage.meterBindings[bound] =
        StageMeterBinding{"stage4.gain_reduction_db", 0, 0.0, 4.0, 0.0};
    CBaseControlWnd* boundControl = ControlWithId(view->maesterPage.stagePanel.panel, bound);
    ASSERT_NE(boundControl, nullptr);

    struct Case
    {
        const char* what;
        double moveSeconds;
        bool matches;
    };
    const Case cases[] = {
        {"the cache's own range", 0.0, true},
        {"moved by 0.05 ms", 0.00005, true},
        {"moved back by 0.05 ms", -0.00005, true},
        {"moved by 1 ms", 0.001, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetView(10.0 + c.moveSeconds, 15.0 + c.moveSeconds);
        PlayAt(12.0);
        boundControl->SetValueSilently(0.9); // what the tick must replace
        Tick();
        view->SyncCodexData();
        view->SyncMaesterPreview();

        EXPECT_DOUBLE_EQ(SourceLeft(), MeterOf(0.5));
        EXPECT_DOUBLE_EQ(SourceRight(), MeterOf(0.25));
        EXPECT_DOUBLE_EQ(OutputLeft(), c.matches ? MeterOf(0.125) : 0.0);
        EXPECT_DOUBLE_EQ(OutputRight(), c.matches ? MeterOf(0.0625) : 0.0);
        EXPECT_DOUBLE_EQ(boundControl->GetValue(), c.matches ? 0.5 : 0.0)
            << "the Maester binding at the play-head";
        EXPECT_EQ(view->codexPage.processedAudio->samples.size(),
                  c.matches ? preview.samples.size() : 0u);
        EXPECT_EQ(view->codexPage.sourceAudio->FrameCount(), 5u * 48000u);
        EXPECT_EQ(view->maesterPage.previewResult.meterSeries.size(), c.matches ? 1u : 0u);
        EXPECT_EQ(view->maesterPage.previewResult.sampleRate, c.matches ? 48000 : 0);
    }
}

// Where the play-head reads the buffers: before the view start at their
// beginning, beyond the extract's end at their end; the cursors likewise.
TEST_F(ViewStateSyncTest, ThePlayPositionIsHeldInsideTheViewRange)
{
    Open();
    // The track is quiet but for its last 0.1 s of the view range (14.9 to
    // 15 s); the preview is quiet but for its first 0.1 s.
    AudioBuffer track = Level(48000, 20 * 48000, 0.01, 0.01);
    for (std::size_t frame = 14 * 48000 + 43200; frame < 15 * 48000; ++frame)
    {
        track.samples[2 * frame] = 1.0;
    }
    LoadTrack(track, 10.0, 15.0);
    AudioBuffer preview = Level(48000, 5 * 48000, 0.01, 0.01);
    for (std::size_t frame = 0; frame < 4800; ++frame)
    {
        preview.samples[2 * frame + 1] = 2.0;
    }
    Cache(preview, 10.0, 15.0);

    struct Case
    {
        const char* what;
        double position;
        double sourceLeft;
        double outputRight;
        double cursor;
    };
    const Case cases[] = {
        {"before the view start", 4.0, MeterOf(0.01), 1.0, 0.0},
        {"at the view start", 10.0, MeterOf(0.01), 1.0, 0.0},
        {"inside", 12.5, MeterOf(0.01), MeterOf(0.01), 2.5},
        {"beyond the extract's end", 19.0, MeterOf(1.0), MeterOf(0.01), 5.0},
        {"not a number", kNaN, MeterOf(0.01), 1.0, 0.0},
        {"negative", -3.0, MeterOf(0.01), 1.0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlayAt(c.position);
        Tick();
        EXPECT_DOUBLE_EQ(SourceLeft(), c.sourceLeft);
        EXPECT_DOUBLE_EQ(OutputRight(), c.outputRight);
        EXPECT_DOUBLE_EQ(view->codexPage.cursorSeconds, c.cursor);
        EXPECT_TRUE(view->codexPage.playing);
    }
}

// The meters' scale through the real meters: -60 dBFS and below is empty,
// +3 dBFS full, -30 dBFS at 30/63.
TEST_F(ViewStateSyncTest, TheMetersShowMinusSixtyToPlusThreeDecibels)
{
    Open();
    struct Case
    {
        double level;
        double meter;
    };
    const Case cases[] = {
        {0.001, 0.0},         {0.0001, 0.0}, {0.0, 0.0},
        {DbToGain(3.0), 1.0}, {2.0, 1.0},    {DbToGain(-30.0), 30.0 / 63.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        LoadTrack(Level(48000, 20 * 48000, c.level, c.level), 10.0, 15.0);
        Cache(Level(48000, 5 * 48000, c.level, c.level), 10.0, 15.0);
        PlayAt(12.0);
        view->UpdateLevelMeters();
        EXPECT_NEAR(SourceLeft(), c.meter, 1e-12);
        EXPECT_NEAR(SourceRight(), c.meter, 1e-12);
        EXPECT_NEAR(OutputLeft(), c.meter, 1e-12);
        EXPECT_NEAR(OutputRight(), c.meter, 1e-12);
    }
}

// The Source meter reads the track in place; its value is the one the copy of
// the view range gives, also where the window meets the range's ends.
TEST_F(ViewStateSyncTest, TheSourceMeterEqualsThePeakInTheExtract)
{
    Open();
    AudioBuffer track = StereoSine(240.0, 44100, 20.0, 0.3);
    // Loud frames just outside the view range and one inside.
    track.samples[2 * (44100 * 3 - 5)] = 0.9;
    track.samples[2 * (44100 * 7 + 3) + 1] = -0.95;
    track.samples[2 * (44100 * 5)] = 0.6;
    LoadTrack(track, 3.0, 7.0);
    for (const double position : {3.0, 3.004, 3.5, 4.9999, 5.0, 5.01, 6.996, 7.0, 9.0})
    {
        SCOPED_TRACE(position);
        PlayAt(position);
        // The meters ignore moves below their resolution: start from empty.
        view->vuMeterPage.sourceMeter.SetValueSilently(0.0);
        view->vuMeterPage.sourceMeter.SetSecondaryValueSilently(0.0);
        view->UpdateLevelMeters();
        const AudioBuffer extract = ExtractStereoRange(track, 3.0, 7.0);
        const double t = BufferTime(position, 3.0, extract);
        EXPECT_EQ(SourceLeft(), LevelMeterValue(PeakDbAtTime(extract, t, 0)));
        EXPECT_EQ(SourceRight(), LevelMeterValue(PeakDbAtTime(extract, t, 1)));
    }
}

// Stopped: both meters read 0 and the bindings get the empty buffer, which
// turns every light off; the cursors show the position, not playing.
TEST_F(ViewStateSyncTest, StoppedEverythingReadsZero)
{
    // The Apprentice page from a layout file with a panel light bound to the
    // final limiter's gain reduction.
    WriteFileBytes(program / "plugins" / "apprentice.json", kApprenticeKnobAndLimiterLight);
    Open();
    CBaseControlWnd* light = ControlWithId(view->apprenticePage.panel, "stage4_led");
    ASSERT_NE(light, nullptr) << "the layout file's light";
    LoadTrack(Level(48000, 20 * 48000, 0.5, 0.5), 10.0, 15.0);
    AudioBuffer preview = Level(48000, 5 * 48000, 0.5, 0.5);
    // The gain reduction reaches 1 dB two seconds into the preview.
    std::vector<float> reduction(50, 0.5f);
    std::fill(reduction.begin() + 20, reduction.end(), 1.0f);
    preview.meterSeries.push_back(Series("stage4.gain_reduction_db", 10.0, reduction));
    Cache(preview, 10.0, 15.0);

    struct Step
    {
        const char* what;
        double position;
        bool lit;
    };
    const Step steps[] = {
        {"below 1 dB", 11.0, false},
        {"between the values 0.5 and 1", 11.95, false},
        {"at 1 dB", 12.0, true},
        {"beyond it", 14.0, true},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        PlayAt(s.position);
        Tick();
        EXPECT_EQ(light->GetValue(), s.lit ? 1.0 : 0.0);
    }

    view->monitor.Stop();
    ASSERT_FALSE(view->monitor.player.IsPlaying());
    Tick();
    EXPECT_EQ(light->GetValue(), 0.0) << "stopped: every light off";
    EXPECT_EQ(SourceLeft(), 0.0);
    EXPECT_EQ(SourceRight(), 0.0);
    EXPECT_EQ(OutputLeft(), 0.0);
    EXPECT_EQ(OutputRight(), 0.0);
    EXPECT_DOUBLE_EQ(view->codexPage.cursorSeconds, 4.0);
    EXPECT_FALSE(view->codexPage.playing);
}

// The stage panel's analysis controls get the view range of the track and the
// cached preview, and the relative cursor; the stereo field graphs are left
// alone while the panel is being rebuilt.
TEST_F(ViewStateSyncTest, TheStagePanelsGraphsGetTheRangeAndThePreview)
{
    WriteFileBytes(program / "plugins" / "stage3.json",
                   R"({"pluginId": "stage3", "items": [
        {"kind": "stereo_field_graph", "parameterId": "field", "gridX": 0, "gridY": 0,
         "spanX": 9, "spanY": 6},
        {"kind": "compressor_meter", "parameterId": "reduction", "gridX": 0, "gridY": 6,
         "spanX": 4, "spanY": 4}]})");
    Open();
    view->pendingPanelId = "stage3";
    view->RefreshChainStrip();
    CControlGridPanelWnd& panel = view->maesterPage.stagePanel.panel;
    ASSERT_EQ(panel.name, "stage3");
    auto* field = dynamic_cast<CStereoFieldGraphControlWnd*>(ControlWithId(panel, "field"));
    auto* meter = dynamic_cast<CCompressorMeterControlWnd*>(ControlWithId(panel, "reduction"));
    ASSERT_NE(field, nullptr);
    ASSERT_NE(meter, nullptr);
    CStereoFieldGraphWnd& graph = field->GetGraph();

    LoadTrack(StereoSine(240.0, 48000, 20.0, 0.5), 10.0, 15.0);
    const AudioBuffer preview = StereoSine(240.0, 48000, 5.0, 0.25);
    Cache(preview, 10.0, 15.0);
    PlayAt(12.5);
    view->SyncMaesterPreview();
    EXPECT_EQ(graph.sourceAudio->samples,
              ExtractStereoRange(document->Track(), 10.0, 15.0).samples);
    EXPECT_EQ(graph.processedAudio->samples, preview.samples);
    EXPECT_EQ(meter->buffer.samples, preview.samples);
    EXPECT_DOUBLE_EQ(graph.cursorSec, 2.5);
    EXPECT_TRUE(graph.playing);
    EXPECT_DOUBLE_EQ(meter->cursorSec, 2.5);

    // Moved by 1 ms: the preview is not that of the range.
    SetView(10.001, 15.001);
    view->FeedStagePanelData();
    EXPECT_EQ(graph.sourceAudio->FrameCount(), 5u * 48000u);
    EXPECT_TRUE(graph.processedAudio->samples.empty());
    EXPECT_TRUE(meter->buffer.samples.empty());

    // While the panel is rebuilt its graphs keep what they hold (the
    // viewport's own feeds wait for the rebuild as well).
    SetView(10.0, 15.0);
    panel.rebuilding = true;
    view->FeedStagePanelData();
    EXPECT_TRUE(graph.processedAudio->samples.empty());
    EXPECT_TRUE(meter->buffer.samples.empty());
    panel.rebuilding = false;
    view->FeedStagePanelData();
    EXPECT_EQ(graph.processedAudio->samples, preview.samples);

    // Without a track both are empty and the cursor stands at 0, stopped.
    document->ClearAudio();
    view->monitor.playPosition = 12.5;
    view->FeedStagePanelData();
    view->FeedStagePanelCursor();
    EXPECT_TRUE(graph.sourceAudio->samples.empty());
    EXPECT_TRUE(graph.processedAudio->samples.empty());
    EXPECT_DOUBLE_EQ(graph.cursorSec, 0.0);
    EXPECT_FALSE(graph.playing);
}

TEST_F(ViewStateSyncTest, TheChainStripShowsTheDocumentsChain)
{
    Open();
    std::vector<std::string> tone;
    std::string prematch;
    for (const ProcessorDescriptor& descriptor : GetProcessorDescriptors())
    {
        if (descriptor.chainPosition == ChainPostMatchTone)
        {
            tone.push_back(descriptor.id);
        }
        if (descriptor.chainPosition == ChainPreMatch && prematch.empty())
        {
            prematch = descriptor.id;
        }
    }
    ASSERT_GE(tone.size(), 2u);
    document->settings.addons = {
        {tone[1], true, {}}, {"no_such_addon", true, {}}, {tone[0], false, {}}};

    // An add-on that was just added is selected and its panel shown.
    view->pendingPanelId = tone[1];
    view->RefreshChainStrip();
    EXPECT_TRUE(view->pendingPanelId.empty());
    EXPECT_EQ(view->maesterPage.stagePanel.panel.name, tone[1]);
    const std::vector<ChainStripGroup>& groups = view->maesterPage.chainStrip.GetGroups();
    EXPECT_TRUE(
        ChainStripGroupsEqual(groups, BuildChainStripGroups(document->settings.addons, "")));
    ASSERT_EQ(groups.size(), 7u);
    ASSERT_EQ(groups[2].entries.size(), 2u);
    EXPECT_EQ(groups[2].entries[0].id, tone[1]);
    EXPECT_EQ(groups[2].entries[1].id, tone[0]);
    EXPECT_FALSE(groups[2].entries[1].enabled);

    // Without a pending id the panel shown stays selected.
    view->RefreshChainStrip();
    EXPECT_EQ(view->maesterPage.stagePanel.panel.name, tone[1]);

    // A pending id the chain no longer holds falls back to the spectral stage.
    view->pendingPanelId = prematch;
    view->RefreshChainStrip();
    EXPECT_TRUE(view->pendingPanelId.empty());
    EXPECT_EQ(view->maesterPage.stagePanel.panel.name, "stage2");
}

// A picture of the Maester page with a chain of add-ons at every position
// (the second tone add-on bypassed), its panel selected, and the meters while
// playing with the preview cached.
TEST_F(ViewStateSyncTest, PictureOfTheMaesterPageWhilePlaying)
{
    Open();
    std::vector<ChainEntry> chain;
    for (const int position : {ChainPreMatch, ChainPostMatchTone, ChainPostMatchTone,
                               ChainPostMatchDynamics, ChainStereoImage, ChainPreLimiter})
    {
        for (const ProcessorDescriptor& descriptor : GetProcessorDescriptors())
        {
            if (descriptor.chainPosition == position && !FindChainEntry(chain, descriptor.id))
            {
                chain.push_back({descriptor.id, true, {}});
                break;
            }
        }
    }
    ASSERT_EQ(chain.size(), 6u);
    chain[2].enabled = false;
    document->settings.addons = chain;
    view->pendingPanelId = chain[1].id;
    view->RefreshChainStrip();
    view->RefreshStagePanelValues();
    view->layout.ShowWindowInSlot(kPageSlot, view->maesterPage.GetSafeHwnd());

    LoadTrack(StereoSine(240.0, 48000, 20.0, 0.7), 10.0, 15.0);
    Cache(StereoSine(240.0, 48000, 5.0, 0.3), 10.0, 15.0);
    PlayAt(12.0);
    Tick();
    view->SyncMaesterPreview();
    view->SyncCodexData();
    PumpPendingMessages();

    const fs::path png = fs::path(BRVL_TEST_OUTPUT_DIR) / "view_state_sync_maester.png";
    ASSERT_TRUE(RenderWindowToPng(view->GetSafeHwnd(), png));
    std::cout << "picture: " << png << "\n";
    EXPECT_GT(SourceLeft(), OutputLeft()) << "the track is louder than its preview";
}

TEST_F(ViewStateSyncTest, LayoutBoundsFollowTheClientRectangle)
{
    Open();
    view->MoveWindow(0, 0, 1000, 700);
    EXPECT_EQ(view->layout.GetNodeRect(0).left, 24);
    EXPECT_EQ(view->layout.GetNodeRect(0).top, 20);
    EXPECT_EQ(view->layout.GetNodeRect(0).right, 976);
    EXPECT_EQ(view->layout.GetNodeRect(0).bottom, 676);

    view->MoveWindow(0, 0, 40, 700);
    EXPECT_EQ(view->layout.GetNodeRect(0).left, 24);
    EXPECT_EQ(view->layout.GetNodeRect(0).right, 24);

    // An empty client rectangle changes nothing.
    view->MoveWindow(0, 0, 0, 0);
    EXPECT_EQ(view->layout.GetNodeRect(0).right, 24);
    EXPECT_EQ(view->layout.GetNodeRect(0).bottom, 676);
}

// Engine values reach the controls through the panels' posted queue: a
// choice of three at its last index shows 1.0.
TEST_F(ViewStateSyncTest, EngineValuesReachTheControlsThroughThePostedQueue)
{
    Open();
    const ParameterDescriptor* choice = nullptr;
    const ModeParameterGroup* choiceGroup = nullptr;
    for (const ModeParameterGroup& group : GetModeParameterGroups())
    {
        for (const ParameterRef& ref : group.parameters)
        {
            const ParameterDescriptor* d = FindParameterDescriptor(ref.section, ref.key);
            if (d != nullptr && d->kind == ParameterChoice && d->choices.size() == 3)
            {
                choice = d;
                choiceGroup = &group;
            }
        }
    }
    ASSERT_NE(choice, nullptr) << "the catalogue has a choice of three";
    ASSERT_TRUE(document->settings.SetCanonicalValue(choice->section, choice->key, 2.0));
    ASSERT_TRUE(document->settings.SetCanonicalValue("stage2", "strength", 0.25));

    view->pendingPanelId = choiceGroup->id;
    view->RefreshChainStrip();
    ASSERT_EQ(view->maesterPage.stagePanel.panel.name, choiceGroup->id);
    CBaseControlWnd* control =
        ControlWithId(view->maesterPage.stagePanel.panel, choice->section + "." + choice->key);
    ASSERT_NE(control, nullptr);
    control->SetValueSilently(0.0);
    CBaseControlWnd* strength = ControlWithId(view->apprenticePage.panel, "stage2.strength");
    ASSERT_NE(strength, nullptr);

    view->RefreshStagePanelValues();
    view->RefreshGroupControls(&view->apprenticePage, *FindModeParameterGroup("apprentice"));
    EXPECT_EQ(control->GetValue(), 0.0) << "posted, not set directly";
    Settle();
    EXPECT_DOUBLE_EQ(control->GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(
        strength->GetValue(),
        ParameterPositionFromValue(*FindParameterDescriptor("stage2", "strength"), 0.25));
}

// An add-on's panel gets the stored values and its three texts through the
// posted queue; the records are freed by the panel (the sanitizer run checks).
TEST_F(ViewStateSyncTest, AnAddonsPanelGetsItsValuesAndTexts)
{
    Open();
    const ProcessorDescriptor* addon = nullptr;
    for (const ProcessorDescriptor& descriptor : GetProcessorDescriptors())
    {
        if (!descriptor.parameters.empty() &&
            descriptor.parameters.front().kind == kAddonParamContinuous)
        {
            addon = &descriptor;
            break;
        }
    }
    ASSERT_NE(addon, nullptr);
    const std::string parameter = addon->parameters.front().id;
    ASSERT_TRUE(document->AddChainAddon(addon->id, PreviewPreMatch));
    ASSERT_TRUE(document->CommitAddonControl(addon->id, parameter, 0.75, PreviewPreMatch));
    view->pendingPanelId = addon->id;
    view->RefreshChainStrip();
    CControlGridPanelWnd& panel = view->maesterPage.stagePanel.panel;
    ASSERT_EQ(panel.name, addon->id);

    CBaseControlWnd* knob = ControlWithId(panel, parameter);
    ASSERT_NE(knob, nullptr);
    knob->SetValueSilently(0.0);
    const std::pair<const char*, std::string> texts[] = {
        {"addon_name", addon->displayName},
        {"addon_description", addon->description},
        {"addon_best_use", addon->bestUse},
    };
    for (const auto& [id, text] : texts)
    {
        CBaseControlWnd* control = ControlWithId(panel, id);
        ASSERT_NE(control, nullptr) << id;
        control->SetTextValue(L"stale");
    }

    view->RefreshStagePanelValues();
    Settle();
    double expected = 0.0;
    ASSERT_TRUE(document->GetAddonControlNormalized(addon->id, parameter, expected));
    EXPECT_NEAR(knob->GetValue(), expected, 1e-12);
    EXPECT_NEAR(knob->GetValue(), 0.75, 1e-3);
    for (const auto& [id, text] : texts)
    {
        EXPECT_EQ(WideToUtf8(std::wstring(ControlWithId(panel, id)->GetTextValue().GetString())),
                  text)
            << id;
    }

    // Panel records still queued when the view goes are freed with it.
    view->RefreshStagePanelValues();
}

TEST_F(ViewStateSyncTest, WithoutATrackTheWidgetsShowNothing)
{
    Open();
    LoadTrack(StereoSine(240.0, 48000, 20.0, 0.5), 2.0, 6.5);
    EXPECT_DOUBLE_EQ(view->waveformStrip.duration, 20.0) << "the monitor's view rules";
    EXPECT_DOUBLE_EQ(view->transportPage.duration, 20.0);
    EXPECT_TRUE(view->waveformStrip.GetPeaks().HasColumns());
    Cache(StereoSine(240.0, 48000, 4.0, 0.5), 2.0, 6.5);
    view->monitor.processedBuffer = view->processing.previewBuffer;
    PlayAt(3.0);
    view->transportPage.SetPosition(3.0);
    view->renderAgain = true;
    view->playWhenReady = true;

    document->ClearAudio();
    view->TrackChanged();
    EXPECT_DOUBLE_EQ(view->waveformStrip.duration, 1.0);
    EXPECT_FALSE(view->waveformStrip.GetPeaks().HasColumns());
    EXPECT_EQ(view->transportPage.position, 0.0);
    EXPECT_EQ(view->transportPage.duration, 0.0);
    EXPECT_EQ(view->transportPage.timeText, L"00:00.0");
    EXPECT_FALSE(view->monitor.player.IsPlaying());
    EXPECT_FALSE(view->transportPage.playing);
    EXPECT_FALSE(view->processing.previewValid) << "the preview is forgotten";
    EXPECT_TRUE(view->monitor.processedBuffer.samples.empty());
    EXPECT_FALSE(view->renderAgain);
    EXPECT_FALSE(view->playWhenReady);
    EXPECT_EQ(view->codexPage.sourceAudio->sampleRate, 0);
    EXPECT_TRUE(view->codexPage.processedAudio->samples.empty());
    EXPECT_EQ(SourceLeft(), 0.0);
    EXPECT_EQ(OutputLeft(), 0.0);
}

// Reset with stopIfProcessed stops only a processed preview that plays.
TEST_F(ViewStateSyncTest, ResettingThePreviewStopsOnlyTheProcessedSound)
{
    Open();
    LoadTrack(StereoSine(240.0, 48000, 20.0, 0.5), 2.0, 6.5);
    struct Case
    {
        const char* what;
        bool unprocessed;
        bool stopIfProcessed;
        bool stillPlaying;
        double startOffset;
    };
    const Case cases[] = {
        {"processed, stop asked", false, true, false, 0.0},
        {"processed, no stop asked", false, false, true, 0.0},
        {"unprocessed, stop asked", true, true, true, 2.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        view->monitor.monitorUnprocessed = c.unprocessed;
        view->monitor.startOffset = 2.0;
        Cache(StereoSine(240.0, 48000, 4.0, 0.5), 2.0, 6.5);
        PlayAt(3.0);
        const std::uint64_t generation = view->processing.previewGeneration;
        view->ResetPreviewState(c.stopIfProcessed);
        EXPECT_EQ(view->monitor.player.IsPlaying(), c.stillPlaying);
        EXPECT_FALSE(view->processing.previewValid);
        EXPECT_GT(view->processing.previewGeneration, generation);
        EXPECT_EQ(view->monitor.startOffset, c.startOffset);
        EXPECT_EQ(OutputLeft(), 0.0);
        view->monitor.Stop();
    }
}

// A render of the view range: none without a track, the cache when it is the
// preview of the range, else a render (one at a time).
TEST_F(ViewStateSyncTest, ARenderIsRequestedForTheViewRange)
{
    Open();
    EXPECT_EQ(view->RequestPreviewRender(), 0) << "no track";
    EXPECT_TRUE(boxes.empty()) << "nothing to say without a track";
    LoadTrack(StereoSine(240.0, 48000, 8.0, 0.5), 2.0, 4.0);
    Cache(StereoSine(240.0, 48000, 2.0, 0.5), 2.0, 4.0);
    view->processing.previewSettings = document->settings;
    view->processing.previewProfileRevision = document->profileRevision;
    document->pendingPreviewScope = PreviewClean;
    EXPECT_EQ(view->RequestPreviewRender(), 1) << "the cache is the preview of the range";

    SetView(2.001, 4.0);
    EXPECT_EQ(view->RequestPreviewRender(), 2) << "moved by 1 ms: a render";
    EXPECT_EQ(view->RequestPreviewRender(), 2) << "one runs already";
    ASSERT_TRUE(RenderLanded());
    EXPECT_TRUE(view->processing.previewValid);
    EXPECT_DOUBLE_EQ(view->processing.previewRangeStart, 2.001);
    EXPECT_TRUE(boxes.empty());
}

// Play starts a render; an import arrives while it runs; its result then
// arrives: nothing plays and nothing of it is kept. Without the import the
// same result plays.
TEST_F(ViewStateSyncTest, AResultRenderedBeforeAnImportNeverPlays)
{
    Open();
    const std::wstring second = WriteTrack("second.wav", StereoSine(240.0, 48000, 6.0, 0.2));
    for (const bool import : {false, true})
    {
        SCOPED_TRACE(import ? "import during the render" : "no import");
        view->ResetPreviewState(true);
        LoadTrack(StereoSine(240.0, 48000, 6.0, 0.5), 1.0, 3.0);
        view->monitor.monitorUnprocessed = false;
        // The play button while the processed sound is monitored: a render
        // starts, and its result is to play when it arrives.
        TransportButtonNotify play;
        play.button = kTransportPlay;
        view->SendMessage(WMU_TRANSPORT_BUTTON, 0, reinterpret_cast<LPARAM>(&play));
        ASSERT_TRUE(view->processing.IsPreviewRunning());
        ASSERT_TRUE(view->playWhenReady);

        if (import)
        {
            // What Import Audio does once the file is chosen.
            view->ResetPreviewState(true);
            CString error;
            ASSERT_TRUE(document->LoadAudioFile(second, error));
            document->ClearOutput();
            document->RaisePreviewScope(PreviewFromStart);
            document->UpdateAllViews(nullptr);
            EXPECT_FALSE(view->playWhenReady);
        }

        ASSERT_TRUE(RenderLanded()) << "the render's result arrives";
        EXPECT_EQ(view->monitor.player.IsPlaying(), !import);
        EXPECT_EQ(view->processing.previewValid, !import);
        EXPECT_EQ(view->monitor.processedBuffer.samples.empty(), import);
        EXPECT_EQ(view->codexPage.processedAudio->samples.empty(), import);
        view->monitor.Stop();
    }
    EXPECT_TRUE(boxes.empty());
}

// Every operation with pages that have no window, without a document, and
// with numbers that are not numbers.
TEST_F(ViewStateSyncTest, BadInputChangesNothingAndNeverFails)
{
    {
        // A view whose window was never made: no page has a window.
        CBrimvaleDoc bare;
        bare.m_bAutoDelete = FALSE;
        auto* unmade = new CBrimvaleView;
        bare.AddView(unmade);
        bare.SetTrack(StereoSine(240.0, 48000, 1.0, 0.5));
        unmade->pendingPanelId = "stage3";
        unmade->monitor.playPosition = kNaN;
        unmade->RefreshGroupControls(&unmade->apprenticePage,
                                     *FindModeParameterGroup("apprentice"));
        unmade->RefreshGroupControls(nullptr, *FindModeParameterGroup("apprentice"));
        unmade->RefreshChainStrip();
        unmade->RefreshStagePanelValues();
        unmade->UpdateLayoutBounds();
        unmade->TrackChanged();
        unmade->ResetPreviewState(true);
        unmade->UpdateLevelMeters();
        unmade->UpdateApprenticeBindings();
        unmade->UpdateMaesterBindings();
        unmade->SyncMaesterPreview();
        unmade->FeedStagePanelData();
        unmade->FeedStagePanelCursor();
        unmade->SyncCodexData();
        unmade->SyncCodexCursor();
        EXPECT_EQ(unmade->pendingPanelId, "stage3") << "kept for the strip's window";
        delete unmade;
    }

    Open();
    // No track, then an empty, a one-sample and a one-frame track, with view
    // ranges and positions that are not numbers, negative or empty.
    const AudioBuffer oneSample = []
    {
        AudioBuffer b;
        b.sampleRate = 48000;
        b.samples = {0.5};
        return b;
    }();
    const AudioBuffer tracks[] = {AudioBuffer{}, Level(0, 100, 0.5, 0.5), oneSample,
                                  Level(48000, 1, 0.5, 0.5)};
    const AudioBuffer previews[] = {AudioBuffer{}, oneSample, Level(48000, 1, 1.0, 1.0)};
    for (const AudioBuffer& track : tracks)
    {
        for (const AudioBuffer& preview : previews)
        {
            document->SetTrack(track);
            view->TrackChanged();
            view->waveformStrip.viewStart = kNaN;
            view->waveformStrip.viewEnd = -1.0;
            Cache(preview, 0.0, 0.0);
            PlayAt(kNaN);
            Tick();
            view->SyncMaesterPreview();
            view->SyncCodexData();
            view->FeedStagePanelData();
            EXPECT_FALSE(std::isnan(OutputLeft()));
            EXPECT_FALSE(std::isnan(SourceLeft()));
            EXPECT_EQ(view->codexPage.cursorSeconds, 0.0);
            view->monitor.Stop();
        }
    }
    // A one-frame preview of the range 0..0 is the preview of that range.
    document->SetTrack(Level(48000, 1, 0.5, 0.5));
    Cache(Level(48000, 1, 1.0, 1.0), 0.0, 0.0);
    view->waveformStrip.viewStart = 0.0;
    view->waveformStrip.viewEnd = 0.0;
    PlayAt(0.0);
    view->UpdateLevelMeters();
    EXPECT_DOUBLE_EQ(OutputLeft(), MeterOf(1.0));
    EXPECT_DOUBLE_EQ(SourceLeft(), 0.0) << "the view range holds no frame of the track";
    view->monitor.Stop();

    // Without a document every step that needs one is skipped.
    view->RefreshGroupControls(&view->apprenticePage, *FindModeParameterGroup("apprentice"));
    document->RemoveView(view);
    view->pendingPanelId = "stage3";
    view->RefreshChainStrip();
    EXPECT_EQ(view->pendingPanelId, "stage3");
    view->TrackChanged();
    EXPECT_EQ(view->RequestPreviewRender(), 0);
    Tick();
    view->SyncMaesterPreview();
    view->SyncCodexData();
    EXPECT_EQ(view->codexPage.sourceAudio->sampleRate, 0);
    document->AddView(view);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
