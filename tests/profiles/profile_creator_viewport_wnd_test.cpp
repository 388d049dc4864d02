/*
 * Tests the profile creator page: the layout it computes from a client rectangle, creation with
 * its inspector child, which of the drop zone and the Analyze, Save and Cancel buttons react in
 * each state, how drops and the file dialog pick a target, the MP3 question, and coping with a
 * failed creation, no parent or a parent that destroys it. The fixture's parent records each
 * action with the page's state while it was sent and answers Analyze as the view would, loading a
 * profile made once per run; a session responder records each modal request and answers from
 * messageAnswer and fileAnswer.
 */
#include "profiles/profile_creator_viewport_wnd.h"

#include "base/unicode_text.h"
#include "engine/io/wav_writer.h"
#include "engine/profiles/profile_creation.h"
#include "platform/win32/test_hooks.h"
#include "tests/controls/control_test_kit.h"
#include "tests/support/signals.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using CreatorPage = CProfileCreatorViewportWnd;
using brvl::backend::ModalAnswer;
using brvl::backend::ModalKind;
using brvl::backend::ModalRequest;

// A folder for the whole run holding a generated track and the profile the
// creation run made of it, as the view's analysis would leave them.
struct GeneratedFiles
{
    // Builds a stereo noise track with a sine tone added, writes it as a 24-bit WAV, then runs
    // profile creation on it, so Analyze has a real profile to load.
    GeneratedFiles()
    {
        AudioBuffer audio = StereoNoise(48000, 1.0, 0.05, 11);
        const AudioBuffer tone = StereoSine(440.0, 48000, 1.0, 0.3);
        for (std::size_t i = 0; i < audio.samples.size(); ++i)
        {
            audio.samples[i] += tone.samples[i];
        }
        WriteWavFile(track, audio, 24);
        EngineRequest request;
        CreateReferenceProfile(request, track, profile, "generated", "");
    }

    TempDir dir;
    std::wstring track = FsPathToWide(dir / "generated track.wav");
    std::wstring profile = FsPathToWide(dir / "Unsaved_Profile.prs");
};

const GeneratedFiles& Generated()
{
    // A function-local static: made on first use and kept, folder included, for the rest of the
    // run, so every test shares one generated track and profile.
    static const GeneratedFiles files;
    return files;
}

// What the parent saw of one action while it was being sent.
struct HeardAction
{
    int action;
    HWND sender;
    // This and analyzed are read inside the parent's handler, so they show the page's state while
    // the action was being sent, not after it returned.
    bool inspectorHadProfile;
    bool analyzed;
};

// Standard cursor ids, compared with what Cursor() reports for the cursor shown.
const UINT_PTR kHand = reinterpret_cast<UINT_PTR>(IDC_HAND);
const UINT_PTR kArrow = reinterpret_cast<UINT_PTR>(IDC_ARROW);

class Creator : public WindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateTopLevel(CRect(0, 0, 1100, 700)));
        parent.On(WMU_PROFILE_CREATOR_ACTION,
                  [this](WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT>
                  {
                      // lParam points to the action record and wParam carries the sending window.
                      const int action =
                          reinterpret_cast<ProfileCreatorActionRecord*>(lParam)->action;
                      heard.push_back({action, reinterpret_cast<HWND>(wParam),
                                       page->GetInspector().hasProfile, page->analyzed});
                      if (destroyOnAction)
                      {
                          // Destroys the page from inside its own send; the handler then returns
                          // at once without touching the page.
                          page->DestroyWindow();
                          return 0;
                      }
                      // Action 0 as the view answers it.
                      if (action == kProfileCreatorAnalyze && !page->GetTargetPath().IsEmpty())
                      {
                          page->GetInspector().LoadProfile(Generated().profile);
                          page->SetAnalyzed(true);
                          page->Invalidate(FALSE);
                      }
                      return 0;
                  });
        // Message boxes get messageAnswer; file dialogs get fileAnswer when it is set; anything
        // else, including a file dialog with no answer set, comes back unanswered, which the page
        // treats as cancelled.
        session->SetResponder(
            [this](const ModalRequest& request)
            {
                requests.push_back(request);
                if (request.kind == ModalKind::Message)
                {
                    return ModalAnswer::With(messageAnswer);
                }
                if (request.kind == ModalKind::FileDialog && !fileAnswer.empty())
                {
                    return ModalAnswer::WithPath(fileAnswer);
                }
                return ModalAnswer::Unanswered();
            });
        page = std::make_unique<CreatorPage>();
        ASSERT_TRUE(page->Create(CRect(0, 0, 960, 520), &parent));
        Settle();
    }

    POINT At(int x, int y) const { return ScreenPoint(*page, x, y); }

    // Turns a rectangle's centre in wnd's client coordinates into a screen point, the form the
    // session's mouse calls take.
    static POINT Centre(const CWnd& wnd, const RECT& r)
    {
        return ScreenPoint(wnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    // The layout for the page's current client rectangle, so button points follow any resize.
    ProfileCreatorLayout Layout() const
    {
        CRect client;
        page->GetClientRect(&client);
        return CreatorPage::ComputeLayout(client);
    }

    POINT DropZone() const { return Centre(*page, Layout().dropZone); }
    POINT Analyze() const { return Centre(*page, Layout().analyzeButton); }
    POINT Save() const { return Centre(*page, Layout().saveButton); }
    POINT Cancel() const { return Centre(*page, Layout().cancelButton); }

    // Maps the cursor the session shows back to a standard cursor id, for comparing with kHand and
    // kArrow.
    UINT_PTR Cursor() { return brvl::win32::StandardCursorId(session->ShownCursor()); }

    void Drop(std::vector<std::wstring> paths)
    {
        // Pumps so the drop is handled before the caller looks at the target.
        session->DropFiles(DropZone(), std::move(paths));
        PumpPendingMessages();
    }

    // A target chosen, analysed by the parent.
    void Analyse(const std::wstring& target)
    {
        // Drop, click Analyze, pump so the parent's answer lands, then check both flags; heard is
        // cleared so tests see only the actions that follow.
        Drop({target});
        ASSERT_EQ(page->GetTargetPath().Str(), target);
        session->Click(Analyze());
        PumpPendingMessages();
        ASSERT_TRUE(page->analyzed);
        ASSERT_TRUE(page->GetInspector().hasProfile);
        heard.clear();
    }

    void Picture(const std::string& name)
    {
        // UpdateWindow paints any pending invalid area first, so the PNG shows the current looks.
        page->UpdateWindow();
        ASSERT_TRUE(RenderWindowToPng(page->GetSafeHwnd(), ControlPicturePath(name)));
    }

    RecordingWnd parent{"parent", log};
    std::unique_ptr<CreatorPage> page;
    std::vector<HeardAction> heard;
    std::vector<ModalRequest> requests;
    // IDNO unless a test changes it, so MP3 questions are declined by default.
    INT_PTR messageAnswer = IDNO;
    std::wstring fileAnswer;
    bool destroyOnAction = false;
};

TEST(CreatorLayout, ColumnWidthAndTheSixRectangles)
{
    struct Case
    {
        int width;
        int c;
    };
    // The expected column widths c fit width / 3 held between 220 and 320: 600 / 3 = 200 rises to
    // 220, 660 gives 220, 1200 / 3 = 400 falls to 320.
    for (const Case k : {Case{600, 220}, Case{660, 220}, Case{960, 320}, Case{1200, 320}})
    {
        SCOPED_TRACE(k.width);
        const ProfileCreatorLayout l = CreatorPage::ComputeLayout(RECT{0, 0, k.width, 520});
        // The column starts at the 18 px margin; the buttons sit 8 px inside it, Save and Cancel
        // sharing the rest with a 12 px gap: for c = 320, Save spans 26 to 26 + 292 / 2 = 172 and
        // Cancel 184 to 330.
        const int x1 = 18 + k.c;
        const int saveRight = 26 + (k.c - 28) / 2;
        EXPECT_EQ(CRect(l.panel), CRect(18, 18, x1, 502));
        EXPECT_EQ(CRect(l.inspector), CRect(x1 + 18, 18, k.width - 18, 502));
        EXPECT_EQ(CRect(l.dropZone), CRect(18, 18, x1, 238));
        EXPECT_EQ(CRect(l.analyzeButton), CRect(26, 256, x1 - 8, 290));
        EXPECT_EQ(CRect(l.saveButton), CRect(26, 302, saveRight, 336));
        EXPECT_EQ(CRect(l.cancelButton), CRect(saveRight + 12, 302, x1 - 8, 336));
    }
    // 960 / 3 = 320: the column stops growing there.
    EXPECT_EQ(CRect(CreatorPage::ComputeLayout(RECT{0, 0, 960, 520}).saveButton),
              CRect(26, 302, 172, 336));
    // A client rectangle away from the origin shifts everything by its top-left, here (10, 20):
    // the drop zone's (18, 18)-(338, 238) becomes (28, 38)-(348, 258).
    const ProfileCreatorLayout offset = CreatorPage::ComputeLayout(RECT{10, 20, 970, 540});
    EXPECT_EQ(CRect(offset.dropZone), CRect(28, 38, 348, 258));
    // At width 273 the column is still 220, so the inspector's left, 18 + 220 + 18 = 256, lies
    // past its right, 273 - 18 = 255: a width of -1.
    EXPECT_LT(CreatorPage::ComputeLayout(RECT{0, 0, 273, 100}).inspector.right -
                  CreatorPage::ComputeLayout(RECT{0, 0, 273, 100}).inspector.left,
              0);
}

// A page shorter than the column (354 px) keeps its buttons whole above the
// bottom margin: the drop zone gives up the height, down to its least (88 px),
// and the buttons keep their sizes and gaps below it.
TEST(CreatorLayout, OnAShortPageTheDropZoneGivesWaySoTheButtonsStayWhole)
{
    struct Case
    {
        int height;
        int zoneBottom;
    };
    // Each zoneBottom is the height less 116, that is the 18 px gap, two 34 px buttons, the 12 px
    // gap between them and the 18 px bottom margin: 300 - 116 = 184. At 354 that is the full 238;
    // 222 gives 106, the zone's least 88 below the 18 px top.
    for (const Case k : {Case{354, 238}, Case{300, 184}, Case{237, 121}, Case{222, 106}})
    {
        SCOPED_TRACE(k.height);
        const ProfileCreatorLayout l = CreatorPage::ComputeLayout(RECT{0, 0, 960, k.height});
        EXPECT_EQ(CRect(l.dropZone), CRect(18, 18, 338, k.zoneBottom));
        EXPECT_EQ(CRect(l.analyzeButton), CRect(26, k.zoneBottom + 18, 330, k.zoneBottom + 52));
        EXPECT_EQ(CRect(l.saveButton), CRect(26, k.zoneBottom + 64, 172, k.zoneBottom + 98));
        EXPECT_EQ(CRect(l.cancelButton), CRect(184, k.zoneBottom + 64, 330, k.zoneBottom + 98));
        EXPECT_EQ(l.cancelButton.bottom, k.height - 18);
    }
    // Below a height of 222 the zone stays at its least, so its bottom is 106 even at 120.
    EXPECT_EQ(CreatorPage::ComputeLayout(RECT{0, 0, 960, 120}).dropZone.bottom, 18 + 88)
        << "the drop zone keeps its least height";
}

TEST_F(Creator, CreatesThePageAndItsInspectorAsTheViewExpects)
{
    wchar_t name[64] = {};
    page->GetWindowText(name, 64);
    EXPECT_EQ(std::wstring(name), L"BrimvaleProfileCreatorViewportWnd");
    EXPECT_EQ(page->GetStyle(), DWORD(0x56000000));
    EXPECT_EQ(page->GetDlgCtrlID(), 8719);
    EXPECT_NE(page->GetExStyle() & WS_EX_ACCEPTFILES, 0u);
    CReferenceProfileViewportWnd& inspector = page->GetInspector();
    ASSERT_TRUE(::IsWindow(inspector.GetSafeHwnd()));
    EXPECT_EQ(inspector.GetDlgCtrlID(), 9089);
    EXPECT_EQ(inspector.GetParent(), page.get());
    EXPECT_FALSE(inspector.editEnabled);
    EXPECT_EQ(inspector.backgroundColor, COLORREF(0x100E0C));

    CRect place;
    inspector.GetWindowRect(&place);
    page->ScreenToClient(&place);
    // At 960 wide the column is 320, so the inspector starts at 18 + 320 + 18 = 356 and ends 18 px
    // in from the right and bottom: 942 and 502.
    EXPECT_EQ(place, CRect(356, 18, 942, 502)) << "placed as the layout says from the start";
    page->MoveWindow(0, 0, 600, 400);
    inspector.GetWindowRect(&place);
    page->ScreenToClient(&place);
    // At 600 by 400 the column is 220: left 256, right 582, bottom 382.
    EXPECT_EQ(place, CRect(256, 18, 582, 382));
    for (const CSize size : {CSize(200, 100), CSize(0, 0)})
    {
        page->MoveWindow(0, 0, size.cx, size.cy);
        inspector.GetWindowRect(&place);
        EXPECT_EQ(place.Width(), 0) << "a narrow client leaves the inspector no width";
    }

    // Setting the page's colour also sets the inspector's.
    page->SetBackgroundColor(0x202428);
    EXPECT_EQ(page->backgroundColor, COLORREF(0x202428));
    EXPECT_EQ(inspector.backgroundColor, COLORREF(0x202428));

    // A colour set before Create is handed to the inspector the page creates.
    CreatorPage other;
    other.backgroundColor = 0x050607;
    ASSERT_TRUE(other.Create(CRect(0, 0, 960, 520), &parent));
    EXPECT_EQ(other.GetInspector().backgroundColor, COLORREF(0x050607));
}

TEST_F(Creator, AFailedInspectorFailsCreateAndThePageStillCopes)
{
    CreatorPage failing;
    // Create reports failure here, yet the page window itself exists, as IsWindow shows, and still
    // takes a colour, an analysed state, a resize and clicks.
    FailNextCreate(2);
    EXPECT_FALSE(failing.Create(CRect(0, 0, 960, 520), &parent));
    failing.SetAnalyzed(true);
    failing.SetBackgroundColor(0x101010);
    failing.UpdateWindow();
    ASSERT_TRUE(::IsWindow(failing.GetSafeHwnd()));
    failing.MoveWindow(0, 0, 300, 200);
    // Save's centre for a 300 by 200 client; the button messages go straight to the page in client
    // coordinates, not through the session.
    const CPoint save =
        CRect(CreatorPage::ComputeLayout(RECT{0, 0, 300, 200}).saveButton).CenterPoint();
    failing.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(save.x, save.y));
    failing.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(save.x, save.y));
    // Save is live because SetAnalyzed(true) was called, and sending it clears the analysed state
    // again.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].action, kProfileCreatorSave);
    EXPECT_FALSE(failing.analyzed);
}

TEST_F(Creator, WithoutATargetTheButtonAreaReactsToNothing)
{
    // With no target, hovering and clicking where each button would be gives the arrow and sends
    // nothing.
    for (const POINT p : {Analyze(), Save(), Cancel()})
    {
        session->MoveMouse(p);
        EXPECT_EQ(Cursor(), kArrow);
        session->Click(p);
    }
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(page->looks.analyzeHover || page->looks.saveHover || page->looks.cancelHover);
    session->MoveMouse(DropZone());
    EXPECT_EQ(Cursor(), kHand) << "the drop zone is always offered";
    EXPECT_TRUE(page->looks.dropZoneHover);

    page->SetAnalyzed(true); // with no target: Save Profile and Cancel, no Analyze
    session->MoveMouse(Analyze());
    EXPECT_EQ(Cursor(), kArrow);
    session->Click(Analyze());
    EXPECT_TRUE(heard.empty());
}

TEST_F(Creator, WithATargetOnlyAnalyzeReactsAndTheParentAnswers)
{
    Drop({Generated().track});
    ASSERT_EQ(page->GetTargetPath().Str(), Generated().track);
    // With a target but no analysis, Save and Cancel are not there.
    for (const POINT p : {Save(), Cancel()})
    {
        session->MoveMouse(p);
        EXPECT_EQ(Cursor(), kArrow);
        session->Click(p);
    }
    EXPECT_TRUE(heard.empty());

    session->MoveMouse(Analyze());
    EXPECT_EQ(Cursor(), kHand);
    EXPECT_TRUE(page->looks.analyzeHover);
    Picture("profile_creator_target_chosen_analyze_hovered");
    session->Click(Analyze());
    // Pumped so the parent's answer, the loaded profile and analysed flag, has landed before
    // checking.
    PumpPendingMessages();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].action, kProfileCreatorAnalyze);
    EXPECT_EQ(heard[0].sender, page->GetSafeHwnd());
    EXPECT_TRUE(page->analyzed);
    EXPECT_TRUE(page->GetInspector().hasProfile);
    EXPECT_EQ(page->GetInspector().profilePath.Str(), Generated().profile);
    EXPECT_FALSE(page->looks.analyzePressed);
    session->MoveMouse(At(700, 300));
    Picture("profile_creator_analysed");
}

TEST_F(Creator, SaveAndCancelEmptyTheInspectorBeforeTheyAreSent)
{
    // Each pass runs Analyse again, since the action before cleared the analysis.
    for (const int action : {kProfileCreatorSave, kProfileCreatorCancel})
    {
        SCOPED_TRACE(action);
        Analyse(Generated().track);
        const POINT p = action == kProfileCreatorSave ? Save() : Cancel();
        session->MoveMouse(p);
        EXPECT_EQ(Cursor(), kHand);
        session->Click(p);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].action, action);
        EXPECT_EQ(heard[0].sender, page->GetSafeHwnd());
        EXPECT_FALSE(heard[0].inspectorHadProfile) << "cleared before the view is told";
        EXPECT_FALSE(heard[0].analyzed);
        EXPECT_FALSE(page->analyzed) << "back to Target chosen";
        EXPECT_EQ(page->GetTargetPath().Str(), Generated().track) << "the target is kept";
        session->MoveMouse(Save());
        EXPECT_EQ(Cursor(), kArrow) << "Save Profile is gone until the next analysis";
    }
}

TEST_F(Creator, APressCountsOnlyWhenReleasedOnItsOwnButton)
{
    Analyse(Generated().track);
    // A press shows on its button; releasing it elsewhere, or pressing one button and releasing on
    // another, sends nothing and leaves the analysis as it was.
    session->PressButton(Save());
    EXPECT_TRUE(page->looks.savePressed);
    Picture("profile_creator_save_pressed");
    session->ReleaseButton(At(700, 300));
    session->PressButton(Save());
    session->ReleaseButton(Cancel());
    session->PressButton(Cancel());
    session->ReleaseButton(Analyze());
    PumpPendingMessages();
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(page->analyzed);
    EXPECT_TRUE(page->GetInspector().hasProfile);
    EXPECT_FALSE(page->looks.savePressed || page->looks.cancelPressed ||
                 page->looks.analyzePressed);

    // Releases without a press.
    page->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(100, 320));
    // At 960 by 520, (100, 320) is inside Save and (100, 120) inside the drop zone; with no press
    // before, neither sends an action nor opens the dialog.
    page->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(100, 120));
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(requests.empty()) << "no file dialog";
}

TEST_F(Creator, TheDropZoneOpensTheFileDialog)
{
    TempDir dir;
    WriteFileBytes(dir / "notes.txt", "not audio");

    session->PressButton(DropZone());
    EXPECT_TRUE(page->looks.dropZonePressed);
    Picture("profile_creator_drop_zone_pressed");
    // fileAnswer is empty, so the responder leaves the dialog unanswered and the target stays
    // empty.
    session->ReleaseButton(DropZone()); // cancelled
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(requests[0].kind, ModalKind::FileDialog);
    const brvl::backend::FileDialogRequest& file = *requests[0].file;
    EXPECT_TRUE(file.open);
    EXPECT_EQ(file.title, L"Select Target Audio");
    EXPECT_EQ(file.defaultExtension, L"wav");
    EXPECT_EQ(file.flags & (OFN_FILEMUSTEXIST | OFN_HIDEREADONLY),
              DWORD(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY));
    // Six filters: the combined audio filter first and All Files last, with the MP3 one at index
    // 3.
    ASSERT_EQ(file.filters.size(), 6u);
    EXPECT_EQ(file.filters[0].first, L"Audio Files (*.wav;*.flac;*.mp3;*.ogg)");
    EXPECT_EQ(file.filters[0].second, L"*.wav;*.flac;*.mp3;*.ogg");
    EXPECT_EQ(file.filters[3].second, L"*.mp3");
    EXPECT_EQ(file.filters[5].first, L"All Files (*.*)");
    EXPECT_TRUE(page->GetTargetPath().IsEmpty());

    // A file that vanished before the dialog answered: the dialog's own
    // warning, then nothing changes.
    requests.clear();
    fileAnswer = FsPathToWide(dir / "gone.wav");
    // IDOK answers the warning the dialog raises for the missing file.
    messageAnswer = IDOK;
    session->Click(DropZone());
    EXPECT_TRUE(page->GetTargetPath().IsEmpty());

    fileAnswer = FsPathToWide(dir / "notes.txt");
    session->Click(DropZone());
    EXPECT_EQ(page->GetTargetPath().Str(), fileAnswer) << "All Files picks become the target";
    EXPECT_TRUE(heard.empty());

    // An MP3 through the dialog asks too.
    WriteFileBytes(dir / "Song.mp3", "x");
    fileAnswer = FsPathToWide(dir / "Song.mp3");
    messageAnswer = IDNO;
    requests.clear();
    session->Click(DropZone());
    // The file dialog, then the MP3 question; IDNO keeps the previous target.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].kind, ModalKind::Message);
    EXPECT_EQ(page->GetTargetPath().Str(), FsPathToWide(dir / "notes.txt"));
}

TEST_F(Creator, DropsTakeTheFirstSupportedFileWhole)
{
    // Of several supported paths, only the first becomes the target.
    Drop({L"/music/first.flac", L"/music/second.wav"});
    EXPECT_EQ(page->GetTargetPath().Str(), L"/music/first.flac");

    // Ignored: unsupported or odd names; nothing is asked.
    for (const std::wstring& path :
         {std::wstring(L"/music/a.txt"), std::wstring(L"/music/noext"),
          std::wstring(L"/music/trailing."), std::wstring(L"/m.wav/x"), std::wstring(L"")})
    {
        // Unsupported extensions, no extension, a trailing dot, .wav only in a folder name and an
        // empty path each leave the target as it was.
        Drop({path});
        EXPECT_EQ(page->GetTargetPath().Str(), L"/music/first.flac") << WideToUtf8(path);
    }
    Drop({L"/music/a.txt", L"/music/b.wav"});
    EXPECT_EQ(page->GetTargetPath().Str(), L"/music/first.flac") << "only the first counts";
    EXPECT_TRUE(requests.empty());

    // Whole paths, however long, and names the extension rule takes as they are.
    const std::wstring longPath = L"/" + std::wstring(590, L'd') + L"/x.ogg";
    // The long path must come back whole, as the equality check below shows.
    ASSERT_GT(longPath.size(), 595u);
    const std::wstring cases[] = {
        longPath,
        L"/musique/Café – 音楽 \U0001F3B5.WAV",
        Utf8ToWide("/bad/\xC3\x28\xFF.wav"),
        L"/music/.wav",
    };
    // An upper-case extension, non-ASCII names, a name made by Utf8ToWide from bad bytes and a
    // bare .wav name are each taken exactly as given.
    for (const std::wstring& path : cases)
    {
        Drop({path});
        EXPECT_EQ(page->GetTargetPath().Str(), path);
    }
}

TEST_F(Creator, AnMp3DropAsksFirst)
{
    Analyse(Generated().track);
    // An MP3 drop asks first, after analysis too; IDNO keeps the target, the analysis and the
    // profile.
    Drop({L"/music/Track.MP3"});
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, ModalKind::Message);
    EXPECT_EQ(requests[0].caption, L"BRVL");
    EXPECT_EQ(requests[0].flags, UINT(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2));
    EXPECT_EQ(requests[0].text,
              L"You are about to build a reference profile from an MP3.\n\n"
              L"This is not catastrophic, but it does reduce accuracy.\n\n"
              L"MP3 compression alters and simplifies high-frequency content. If you have the WAV "
              L"or FLAC, use that instead.\n\nIf not, continue anyway with:\nTrack.MP3");
    EXPECT_EQ(page->GetTargetPath().Str(), Generated().track) << "No keeps everything";
    EXPECT_TRUE(page->analyzed);
    EXPECT_TRUE(page->GetInspector().hasProfile);

    messageAnswer = IDYES;
    // Yes sets the new target, clears the analysis and the inspector, and sends no action.
    Drop({L"/music/Track.MP3"});
    EXPECT_EQ(page->GetTargetPath().Str(), L"/music/Track.MP3");
    EXPECT_FALSE(page->analyzed) << "an accepted drop returns to Target chosen";
    EXPECT_FALSE(page->GetInspector().hasProfile);
    EXPECT_TRUE(heard.empty());

    // Called directly it asks whatever the path's extension, here one ending in .wav, so the
    // request count rises to two.
    EXPECT_TRUE(ConfirmMp3ProfileSource(CString(L"/a/b.mp3.wav")));
    EXPECT_EQ(requests.size(), 2u);
}

TEST_F(Creator, AnEmptyDropListIsReleasedWithoutChange)
{
    // A drop message with a null handle changes nothing; neither does an empty list dropped
    // through the session.
    page->SendMessage(WM_DROPFILES, 0, 0);
    EXPECT_TRUE(page->GetTargetPath().IsEmpty());
    session->DropFiles(DropZone(), {});
    PumpPendingMessages();
    EXPECT_TRUE(page->GetTargetPath().IsEmpty());
}

TEST_F(Creator, ALeaveClearsHoverAndPressedLooks)
{
    Analyse(Generated().track);
    session->MoveMouse(Cancel());
    EXPECT_TRUE(page->looks.cancelHover);
    // Sent straight to the page: a press inside Save with the left button flag set starts mouse
    // tracking.
    page->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Layout().saveButton.left + 5, 310));
    EXPECT_TRUE(page->looks.savePressed);
    EXPECT_TRUE(page->trackingMouse);
    // The leave clears every hover and pressed look, ends tracking and releases any capture.
    page->SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(page->looks.cancelHover || page->looks.savePressed || page->trackingMouse);
    EXPECT_EQ(::GetCapture(), nullptr);
    page->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(Layout().saveButton.left + 5, 310));
    EXPECT_TRUE(heard.empty()) << "the press ended with the leave";

    session->MoveMouse(DropZone());
    EXPECT_TRUE(page->looks.dropZoneHover);
    // A point in the parent outside the page; the pump delivers the page's leave.
    session->MoveMouse(ScreenPoint(parent, 1050, 650));
    PumpPendingMessages();
    EXPECT_FALSE(page->looks.dropZoneHover) << "the leave arrived";
}

TEST_F(Creator, SurvivesAParentThatDestroysThePageOnAnAction)
{
    destroyOnAction = true;
    Drop({Generated().track});
    // The parent destroys the page inside the Analyze send; the test then expects exactly one
    // action heard and the window gone.
    session->Click(Analyze());
    PumpPendingMessages();
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_FALSE(::IsWindow(page->GetSafeHwnd()));
}

TEST_F(Creator, WithoutAParentNothingIsSent)
{
    CreatorPage orphan;
    // A child page cannot exist without its parent.
    EXPECT_FALSE(orphan.Create(CRect(0, 0, 960, 520), nullptr));
    // Without a window, setting the target, the analysed state and the colour still reach no
    // parent.
    orphan.targetPath = L"/music/a.wav";
    orphan.SetAnalyzed(true);
    orphan.SetBackgroundColor(0x101010);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(log.Count("parent", WMU_PROFILE_CREATOR_ACTION), 0);
}

TEST_F(Creator, OddSizesPaintAndTakeInput)
{
    Drop({Generated().track});
    page->SetAnalyzed(true);
    // Draw takes only a state, so sizes no window here has, down to zero and up to 32767, are
    // drawn into a 400 by 300 bitmap and must leave GDI+ status Ok.
    for (const CSize size : {CSize(0, 0), CSize(200, 100), CSize(32767, 32767)})
    {
        SCOPED_TRACE(size.cx);
        CreatorPage::State state = page->GetState();
        state.size = size;
        Gdiplus::Bitmap bitmap(400, 300);
        Gdiplus::Graphics graphics(&bitmap);
        CreatorPage::Draw(graphics, state);
        EXPECT_EQ(graphics.GetLastStatus(), Gdiplus::Ok);
    }
    for (const CSize size : {CSize(0, 0), CSize(200, 100)})
    {
        // Zero and tiny real sizes must still paint and take hover and clicks, while sending
        // nothing.
        page->MoveWindow(0, 0, size.cx, size.cy);
        page->UpdateWindow();
        session->MoveMouse(At(30, 30));
        session->Click(At(150, 80));
    }
    EXPECT_TRUE(heard.empty());
}

TEST_F(Creator, Pictures)
{
    Picture("profile_creator_no_target");
    {
        WindowPicture picture;
        ASSERT_TRUE(ComposeWindowPicture(page->GetSafeHwnd(), picture));
        // RGB(0x0C, 0x0E, 0x10) is the COLORREF 0x100E0C, the inspector colour checked when the
        // page is created.
        EXPECT_EQ(picture.ColorAt(5, 5), RGB(0x0C, 0x0E, 0x10)) << "the page's background";
        // Idle drop zone fill near its top edge, under the dashed outline.
        const COLORREF fill = picture.ColorAt(170, 18 + 34 + 8);
        EXPECT_NEAR(GetRValue(fill), 0x17, 3);
        EXPECT_NEAR(GetBValue(fill), 0x1D, 3);
        // (100, 273) is where Analyze would sit, 256 to 290 high, so without a target the page
        // background shows there.
        EXPECT_EQ(picture.ColorAt(100, 273), RGB(0x0C, 0x0E, 0x10))
            << "no Analyze without a target";
    }
    Analyse(Generated().track);
    session->MoveMouse(At(700, 300));
    Picture("profile_creator_analysed_960x520");
    {
        WindowPicture picture;
        ASSERT_TRUE(ComposeWindowPicture(page->GetSafeHwnd(), picture));
        // Analyze's idle body runs from RGB(0x78, 0x48, 0x2C) down to (0x4E, 0x2E, 0x1D).
        const COLORREF analyze = picture.ColorAt(40, 273);
        // y 273 is mid-height of Analyze, 256 to 290, so near the gradient's middle: (0x78 + 0x4E)
        // / 2 = 99 red, within 8.
        EXPECT_NEAR(GetRValue(analyze), (0x78 + 0x4E) / 2, 8);
        EXPECT_NEAR(GetBValue(analyze), (0x2C + 0x1D) / 2, 8);
        // Cancel's from (0x88, 0x26, 0x22) down to (0x5C, 0x18, 0x14).
        const COLORREF cancel = picture.ColorAt(Layout().cancelButton.left + 10, 319);
        // y 319 is mid-height of Cancel, 302 to 336; the red midpoint is (0x88 + 0x5C) / 2 = 114.
        EXPECT_NEAR(GetRValue(cancel), (0x88 + 0x5C) / 2, 8);
        EXPECT_NEAR(GetGValue(cancel), (0x26 + 0x18) / 2, 8);
    }
    page->MoveWindow(0, 0, 600, 400);
    Picture("profile_creator_analysed_600x400");
}

} // namespace
