// The view's handling of its pages' messages: the parameter id split, control
// commits with the preview renders they ask for (real pages and workers, the
// fake sound device), chain requests, mode switches, the realm pills, and Save
// Style and Save Preset through the scripted file-and-comment dialog.

#include "app/view_messages.h"
#include "tests/app/view_test_kit.h"

#include "app/brimvale_doc.h"
#include "app/export_job.h"
#include "app/preview_job.h"
#include "base/unicode_text.h"
#include "controls/base/user_folders.h"
#include "engine/chain/processor_descriptor.h"
#include "engine/settings/library_comments.h"
#include "engine/settings/mastering_settings.h"
#include "engine/settings/parameter_catalog.h"
#include "grid/control_grid_messages.h"
#include "registry/addon_registry.h"
#include "tests/support/meta_file_fault.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace view_test;

namespace
{

const char* const kAddon = "band_balance_corrector"; // a PREMATCH add-on
const char* const kOtherAddon = "tilt_eq";

TEST(SplitParameterId, SplitsAtTheFirstDot)
{
    struct Case
    {
        const char* id;
        bool ok;
        const char* section;
        const char* key;
    };
    // A split succeeds only when both sides of the first dot are non-empty; everything after that
    // dot, further dots included, becomes the key.
    const Case cases[] = {
        {"", false, "", ""},
        {".", false, "", ""},
        {"a.", false, "", ""},
        {".b", false, "", ""},
        {"strength", false, "", ""},
        {"stage2.strength", true, "stage2", "strength"},
        {"mid_balance.amount", true, "mid_balance", "amount"},
        {"a.b.c", true, "a", "b.c"},
    };
    for (const Case& c : cases)
    {
        std::string section;
        std::string key;
        // Section and key are checked only for accepted ids.
        EXPECT_EQ(SplitParameterId(c.id, section, key), c.ok) << c.id;
        if (c.ok)
        {
            EXPECT_EQ(section, c.section) << c.id;
            EXPECT_EQ(key, c.key) << c.id;
        }
    }
}

class ViewMessagesTest : public PlayingViewTest
{
protected:
    void Commit(const std::string& panel, const std::string& parameterId, double value)
    {
        ControlEvent event;
        event.panelName = panel;
        event.parameterId = parameterId;
        event.value = value;
        // SendMessage runs the handler before it returns, so the record on the stack outlives its
        // use.
        view->SendMessage(WMU_PANEL_CONTROL_COMMIT, 0, reinterpret_cast<LPARAM>(&event));
    }

    // As the tests below use it: add true adds an entry, add false with toggle false removes it,
    // and toggle true flips its enabled flag.
    void ChainRequest(const std::string& id, bool add, bool toggle)
    {
        AddonChainRequest request;
        request.addonId = id;
        request.add = add;
        request.toggleEnabled = toggle;
        view->SendMessage(WMU_ADDON_CHAIN_REQUEST, 0, reinterpret_cast<LPARAM>(&request));
    }

    // As the tests below use them, zone 0 is a pill's body and zone 1 its plus.
    void PillClick(int zone, UINT pill)
    {
        RealmPillClick click;
        click.zone = zone;
        click.controlId = static_cast<int>(pill);
        view->SendMessage(WMU_REALM_PILL_CLICKED, 0, reinterpret_cast<LPARAM>(&click));
    }

    // Plays the processed preview of the view range.
    void PlayProcessed()
    {
        Transport(kTransportPlay);
        ASSERT_TRUE(WaitForRender());
        ASSERT_TRUE(view->monitor.player.IsPlaying());
    }

    const ChainEntry* Entry(const std::string& id) const
    {
        // Null while the add-on is not in the document's chain.
        return FindChainEntry(doc->settings.addons, id);
    }
};

TEST_F(ViewMessagesTest, CommitsGoToTheEngineParameterOrTheAddon)
{
    // Stopped: the document changes, no render is asked for.
    Commit(kAddon, "stage2.strength", 0.25);
    EXPECT_DOUBLE_EQ(doc->settings.match.stage2Strength, 0.25)
        << "a catalogue parameter wins over the panel's add-on";
    // The catalogue parameter did not bring the panel's add-on into the chain.
    EXPECT_EQ(Entry(kAddon), nullptr);
    EXPECT_FALSE(view->processing.previewRunning.load());

    // The event value is a control position; for this parameter, position 1.0 is stored as value
    // 1.0.
    Commit(kAddon, "mid_balance.amount", 1.0);
    ASSERT_NE(Entry(kAddon), nullptr) << "the add-on joins the chain with its first change";
    EXPECT_DOUBLE_EQ(Entry(kAddon)->parameters.front().value, 1.0);
    EXPECT_FALSE(view->processing.previewRunning.load());

    // Refused commits change nothing, playing or not.
    PlayProcessed();
    // Both copies are taken while playing, so any refused commit that changed the settings or
    // asked for a render would show.
    const MasteringSettings before = doc->settings;
    const int scope = doc->pendingPreviewScope;
    // An unknown key, an unknown panel, an unknown parameter of a known add-on, an empty id and a
    // null record are each ignored.
    Commit("stage2", "stage2.no_such_key", 0.5);
    Commit("no_such_addon", "x.y", 0.5);
    Commit(kAddon, "no_such.parameter", 0.5);
    Commit(kAddon, "", 0.5);
    view->SendMessage(WMU_PANEL_CONTROL_COMMIT, 0, 0);
    EXPECT_EQ(doc->settings, before);
    EXPECT_EQ(doc->pendingPreviewScope, scope);
    EXPECT_FALSE(view->processing.previewRunning.load());
    EXPECT_FALSE(view->renderAgain);
    EXPECT_TRUE(boxes.empty());
}

// A control of the page as the user would commit it: the panel and the
// pages pass the commit up to the view.
void CommitThroughPanel(CControlGridViewportWnd& page, const std::string& parameterId,
                        double position)
{
    // Finds the page's control for the parameter, sets its position with SetValueSilently and then
    // sends the commit message itself, so the panel and the pages carry it up as they would a
    // user's commit.
    for (const ControlGridEntry& entry : page.panel.entries)
    {
        if (entry.control != nullptr && entry.item.parameterId == parameterId)
        {
            entry.control->SetValueSilently(position);
            page.panel.SendMessage(WMU_CONTROL_COMMIT, 0,
                                   reinterpret_cast<LPARAM>(entry.control.get()));
            return;
        }
    }
    // A missing control fails the test instead of letting it pass unnoticed.
    ADD_FAILURE() << "no control " << parameterId;
}

TEST_F(ViewMessagesTest, CommitsFromTheRealPagesReachTheDocument)
{
    // Mode 1 shows the Maester page, whose stage panel the add request then switches to the new
    // add-on.
    view->modeMenuBar.SetSelectedIndex(1);
    ChainRequest(kAddon, true, false);
    ASSERT_EQ(view->maesterPage.stagePanel.panel.name, kAddon);
    CommitThroughPanel(view->maesterPage.stagePanel, "mid_balance.amount", 0.75);
    ASSERT_NE(Entry(kAddon), nullptr);
    // Position 0.75 is stored as 0.5; with positions 0 and 1 giving -1 and 1 elsewhere in these
    // tests, this parameter spans -1 to 1.
    EXPECT_DOUBLE_EQ(Entry(kAddon)->parameters.front().value, 0.5);

    CommitThroughPanel(view->apprenticePage, "stage2.strength", 0.5);
    // The catalogue parameter is converted through ParameterValueFromPosition like any other
    // control.
    EXPECT_NEAR(doc->settings.match.stage2Strength,
                ParameterValueFromPosition(*FindParameterDescriptor("stage2", "strength"), 0.5),
                1e-9);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ViewMessagesTest, ABypassedAddonsChangeAsksForNoRender)
{
    ChainRequest(kAddon, true, false);
    // Adding and then toggling leaves the add-on in the chain but bypassed.
    ChainRequest(kAddon, false, true);
    ASSERT_NE(Entry(kAddon), nullptr);
    ASSERT_FALSE(Entry(kAddon)->enabled);
    PlayProcessed();

    Commit(kAddon, "mid_balance.amount", 0.0);
    // Position 0 is stored as -1 even though nothing can be heard, and no render starts.
    EXPECT_DOUBLE_EQ(Entry(kAddon)->parameters.front().value, -1.0);
    EXPECT_FALSE(view->processing.previewRunning.load());
    EXPECT_FALSE(view->renderAgain);

    ChainRequest(kAddon, false, true); // enabled again: that is a change to hear
    EXPECT_TRUE(Entry(kAddon)->enabled);
    // Enabling the add-on again starts a render at once because playback is running.
    EXPECT_TRUE(view->processing.previewRunning.load());
    EXPECT_TRUE(WaitForRender());
}

TEST_F(ViewMessagesTest, ChangesDuringARenderRenderAgainFromWhatWasRaisedMeanwhile)
{
    PlayProcessed();
    // The samples playing before any change, used later to tell which buffer is playing.
    const std::vector<double> playing = view->monitor.processedBuffer.samples;

    Commit("stage2", "stage2.strength", 0.2); // raises the spectral stage
    EXPECT_TRUE(view->processing.previewRunning.load()) << "the first commit starts a render";
    EXPECT_TRUE(view->renderAgain);
    EXPECT_FALSE(view->playWhenReady);
    // The generation of the running render, which the second commit must leave unchanged.
    const std::uint64_t generation = view->processing.previewGeneration;

    Commit("stage4", "stage4.limiter_strength", 0.4); // only the limiter
    EXPECT_TRUE(view->renderAgain);
    EXPECT_EQ(view->processing.previewGeneration, generation) << "still the one render";

    // Renders are held so the follow-up render stays running while its state is checked; the pump
    // below waits up to 120 s for the first result to clear renderAgain.
    HoldRenders();

    // The first result starts the next render at once and is not played.
    ASSERT_TRUE(session.Backend().PumpUntil([this] { return !view->renderAgain; },
                                            std::chrono::seconds(120)));
    EXPECT_TRUE(view->processing.previewRunning.load());
    // Only the limiter changed while the first render ran, so the follow-up starts from stage 4.
    EXPECT_EQ(doc->pendingPreviewScope, PreviewStage4)
        << "the new render starts from what changed while the first one ran";
    // The first result is dropped and the old buffer keeps playing.
    EXPECT_EQ(view->monitor.processedBuffer.samples, playing);
    EXPECT_TRUE(view->monitor.player.IsPlaying());

    // Once released, the follow-up result matches the current settings, replaces the playing
    // buffer and leaves nothing pending.
    ReleaseRenders();
    ASSERT_TRUE(WaitForRender());
    EXPECT_EQ(view->processing.previewSettings, doc->settings);
    EXPECT_EQ(view->monitor.processedBuffer.samples, view->processing.previewBuffer.samples);
    EXPECT_NE(view->monitor.processedBuffer.samples, playing);
    EXPECT_TRUE(view->monitor.player.IsPlaying());
    EXPECT_EQ(doc->pendingPreviewScope, PreviewClean);
    EXPECT_FALSE(view->renderAgain);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ViewMessagesTest, ChainRequestsSelectTheRightPanel)
{
    ChainRequest(kAddon, true, false);
    ASSERT_NE(Entry(kAddon), nullptr);
    // The panel shows the added add-on, and the pending panel id has been used up.
    EXPECT_EQ(view->maesterPage.stagePanel.panel.name, kAddon) << "the new add-on is selected";
    EXPECT_TRUE(view->pendingPanelId.empty());

    ChainRequest(kOtherAddon, true, false);
    ASSERT_NE(Entry(kOtherAddon), nullptr);
    EXPECT_EQ(view->maesterPage.stagePanel.panel.name, kOtherAddon);

    // Removing an add-on that is not shown keeps the selection; removing the shown one falls back
    // to stage2.
    ChainRequest(kAddon, false, false); // another one goes: the selection stays
    EXPECT_EQ(Entry(kAddon), nullptr);
    EXPECT_EQ(view->maesterPage.stagePanel.panel.name, kOtherAddon);

    ChainRequest(kOtherAddon, false, false); // the shown one goes
    EXPECT_EQ(Entry(kOtherAddon), nullptr);
    EXPECT_EQ(view->maesterPage.stagePanel.panel.name, "stage2");

    // Toggling an add-on the chain lacks, unknown ids and a null record
    // change nothing and refresh nothing.
    const MasteringSettings before = doc->settings;
    const int scope = doc->pendingPreviewScope;
    // Any refresh of the strip would clear the marker, so if it survives, nothing was refreshed.
    view->pendingPanelId = "marker"; // a refresh of the strip would consume it
    ChainRequest(kAddon, false, true);
    ChainRequest("no_such_addon", true, false);
    ChainRequest("", true, false);
    view->SendMessage(WMU_ADDON_CHAIN_REQUEST, 0, 0);
    EXPECT_EQ(doc->settings, before);
    EXPECT_EQ(doc->pendingPreviewScope, scope);
    EXPECT_EQ(view->pendingPanelId, "marker");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ViewMessagesTest, EachModeShowsItsPageAndOtherControlsAreIgnored)
{
    struct Case
    {
        int index;
        CWnd* page;
    };
    // Selecting each tab shows its page and records it as the library's page window, ending on
    // Apprentice.
    const Case cases[] = {
        {1, &view->maesterPage}, {2, &view->codexPage}, {0, &view->apprenticePage}};
    for (const Case& c : cases)
    {
        view->modeMenuBar.SetSelectedIndex(c.index);
        EXPECT_TRUE(Shows(kPageSlot, *c.page)) << c.index;
        EXPECT_EQ(view->library.pageWindow, c.page) << c.index;
    }

    // The bar says Codex while Apprentice is shown, so a notice that was wrongly acted on would
    // switch the page.
    view->modeMenuBar.SetSelectedIndex(2);
    view->layout.ShowWindowInSlot(kPageSlot, view->apprenticePage.GetSafeHwnd());
    view->library.pageWindow = &view->apprenticePage;
    CBaseControlWnd* other = view->apprenticePage.panel.entries.front().control.get();
    // Change notices from another control, or with a null pointer, are ignored.
    view->SendMessage(WMU_CONTROL_CHANGED, 0, reinterpret_cast<LPARAM>(other));
    view->SendMessage(WMU_CONTROL_CHANGED, 0, 0);
    EXPECT_TRUE(Shows(kPageSlot, view->apprenticePage));
    EXPECT_EQ(view->library.pageWindow, &view->apprenticePage);

    // Only the mode bar's own notice switches to the page of its selection.
    view->SendMessage(WMU_CONTROL_CHANGED, 0, reinterpret_cast<LPARAM>(&view->modeMenuBar));
    EXPECT_TRUE(Shows(kPageSlot, view->codexPage));
}

TEST_F(ViewMessagesTest, PillBodiesOpenCloseAndSwitchThePanel)
{
    // One factory style file, so the style panel lists exactly one factory entry.
    StyleWithStrength(0.5).SaveToFile(FsPathToWide(folders.FactoryStyle()));
    view->modeMenuBar.SetSelectedIndex(1);
    PillClick(0, kStylePillId);
    ASSERT_EQ(view->realmPanel.factoryEntries.size(), 1u) << "filled when it opens";
    EXPECT_TRUE(Shows(kPageSlot, view->realmPanel));
    // While a realm panel is open, no mode tab is selected.
    EXPECT_EQ(view->modeMenuBar.GetSelectedIndex(), -1) << "no mode tab while a panel fills";
    EXPECT_EQ(view->library.openPillId, kStylePillId);
    const COLORREF styleAccent = view->realmPanel.accentColor;
    PumpPendingMessages();
    // The picture goes to the test output folder for people to view.
    EXPECT_TRUE(RenderWindowToPng(view->GetSafeHwnd(), std::string(BRVL_TEST_OUTPUT_DIR) +
                                                           "/view_style_panel_open.png"));

    // Clicking the open pill again closes the panel and restores the page and its tab.
    PillClick(0, kStylePillId);
    EXPECT_TRUE(Shows(kPageSlot, view->maesterPage)) << "the same pill closes its panel";
    EXPECT_EQ(view->library.openPillId, 0u);
    EXPECT_EQ(view->modeMenuBar.GetSelectedIndex(), 1) << "the page's tab again";

    PillClick(0, kStylePillId);
    // A different pill replaces the content without closing the panel, with its own accent colour.
    PillClick(0, kPresetPillId);
    EXPECT_TRUE(Shows(kPageSlot, view->realmPanel)) << "another pill switches the content";
    EXPECT_EQ(view->library.openPillId, kPresetPillId);
    EXPECT_NE(view->realmPanel.accentColor, styleAccent);

    PillClick(0, kProfilePillId);
    EXPECT_EQ(view->library.openPillId, kProfilePillId);
    ASSERT_FALSE(view->realmPanel.factoryEntries.empty());
    // The profile panel lists the factory profile Balanced first.
    EXPECT_EQ(view->realmPanel.factoryEntries.front().displayName, "Balanced");

    // Unknown zones and a null record do nothing.
    PillClick(2, kStylePillId);
    // Zone 2 and a null record both leave the profile panel open.
    view->SendMessage(WMU_REALM_PILL_CLICKED, 0, 0);
    EXPECT_EQ(view->library.openPillId, kProfilePillId);

    // The profile pill's plus opens the creator, and stops playback.
    PlayProcessed();
    // Zone 1 on the profile pill opens the creator and stops playback; the page window is kept for
    // the way back.
    PillClick(1, kProfilePillId);
    EXPECT_FALSE(view->monitor.player.IsPlaying());
    EXPECT_TRUE(Shows(kPageSlot, view->profileCreatorPage));
    EXPECT_EQ(view->library.pageWindow, &view->maesterPage) << "kept for the way back";
    EXPECT_EQ(view->modeMenuBar.GetSelectedIndex(), -1) << "no mode tab while the creator fills";
    EXPECT_TRUE(boxes.empty());

    // Cancel in the creator brings the page and its tab back; so does Escape
    // in a realm panel.
    ProfileCreatorActionRecord cancel;
    // Cancelling the creator restores the kept page and its tab, as does Escape in a realm panel.
    cancel.action = kProfileCreatorCancel;
    view->SendMessage(WMU_PROFILE_CREATOR_ACTION, 0, reinterpret_cast<LPARAM>(&cancel));
    EXPECT_TRUE(Shows(kPageSlot, view->maesterPage));
    EXPECT_EQ(view->modeMenuBar.GetSelectedIndex(), 1);
    PillClick(0, kPresetPillId);
    EXPECT_EQ(view->modeMenuBar.GetSelectedIndex(), -1);
    view->SendMessage(WMU_REALM_PANEL_CANCEL, 0, 0);
    EXPECT_TRUE(Shows(kPageSlot, view->maesterPage));
    EXPECT_EQ(view->modeMenuBar.GetSelectedIndex(), 1);
}

class SaveSetupTest : public ViewMessagesTest
{
protected:
    void SetUp() override
    {
        // The base fixture runs first, so the view and the document exist.
        ViewMessagesTest::SetUp();
        styles = WidePathToFs(GetUserStylesFolder());
        presets = WidePathToFs(GetUserPresetsFolder());
        // A non-default strength and one added add-on give the saved files content to compare.
        doc->settings.match.stage2Strength = 0.37;
        doc->settings.addons.push_back(MakeChainEntry(*FindProcessorDescriptor(kAddon)));
    }

    // One run of the dialog: checks its fields, types, then OK or Cancel.
    void Answer(const std::wstring& name, const std::wstring& comment, bool ok = true)
    {
        // Queues one driver for the next run of the dialog: it records the name field, the title,
        // the note text and whether one control is visible, then types the name and comment and
        // presses OK or Cancel.
        drives.push_back(
            [this, name, comment, ok](HWND h)
            {
                shownNames.push_back(TextOf(h, 1015));
                wchar_t title[64] = {};
                ::GetWindowTextW(h, title, 64);
                titles.push_back(title);
                notes.push_back(TextOf(h, 1045));
                checkBoxShown.push_back(::IsWindowVisible(::GetDlgItem(h, 1005)) != FALSE);
                ::SetDlgItemTextW(h, 1015, name.c_str());
                ::SetDlgItemTextW(h, 1016, comment.c_str());
                Command(h, ok ? IDOK : IDCANCEL);
            });
    }

    // The user style and preset folders that the saves write to.
    fs::path styles;
    fs::path presets;
    // Each vector gets one entry per dialog run, in order.
    std::vector<std::wstring> shownNames;
    std::vector<std::wstring> titles;
    std::vector<std::wstring> notes;
    std::vector<bool> checkBoxShown;
};

TEST_F(SaveSetupTest, AStyleNamesNoProfileAndKeepsItsComment)
{
    PlayProcessed();
    // The comment keeps its CRLF line break as typed.
    Answer(L"Warm", L"Soft top,\r\nwide image");
    PillClick(1, kStylePillId);
    // Saving stops playback, and a successful style save shows no box.
    EXPECT_FALSE(view->monitor.player.IsPlaying());
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], L"Save Style");
    // The dialog proposes NewStyle and hides the control recorded in checkBoxShown.
    EXPECT_EQ(shownNames[0], L"NewStyle");
    EXPECT_EQ(notes[0].rfind(L"Saves the current DSP Chain as a style", 0), 0u);
    EXPECT_FALSE(checkBoxShown[0]);

    const fs::path file = styles / "Warm.mst";
    ASSERT_TRUE(fs::exists(file));
    const MasteringSettings saved = MasteringSettings::LoadFromFile(file);
    // A style stores no profile name and is marked as factory, while the document keeps its own
    // profile.
    EXPECT_TRUE(saved.referenceProfileFileName.empty());
    EXPECT_TRUE(saved.referenceProfileIsFactory);
    EXPECT_EQ(saved.match, doc->settings.match);
    EXPECT_EQ(saved.addons, doc->settings.addons);
    EXPECT_EQ(doc->settings.referenceProfileFileName, "Balanced.prs") << "the document keeps it";
    EXPECT_EQ(GetLibraryComment(FsPathToWide(file)), "Soft top,\r\nwide image");
    // The saved file becomes the library's style; the preset path stays empty.
    EXPECT_EQ(view->library.stylePath, WideToUtf8(FsPathToWide(file)));
    EXPECT_TRUE(view->library.presetPath.empty());

    // The extension must match exactly; an empty comment leaves the
    // folder's comments as they are.
    const std::string meta = ReadFileBytes(styles / "meta.json");
    Answer(L"Bright.MST", L"");
    PillClick(1, kStylePillId);
    // The extension is compared case-sensitively, so "Bright.MST" gains ".mst".
    EXPECT_TRUE(fs::exists(styles / "Bright.MST.mst"));
    // An empty comment leaves meta.json byte for byte as it was.
    EXPECT_EQ(ReadFileBytes(styles / "meta.json"), meta);
}

TEST_F(SaveSetupTest, APresetIsTheWholeSetup)
{
    // Saving a preset must not touch the style path.
    view->library.stylePath = "kept";
    // The surrounding spaces are trimmed and the .msp extension is not added twice.
    Answer(L"  Night Drive.msp ", L"for the night");
    PillClick(1, kPresetPillId);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(titles.at(0), L"Save Preset");
    EXPECT_EQ(shownNames.at(0), L"NewPreset");
    const fs::path file = presets / "Night Drive.msp";
    ASSERT_TRUE(fs::exists(file)) << "the name is trimmed";
    // A preset holds the whole settings, profile name included.
    EXPECT_EQ(MasteringSettings::LoadFromFile(file), doc->settings);
    EXPECT_EQ(GetLibraryComment(FsPathToWide(file)), "for the night");
    EXPECT_EQ(view->library.presetPath, WideToUtf8(FsPathToWide(file)));
    EXPECT_EQ(view->library.stylePath, "kept");
}

TEST_F(SaveSetupTest, ADeclinedOverwriteOrACancelWritesNothing)
{
    fs::create_directories(styles);
    WriteFileBytes(styles / "Warm.mst", "old");
    view->library.stylePath = "before";
    // No answers the overwrite question.
    answers = {IDNO};
    Answer(L"Warm", L"new comment");
    PillClick(1, kStylePillId);
    ASSERT_EQ(BoxTexts(), std::vector<std::wstring>{L"Style \"Warm.mst\" already exists.\n\n"
                                                    L"Overwrite it?"});
    EXPECT_EQ(ReadFileBytes(styles / "Warm.mst"), "old");
    // No also skips the comment, so no meta.json appears.
    EXPECT_FALSE(fs::exists(styles / "meta.json"));
    EXPECT_EQ(view->library.stylePath, "before");

    // Cancel writes nothing; the emptied driver queue shows the dialog did run.
    Answer(L"Other", L"c", false);
    PillClick(1, kPresetPillId);
    EXPECT_FALSE(fs::exists(presets / "Other.msp"));
    EXPECT_TRUE(drives.empty());

    // Yes replaces it.
    boxes.clear();
    answers = {IDYES};
    Answer(L"Warm", L"");
    PillClick(1, kStylePillId);
    // Yes writes the file; the question is the only box, since a successful style save shows none.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_NE(ReadFileBytes(styles / "Warm.mst"), "old");
}

TEST_F(SaveSetupTest, APresetOfTheTrialProfileIsRefused)
{
    const std::string presetBefore = view->library.presetPath;
    // Both spellings count as the trial profile.
    for (const char* trial : {"Unsaved_Profile.prs", "unsaved_profile.PRS"})
    {
        boxes.clear();
        doc->settings.referenceProfileFileName = trial;
        Answer(L"Trial", L"");
        PillClick(1, kPresetPillId);
        ASSERT_EQ(boxes.size(), 1u) << trial;
        EXPECT_EQ(boxes[0].text, L"Save the reference profile first.\n\n"
                                 L"A preset cannot refer to the unsaved trial profile.");
        EXPECT_EQ(boxes[0].flags & MB_ICONINFORMATION, static_cast<UINT>(MB_ICONINFORMATION));
        // The queued driver is still there, so no dialog ran; it is cleared before the next round.
        EXPECT_EQ(drives.size(), 1u) << "no dialog was shown";
        drives.clear();
    }
    // Not even the presets folder is created.
    EXPECT_FALSE(fs::exists(presets));
    EXPECT_EQ(view->library.presetPath, presetBefore);

    // A style never names the profile, so it may be saved.
    Answer(L"FromTrial", L"");
    PillClick(1, kStylePillId);
    EXPECT_TRUE(fs::exists(styles / "FromTrial.mst"));
}

TEST_F(SaveSetupTest, ANameThatLeavesTheFolderIsRefusedAndTheDialogOpensAgain)
{
    // Empty or blank names, dot-dot, paths, separators, a colon and a tab are each refused.
    const std::wstring refused[] = {L"", L"  ", L"..", L"../x", L"/abs", L"a\\b", L"a:b", L"x\ty"};
    for (const std::wstring& name : refused)
    {
        SCOPED_TRACE(WideToUtf8(name));
        boxes.clear();
        shownNames.clear();
        Answer(name, L"c");
        // The second run records the name field as it is shown, which must be the refused name,
        // and then cancels.
        Answer(L"", L"", false); // the second run shows what was typed, then cancels
        PillClick(1, kStylePillId);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, L"Enter a name without folder separators or reserved characters.");
        EXPECT_EQ(boxes[0].flags & MB_ICONINFORMATION, static_cast<UINT>(MB_ICONINFORMATION));
        ASSERT_EQ(shownNames.size(), 2u);
        EXPECT_EQ(shownNames[1], name);
    }
    // No file appears under a name built from the refused input, whether in the folder, above it
    // or at the root.
    EXPECT_FALSE(fs::exists(styles / ".mst"));
    EXPECT_FALSE(fs::exists(styles.parent_path() / "x.mst"));
    EXPECT_FALSE(fs::exists("/abs.mst"));
    EXPECT_TRUE(!fs::exists(styles) || fs::is_empty(styles));
}

TEST_F(SaveSetupTest, FailuresAreToldAndChangeNoLibraryPath)
{
    view->library.stylePath = "before";
    // A name too long for the file system.
    Answer(std::wstring(300, L'n'), L"");
    // A 300-character name makes the write fail with an error box, and the style path stays
    // "before".
    PillClick(1, kStylePillId);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(L"Style save failed:\n", 0), 0u);
    EXPECT_EQ(boxes[0].flags & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(view->library.stylePath, "before");

    // A file where the presets folder should be.
    boxes.clear();
    fs::create_directories(presets.parent_path());
    // A plain file where the presets folder belongs makes the write fail with the not-a-directory
    // reason, and the file keeps its bytes.
    WriteFileBytes(presets, "not a folder");
    Answer(L"Any", L"");
    PillClick(1, kPresetPillId);
    ASSERT_EQ(boxes.size(), 1u);
    // The writer's own text, then the system's reason.
    EXPECT_EQ(boxes[0].text,
              L"Preset save failed:\nFailed to write settings file: " +
                  FsPathToWide(presets / "Any.msp") + L": " +
                  Utf8ToWide(std::make_error_code(std::errc::not_a_directory).message()));
    EXPECT_EQ(ReadFileBytes(presets), "not a folder");
}

// A comment that cannot be stored loses nothing else: the style or preset is
// saved and chosen, the box says why, and "meta.json" is left as it was.
TEST_F(SaveSetupTest, ASetupSavedWithoutItsCommentSaysWhy)
{
    struct Kind
    {
        const char* what;
        UINT pill;
        // Binds to the fixture's path members, which SetUp fills in.
        const fs::path& folder;
        const char* extension;
        // Points to the library path that the save must set.
        std::string LibraryController::*chosen;
    };
    const Kind kinds[] = {
        {"style", kStylePillId, styles, ".mst", &LibraryController::stylePath},
        {"preset", kPresetPillId, presets, ".msp", &LibraryController::presetPath},
    };
    for (const Kind& kind : kinds)
    {
        for (const MetaFault fault : kMetaFaults)
        {
            // Each fault gets its own file name, so no file from an earlier round brings up the
            // overwrite question.
            const std::string name = "Warm" + std::to_string(static_cast<int>(fault));
            const fs::path file = kind.folder / (name + kind.extension);
            boxes.clear();
            {
                // The fault object is scoped to this block, one per round.
                const MetaFileFault failing(fault, kind.folder, file.filename().string());
                SCOPED_TRACE(std::string(kind.what) + ", " + failing.What());
                Answer(Utf8ToWide(name), L"a comment");
                PillClick(1, kind.pill);
                EXPECT_EQ(MasteringSettings::LoadFromFile(file).match, doc->settings.match);
                // The save still selects the file even though its comment was lost.
                EXPECT_EQ(view->library.*kind.chosen, WideToUtf8(FsPathToWide(file)));
                EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"The " + Utf8ToWide(kind.what) +
                                                                L" was saved, but its comment "
                                                                L"was not: " +
                                                                Utf8ToWide(failing.Why()) + L"."});
                EXPECT_EQ(boxes.at(0).flags & MB_ICONWARNING, static_cast<UINT>(MB_ICONWARNING));
                // The folder's meta.json is unchanged.
                EXPECT_EQ(failing.Now(), failing.Before());
            }
        }
    }
}

TEST_F(ViewMessagesTest, ProgressRecordsAreReadAndFreed)
{
    // 250% is held at 1.0, empty and non-numeric text read as 0, and 60% reads as 0.6.
    const std::pair<const wchar_t*, double> cases[] = {
        {L"250%", 1.0}, {L"", 0.0}, {L"abc", 0.0}, {L"60%", 0.6}};
    for (const auto& [percent, progress] : cases)
    {
        // Each record is allocated here and freed by the handler.
        auto* record = new ExportProgress{L"Writing", percent};
        view->SendMessage(WMU_EXPORT_PROGRESS, 0, reinterpret_cast<LPARAM>(record));
        EXPECT_DOUBLE_EQ(view->processingPage.progress, progress) << WideToUtf8(percent);
    }
    // No render runs: the fraction is dropped, the record still freed.
    view->SendMessage(WMU_PREVIEW_PROGRESS, 0, reinterpret_cast<LPARAM>(new PreviewProgress{0.5}));
    // With the strip gone the records are freed all the same.
    view->processingPage.DestroyWindow();
    view->SendMessage(WMU_EXPORT_PROGRESS, 0,
                      reinterpret_cast<LPARAM>(new ExportProgress{L"Writing", L"10%"}));
    // A stage panel change with the strip gone shows no box.
    view->SendMessage(WMU_STAGE_PANEL_CHANGED, 0, 0);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
