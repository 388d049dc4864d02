/*
 * Drives the curve editor, profile editor and mix dialogs through the ScriptedModalTest fixture.
 * Lambdas queued in drives act on each dialog once it is shown, message boxes are recorded in
 * boxes with replies taken from answers, and file picks come from picks. The curve editor keeps
 * separate mid and side point sets and adds the shown curve to the header spectra and every
 * spectrum set only on Apply. The profile editor loads, saves, renames and comments on .prs files
 * in a throw-away folder, with comments kept in the folder's meta.json. The mix dialog hands its
 * choices to an owner, faked here to record calls and to act during them.
 */
#include "profiles/mix_profile_dlg.h"
#include "profiles/profile_curve_editor_dlg.h"
#include "profiles/profile_description.h"
#include "profiles/profile_editor_dlg.h"

#include "base/unicode_text.h"
#include "controls/base/user_folders.h"
#include "engine/settings/library_comments.h"
#include "profiles/spline_points.h"
#include "tests/platform/scripted_modal_test.h"
#include "tests/support/meta_file_fault.h"

#include "platform/win32/window_picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using brvl::backend::FileDialogRequest;
using Editor = CProfileSpectrumEditorWnd;

// Text of the box the curve editor shows after each Apply.
constexpr const wchar_t* kApplied =
    L"Curve edits applied in memory. Use Save Profile to persist them.";

// Flat spectra with one set of the header's size and, when `otherSize` is set,
// a second set of that size.
ReferenceProfile FlatProfileOfSize(int fftSize = 4096, int otherSize = 0)
{
    // An FFT size of N holds N / 2 + 1 bins, for example 2049 for 4096. Set 0 copies the header
    // spectra, so the header and the first set start out equal.
    ReferenceProfile profile;
    profile.sampleRate = 44100;
    profile.fftSize = fftSize;
    const auto bins = [](int size) { return static_cast<std::size_t>(size / 2 + 1); };
    profile.midSpectrum.assign(bins(fftSize), -20.0);
    profile.sideSpectrum.assign(bins(fftSize), -32.0);
    profile.spectrumSets.push_back({fftSize, profile.midSpectrum, profile.sideSpectrum});
    if (otherSize > 0)
    {
        profile.spectrumSets.push_back({otherSize, std::vector<double>(bins(otherSize), -21.0),
                                        std::vector<double>(bins(otherSize), -33.0)});
    }
    return profile;
}

// This helper builds the expected spectrum for a given curve. Applying the correction several
// times matches the same number of Apply clicks in the dialog.
std::vector<double> Added(std::vector<double> spectrum, const std::vector<double>& points,
                          int fftSize, int times = 1)
{
    for (int i = 0; i < times; ++i)
    {
        AddSplineCorrection(spectrum, points, 44100, fftSize, 1.0, 0.0);
    }
    return spectrum;
}

// A fresh folder under the temporary folder, removed with everything in it.
struct TempFolder
{
    explicit TempFolder(const std::string& prefix)
    {
        // Two random numbers in the folder name keep parallel or repeated runs from sharing a
        // folder.
        std::random_device seed;
        path =
            fs::temp_directory_path() / (prefix + std::to_string(seed()) + std::to_string(seed()));
        fs::create_directories(path);
    }
    ~TempFolder()
    {
        // The error_code overload of remove_all reports failure without throwing, so the
        // destructor cannot throw while it cleans up.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::wstring PathOf(const std::wstring& name) const
    {
        return FsPathToWide(path / WidePathToFs(name));
    }

    fs::path path;
};

using ProfileDialogTest = ScriptedModalTest;

// ---- Curve editor ----

TEST_F(ProfileDialogTest, CurveEditorPointCountCutsOrPadsTheEditedSet)
{
    // Six points are set and then a point count is chosen. Item 0 cuts the list to its first four
    // values, and item 2 pads it with zeros to eight, instead of resampling the curve.
    const struct
    {
        int item;
        std::vector<double> expected;
    } cases[] = {{0, {0, 3, 6, 9}}, {2, {0, 3, 6, 9, 12, 15, 0, 0}}};
    for (const auto& c : cases)
    {
        const ReferenceProfile original = FlatProfileOfSize();
        ReferenceProfile profile = original;
        CProfileCurveEditorDlg dialog(&profile);
        std::vector<double> shown;
        drives.push_back(
            [&](HWND d)
            {
                dialog.spectrumEditor.SetPoints({0, 3, 6, 9, 12, 15});
                dialog.pointsCombo.SetCurSel(c.item);
                // The selection-change notification is what makes the dialog read the new point
                // count. Setting the selection alone does not notify it.
                Command(d, 1056, CBN_SELCHANGE);
                shown = dialog.spectrumEditor.points;
                Command(d, IDOK);
            });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.midPoints, c.expected);
        EXPECT_EQ(shown, c.expected) << "the editor shows the cut or padded set, not a resample";
        EXPECT_EQ(dialog.sidePoints, std::vector<double>(c.expected.size(), 0.0));
        // Nothing was applied before OK, so the profile stays equal to its copy and no box is
        // shown.
        EXPECT_EQ(profile, original) << "Close without Apply leaves the profile as it was";
        EXPECT_TRUE(boxes.empty());
    }
}

// Mid and side each keep their own points. Switching channels shows the other channel's points as
// referencePoints, and Reset clears only the channel on show.
TEST_F(ProfileDialogTest, CurveEditorKeepsEachChannelsPointsAndResetsOnlyTheShownOne)
{
    ReferenceProfile profile = FlatProfileOfSize();
    CProfileCurveEditorDlg dialog(&profile);
    const std::vector<double> mid{1, 2, 3, 4, 5, 6};
    const std::vector<double> side{-1, -2, -3, -4, -5, -6};
    std::vector<double> midShownAgain, sideAsReference, sideSpectrumShown;
    drives.push_back(
        [&](HWND d)
        {
            dialog.spectrumEditor.SetPoints(mid);
            Command(d, 1055); // Side
            sideSpectrumShown = dialog.spectrumEditor.spectrum;
            dialog.spectrumEditor.SetPoints(side);
            Command(d, 1054); // Mid
            midShownAgain = dialog.spectrumEditor.points;
            sideAsReference = dialog.spectrumEditor.referencePoints;
            Command(d, 1055);
            Command(d, 1057); // Reset on Side
        });
    dialog.DoModal();
    EXPECT_EQ(sideSpectrumShown, profile.sideSpectrum);
    EXPECT_EQ(midShownAgain, mid);
    EXPECT_EQ(sideAsReference, side);
    EXPECT_EQ(dialog.midPoints, mid);
    EXPECT_EQ(dialog.sidePoints, std::vector<double>(6, 0.0));
}

// Applying twice adds the curve twice to every set. Each set maps the points with its own FFT
// size, 4096 and 1024, and the header spectra follow set 0.
TEST_F(ProfileDialogTest, CurveEditorApplyAddsTheCurveToEverySetOnItsOwnAxis)
{
    const ReferenceProfile original = FlatProfileOfSize(4096, 1024);
    ReferenceProfile profile = original;
    CProfileCurveEditorDlg dialog(&profile);
    const std::vector<double> mid{6, 0, -3, 0, 2, 4};
    drives.push_back(
        [&](HWND d)
        {
            dialog.spectrumEditor.SetPoints(mid);
            Command(d, 1058);
            Command(d, 1058);
            Command(d, IDOK);
        });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(profile.spectrumSets.size(), 2u);
    for (std::size_t s = 0; s < 2; ++s)
    {
        const SpectrumSet& was = original.spectrumSets[s];
        EXPECT_EQ(profile.spectrumSets[s].mid, Added(was.mid, mid, was.fftSize, 2)) << s;
        // All side points are zero, so the side spectra stay as they were.
        EXPECT_EQ(profile.spectrumSets[s].side, was.side) << "zero side points add nothing";
    }
    EXPECT_EQ(profile.fftSize, 4096);
    EXPECT_EQ(profile.midSpectrum, profile.spectrumSets[0].mid);
    EXPECT_EQ(dialog.midPoints, mid) << "the points stay after Apply";
    // Each Apply shows its own information box.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, kApplied);
    EXPECT_EQ(boxes[0].flags & MB_ICONINFORMATION, MB_ICONINFORMATION);
}

// A set with FFT size 0 is mapped with the header's 2048 instead.
TEST_F(ProfileDialogTest, CurveEditorMapsASetWithoutASizeOnTheHeadersAxis)
{
    ReferenceProfile profile = FlatProfileOfSize(2048);
    profile.spectrumSets[0].fftSize = 0;
    const ReferenceProfile original = profile;
    CProfileCurveEditorDlg dialog(&profile);
    const std::vector<double> mid{6, 0, -3, 0, 2, 4};
    drives.push_back(
        [&](HWND d)
        {
            dialog.spectrumEditor.SetPoints(mid);
            Command(d, 1058);
        });
    dialog.DoModal();
    ASSERT_EQ(profile.spectrumSets.size(), 1u);
    EXPECT_EQ(profile.spectrumSets[0].mid, Added(original.spectrumSets[0].mid, mid, 2048));
}

// When there are no spectrum sets, only the header's side spectrum receives the side curve, and
// the mid spectrum is left as it was.
TEST_F(ProfileDialogTest, CurveEditorWithoutSetsChangesOnlyTheHeaderSpectra)
{
    ReferenceProfile profile = FlatProfileOfSize(2048);
    profile.spectrumSets.clear();
    const ReferenceProfile original = profile;
    CProfileCurveEditorDlg dialog(&profile);
    const std::vector<double> side{0, 0, 5, 5, 0, 0};
    drives.push_back(
        [&](HWND d)
        {
            Command(d, 1055);
            dialog.spectrumEditor.SetPoints(side);
            Command(d, 1058);
        });
    dialog.DoModal();
    EXPECT_EQ(profile.fftSize, 2048);
    EXPECT_TRUE(profile.spectrumSets.empty());
    EXPECT_EQ(profile.midSpectrum, original.midSpectrum);
    EXPECT_EQ(profile.sideSpectrum, Added(original.sideSpectrum, side, 2048));
}

// With no profile the editor has no spectrum, and Apply, count and Reset all show nothing. With an
// empty profile Apply still reports success but leaves the profile equal to a default one.
TEST_F(ProfileDialogTest, CurveEditorWithoutAProfileOrSpectraStaysEmptyAndAppliesNothing)
{
    CProfileCurveEditorDlg none(nullptr);
    std::size_t spectrumBins = 1;
    drives.push_back(
        [&](HWND d)
        {
            spectrumBins = none.spectrumEditor.spectrum.size();
            Command(d, 1058);
            Command(d, 1056, CBN_SELCHANGE);
            Command(d, 1057);
        });
    none.DoModal();
    EXPECT_EQ(spectrumBins, 0u);
    EXPECT_TRUE(boxes.empty());

    ReferenceProfile empty;
    CProfileCurveEditorDlg dialog(&empty);
    drives.push_back(
        [&](HWND d)
        {
            dialog.spectrumEditor.SetPoints({1, 1, 1, 1, 1, 1});
            Command(d, 1058);
        });
    dialog.DoModal();
    EXPECT_EQ(empty, ReferenceProfile{});
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{kApplied});
}

TEST_F(ProfileDialogTest, CurveEditorPictureAfterADragAndAnApply)
{
    ReferenceProfile profile = FlatProfileOfSize(4096, 1024);
    // The falling slope gives the picture a visible curve.
    for (std::size_t i = 0; i < profile.midSpectrum.size(); ++i)
    {
        profile.midSpectrum[i] -= 10.0 * std::log10(1.0 + double(i));
    }
    profile.spectrumSets[0].mid = profile.midSpectrum;
    const ReferenceProfile original = profile;
    CProfileCurveEditorDlg dialog(&profile);
    ASSERT_TRUE(dialog.Create(CProfileCurveEditorDlg::kTemplateId));
    dialog.ShowWindow(SW_SHOW);
    PumpPendingMessages();

    CWnd& editor = dialog.spectrumEditor;
    CRect client;
    editor.GetClientRect(&client);
    // The dialog hides the frame control and places the spectrum editor on its rectangle.
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog.GetSafeHwnd(), 1053)));
    CRect frame;
    ::GetWindowRect(::GetDlgItem(dialog.GetSafeHwnd(), 1053), &frame);
    CRect placed;
    editor.GetWindowRect(&placed);
    EXPECT_EQ(placed, frame) << "the editor sits where its frame was";

    const RECT plot = Editor::PlotRect(client.Size());
    const auto pointAt = [&](std::size_t j)
    {
        const Gdiplus::PointF c = Editor::ControlPointPosition(
            plot, j, dialog.spectrumEditor.points.size(), dialog.spectrumEditor.points[j]);
        return ScreenPoint(editor, int(std::lround(c.X)), int(std::lround(c.Y)));
    };
    // The test drags control point 2 forty pixels up with the mouse. A higher point on screen is a
    // positive value, which the dialog's mid set must receive.
    const POINT start = pointAt(2);
    session->PressButton(start);
    session->MoveMouse({start.x, start.y - 40});
    session->ReleaseButton({start.x, start.y - 40});
    ASSERT_GT(dialog.midPoints[2], 0.0) << "the drag reached the dialog's mid set";
    Command(dialog.GetSafeHwnd(), 1058);
    PumpPendingMessages();
    EXPECT_NE(profile.midSpectrum, original.midSpectrum);
    EXPECT_TRUE(RenderWindowToPng(dialog.GetSafeHwnd(), std::string(BRVL_TEST_OUTPUT_DIR) +
                                                            "/profile_curve_editor_dialog.png"));
    dialog.DestroyWindow();
}

// ---- Profile editor ----

class ProfileEditorDialogTest : public ProfileDialogTest
{
protected:
    std::wstring PathOf(const std::wstring& name) const { return temp.PathOf(name); }

    // This writes a 1024-point profile with a flagged loudness of -11.5 under the given file name
    // and returns its full path.
    std::wstring Write(const std::wstring& name, const std::string& profileName)
    {
        ReferenceProfile profile = FlatProfileOfSize(1024);
        profile.name = profileName;
        profile.integratedLufs = -11.5;
        profile.hasIntegratedLufs = true;
        WriteReferenceProfile(PathOf(name), profile);
        return PathOf(name);
    }

    void WriteMeta(const std::string& text) const
    {
        std::ofstream(folder / "meta.json", std::ios::binary) << text;
    }

    // A modeless editor on `path`, loaded and initialised.
    void Open(CProfileEditor& editor, const std::wstring& path)
    {
        // LoadProfile reads the profile before the window is created. A failure here aborts the
        // calling test through ASSERT.
        editor.profilePath = path.c_str();
        CString error;
        ASSERT_TRUE(editor.LoadProfile(error)) << WideToUtf8(error.GetString());
        ASSERT_TRUE(editor.Create(CProfileEditor::kTemplateId));
        hwnd = editor.GetSafeHwnd();
    }

    // The rename helper types the new name into the name field and presses Rename.
    void Rename(const std::wstring& typed)
    {
        ::SetDlgItemTextW(hwnd, 1015, typed.c_str());
        Command(hwnd, 1043);
    }

    TempFolder temp{"brvl_profile_editor_"};
    // This reference binds to temp's path, so temp must be declared before it and therefore
    // constructed first.
    const fs::path& folder = temp.path;
    HWND hwnd = nullptr;
};

// A non-ASCII name must survive load and save through the dialog. The loudness flag stays as
// stored unless a value is typed, and typing one sets it.
TEST_F(ProfileEditorDialogTest, LoadAndSaveKeepANonAsciiNameAndTheLoudnessFlag)
{
    const std::string name = "Größe — 夜の音";
    const struct
    {
        const wchar_t* lufsTyped; // null: the field as filled
        bool storedFlag;
        bool expectedFlag;
    } cases[] = {{nullptr, false, false}, {nullptr, true, true}, {L"-9.5", false, true}};
    for (const auto& c : cases)
    {
        ReferenceProfile stored = FlatProfileOfSize(1024);
        stored.name = name;
        // A flagged value of -0.1 / 3 has no exact 15-digit text, so the field cannot show it
        // exactly.
        stored.integratedLufs = c.storedFlag ? -0.1 / 3.0 : 0.0; // no exact 15-digit text
        stored.hasIntegratedLufs = c.storedFlag;
        const std::wstring path = PathOf(L"Klang ü.prs");
        WriteReferenceProfile(path, stored);

        CProfileEditor editor;
        editor.profilePath = path.c_str();
        CString error;
        ASSERT_TRUE(editor.LoadProfile(error));
        drives.push_back(
            [&](HWND d)
            {
                EXPECT_EQ(TextOf(d, 1033), Utf8ToWide(name));
                if (c.lufsTyped != nullptr)
                {
                    ::SetDlgItemTextW(d, 1038, c.lufsTyped);
                }
                Command(d, 1041);
                Command(d, IDOK);
            });
        ASSERT_EQ(editor.DoModal(), IDOK);
        const ReferenceProfile saved = ReadReferenceProfile(path);
        EXPECT_EQ(saved.name, name);
        EXPECT_EQ(saved.hasIntegratedLufs, c.expectedFlag);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().text, L"Profile metadata saved.");
        boxes.clear();
    }
}

// When a number field cannot be parsed, both Save and OK show "Enter a number." and the dialog
// stays open. The file's write time and its encoded bytes are compared to show that nothing was
// written.
TEST_F(ProfileEditorDialogTest, AnUnparsableNumberStopsSaveAndClose)
{
    const std::wstring path = Write(L"a.prs", "A");
    const auto before = fs::last_write_time(WidePathToFs(path));
    const std::string bytesBefore = EncodeReferenceProfile(ReadReferenceProfile(path));
    CProfileEditor editor;
    editor.profilePath = path.c_str();
    CString error;
    ASSERT_TRUE(editor.LoadProfile(error));
    bool openAfterClose = false;
    drives.push_back(
        [&](HWND d)
        {
            ::SetDlgItemTextW(d, 1033, L"renamed in the field");
            ::SetDlgItemTextW(d, 1036, L"1.2x");
            Command(d, 1041);
            Command(d, IDOK);
            openAfterClose = ::IsWindowVisible(d) != FALSE;
        });
    EXPECT_EQ(editor.DoModal(), IDCANCEL);
    EXPECT_TRUE(openAfterClose);
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{L"Enter a number.", L"Enter a number."}));
    EXPECT_EQ(fs::last_write_time(WidePathToFs(path)), before);
    EXPECT_EQ(EncodeReferenceProfile(ReadReferenceProfile(path)), bytesBefore);
}

// A typed name is trimmed and given the .prs extension in the profile's own folder. Blank names
// and names with path parts are refused.
TEST_F(ProfileEditorDialogTest, RenameGivesAProfileNameInTheSameFolder)
{
    const struct
    {
        const wchar_t* typed;
        const wchar_t* result; // null: refused, the file stays
    } cases[] = {
        {L" mix ", L"mix.prs"}, {L"mix.txt", L"mix.prs"}, {L"X.PRS", L"X.prs"},
        {L"", nullptr},         {L"   ", nullptr},        {L"../x", nullptr},
        {L"/tmp/abs", nullptr}, {L"sub\\y", nullptr},
    };
    for (const auto& c : cases)
    {
        const std::wstring source = Write(L"start.prs", "S");
        CProfileEditor editor;
        Open(editor, source);
        Rename(c.typed);
        const std::string label = WideToUtf8(c.typed);
        ASSERT_EQ(boxes.size(), 1u) << label;
        if (c.result == nullptr)
        {
            EXPECT_EQ(boxes[0].text, L"Enter a new profile file name first.") << label;
            EXPECT_TRUE(fs::exists(WidePathToFs(source))) << label;
            // After a refused rename the folder still holds only the source file.
            EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
                << label;
        }
        else
        {
            const std::wstring target = PathOf(c.result);
            EXPECT_EQ(boxes[0].text, L"Profile renamed.") << label;
            EXPECT_FALSE(fs::exists(WidePathToFs(source))) << label;
            EXPECT_EQ(ReadReferenceProfile(target).name, "S") << label;
            EXPECT_EQ(std::wstring(editor.profilePath), target) << label;
            EXPECT_EQ(TextOf(hwnd, 1032), target) << label;
            EXPECT_EQ(TextOf(hwnd, 1015), c.result) << label;
            fs::remove(WidePathToFs(target));
        }
        editor.DestroyWindow();
        boxes.clear();
    }
}

// A hard link is a second name for the same file. Renaming to either the same name or the alias
// shows no box and changes nothing.
TEST_F(ProfileEditorDialogTest, RenameToTheSameFileDoesNothing)
{
    const std::wstring source = Write(L"same.prs", "S");
    // Another spelling of the same file: a second link to it.
    fs::create_hard_link(WidePathToFs(source), folder / "alias.prs");
    CProfileEditor editor;
    Open(editor, source);
    Rename(L"same.prs");
    Rename(L"alias");
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(fs::exists(WidePathToFs(source)));
    EXPECT_TRUE(fs::exists(folder / "alias.prs"));
    EXPECT_EQ(std::wstring(editor.profilePath), source);
    editor.DestroyWindow();
}

// Overwriting an existing name first asks Yes/No with No as the default. Answering No keeps both
// files. Answering Yes replaces the target and carries the source's comment over, and meta.json is
// left with a single entry.
TEST_F(ProfileEditorDialogTest, RenameOverAnExistingFileAsksFirstAndTheCommentFollows)
{
    const std::wstring source = Write(L"mine.prs", "Mine");
    const std::wstring target = Write(L"theirs.prs", "Theirs");
    ASSERT_TRUE(SetLibraryComment(target, L"their comment"));
    ASSERT_TRUE(SetLibraryComment(source, L"my comment"));
    CProfileEditor editor;
    Open(editor, source);

    answers = {IDNO};
    Rename(L"theirs");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"theirs.prs already exists.\nOverwrite it?");
    EXPECT_EQ(boxes[0].flags & (MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2),
              UINT(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_EQ(ReadReferenceProfile(source).name, "Mine");
    EXPECT_EQ(ReadReferenceProfile(target).name, "Theirs");
    EXPECT_EQ(std::wstring(editor.profilePath), source);

    answers = {IDYES};
    Rename(L"theirs");
    EXPECT_EQ(boxes.back().text, L"Profile renamed.");
    EXPECT_FALSE(fs::exists(WidePathToFs(source)));
    EXPECT_EQ(ReadReferenceProfile(target).name, "Mine");
    EXPECT_EQ(GetLibraryComment(target), "my comment");
    EXPECT_EQ(std::wstring(editor.libraryComment), L"my comment");
    EXPECT_EQ(LoadLibraryComments(FsPathToWide(folder)).size(), 1u);
    // A later save changes the comment that is read back.
    ::SetDlgItemTextW(hwnd, 1040, L"changed");
    Command(hwnd, 1042);
    EXPECT_EQ(boxes.back().text, L"Library comment saved.");
    EXPECT_EQ(GetLibraryComment(target), "changed");
    editor.DestroyWindow();
}

// A rename that meets a directory named like the target reports an error after the Yes answer. The
// directory and the source file both stay.
TEST_F(ProfileEditorDialogTest, RenameOntoADirectoryKeepsEverything)
{
    const std::wstring source = Write(L"keep.prs", "Keep");
    fs::create_directories(folder / "dir.prs" / "inside");
    CProfileEditor editor;
    Open(editor, source);
    answers = {IDYES};
    Rename(L"dir");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text.rfind(L"Failed to remove the existing file:\n", 0), 0u);
    EXPECT_EQ(boxes[1].flags & MB_ICONERROR, UINT(MB_ICONERROR));
    EXPECT_TRUE(fs::exists(folder / "dir.prs" / "inside"));
    EXPECT_EQ(ReadReferenceProfile(source).name, "Keep");
    editor.DestroyWindow();
}

// A meta.json that is not valid JSON makes a comment save fail with an error box. A rename still
// happens but warns that the comment did not move, and meta.json is left byte for byte for repair.
TEST_F(ProfileEditorDialogTest, AMalformedMetaFileMakesCommentWritesFailLoudly)
{
    const std::wstring source = Write(L"c.prs", "C");
    WriteMeta("[{\"file\": \"c.prs\", ");
    CProfileEditor editor;
    Open(editor, source);
    Command(hwnd, 1042);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Failed to save library comment: the folder's \"meta.json\" is not "
                             L"valid JSON and was left as it is.");
    EXPECT_EQ(boxes[0].flags & MB_ICONERROR, UINT(MB_ICONERROR));

    Rename(L"d");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, L"Profile renamed, but its library comment could not be moved.");
    EXPECT_EQ(boxes[1].flags & MB_ICONWARNING, UINT(MB_ICONWARNING));
    EXPECT_TRUE(fs::exists(folder / "d.prs"));
    std::ifstream meta(folder / "meta.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(meta), {}), "[{\"file\": \"c.prs\", ")
        << "the hand-edited file is left for repair";
    editor.DestroyWindow();
}

// A rename whose "meta.json" cannot be stored warns of the comment only when
// there was one to move: the entries of a profile without a comment leave the
// file alone. A file that is not JSON may hold its comment, so it warns then.
TEST_F(ProfileEditorDialogTest, ARenameSpeaksOfTheCommentOnlyWhenItHadOneToMove)
{
    // Each fault in kMetaFaults is tried with and without an entry for the renamed file. Now equal
    // to Before shows that meta.json was not rewritten in either case.
    for (const MetaFault fault : kMetaFaults)
    {
        for (const bool commented : {true, false})
        {
            const std::wstring source = Write(L"c.prs", "C");
            fs::remove(folder / "d.prs");
            CProfileEditor editor;
            Open(editor, source);
            boxes.clear();
            {
                const MetaFileFault failing(fault, folder, commented ? "c.prs" : "other.prs");
                SCOPED_TRACE(testing::Message()
                             << failing.What() << (commented ? ", with" : ", without")
                             << " a comment");
                Rename(L"d");
                // A file that is not JSON may still hold the comment, so it warns even when no
                // entry was planted.
                const bool warned = commented || fault == MetaFault::kNotJson;
                EXPECT_EQ(BoxTexts(),
                          std::vector<std::wstring>{
                              warned ? L"Profile renamed, but its library comment could not be "
                                       L"moved."
                                     : L"Profile renamed."});
                EXPECT_TRUE(fs::exists(folder / "d.prs"));
                EXPECT_EQ(failing.Now(), failing.Before());
            }
            editor.DestroyWindow();
        }
    }
}

// Save Comment says why a comment could not be stored and leaves "meta.json"
// as it was.
TEST_F(ProfileEditorDialogTest, ACommentThatCannotBeStoredSaysWhy)
{
    const std::wstring source = Write(L"c.prs", "C");
    CProfileEditor editor;
    Open(editor, source);
    ::SetDlgItemTextW(hwnd, 1040, L"new comment");
    for (const MetaFault fault : kMetaFaults)
    {
        const MetaFileFault failing(fault, folder, "c.prs");
        SCOPED_TRACE(failing.What());
        boxes.clear();
        Command(hwnd, 1042);
        EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"Failed to save library comment: " +
                                                        Utf8ToWide(failing.Why()) + L"."});
        EXPECT_EQ(boxes.at(0).flags & MB_ICONERROR, UINT(MB_ICONERROR));
        EXPECT_EQ(failing.Now(), failing.Before());
    }
    editor.DestroyWindow();
}

// Analyze fills only the description field from the loaded profile. The name and number already
// typed stay as typed.
TEST_F(ProfileEditorDialogTest, AnalyzeWritesOnlyTheDescription)
{
    const std::wstring path = PathOf(L"empty.prs");
    WriteReferenceProfile(path, ReferenceProfile{});
    CProfileEditor editor;
    Open(editor, path);
    ::SetDlgItemTextW(hwnd, 1033, L"typed name");
    ::SetDlgItemTextW(hwnd, 1039, L"0.5");
    Command(hwnd, 1044);
    EXPECT_EQ(TextOf(hwnd, 1034),
              L"balanced tonal profile. open upper stereo field and wider low-band spread. "
              L"moderate loudness intent.");
    EXPECT_EQ(TextOf(hwnd, 1033), L"typed name");
    EXPECT_EQ(TextOf(hwnd, 1039), L"0.5");
    editor.DestroyWindow();
}

TEST_F(ProfileEditorDialogTest, BadPathsAndFilesAreReportedAndLoseNothing)
{
    CProfileEditor editor;
    CString error;
    // An empty path is refused by load and by save, and comment save also fails.
    EXPECT_FALSE(editor.LoadProfile(error));
    EXPECT_EQ(std::wstring(error), L"Profile path is empty.");
    error.Empty();
    EXPECT_FALSE(editor.SaveProfile(error));
    EXPECT_EQ(std::wstring(error), L"Profile path is empty.");
    EXPECT_FALSE(editor.SaveComment(error));

    const std::wstring good = Write(L"good.prs", "Good");
    editor.profilePath = good.c_str();
    ASSERT_TRUE(editor.LoadProfile(error));
    std::ofstream(folder / "bad.prs", std::ios::binary) << "not a profile";
    editor.profilePath = PathOf(L"bad.prs").c_str();
    error.Empty();
    EXPECT_FALSE(editor.LoadProfile(error));
    EXPECT_FALSE(error.IsEmpty());
    // A failed load leaves the profile that was loaded before it in place.
    EXPECT_EQ(editor.profile.name, "Good") << "a failed read keeps the profile";

    editor.profilePath = L"";
    ASSERT_TRUE(editor.Create(CProfileEditor::kTemplateId));
    Command(editor.GetSafeHwnd(), 1043);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"Profile path is empty."});
    editor.DestroyWindow();
}

// The first drive opens the curve editor from the profile editor. The second runs in that nested
// dialog and applies a curve, so the editor's in-memory profile changes while the file, never
// saved, stays as it was.
TEST_F(ProfileEditorDialogTest, CurveEditorChangesReachTheFileOnlyThroughSave)
{
    const std::wstring path = Write(L"curve.prs", "Curve");
    const ReferenceProfile before = ReadReferenceProfile(path);
    CProfileEditor editor;
    editor.profilePath = path.c_str();
    CString error;
    ASSERT_TRUE(editor.LoadProfile(error));
    drives.push_back([&](HWND d) { Command(d, 1052); });
    drives.push_back(
        [&](HWND d)
        {
            auto* curve = static_cast<CProfileCurveEditorDlg*>(CWnd::FromHandle(d));
            curve->spectrumEditor.SetPoints({3, 3, 3, 3, 3, 3});
            Command(d, 1058);
            Command(d, IDOK);
        });
    editor.DoModal();
    EXPECT_EQ(ReadReferenceProfile(path), before);
    EXPECT_EQ(editor.profile.midSpectrum, Added(before.midSpectrum, {3, 3, 3, 3, 3, 3}, 1024));
}

TEST_F(ProfileEditorDialogTest, EditorPicture)
{
    ReferenceProfile profile = FlatProfileOfSize(1024);
    profile.name = "Warm Pop Master";
    profile.description = "balanced tonal profile.\r\nmoderate loudness intent.";
    profile.sourceFileName = "final_mix_v3.wav";
    profile.referenceMatchRms = 0.125;
    profile.integratedLufs = -9.5;
    profile.truePeak = 0.98;
    const std::wstring path = PathOf(L"warm.prs");
    WriteReferenceProfile(path, profile);
    SetLibraryComment(path, L"Bright and loud.");
    CProfileEditor editor;
    Open(editor, path);
    editor.ShowWindow(SW_SHOW);
    PumpPendingMessages();
    EXPECT_EQ(TextOf(hwnd, 1040), L"Bright and loud.");
    EXPECT_EQ(TextOf(hwnd, 1038), L"-9.5");
    EXPECT_TRUE(
        RenderWindowToPng(hwnd, std::string(BRVL_TEST_OUTPUT_DIR) + "/profile_editor_dialog.png"));
    editor.DestroyWindow();
}

// ---- Mix dialog ----

struct FakeMixOwner : IMixProfileOwner
{
    // A Mix entry records what one mix call received: both profile paths and the slider position.
    struct Mix
    {
        std::wstring a, b;
        int position;
    };
    // Each callback records its inputs, runs the optional during hook against the dialog and
    // returns the configured result.
    bool MixProfilesForPreview(CMixProfileDlg& dialog) override
    {
        mixes.push_back(
            {dialog.profilePathA.GetString(), dialog.profilePathB.GetString(), dialog.mixPosition});
        if (during)
        {
            during(dialog);
        }
        return mixResult;
    }
    bool SaveMergedProfile(CMixProfileDlg& dialog) override
    {
        saves.push_back(dialog.nameText.GetString());
        if (during)
        {
            during(dialog);
        }
        return saveResult;
    }
    // Counts restore calls, so tests can check which ways of closing the dialog restore the
    // profile.
    void RestoreProfileAfterMix() override { ++restores; }

    std::vector<Mix> mixes;
    std::vector<std::wstring> saves;
    int restores = 0;
    bool mixResult = true;
    bool saveResult = true;
    // An optional hook the callbacks run against the live dialog, for example to destroy it in
    // mid-call.
    std::function<void(CMixProfileDlg&)> during;
};

class MixDialogTest : public ProfileDialogTest
{
protected:
    // The file dialog refuses a file that does not exist, so the picks are real files.
    MixDialogTest()
    {
        for (const char* name : {"a one.prs", "b.prs", "Warm Pop.prs", "Club Loud.prs"})
        {
            std::ofstream(temp.path / name) << "x";
        }
    }

    std::wstring PathOf(const std::wstring& name) const { return temp.PathOf(name); }

    // The dialog is modeless, so it is created, shown and then driven directly through hwnd.
    void Open(CMixProfileDlg& dialog, IMixProfileOwner* withOwner)
    {
        dialog.owner = withOwner;
        dialog.nameText = L"MergedProfile";
        ASSERT_TRUE(dialog.Create(CMixProfileDlg::kTemplateId));
        dialog.ShowWindow(SW_SHOW);
        hwnd = dialog.GetSafeHwnd();
    }

    TempFolder temp{"brvl_mix_dialog_"};
    FakeMixOwner owner;
    HWND hwnd = nullptr;
};

TEST_F(MixDialogTest, OpensWithTheSliderInTheMiddleAndTheCheckBoxHidden)
{
    // The second round shows that a new dialog starts its slider back at 50, even after the first
    // dialog left it at 80.
    for (int round = 0; round < 2; ++round)
    {
        CMixProfileDlg dialog;
        Open(dialog, &owner);
        wchar_t caption[64] = {};
        ::GetWindowTextW(hwnd, caption, 64);
        EXPECT_EQ(std::wstring(caption), L"Mix Profiles");
        EXPECT_EQ(dialog.slider.GetPos(), 50);
        EXPECT_EQ(dialog.slider.GetRangeMax(), 100);
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(hwnd, 1005)));
        EXPECT_EQ(TextOf(hwnd, 1015), L"MergedProfile");
        dialog.slider.SetPos(80);
        Command(hwnd, IDCANCEL);
        EXPECT_FALSE(::IsWindow(hwnd));
    }
}

TEST_F(MixDialogTest, LoadChoosesAProfileAndACancelKeepsTheEarlierChoice)
{
    CMixProfileDlg dialog;
    Open(dialog, &owner);
    // An empty pick stands for a cancelled file dialog. The second load of A is cancelled and
    // keeps the first choice, and its request starts from the file chosen before.
    picks = {PathOf(L"a one.prs"), L"", PathOf(L"b.prs")};
    Command(hwnd, 1048);
    Command(hwnd, 1048);
    Command(hwnd, 1049);
    EXPECT_EQ(std::wstring(dialog.profilePathA), PathOf(L"a one.prs"));
    EXPECT_EQ(TextOf(hwnd, 1046), L"a one.prs");
    EXPECT_EQ(TextOf(hwnd, 1047), L"b.prs");
    ASSERT_EQ(fileRequests.size(), 3u);
    const FileDialogRequest& first = fileRequests[0];
    EXPECT_TRUE(first.open);
    EXPECT_EQ(first.title, L"Load Reference Profile");
    EXPECT_EQ(first.initialFolder, GetUserProfilesFolder());
    EXPECT_EQ(first.defaultExtension, L"prs");
    ASSERT_EQ(first.filters.size(), 1u);
    EXPECT_EQ(first.filters[0].second, L"*.prs");
    EXPECT_EQ(first.flags & (OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY),
              DWORD(OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY));
    EXPECT_TRUE(first.fileName.empty());
    EXPECT_EQ(fileRequests[1].fileName, PathOf(L"a one.prs"));

    dialog.slider.SetPos(30);
    Command(hwnd, 1051);
    ASSERT_EQ(owner.mixes.size(), 1u);
    EXPECT_EQ(owner.mixes[0].a, PathOf(L"a one.prs"));
    EXPECT_EQ(owner.mixes[0].b, PathOf(L"b.prs"));
    EXPECT_EQ(owner.mixes[0].position, 30);
    EXPECT_TRUE(::IsWindow(hwnd)) << "Mix keeps the dialog open";
    dialog.DestroyWindow();
}

// Save asks the owner only after a Mix has succeeded. A refused save keeps the dialog and its
// typed name, and a successful save closes the dialog without a restore.
TEST_F(MixDialogTest, SaveNeedsASuccessfulMixAndClosesOnlyWhenTheOwnerSaved)
{
    CMixProfileDlg dialog;
    Open(dialog, &owner);
    Command(hwnd, IDOK);
    EXPECT_TRUE(owner.saves.empty()) << "nothing mixed yet, nothing to save";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Mix the profiles first so there is a preview profile to save.");
    EXPECT_EQ(boxes[0].flags & MB_ICONINFORMATION, UINT(MB_ICONINFORMATION));

    owner.mixResult = false;
    Command(hwnd, 1051);
    Command(hwnd, IDOK);
    EXPECT_TRUE(owner.saves.empty()) << "a failed Mix left nothing to save";

    owner.mixResult = true;
    owner.saveResult = false;
    Command(hwnd, 1051);
    ::SetDlgItemTextW(hwnd, 1015, L"Blend");
    Command(hwnd, IDOK);
    EXPECT_EQ(owner.saves, std::vector<std::wstring>{L"Blend"});
    EXPECT_TRUE(::IsWindow(hwnd)) << "a refused save leaves the dialog open";
    EXPECT_EQ(TextOf(hwnd, 1015), L"Blend");

    owner.saveResult = true;
    Command(hwnd, IDOK);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(owner.restores, 0);
}

// Escape and WM_CLOSE each call the owner's restore once and destroy the window, which leaves the
// object with no handle.
TEST_F(MixDialogTest, EscapeAndTheCloseBoxRestoreThenDestroy)
{
    for (int way = 0; way < 2; ++way)
    {
        CMixProfileDlg dialog;
        Open(dialog, &owner);
        ::SetFocus(::GetDlgItem(hwnd, 1015));
        if (way == 0)
        {
            session->Key(VK_ESCAPE, 0x1B);
        }
        else
        {
            ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
        }
        EXPECT_EQ(owner.restores, way + 1);
        EXPECT_FALSE(::IsWindow(hwnd)) << way;
        EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    }
}

// Without an owner, Mix only copies the slider into mixPosition. OK then neither closes the dialog
// nor shows a box, and Cancel still closes it.
TEST_F(MixDialogTest, WithoutAnOwnerOnlyTheSliderIsRead)
{
    CMixProfileDlg dialog;
    Open(dialog, nullptr);
    dialog.slider.SetPos(70);
    Command(hwnd, 1051);
    Command(hwnd, IDOK);
    EXPECT_EQ(dialog.mixPosition, 70);
    EXPECT_TRUE(::IsWindow(hwnd));
    EXPECT_TRUE(boxes.empty());
    Command(hwnd, IDCANCEL);
    EXPECT_FALSE(::IsWindow(hwnd));
}

// The owner destroys the dialog inside the Mix and Save callbacks. The dialog must then neither
// use its window nor fail, and must end with no handle.
TEST_F(MixDialogTest, AnOwnerThatDestroysTheDialogInItsCallbackIsSafe)
{
    owner.during = [](CMixProfileDlg& d) { d.DestroyWindow(); };
    CMixProfileDlg first;
    Open(first, &owner);
    Command(hwnd, 1051);
    EXPECT_FALSE(::IsWindow(hwnd));

    owner.during = nullptr;
    CMixProfileDlg second;
    Open(second, &owner);
    Command(hwnd, 1051);
    owner.during = [](CMixProfileDlg& d) { d.DestroyWindow(); };
    Command(hwnd, IDOK);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(second.GetSafeHwnd(), nullptr);
}

TEST_F(MixDialogTest, Picture)
{
    CMixProfileDlg dialog;
    Open(dialog, &owner);
    picks = {PathOf(L"Warm Pop.prs"), PathOf(L"Club Loud.prs")};
    Command(hwnd, 1048);
    Command(hwnd, 1049);
    dialog.slider.SetPos(35);
    ::SetDlgItemTextW(hwnd, 1016, L"Two thirds warm, one third loud.");
    PumpPendingMessages();
    EXPECT_TRUE(
        RenderWindowToPng(hwnd, std::string(BRVL_TEST_OUTPUT_DIR) + "/mix_profile_dialog.png"));
    dialog.DestroyWindow();
}

} // namespace
