/*
 * Exercises CFileDialog, CColorDialog and AfxMessageBox without showing them. Each test sets a
 * responder on the session; the responder receives the ModalRequest each dialog builds and returns
 * a ModalAnswer as the user's reply. The checks compare that request with the constructor
 * arguments and m_ofn fields, and compare DoModal and the getters with the answer. Follow-up
 * prompts, such as the missing-file notice or the overwrite question, reach the same responder as
 * Message requests and stay in the session's modal log.
 */
#include "tests/platform/test_windows.h"

#include <filesystem>
#include <fstream>

namespace
{

using brvl::backend::ModalAnswer;
using brvl::backend::ModalKind;
using brvl::backend::ModalRequest;

// SetUp creates a 400 by 300 top-level owner for the dialogs, so its enabled state and focus can
// be checked around each modal call.
class CommonDialogsTest : public WindowTest
{
protected:
    void SetUp() override { ASSERT_TRUE(owner.CreateTopLevel(RECT{0, 0, 400, 300})); }

    RecordingWnd owner{"owner", log};
};

TEST_F(CommonDialogsTest, TheResponderSeesTheRequestAndTheDefaultExtensionIsAppended)
{
    struct Case
    {
        std::wstring chosen;
        std::wstring expected;
    };
    // Each pair is the chosen path and the path GetPathName must report. A bare name gets the
    // default extension (mix becomes mix.wav), and a name with its own extension keeps it. The dot
    // in the folder name out.d does not count, so mix there still becomes mix.wav.
    const Case cases[] = {
        {L"/tmp/out/mix", L"/tmp/out/mix.wav"},
        {L"/tmp/out/mix.flac", L"/tmp/out/mix.flac"},
        {L"/tmp/out.d/mix", L"/tmp/out.d/mix.wav"},
    };
    for (const Case& c : cases)
    {
        std::optional<ModalRequest> seen;
        bool ownerDisabled = false;
        session->SetResponder(
            [&](const ModalRequest& r)
            {
                seen = r;
                // This is sampled while the dialog is up, when the owner must be disabled; it must
                // be enabled again once DoModal returns.
                ownerDisabled = !owner.IsWindowEnabled();
                return ModalAnswer::WithPath(c.chosen);
            });
        CFileDialog dialog(FALSE, L"wav", L"suggested", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                           L"Audio Files (*.wav;*.flac)|*.wav;*.flac|All Files (*.*)|*.*||",
                           &owner);
        dialog.m_ofn.lpstrTitle = L"Export Processed Audio";
        dialog.m_ofn.lpstrInitialDir = L"/tmp/out";
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.GetPathName().Str(), c.expected);
        ASSERT_TRUE(seen && seen->file);
        EXPECT_FALSE(seen->file->open);
        EXPECT_EQ(seen->file->title, L"Export Processed Audio");
        EXPECT_EQ(seen->file->initialFolder, L"/tmp/out");
        EXPECT_EQ(seen->file->fileName, L"suggested");
        EXPECT_EQ(seen->file->defaultExtension, L"wav");
        ASSERT_EQ(seen->file->filters.size(), 2u);
        EXPECT_EQ(seen->file->filters[0].second, L"*.wav;*.flac");
        EXPECT_EQ(seen->file->filters[1].first, L"All Files (*.*)");
        EXPECT_TRUE(ownerDisabled);
        EXPECT_TRUE(owner.IsWindowEnabled());
    }
}

TEST_F(CommonDialogsTest, CancelChangesNothing)
{
    // Unanswered acts as the user dismissing the dialog, so both dialogs return IDCANCEL and keep
    // their starting state: an empty path and the constructor's colour.
    session->SetResponder([](const ModalRequest&) { return ModalAnswer::Unanswered(); });
    CFileDialog dialog(TRUE, L"wav", nullptr, OFN_FILEMUSTEXIST, L"Wave|*.wav||", &owner);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(dialog.GetPathName().IsEmpty());
    CColorDialog colour(RGB(1, 2, 3), CC_FULLOPEN, &owner);
    EXPECT_EQ(colour.DoModal(), IDCANCEL);
    EXPECT_EQ(colour.GetColor(), RGB(1, 2, 3));
}

TEST_F(CommonDialogsTest, AnOpenDialogRefusesAMissingFileItMustFind)
{
    session->SetResponder(
        [](const ModalRequest& r)
        {
            // The file request gets a path that does not exist, which OFN_FILEMUSTEXIST rejects
            // with a message that the responder confirms with IDOK. The log then holds just those
            // two entries, so the dialog ends as cancelled rather than asking again.
            return r.kind == ModalKind::FileDialog
                       ? ModalAnswer::WithPath(L"/nonexistent/brvl/none.wav")
                       : ModalAnswer::With(IDOK);
        });
    CFileDialog dialog(TRUE, L"wav", nullptr, OFN_FILEMUSTEXIST, L"Wave|*.wav||", &owner);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(dialog.GetPathName().IsEmpty());
    const auto log = session->ModalLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].request.kind, ModalKind::Message);
}

TEST_F(CommonDialogsTest, AnAppendedExtensionThatNamesAnExistingFileAsksFirst)
{
    // A real take.wav is created so that adding the default extension to the chosen stem take
    // names an existing file, and OFN_OVERWRITEPROMPT has to ask. IDNO to that question cancels
    // the dialog, and IDYES accepts the path.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "brvl_file_dialog_test";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "take.wav") << "x";
    const std::wstring chosen = (folder / "take").wstring();
    for (const int answer : {IDNO, IDYES})
    {
        session->SetResponder(
            [&](const ModalRequest& r)
            {
                return r.kind == ModalKind::FileDialog ? ModalAnswer::WithPath(chosen)
                                                       : ModalAnswer::With(answer);
            });
        CFileDialog dialog(FALSE, L"wav", nullptr, OFN_OVERWRITEPROMPT, L"Wave|*.wav||", &owner);
        EXPECT_EQ(dialog.DoModal(), answer == IDYES ? IDOK : IDCANCEL);
    }
    std::filesystem::remove_all(folder);
}

TEST_F(CommonDialogsTest, TheColourChooserStartsFromTheInitialColour)
{
    COLORREF initial = 0;
    session->SetResponder(
        [&](const ModalRequest& r)
        {
            initial = r.initialColor;
            // The colour travels in the INT_PTR result of the answer, so RGB(200, 100, 50) is cast
            // in and must come back from GetColor unchanged.
            return ModalAnswer::With(static_cast<INT_PTR>(RGB(200, 100, 50)));
        });
    CColorDialog dialog(RGB(0xE5, 0x84, 0x52), CC_FULLOPEN, &owner);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(initial, RGB(0xE5, 0x84, 0x52));
    EXPECT_EQ(dialog.GetColor(), RGB(200, 100, 50));
}

TEST_F(CommonDialogsTest, AfxMessageBoxRecordsFlagsCaptionAndText)
{
    session->SetResponder([](const ModalRequest&) { return ModalAnswer::With(IDNO); });
    // With the focus in owner, the first box's logged owner must be that window, although
    // AfxMessageBox is given no parent.
    owner.SetFocus();
    EXPECT_EQ(AfxMessageBox(L"Overwrite?", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
    // The id overload goes through the same responder, so it also returns IDNO; its logged text is
    // the string loaded for that id.
    EXPECT_EQ(AfxMessageBox(100U, MB_OK), IDNO);
    const auto log = session->ModalLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].request.caption, L"BRVL");
    EXPECT_EQ(log[0].request.text, L"Overwrite?");
    EXPECT_EQ(log[0].request.flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_EQ(log[0].request.owner, owner.GetSafeHwnd());
    EXPECT_EQ(log[1].request.text, L"OLE initialization failed.  Make sure that the OLE "
                                   L"libraries are the correct version.");
}

TEST_F(CommonDialogsTest, TheKeysGoWhereTheyWentBeforeAMessageBoxOrAFileDialog)
{
    RecordingWnd field{"field", log};
    // The focus goes to a child of owner, not to owner itself, so the checks catch focus that is
    // restored only to the top-level window.
    ASSERT_TRUE(field.CreateChild(owner, RECT{10, 10, 100, 40}, 7));
    field.SetFocus();
    AfxMessageBox(L"Done.", MB_ICONINFORMATION);
    EXPECT_EQ(::GetFocus(), field.GetSafeHwnd()) << "the message box took the focus away";
    CFileDialog open(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, L"All files (*.*)|*.*||", &owner);
    open.DoModal();
    EXPECT_EQ(::GetFocus(), field.GetSafeHwnd()) << "the file dialog took the focus away";
}

} // namespace
