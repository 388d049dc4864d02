#include "platform/backend/wx/file_patterns.h"
#include "platform/mfc/common_dialogs.h"
#include "platform/win32/message_box.h"
#include "platform/win32/message_loop.h"
#include "tests/display/display_test_support.h"
#include "tests/support/temp_dir.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace brvl::backend;

namespace
{

TEST(FilePatterns, LettersMatchEitherCaseAndFiltersKeepTheirOrder)
{
    struct Case
    {
        std::wstring pattern;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"*.wav", L"*.[wW][aA][vV]"},
        {L"*.MP3", L"*.[mM][pP]3"},
        {L"*.wav;*.flac", L"*.[wW][aA][vV];*.[fF][lL][aA][cC]"},
        {L"*", L"*"},
        {L"take_?.aif", L"[tT][aA][kK][eE]_?.[aA][iI][fF]"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(wxui::CaseInsensitivePattern(c.pattern), c.expected);
    }
    FileDialogRequest request;
    EXPECT_EQ(wxui::WildcardOf(request), L"*") << "no filter shows every file";
    request.filters = {{L"Audio", L"*.wav;*.mp3"}, {L"A|B", L"*.prs"}};
    EXPECT_EQ(wxui::WildcardOf(request), L"Audio|*.[wW][aA][vV];*.[mM][pP]3|A/B|*.[pP][rR][sS]");

    // What the toolkit's save dialog appends to a bare name is taken off again.
    EXPECT_EQ(wxui::WithoutExpandedExtension(L"/x/mix.[wW][aA][vV]", request), L"/x/mix");
    EXPECT_EQ(wxui::WithoutExpandedExtension(L"/x/p.[pP][rR][sS]", request), L"/x/p");
    EXPECT_EQ(wxui::WithoutExpandedExtension(L"/x/mix.wav", request), L"/x/mix.wav");
    EXPECT_EQ(wxui::WithoutExpandedExtension(L"/x/mix.[mM][pP]3", request), L"/x/mix.[mM][pP]3")
        << "only the first pattern of a filter is appended";
}

// The native dialogs are answered with keys, as a user would.
class NativeDialogTest : public DisplayTest
{
protected:
    // Runs each of `steps` (xdotool commands, each its own run so that every
    // one reaches the display before the next) once a visible window titled
    // `title` is up, with the keyboard focus given to it (no window manager
    // does that here).
    void AnswerWhenShown(const std::string& title, const std::vector<std::string>& steps)
    {
        std::filesystem::remove(FoundMark());
        std::string script =
            "id=$(" + Xdotool("search --sync --onlyvisible --name '^" + title + "$' | head -n 1") +
            ") && touch '" + FoundMark().string() + "' && sleep 1 && " +
            Xdotool("windowfocus --sync $id");
        for (const std::string& step : steps)
        {
            script += " && sleep 0.3 && " + Xdotool(step);
        }
        m_answerer.emplace(script);
    }

    int Answered() { return m_answerer->Finish(); }

    // Whether the answerer has found its window.
    static bool AnswererFoundTheWindow() { return std::filesystem::exists(FoundMark()); }

private:
    static std::filesystem::path FoundMark() { return kDisplayOutput / "answerer_found"; }

    std::optional<BackgroundCommand> m_answerer;
};

TEST_F(NativeDialogTest, TheColourChooserOpensOnTheInitialColourAndReturnsItOnEnter)
{
    MakeFrame();
    const COLORREF initial = RGB(12, 200, 99);
    CColorDialog dialog(initial, CC_FULLOPEN, &frame);
    AnswerWhenShown(".*[Cc]olou?r.*", {"key Return"});
    const INT_PTR result = dialog.DoModal();
    EXPECT_EQ(Answered(), 0);
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(dialog.GetColor(), initial);
}

TEST_F(NativeDialogTest, TheOpenDialogStartsInTheInitialFolderAndReturnsTheTypedFile)
{
    MakeFrame();
    TempDir folder;
    WriteFileBytes(folder / "Take One.WAV", "RIFF");
    CFileDialog dialog(TRUE, L"wav", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                       L"Audio files (*.wav)|*.wav||", &frame);
    const std::wstring start = folder.Path().wstring();
    dialog.m_ofn.lpstrInitialDir = start.c_str();
    dialog.m_ofn.lpstrTitle = L"BRVL import";
    // Ctrl+L opens the chooser's location field; the name is relative to the folder shown.
    AnswerWhenShown("BRVL import", {"key ctrl+l", "type --delay 40 'Take One.WAV'", "key Return"});
    const INT_PTR result = dialog.DoModal();
    EXPECT_EQ(Answered(), 0);
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(std::wstring(dialog.GetPathName().GetString()), (folder / "Take One.WAV").wstring());
}

TEST_F(NativeDialogTest, ASaveDialogGivesABareNameTheDefaultExtensionAndAsksBeforeReplacing)
{
    MakeFrame();
    TempDir folder;
    WriteFileBytes(folder / "mix.wav", "RIFF");
    CFileDialog dialog(FALSE, L"wav", L"mix", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       L"Audio files (*.wav)|*.wav||", &frame);
    const std::wstring start = folder.Path().wstring();
    dialog.m_ofn.lpstrInitialDir = start.c_str();
    dialog.m_ofn.lpstrTitle = L"BRVL export";
    // Accept the suggested name, then answer the replace question with Yes.
    AnswerWhenShown("BRVL export", {"key Return"});
    BackgroundCommand replacer(Xdotool("search --sync --onlyvisible --name '^BRVL$' | head -n 1 | "
                                       "xargs -I{} xdotool windowfocus --sync {}") +
                               " && sleep 0.5 && " + Xdotool("key Return"));
    const INT_PTR result = dialog.DoModal();
    const int asked = replacer.Finish();
    EXPECT_EQ(Answered(), 0);
    EXPECT_EQ(asked, 0) << "no question before replacing the existing file";
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(std::wstring(dialog.GetPathName().GetString()), (folder / "mix.wav").wstring());
}

TEST_F(DisplayTest, TextPutOnTheSystemClipboardComesBack)
{
    const std::wstring text = L"Grüße aus BRVL ♪ 2";
    CurrentBackend().SetClipboardText(text);
    EXPECT_EQ(CurrentBackend().ClipboardText(), text);
}

// The owner goes while its native dialog is open (a handler run by the
// dialog's own pump destroys it): the dialog stays usable and returns.
TEST_F(NativeDialogTest, AnOwnerDestroyedWhileItsNativeDialogIsOpenLeavesTheDialogWorking)
{
    struct Case
    {
        const char* title;
        std::function<bool()> run; // true when answered with OK
    };
    const Case cases[] = {
        {"BRVL gone",
         [this] {
             return ::MessageBoxW(frame.GetSafeHwnd(), L"Owner goes.", L"BRVL gone", MB_OK) == IDOK;
         }},
        {".*[Cc]olou?r.*",
         [this]
         {
             CColorDialog dialog(RGB(1, 2, 3), CC_FULLOPEN, &frame);
             return dialog.DoModal() == IDOK;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        MakeFrame();
        frame.On(WM_APP + 4,
                 [this](WPARAM, LPARAM) -> std::optional<LRESULT>
                 {
                     frame.DestroyWindow();
                     return 0;
                 });
        const HWND hwnd = frame.GetSafeHwnd();
        AnswerWhenShown(c.title, {"key Return"});
        std::thread destroyer(
            [hwnd]
            {
                // Once the answerer has found the dialog: a window going while
                // xdotool walks the tree fails its search.
                WaitUntil(AnswererFoundTheWindow);
                ::PostMessageW(hwnd, WM_APP + 4, 0, 0);
            });
        const bool ok = c.run();
        destroyer.join();
        EXPECT_EQ(Answered(), 0);
        EXPECT_TRUE(ok);
        EXPECT_FALSE(::IsWindow(hwnd)) << "the owner was not destroyed meanwhile";
        DispatchFor(std::chrono::milliseconds(100)); // the native windows go
    }
}

// A request to end the process (a signal) comes while a native dialog opened
// from a handler is shown: the dialog ends as cancelled at once, as a box
// does, and the close reaches the frame once that handler has returned. The
// toolkit lists none of its choosers as a window of its own.
TEST_F(NativeDialogTest, ACloseRequestCancelsAShownNativeDialogAndClosesAfterItsHandler)
{
    constexpr UINT kRunDialog = WM_APP + 2;
    constexpr UINT kShowBoxOver = WM_APP + 5;
    struct Case
    {
        const char* title; // of the dialog, as xdotool matches it
        std::function<INT_PTR(CWnd&)> run;
        bool boxOver; // a box opened over the dialog is what the close meets
    };
    const auto open = [](CWnd& owner)
    {
        CFileDialog dialog(TRUE, L"wav", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                           L"Audio files (*.wav)|*.wav||", &owner);
        dialog.m_ofn.lpstrTitle = L"BRVL open";
        return dialog.DoModal();
    };
    const Case cases[] = {
        {"BRVL open", open, false},
        {"BRVL save",
         [](CWnd& owner)
         {
             CFileDialog dialog(FALSE, L"wav", L"mix", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                                L"Audio files (*.wav)|*.wav||", &owner);
             dialog.m_ofn.lpstrTitle = L"BRVL save";
             return dialog.DoModal();
         },
         false},
        {".*[Cc]olou?r.*",
         [](CWnd& owner)
         {
             CColorDialog dialog(RGB(1, 2, 3), CC_FULLOPEN, &owner);
             return dialog.DoModal();
         },
         false},
        {"BRVL open", open, true},
    };
    MakeFrame();
    const HWND hwnd = frame.GetSafeHwnd();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.title) + (c.boxOver ? " under a box" : ""));
        std::vector<std::string> order;
        std::atomic<bool> handlerReturned{false};
        INT_PTR result = -1;
        int boxAnswer = -1;
        frame.On(kRunDialog,
                 [&](WPARAM, LPARAM) -> std::optional<LRESULT>
                 {
                     result = c.run(frame);
                     order.emplace_back("handler returned");
                     handlerReturned = true;
                     return 0;
                 });
        frame.On(kShowBoxOver,
                 [&](WPARAM, LPARAM) -> std::optional<LRESULT>
                 {
                     boxAnswer = ::MessageBoxW(hwnd, L"Keep going?", L"BRVL over", MB_OKCANCEL);
                     return 0;
                 });
        frame.On(WM_CLOSE,
                 [&](WPARAM, LPARAM) -> std::optional<LRESULT>
                 {
                     order.emplace_back("close");
                     return 0;
                 });
        std::atomic<int> found{-1};
        std::atomic<bool> leftOpen{false};
        std::thread requester(
            [&]
            {
                const auto waitFor = [](const std::string& title)
                {
                    return std::system(
                        Xdotool("search --sync --onlyvisible --name '^" + title + "$' >/dev/null")
                            .c_str());
                };
                found = waitFor(c.title);
                if (c.boxOver && found == 0)
                {
                    // Dispatched by the dialog's own pump, as a worker's post is.
                    ::PostMessageW(hwnd, kShowBoxOver, 0, 0);
                    found = waitFor("BRVL over");
                }
                brvl::win32::PostCloseRequest(hwnd);
                // What the request left open is cancelled by hand, so that a
                // failing test ends.
                if (!WaitUntil([&] { return handlerReturned.load(); }, std::chrono::seconds(10)))
                {
                    leftOpen = true;
                    for (const std::string title : {"BRVL over", c.title, c.title})
                    {
                        std::system(Xdotool("search --onlyvisible --name '^" + title +
                                            "$' windowfocus --sync key Escape")
                                        .c_str());
                    }
                }
            });
        ::PostMessageW(hwnd, kRunDialog, 0, 0);
        const bool closed = DispatchUntil([&] { return order.size() >= 2; });
        requester.join();
        EXPECT_TRUE(closed) << "the close never came";
        EXPECT_EQ(found, 0);
        EXPECT_FALSE(leftOpen) << "the close request left the dialog open";
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(boxAnswer, c.boxOver ? IDCANCEL : -1);
        EXPECT_EQ(order, (std::vector<std::string>{"handler returned", "close"}));
        EXPECT_TRUE(::IsWindowEnabled(hwnd));
        DispatchFor(std::chrono::milliseconds(100)); // the native windows go
    }
}

} // namespace
