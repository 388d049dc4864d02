/*
 * Tests of the modal file-and-comment dialog, run through ScriptedModalTest: each test sets the
 * dialog's public members and pushes onto drives a callback that receives the live dialog window.
 * The callback checks or edits the controls and closes the dialog with Command(IDOK) or
 * Command(IDCANCEL), and the test then checks the members after DoModal returns. Together the
 * tests pin the default title, the hidden audio-name checkbox, the initial focus and selection,
 * the verbatim return of typed text, and that Cancel writes nothing back. Pictures renders two
 * layouts to PNG files.
 */
#include "app/file_and_comment_dlg.h"
#include "platform/win32/window_picture.h"
#include "tests/platform/scripted_modal_test.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Ids that GetDlgItem uses to reach the dialog's controls; they must match the dialog's resource,
// and a wrong id makes GetDlgItem return null, for which IsWindowVisible gives FALSE.
enum CommentControlId
{
    kName = 1015,
    kComment = 1016,
    kIncludeAudioName = 1005,
    kNote = 1045,
};

using FileAndCommentDlgTest = ScriptedModalTest;

std::wstring TitleOf(HWND h)
{
    // Titles of 256 characters or more come back cut to 255, since the buffer keeps room for the
    // terminating null.
    wchar_t buffer[256] = {};
    ::GetWindowTextW(h, buffer, 256);
    return buffer;
}

bool Visible(HWND dialog, int id)
{
    // IsWindowVisible also needs every parent to be visible, so this is only meaningful while the
    // dialog itself is shown.
    return ::IsWindowVisible(::GetDlgItem(dialog, id)) != FALSE;
}

TEST_F(FileAndCommentDlgTest, HiddenOptionKeepsItsDefaultAndAnEmptyCaptionKeepsTheTitle)
{
    CFileAndCommentDlg dialog;
    dialog.fileName = L"NewStyle";
    dialog.note = L"Saves the chain.";
    drives.push_back(
        [&](HWND h)
        {
            EXPECT_EQ(TitleOf(h), L"Save As");
            EXPECT_FALSE(Visible(h, kIncludeAudioName));
            EXPECT_EQ(TextOf(h, kName), L"NewStyle");
            EXPECT_EQ(TextOf(h, kNote), L"Saves the chain.");
            Command(h, IDOK);
        });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // The hidden checkbox leaves includeAudioName at its default of 1 after OK.
    EXPECT_EQ(dialog.includeAudioName, 1);
    EXPECT_EQ(dialog.fileName, L"NewStyle");
    EXPECT_TRUE(dialog.comment.IsEmpty());
}

// Typing right away must replace the proposed name, not go to OK.
TEST_F(FileAndCommentDlgTest, TheNameFieldOpensFocusedWithItsProposalSelected)
{
    CFileAndCommentDlg dialog;
    dialog.caption = L"Save Profile";
    dialog.fileName = L"Warm_01";
    drives.push_back(
        [&](HWND h)
        {
            const HWND name = ::GetDlgItem(h, kName);
            EXPECT_EQ(::GetFocus(), name);
            // EM_GETSEL writes the selection's start and end; "Warm_01" has 7 characters, so 0 to
            // 7 means the whole proposal is selected.
            DWORD start = 0;
            DWORD end = 0;
            ::SendMessageW(name, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                           reinterpret_cast<LPARAM>(&end));
            EXPECT_EQ(start, 0u);
            EXPECT_EQ(end, 7u);
            ::SendMessageW(::GetFocus(), WM_CHAR, L'B', 0);
            EXPECT_EQ(TextOf(h, kName), L"B");
            Command(h, IDOK);
        });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.fileName, L"B");
}

TEST_F(FileAndCommentDlgTest, NameAndCommentComeBackExactlyAsTyped)
{
    CFileAndCommentDlg dialog;
    dialog.caption = L"Save Profile";
    dialog.offerIncludeAudioName = true;
    drives.push_back(
        [&](HWND h)
        {
            EXPECT_EQ(TitleOf(h), L"Save Profile");
            EXPECT_TRUE(Visible(h, kIncludeAudioName));
            ::SetDlgItemTextW(h, kName, L"  Warm.txt ");
            ::SetDlgItemTextW(h, kComment, L"first line\r\n second line \r\n");
            ::SendMessageW(::GetDlgItem(h, kIncludeAudioName), BM_SETCHECK, BST_UNCHECKED, 0);
            Command(h, IDOK);
        });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // No trimming and no line-ending changes: the leading and trailing spaces and the CRLF pairs
    // survive OK.
    EXPECT_EQ(dialog.fileName, L"  Warm.txt ");
    EXPECT_EQ(dialog.comment, L"first line\r\n second line \r\n");
    // Unchecking the offered checkbox gives 0.
    EXPECT_EQ(dialog.includeAudioName, 0);
}

TEST_F(FileAndCommentDlgTest, CancelLeavesTheMembersAsTheyWere)
{
    CFileAndCommentDlg dialog;
    dialog.fileName = L"NewPreset";
    dialog.comment = L"kept";
    drives.push_back(
        [&](HWND h)
        {
            ::SetDlgItemTextW(h, kName, L"typed");
            ::SetDlgItemTextW(h, kComment, L"typed too");
            ::SendMessageW(::GetDlgItem(h, kIncludeAudioName), BM_SETCHECK, BST_UNCHECKED, 0);
            Command(h, IDCANCEL);
        });
    // Every control was edited before Cancel, so unchanged members show that only OK copies the
    // controls back.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.fileName, L"NewPreset");
    EXPECT_EQ(dialog.comment, L"kept");
    EXPECT_EQ(dialog.includeAudioName, 1);
}

TEST_F(FileAndCommentDlgTest, Pictures)
{
    struct Case
    {
        const wchar_t* caption;
        const wchar_t* name;
        const wchar_t* comment;
        bool offer;
        const wchar_t* note;
        const char* file;
    };
    const Case cases[] = {
        {L"Save Style", L"NewStyle", L"Bright top end,\r\ngentle limiter.", false,
         L"Saves the current DSP Chain as a style: tone matching, dynamics, limiter, and all "
         L"addons. Does not include the reference profile.",
         "file_and_comment_dialog.png"},
        {L"Save Profile", L"Night Drive", L"", true,
         L"The profile is saved into the user profiles folder.",
         "file_and_comment_dialog_profile.png"},
    };
    for (const Case& c : cases)
    {
        CFileAndCommentDlg dialog;
        dialog.caption = c.caption;
        dialog.fileName = c.name;
        dialog.comment = c.comment;
        dialog.offerIncludeAudioName = c.offer;
        dialog.note = c.note;
        // The callback captures c and dialog by reference, which holds because DoModal runs and
        // returns inside the same loop pass.
        drives.push_back(
            [&](HWND h)
            {
                // Pending paint messages are handled first, so the picture shows the fully drawn
                // dialog.
                PumpPendingMessages();
                EXPECT_TRUE(RenderWindowToPng(h, std::string(BRVL_TEST_OUTPUT_DIR) + "/" + c.file));
                Command(h, IDCANCEL);
            });
        dialog.DoModal();
    }
}

} // namespace
