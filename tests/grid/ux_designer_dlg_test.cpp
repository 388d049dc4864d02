// The UX designer, modeless over a test owner: its fields typed through the
// edits, the palette's and grid's messages, and its files answered by the
// test responder, with the settings, temporary and executable folders moved
// into a temporary folder.

#include "grid/designer_test_dlg.h"
#include "grid/ux_designer_dlg.h"

#include "base/unicode_text.h"
#include "platform/mfc/win_app.h"
#include "platform/win32/shell_folders.h"
#include "platform/win32/window_picture.h"
#include "tests/platform/test_windows.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"
#include "tests/support/write_failure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using brvl::backend::ModalAnswer;
using brvl::backend::ModalKind;
using brvl::backend::ModalRequest;

// The view's rule for its one designer: a live window is shown again,
// otherwise a new designer replaces the old object.
struct DesignerOwner
{
    // The window handed to each new designer as its parent; it must be set, as SetUp does, before
    // the first OnUxDesigner.
    CWnd* view = nullptr;
    // Owns the designer object, which outlives its window: after Close the object stays here until
    // the next OnUxDesigner replaces it or the fixture resets it.
    std::unique_ptr<CUXDesignerDlg> dialog;

    void OnUxDesigner()
    {
        // A destroyed designer's GetSafeHwnd is null, as the close test checks, and IsWindow of
        // that is false, so a closed designer falls through to a new object rather than being
        // shown again.
        if (dialog && ::IsWindow(dialog->GetSafeHwnd()))
        {
            dialog->ShowWindow(SW_SHOW);
            dialog->SetForegroundWindow();
            return;
        }
        // Assigning the new object destroys the previous one, whose window is already gone by this
        // point.
        dialog = std::make_unique<CUXDesignerDlg>(view);
        // If the window cannot be created the object is dropped, so dialog stays null and Open's
        // EXPECT_NE reports it.
        if (!dialog->Create(CUXDesignerDlg::kTemplateId, view))
        {
            dialog.reset();
            return;
        }
        dialog->ShowWindow(SW_SHOW);
    }
};

// Each test gets a fresh folder tree, a module folder inside it and a responder that answers every
// modal request, so nothing waits on a user.
class UXDesignerTest : public WindowTest
{
protected:
    UXDesignerTest()
    {
        // The environment members are initialised before this body runs and already point at these
        // folders; creating them here means they exist before the designer first uses them.
        fs::create_directories(root / "config");
        fs::create_directories(root / "tmp");
        fs::create_directories(root / "bin");
        // The designer's plugins folder is derived from this module folder, which is why the file
        // tests expect bin/plugins under the temporary root.
        brvl::win32::SetModuleFolderForTests(root / "bin");
        // GetProfileInt and WriteProfileInt on this app read and write the stored window size that
        // the size test checks.
        app.SetRegistryKey(L"Quorvant\\BRVL");
        // Message boxes are recorded and answered OK. File dialogs take the front of the answers
        // queue, first in, first out, or go unanswered, which the designer treats as a cancel.
        // Dialogs are recorded and handed to onDialog while they are still up.
        session->SetResponder(
            [this](const ModalRequest& request)
            {
                if (request.kind == ModalKind::Message)
                {
                    boxTexts.push_back(request.text);
                    return ModalAnswer::With(IDOK);
                }
                // The file details are checked before they are dereferenced, so a file dialog
                // request without them falls through to Unanswered.
                if (request.kind == ModalKind::FileDialog && request.file)
                {
                    fileRequests.push_back(*request.file);
                    if (!answers.empty())
                    {
                        // The path is copied before pop_front, because a reference to the front
                        // element would no longer be valid once it is removed.
                        const std::wstring path = answers.front();
                        answers.pop_front();
                        return ModalAnswer::WithPath(path);
                    }
                    return ModalAnswer::Unanswered();
                }
                if (request.kind == ModalKind::Dialog)
                {
                    // onDialog runs while the modal dialog is still open, so it can inspect the
                    // live window; the request is then left unanswered.
                    modalDialogs.push_back(request.window);
                    if (onDialog)
                    {
                        onDialog(request.window);
                    }
                }
                return ModalAnswer::Unanswered();
            });
    }

    // Resetting the designer first destroys its window before the module folder override is
    // cleared, so later tests do not start with a folder inside a removed temporary tree.
    ~UXDesignerTest() override
    {
        owner.dialog.reset();
        brvl::win32::SetModuleFolderForTests({});
    }

    void SetUp() override
    {
        // ASSERT inside SetUp stops the test before any Open if the parent view cannot be made.
        ASSERT_TRUE(view.CreateTopLevel(CRect(0, 0, 1400, 1000)));
        owner.view = &view;
    }

    // gtest's ASSERT macros need a void function, so this helper returning a reference can only
    // EXPECT that the designer exists.
    CUXDesignerDlg& Open()
    {
        owner.OnUxDesigner();
        EXPECT_NE(owner.dialog, nullptr);
        Settle();
        return *owner.dialog;
    }

    CUXDesignerDlg& Designer() { return *owner.dialog; }

    // SetDlgItemText replaces the whole text at once, so the edit reports one change per call;
    // tests that need single keystrokes use session->Key instead.
    void Type(int id, const wchar_t* text) { Designer().SetDlgItemText(id, text); }

    CString Field(int id)
    {
        CString text;
        Designer().GetDlgItemText(id, text);
        return text;
    }

    // Sends BN_CLICKED straight to the designer, skipping mouse and focus; this also reaches a
    // button that lies outside the visible client area.
    void Press(int id)
    {
        Designer().SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                               reinterpret_cast<LPARAM>(Designer().GetDlgItem(id)->GetSafeHwnd()));
    }

    // A real click at the control's centre. Check boxes need this, because a WM_COMMAND sent to
    // the parent does not toggle the box's own check state.
    void ClickControl(int id)
    {
        CWnd* control = Designer().GetDlgItem(id);
        CRect rect;
        control->GetClientRect(&rect);
        session->Click(ScreenPoint(*control, rect.Width() / 2, rect.Height() / 2));
    }

    LRESULT Tell(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return Designer().SendMessage(message, wParam, lParam);
    }

    // MAKELPARAM keeps only the low 16 bits of each coordinate, so a negative x such as -5 arrives
    // as 0xFFFB and is seen as negative only if the receiver reads it back as signed.
    static LPARAM Packed(POINT screen) { return MAKELPARAM(screen.x, screen.y); }

    // Reads the grid's layout member directly, so checks see exactly what the grid draws.
    const DesignerLayout& Layout() { return Designer().grid.layout; }

    CSize WindowSize()
    {
        CRect rect;
        Designer().GetWindowRect(&rect);
        return rect.Size();
    }

    // temp is declared first because root is initialised from it and both environment members are
    // initialised from root; members initialise in declaration order.
    TempDir temp;
    fs::path root = temp.Path();
    ScopedEnvironment config{"XDG_CONFIG_HOME", (root / "config").string()};
    ScopedEnvironment tmpdir{"TMPDIR", (root / "tmp").string()};
    CWinApp app;
    RecordingWnd view{"view", log};
    DesignerOwner owner;

    // Every message box text, in the order shown; most tests expect it to be empty or to hold one
    // exact text.
    std::vector<std::wstring> boxTexts;
    std::vector<brvl::backend::FileDialogRequest> fileRequests;
    // One path is consumed for each file dialog; an empty queue means the dialog is cancelled.
    std::deque<std::wstring> answers;
    std::vector<HWND> modalDialogs;
    // Left empty except in the test that runs the test dialog.
    std::function<void(HWND)> onDialog;
};

// ---------------------------------------------------------------- fields

TEST_F(UXDesignerTest, OpensWithTheSampleLayoutAndItsFields)
{
    CUXDesignerDlg& dialog = Open();
    EXPECT_TRUE(dialog.IsWindowVisible());
    // Fresh designer: plugin id "designer.sample", cell size 40, padding 2, a fourth value of 1
    // and no items.
    EXPECT_EQ(Layout(), (DesignerLayout{"designer.sample", 40, 2, 1, {}}));
    EXPECT_EQ(Field(1004), CString(L"designer.sample"));
    EXPECT_EQ(Field(1011), CString(L"40"));
    EXPECT_EQ(Field(1012), CString(L"2"));
    // The catalogue and the palette both hold 31 entries, so 31 is also the first palette index
    // that the messages test treats as invalid.
    EXPECT_EQ(dialog.catalogue.size(), 31u);
    EXPECT_EQ(dialog.palette.GetState().entries.size(), 31u);
    EXPECT_EQ(dialog.palette.GetDlgCtrlID(), 20481);
    EXPECT_EQ(dialog.grid.GetDlgCtrlID(), 20482);
    EXPECT_EQ(dialog.colourWells.GetCurrentColor(), COLORREF(0x5284E5));
    // These controls exist in the template but are never shown.
    EXPECT_FALSE(dialog.GetDlgItem(1001)->IsWindowVisible());
    EXPECT_FALSE(dialog.GetDlgItem(1002)->IsWindowVisible());
    EXPECT_FALSE(dialog.GetDlgItem(1010)->IsWindowVisible());
    EXPECT_TRUE(boxTexts.empty());
}

TEST_F(UXDesignerTest, PaddingFollowsEachKeystrokeAndRefusesWhatIsNotAnInteger)
{
    CUXDesignerDlg& dialog = Open();
    struct Case
    {
        const wchar_t* text;
        int padding; // what the grid uses afterwards
        bool refused;
    };
    // Cases run in order, so a refused case expects the padding of the last accepted one. "-3" is
    // accepted and held to 0; "" after "5" keeps 5; "99999999999" does not fit an int and keeps
    // the 0 left by "0"; " 7 " is read as 7 despite its spaces.
    const Case cases[] = {
        {L"-3", 0, false},         {L"5", 5, false},   {L"", 5, true},
        {L"-", 5, true},           {L"abc", 5, true},  {L"0", 0, false},
        {L"99999999999", 0, true}, {L" 7 ", 7, false},
    };
    for (const Case& c : cases)
    {
        boxTexts.clear();
        // Pending messages are pumped first so that the grid's update region, checked below, comes
        // from this case's change alone.
        PumpPendingMessages();
        Type(1012, c.text);
        EXPECT_EQ(Layout().padding, c.padding) << c.text;
        EXPECT_EQ(Field(1012), CString(c.text)) << "the field keeps what was typed";
        EXPECT_EQ(boxTexts, c.refused ? std::vector<std::wstring>{L"Enter an integer."}
                                      : std::vector<std::wstring>{})
            << c.text;
        if (!c.refused)
        {
            // A non-empty update region shows that an accepted padding made the grid repaint.
            EXPECT_TRUE(::GetUpdateRect(dialog.grid.GetSafeHwnd(), nullptr, FALSE)) << c.text;
        }
    }
    // Typed: "-" on the way to "-3" is refused for that keystroke.
    Type(1012, L"6");
    // What follows types real keys into the field, which still holds "6".
    boxTexts.clear();
    // Focusing an edit through the dialog selects its whole text, so the "-" typed next replaces
    // "6" and leaves the refused text "-".
    dialog.GotoDlgCtrl(dialog.GetDlgItem(1012));
    constexpr UINT kMinusKey = 0xBD; // the main keyboard's "-"
    session->Key(kMinusKey, L'-');
    EXPECT_EQ(boxTexts, std::vector<std::wstring>{L"Enter an integer."});
    EXPECT_EQ(Layout().padding, 6);
    // The caret is put after the "-", so the key "3" makes "-3", which is accepted and held to 0,
    // with no second box.
    dialog.GotoDlgCtrl(dialog.GetDlgItem(1012));
    ::SendMessageW(dialog.GetDlgItem(1012)->GetSafeHwnd(), EM_SETSEL, 1, 1);
    session->Key('3', L'3');
    EXPECT_EQ(Field(1012), CString(L"-3"));
    EXPECT_EQ(Layout().padding, 0);
    EXPECT_EQ(boxTexts.size(), 1u);

    // A refused padding is told once, when it is typed; edits of the other
    // fields are read on their own and kept, and the padding stays as it was.
    Tell(WMU_PALETTE_ADD, 0, 0);
    // An item is now selected, so the item fields below have something to write into.
    boxTexts.clear();
    // "x" is refused and reported once; the fields edited next must not report it again.
    Type(1012, L"x");
    EXPECT_EQ(boxTexts, std::vector<std::wstring>{L"Enter an integer."});
    Type(1015, L"new label");
    Type(1009, L"new tip");
    Type(1008, L"stage2.strength");
    EXPECT_EQ(boxTexts.size(), 1u) << "no report of the padding for other fields";
    // The item added by the palette is selected, so the item fields write into items[0].
    EXPECT_EQ(dialog.grid.layout.items[0].label, "new label");
    EXPECT_EQ(dialog.grid.layout.items[0].toolTip, "new tip");
    EXPECT_EQ(dialog.grid.layout.items[0].parameterId, "stage2.strength");
    EXPECT_EQ(Field(1015), CString(L"new label"));
    EXPECT_EQ(Field(1012), CString(L"x")) << "the refused text stays for the user to mend";
    EXPECT_EQ(Layout().padding, 0);
}

TEST_F(UXDesignerTest, CellSizeIsShownOnlyAndPluginIdIsTakenAsTyped)
{
    CUXDesignerDlg& dialog = Open();
    // The cell size field is read-only to the user, but text set into it is still read: a typed 0
    // gives 80, while 24 is taken as it is.
    EXPECT_TRUE(dialog.GetDlgItem(1011)->GetStyle() & ES_READONLY);
    Type(1011, L"0");
    EXPECT_EQ(Layout().cellSize, 80);
    Type(1011, L"24");
    EXPECT_EQ(Layout().cellSize, 24);
    // Plugin ids are taken as typed, including a slash, non-ASCII text and the empty text; the
    // layout stores them as UTF-8, so they are compared after converting back.
    for (const wchar_t* id : {L"my.page", L"a/b", L"f\u00fcr \u00e9t\u00e9", L""})
    {
        Type(1004, id);
        EXPECT_EQ(Utf8ToWide(Layout().pluginId), id);
    }
}

TEST_F(UXDesignerTest, ItemFieldsWriteTheSelectedItemAndFollowTheSelection)
{
    CUXDesignerDlg& dialog = Open();
    // Palette indices 0 and 1; each added item becomes the selection, so the second item (id 2,
    // parameter ITEM_2) is the one selected.
    Tell(WMU_PALETTE_ADD, 0, 0);
    Tell(WMU_PALETTE_ADD, 1, 0);
    ASSERT_EQ(Layout().items.size(), 2u);
    EXPECT_EQ(dialog.grid.selectedId, 2);
    EXPECT_EQ(Field(1008), CString(L"ITEM_2"));

    Type(1008, L"GAIN");
    Type(1015, L"Gain \u00b1");
    Type(1009, L"tip\r\nline");
    // The multi-line tool tip reports only what is typed into it.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(1009, EN_CHANGE),
                       reinterpret_cast<LPARAM>(dialog.GetDlgItem(1009)->GetSafeHwnd()));
    // The label is stored as UTF-8, so the one character ± takes two bytes.
    const DesignerItem& second = Layout().items[1];
    EXPECT_EQ(second.parameterId, "GAIN");
    EXPECT_EQ(second.label, "Gain \xc2\xb1");
    EXPECT_EQ(second.toolTip, "tip\r\nline");

    // A picked colour goes to the selected item and is also shown in the colour wells.
    Tell(WMU_COLOR_WELL_PICKED, 0x123456, 0);
    EXPECT_EQ(Layout().items[1].accentColor, COLORREF(0x123456));
    EXPECT_EQ(dialog.colourWells.GetCurrentColor(), COLORREF(0x123456));

    // Selecting the first item in the grid shows its fields.
    const RECT first = CDesignerGridWnd::GeometryOf(Layout()).ItemRect(Layout().items[0]);
    // A real click 5 px inside the first item's rect selects it through the grid's own mouse
    // handling, and the fields follow.
    session->Click(ScreenPoint(dialog.grid, first.left + 5, first.top + 5));
    EXPECT_EQ(dialog.grid.selectedId, 1);
    EXPECT_EQ(Field(1008), CString(L"ITEM_1"));
    EXPECT_EQ(dialog.colourWells.GetCurrentColor(), Layout().items[0].accentColor);
    // Nothing selected: empty fields and the default colour.
    dialog.grid.selectedId = -1;
    // After clearing the selection by hand, the selection message empties the fields without
    // changing any item.
    Tell(WMU_DESIGNER_SELECTION, WPARAM(-1), 0);
    EXPECT_EQ(Field(1008), CString());
    EXPECT_EQ(dialog.colourWells.GetCurrentColor(), COLORREF(0x5284E5));
    EXPECT_EQ(Layout().items[1].parameterId, "GAIN");
}

TEST_F(UXDesignerTest, DrawBorderWithNothingSelectedChangesOnlyLaterItems)
{
    CUXDesignerDlg& dialog = Open();
    Tell(WMU_PALETTE_ADD, 0, 0);
    // A newly added item has no border by default.
    ASSERT_FALSE(Layout().items[0].drawBorder);
    dialog.grid.selectedId = -1;
    Tell(WMU_DESIGNER_SELECTION, WPARAM(-1), 0);
    // With nothing selected the check box changes only the setting for new items, held as an int
    // (1 when checked).
    ClickControl(1005);
    EXPECT_EQ(dialog.newItemDrawBorder, 1);
    EXPECT_FALSE(Layout().items[0].drawBorder);
    // The next item added takes the new-item settings: a border, and no background.
    Tell(WMU_PALETTE_ADD, 0, 0);
    EXPECT_TRUE(Layout().items[1].drawBorder);
    EXPECT_FALSE(Layout().items[1].drawBackground);
    EXPECT_EQ(::SendMessageW(dialog.GetDlgItem(1005)->GetSafeHwnd(), BM_GETCHECK, 0, 0),
              BST_CHECKED);

    // With an item selected a check box sets both the item and later items.
    ClickControl(1006);
    // The selected item (the second one) changes, the first does not, and the third item added
    // next also takes the setting.
    EXPECT_TRUE(Layout().items[1].drawBackground);
    EXPECT_FALSE(Layout().items[0].drawBackground);
    Tell(WMU_PALETTE_ADD, 0, 0);
    EXPECT_TRUE(Layout().items[2].drawBackground);
}

TEST_F(UXDesignerTest, PasteBeforeAnyCopyEmptiesTheTextsAndCopyCarriesThemOver)
{
    Open();
    Tell(WMU_PALETTE_ADD, 0, 0);
    Type(1015, L"Drive");
    ASSERT_EQ(Layout().items[0].label, "Drive");
    // Paste before any copy writes empty texts over the selected item's parameter id, label and
    // tool tip.
    Press(1022);
    EXPECT_EQ(Layout().items[0].parameterId, "");
    EXPECT_EQ(Layout().items[0].label, "");
    EXPECT_EQ(Layout().items[0].toolTip, "");
    EXPECT_EQ(Field(1008), CString());

    Type(1008, L"DRIVE");
    Type(1015, L"Drive");
    // Copy takes the selected item's texts; the item added from palette index 2 becomes selected,
    // and paste writes those texts into it.
    Press(1021);
    Tell(WMU_PALETTE_ADD, 2, 0);
    ASSERT_EQ(Field(1008), CString(L"ITEM_2"));
    Press(1022);
    EXPECT_EQ(Layout().items[1].parameterId, "DRIVE");
    EXPECT_EQ(Layout().items[1].label, "Drive");
    EXPECT_EQ(Field(1015), CString(L"Drive"));
}

// ---------------------------------------------------------------- life

TEST_F(UXDesignerTest, EnterKeepsItEscapeHidesItAndCloseDestroysOnlyTheWindow)
{
    CUXDesignerDlg& dialog = Open();
    Tell(WMU_PALETTE_ADD, 0, 0);
    dialog.GotoDlgCtrl(dialog.GetDlgItem(1012));
    // Enter in an edit leaves the designer open.
    session->Key(VK_RETURN);
    EXPECT_TRUE(dialog.IsWindowVisible());
    // Escape only hides the window; it stays alive for the owner to show again.
    session->Key(VK_ESCAPE);
    EXPECT_TRUE(::IsWindow(dialog.GetSafeHwnd()));
    EXPECT_FALSE(dialog.IsWindowVisible());

    // A second open shows the same live designer with its items.
    owner.OnUxDesigner();
    // The owner shows the same live object again, with its item still there.
    EXPECT_EQ(owner.dialog.get(), &dialog);
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(Layout().items.size(), 1u);

    // The Close button destroys the window; the object stays with the owner until the next open.
    ClickControl(1023);
    EXPECT_FALSE(::IsWindow(dialog.GetSafeHwnd()));
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    EXPECT_EQ(owner.dialog.get(), &dialog) << "the object stays with its owner";

    // The window is gone, so the owner builds a new designer with an empty layout.
    owner.OnUxDesigner();
    ASSERT_TRUE(::IsWindow(Designer().GetSafeHwnd()));
    EXPECT_TRUE(Layout().items.empty()) << "a new designer";
    EXPECT_TRUE(boxTexts.empty());
}

TEST_F(UXDesignerTest, TheStoredSizeIsRestoredWhenBothAreAboveZero)
{
    // The first open has no stored size, so it shows the template's size; destroying the window
    // stores that size.
    const CSize templateSize = [&]
    {
        Open();
        const CSize size = WindowSize();
        Designer().DestroyWindow();
        return size;
    }();
    // Closing stored the size it had.
    EXPECT_EQ(int(app.GetProfileInt(L"UXDesigner", L"Width", -1)), templateSize.cx);
    EXPECT_EQ(int(app.GetProfileInt(L"UXDesigner", L"Height", -1)), templateSize.cy);

    struct Case
    {
        int width, height;
        CSize expected;
    };
    // A stored size is used only when both width and height are above zero: 900 x 700 and 3000 x
    // 2000 are taken, while a zero, -1 or negative value in either gives the template size.
    const Case cases[] = {
        {900, 700, CSize(900, 700)}, {0, 700, templateSize},          {900, -1, templateSize},
        {-900, -700, templateSize},  {3000, 2000, CSize(3000, 2000)},
    };
    for (const Case& c : cases)
    {
        app.WriteProfileInt(L"UXDesigner", L"Width", c.width);
        app.WriteProfileInt(L"UXDesigner", L"Height", c.height);
        // Each round opens a new designer, because the previous round closed its window.
        Open();
        EXPECT_EQ(WindowSize(), c.expected) << c.width << " x " << c.height;
        // The children follow the new size: the grid keeps its right margin.
        CRect client;
        Designer().GetClientRect(&client);
        CRect grid;
        Designer().grid.GetWindowRect(&grid);
        Designer().ScreenToClient(&grid);
        // The grid keeps its distance from the client's right and bottom edges, compared with the
        // entry at index 1 of the rects recorded at creation.
        EXPECT_EQ(client.Width() - grid.right,
                  Designer().initialClientSize.cx - Designer().initialChildRects[1].right);
        EXPECT_EQ(client.Height() - grid.bottom,
                  Designer().initialClientSize.cy - Designer().initialChildRects[1].bottom);
        // The buttons keep their place: at 900 px "Close" is cut off.
        Press(1023);
        // Press reaches the Close button even when it lies outside the window, which a click at
        // its place could not.
        ASSERT_FALSE(::IsWindow(Designer().GetSafeHwnd())) << c.width;
    }
    // Closing stores the size the window has then.
    Open();
    // After a resize, Close stores the window's current size, not the size it opened with.
    Designer().SetWindowPos(nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER);
    Press(1023);
    EXPECT_EQ(int(app.GetProfileInt(L"UXDesigner", L"Width", -1)), 900);
    EXPECT_EQ(int(app.GetProfileInt(L"UXDesigner", L"Height", -1)), 700);
}

// ---------------------------------------------------------------- designer messages

TEST_F(UXDesignerTest, PaletteMessagesAddPreviewAndDropOnlyForValidIndexes)
{
    CUXDesignerDlg& dialog = Open();
    // -1 wraps to the largest WPARAM, 31 is the catalogue's size and 1000 is far above it; each
    // message returns 0 and adds nothing.
    for (const WPARAM bad : {WPARAM(-1), WPARAM(31), WPARAM(1000)})
    {
        EXPECT_EQ(Tell(WMU_PALETTE_ADD, bad, 0), 0);
        EXPECT_EQ(Tell(WMU_PALETTE_SELECT, bad, 0), 0);
    }
    EXPECT_TRUE(Layout().items.empty());

    // Grid client point (100, 100) in screen coordinates, the form in which the drag messages
    // carry points.
    const POINT inside = ScreenPoint(dialog.grid, 100, 100);
    Tell(WMU_PALETTE_DRAG, 3, Packed(inside));
    EXPECT_TRUE(dialog.grid.dropPreviewVisible);
    // An LPARAM of -1 instead of a point hides the drop preview.
    Tell(WMU_PALETTE_DRAG, 3, LPARAM(-1));
    EXPECT_FALSE(dialog.grid.dropPreviewVisible);
    for (const WPARAM bad : {WPARAM(-1), WPARAM(31), WPARAM(1000)})
    {
        Tell(WMU_PALETTE_DRAG, 3, Packed(inside));
        ASSERT_TRUE(dialog.grid.dropPreviewVisible);
        // Each round shows the preview again first, so both the invalid drag and the invalid drop
        // are seen to hide it.
        Tell(WMU_PALETTE_DRAG, bad, Packed(inside));
        EXPECT_FALSE(dialog.grid.dropPreviewVisible);
        Tell(WMU_PALETTE_DRAG, 3, Packed(inside));
        Tell(WMU_PALETTE_DROP, bad, Packed(inside));
        EXPECT_FALSE(dialog.grid.dropPreviewVisible);
        EXPECT_TRUE(Layout().items.empty());
    }

    // A drop in the grid adds the item in the cell under the point and shows it.
    const CDesignerGridWnd::Geometry geometry = CDesignerGridWnd::GeometryOf(Layout());
    // The cell at column 2, row 1; the point 3 px inside its top-left corner lies in that cell, so
    // the item lands at gridX 2 and gridY 1.
    const RECT cell = geometry.CellRect(2, 1, 1, 1);
    // A drag comes before the drop, as in a real drag, so the drop is also seen to hide the
    // preview.
    Tell(WMU_PALETTE_DRAG, 0, Packed(ScreenPoint(dialog.grid, cell.left + 3, cell.top + 3)));
    Tell(WMU_PALETTE_DROP, 0, Packed(ScreenPoint(dialog.grid, cell.left + 3, cell.top + 3)));
    ASSERT_EQ(Layout().items.size(), 1u);
    EXPECT_EQ(Layout().items[0].gridX, 2);
    EXPECT_EQ(Layout().items[0].gridY, 1);
    EXPECT_FALSE(dialog.grid.dropPreviewVisible);
    EXPECT_EQ(Field(1008), CString(L"ITEM_1"));

    // A drop outside the grid (left of it, a negative packed x included) adds
    // nothing, hides the preview and refreshes the fields.
    dialog.grid.selectedId = -1;
    // One point 40 px left of the grid, and the screen point (-5, -5), which packs to 0xFFFB in
    // each half and must still be read as outside.
    for (const POINT outside : {ScreenPoint(dialog.grid, -40, 10), POINT{-5, -5}})
    {
        Tell(WMU_PALETTE_DRAG, 0, Packed(inside));
        Tell(WMU_PALETTE_DROP, 0, Packed(outside));
        // No item is added, and the fields are refreshed to the cleared selection, so they come up
        // empty.
        EXPECT_EQ(Layout().items.size(), 1u);
        EXPECT_FALSE(dialog.grid.dropPreviewVisible);
        EXPECT_EQ(Field(1008), CString());
    }
}

// ---------------------------------------------------------------- files

TEST_F(UXDesignerTest, ExportOffersThePluginIdAndWritesAFileThatLoadsBackEqual)
{
    CUXDesignerDlg& dialog = Open();
    // Palette indices 0 and 5; the second item is selected and takes the non-ASCII label.
    Tell(WMU_PALETTE_ADD, 0, 0);
    Tell(WMU_PALETTE_ADD, 5, 0);
    Type(1015, L"\u00e9l\u00e9ment");
    // The answers queue is empty, so this save dialog is cancelled.
    Press(1000); // cancelled: nothing written
    ASSERT_EQ(fileRequests.size(), 1u);
    const brvl::backend::FileDialogRequest& offered = fileRequests[0];
    EXPECT_FALSE(offered.open);
    // The offered name is the plugin id followed by ".json".
    EXPECT_EQ(offered.fileName, L"designer.sample.json");
    EXPECT_EQ(offered.defaultExtension, L"json");
    EXPECT_EQ(offered.initialFolder, (root / "bin" / "plugins").wstring());
    // The designer creates bin/plugins under the module folder before offering it, but a cancel
    // writes nothing into it.
    EXPECT_TRUE(fs::is_directory(root / "bin" / "plugins"));
    EXPECT_EQ(offered.flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT),
              DWORD(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
    ASSERT_EQ(offered.filters.size(), 1u);
    EXPECT_EQ(offered.filters[0].first, L"JSON Files (*.json)");
    EXPECT_EQ(offered.filters[0].second, L"*.json");
    EXPECT_TRUE(fs::is_empty(root / "bin" / "plugins"));

    const fs::path path = root / "bin" / "plugins" / "out.json";
    // The next save dialog is answered with this path, so the layout is written there.
    answers.push_back(path.wstring());
    Press(1000);
    DesignerLayout back;
    ASSERT_TRUE(DesignerLayout::Load(path.wstring(), back));
    // The written file loads back equal to the grid's layout, non-ASCII label included.
    EXPECT_EQ(back, Layout());
    EXPECT_EQ(back.items[1].label, "\xc3\xa9l\xc3\xa9ment");

    // An empty plugin id offers a default file name; "a/b" is used as it stands, slash and all.
    Type(1004, L"");
    Press(1000);
    EXPECT_EQ(fileRequests.back().fileName, L"designer_layout.json");
    Type(1004, L"a/b");
    Press(1000);
    EXPECT_EQ(fileRequests.back().fileName, L"a/b.json");
    EXPECT_TRUE(boxTexts.empty());
    (void)dialog;
}

TEST_F(UXDesignerTest, AFailedExportSaysSoAndKeepsTheGrid)
{
    Open();
    Tell(WMU_PALETTE_ADD, 0, 0);
    const DesignerLayout before = Layout();
    answers.push_back((root / "full.json").wstring());
    {
        // A size limit of zero makes the write fail with file_too_large; leaving the block lifts
        // the limit before the checks.
        FileSizeLimit full(0);
        Press(1000);
    }
    EXPECT_EQ(boxTexts, std::vector<std::wstring>{
                            L"Failed to write designer layout JSON.\n" +
                            Utf8ToWide(std::make_error_code(std::errc::file_too_large).message())});
    EXPECT_EQ(Layout(), before);
    // The failed export leaves the grid unchanged and no file behind.
    EXPECT_FALSE(fs::exists(root / "full.json"));
}

TEST_F(UXDesignerTest, APluginsPathThatIsAFileIsStillOffered)
{
    // A plain file stands where the plugins folder would be.
    WriteFileBytes(root / "bin" / "plugins", "not a folder");
    Open();
    Press(1000);
    // Both export and load still offer that path as their folder and show no box.
    Press(1003);
    ASSERT_EQ(fileRequests.size(), 2u);
    EXPECT_EQ(fileRequests[0].initialFolder, (root / "bin" / "plugins").wstring());
    EXPECT_EQ(fileRequests[1].initialFolder, (root / "bin" / "plugins").wstring());
    EXPECT_TRUE(boxTexts.empty());
}

TEST_F(UXDesignerTest, LoadReplacesTheLayoutOrKeepsEveryItemAndSaysWhy)
{
    CUXDesignerDlg& dialog = Open();
    Tell(WMU_PALETTE_ADD, 0, 0);
    Tell(WMU_PALETTE_ADD, 0, 0);
    const DesignerLayout before = Layout();

    // The load dialog is cancelled here; the request is checked for an open dialog, an empty name
    // and a file that must exist.
    Press(1003); // cancelled
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_TRUE(fileRequests[0].open);
    EXPECT_EQ(fileRequests[0].fileName, L"");
    EXPECT_TRUE(fileRequests[0].flags & OFN_FILEMUSTEXIST);
    EXPECT_EQ(fileRequests[0].initialFolder, (root / "bin" / "plugins").wstring());

    WriteFileBytes(root / "bad.json", "{ not json");
    // Valid JSON without a pluginId, which load refuses.
    WriteFileBytes(root / "no_id.json", R"({"cellSize": 30, "items": []})");
    for (const char* name : {"bad.json", "no_id.json"})
    {
        answers.push_back((root / name).wstring());
        Press(1003);
    }
    ASSERT_EQ(boxTexts.size(), 2u);
    // rfind from position 0 returning 0 checks that the text starts with this prefix; the parser's
    // wording after it is not compared.
    EXPECT_EQ(boxTexts[0].rfind(L"Failed to load designer layout JSON.\nparse error at line 1, "
                                L"column 4:",
                                0),
              0u)
        << WideToUtf8(boxTexts[0]);
    EXPECT_EQ(boxTexts[1],
              L"Failed to load designer layout JSON.\n\"pluginId\" is missing, empty or not a "
              L"text.");
    // Neither failed load touched the two items already in the grid.
    EXPECT_EQ(Layout(), before);

    // Plugin id "other.page", cell size 30, padding 4, fourth value 9, and one sample item built
    // from catalogue entry 4 at (7, 8).
    DesignerLayout stored{"other.page", 30, 4, 9, {}};
    stored.items.push_back(MakeSampleDesignerItem(dialog.catalogue[4], 7, 8, true, false));
    ASSERT_TRUE(stored.Save((root / "good.json").wstring()));
    answers.push_back((root / "good.json").wstring());
    Press(1003);
    // A good load replaces the whole layout and refreshes the layout fields.
    EXPECT_EQ(Layout(), stored);
    EXPECT_EQ(Field(1004), CString(L"other.page"));
    EXPECT_EQ(Field(1011), CString(L"30"));
    EXPECT_EQ(Field(1012), CString(L"4"));
}

// A file holds any int: what the designer cannot edit is held to its range
// and named, the rest of the layout is taken, and the grid paints at once.
TEST_F(UXDesignerTest, LoadHoldsHugeGeometryToItsRangeAndSaysWhich)
{
    CUXDesignerDlg& dialog = Open();
    // The largest int as cellSize is held to 1024 and named in one line.
    WriteFileBytes(root / "huge.json",
                   R"({"pluginId":"x","cellSize":2147483647,"padding":1,"items":[]})");
    answers.push_back((root / "huge.json").wstring());
    Press(1003);
    EXPECT_EQ(boxTexts, std::vector<std::wstring>{
                            L"cellSize 2147483647 is outside 1 to 1024; 1024 is used."});
    EXPECT_EQ(Layout(), (DesignerLayout{"x", 1024, 1, 1, {}}));
    EXPECT_EQ(Field(1011), CString(L"1024"));
    WindowPicture picture;
    // The grid still paints at the held size.
    EXPECT_TRUE(ComposeWindowPicture(dialog.grid.GetSafeHwnd(), picture));

    boxTexts.clear();
    // padding -1 becomes 0; item 4's gridX -2 becomes 0, gridY 5000 becomes 4095 and spanY 99999
    // becomes 4096. spanX 0 is inside 0 to 4096 and is kept without a line, and the second item,
    // with every value in range, is never named.
    WriteFileBytes(root / "items.json", R"({"pluginId":"y","cellSize":30,"padding":-1,"items":[
        {"kind":"small_knob","instanceId":4,"gridX":-2,"gridY":5000,"spanX":0,"spanY":99999,
         "label":"kept"},
        {"kind":"toggle_switch","gridX":3,"gridY":1}]})");
    answers.push_back((root / "items.json").wstring());
    Press(1003);
    // Lines come layout first, then each item in field order.
    EXPECT_EQ(boxTexts, std::vector<std::wstring>{
                            L"padding -1 is outside 0 to 1024; 0 is used.\n"
                            L"Item 4: gridX -2 is outside 0 to 4095; 0 is used.\n"
                            L"Item 4: gridY 5000 is outside 0 to 4095; 4095 is used.\n"
                            L"Item 4: spanY 99999 is outside 0 to 4096; 4096 is used."});
    ASSERT_EQ(Layout().items.size(), 2u);
    EXPECT_EQ(Layout().pluginId, "y");
    EXPECT_EQ(Layout().cellSize, 30);
    EXPECT_EQ(Layout().padding, 0);
    const DesignerItem& first = Layout().items[0];
    EXPECT_EQ((std::vector<int>{first.gridX, first.gridY, first.spanX, first.spanY}),
              (std::vector<int>{0, 4095, 0, 4096}));
    EXPECT_EQ(first.label, "kept");
    // The kind text "toggle_switch" is read as ToggleSwitch.
    EXPECT_EQ(Layout().items[1].kind, ControlKind::ToggleSwitch);
    EXPECT_EQ(CPoint(Layout().items[1].gridX, Layout().items[1].gridY), CPoint(3, 1));
    EXPECT_TRUE(ComposeWindowPicture(dialog.grid.GetSafeHwnd(), picture));
}

// A hostile file holds a value out of range in every one of many items: the
// box names the first few and counts the rest, so it stays a few lines long.
TEST_F(UXDesignerTest, LoadOfManyHeldValuesNamesAFewAndCountsTheRest)
{
    CUXDesignerDlg& dialog = Open();
    // 100000 items, each with gridX -1, so every one is held.
    constexpr int kItems = 100000;
    std::string many = R"({"pluginId":"many","items":[)";
    for (int i = 1; i <= kItems; ++i)
    {
        // A comma goes before every item except the first.
        many += std::string(i == 1 ? "" : ",") + R"({"kind":"small_knob","gridX":-1})";
    }
    WriteFileBytes(root / "many.json", many + "]}");
    answers.push_back((root / "many.json").wstring());
    Press(1003);
    ASSERT_EQ(boxTexts.size(), 1u);
    std::wstring expected;
    // Only the first 8 are named; 100000 - 8 = 99992 are counted in the last line.
    for (int i = 1; i <= 8; ++i)
    {
        expected +=
            L"Item " + std::to_wstring(i) + L": gridX -1 is outside 0 to 4095; 0 is used.\n";
    }
    EXPECT_EQ(boxTexts[0], expected + L"... and 99992 more values held the same way.");
    // Every item is kept, each held to gridX 0.
    ASSERT_EQ(Layout().items.size(), size_t(kItems));
    EXPECT_EQ(Layout().items.back().gridX, 0);
    WindowPicture picture;
    EXPECT_TRUE(ComposeWindowPicture(dialog.grid.GetSafeHwnd(), picture));
}

// A text far longer than any control shows is held to a length that lays out
// at once, named like a number out of range, and the grid paints what is left.
// Characters, not bytes: the cut falls between two-byte characters.
TEST_F(UXDesignerTest, LoadHoldsAHugeTextAndSaysWhich)
{
    CUXDesignerDlg& dialog = Open();
    // 4 << 20 is 4194304 'a's, plus two é, gives 4194306 characters, the count the box reports.
    const std::string longLabel = std::string(4 << 20, 'a') + "\u00e9\u00e9";
    WriteFileBytes(root / "long.json",
                   R"({"pluginId":"long","items":[{"kind":"text_title","instanceId":3,"label":")" +
                       longLabel + R"(","toolTip":"\u00e9)" + std::string(1030, 'b') + R"("}]})");
    answers.push_back((root / "long.json").wstring());
    Press(1003);
    EXPECT_EQ(boxTexts, std::vector<std::wstring>{
                            L"Item 3: label of 4194306 characters is longer than 1024; its first "
                            L"1024 are used.\n"
                            L"Item 3: toolTip of 1031 characters is longer than 1024; its first "
                            L"1024 are used."});
    ASSERT_EQ(Layout().items.size(), 1u);
    // The label's first 1024 characters are all 'a'; both é are cut.
    EXPECT_EQ(Layout().items[0].label, std::string(1024, 'a'));
    // é plus 1023 'b's makes 1024 characters but 1025 bytes, which shows the cut counts
    // characters.
    EXPECT_EQ(Layout().items[0].toolTip, "\xC3\xA9" + std::string(1023, 'b'));
    WindowPicture picture;
    EXPECT_TRUE(ComposeWindowPicture(dialog.grid.GetSafeHwnd(), picture));
}

TEST_F(UXDesignerTest, TypedCellSizeOrPaddingAboveItsRangeIsRefusedAndNamed)
{
    Open();
    struct Case
    {
        int id;
        const wchar_t* text;
        const wchar_t* message; // null: taken
    };
    // 1024 is taken in both fields; 1025 and the largest int are refused with the field's range.
    // The largest int fits an int, so it is the range check, not the integer check, that refuses
    // it.
    const Case cases[] = {
        {1011, L"1024", nullptr},
        {1011, L"1025", L"cellSize must be from 1 to 1024."},
        {1011, L"2147483647", L"cellSize must be from 1 to 1024."},
        {1012, L"1024", nullptr},
        {1012, L"1025", L"padding must be from 0 to 1024."},
        {1012, L"2147483647", L"padding must be from 0 to 1024."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.text);
        boxTexts.clear();
        // Each case first types 7 into its field, so a refused value is seen to leave 7 in place.
        Type(c.id == 1011 ? 1011 : 1012, L"7");
        Type(c.id, c.text);
        const int used = c.id == 1011 ? Layout().cellSize : Layout().padding;
        if (c.message == nullptr)
        {
            EXPECT_TRUE(boxTexts.empty());
            EXPECT_EQ(used, 1024);
        }
        else
        {
            EXPECT_EQ(boxTexts, std::vector<std::wstring>{c.message});
            EXPECT_EQ(used, 7) << "the grid keeps its value";
        }
    }
}

TEST_F(UXDesignerTest, TestWritesATemporaryLayoutAndRunsTheTestDialogOnIt)
{
    CUXDesignerDlg& dialog = Open();
    // Two items, from palette indices 0 and 8.
    Tell(WMU_PALETTE_ADD, 0, 0);
    Tell(WMU_PALETTE_ADD, 8, 0);
    std::wstring shown;
    // Runs while the test dialog is up: it records the layout path the dialog was given and checks
    // that its panel shows both items.
    onDialog = [&](HWND window)
    {
        auto* test = dynamic_cast<CDesignerTestDlg*>(CWnd::FromHandlePermanent(window));
        ASSERT_NE(test, nullptr);
        shown = test->layoutPath;
        EXPECT_EQ(test->viewport.panel.entries.size(), 2u);
    };
    // The Test button writes the layout to a temporary file and runs the test dialog on it.
    Press(1014);
    ASSERT_EQ(modalDialogs.size(), 1u);
    const fs::path path(shown);
    // The file sits in TMPDIR, its name starts with "uxd" and ends in ".json".
    EXPECT_EQ(path.parent_path(), root / "tmp");
    EXPECT_EQ(path.filename().string().substr(0, 3), "uxd");
    EXPECT_EQ(path.extension(), ".json");
    DesignerLayout back;
    ASSERT_TRUE(DesignerLayout::Load(path.wstring(), back));
    EXPECT_EQ(back, Layout());
    // Neither the reserved file nor the layout is removed.
    fs::path reserved = path;
    // A ".tmp" file of the same name is still beside the layout file after the test dialog closes.
    reserved.replace_extension(".tmp");
    EXPECT_TRUE(fs::exists(reserved));
    EXPECT_TRUE(boxTexts.empty());
    EXPECT_TRUE(::IsWindow(dialog.GetSafeHwnd()));
}

TEST_F(UXDesignerTest, TestReportsEachStepThatFailsAndOpensNothing)
{
    Open();
    Tell(WMU_PALETTE_ADD, 0, 0);
    struct Case
    {
        std::string tmpdir;
        rlim_t fileLimit; // RLIM_INFINITY: none
        std::wstring message;
    };
    // A missing TMPDIR folder fails at creating the temp file; a 300-character folder name fails
    // at getting the temp path; a zero file size limit fails at writing the JSON.
    const Case cases[] = {
        {(root / "missing").string(), RLIM_INFINITY, L"Failed to create temp file."},
        {(root / std::string(300, 'x')).string(), RLIM_INFINITY, L"Failed to get temp path."},
        {(root / "tmp").string(), 0,
         L"Failed to write temporary test JSON.\n" +
             Utf8ToWide(std::make_error_code(std::errc::file_too_large).message())},
    };
    for (const Case& c : cases)
    {
        boxTexts.clear();
        // Declared inside the loop, so each case sets its own TMPDIR over the fixture's.
        ScopedEnvironment folder{"TMPDIR", c.tmpdir};
        {
            // The optional leaves the first two cases without a limit; the inner block ends any
            // limit before the box texts are checked.
            std::optional<FileSizeLimit> limit;
            if (c.fileLimit != RLIM_INFINITY)
            {
                limit.emplace(c.fileLimit);
            }
            Press(1014);
        }
        EXPECT_EQ(boxTexts, std::vector<std::wstring>{c.message}) << c.tmpdir;
    }
    // No case opened the test dialog, and the item stays in the grid.
    EXPECT_TRUE(modalDialogs.empty());
    EXPECT_EQ(Layout().items.size(), 1u);
}

TEST_F(UXDesignerTest, PaintsTheDesignerWithItemsASelectionAndTheColourStrip)
{
    CUXDesignerDlg& dialog = Open();
    // Four items, from palette indices 0, 4, 12 and 20; the last one added is selected.
    for (const WPARAM index : {WPARAM(0), WPARAM(4), WPARAM(12), WPARAM(20)})
    {
        Tell(WMU_PALETTE_ADD, index, 0);
    }
    // The picked colour goes to the selected item and to the colour strip.
    Tell(WMU_COLOR_WELL_PICKED, 0xB1C972, 0);
    // Pending messages, painting included, run before the window is rendered to a picture.
    PumpPendingMessages();
    const fs::path path = fs::path(BRVL_TEST_OUTPUT_DIR) / "ux_designer.png";
    // The picture is written into the test output folder and its path printed, for a person to
    // look at.
    ASSERT_TRUE(RenderWindowToPng(dialog.GetSafeHwnd(), path)) << path;
    std::cout << "picture: " << path.string() << "\n";
}

} // namespace

// The palette's captions are laid out for the interface face: set in the face
// that stands in for it, each fits its title box whole (GDI+ measures the
// 1/6-em padding at each end that a drawn line keeps clear), so none ends in
// an ellipsis.
TEST_F(UXDesignerTest, PaletteCaptionsFitTheirTitleBoxes)
{
    CUXDesignerDlg& dialog = Open();
    const std::vector<ControlCatalogEntry> entries = dialog.palette.GetState().entries;
    Gdiplus::Bitmap bitmap(200, 50);
    Gdiplus::Graphics graphics(&bitmap);
    // An 11 px bold face, the size the palette's title text is measured against here.
    const Gdiplus::Font titleFont(L"Segoe UI", 11.0f, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    for (const char* caption : {"vertical slider", "output meter", "master knob"})
    {
        SCOPED_TRACE(caption);
        // Each caption is found in the palette's entries by its kind name.
        const auto entry = std::find_if(entries.begin(), entries.end(),
                                        [&](const auto& e) { return e.kindName == caption; });
        ASSERT_NE(entry, entries.end());
        const RECT title = dialog.palette.GetEntryRects(int(entry - entries.begin())).title;
        const std::wstring text = Utf8ToWide(caption);
        Gdiplus::RectF measured;
        // MeasureString's width includes the padding at each end, so a width no greater than the
        // title box means the caption fits whole.
        graphics.MeasureString(text.c_str(), int(text.size()), &titleFont, Gdiplus::PointF(0, 0),
                               &measured);
        EXPECT_LE(measured.Width, Gdiplus::REAL(title.right - title.left));
    }
}
