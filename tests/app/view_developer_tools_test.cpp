// The view's developer tools, sent as commands to the view the program hosts:
// the glyph catalogue picture, the stage panel's layout file, the default
// profile and the two modeless tools, in a program folder of their own.

#include "app/addon_icon_catalog.h"
#include "controls/layout/designer_layout.h"
#include "engine/settings/library_comments.h"
#include "grid/ux_designer_dlg.h"
#include "profiles/mix_profile_dlg.h"
#include "registry/addon_registry.h"
#include "tests/app/view_test_kit.h"
#include "tests/support/meta_file_fault.h"

#include <cstdint>
#include <functional>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace
{

using namespace view_test;

// The command ids come from the view class itself, so each test sends exactly the ids the view's
// command handler receives.
constexpr UINT kUxDesignerCommand = CBrimvaleView::kUxDesignerCommand;
constexpr UINT kSpawnJsonCommand = CBrimvaleView::kSpawnJsonCommand;
constexpr UINT kSaveIconViewCommand = CBrimvaleView::kSaveIconViewCommand;
constexpr UINT kCreateDefaultProfileCommand = CBrimvaleView::kCreateDefaultProfileCommand;
constexpr UINT kMixProfileCommand = CBrimvaleView::kMixProfileCommand;

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string, which
// BmpPicture then treats as no picture.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Builds a little-endian 32-bit value from the four bytes at `at`, starting with the highest byte
// so each shift pushes earlier ones up: bytes 01 02 00 00 give 0x0201, which is 513. The caller
// must keep at + 3 inside the string.
std::uint32_t Le32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
    {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// A 24-bit bottom-up BMP as the encoder writes it, read back pixel by pixel.
struct BmpPicture
{
    explicit BmpPicture(const fs::path& path) : bytes(ReadBytes(path))
    {
        // A buffer shorter than the 54-byte headers, or one without the "BM" signature, leaves
        // width and height at zero, so the size assertions fail before At reads any pixel.
        if (bytes.size() < 54 || bytes.substr(0, 2) != "BM")
        {
            return;
        }
        // Width and height sit at offsets 18 and 22 of the headers, and the start of the pixel
        // data at offset 10.
        width = static_cast<int>(Le32(bytes, 18));
        height = static_cast<int>(Le32(bytes, 22));
        offset = Le32(bytes, 10);
        // Each row is padded to a multiple of four bytes: 716 pixels take 2148 bytes, already a
        // multiple, while 5 pixels would take 15 bytes padded to 16.
        stride = (width * 3 + 3) / 4 * 4;
    }

    // As COLORREF (0x00BBGGRR).
    COLORREF At(int x, int y) const
    {
        // Row y from the top is stored at row height - 1 - y, since the rows run bottom-up; each
        // pixel is stored blue, green, red, so bytes 2, 1 and 0 feed RGB. Nothing checks x and y
        // against the picture.
        const std::size_t at = offset + static_cast<std::size_t>(height - 1 - y) * stride + x * 3;
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
        return RGB(byte(2), byte(1), byte(0));
    }

    // The whole file, kept so At can index pixels through offset and stride.
    std::string bytes;
    int width = 0;
    int height = 0;
    std::size_t offset = 0;
    int stride = 0;
};

TEST(AddonIconCatalog, ColumnsAndCardsFollowTheRectangle)
{
    struct Case
    {
        RECT rect;
        std::size_t count;
        int columns;
        std::size_t drawn;
    };
    // Cards advance 118 pixels across and 128 down below a 28-pixel heading, and only whole cards
    // are placed: in the last case the 236-pixel width holds two columns and the 148-pixel height
    // exactly one row, so two of nine cards get origins.
    const Case cases[] = {
        {kCatalogCardArea, 67, 6, 60},     // the saved picture: ten rows of six
        {RECT{0, 0, 100, 404}, 5, 1, 3},   // narrower than a card: still one column
        {RECT{0, 0, 0, 0}, 3, 1, 0},       // no height: nothing fits
        {RECT{10, 20, 246, 168}, 9, 2, 2}, // one row exactly fits (28 + 120)
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(AddonIconCatalogColumns(c.rect), c.columns) << c.rect.right;
        const std::vector<POINT> origins = AddonIconCatalogCardOrigins(c.rect, c.count);
        ASSERT_EQ(origins.size(), c.drawn) << c.rect.right;
        for (std::size_t i = 0; i < origins.size(); ++i)
        {
            // Cards fill row by row: at six columns, index 7 sits in column 1 of row 1, at left +
            // 118 and top + 28 + 128.
            EXPECT_EQ(origins[i].x, c.rect.left + static_cast<int>(i % c.columns) * 118);
            EXPECT_EQ(origins[i].y, c.rect.top + 28 + static_cast<int>(i / c.columns) * 128);
        }
    }
    // Of 67 cards only 60 get origins; the last lies in column 5 of row 9, and the expected
    // numbers put the card area's top-left corner at (8, 8).
    const std::vector<POINT> all = AddonIconCatalogCardOrigins(kCatalogCardArea, 67);
    EXPECT_EQ(all.back().x, 8 + 5 * 118);
    EXPECT_EQ(all.back().y, 8 + 28 + 9 * 128);
}

TEST(AddonIconCatalog, NamesEveryRegisteredAddonAndDrawsNothingWithoutOne)
{
    const AddonIconCatalogState state = AddonIconCatalogStateFor(kCatalogCardArea);
    // One id per registered add-on, in the order the descriptors are listed.
    ASSERT_EQ(state.ids.size(), static_cast<std::size_t>(kAddonCount));
    EXPECT_EQ(state.ids.front(), GetProcessorDescriptors().front().id);
    // The literal ties this test to 67 registered add-ons.
    EXPECT_EQ(AddonIconCatalogTitle(state.ids.size()), L"Addon Icon Catalog (67 addons)");

    // A fresh ARGB bitmap starts fully transparent, so alpha 0 at the sampled points shows that an
    // empty state draws nothing, not even a background; the inner scope ends the Graphics before
    // GetPixel reads the bitmap.
    Gdiplus::Bitmap picture(200, 200, Gdiplus::PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&picture);
        AddonIconCatalogState empty;
        empty.rect = RECT{0, 0, 200, 200};
        DrawAddonIconCatalog(graphics, empty);
    }
    for (const auto& [x, y] : {std::pair{5, 5}, std::pair{50, 80}, std::pair{100, 150}})
    {
        Gdiplus::Color c;
        picture.GetPixel(x, y, &c);
        EXPECT_EQ(c.GetA(), 0) << x << "," << y;
    }
}

class DeveloperToolsTest : public ViewTest
{
protected:
    // Each test starts with the view open.
    void SetUp() override { Open(); }

    // Notification code 0 in the high word is what a menu selection sends; the message goes
    // straight to the view.
    void Send(UINT command) { view->SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0); }

    // A test can plant a plain file at either path to make the tool's folder creation fail.
    fs::path Plugins() const { return folders.program / "plugins"; }
    fs::path Profiles() const { return folders.program / "profiles"; }

    // The kit records every message box; an empty string means none has been shown yet.
    std::wstring LastBox() const { return boxes.empty() ? std::wstring() : boxes.back().text; }
};

TEST_F(DeveloperToolsTest, IconCatalogIsSavedAsBmpBesideTheProgram)
{
    // Through the frame, as a menu would send it.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kSaveIconViewCommand, 0), 0);
    const fs::path bmp = Plugins() / "icon_catalog.bmp";
    ASSERT_EQ(boxes.size(), 1u);
    // The box names the full path of the written picture and shows only an OK button.
    EXPECT_EQ(boxes[0].text, L"Saved icon preview to:\n" + FsPathToWide(bmp));
    EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_OK));

    const BmpPicture picture(bmp);
    // 716 equals 8 + 6 × 118, six columns from the card area's left edge.
    ASSERT_EQ(picture.width, 716);
    ASSERT_EQ(picture.height, 1348);
    // Both corners and a point near the bottom-left edge must show only the background colour.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{715, 1347}, std::pair{3, 1340}})
    {
        EXPECT_EQ(picture.At(x, y), kCatalogBackground) << x << "," << y;
    }
    // Six columns of ten rows: the card body beside the glyph, left of the band.
    const COLORREF card = RGB(24, 26, 30);
    // Cards 0, 5, 54 and 59 are the corners of the six-by-ten grid; each is sampled on its body at
    // (8, 84) and on its label band at (50, 112) from its origin.
    const std::vector<POINT> origins = AddonIconCatalogCardOrigins(kCatalogCardArea, 67);
    for (std::size_t i : {std::size_t{0}, std::size_t{5}, std::size_t{54}, std::size_t{59}})
    {
        EXPECT_EQ(picture.At(origins[i].x + 8, origins[i].y + 84), card) << "card " << i;
        EXPECT_EQ(picture.At(origins[i].x + 50, origins[i].y + 112), RGB(0, 0, 0))
            << "label band " << i;
    }
    // A seventh column and an eleventh row stay background.
    EXPECT_EQ(picture.At(8 + 6 * 118 - 4, 8 + 28 + 84), kCatalogBackground);
    // y = 1312 is four pixels above 8 + 28 + 10 × 128 = 1316, where an eleventh row would begin.
    EXPECT_EQ(picture.At(8 + 8, 8 + 28 + 10 * 128 - 4), kCatalogBackground);

    // The same picture for people to look at.
    Gdiplus::Bitmap png(kCatalogBitmapWidth, kCatalogBitmapHeight, Gdiplus::PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&png);
        const Gdiplus::SolidBrush background(Gdiplus::Color(255, 12, 14, 16));
        graphics.FillRectangle(&background, 0, 0, kCatalogBitmapWidth, kCatalogBitmapHeight);
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHighQuality);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
        DrawAddonIconCatalog(graphics, AddonIconCatalogStateFor(kCatalogCardArea));
    }
    // The PNG only goes to the test output folder for people to view; its pixels are not checked,
    // only that saving returns Ok.
    const fs::path shown = fs::path(BRVL_TEST_OUTPUT_DIR) / "addon_icon_catalog.png";
    EXPECT_EQ(png.SaveAsPng(shown.string()), Gdiplus::Ok);
}

TEST_F(DeveloperToolsTest, IconCatalogOverAPlainFileNamedPluginsFailsAndKeepsTheFile)
{
    // A plain file where the plugins folder belongs makes the save fail; its bytes are read back
    // to show that the tool neither removed nor rewrote it.
    WriteFileBytes(Plugins(), "not a folder");
    Send(kSaveIconViewCommand);
    EXPECT_EQ(LastBox(), L"Failed to save icon preview BMP.");
    EXPECT_EQ(ReadBytes(Plugins()), "not a folder");
}

TEST_F(DeveloperToolsTest, SpawnJsonWritesTheShownStageAndAsksBeforeReplacingIt)
{
    CControlGridPanelWnd& panel = view->maesterPage.stagePanel.panel;
    view->maesterPage.ShowStagePanel("stage2");
    ASSERT_EQ(panel.name, "stage2");
    ASSERT_FALSE(panel.entries.empty());
    const fs::path file = Plugins() / "stage2.json";
    // The folder is absent at first, so the first save must create it.
    ASSERT_FALSE(fs::exists(Plugins()));

    Send(kSpawnJsonCommand);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Saved stage JSON to:\n" + FsPathToWide(file));
    DesignerLayout saved;
    ASSERT_TRUE(DesignerLayout::Load(FsPathToWide(file), saved));
    // Loading the written JSON back must give exactly the layout the shown panel exports.
    EXPECT_EQ(saved, panel.ExportLayout());

    // No keeps the file as it is.
    WriteFileBytes(file, "kept");
    // The scripted answer queue answers the overwrite question with No.
    answers = {IDNO};
    Send(kSpawnJsonCommand);
    // No adds only the question, with no saved message after it.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, FsPathToWide(file) + L" already exists.\nOverwrite it?");
    EXPECT_EQ(boxes[1].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(ReadBytes(file), "kept");

    answers = {IDYES};
    Send(kSpawnJsonCommand);
    // Yes adds two boxes: the question at index 2 and the saved message at index 3.
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[3].text, L"Saved stage JSON to:\n" + FsPathToWide(file));

    // The stage panel builds the stage from that file next time.
    DesignerLayout edited;
    ASSERT_TRUE(DesignerLayout::Load(FsPathToWide(file), edited));
    ASSERT_GT(edited.items.size(), 1u);
    // The layout is cut to one item and saved; switching to another stage and back then makes the
    // panel rebuild stage2 from that file, leaving one entry.
    edited.items.resize(1);
    ASSERT_TRUE(edited.Save(FsPathToWide(file)));
    view->maesterPage.ShowStagePanel("stage1");
    view->maesterPage.ShowStagePanel("stage2");
    EXPECT_EQ(panel.entries.size(), 1u);
}

TEST_F(DeveloperToolsTest, SpawnJsonRefusesWithoutAStageOrAPageAndOverAPlainFile)
{
    CControlGridPanelWnd& panel = view->maesterPage.stagePanel.panel;
    view->maesterPage.ShowStagePanel("stage2");
    WriteFileBytes(Plugins(), "not a folder");
    Send(kSpawnJsonCommand);
    // The box ends with the system's text for a not-a-directory error.
    EXPECT_EQ(LastBox(),
              L"Failed to save stage JSON.\n" +
                  Utf8ToWide(std::make_error_code(std::errc::not_a_directory).message()));
    EXPECT_EQ(ReadBytes(Plugins()), "not a folder");

    // A panel with no name counts as no stage selected.
    panel.name.clear();
    Send(kSpawnJsonCommand);
    EXPECT_EQ(LastBox(), L"No Maester stage is currently selected.");

    // With the page window destroyed, the command reports the missing viewport instead.
    view->maesterPage.DestroyWindow();
    Send(kSpawnJsonCommand);
    EXPECT_EQ(LastBox(), L"Maester viewport is not available.");
    // Each of the three refused commands shows exactly one box.
    EXPECT_EQ(boxes.size(), 3u);
}

// The activated default profile is named on the profile pill at once.
TEST_F(DeveloperToolsTest, TheCreatedDefaultProfileIsNamedOnTheProfilePill)
{
    Send(kCreateDefaultProfileCommand);
    ASSERT_EQ(boxes.size(), 1u);
    // The pill shows the new profile's name as soon as the single box has been shown.
    EXPECT_EQ(view->realmBar.profilePill.valueText, L"Generall2");
}

TEST_F(DeveloperToolsTest, CreateDefaultProfileReplacesTheFileAndItsCommentAndActivatesIt)
{
    const fs::path file = Profiles() / "Generall2.prs";
    const std::wstring comment = L"Synthetic default profile with gentle tonal lift, moderate "
                                 L"loudness, and slight high-band stereo openness.";
    // Run 0 creates the profile from nothing; run 1 plants stale bytes and a different comment and
    // clears the active profile, so the command must replace both and activate the profile again.
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        if (run == 1)
        {
            WriteFileBytes(file, "stale");
            ASSERT_TRUE(SetLibraryComment(FsPathToWide(file), L"a hand-written note"));
            doc->ClearReferenceProfile();
        }
        boxes.clear();
        Send(kCreateDefaultProfileCommand);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, L"Synthetic default profile created at:\n" + FsPathToWide(file));
        EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_ICONINFORMATION));
        // Only the spectrum sets are compared with a freshly built default profile.
        EXPECT_EQ(ReadReferenceProfile(FsPathToWide(file)).spectrumSets,
                  BuildSyntheticDefaultProfile().spectrumSets)
            << "the engine's default, music-relative spectra";
        EXPECT_EQ(GetLibraryComment(FsPathToWide(file)), WideToUtf8(comment));
        EXPECT_TRUE(doc->profileLoaded);
        EXPECT_EQ(doc->loadedProfilePath, PathToUtf8(file));
        EXPECT_EQ(std::wstring(view->profilePage.profilePath.GetString()), FsPathToWide(file));
    }
    const std::string meta = ReadBytes(Profiles() / "meta.json");
    // find equals rfind only when the name occurs at most once in meta.json; together with the
    // comment read back above, two runs leave exactly one entry.
    EXPECT_EQ(meta.find("Generall2.prs"), meta.rfind("Generall2.prs")) << "one entry: " << meta;
}

// The profile is made and active without its comment, and the box before the
// usual one says why; "meta.json" is left as it was.
TEST_F(DeveloperToolsTest, ADefaultProfileWhoseCommentCannotBeStoredSaysWhy)
{
    const fs::path file = Profiles() / "Generall2.prs";
    for (const MetaFault fault : kMetaFaults)
    {
        // Each fault in kMetaFaults is set up in turn for this file in the profiles folder; What
        // names it for the trace and Why gives the reason the box must quote.
        const MetaFileFault failing(fault, Profiles(), "Generall2.prs");
        SCOPED_TRACE(failing.What());
        // Clearing the active profile first makes the loadedProfilePath check below depend on this
        // run alone.
        doc->ClearReferenceProfile();
        boxes.clear();
        Send(kCreateDefaultProfileCommand);
        // The warning comes first and the usual created message second.
        EXPECT_EQ(BoxTexts(),
                  (std::vector<std::wstring>{
                      L"The default profile was saved, but its comment was not: " +
                          Utf8ToWide(failing.Why()) + L".",
                      L"Synthetic default profile created at:\n" + FsPathToWide(file)}));
        EXPECT_EQ(boxes.at(0).flags, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_EQ(doc->loadedProfilePath, PathToUtf8(file));
        // Equal Before and Now means the failed comment write left the folder's meta.json
        // unchanged.
        EXPECT_EQ(failing.Now(), failing.Before());
    }
}

TEST_F(DeveloperToolsTest, CreateDefaultProfileOverAPlainFileNamedProfilesReportsTheFailure)
{
    // Whatever the fixture left in the profiles folder is removed, so that a plain file can take
    // its place.
    fs::remove_all(Profiles());
    WriteFileBytes(Profiles(), "not a folder");
    Send(kCreateDefaultProfileCommand);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(L"Failed to create synthetic default profile:\n", 0), 0u)
        << WideToUtf8(boxes[0].text);
    // The prefix is 44 characters long, so a length above 45 means at least two characters of
    // reason follow it.
    EXPECT_GT(boxes[0].text.size(), 45u) << "the reason follows";
    EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(ReadBytes(Profiles()), "not a folder");
    // Either no profile is loaded or the loaded one is not the default that failed.
    EXPECT_FALSE(doc->profileLoaded &&
                 doc->loadedProfilePath.find("Generall2") != std::string::npos);
}

// Both tools keep one window: a live one comes forward, a closed one is made
// again, a failed creation leaves nothing.
TEST_F(DeveloperToolsTest, ModelessToolsKeepOneWindowEach)
{
    struct Tool
    {
        UINT command;
        // A pointer to a member of the view, so one loop can check the slot of either tool.
        CWnd* CBrimvaleView::*slot;
        // Marks the object so that a fresh one can be told from it.
        std::function<void(CWnd&)> mark;
        std::function<bool(CWnd&)> marked;
    };
    const Tool tools[] = {
        {kUxDesignerCommand, &CBrimvaleView::uxDesigner,
         [](CWnd& w) { dynamic_cast<CUXDesignerDlg&>(w).copiedLabel = L"marked"; },
         [](CWnd& w) { return dynamic_cast<CUXDesignerDlg&>(w).copiedLabel == L"marked"; }},
        {kMixProfileCommand, &CBrimvaleView::mixDialog,
         [](CWnd& w) { dynamic_cast<CMixProfileDlg&>(w).commentText = L"marked"; },
         [](CWnd& w) { return dynamic_cast<CMixProfileDlg&>(w).commentText == L"marked"; }},
    };
    for (const Tool& tool : tools)
    {
        SCOPED_TRACE(tool.command);
        // A reference to the view's own pointer, so each check sees what the view stored.
        CWnd*& slot = view->*tool.slot;
        // The next window creation fails, so the first command must leave the slot null.
        FailNextCreate(1);
        Send(tool.command);
        EXPECT_EQ(slot, nullptr) << "a failed creation keeps nothing";

        Send(tool.command);
        ASSERT_NE(slot, nullptr);
        ASSERT_TRUE(IsLiveWindow(*slot));
        EXPECT_TRUE(::IsWindowVisible(slot->GetSafeHwnd()));
        // The mark lets a later check tell this object from a replacement.
        tool.mark(*slot);

        // A hidden but live window must be reused and shown again, still carrying the mark.
        slot->ShowWindow(SW_HIDE);
        Send(tool.command);
        EXPECT_TRUE(tool.marked(*slot)) << "the same object";
        EXPECT_TRUE(::IsWindowVisible(slot->GetSafeHwnd())) << "shown again";

        slot->DestroyWindow(); // closed behind the view's back
        // A slot whose window is gone must get a new object, as the lost mark shows.
        Send(tool.command);
        ASSERT_NE(slot, nullptr);
        EXPECT_TRUE(IsLiveWindow(*slot));
        EXPECT_FALSE(tool.marked(*slot)) << "a new object";
    }
    // The mixer opens with this default name for the merged profile.
    EXPECT_EQ(dynamic_cast<CMixProfileDlg&>(*view->mixDialog).nameText, L"MergedProfile");
    // None of these steps may show a message box.
    EXPECT_TRUE(boxes.empty());
    // Closing the view takes both open tools with it (the leak check watches).
    Close();
}

// The mixer reports to the view: its Mix makes the trial profile active and
// its Cancel brings the earlier profile back and closes the window, after
// which the command opens a fresh mixer.
TEST_F(DeveloperToolsTest, MixerWorksForTheViewAndCancelRestoresTheProfile)
{
    // The profile that was active before the mixer opened, to compare against after Cancel.
    const std::string before = doc->loadedProfilePath;
    Send(kMixProfileCommand);
    ASSERT_NE(view->mixDialog, nullptr);
    auto& mixer = dynamic_cast<CMixProfileDlg&>(*view->mixDialog);
    const HWND window = mixer.GetSafeHwnd();
    // The same default name as in the test above, read from the dialog's control.
    EXPECT_EQ(TextOf(window, 1015), L"MergedProfile");

    // Mixing with neither path set is refused with a box.
    Command(window, 1051);
    EXPECT_EQ(LastBox(), L"Load both Profile A and Profile B before mixing.");

    mixer.profilePathA = FsPathToWide(Profiles() / "Balanced.prs").c_str();
    mixer.profilePathB = FsPathToWide(Profiles() / "Bright.prs").c_str();
    // With both paths set to profiles in the program's folder, the mix makes a trial profile named
    // Unsaved_Profile.prs active.
    Command(window, 1051);
    EXPECT_NE(doc->loadedProfilePath.find("Unsaved_Profile.prs"), std::string::npos)
        << doc->loadedProfilePath;

    Command(window, IDCANCEL);
    // Queued messages are pumped so that the close has run before IsWindow is checked.
    PumpPendingMessages();
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(doc->loadedProfilePath, before);

    Send(kMixProfileCommand);
    ASSERT_NE(view->mixDialog, nullptr);
    EXPECT_TRUE(IsLiveWindow(*view->mixDialog));
    // The fresh mixer starts with no profile A, unlike the one that was cancelled.
    EXPECT_TRUE(dynamic_cast<CMixProfileDlg&>(*view->mixDialog).profilePathA.IsEmpty());
}

// A view without a document: the tools that need none work, Create Default
// Profile does nothing, and the view's window takes the open tools with it.
TEST_F(DeveloperToolsTest, EveryCommandWithoutADocumentKeepsTheViewRunning)
{
    // The bare view needs a top-level parent of its own; destroying that parent at the end is what
    // must take the tools down.
    MessageLog log;
    RecordingWnd parent("parent", log);
    ASSERT_TRUE(parent.CreateTopLevel(CRect(0, 0, 1000, 700)));
    auto* bare = new CBrimvaleView; // deletes itself with its window
    ASSERT_TRUE(bare->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 700), &parent,
                             AFX_IDW_PANE_FIRST));
    bare->OnInitialUpdate();
    for (UINT command : {kCreateDefaultProfileCommand, kSaveIconViewCommand, kUxDesignerCommand,
                         kMixProfileCommand})
    {
        bare->SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
    }
    // Only the icon catalogue shows a box; Create Default Profile shows none and writes no
    // profile.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(L"Saved icon preview to:", 0), 0u);
    EXPECT_FALSE(fs::exists(Profiles() / "Generall2.prs"));
    ASSERT_NE(bare->mixDialog, nullptr);
    ASSERT_NE(bare->uxDesigner, nullptr);

    const HWND mixer = bare->mixDialog->GetSafeHwnd();
    // The mix command reaches the mixer, but with no document it adds no box.
    Command(mixer, 1051);
    EXPECT_EQ(boxes.size(), 1u) << "no document: the mix does nothing";
    const HWND designer = bare->uxDesigner->GetSafeHwnd();
    // Destroying the parent takes the view with it, and the pump lets both tool windows go before
    // the checks.
    parent.DestroyWindow();
    PumpPendingMessages();
    EXPECT_FALSE(::IsWindow(mixer));
    EXPECT_FALSE(::IsWindow(designer));
}

} // namespace
