/*
 * Drives a real edit control with simulated keys, clicks and clipboard contents through the
 * session, and checks its text, selection, scrolling and EN_CHANGE counts, then checks
 * EditTextModel's mapping between inner and outer positions. Every fixture case calls Make first,
 * which builds the parent and the edit, focuses and settles them, and only then zeroes the change
 * count. Text reads the window text straight from the control. Tests that loop over styles destroy
 * both windows before the next Make, because Make creates them afresh each time.
 */
#include "tests/platform/dialog_fixtures.h"
#include "tests/platform/test_windows.h"

#include "platform/stdctrl/edit_text_model.h"

namespace
{

using brvl::win32::EditTextModel;

// An edit control in a plain parent that counts EN_CHANGE.
class EditControlTest : public WindowTest
{
protected:
    void Make(DWORD style)
    {
        // The parent must exist first, since the edit is created as its child with id 7.
        ASSERT_TRUE(parent.CreateTopLevel(RECT{100, 100, 500, 400}));
        parent.On(WM_COMMAND,
                  [this](WPARAM w, LPARAM) -> std::optional<LRESULT>
                  {
                      // Only EN_CHANGE from id 7, the id passed to Create below, is counted. Every
                      // other WM_COMMAND is still answered with 0.
                      if (HIWORD(w) == EN_CHANGE && LOWORD(w) == 7)
                      {
                          ++changes;
                      }
                      return 0;
                  });
        ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER | WS_TABSTOP | style, RECT{10, 10, 210, 90},
                                &parent, 7));
        edit.SetFocus();
        Settle();
        // Zeroed after Settle so that notifications from creation and focusing never reach a
        // test's expectations.
        changes = 0;
    }
    std::wstring Text() const
    {
        CString text;
        // The buffer holds n characters, and n + 1 leaves room for the terminator GetWindowTextW
        // writes.
        const int n = edit.GetWindowTextLength();
        ::GetWindowTextW(edit.GetSafeHwnd(), text.GetBuffer(n), n + 1);
        text.ReleaseBuffer();
        return text.Str();
    }
    void Type(const std::wstring& text)
    {
        for (wchar_t c : text)
        {
            // Each character is sent with no virtual key, as a plain typed character.
            session->Key(0, c);
        }
    }

    RecordingWnd parent{"parent", log};
    CEdit edit;
    int changes = 0;
};

TEST_F(EditControlTest, TypingSelectingDeletingAndPastingOnOneLine)
{
    Make(ES_AUTOHSCROLL);
    Type(L"hello world");
    EXPECT_EQ(Text(), L"hello world");
    // "hello world" is 11 characters, so 11 changes.
    EXPECT_EQ(changes, 11) << "every typed character reports a change";
    // Starting from the end of "hello world", Ctrl+Shift+Left extends the selection back over the
    // last word.
    session->Key(VK_LEFT, 0, MK_SHIFT | MK_CONTROL); // select "world"
    session->Key('C', 0, MK_CONTROL);
    EXPECT_EQ(session->ClipboardText(), L"world");
    // Backspace with a selection removes the selection only, leaving the space.
    session->Key(VK_BACK);
    EXPECT_EQ(Text(), L"hello ");
    session->Key(VK_HOME);
    session->Key('V', 0, MK_CONTROL);
    EXPECT_EQ(Text(), L"worldhello ");
    session->Key(VK_DELETE);
    // After the paste the caret sits after "world", so Delete removes the "h".
    EXPECT_EQ(Text(), L"worldello ");
    session->SetClipboardText(L"two\r\nlines");
    session->Key(VK_END);
    // Shift+Insert pastes "two\r\nlines" at the end, and a single line keeps only "two".
    session->Key(VK_INSERT, 0, MK_SHIFT);
    EXPECT_EQ(Text(), L"worldello two") << "a single line keeps the first line of a paste";
    session->Key('A', 0, MK_CONTROL);
    session->Key('X', 0, MK_CONTROL);
    EXPECT_EQ(Text(), L"");
    EXPECT_EQ(session->ClipboardText(), L"worldello two");
    const int before = changes;
    session->Key(VK_BACK);
    // The field is empty here, so Backspace must not notify.
    EXPECT_EQ(changes, before) << "nothing to delete is no change";
}

TEST_F(EditControlTest, MultiLineTextUsesCrLfAndEnterStartsALine)
{
    Make(ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL);
    Type(L"one");
    // Enter is sent as VK_RETURN carrying the '\r' character, which ES_WANTRETURN lets the control
    // keep.
    session->Key(VK_RETURN, L'\r');
    Type(L"two");
    EXPECT_EQ(Text(), L"one\r\ntwo");
    // This mixes a bare LF, a CRLF and a bare CR.
    edit.SetWindowText(L"a\nb\r\nc\rd");
    EXPECT_EQ(Text(), L"a\r\nb\r\nc\r\nd") << "every break comes back as CRLF";
    // In "a\r\nb\r\nc\r\nd", 'a' is 0, '\r' 1, '\n' 2, 'b' 3, '\r' 4 and '\n' 5, so [3, 6) is
    // "b\r\n".
    edit.SetSel(3, 6); // "b" and its line break, counted as two characters
    int start = 0;
    int end = 0;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 6);
    edit.ReplaceSel(L"");
    EXPECT_EQ(Text(), L"a\r\nc\r\nd");
    // ReplaceSel leaves the caret at 3, column 0 of the "c" line. Down moves it to column 0 of the
    // "d" line, so the "X" lands before 'd'.
    session->Key(VK_DOWN);
    Type(L"X");
    EXPECT_EQ(Text(), L"a\r\nc\r\nXd") << "Down keeps the column on the next line";
    EXPECT_EQ(edit.GetLineCount(), 3);
}

TEST_F(EditControlTest, ChangeNotificationsFollowTheWindowsRules)
{
    struct Case
    {
        DWORD style;
        int expected;
    };
    // Setting the text from code is expected to notify once on a single line and not at all on a
    // multi-line control.
    const Case cases[] = {{ES_AUTOHSCROLL, 1}, {ES_MULTILINE | ES_WANTRETURN, 0}};
    for (const Case& c : cases)
    {
        Make(c.style);
        edit.SetWindowText(L"set by code");
        EXPECT_EQ(changes, c.expected) << "style " << c.style;
        // Both windows go so that the next Make can create them again.
        edit.DestroyWindow();
        parent.DestroyWindow();
    }
}

TEST_F(EditControlTest, ReadOnlyFieldsSelectAndCopyButNeverChange)
{
    Make(ES_AUTOHSCROLL | ES_READONLY);
    edit.SetWindowText(L"fixed");
    // Reset because the single-line SetWindowText just above counts one change.
    changes = 0;
    Type(L"x");
    session->Key(VK_BACK);
    session->Key('A', 0, MK_CONTROL);
    session->Key('C', 0, MK_CONTROL);
    session->Key('X', 0, MK_CONTROL);
    session->Key('V', 0, MK_CONTROL);
    EXPECT_EQ(Text(), L"fixed");
    // Copy works and cut does not empty the field, so the clipboard still holds "fixed".
    EXPECT_EQ(session->ClipboardText(), L"fixed");
    EXPECT_EQ(changes, 0);
}

TEST_F(EditControlTest, MouseDragSelectsAndShiftClickExtends)
{
    Make(ES_AUTOHSCROLL);
    edit.SetWindowText(L"abcdefgh");
    // The points are 3 px and 190 px inside the 200-px-wide field, so the release lands past the
    // end of "abcdefgh".
    const POINT left = ScreenPoint(edit, 3, 10);
    const POINT right = ScreenPoint(edit, 190, 10);
    session->PressButton(left);
    session->MoveMouse(right);
    session->ReleaseButton(right);
    int start = -1;
    int end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 8);
    Type(L"Z");
    // The typed character replaces the whole dragged selection.
    EXPECT_EQ(Text(), L"Z");
}

TEST_F(EditControlTest, TheFieldScrollsToKeepTheCaretInView)
{
    struct Case
    {
        DWORD style;
        std::wstring typed; // "\r" is Enter
    };
    const Case cases[] = {
        {ES_AUTOHSCROLL, std::wstring(120, L'w')},
        {ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL, L"1\r2\r3\r4\r5\r6\r7\r8\r9"},
    };
    for (const Case& c : cases)
    {
        Make(c.style);
        for (wchar_t ch : c.typed)
        {
            // Enter goes as VK_RETURN with '\r', and any other character goes as a character
            // alone.
            session->Key(ch == L'\r' ? VK_RETURN : 0, ch);
        }
        // A click at the field's top-left corner lands on what is shown there now.
        session->Click(ScreenPoint(edit, 4, 4));
        int start = -1;
        int end = -1;
        edit.GetSel(start, end);
        // A start above 0 means what is shown at the corner is no longer position 0, so the field
        // has scrolled.
        EXPECT_GT(start, 0) << "style " << c.style << ": the start scrolled out of view";
        edit.DestroyWindow();
        parent.DestroyWindow();
    }
}

TEST_F(EditControlTest, PastingWithNothingOnTheClipboardKeepsTheSelection)
{
    Make(ES_AUTOHSCROLL);
    edit.SetWindowText(L"keep me");
    changes = 0;
    // The clipboard is empty, so the paste has nothing to put in place of the selection.
    session->SetClipboardText(L"");
    session->Key('A', 0, MK_CONTROL);
    session->Key('V', 0, MK_CONTROL);
    EXPECT_EQ(Text(), L"keep me") << "an empty paste deleted the selected text";
    EXPECT_EQ(changes, 0);
}

// A shortcut's modifier ends with its stroke: a character that arrives on its
// own afterwards (as a dialog's own WM_CHAR does) is typed, not taken for a
// Ctrl chord and dropped.
TEST_F(EditControlTest, AShortcutLeavesNoModifierHeldForTheNextCharacter)
{
    Make(ES_AUTOHSCROLL);
    session->Key('A', 0, MK_CONTROL);
    // The character goes straight to the control with no key stroke. Were Ctrl still held from
    // Ctrl+A, the 'B' would be taken as a chord.
    edit.SendMessage(WM_CHAR, L'B', 0);
    session->Key(VK_END, 0, MK_SHIFT);
    // Shift+End at the end selects nothing, so 'C' is appended after 'B'.
    edit.SendMessage(WM_CHAR, L'C', 0);
    EXPECT_EQ(Text(), L"BC");
}

// A click finds its place on a long line with a few measurements; measuring
// every prefix of a pasted 200 000 characters took hours.
TEST_F(EditControlTest, AClickOnAHugePastedLineFindsItsPlace)
{
    Make(ES_AUTOHSCROLL);
    // The first line is 200 000 characters, and only that line is expected to survive the paste.
    session->SetClipboardText(std::wstring(200000, L'x') + L"\r\nsecond line");
    session->Key('V', 0, MK_CONTROL);
    EXPECT_EQ(Text(), std::wstring(200000, L'x')) << "a single line keeps the first line";
    // Home brings the start of the line back into view, so the click 100 px in falls among the
    // first characters.
    session->Key(VK_HOME);
    session->Click(ScreenPoint(edit, 100, 10));
    int start = -1;
    int end = -1;
    edit.GetSel(start, end);
    EXPECT_GT(start, 0);
    EXPECT_LT(start, 100) << "the click is 100 px into the field";
    // A plain click leaves a caret, not a range.
    EXPECT_EQ(start, end);
}

TEST(EditTextModel, PositionsCountBreaksAsTwoOutside)
{
    // With true, breaks are held inside as a single '\n' and counted outside as CRLF. The model
    // built with false keeps its text exactly as given.
    EditTextModel model(true);
    model.SetText(L"ab\r\ncd");
    EXPECT_EQ(model.Inner(), L"ab\ncd");
    // Inner 3 is 'c' after "ab\n", and in "ab\r\nc" 'c' is at outer 4.
    EXPECT_EQ(model.ToOuter(3), 4u);
    EXPECT_EQ(model.ToInner(4), 3u);
    EXPECT_EQ(model.ToInner(3), 2u) << "a position inside CRLF falls before the break";
    // These bounds are inner positions: inner [1, 4) is "b\nc", and it comes back with the break
    // as CRLF.
    model.Select(1, 4);
    EXPECT_EQ(model.SelectedText(), L"b\r\nc");
    EditTextModel single(false);
    single.SetText(L"kept\nas given");
    EXPECT_EQ(single.Text(), L"kept\nas given");
}

} // namespace
