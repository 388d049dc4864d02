// The main view: its one build of the page windows and the root layout, the
// transport and strip handlers with real preview workers and a fake sound
// device, the realm panel's picks, the timer, its destruction, and a picture
// of the whole view.

#include "tests/app/view_test_kit.h"

#include "app/brimvale_doc.h"
#include "app/export_job.h"
#include "app/preview_job.h"
#include "base/unicode_text.h"
#include "engine/io/wav_writer.h"
#include "engine/profiles/reference_profile.h"
#include "engine/profiles/synthetic_profile.h"
#include "engine/settings/mastering_settings.h"
#include "platform/mfc/doc_template.h"
#include "platform/mfc/frame_wnd.h"
#include "platform/win32/shell_folders.h"
#include "platform/win32/test_hooks.h"
#include "platform/win32/window_picture.h"
#include "tests/app/monitoring_test_kit.h"
#include "tests/platform/scripted_modal_test.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace view_test;

TEST_F(ViewTest, EveryPageIsCreatedWithItsIdSizeAndBackground)
{
    Open();
    struct Page
    {
        const char* name;
        const CWnd* window;
        int id;
        CSize hiddenSize; // the creation size, kept while hidden; 0 x 0 for shown pages
    };
    CBrimvaleView& v = *view;
    const Page pages[] = {
        {"realm bar", &v.realmBar, 8714, {}},
        {"waveform strip", &v.waveformStrip, 8705, {}},
        {"transport", &v.transportPage, 8716, {}},
        {"processing", &v.processingPage, 8718, {320, 50}},
        {"apprentice", &v.apprenticePage, 8725, {}},
        {"maester", &v.maesterPage, 8726, {960, 640}},
        {"codex", &v.codexPage, 8727, {960, 640}},
        {"mode menu", &v.modeMenuBar, 8715, {}},
        {"profile creator", &v.profileCreatorPage, 8719, {960, 520}},
        {"profile editor", &v.profileEditorPage, 8721, {960, 520}},
        {"profile", &v.profilePage, 8713, {760, 520}},
        {"VU meters", &v.vuMeterPage, 8728, {}},
        {"realm panel", &v.realmPanel, 8736, {640, 400}},
    };
    for (const Page& page : pages)
    {
        SCOPED_TRACE(page.name);
        // An ASSERT failure returns from the whole test body, not just this loop pass, so one page
        // without a live window ends the test before any later page is checked.
        ASSERT_TRUE(IsLiveWindow(*page.window));
        EXPECT_EQ(::GetParent(page.window->GetSafeHwnd()), view->GetSafeHwnd());
        EXPECT_EQ(::GetDlgCtrlID(page.window->GetSafeHwnd()), page.id);
        // Visibility is read from the width alone: a row like processing's {320, 50} means the
        // page must be hidden at exactly 320 x 50, while a {} row means the page must be visible
        // and its size is not checked.
        const bool shown = page.hiddenSize.cx == 0;
        // IsWindowVisible returns a BOOL that is nonzero only if the window and all its ancestors
        // carry WS_VISIBLE, so it is turned into a bool before it is compared with the expected
        // flag.
        EXPECT_EQ(::IsWindowVisible(page.window->GetSafeHwnd()) != FALSE, shown);
        if (!shown)
        {
            EXPECT_EQ(WindowSize(*page.window), page.hiddenSize);
        }
    }
    // Most pages share the view's background, but the transport and processing pages use the
    // transport colour; the nested stage panel and inspector are checked as well as their parent
    // pages.
    EXPECT_EQ(v.realmBar.backgroundColor, kViewBackground);
    EXPECT_EQ(v.transportPage.backgroundColor, kTransportBackground);
    EXPECT_EQ(v.processingPage.backgroundColor, kTransportBackground);
    EXPECT_EQ(v.apprenticePage.background, kViewBackground);
    EXPECT_EQ(v.maesterPage.backgroundColor, kViewBackground);
    EXPECT_EQ(v.maesterPage.stagePanel.background, kViewBackground);
    EXPECT_EQ(v.codexPage.backgroundColor, kViewBackground);
    EXPECT_EQ(v.profileCreatorPage.backgroundColor, kViewBackground);
    EXPECT_EQ(v.profileCreatorPage.inspector.backgroundColor, kViewBackground);
    EXPECT_EQ(v.profileEditorPage.backgroundColor, kViewBackground);
    EXPECT_EQ(v.profilePage.backgroundColor, kViewBackground);
    EXPECT_EQ(v.vuMeterPage.backgroundColor, kViewBackground);
    EXPECT_EQ(v.realmPanel.backgroundColor, kViewBackground);

    // After the first build, the apprentice page fills the page slot, the library remembers it as
    // the page to return to, processing reports to the view's own window, and the monitor drives
    // this view's waveform strip.
    EXPECT_TRUE(Shows(kPageSlot, v.apprenticePage));
    EXPECT_TRUE(Shows(kTransportSlot, v.transportPage));
    EXPECT_TRUE(Shows(kMeterSlot, v.vuMeterPage));
    EXPECT_EQ(v.library.pageWindow, &v.apprenticePage);
    EXPECT_EQ(v.processing.viewWindow, view->GetSafeHwnd());
    EXPECT_EQ(v.monitor.waveformStrip, &v.waveformStrip);
}

TEST_F(ViewTest, PagesStartWithTheirFirstValues)
{
    Open();
    const CBrimvaleView& v = *view;
    EXPECT_EQ(v.transportPage.timeText, L"00:00.0");
    EXPECT_FALSE(v.transportPage.playing);
    EXPECT_FALSE(v.transportPage.monitorSource);
    EXPECT_EQ(v.transportPage.processLabel, L"Process");
    EXPECT_FALSE(v.transportPage.showStatus);
    EXPECT_EQ(v.processingPage.title, L"Processing");
    EXPECT_EQ(v.processingPage.progress, 0.0);
    EXPECT_EQ(v.processingPage.statusText, L"Preparing");
    EXPECT_EQ(v.processingPage.cancelText, L"Cancel");
    EXPECT_TRUE(v.processingPage.cancelShown);
    EXPECT_FALSE(v.processingPage.hoverButton || v.processingPage.pressedButton);
    // The size is asserted before label 1 is read, so an empty label list stops the test instead
    // of indexing past the end.
    ASSERT_EQ(v.modeMenuBar.GetLabels().size(), 3u);
    EXPECT_EQ(v.modeMenuBar.GetLabels()[1], CString(L"Maester"));
    EXPECT_EQ(v.modeMenuBar.GetSelectedIndex(), 0);
    EXPECT_TRUE(v.profilePage.editEnabled);
    EXPECT_FALSE(v.profileEditorPage.actionsDisabled);
    EXPECT_FALSE(v.maesterPage.adaptiveEnabled);
    EXPECT_TRUE(v.maesterPage.previewResult.samples.empty());
    EXPECT_EQ(v.apprenticePage.panel.name, "apprentice");
    EXPECT_EQ(v.apprenticePage.panel.centreH, 1);
    EXPECT_EQ(v.apprenticePage.panel.centreV, 1);
    EXPECT_FALSE(v.apprenticePage.panel.entries.empty());
    // The count is asserted first so that the at() call below is only reached when the key exists.
    ASSERT_EQ(v.apprenticePage.meterBindings.count("stage4_led"), 1u);
    const StageMeterBinding& light = v.apprenticePage.meterBindings.at("stage4_led");
    EXPECT_EQ(light.meterKey, "stage4.gain_reduction_db");
    EXPECT_EQ(light.mode, kMeterBindingThreshold);
    EXPECT_EQ(light.threshold, 1.0);
    // Without a track the strip shows an empty second, not its first 12 s.
    EXPECT_EQ(v.waveformStrip.duration, 1.0);
    EXPECT_TRUE(v.waveformStrip.playheadLit);
    EXPECT_FALSE(v.waveformStrip.playing);
}

TEST_F(ViewTest, WithoutADocumentTheBuildCompletesAndTheStripKeepsItsFirstValues)
{
    // A bare top-level parent stands in for a frame, so the view is created without a creation
    // context and therefore without a document.
    RecordingWnd parent("parent", log);
    ASSERT_TRUE(parent.CreateTopLevel(CRect(0, 0, 1000, 700)));
    auto* bare = new CBrimvaleView; // deletes itself with its window
    ASSERT_TRUE(bare->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 700), &parent,
                             AFX_IDW_PANE_FIRST));
    // The factory style is written before the first update, yet the expectations below show it is
    // not applied when there is no document.
    StyleWithStrength(0.25).SaveToFile(FsPathToWide(folders.FactoryStyle()));
    bare->OnInitialUpdate();
    EXPECT_TRUE(IsLiveWindow(bare->realmPanel));
    EXPECT_TRUE(bare->layout.IsWindowActiveInSlot(kPageSlot, bare->apprenticePage.GetSafeHwnd()));
    // Without a document the strip keeps its built-in range of 12 s, viewed from 2 to 6.5 with the
    // playhead at 2. A document with no track gives 1.0 instead, as the previous test shows.
    EXPECT_EQ(bare->waveformStrip.duration, 12.0);
    EXPECT_EQ(bare->waveformStrip.viewStart, 2.0);
    EXPECT_EQ(bare->waveformStrip.viewEnd, 6.5);
    EXPECT_EQ(bare->waveformStrip.playhead, 2.0);
    EXPECT_EQ(bare->library.stylePath, "realm_mastering") << "no document, no factory style";
    TransportButtonNotify play;
    play.button = kTransportPlay;
    // SendMessage returns only after the handler runs, so a pointer to this stack record stays
    // valid for the whole call. Without a document, Play must not start a preview worker.
    bare->SendMessage(WMU_TRANSPORT_BUTTON, 0, reinterpret_cast<LPARAM>(&play));
    EXPECT_FALSE(bare->processing.previewRunning.load());
    // Destroying the parent also destroys the child view, which then frees itself as noted at its
    // creation.
    parent.DestroyWindow();
}

TEST_F(ViewTest, TheLayoutRowsFollowThePreferredSizes)
{
    Open();
    const LayoutTree& layout = view->layout;
    // Node 0 is the root. It is inset 24 px on the left, right and bottom, and 20 px on the top.
    const RECT root = layout.GetNodeRect(0);
    EXPECT_EQ(root.left, 24);
    EXPECT_EQ(root.top, 20);
    EXPECT_EQ(root.right, kViewWidth - 24);
    EXPECT_EQ(root.bottom, kViewHeight - 24);
    // The meter column is as wide as the two meters' preferred widths plus 28 px, and it sits
    // against the right margin.
    const int meters = view->vuMeterPage.sourceMeter.GetPreferredSize().cx +
                       view->vuMeterPage.outputMeter.GetPreferredSize().cx + 28;
    const RECT meterColumn = layout.GetNodeRect(kMeterSlot);
    EXPECT_EQ(meterColumn.right - meterColumn.left, meters);
    EXPECT_EQ(meterColumn.right, kViewWidth - 24);
    const RECT menu = layout.GetNodeRect(kModeMenuSlot);
    EXPECT_EQ(menu.bottom - menu.top, view->modeMenuBar.GetPreferredSize().cy);
    struct Row
    {
        int node;
        int top;
        int height;
    };
    // Rows are stacked with a 12 px gap: 20 + 52 + 12 = 84, 84 + 120 + 12 = 216, and 216 + 50 + 12
    // = 278.
    const Row rows[] = {{1, 20, 52}, {2, 84, 120}, {3, 216, 50}, {4, 278, 40}};
    for (const Row& row : rows)
    {
        const RECT r = layout.GetNodeRect(row.node);
        EXPECT_EQ(r.top, row.top) << "node " << row.node;
        EXPECT_EQ(r.bottom - r.top, row.height) << "node " << row.node;
    }
    const RECT pages = layout.GetNodeRect(kPageSlot);
    // The page slot starts 12 px below the last row, at 278 + 40 + 12 = 330, and ends 12 px left
    // of the meter column.
    EXPECT_EQ(pages.top, 278 + 40 + 12);
    EXPECT_EQ(pages.right + 12, meterColumn.left);
    CRect placed;
    view->apprenticePage.GetWindowRect(&placed);
    // GetWindowRect gives screen coordinates, so the rect is moved into the view's client space
    // before it is compared with the layout rect.
    view->ScreenToClient(&placed);
    EXPECT_EQ(placed, CRect(pages));
}

TEST_F(ViewTest, APageWhoseCreationFailsIsMissingUntilTheNextBuild)
{
    Open();
    view->realmBar.DestroyWindow();
    view->processingPage.DestroyWindow();
    // With one creation set to fail, the expectations show that the realm bar takes the failure
    // while the processing page is still rebuilt. One failed page does not stop the rest of the
    // build.
    FailNextCreate(1);
    view->EnsureUiBuilt();
    EXPECT_FALSE(IsLiveWindow(view->realmBar)) << "the failed creation leaves no window";
    EXPECT_TRUE(IsLiveWindow(view->processingPage));
    EXPECT_TRUE(Shows(kTransportSlot, view->transportPage));
    EXPECT_TRUE(Shows(kPageSlot, view->apprenticePage));
    // A rebuilt processing page comes back hidden, just as in the first build.
    EXPECT_FALSE(::IsWindowVisible(view->processingPage.GetSafeHwnd()));

    // A second build with no failure recreates only the missing bar, places it in its slot, and
    // creates its pills with it.
    view->EnsureUiBuilt();
    ASSERT_TRUE(IsLiveWindow(view->realmBar));
    EXPECT_TRUE(Shows(kRealmBarSlot, view->realmBar));
    EXPECT_TRUE(IsLiveWindow(view->realmBar.stylePill)) << "the pills come with the bar";
}

TEST_F(ViewTest, WithoutTheFactoryStyleTheFactorySettingsStay)
{
    Open();
    EXPECT_EQ(view->library.stylePath, "realm_mastering");
    // Without a factory style file, both the remembered style path and the document settings keep
    // their factory values.
    EXPECT_EQ(doc->settings, CBrimvaleDoc::FactorySettings());
}

TEST_F(ViewTest, TheFactoryStyleIsAppliedAndNamedEvenWhenItDoesNotParse)
{
    const std::string stylePath = WideToUtf8(FsPathToWide(folders.FactoryStyle()));
    struct Case
    {
        const char* name;
        std::string content; // empty: a valid style; "<folder>": a folder in its place
        bool applied;
    };
    const Case cases[] = {
        {"valid", "", true},
        {"unparsable", "{ this is not json", false},
        {"not an object", "[1, 2, 3]", false},
        {"huge, without match settings", "{\"pad\": \"" + std::string(8 << 20, 'a') + "\"}", false},
        {"a folder of that name", "<folder>", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Earlier cases left a file at this path, so the file is removed before a directory of the
        // same name is made.
        if (c.content == "<folder>")
        {
            fs::remove(folders.FactoryStyle());
            fs::create_directory(folders.FactoryStyle());
        }
        else if (c.content.empty())
        {
            StyleWithStrength(0.25).SaveToFile(FsPathToWide(folders.FactoryStyle()));
        }
        else
        {
            WriteFileBytes(folders.FactoryStyle(), c.content);
        }
        Open();
        // The style path is remembered in every case, even when the content was not applied.
        EXPECT_EQ(view->library.stylePath, stylePath);
        // Only the valid style sets stage-2 strength to 0.25, so this equality tells whether the
        // file was applied.
        EXPECT_EQ(doc->settings.match.stage2Strength == 0.25, c.applied);
        EXPECT_TRUE(boxes.empty()) << "the factory style fails silently";
        // Each case closes its view so that the next Open reads the factory style again from the
        // start.
        Close();
    }
}

TEST_F(ViewTest, RealmPicksRememberOnlyWhatApplied)
{
    Open();
    const fs::path goodStyle = folders.program / "style" / "Warm.mst";
    const fs::path goodPreset = folders.program / "presets" / "Loud.msp";
    const fs::path corrupt = folders.program / "presets" / "Broken.msp";
    StyleWithStrength(0.25).SaveToFile(FsPathToWide(goodStyle));
    StyleWithStrength(0.75).SaveToFile(FsPathToWide(goodPreset));
    WriteFileBytes(corrupt, "{ broken");
    const std::string goodStyleUtf8 = WideToUtf8(FsPathToWide(goodStyle));
    const std::string goodPresetUtf8 = WideToUtf8(FsPathToWide(goodPreset));

    struct Case
    {
        const char* name;
        UINT pill;
        fs::path path;
        std::string style; // the remembered paths afterwards
        std::string preset;
        double strength;
        const wchar_t* box; // the start of the error box, or null
    };
    // The cases run in order and each builds on the state the last one left. A good style clears
    // the remembered preset and a good preset clears the style. A failed pick keeps both paths and
    // the strength unchanged: "broken style" keeps the preset and 0.75 from the case before it.
    const Case cases[] = {
        {"style", kStylePillId, goodStyle, goodStyleUtf8, "", 0.25, nullptr},
        {"preset", kPresetPillId, goodPreset, "", goodPresetUtf8, 0.75, nullptr},
        {"broken style", kStylePillId, corrupt, "", goodPresetUtf8, 0.75, L"Style load failed:\n"},
        {"style again", kStylePillId, goodStyle, goodStyleUtf8, "", 0.25, nullptr},
        {"broken preset", kPresetPillId, corrupt, goodStyleUtf8, "", 0.25,
         L"Preset load failed:\n"},
        {"missing preset", kPresetPillId, folders.program / "presets" / "Gone.msp", goodStyleUtf8,
         "", 0.25, L"Preset load failed:\n"},
        {"not UTF-8", kPresetPillId, folders.program / "presets" / "bad\xff.msp", goodStyleUtf8, "",
         0.25, L"Preset load failed:\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Boxes are cleared on each pass so that every case counts only its own error box.
        boxes.clear();
        Pick(c.pill, c.path);
        EXPECT_EQ(view->library.stylePath, c.style);
        EXPECT_EQ(view->library.presetPath, c.preset);
        EXPECT_EQ(doc->settings.match.stage2Strength, c.strength);
        // The open pill is reset after every pick, whether or not the file applied.
        EXPECT_EQ(view->library.openPillId, 0u);
        if (c.box == nullptr)
        {
            EXPECT_TRUE(boxes.empty());
        }
        else
        {
            ASSERT_EQ(boxes.size(), 1u);
            // rfind with a start position of 0 can only match at index 0, so this is a starts-with
            // check on the box text.
            EXPECT_EQ(boxes[0].text.rfind(c.box, 0), 0u);
            EXPECT_EQ(boxes[0].flags & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
        }
    }
    // The style pill shows the file stem of the last style that applied; the broken style pick
    // between the two good ones left no trace.
    EXPECT_EQ(view->realmBar.stylePill.valueText, L"Warm");
}

TEST_F(PlayingViewTest, APresetWithAnotherProfileDropsThePreviewAndRefreshesTheCodex)
{
    const fs::path preset = folders.program / "presets" / "Bright.msp";
    MasteringSettings settings;
    settings.referenceProfileFileName = "Bright.prs";
    settings.SaveToFile(FsPathToWide(preset));

    // A valid cached preview and a processed buffer are planted first, so the test can see that a
    // preset naming a different profile drops both.
    view->processing.previewBuffer = GeneratedTrack(48000, 1.0);
    view->processing.previewValid = true;
    view->monitor.processedBuffer = view->processing.previewBuffer;
    // The Codex source is emptied so the refill of the track's range can be seen.
    view->codexPage.SetSourceData(AudioBuffer());
    Pick(kPresetPillId, preset);

    EXPECT_EQ(doc->settings.referenceProfileFileName, "Bright.prs");
    EXPECT_FALSE(view->processing.previewValid);
    EXPECT_TRUE(view->monitor.processedBuffer.samples.empty());
    EXPECT_FALSE(view->codexPage.sourceAudio->samples.empty())
        << "the Codex page gets the track's range again";

    // A profile named with folders is still looked for in the profiles
    // folder only.
    const fs::path outside = folders.temp / "outside";
    fs::create_directories(outside);
    ReferenceProfile stray = BuildSyntheticDefaultProfile();
    WriteReferenceProfile(FsPathToWide(outside / "Stray.prs"), stray);
    // The profile name here is a full path into a folder outside the program folders.
    settings.referenceProfileFileName = (outside / "Stray.prs").string();
    settings.SaveToFile(FsPathToWide(preset));
    Pick(kPresetPillId, preset);
    EXPECT_TRUE(boxes.empty());
    // The path of the loaded profile must not point into the outside folder, and the pick raises
    // no error box.
    EXPECT_EQ(doc->loadedProfilePath.find((outside).string()), std::string::npos)
        << "a file outside the profiles folders was read";

    // A style keeps the profile.
    const fs::path style = folders.program / "style" / "Plain.mst";
    StyleWithStrength(0.5).SaveToFile(FsPathToWide(style));
    // Picking a style afterwards must leave the profile name as the preset set it.
    const std::string profileBefore = doc->settings.referenceProfileFileName;
    Pick(kStylePillId, style);
    EXPECT_EQ(doc->settings.referenceProfileFileName, profileBefore);
}

TEST_F(ViewTest, EscapeShowsThePageShownBeforeAndAProfilePickClearsTheMode)
{
    Open();
    CBrimvaleView& v = *view;
    // The test pretends the Maester page was showing when the realm panel was opened, so
    // cancelling must bring that page back and close the pill.
    v.library.pageWindow = &v.maesterPage;
    v.layout.ShowWindowInSlot(kPageSlot, v.realmPanel.GetSafeHwnd());
    v.library.openPillId = kStylePillId;
    v.SendMessage(WMU_REALM_PANEL_CANCEL, 0, 0);
    EXPECT_TRUE(Shows(kPageSlot, v.maesterPage));
    EXPECT_EQ(v.library.openPillId, 0u);

    v.layout.ShowWindowInSlot(kPageSlot, v.realmPanel.GetSafeHwnd());
    // A profile pick switches to the profile page instead of returning to the previous page, and
    // it takes the selection off the mode menu.
    Pick(kProfilePillId, folders.program / "profiles" / "Bright.prs");
    EXPECT_TRUE(Shows(kPageSlot, v.profilePage));
    EXPECT_EQ(v.modeMenuBar.GetSelectedIndex(), -1) << "no mode while the profile page shows";
    EXPECT_EQ(doc->settings.referenceProfileFileName, "Bright.prs");

    // Null payloads change nothing.
    v.SendMessage(WMU_REALM_ITEM_PICKED, 0, 0);
    EXPECT_TRUE(Shows(kPageSlot, v.profilePage));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ViewTest, PlayWithoutATrackDoesNothing)
{
    // The fake sound device is in place before the view opens, so no real audio device is touched.
    monitoring_test::FakeSound sound;
    Open();
    Transport(kTransportPlay);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(view->monitor.player.IsPlaying());
    EXPECT_FALSE(view->processing.previewRunning.load());
    // With no track, Play sets no pending-play flag, so no later render can start playback.
    EXPECT_FALSE(view->playWhenReady);
}

TEST_F(PlayingViewTest, PlayRendersOnceAndPlaysTheCacheTheSecondTime)
{
    // The first Play starts a render and marks the play as waiting; the player stays silent until
    // the render result arrives.
    Transport(kTransportPlay);
    EXPECT_TRUE(view->processing.previewRunning.load());
    EXPECT_TRUE(view->playWhenReady);
    EXPECT_FALSE(view->monitor.player.IsPlaying()) << "the processed sound is not there yet";
    ASSERT_TRUE(WaitForRender());
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(view->processing.previewValid);
    EXPECT_TRUE(view->monitor.player.IsPlaying());
    EXPECT_FALSE(view->playWhenReady);
    EXPECT_FALSE(view->monitor.processedBuffer.samples.empty());

    Transport(kTransportStop);
    EXPECT_FALSE(view->monitor.player.IsPlaying());
    // The second Play uses the still-valid cache. It starts no worker and opens the device exactly
    // once more.
    const int opens = sound.fake.OpenCount();
    Transport(kTransportPlay);
    EXPECT_FALSE(view->processing.previewRunning.load()) << "the cache is still valid";
    EXPECT_TRUE(view->monitor.player.IsPlaying());
    EXPECT_EQ(sound.fake.OpenCount(), opens + 1);
}

TEST_F(PlayingViewTest, PlayWhileTheTrackIsMonitoredPlaysItAtOnce)
{
    // In source monitoring, Play does not wait for the render. The unprocessed track plays at once
    // while the render still runs, and no play is left pending.
    Transport(kTransportIn);
    EXPECT_TRUE(view->monitor.monitorUnprocessed);
    EXPECT_TRUE(view->transportPage.monitorSource);
    Transport(kTransportPlay);
    EXPECT_TRUE(view->processing.previewRunning.load());
    EXPECT_FALSE(view->playWhenReady);
    EXPECT_TRUE(view->monitor.player.IsPlaying());
    ASSERT_TRUE(WaitForRender());
    EXPECT_TRUE(view->monitor.player.IsPlaying());
    EXPECT_TRUE(view->monitor.monitorUnprocessed);
    EXPECT_FALSE(view->monitor.processedBuffer.samples.empty());

    Transport(kTransportOut);
    EXPECT_FALSE(view->monitor.monitorUnprocessed);
    EXPECT_FALSE(view->transportPage.monitorSource);
}

TEST_F(PlayingViewTest, StopBeforeTheRenderLandsKeepsItSilentButCached)
{
    Transport(kTransportPlay);
    ASSERT_TRUE(view->playWhenReady);
    // Stop clears the pending play. The render that lands afterwards fills the cache but must not
    // start sound.
    Transport(kTransportStop);
    EXPECT_FALSE(view->playWhenReady);
    ASSERT_TRUE(WaitForRender());
    EXPECT_FALSE(view->monitor.player.IsPlaying()) << "stop means stop";
    EXPECT_TRUE(view->processing.previewValid) << "the render is kept for the next play";
}

TEST_F(PlayingViewTest, ARangeChangeRestartsOnlyWhatCanPlayTheNewRange)
{
    struct Case
    {
        const char* name;
        bool unprocessed;
        bool processedBuffer;
        bool playing;
        bool restarts;
    };
    const Case cases[] = {
        {"processed sound", false, true, true, true},
        {"processed sound gone", false, false, true, false},
        {"unprocessed track", true, false, true, true},
        {"stopped", false, true, false, false},
    };
    const AudioBuffer processed = GeneratedTrack(44100, 2.0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from a stopped player with a processed buffer, so Play(true) can start
        // even in processed mode.
        view->monitor.Stop();
        view->monitor.monitorUnprocessed = c.unprocessed;
        view->monitor.processedBuffer = processed;
        if (c.playing)
        {
            view->monitor.Play(true);
            ASSERT_TRUE(view->monitor.player.IsPlaying());
        }
        // The processed buffer is taken away only after playback has started, so this case plays
        // but has nothing to play the new range from.
        if (!c.processedBuffer)
        {
            view->monitor.processedBuffer = AudioBuffer();
        }
        // The scope is set to clean first so the test can see the range change raise it.
        doc->pendingPreviewScope = PreviewClean;
        // A restart refills the three buffers of the device that plays.
        const std::size_t written = sound.fake.WrittenBuffers().size();
        // A restart reuses the open device: it refills buffers but never opens the device again.
        const int opens = sound.fake.OpenCount();
        WaveformNotify notify;
        notify.playhead = 1.5;
        notify.viewStart = 1.0;
        notify.viewEnd = 3.0;
        view->SendMessage(WMU_WAVEFORM_RANGE, 0, reinterpret_cast<LPARAM>(&notify));
        // Only a case that was playing and still has something to play for the new range writes
        // three more buffers, for example the unprocessed track. The stopped case and the case
        // whose processed buffer is gone write none.
        EXPECT_EQ(sound.fake.WrittenBuffers().size(), written + (c.restarts ? 3 : 0));
        EXPECT_EQ(sound.fake.OpenCount(), opens);
        // The preview scope is raised and the position moves to the new playhead in every case,
        // including those where nothing restarts.
        EXPECT_EQ(doc->pendingPreviewScope, PreviewFromStart);
        EXPECT_DOUBLE_EQ(view->monitor.playPosition, 1.5);
    }
    // Null payloads for all three strip messages must be ignored; the test only requires that the
    // calls return.
    view->SendMessage(WMU_WAVEFORM_RANGE, 0, 0);
    view->SendMessage(WMU_WAVEFORM_PLAYHEAD, 0, 0);
    view->SendMessage(WMU_WAVEFORM_SEEK, 0, 0);
}

TEST_F(PlayingViewTest, ThePlayheadAndSeekMoveTheReadout)
{
    WaveformNotify notify;
    notify.playhead = 2.25;
    view->SendMessage(WMU_WAVEFORM_PLAYHEAD, 0, reinterpret_cast<LPARAM>(&notify));
    EXPECT_DOUBLE_EQ(view->monitor.playPosition, 2.25);
    // The readout shows tenths of a second, so 2.25 s reads 00:02.2.
    EXPECT_EQ(view->transportPage.timeText, L"00:02.2");

    view->monitor.processedBuffer = GeneratedTrack(44100, 2.0);
    view->monitor.Play(true);
    ASSERT_TRUE(view->monitor.player.IsPlaying());
    // A negative seek target stops the processed sound and reads as zero.
    notify.playhead = -3.0;
    view->SendMessage(WMU_WAVEFORM_SEEK, 0, reinterpret_cast<LPARAM>(&notify));
    EXPECT_FALSE(view->monitor.player.IsPlaying()) << "a seek stops the processed sound";
    EXPECT_EQ(view->transportPage.timeText, L"00:00.0") << "negative times show as 0";
}

TEST_F(PlayingViewTest, TheProcessButtonCancelsARunningExportElseStopsAndStarts)
{
    // Marking the view busy makes Process act as the cancel of a running export.
    view->processing.busy = true;
    Transport(kTransportProcess);
    EXPECT_TRUE(view->processing.cancel.load());
    view->processing.busy = false;
    view->processing.cancel = false;

    // Monitoring the source lets Play(true) start without a processed buffer.
    view->monitor.monitorUnprocessed = true;
    view->monitor.Play(true);
    ASSERT_TRUE(view->monitor.player.IsPlaying());
    Transport(kTransportProcess); // the export dialog is cancelled by the test's responder
    EXPECT_FALSE(view->monitor.player.IsPlaying()) << "playback stops before an export";
    EXPECT_FALSE(view->processing.cancel.load());

    view->processing.busy = true;
    ProcessingCancelNotify cancel;
    // The cancel record keeps its default value and is honoured while busy. With value 0 the same
    // message leaves cancel unset.
    view->SendMessage(WMU_PROCESSING_CANCEL, 0, reinterpret_cast<LPARAM>(&cancel));
    EXPECT_TRUE(view->processing.cancel.load());
    view->processing.busy = false;
    view->processing.cancel = false;
    cancel.value = 0;
    view->SendMessage(WMU_PROCESSING_CANCEL, 0, reinterpret_cast<LPARAM>(&cancel));
    EXPECT_FALSE(view->processing.cancel.load());

    // Buttons outside 1..5 and null payloads do nothing.
    for (int button : {0, 6, -1, 1000})
    {
        // Each out-of-range button id must neither start playback nor a worker.
        Transport(button);
    }
    view->SendMessage(WMU_TRANSPORT_BUTTON, 0, 0);
    view->SendMessage(WMU_PROCESSING_CANCEL, 0, 0);
    EXPECT_FALSE(view->monitor.player.IsPlaying());
    EXPECT_FALSE(view->processing.previewRunning.load());
}

TEST_F(PlayingViewTest, OnlyTheViewsTimerBeforeDestructionMovesThePlayhead)
{
    view->monitor.monitorUnprocessed = true;
    view->monitor.Play(true);
    ASSERT_TRUE(view->monitor.player.IsPlaying());
    // 99 s is a sentinel that a timer tick replaces on the monitor and the transport page alike.
    const double untouched = 99.0;
    struct Case
    {
        UINT_PTR id;
        bool destroying;
        bool moves;
    };
    // Only id 16642, and only while the view is not being destroyed, moves the playhead. Id 1, id
    // 16642 during destruction and id 16643 leave both values at the sentinel.
    const Case cases[] = {
        {1, false, false}, {16643, false, false}, {16642, true, false}, {16642, false, true}};
    for (const Case& c : cases)
    {
        view->transportPage.position = untouched;
        view->monitor.playPosition = untouched;
        view->destroying = c.destroying;
        view->SendMessage(WM_TIMER, c.id, 0);
        EXPECT_EQ(view->monitor.playPosition != untouched, c.moves) << "timer " << c.id;
        EXPECT_EQ(view->transportPage.position != untouched, c.moves) << "timer " << c.id;
    }
    view->destroying = false;
}

TEST_F(PlayingViewTest, ClosingDuringARenderJoinsTheWorkerAndFreesWhatIsQueued)
{
    Transport(kTransportPlay);
    ASSERT_TRUE(view->processing.previewRunning.load());
    const HWND viewWindow = view->GetSafeHwnd();
    // Closing while the preview worker is still running must join it and destroy the view's
    // window.
    Close();
    EXPECT_FALSE(::IsWindow(viewWindow));
    // LeakSanitizer, in the sanitizer build, holds the rest: the queued
    // progress and result records are freed with the window.
}

TEST_F(PlayingViewTest, PictureOfTheWholeView)
{
    // The playhead is set on the monitor and sent to the strip, and pending messages are pumped so
    // the picture is taken after the repaint.
    view->monitor.playPosition = 2.0;
    WaveformNotify notify;
    notify.playhead = 2.0;
    view->SendMessage(WMU_WAVEFORM_PLAYHEAD, 0, reinterpret_cast<LPARAM>(&notify));
    PumpPendingMessages();
    // The PNG is written to the test output folder and its path is printed for a person to look
    // at. The checks that follow use a picture composed in memory.
    const fs::path png = fs::path(BRVL_TEST_OUTPUT_DIR) / "brimvale_view.png";
    ASSERT_TRUE(RenderWindowToPng(view->GetSafeHwnd(), png));
    std::cout << "picture: " << png << "\n";
    WindowPicture picture;
    ASSERT_TRUE(ComposeWindowPicture(view->GetSafeHwnd(), picture));
    EXPECT_EQ(picture.width, kViewWidth);
    EXPECT_EQ(picture.height, kViewHeight);
    // A point 5 px in from either corner lies inside the 20 to 24 px margins, so it must show the
    // view's background.
    EXPECT_EQ(picture.ColorAt(5, 5), kViewBackground) << "the margin shows the view's background";
    EXPECT_EQ(picture.ColorAt(kViewWidth - 5, kViewHeight - 5), kViewBackground);
}

TEST_F(PlayingViewTest, WorkerMessagesWithoutRecordsChangeNothing)
{
    // Also while a play waits for its render: an empty message ends nothing.
    view->playWhenReady = true;
    // Both flags are set so the test can see that messages without records change neither of them.
    view->renderAgain = true;
    for (UINT message :
         {WMU_EXPORT_PROGRESS, WMU_EXPORT_FINISHED, WMU_PREVIEW_PROGRESS, WMU_PREVIEW_FINISHED})
    {
        view->SendMessage(message, 0, 0);
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(view->monitor.player.IsPlaying());
    // The processing page keeps its first status text, since no progress record arrived.
    EXPECT_EQ(view->processingPage.statusText, L"Preparing");
    EXPECT_TRUE(view->playWhenReady);
    EXPECT_TRUE(view->renderAgain);
}

TEST_F(PlayingViewTest, ExportProgressReachesTheProcessingPage)
{
    struct Case
    {
        const wchar_t* percent;
        double progress;
    };
    // The percent text is parsed and clamped to 0..1: "45%" gives 0.45, "250%" gives 1.0, "-5%"
    // gives 0, an empty text gives 0, and "7" without a sign still gives 0.07.
    const Case cases[] = {{L"45%", 0.45}, {L"", 0.0}, {L"250%", 1.0}, {L"-5%", 0.0}, {L"7", 0.07}};
    for (const Case& c : cases)
    {
        // The record is allocated for the message and the test keeps no pointer to it after
        // sending, so its lifetime rests with the handler.
        auto* progress = new ExportProgress{L"Writing", c.percent};
        view->SendMessage(WMU_EXPORT_PROGRESS, 0, reinterpret_cast<LPARAM>(progress));
        EXPECT_DOUBLE_EQ(view->processingPage.progress, c.progress) << WideToUtf8(c.percent);
        EXPECT_EQ(view->processingPage.statusText, L"Writing");
    }
}

TEST_F(PlayingViewTest, AFailedRenderIsShownAndGivesThePagesTheirControlsBack)
{
    // The first entry is disabled both in its item and in its control, so the test can see the
    // failure handler turn both back on.
    ControlGridEntry& entry = view->apprenticePage.panel.entries.front();
    entry.item.disabled = true;
    entry.control->SetDisabled(true);
    view->playWhenReady = true;
    view->renderAgain = true;

    auto* result = new PreviewResult;
    result->success = false;
    result->errorText = L"Preview failed:\nno memory";
    // The result carries the view's current generation, so it matches the render in flight.
    result->generation = view->processing.previewGeneration;
    view->SendMessage(WMU_PREVIEW_FINISHED, 0, reinterpret_cast<LPARAM>(result));

    // The error text is shown as given in one error box. Both the pending play and the repeat
    // render are dropped, and the cache stays invalid.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Preview failed:\nno memory");
    EXPECT_EQ(boxes[0].flags & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
    EXPECT_FALSE(view->playWhenReady);
    EXPECT_FALSE(view->renderAgain);
    EXPECT_FALSE(entry.item.disabled);
    EXPECT_FALSE(entry.control->IsDisabled());
    EXPECT_FALSE(view->monitor.player.IsPlaying());
    EXPECT_FALSE(view->processing.previewValid);
}

TEST_F(PlayingViewTest, ARangeMovedBeforeTheFirstSoundIsRenderedBeforeItPlays)
{
    Transport(kTransportPlay);
    ASSERT_TRUE(view->processing.previewRunning.load());
    ASSERT_TRUE(view->playWhenReady);
    // Renders are held so the test can look at the state between the first result and the second
    // render.
    HoldRenders();
    // The strip takes input until the sound plays: the user picks another region.
    view->waveformStrip.SetViewRange(1.0, 3.0, true);

    // The render of the old region is kept, not played; the new one starts.
    ASSERT_TRUE(session.Backend().PumpUntil([this] { return view->processing.previewValid; },
                                            std::chrono::seconds(120)));
    EXPECT_TRUE(view->processing.previewRunning.load());
    EXPECT_TRUE(view->playWhenReady);
    EXPECT_FALSE(view->monitor.player.IsPlaying()) << "the old region must not play as the new";

    // Once released, the second render plays, and the cached range is the picked 1.0 to 3.0 with
    // the scope back to clean.
    ReleaseRenders();
    ASSERT_TRUE(WaitForRender());
    EXPECT_TRUE(view->monitor.player.IsPlaying());
    EXPECT_DOUBLE_EQ(view->processing.previewRangeStart, 1.0);
    EXPECT_DOUBLE_EQ(view->processing.previewRangeEnd, 3.0);
    EXPECT_EQ(doc->pendingPreviewScope, PreviewClean);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PlayingViewTest, PlayPressedWhileADroppedRenderRunsStillPlaysTheNewTrack)
{
    Transport(kTransportPlay);
    ASSERT_TRUE(view->processing.previewRunning.load());
    // An import lands while the render runs (no message is handled between
    // these steps, so the old render is still running when Play comes).
    const fs::path imported = folders.temp / "imported.wav";
    WriteWavFile(FsPathToWide(imported), GeneratedTrack(48000, 3.0), 16);
    // What Import Audio does once the file is chosen.
    CString error;
    // These steps mirror an import done while the first render still runs; resetting the preview
    // state clears the pending play, so the old render can never play.
    ASSERT_TRUE(doc->LoadAudioFile(FsPathToWide(imported), error));
    view->ResetPreviewState(true);
    doc->ClearOutput();
    doc->RaisePreviewScope(PreviewFromStart);
    doc->UpdateAllViews(nullptr);
    ASSERT_EQ(doc->Track().sampleRate, 48000);
    EXPECT_FALSE(view->playWhenReady) << "the old render is never played";
    // Play is pressed again for the new track. It must start a fresh render and a new pending
    // play, even though the dropped render has not yet returned.
    Transport(kTransportPlay);
    ASSERT_TRUE(view->processing.previewRunning.load());
    ASSERT_TRUE(view->playWhenReady);

    // This waits up to 120 s for playback. The cache must then hold a render of the imported 48
    // kHz track.
    ASSERT_TRUE(session.Backend().PumpUntil([this] { return view->monitor.player.IsPlaying(); },
                                            std::chrono::seconds(120)))
        << "the press of Play was lost with the dropped render";
    EXPECT_TRUE(view->processing.previewValid);
    EXPECT_EQ(view->processing.previewBuffer.sampleRate, 48000);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PlayingViewTest, AChangeDuringARenderRendersAgainBeforeItPlays)
{
    Transport(kTransportPlay);
    ASSERT_TRUE(view->processing.previewRunning.load());
    ASSERT_TRUE(view->playWhenReady);
    // What a control commit does while the sound is being rendered.
    ASSERT_TRUE(doc->CommitCanonicalControl("stage2", "strength", 0.3, PreviewStage2));
    view->renderAgain = true;
    HoldRenders();

    // The first result starts the second render and plays nothing yet.
    ASSERT_TRUE(session.Backend().PumpUntil([this] { return !view->renderAgain; },
                                            std::chrono::seconds(120)));
    EXPECT_TRUE(view->processing.previewRunning.load());
    EXPECT_TRUE(view->playWhenReady);
    EXPECT_FALSE(view->monitor.player.IsPlaying());

    ReleaseRenders();
    ASSERT_TRUE(WaitForRender());
    EXPECT_TRUE(view->monitor.player.IsPlaying());
    EXPECT_FALSE(view->playWhenReady);
    // The settings used by the render that finally played equal the document's settings, so they
    // include the 0.3 strength.
    EXPECT_EQ(view->processing.previewSettings, doc->settings)
        << "the second render has the change";
    EXPECT_TRUE(boxes.empty());
}
