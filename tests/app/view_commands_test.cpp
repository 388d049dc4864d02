// The view's commands: import by the file dialog and by a drop, Process and
// Save, Stop, Reset, Create New Reference and the two profile editors.

#include "tests/app/main_window_kit.h"
#include "tests/app/view_test_kit.h"

#include "app/profile_folders.h"
#include "controls/base/user_folders.h"
#include "engine/io/audio_file_writer.h"
#include "engine/io/wav_writer.h"
#include "engine/settings/parameter_catalog.h"
#include "platform/mfc/cmd_ui.h"
#include "platform/mfc/win_app.h"
#include "platform/win32/common_dialog_types.h"
#include "tests/support/stated_rate.h"

#include <cwchar>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace view_test;
namespace fs = std::filesystem;

// Exercises the view's commands through window messages and file drops, with dialogs and message
// boxes answered from the test kit's queues: `picks` answers file dialogs, `answers` answers
// message boxes and `drives` runs code inside a modal dialog, while `fileRequests` and `boxes`
// record what was shown. Each ViewCommandsTest builds a fresh application object before opening
// the view, so the remembered import folder starts unset. Files are written under the temporary
// music folder, then imported whole, damaged or truncated, to check which imports change the
// document, which warn and which leave the shown track alone. The last test runs the real frame
// and checks its caption. kLoadFailed is the prefix the load-failure boxes checked here begin
// with.
const std::wstring kLoadFailed = L"Failed to load audio file:\n";

// Creates any missing parent folders first, so callers can name nested paths freely, then writes a
// generated 44.1 kHz track of `seconds` length at 16 bits.
void WriteWav(const fs::path& path, double seconds = 1.0)
{
    fs::create_directories(path.parent_path());
    WriteWavFile(FsPathToWide(path), GeneratedTrack(44100, seconds), 16);
}

std::wstring Wide(const fs::path& path)
{
    return FsPathToWide(path);
}

// rfind starting at position 0 can only match at index 0, so this is a prefix test; an empty
// prefix always matches.
bool BoxTextStartsWith(const std::wstring& text, const std::wstring& prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The view hosted as the program hosts it, with an application object whose
// settings file lies in the test's own configuration folder.
class ViewCommandsTest : public ViewTest
{
protected:
    // NewApp comes first so the view is opened while this test's application object already
    // exists.
    void SetUp() override
    {
        NewApp();
        Open();
    }

    // The base teardown closes the view while the application object still exists; only then is
    // the object destroyed.
    void TearDown() override
    {
        ViewTest::TearDown();
        app.reset();
    }

    void NewApp()
    {
        // The old object is destroyed before the new one is built, so two application objects
        // never exist together.
        app.reset();
        app = std::make_unique<CWinApp>(L"BRVL");
        // Profile reads and writes go under this key; a new object made with the same key sees
        // what an earlier one wrote.
        app->SetRegistryKey(L"Brimhold Test");
    }

    std::wstring LastFolder() const
    {
        return app->GetProfileString(L"Import", L"LastAudioFolder", L"<none>").Str();
    }

    // Runs Import Audio answering the file dialog with `pick` (empty cancels);
    // the folder the dialog opened in.
    std::wstring ImportByDialog(const fs::path& pick)
    {
        // One queued answer per call; an empty wide string cancels the dialog.
        picks = {pick.empty() ? std::wstring() : Wide(pick)};
        // The count before the command shows whether a dialog was opened at all; if none was, "<no
        // dialog>" is returned, which no test expects, so the check fails visibly.
        const size_t before = fileRequests.size();
        view->SendMessage(WM_COMMAND, CBrimvaleView::kImportAudioCommand, 0);
        // Lets any messages the command posted run before the caller checks the document.
        PumpPendingMessages();
        return fileRequests.size() > before ? fileRequests.back().initialFolder : L"<no dialog>";
    }

    // The paths are passed in the given order, so the first path is the first the view sees.
    void Drop(std::vector<fs::path> paths)
    {
        std::vector<std::wstring> wide;
        for (const fs::path& p : paths)
        {
            wide.push_back(Wide(p));
        }
        CRect rect;
        view->GetWindowRect(&rect);
        // Dropping at the centre of the view's screen rectangle makes the drop land on the view
        // and not on a neighbouring window.
        session.Backend().DropFiles(rect.CenterPoint(), wide);
        PumpPendingMessages();
    }

    // Every test's audio files live below this folder, inside the test's own temporary folder.
    fs::path Music() const { return folders.temp / "music"; }

    std::unique_ptr<CWinApp> app;
};

TEST_F(ViewCommandsTest, TheImportDialogIsTheOpenDialogOfAudioFiles)
{
    // Empty pick: the dialog is cancelled at once, so only how it was asked is checked.
    EXPECT_EQ(ImportByDialog({}), L"") << "no remembered folder, no track: the default";
    ASSERT_EQ(fileRequests.size(), 1u);
    const auto& request = fileRequests[0];
    EXPECT_TRUE(request.open);
    EXPECT_EQ(request.title, L"Import Audio");
    EXPECT_EQ(request.defaultExtension, L"wav");
    EXPECT_EQ(request.fileName, L"");
    // The flags are compared whole, so any added or removed flag fails this.
    EXPECT_EQ(request.flags, static_cast<DWORD>(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY));
    // Six filters: the first joins all four audio extensions, the last accepts every file.
    ASSERT_EQ(request.filters.size(), 6u);
    EXPECT_EQ(request.filters[0].first, L"Audio Files (*.wav;*.flac;*.mp3;*.ogg)");
    EXPECT_EQ(request.filters[0].second, L"*.wav;*.flac;*.mp3;*.ogg");
    EXPECT_EQ(request.filters[5].second, L"*.*");
    EXPECT_EQ(doc->trackLoadCount, 0u) << "a cancelled dialog imports nothing";
    EXPECT_EQ(LastFolder(), L"<none>");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ViewCommandsTest, TheDialogOpensInTheFolderOfTheLastGoodImport)
{
    const fs::path good = Music() / "album one" / "take.wav";
    WriteWav(good);
    // An old result and preview scope are set beforehand so the test can see a good import replace
    // them.
    doc->output = GeneratedTrack(44100, 0.5);
    doc->pendingPreviewScope = PreviewClean;

    ImportByDialog(good);
    ASSERT_EQ(doc->trackPath, Wide(good)) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(doc->trackLoadCount, 1u);
    EXPECT_TRUE(doc->output.samples.empty()) << "the old result belongs to no track";
    EXPECT_EQ(doc->pendingPreviewScope, PreviewFromStart);
    // The folder of the imported file is stored, not the file itself.
    EXPECT_EQ(LastFolder(), Wide(Music() / "album one"));
    EXPECT_DOUBLE_EQ(view->waveformStrip.duration, 1.0);

    // Picking the same file again reloads it; the point is the folder the dialog opened in.
    EXPECT_EQ(ImportByDialog(good), Wide(Music() / "album one"));

    // A file that cannot be read: its folder is not remembered.
    const fs::path broken = Music() / "other" / "broken.wav";
    fs::create_directories(broken.parent_path());
    // A file with a WAV name whose content does not load.
    WriteFileBytes(broken, "RIFF\x10\0\0\0WAVEjunk");
    ImportByDialog(broken);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(BoxTextStartsWith(boxes[0].text, kLoadFailed))
        << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(boxes[0].flags & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
    // The failed import wrote nothing, so the folder of the last good import stays.
    EXPECT_EQ(LastFolder(), Wide(Music() / "album one"));
    // Even a cancelled dialog opens in the remembered folder.
    EXPECT_EQ(ImportByDialog({}), Wide(Music() / "album one"));
}

TEST_F(ViewCommandsTest, WithoutARememberedFolderTheDialogOpensInTheTracksFolder)
{
    const fs::path dropped = Music() / "dropped" / "song.wav";
    // With no remembered folder, the dialog falls back to the folder of the track now loaded.
    WriteWav(dropped);
    Drop({dropped});
    ASSERT_EQ(doc->trackPath, Wide(dropped));
    EXPECT_EQ(LastFolder(), L"<none>") << "a drop never writes the folder";
    EXPECT_EQ(ImportByDialog({}), Wide(Music() / "dropped"));

    // A remembered folder that has gone is still offered: the dialog copes.
    app->WriteProfileString(L"Import", L"LastAudioFolder", Wide(Music() / "gone").c_str());
    // The stored value is offered as it is, without checking that the folder still exists.
    EXPECT_EQ(ImportByDialog({}), Wide(Music() / "gone"));
}

TEST_F(ViewCommandsTest, TheRememberedFolderSurvivesTheNextApplicationObject)
{
    const fs::path good = Music() / "kept" / "take.wav";
    WriteWav(good);
    ImportByDialog(good);
    ASSERT_EQ(doc->trackPath, Wide(good));
    // The view is closed before the application object is replaced; the new object reads the same
    // key.
    Close();
    NewApp();
    EXPECT_EQ(LastFolder(), Wide(Music() / "kept"));
}

TEST_F(ViewCommandsTest, ADeclinedMp3WarningChangesNothing)
{
    // The content is never read: declining the MP3 question ends the import before any decoding.
    const fs::path mp3 = Music() / "lossy.mp3";
    fs::create_directories(Music());
    WriteFileBytes(mp3, "not read at all");
    // The same check runs for both entry points, the dialog and a drop.
    for (const bool byDialog : {true, false})
    {
        // Cleared on each pass so the single box counted belongs to this pass.
        boxes.clear();
        // One No per pass answers the MP3 question.
        answers = {IDNO};
        if (byDialog)
        {
            ImportByDialog(mp3);
        }
        else
        {
            Drop({mp3});
        }
        ASSERT_EQ(boxes.size(), 1u) << byDialog;
        EXPECT_NE(boxes[0].text.find(L"MP3"), std::wstring::npos);
        EXPECT_EQ(doc->trackLoadCount, 0u);
        EXPECT_EQ(LastFolder(), L"<none>");
    }
}

TEST_F(ViewCommandsTest, OnlyTheFirstDroppedFileCountsAndOnlyWhenItIsAudio)
{
    const fs::path first = Music() / "first.wav";
    const fs::path second = Music() / "second.wav";
    const fs::path third = Music() / "third.flac";
    const fs::path upper = Music() / "LOUD.WAV";
    const fs::path text = Music() / "notes.txt";
    // third.flac holds WAV data, but as the second of three dropped files it is never loaded.
    for (const fs::path& p : {first, second, third, upper})
    {
        WriteWav(p);
    }
    WriteFileBytes(text, "hello");
    // Four 200-character folders and a 180-character name make a path of over a thousand
    // characters, far beyond the classic 260-character path limit.
    const fs::path longFolder = Music() / std::string(200, 'a') / std::string(200, 'b') /
                                std::string(200, 'c') / std::string(200, 'd');
    const fs::path longPath = longFolder / (std::string(180, 'e') + ".wav");
    WriteWav(longPath);
    ASSERT_GE(Wide(longPath).size(), 1000u);
    // A name with non-ASCII letters and a dash outside ASCII checks the wide-path handling end to
    // end.
    const fs::path unicode = Music() / "Sjöström – 日本.wav";
    WriteWav(unicode);

    struct Case
    {
        const char* name;
        std::vector<fs::path> drop;
        fs::path imported; // empty: nothing changes
    };
    // "audio after text" shows only the first path is looked at: a text file first blocks the WAV
    // behind it.
    const Case cases[] = {
        {"three files", {first, second, third}, first},
        {"a text file", {text}, {}},
        {"audio after text", {text, second}, {}},
        {"capital extension", {upper}, upper},
        {"a path of a thousand characters", {longPath}, longPath},
        {"non-ASCII", {unicode}, unicode},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A placeholder path set on each case shows whether a drop changed the track.
        doc->trackPath = L"/before.wav";
        // The baseline is taken per case because successful drops keep raising the count.
        const std::uint64_t loads = doc->trackLoadCount;
        Drop(c.drop);
        EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(BoxTexts());
        if (c.imported.empty())
        {
            EXPECT_EQ(doc->trackLoadCount, loads);
            EXPECT_EQ(doc->trackPath, L"/before.wav");
        }
        else
        {
            EXPECT_EQ(doc->trackLoadCount, loads + 1);
            EXPECT_EQ(doc->trackPath, Wide(c.imported));
        }
    }
    // Six drops, none of which touched the remembered folder.
    EXPECT_EQ(LastFolder(), L"<none>");
}

TEST_F(ViewCommandsTest, ADroppedFileThatCannotBeReadKeepsTheTrackShown)
{
    const fs::path good = Music() / "good.wav";
    // A 2 s track gives a duration that differs from the 1 s default, so a reload would show.
    WriteWav(good, 2.0);
    Drop({good});
    ASSERT_EQ(doc->trackPath, Wide(good));
    ASSERT_DOUBLE_EQ(view->waveformStrip.duration, 2.0);
    // Time text, position and preview validity are captured so each bad drop can be shown to
    // change none of them.
    const std::wstring timeText = view->transportPage.timeText;
    const double position = view->transportPage.position;
    view->processing.previewValid = true;

    // A folder named like a WAV file.
    fs::create_directories(Music() / "folder.wav");
    WriteFileBytes(Music() / "empty.wav", "");
    WriteFileBytes(Music() / "lying.wav", "RIFF\xff\xff\xff\x7fWAVEfmt ");
    // Its header's 1 Hz would make its 2 s last 24 days.
    WriteAudioFile(Wide(Music() / "slow.flac"), GeneratedTrack(44100, 2.0), {});
    WriteFileBytes(Music() / "slow.flac",
                   WithStatedFlacRate(ReadFileBytes(Music() / "slow.flac"), 1));
    // Two streams joined, each cut within its headers: no audio decodes.
    WriteAudioFile(Wide(Music() / "headers.ogg"), GeneratedTrack(44100, 2.0), {});
    const std::string ogg = ReadFileBytes(Music() / "headers.ogg");
    WriteFileBytes(Music() / "headers.ogg", ogg.substr(0, 2000) + ogg.substr(0, 3000));
    // vanished.wav is never written, so its drop fails on a missing file.
    const fs::path bad[] = {Music() / "folder.wav", Music() / "empty.wav",
                            Music() / "lying.wav",  Music() / "vanished.wav",
                            Music() / "slow.flac",  Music() / "headers.ogg"};
    // Each bad file must give exactly one error box and leave everything about the good track as
    // it was.
    for (const fs::path& path : bad)
    {
        SCOPED_TRACE(path.filename().string());
        boxes.clear();
        Drop({path});
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(BoxTextStartsWith(boxes[0].text, kLoadFailed))
            << ::testing::PrintToString(BoxTexts());
        if (path.extension() == ".flac")
        {
            EXPECT_NE(boxes[0].text.find(L"1 Hz (1000 to 768000 Hz is supported)"),
                      std::wstring::npos);
        }
        if (path.extension() == ".ogg")
        {
            EXPECT_NE(boxes[0].text.find(L"file is malformed"), std::wstring::npos);
        }
        EXPECT_EQ(doc->trackPath, Wide(good));
        // Still the single load of the good drop; no failed drop counts as a load.
        EXPECT_EQ(doc->trackLoadCount, 1u);
        EXPECT_DOUBLE_EQ(view->waveformStrip.duration, 2.0);
        EXPECT_TRUE(view->waveformStrip.GetPeaks().HasColumns());
        EXPECT_EQ(view->transportPage.timeText, timeText);
        EXPECT_EQ(view->transportPage.position, position);
        EXPECT_TRUE(view->processing.previewValid) << "the preview of the kept track stays";
    }
}

TEST_F(ViewCommandsTest, AFileThatEndedEarlyIsImportedAndSaidSo)
{
    const fs::path whole = Music() / "whole.wav";
    const fs::path cut = Music() / "cut.wav";
    WriteWav(whole, 4.0);
    WriteWav(cut, 4.0);
    // 16-bit stereo behind a 44-byte header: half the data is 2 s of the 4.
    fs::resize_file(cut, 44 + (fs::file_size(cut) - 44) / 2);

    Drop({whole});
    // The whole file gives no box, so the one box below belongs to the cut file alone.
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{}) << "a whole file is imported silently";

    ImportByDialog(cut);
    EXPECT_EQ(doc->trackPath, Wide(cut)) << "what is there is imported";
    EXPECT_DOUBLE_EQ(view->waveformStrip.duration, 2.0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"The file ended before its header says it should: read 2.0 s of "
                             L"4.0 s.\n\nThe track holds only what was read.");
    EXPECT_EQ(boxes[0].flags & MB_ICONWARNING, MB_ICONWARNING);
    // A warned import still counts as good, so its folder is remembered.
    EXPECT_EQ(LastFolder(), Wide(Music())) << "the import succeeded";
}

// An Ogg file states no length; a cut one lacks the end mark of its last page.
TEST_F(ViewCommandsTest, ACutOggIsImportedAndSaidSo)
{
    const fs::path cut = Music() / "cut.ogg";
    fs::create_directories(Music());
    WriteAudioFile(Wide(cut), GeneratedTrack(44100, 4.0), {});
    // Halving the file removes the stream's end, so its last page is incomplete.
    fs::resize_file(cut, fs::file_size(cut) / 2);

    ImportByDialog(cut);
    EXPECT_EQ(doc->trackPath, Wide(cut)) << "what is there is imported";
    ASSERT_EQ(boxes.size(), 1u);
    wchar_t seconds[32];
    // The expected seconds come from the frames actually decoded, formatted to one decimal; 88200
    // frames would read "2.0".
    std::swprintf(seconds, 32, L"%.1f", doc->Track().FrameCount() / 44100.0);
    EXPECT_EQ(boxes[0].text, L"The file ended before its stream's end: read " +
                                 std::wstring(seconds) +
                                 L" s; the file does not state how long the track was.\n\nThe "
                                 L"track holds only what was read.");
    EXPECT_EQ(boxes[0].flags & MB_ICONWARNING, MB_ICONWARNING);
}

// Two Ogg streams joined, the second's comment and setup page damaged: the
// first is imported, and where the audio went missing is said.
TEST_F(ViewCommandsTest, AnOggWithADamagedStreamIsImportedAndSaysWhere)
{
    fs::create_directories(Music());
    WriteAudioFile(Wide(Music() / "first.ogg"), GeneratedTrack(44100, 2.0), {});
    WriteAudioFile(Wide(Music() / "second.ogg"), GeneratedTrack(44100, 3.0), {});
    std::string second = ReadFileBytes(Music() / "second.ogg");
    // Searching from offset 4 skips the first page's mark at 0 and finds the second stream's
    // second page.
    const size_t headerPage = second.find("OggS", 4);
    ASSERT_NE(headerPage, std::string::npos);
    // Flips one bit inside that page, so the second stream's headers no longer decode.
    second[headerPage + 10] = static_cast<char>(second[headerPage + 10] ^ 0x40);
    const fs::path joined = Music() / "damaged.ogg";
    WriteFileBytes(joined, ReadFileBytes(Music() / "first.ogg") + second);

    ImportByDialog(joined);
    EXPECT_EQ(doc->trackPath, Wide(joined)) << "what decodes is imported";
    // Exactly the first stream's 2 s decode; nothing of the second is kept.
    EXPECT_EQ(doc->Track().FrameCount(), 2u * 44100u);
    ASSERT_EQ(boxes.size(), 1u);
    const std::wstring prefix = L"Part of the file is damaged at 2.0 s: at least ";
    const std::wstring suffix = L" s could not be read.\n\nThe track holds only what was read.";
    EXPECT_TRUE(BoxTextStartsWith(boxes[0].text, prefix)) << ::testing::PrintToString(BoxTexts());
    ASSERT_GT(boxes[0].text.size(), prefix.size() + suffix.size());
    EXPECT_EQ(boxes[0].text.substr(boxes[0].text.size() - suffix.size()), suffix);
    // At least the second stream less its first audio page (a tone's first
    // page holds about a second), and no more.
    const double missing = std::stod(boxes[0].text.substr(prefix.size()));
    EXPECT_GE(missing, 1.0);
    EXPECT_LE(missing, 3.0);
}

// Two MP3 streams joined end to end, at 44.1 kHz and then 22.05 kHz.
TEST_F(ViewCommandsTest, AnMp3ThatChangesItsRateIsImportedAtItsFirstRateAndSaidSo)
{
    fs::create_directories(Music());
    std::string joined;
    // part.mp3 is overwritten on each pass and its bytes appended, giving a 44.1 kHz stream
    // followed by a 22.05 kHz one.
    for (const int rate : {44100, 22050})
    {
        WriteAudioFile(Wide(Music() / "part.mp3"), GeneratedTrack(rate, 1.0), {});
        joined += ReadFileBytes(Music() / "part.mp3");
    }
    const fs::path mp3 = Music() / "joined.mp3";
    WriteFileBytes(mp3, joined);

    // Yes to the MP3 question lets the import go ahead.
    answers = {IDYES};
    ImportByDialog(mp3);
    EXPECT_EQ(doc->trackPath, Wide(mp3));
    // The track keeps the first stream's rate; the later part is converted to it.
    EXPECT_EQ(doc->Track().sampleRate, 44100);
    // The second stream's own delay and padding, under 0.1 s, come on top.
    EXPECT_GE(view->waveformStrip.duration, 2.0) << "each part lasts as long as it did";
    EXPECT_LT(view->waveformStrip.duration, 2.1) << "each part lasts as long as it did";
    ASSERT_EQ(boxes.size(), 2u) << "the MP3 question, then the warning";
    EXPECT_EQ(boxes[1].text, L"The file changes its sample rate part-way (from 44100 Hz to 22050 "
                             L"Hz); the later parts were converted to 44100 Hz.");
    EXPECT_EQ(boxes[1].flags & MB_ICONWARNING, MB_ICONWARNING);
}

TEST_F(ViewCommandsTest, ProcessAndSaveDuringAnExportCancelsIt)
{
    // Busy is set by hand, with no export running, so the command's busy branch is reached
    // directly.
    view->processing.busy = true;
    view->SendMessage(WM_COMMAND, CBrimvaleView::kProcessAndSaveCommand, 0);
    EXPECT_TRUE(view->processing.cancel.load());
    EXPECT_TRUE(fileRequests.empty());
    EXPECT_TRUE(session.Backend().ModalLog().empty()) << "no second export dialog";

    // Cancel is cleared between checks so each one sees only what its own command set.
    view->processing.cancel = false;
    view->SendMessage(WM_COMMAND, CBrimvaleView::kStopProcessingCommand, 0);
    EXPECT_TRUE(view->processing.cancel.load());
    view->processing.busy = false;
    view->processing.cancel = false;
    view->SendMessage(WM_COMMAND, CBrimvaleView::kStopProcessingCommand, 0);
    EXPECT_FALSE(view->processing.cancel.load()) << "Stop without an export does nothing";
}

TEST_F(ViewCommandsTest, TheUpdateHandlersEnableCreateAlwaysAndStopWhileExporting)
{
    for (const bool busy : {false, true})
    {
        view->processing.busy = busy;
        // Fresh states per pass, so the enabled flag comes from this pass's call alone.
        CCmdUIState stop;
        CCmdUIState create;
        view->OnUpdateStopProcessing(&stop);
        view->OnUpdateCreateNewReference(&create);
        EXPECT_EQ(stop.m_bEnabled != FALSE, busy);
        EXPECT_TRUE(create.m_bEnabled);
    }
    // A null command UI must be accepted; this call only has to return.
    view->OnUpdateStopProcessing(nullptr);
    // Busy is put back so teardown does not meet a view that seems to be exporting.
    view->processing.busy = false;
}

TEST_F(ViewCommandsTest, ResetIsRefusedDuringAnExportAndWhenAnsweredNo)
{
    doc->settings.referenceProfileFileName = "Bright.prs";
    view->creatorRestoreProfile = "kept";
    // Busy only around the first command, which must be refused with an information box.
    view->processing.busy = true;
    view->SendMessage(WM_COMMAND, CBrimvaleView::kResetCommand, 0);
    view->processing.busy = false;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Processing is currently running.\n\nWait for it to finish or "
                             L"cancel it before resetting the session.");
    EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_ICONINFORMATION));

    // No to the confirmation must leave the profile and restore state as they were.
    answers = {IDNO};
    view->SendMessage(WM_COMMAND, CBrimvaleView::kResetCommand, 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text,
              L"Reset the current mastering setup back to its initial state?\n\nThis keeps the "
              L"loaded audio, but resets Lore, Protocol, Chronicle state, add-ons, and "
              L"preview/output state.");
    // The second button, No, is the default, so pressing Enter does not reset.
    EXPECT_EQ(boxes[1].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_EQ(doc->settings.referenceProfileFileName, "Bright.prs");
    EXPECT_EQ(view->creatorRestoreProfile, "kept");
}

TEST_F(ViewCommandsTest, ResetKeepsTheTrackAndReturnsToTheFactorySetup)
{
    const std::wstring style = Wide(folders.FactoryStyle());
    struct Case
    {
        const char* name;
        enum
        {
            Present,
            Missing,
            Unreadable,
            Unsearchable
        } style;
        // Unreadable is the only case with an error box and the only one keeping the earlier style
        // path.
        std::string stylePath; // afterwards; "<before>" keeps the one before
        bool errorBox;
    };
    const Case cases[] = {
        {"style present", Case::Present, WideToUtf8(style), false},
        {"style missing", Case::Missing, "", false},
        {"style unreadable", Case::Unreadable, "<before>", true},
        {"style folder unsearchable", Case::Unsearchable, "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The style folder is rebuilt each pass so the previous case's file or link does not carry
        // over.
        fs::remove_all(folders.program / "style");
        fs::create_directories(folders.program / "style");
        if (c.style == Case::Present)
        {
            StyleWithStrength(0.25).SaveToFile(style);
        }
        else if (c.style == Case::Unreadable)
        {
            WriteFileBytes(folders.FactoryStyle(), "{ not json");
        }
        else if (c.style == Case::Unsearchable)
        {
            // A style folder that is a link to itself: the existence test of
            // a path under it fails with an error rather than "not found".
            fs::remove_all(folders.program / "style");
            // The relative target "style" resolves to the link itself, which makes the loop.
            fs::create_directory_symlink("style", folders.program / "style");
        }
        // A fresh track per case; the load count is read afterwards so the reset must not load
        // again.
        LoadTrack(GeneratedTrack(44100, 1.0));
        const std::uint64_t loads = doc->trackLoadCount;
        // Changes to the profile, a match setting, add-ons, output, preview, restore profiles and
        // library paths, all of which the reset must clear.
        MasteringSettings changed;
        changed.referenceProfileFileName = "Bright.prs";
        changed.match.stage2Strength = 0.9;
        changed.addons.push_back(ChainEntry{"someaddon", true, {}});
        doc->ApplySettings(changed);
        doc->output = GeneratedTrack(44100, 0.5);
        view->processing.previewValid = true;
        view->creatorRestoreProfile = "a";
        view->mixRestoreProfile = "b";
        view->editorRestoreProfile = "c";
        view->library.stylePath = "before-style";
        view->library.presetPath = "before-preset";
        // The creator page is shown so the reset must switch back to the apprentice page.
        view->library.ShowProfileCreator();
        boxes.clear();
        answers = {IDYES};

        view->SendMessage(WM_COMMAND, CBrimvaleView::kResetCommand, 0);

        ASSERT_EQ(boxes.size(), c.errorBox ? 2u : 1u) << ::testing::PrintToString(BoxTexts());
        if (c.errorBox)
        {
            EXPECT_TRUE(BoxTextStartsWith(boxes[1].text,
                                          L"The session was reset, but the default style "
                                          L"could not be loaded:\n"));
            EXPECT_EQ(boxes[1].flags, static_cast<UINT>(MB_ICONERROR));
        }
        EXPECT_EQ(doc->trackLoadCount, loads);
        EXPECT_FALSE(doc->Track().samples.empty()) << "the track stays";
        EXPECT_TRUE(doc->output.samples.empty());
        EXPECT_FALSE(view->processing.previewValid);
        EXPECT_TRUE(doc->settings.addons.empty());
        EXPECT_EQ(doc->settings.referenceProfileFileName, "Balanced.prs");
        EXPECT_TRUE(doc->settings.referenceProfileIsFactory);
        // Strength 0.25 only comes from the style file; every other case falls back to the
        // MatchSettings default.
        EXPECT_EQ(doc->settings.match.stage2Strength,
                  c.style == Case::Present ? 0.25 : MatchSettings{}.stage2Strength);
        EXPECT_EQ(view->creatorRestoreProfile, "");
        EXPECT_EQ(view->mixRestoreProfile, "");
        EXPECT_EQ(view->editorRestoreProfile, "");
        EXPECT_EQ(view->library.presetPath, "") << "the preset pill names no preset";
        EXPECT_EQ(view->library.stylePath,
                  c.stylePath == "<before>" ? "before-style" : c.stylePath);
        // The page to return to is the apprentice page, and that page is shown.
        EXPECT_EQ(view->library.pageWindow, &view->apprenticePage);
        EXPECT_TRUE(Shows(kPageSlot, view->apprenticePage));
    }
}

// The knobs on show must follow the document back to the factory values at
// once, not only once their page is switched to again.
TEST_F(ViewCommandsTest, ResetRefreshesTheKnobsOfThePageOnShow)
{
    // With no style folder, the reset uses the built-in factory values.
    fs::remove_all(folders.program / "style");
    // Searches the panel on each call, so it returns whichever control holds the entry when
    // called.
    const auto knob = [this]() -> CBaseControlWnd*
    {
        for (const ControlGridEntry& entry : view->apprenticePage.panel.entries)
        {
            if (entry.item.parameterId == "stage2.strength")
            {
                return entry.control.get();
            }
        }
        return nullptr;
    };
    ASSERT_NE(knob(), nullptr);
    const ParameterDescriptor& strength = *FindParameterDescriptor("stage2", "strength");
    MasteringSettings changed;
    changed.match.stage2Strength = 0.85;
    doc->ApplySettings(changed);
    // Puts the knob at 0.85 so it matches the document before the reset.
    knob()->SetValueSilently(ParameterPositionFromValue(strength, 0.85));
    ASSERT_TRUE(Shows(kPageSlot, view->apprenticePage));

    answers = {IDYES};
    view->SendMessage(WM_COMMAND, CBrimvaleView::kResetCommand, 0);
    // Lets posted messages run, so a refresh queued by the reset has happened before the check.
    PumpPendingMessages();

    const double factory = doc->settings.match.stage2Strength;
    // If the factory value were 0.85 the test would prove nothing.
    ASSERT_NE(factory, 0.85);
    EXPECT_NEAR(knob()->GetValue(), ParameterPositionFromValue(strength, factory), 1e-9);
}

TEST_F(ViewCommandsTest, CreateNewReferenceShowsTheCreatorAndKeepsTheWayBack)
{
    CWnd* before = view->library.pageWindow;
    ASSERT_NE(before, nullptr);
    view->SendMessage(WM_COMMAND, CBrimvaleView::kCreateNewReferenceCommand, 0);
    EXPECT_TRUE(Shows(kPageSlot, view->profileCreatorPage));
    // The library still names the page shown before, which is the way back from the creator.
    EXPECT_EQ(view->library.pageWindow, before);
    EXPECT_EQ(doc->trackLoadCount, 0u);
}

TEST_F(ViewCommandsTest, TheReferenceProfileEditorRemembersTheProfileOfItsFirstOpening)
{
    const std::string balanced = WideToUtf8(ResolveProfilePath("Balanced.prs", true));
    view->SendMessage(WM_COMMAND, CBrimvaleView::kReferenceProfileEditorCommand, 0);
    EXPECT_EQ(view->editorRestoreProfile, balanced);
    EXPECT_EQ(view->library.pageWindow, &view->profileEditorPage);
    EXPECT_TRUE(Shows(kPageSlot, view->profileEditorPage));

    CString error;
    // Switching profile and reopening shows whether the stored restore profile is overwritten.
    ASSERT_TRUE(doc->SetReferenceProfile(WideToUtf8(ResolveProfilePath("Bright.prs", true)), error))
        << error.Str();
    view->SendMessage(WM_COMMAND, CBrimvaleView::kReferenceProfileEditorCommand, 0);
    EXPECT_EQ(view->editorRestoreProfile, balanced) << "the first opening's profile stays";
    EXPECT_TRUE(Shows(kPageSlot, view->profileEditorPage));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ViewCommandsTest, TheReferenceProfileEditorNeverRemembersTheTrialFile)
{
    // The trial file is a real, readable profile, so only its name keeps it from being remembered.
    const fs::path trial = WidePathToFs(GetUserProfilesFolder()) / "UNSAVED_PROFILE.prs";
    fs::create_directories(trial.parent_path());
    WriteReferenceProfile(FsPathToWide(trial), BuildSyntheticDefaultProfile());
    CString error;
    ASSERT_TRUE(doc->SetReferenceProfile(WideToUtf8(FsPathToWide(trial)), error)) << error.Str();
    view->SendMessage(WM_COMMAND, CBrimvaleView::kReferenceProfileEditorCommand, 0);
    EXPECT_EQ(view->editorRestoreProfile, "");
    EXPECT_TRUE(Shows(kPageSlot, view->profileEditorPage));
}

TEST_F(ViewCommandsTest, TheProfileEditorRunsOnlyOnAReadableProfile)
{
    // Three states in turn: no profile named, a name that cannot be read, and a readable one.
    doc->settings.referenceProfileFileName = "";
    view->SendMessage(WM_COMMAND, CBrimvaleView::kProfileEditorCommand, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"No active reference profile is selected.");
    EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_ICONINFORMATION));

    doc->settings.referenceProfileFileName = "Missing.prs";
    view->SendMessage(WM_COMMAND, CBrimvaleView::kProfileEditorCommand, 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(BoxTextStartsWith(boxes[1].text, L"Failed to load profile editor data:\n"))
        << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(boxes[1].flags, static_cast<UINT>(MB_ICONERROR));

    doc->settings.referenceProfileFileName = "Bright.prs";
    const std::wstring bright = ResolveProfilePath("Bright.prs", true);
    std::wstring shownPath;
    // Runs inside the modal dialog: reads the text of control 1032, then cancels.
    drives = {[&shownPath](HWND dialog)
              {
                  shownPath = TextOf(dialog, 1032);
                  Command(dialog, IDCANCEL);
              }};
    view->SendMessage(WM_COMMAND, CBrimvaleView::kProfileEditorCommand, 0);
    // Still two boxes: the readable profile raised no new one.
    EXPECT_EQ(boxes.size(), 2u) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(shownPath, bright) << "the dialog ran with the profile's path in its field";
}

// The real application object, frame and toolbar.
class ViewCommandsWindowTest : public MainWindowTest
{
protected:
    ProgramFolders folders;
};

TEST_F(ViewCommandsWindowTest, AFailedImportLeavesTheCaptionOnTheGoodTrack)
{
    ASSERT_NE(Start(), nullptr);
    const fs::path good = folders.temp / "music" / "good.wav";
    fs::create_directories(good.parent_path());
    WriteTrack(good);
    // Every modal request goes unanswered, so no dialog or box can stand in for the checks.
    session->SetResponder([](const brvl::backend::ModalRequest&)
                          { return brvl::backend::ModalAnswer::Unanswered(); });
    std::vector<std::wstring> paths = {FsPathToWide(good)};
    CRect rect;
    View()->GetWindowRect(&rect);
    session->DropFiles(rect.CenterPoint(), paths);
    // Idle processing lets the frame update its caption after the drop.
    Idle();
    EXPECT_NE(Caption().find(L"good.wav"), std::wstring::npos) << Caption();

    // gone.wav is never written, so this drop fails to load.
    session->DropFiles(rect.CenterPoint(), {FsPathToWide(folders.temp / "music" / "gone.wav")});
    Idle();
    EXPECT_NE(Caption().find(L"good.wav"), std::wstring::npos) << Caption();
    // The document, too, still holds the good track.
    EXPECT_EQ(Document()->trackPath, FsPathToWide(good));
}

} // namespace
