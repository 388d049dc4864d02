/*
 * Tests the reference profile inspector page, both as a live child window and as a pure drawing of
 * its state. The Inspector fixture creates a top-level parent, creates the page inside it and
 * records every edit request the page sends up. Window tests drive the page with clicks, presses
 * and mouse moves through the session, then read its public fields. Free-function tests cover
 * layout, card and source-line text, the tone map scale and curve, and the width panel. Paint
 * tests give a State snapshot to the static Draw, render it into GDI+ bitmaps and compare pixels.
 */
#include "profiles/reference_profile_viewport_wnd.h"

#include "base/unicode_text.h"
#include "controls/base/control_messages.h"
#include "controls/base/painting_helpers.h"
#include "engine/profiles/profile_creation.h"
#include "engine/profiles/synthetic_profile.h"
#include "engine/io/wav_writer.h"
#include "platform/win32/test_hooks.h"
#include "profiles/profile_inspector_panels.h"
#include "profiles/stereo_bloom_painter.h"
#include "tests/controls/control_test_kit.h"
#include "tests/support/signals.h"
#include "tests/support/special_values.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using InspectorPage = CReferenceProfileViewportWnd;

// What the reader throws for `path`.
std::wstring ReaderText(const std::wstring& path)
{
    // Returns the exception text or an empty string, so a load that should fail can be compared
    // with exactly what the reader reports for the same path.
    try
    {
        ReadReferenceProfile(path);
    }
    catch (const std::exception& error)
    {
        return Utf8ToWide(error.what());
    }
    return L"";
}

// A profile the creation run made from one second of a tone over wide noise.
const ReferenceProfile& CreatedProfile()
{
    // The static local runs the creation pipeline once per test process, and every test that shows
    // the created profile shares the result.
    static const ReferenceProfile profile = []
    {
        TempDir dir;
        AudioBuffer track = StereoNoise(48000, 1.0, 0.05, 7);
        const AudioBuffer tone = StereoSine(1125.0, 48000, 1.0, 0.3);
        // Indexes the tone by the noise buffer's size, so both buffers must hold the same count of
        // samples.
        for (std::size_t i = 0; i < track.samples.size(); ++i)
        {
            track.samples[i] += tone.samples[i];
        }
        const std::wstring source = FsPathToWide(dir / "generated mix.wav");
        WriteWavFile(source, track, 24);
        EngineRequest request;
        return CreateReferenceProfile(request, source, FsPathToWide(dir / "generated.prs"),
                                      "generated", "");
    }();
    return profile;
}

// Both spectra get the same bin count at one constant level, and every other profile field keeps
// its default, so a test can set single bins on a known flat baseline.
ReferenceProfile FlatSpectraProfile(int rate, int fft, std::size_t bins, double midDb,
                                    double sideDb)
{
    ReferenceProfile profile;
    profile.sampleRate = rate;
    profile.fftSize = fft;
    profile.midSpectrum.assign(bins, midDb);
    profile.sideSpectrum.assign(bins, sideDb);
    return profile;
}

// Draws a page's snapshot into a bitmap of its size.
void DrawState(Gdiplus::Bitmap& bitmap, const InspectorPage::State& state)
{
    // Sets up the graphics the way the control does before drawing, so these pixels match what the
    // window would paint for the same state.
    Gdiplus::Graphics graphics(&bitmap);
    PrepareControlGraphics(graphics);
    InspectorPage::Draw(graphics, state);
}

// The parent is larger than the page (1100 by 700 against 960 by 520), which leaves parent area
// outside the page for the mouse-leave test.
class Inspector : public WindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateTopLevel(CRect(0, 0, 1100, 700)));
        parent.On(WMU_OPEN_PROFILE_EDITOR,
                  [this](WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT>
                  {
                      // The encoding puts wParam in the thousands and the record's request below
                      // them, so one int holds both; a request of 0 with wParam 0 is recorded as
                      // 0.
                      requests.push_back(
                          static_cast<int>(wParam) * 1000 +
                          reinterpret_cast<OpenProfileEditorRecord*>(lParam)->request);
                      // Destroying the page here happens while the page is still inside its own
                      // click handling, which is the case the survival test needs.
                      if (destroyOnRequest)
                      {
                          page->DestroyWindow();
                      }
                      return 0;
                  });
        page = std::make_unique<InspectorPage>();
        ASSERT_TRUE(page->Create(CRect(0, 0, 960, 520), &parent, 8713));
        Settle();
    }

    void Show(const ReferenceProfile& profile)
    {
        page->SetProfile(profile, L"/profiles/shown.prs");
        // Painting synchronously matters because tests read widthPanelRect right after Show, and
        // that rect is the one the paint stored.
        page->UpdateWindow();
    }

    POINT At(int x, int y) const { return ScreenPoint(*page, x, y); }

    // For the 960 by 520 page the panel is (485, 18, 942, 374), so this clicks at client point
    // (713, 196).
    POINT WidthPanelCentre() const
    {
        const RECT& r = page->widthPanelRect;
        return At((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    // The page as it would paint now.
    std::unique_ptr<Gdiplus::Bitmap> Drawn() const
    {
        // Draws the page's current snapshot through the static Draw, not the window's paint, so
        // pixel comparisons do not depend on the screen.
        auto bitmap = std::make_unique<Gdiplus::Bitmap>(960, 520);
        DrawState(*bitmap, page->GetState());
        return bitmap;
    }

    void Picture(const std::string& name)
    {
        page->UpdateWindow();
        // The ASSERT leaves only this helper on failure; the calling test keeps running.
        ASSERT_TRUE(RenderWindowToPng(page->GetSafeHwnd(), ControlPicturePath(name)));
    }

    RecordingWnd parent{"parent", log};
    std::unique_ptr<InspectorPage> page;
    std::vector<int> requests; // wParam * 1000 + request of each WMU_OPEN_PROFILE_EDITOR
    bool destroyOnRequest = false;
};

TEST_F(Inspector, CreatesThePageWithAHiddenEditButton)
{
    wchar_t name[64] = {};
    page->GetWindowText(name, 64);
    EXPECT_EQ(std::wstring(name), L"BrimvaleReferenceProfileViewportWnd");
    EXPECT_EQ(page->GetStyle(), DWORD(0x56000000));
    EXPECT_EQ(page->GetDlgCtrlID(), 8713);
    EXPECT_EQ(page->editButton.GetDlgCtrlID(), 21425);
    EXPECT_EQ(page->editButton.GetParent(), page.get());
    EXPECT_EQ(page->editButton.GetKindName(), "breadcrumb button");
    EXPECT_EQ(page->editButton.GetLabel(), CString(L"Edit"));
    EXPECT_EQ(page->editButton.GetAccentColor(), COLORREF(0x221C46));
    // The edit button starts hidden even though the page was created successfully.
    EXPECT_FALSE(page->editButton.IsWindowVisible());
}

TEST_F(Inspector, LoadFailuresShowTheReadersTextKeepThePathAndDropTheProfileShown)
{
    TempDir dir;
    const std::string whole = EncodeReferenceProfile(BuildSyntheticDefaultProfile());
    WriteFileBytes(dir / "truncated.prs", whole.substr(0, whole.size() / 2));
    std::string wrongMagic = whole;
    // Flips bits of the first byte so the header no longer matches, while the length stays intact.
    wrongMagic[0] ^= 0x5A;
    WriteFileBytes(dir / "magic.prs", wrongMagic);
    WriteFileBytes(dir / "good.prs", whole);
    const auto neverLoaded = Drawn();
    // The headline's light text in its row (a third of the way down).
    const auto headlinePixels = [](Gdiplus::Bitmap& bitmap)
    {
        int light = 0;
        // Counts pixels whose red channel is above 150 across rows 176 to 211 and columns 40 to
        // 919; more than 100 such pixels means text is drawn there.
        for (int y = 176; y < 212; ++y)
        {
            for (int x = 40; x < 920; ++x)
            {
                light += GetRValue(PixelAt(bitmap, x, y)) > 150 ? 1 : 0;
            }
        }
        return light;
    };
    EXPECT_GT(headlinePixels(*neverLoaded), 100) << "\"Load Reference\" is drawn";

    struct Case
    {
        std::wstring path;
        std::wstring textStart;
    };
    const Case cases[] = {
        {FsPathToWide(dir / "truncated.prs"), L"Invalid profile: unexpected EOF while reading "},
        {FsPathToWide(dir / "magic.prs"), L"Invalid reference profile header"},
        {FsPathToWide(dir / "missing.prs"), L"Cannot open profile for reading"},
        {FsPathToWide(dir.Path()), L""},
        {L"", L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WideToUtf8(c.path));
        // A good profile is loaded before each case, so each failure is seen dropping a profile
        // that was actually shown.
        ASSERT_TRUE(page->LoadProfile(FsPathToWide(dir / "good.prs")));
        EXPECT_TRUE(page->hasProfile);

        EXPECT_FALSE(page->LoadProfile(c.path));
        EXPECT_FALSE(page->hasProfile);
        EXPECT_EQ(page->profilePath.Str(), c.path);
        EXPECT_EQ(page->errorText.Str(), ReaderText(c.path));
        // rfind with position 0 returns 0 only when the text starts with the prefix.
        EXPECT_EQ(page->errorText.Str().rfind(c.textStart, 0), 0u);
        EXPECT_FALSE(page->errorText.IsEmpty());
        EXPECT_TRUE(page->profile == ReferenceProfile()) << "the profile shown before is dropped";
    }
    // Leaves the page in the truncated-file error state for the picture and the pixel checks.
    ASSERT_FALSE(page->LoadProfile(cases[0].path));
    Picture("profile_inspector_unavailable");
    const auto unavailable = Drawn();
    EXPECT_GT(headlinePixels(*unavailable), 100) << "a headline is drawn";
    // More than 1000 differing pixels shows the error state draws a different headline plus the
    // reader's text, not just the empty view.
    EXPECT_GT(DifferingPixels(*unavailable, *neverLoaded), 1000) << "another headline and text";

    page->ClearProfile();
    EXPECT_FALSE(page->hasProfile);
    EXPECT_TRUE(page->errorText.IsEmpty());
    EXPECT_TRUE(page->profilePath.IsEmpty());
    // Zero differing pixels: clearing restores the never-loaded drawing exactly, with no leftover
    // error text.
    EXPECT_EQ(DifferingPixels(*Drawn(), *neverLoaded), 0) << "\"Load Reference\" again";
    Picture("profile_inspector_empty");
}

TEST_F(Inspector, EditIsOfferedOnlyWhereEnabledAndOnlyWithAProfile)
{
    EXPECT_FALSE(page->editButton.IsWindowVisible());
    EXPECT_EQ(page->editButton.GetKindName(), "breadcrumb button");
    EXPECT_EQ(page->editButton.GetLabel().Str(), L"Edit");
    EXPECT_EQ(page->editButton.GetAccentColor(), COLORREF(0x221C46));
    EXPECT_FALSE(page->editButton.GetDrawBorder());
    EXPECT_FALSE(page->editButton.GetDrawBackground());

    Show(BuildSyntheticDefaultProfile());
    // Showing a profile is not enough; editing must also be enabled.
    EXPECT_FALSE(page->editButton.IsWindowVisible()) << "the creator's inspector never offers it";
    page->SetEditEnabled(true);
    EXPECT_TRUE(page->editButton.IsWindowVisible());

    CRect place;
    page->editButton.GetWindowRect(&place);
    page->ScreenToClient(&place);
    // w = (960 - 46) / 2 = 457: x = 18 + 457 - 70.
    EXPECT_EQ(place, CRect(405, 32, 461, 56));
    // At 600 wide the column width is (600 - 46) / 2 = 277, so the button moves to x = 18 + 277 -
    // 70 = 225 and keeps its 56 by 24 size.
    page->MoveWindow(0, 0, 600, 240);
    page->editButton.GetWindowRect(&place);
    page->ScreenToClient(&place);
    EXPECT_EQ(place, CRect(225, 32, 281, 56)) << "placed again on resize";

    page->ClearProfile();
    EXPECT_FALSE(page->editButton.IsWindowVisible());
    // A failed load leaves no profile, so the button stays hidden.
    page->LoadProfile(L"/no/such/profile.prs");
    EXPECT_FALSE(page->editButton.IsWindowVisible());
    // Editing is still enabled from before, so a new profile alone brings the button back.
    Show(BuildSyntheticDefaultProfile());
    EXPECT_TRUE(page->editButton.IsWindowVisible());
    page->SetEditEnabled(false);
    EXPECT_FALSE(page->editButton.IsWindowVisible());
}

TEST_F(Inspector, AnEditClickSendsOneRequestOfZeroToTheParent)
{
    Show(BuildSyntheticDefaultProfile());
    // (28, 12) is the middle of the 56 by 24 button.
    const POINT edit = ScreenPoint(page->editButton, 28, 12);
    session->Click(edit);
    // With editing off the button is hidden, so the click never reaches it.
    EXPECT_TRUE(requests.empty()) << "not while editing is off";

    page->SetEditEnabled(true);
    page->UpdateWindow();
    session->Click(edit);
    EXPECT_EQ(requests, std::vector<int>{0}) << "the button's commit is not a second request";

    // Another control's change, or one while nothing is shown, asks nothing.
    CBreadcrumbButtonWnd other;
    // A change notice from a control other than the edit button is ignored, and after ClearProfile
    // even the edit button's notice asks for nothing, so the count stays at one.
    page->SendMessage(WMU_CONTROL_CHANGED, 0, reinterpret_cast<LPARAM>(&other));
    page->ClearProfile();
    page->SendMessage(WMU_CONTROL_CHANGED, 0, reinterpret_cast<LPARAM>(&page->editButton));
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(Inspector, SurvivesAParentThatDestroysThePageOnTheRequest)
{
    // The parent's handler destroys the page while the click is still being handled.
    destroyOnRequest = true;
    page->SetEditEnabled(true);
    Show(BuildSyntheticDefaultProfile());
    session->Click(ScreenPoint(page->editButton, 28, 12));
    // Lets any messages queued before the destruction run against the destroyed page; the test
    // passes if nothing fails and exactly one request was recorded.
    PumpPendingMessages();
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_FALSE(::IsWindow(page->GetSafeHwnd()));
}

// A page never created has no parent: its handler is reached directly.
struct OrphanInspector : InspectorPage
{
    using InspectorPage::OnControlChanged;
};

TEST_F(Inspector, WithoutAParentWindowNoRequestIsSent)
{
    // Never created, so it has no window and GetParent returns null; the flags are set directly so
    // only the missing parent keeps the request from being sent.
    OrphanInspector orphan;
    orphan.editEnabled = true;
    orphan.hasProfile = true;
    ASSERT_EQ(orphan.GetParent(), nullptr);
    EXPECT_EQ(orphan.OnControlChanged(0, reinterpret_cast<LPARAM>(&orphan.editButton)), 0);
    EXPECT_TRUE(requests.empty());
}

TEST_F(Inspector, AFailedEditButtonFailsCreate)
{
    InspectorPage failing;
    // Makes a later window creation fail during Create, as the test name says of the edit button;
    // the calls after the failed Create only need to return on a page without a working window.
    FailNextCreate(2);
    EXPECT_FALSE(failing.Create(CRect(0, 0, 400, 300), &parent, 9089));
    failing.SetEditEnabled(true);
    failing.SetProfile(BuildSyntheticDefaultProfile(), L"x.prs");
    failing.SetBackgroundColor(0x202020);
    failing.UpdateWindow();
}

TEST_F(Inspector, ClicksOnTheWidthPanelCycleItsViewWhichSurvivesLoadsAndClears)
{
    // (700, 200) lies where the width panel would be, but with nothing shown neither the mode nor
    // the pressed flag changes.
    session->Click(At(700, 200));
    EXPECT_EQ(page->widthViewMode, 0) << "a click in the Empty state changes nothing";
    EXPECT_FALSE(page->widthPanelPressed);

    Show(BuildSyntheticDefaultProfile());
    // Matches LayOutInspector's widthPanel for a 960 by 520 page.
    EXPECT_EQ(CRect(page->widthPanelRect), CRect(485, 18, 942, 374));
    std::vector<int> modes;
    for (int i = 0; i < 3; ++i)
    {
        session->Click(WidthPanelCentre());
        modes.push_back(page->widthViewMode);
    }
    // Each click inside the panel advances the mode by one, wrapping from 2 back to 0.
    EXPECT_EQ(modes, (std::vector<int>{1, 2, 0}));

    session->PressButton(WidthPanelCentre());
    EXPECT_TRUE(page->widthPanelPressed);
    Picture("profile_inspector_width_panel_pressed");
    // A press inside the panel followed by a release outside it clears the pressed flag without
    // changing the mode.
    session->ReleaseButton(At(200, 200));
    EXPECT_EQ(page->widthViewMode, 0) << "released outside the panel";
    EXPECT_FALSE(page->widthPanelPressed);

    // Posted straight to the page with no prior press and at a point inside the panel, so only the
    // missing press keeps the mode at 0.
    page->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(700, 200));
    EXPECT_EQ(page->widthViewMode, 0) << "a release without a press";

    session->Click(WidthPanelCentre());
    page->ClearProfile();
    // The mode set by the click stays through a clear, a new profile and a failed load.
    EXPECT_EQ(page->widthViewMode, 1);
    page->SetProfile(CreatedProfile(), L"created.prs");
    EXPECT_EQ(page->widthViewMode, 1);
    page->LoadProfile(L"");
    EXPECT_EQ(page->widthViewMode, 1);
}

TEST_F(Inspector, ShowsTheHandOnlyOverTheWidthPanelOfAProfile)
{
    const auto cursor = [this] { return brvl::win32::StandardCursorId(session->ShownCursor()); };
    const UINT_PTR hand = reinterpret_cast<UINT_PTR>(IDC_HAND);
    const UINT_PTR arrow = reinterpret_cast<UINT_PTR>(IDC_ARROW);

    // Setting the rect by hand makes the Empty check depend on having no profile, not on a rect
    // that was never painted.
    page->widthPanelRect = CRect(485, 18, 942, 374); // as a painted profile left it
    session->MoveMouse(At(700, 200));
    EXPECT_EQ(cursor(), arrow) << "Empty";
    EXPECT_FALSE(page->widthPanelHover);

    Show(BuildSyntheticDefaultProfile());
    // One pixel off the earlier position, so the mouse really moves and the page sees a new move
    // over the panel.
    session->MoveMouse(At(700, 201));
    EXPECT_EQ(cursor(), hand);
    EXPECT_TRUE(page->widthPanelHover);
    Picture("profile_inspector_width_panel_hovered");
    session->MoveMouse(At(200, 200));
    // (200, 200) is inside the tone map, the left panel.
    EXPECT_EQ(cursor(), arrow) << "over the tone map";
    EXPECT_FALSE(page->widthPanelHover);

    session->MoveMouse(At(700, 200));
    // Moves into the parent outside the page; the leave notice is queued, so messages are pumped
    // before the hover and tracking flags are checked.
    session->MoveMouse(ScreenPoint(parent, 1050, 650));
    PumpPendingMessages();
    EXPECT_FALSE(page->widthPanelHover) << "the leave arrived";
    EXPECT_FALSE(page->trackingMouse);
}

TEST(InspectorTexts, CardsAndSourceLine)
{
    ReferenceProfile profile;
    profile.integratedLufs = -9.26;
    profile.loudnessRange = 6.04;
    profile.truePeak = 1.0;
    profile.referenceMatchRms = 0.0;
    profile.sampleRate = 48000;
    const std::array<LoudnessCard, 4> cards = LoudnessCardsOf(profile);
    // Values round to one, one, three and two decimals; a zero RMS shows as -180.00 dBFS rather
    // than negative infinity.
    const std::wstring values[] = {L"-9.3 LUFS", L"6.0 LU", L"1.000", L"-180.00 dBFS"};
    const std::wstring titles[] = {L"Integrated LUFS", L"Loudness Range", L"Peak",
                                   L"Reference RMS"};
    const std::wstring captions[] = {L"Target loudness", L"ITU-R BS.1770", L"Reference Sample",
                                     L"(Mid Signal RMS)"};
    const COLORREF accents[] = {0xE0A866, 0xDA84B2, 0x8EC25E, 0x5EB2D6};
    for (std::size_t k = 0; k < cards.size(); ++k)
    {
        EXPECT_EQ(cards[k].value.Str(), values[k]);
        EXPECT_EQ(cards[k].title.Str(), titles[k]);
        EXPECT_EQ(cards[k].caption.Str(), captions[k]);
        EXPECT_EQ(cards[k].accent, accents[k]);
    }
    profile.referenceMatchRms = 0.1;
    // An RMS of 0.1 gives 20 * log10(0.1) = -20.00 dBFS.
    EXPECT_EQ(LoudnessCardsOf(profile)[3].value.Str(), L"-20.00 dBFS");
    // Four decimals round 0.66666 up to 0.6667, and the suffix is appended as given.
    EXPECT_EQ(FormatFixed(2.0 / 3.0, 4, L" x").Str(), L"0.6667 x");

    // A missing file name or date shows as Unknown, and the three parts are joined with three
    // spaces on each side of the bar.
    EXPECT_EQ(FormatSourceLine(profile).Str(), L"Unknown source   |   48000 Hz   |   Unknown date");
    // A zero rate is printed as 0 Hz, not replaced by Unknown.
    profile.sampleRate = 0;
    profile.sourceFileName = "Café – 音楽.wav";
    profile.createdAt = "2026-12-11T10:00:00Z";
    EXPECT_EQ(FormatSourceLine(profile).Str(),
              L"Café – 音楽.wav   |   0 Hz   |   2026-12-11T10:00:00Z");
    // Bad UTF-8 becomes U+FFFD: 0xC3 is not followed by a continuation byte, so the '(' is kept,
    // and 0xFF is never valid; the first 12 wide characters are "bad ", FFFD, "(", " ", FFFD and
    // ".wav".
    profile.sourceFileName = "bad \xC3\x28 \xFF.wav";
    EXPECT_EQ(FormatSourceLine(profile).Str().substr(0, 12), L"bad \xFFFD( \xFFFD.wav");
}

TEST(InspectorLayout, PlacesPanelsCardsAndSourceLine)
{
    const InspectorLayout full = LayOutInspector(RECT{0, 0, 960, 520});
    EXPECT_EQ(CRect(full.toneMap), CRect(18, 18, 475, 374));
    EXPECT_EQ(CRect(full.widthPanel), CRect(485, 18, 942, 374));
    EXPECT_EQ(CRect(full.cards), CRect(18, 384, 942, 470));
    EXPECT_EQ(CRect(full.sourceLine), CRect(18, 480, 942, 502));

    // Under 284 pixels the top row keeps min(column width, 120).
    EXPECT_EQ(LayOutInspector(RECT{0, 0, 600, 240}).toneMap.bottom, 18 + 120);
    // At 200 wide a column is (200 - 46) / 2 = 77, below 120, so the top row is 77 high.
    EXPECT_EQ(LayOutInspector(RECT{0, 0, 200, 240}).toneMap.bottom, 18 + 77);
    // At 283 high the top row is still 120, so the cards end at 18 + 120 + 10 + 86 = 234.
    EXPECT_EQ(LayOutInspector(RECT{0, 0, 960, 283}).cards.bottom, 18 + 120 + 96)
        << "the cards run past the bottom and are clipped";
}

TEST(InspectorPaint, BackgroundFollowsThePageColour)
{
    // A default state has no profile, so only the background and the empty view are drawn.
    InspectorPage::State state;
    state.size = CSize(960, 520);
    Gdiplus::Bitmap bitmap(960, 520);
    DrawState(bitmap, state);
    const auto near = [](COLORREF a, COLORREF b)
    {
        return std::abs(GetRValue(a) - GetRValue(b)) <= 1 &&
               std::abs(GetGValue(a) - GetGValue(b)) <= 1 &&
               std::abs(GetBValue(a) - GetBValue(b)) <= 1;
    };
    EXPECT_PRED2(near, PixelAt(bitmap, 5, 0), RGB(14, 16, 19));
    EXPECT_PRED2(near, PixelAt(bitmap, 5, 519), RGB(11, 13, 15));
}

TEST(ToneMap, ScaleTakesFiniteLevelsAndFallsBackWhenFlat)
{
    const ToneMapScale flat = ToneMapScaleOf(FlatSpectraProfile(44100, 4096, 2049, 0.0, 0.0));
    // A flat spectrum falls back to -80 to 0 dB, and the axis adds 8% of the 80 dB span, 6.4 dB,
    // at each end; the top frequency is half the rate.
    EXPECT_DOUBLE_EQ(flat.yMin, -86.4);
    EXPECT_DOUBLE_EQ(flat.yMax, 6.4);
    EXPECT_DOUBLE_EQ(flat.maxHz, 22050.0);

    ReferenceProfile odd = FlatSpectraProfile(48000, 4096, 100, -30.0, -40.0);
    odd.midSpectrum[5] = kInf;
    odd.sideSpectrum[6] = -kInf;
    odd.sideSpectrum[7] = kNaN;
    odd.midSpectrum[8] = -10.0;
    const ToneMapScale scale = ToneMapScaleOf(odd);
    // Infinities and NaN are skipped; the range spans both spectra, with the low end from the side
    // spectrum and the high end from mid bin 8.
    EXPECT_DOUBLE_EQ(scale.lowDb, -40.0);
    EXPECT_DOUBLE_EQ(scale.highDb, -10.0);
    // The span is 30 dB, so 8% padding puts 2.4 dB beyond each end.
    EXPECT_DOUBLE_EQ(scale.yMin, -42.4);
    EXPECT_DOUBLE_EQ(scale.yMax, -7.6);

    ReferenceProfile none = FlatSpectraProfile(48000, 4096, 10, kNaN, kInf);
    const ToneMapScale fallback = ToneMapScaleOf(none);
    // With no finite level in either spectrum the range falls back to -80 to 0 dB.
    EXPECT_DOUBLE_EQ(fallback.lowDb, -80.0);
    EXPECT_DOUBLE_EQ(fallback.highDb, 0.0);
}

TEST(ToneMap, TheTwentyKilohertzLineLeavesNarrowPlots)
{
    struct Case
    {
        double maxHz;
        int dropUpTo;
    };
    // The width at which the 20 kHz line first appears depends on the top frequency: more than 430
    // pixels at 22050 Hz, more than 233 at 24000 Hz.
    for (const Case c : {Case{22050.0, 430}, Case{24000.0, 233}})
    {
        SCOPED_TRACE(c.maxHz);
        const auto hasTwentyK = [&](int width)
        {
            const auto lines = ToneMapFrequencyLines(32, 32 + width, c.maxHz);
            return !lines.empty() && std::wstring(lines.back().label) == L"20k";
        };
        EXPECT_FALSE(hasTwentyK(c.dropUpTo));
        EXPECT_TRUE(hasTwentyK(c.dropUpTo + 1));
    }
    const auto low = ToneMapFrequencyLines(0, 800, 3000.0);
    ASSERT_FALSE(low.empty());
    EXPECT_EQ(std::wstring(low.back().label), L"2k") << "none above the highest frequency";
    // With a top of 20 Hz no frequency line fits below it.
    EXPECT_TRUE(ToneMapFrequencyLines(0, 800, 20.0).empty());
}

TEST(ToneMap, OneCurvePointPerColumnWithinTheBins)
{
    struct Case
    {
        int rate;
        int fft;
        std::size_t bins;
    };
    // The last three cases have a zero FFT size, a zero rate and the largest int values; a case is
    // allowed to have no axis, and then no column values are produced.
    for (const Case c : {Case{48000, 4096, 2049}, Case{48000, 64, 33}, Case{44100, 0, 300},
                         Case{0, 1 << 30, 5000}, Case{2147483647, 2147483647, 40}})
    {
        SCOPED_TRACE(c.fft);
        ReferenceProfile profile = FlatSpectraProfile(c.rate, c.fft, c.bins, 0.0, 0.0);
        for (std::size_t i = 0; i < c.bins; ++i)
        {
            // Since each level equals its bin index, the column values read back as bin positions.
            profile.midSpectrum[i] = double(i); // each value names its bin
        }
        const ToneMapScale scale = ToneMapScaleOf(profile);
        if (!scale.HasAxis())
        {
            EXPECT_TRUE(ToneCurveColumnValues(profile.midSpectrum, 300, scale).empty());
            continue;
        }
        const std::vector<double> bins = ToneCurveColumnValues(profile.midSpectrum, 300, scale);
        ASSERT_EQ(bins.size(), 300u);
        EXPECT_TRUE(std::is_sorted(bins.begin(), bins.end()));
        // Bin 0 is skipped, so even the first column reads from bin 1 or above.
        EXPECT_GE(bins.front(), 1.0) << "bin 0 is never shown";
        EXPECT_LE(bins.back(), double(c.bins - 1));

        const RECT plot{30, 40, 330, 240};
        const std::vector<Gdiplus::PointF> points =
            BuildToneCurvePoints(profile.midSpectrum, plot, scale);
        ASSERT_EQ(points.size(), 300u);
        EXPECT_EQ(points.front().X, 30.0f);
        // One point per pixel column, from the plot's left edge to one left of its right edge;
        // every Y stays inside the plot.
        EXPECT_EQ(points.back().X, 329.0f);
        for (const Gdiplus::PointF& p : points)
        {
            ASSERT_TRUE(p.Y >= 40.0f && p.Y <= 240.0f) << p.Y;
        }
    }
    const ToneMapScale scale = ToneMapScaleOf(FlatSpectraProfile(48000, 64, 33, 0.0, 0.0));
    // An all-zero spectrum still yields one value per column.
    EXPECT_EQ(ToneCurveColumnValues(std::vector<double>(33, 0.0), 300, scale).size(), 300u);
}

TEST(ToneMap, NonFiniteBinsTakeTheEndsOfTheRange)
{
    ReferenceProfile profile = FlatSpectraProfile(48000, 64, 33, -25.0, -30.0);
    profile.midSpectrum[0] = -50.0;
    profile.midSpectrum[1] = kNaN;
    profile.midSpectrum[5] = -20.0;
    profile.midSpectrum[31] = profile.midSpectrum[32] = kInf;
    const ToneMapScale scale = ToneMapScaleOf(profile);
    const std::vector<double> values = ToneCurveColumnValues(profile.midSpectrum, 200, scale);
    // The scale's low end is -50 dB from bin 0, so the NaN in bin 1 draws at -50 even though bin 0
    // itself is never shown.
    EXPECT_EQ(values.front(), -50.0) << "NaN takes the lowest level";
    EXPECT_EQ(values.back(), -20.0) << "+inf takes the highest";
    profile.midSpectrum[31] = profile.midSpectrum[32] = -kInf;
    // Negative infinity also takes the low end of the range.
    EXPECT_EQ(ToneCurveColumnValues(profile.midSpectrum, 200, scale).back(), -50.0);
}

TEST(ToneMap, WithoutAnAxisOnlyTheFrameTitleAndGridAreDrawn)
{
    // One bin, or two bins whose top lies at 20 Hz: no curve, no frequency line.
    for (const ReferenceProfile& profile :
         {FlatSpectraProfile(48000, 4096, 1, 0.0, 0.0), FlatSpectraProfile(40, 2, 2, -3.0, 5.0)})
    {
        EXPECT_FALSE(ToneMapScaleOf(profile).HasAxis());
        Gdiplus::Bitmap drawn(400, 300);
        Gdiplus::Graphics graphics(&drawn);
        DrawToneMap(graphics, RECT{0, 0, 400, 300}, profile);
        EXPECT_EQ(graphics.GetLastStatus(), Gdiplus::Ok);

        ReferenceProfile flat = profile;
        flat.midSpectrum.assign(profile.midSpectrum.size(), 123.0);
        Gdiplus::Bitmap other(400, 300);
        Gdiplus::Graphics otherGraphics(&other);
        DrawToneMap(otherGraphics, RECT{0, 0, 400, 300}, flat);
        // Without an axis no curve is drawn, so changing every level changes no pixel.
        EXPECT_EQ(DifferingPixels(drawn, other), 0) << "the levels are not drawn";
    }
}

TEST(WidthPanel, AnEmptySpectrumLeavesBothPanelsWithFrameAndTitle)
{
    InspectorPage::State withMid;
    withMid.size = CSize(960, 520);
    withMid.hasProfile = true;
    withMid.profile = BuildSyntheticDefaultProfile();
    withMid.profile.sideSpectrum.clear();
    InspectorPage::State withNone = withMid;
    withNone.profile.midSpectrum.clear();
    for (int mode : {0, 1, 2})
    {
        withMid.widthViewMode = withNone.widthViewMode = mode;
        Gdiplus::Bitmap a(960, 520);
        Gdiplus::Bitmap b(960, 520);
        DrawState(a, withMid);
        DrawState(b, withNone);
        // In every view mode, a missing side spectrum draws the same as both spectra missing.
        EXPECT_EQ(DifferingPixels(a, b), 0) << mode;
    }
}

TEST(WidthPanel, ABandWithoutBinsIsZeroWithTheSmallestBloom)
{
    // 187.5 Hz bins: neither the sub nor the bass band holds one.
    ReferenceProfile profile = FlatSpectraProfile(48000, 256, 129, -20.0, -20.0);
    const auto widths = ComputeBandWidths(profile);
    EXPECT_EQ(widths[0], 0.0);
    EXPECT_EQ(widths[1], 0.0);
    // Band 3 holds bins at equal mid and side levels, and its width is the logistic value at 1,
    // about 0.731.
    EXPECT_NEAR(widths[3], 1.0 / (1.0 + std::exp(-1.0)), 1e-12);

    const RECT panel{485, 18, 942, 374};
    // The plot is inset 40 on each side, 52 at the top and 28 at the bottom, giving 377 by 276
    // pixels for this panel.
    const RECT plot{panel.left + 40, panel.top + 52, panel.right - 40, panel.bottom - 28};
    const auto bands = LayOutStereoBloom(plot, widths);
    ASSERT_EQ(bands.size(), 6u);
    // A zero width gets the smallest ellipse: 0.78 * 0.12 * 377, about 35.3 pixels across, and 0.8
    // * 0.055 * 276, about 12.1 pixels down.
    EXPECT_NEAR(bands[0].radiusX, 0.78 * 0.12 * (plot.right - plot.left), 1e-3);
    EXPECT_NEAR(bands[0].radiusY, 0.8 * 0.055 * (plot.bottom - plot.top), 1e-3);
    EXPECT_EQ(BloomValueText(widths[0]).Str(), L"0%");

    ReferenceProfile tiny = FlatSpectraProfile(48000, 4096, 1, 0.0, 0.0);
    // With one bin every band is empty, so every width is 0.
    for (double w : ComputeBandWidths(tiny))
    {
        EXPECT_EQ(w, 0.0);
    }
}

TEST(WidthPanel, ScaleLabelsSkipWhenTheyWouldCrowdOrLeaveTheBar)
{
    const std::array<int, 4> widths{30, 38, 44, 28}; // Mono, Focused, Balanced, Wide
    // "Focused" ends at 75; "Balanced" starts at 85, within 10 pixels.
    auto lefts = PlaceWidthScaleLabels(0, 255, widths);
    // An empty entry means the label is not drawn.
    EXPECT_FALSE(lefts[0]) << "Mono would start left of the bar";
    EXPECT_EQ(lefts[1], 37);
    EXPECT_FALSE(lefts[2]);
    EXPECT_EQ(lefts[3], 144);

    // On a bar from 100 to 260 the Focused, Balanced and Wide labels are placed.
    lefts = PlaceWidthScaleLabels(100, 260, widths);
    EXPECT_EQ(lefts[1], 138);
    EXPECT_EQ(lefts[2], 187);
    EXPECT_EQ(lefts[3], 247);

    lefts = PlaceWidthScaleLabels(0, 30, widths);
    // On a bar only 30 wide the Wide label is dropped.
    EXPECT_FALSE(lefts[3]) << "Wide would end past the bar";
}

// Profiles a reader could hand the page: odd spectra, rates and sizes.
std::vector<ReferenceProfile> OddProfiles()
{
    std::vector<ReferenceProfile> profiles;
    // Covers zero, one and two bins, unequal spectrum lengths, negative and zero rates and FFT
    // sizes, int-max values, non-finite and extreme levels, and invalid or NUL-holding text with
    // non-finite card values.
    profiles.push_back(FlatSpectraProfile(48000, 4096, 0, 0.0, 0.0));
    profiles.push_back(FlatSpectraProfile(48000, 4096, 1, 0.0, 0.0));
    profiles.push_back(FlatSpectraProfile(48000, 4096, 2, 0.0, -3.0));
    ReferenceProfile lengths = FlatSpectraProfile(44100, 0, 2049, -20.0, -30.0);
    lengths.sideSpectrum.resize(17);
    profiles.push_back(lengths);
    ReferenceProfile odd = FlatSpectraProfile(-5, -7, 600, -20.0, -26.0);
    odd.midSpectrum[3] = kNaN;
    odd.midSpectrum[100] = kInf;
    odd.sideSpectrum[200] = -kInf;
    odd.sideSpectrum[201] = kNaN;
    profiles.push_back(odd);
    profiles.push_back(FlatSpectraProfile(2147483647, 2147483647, 300, kNaN, kNaN));
    profiles.push_back(FlatSpectraProfile(0, 0, 50, 1e308, -1e308));
    ReferenceProfile text = BuildSyntheticDefaultProfile();
    text.sourceFileName = "\xFF\xFE\x80";
    text.createdAt = std::string("a\0b", 3);
    text.referenceMatchRms = -kInf;
    text.truePeak = kNaN;
    text.integratedLufs = kInf;
    profiles.push_back(text);
    return profiles;
}

TEST(InspectorPaint, OddProfilesAndSizesPaintWithoutErrors)
{
    const Gdiplus::Color marker(255, 1, 2, 3);
    for (const ReferenceProfile& profile : OddProfiles())
    {
        for (const CSize size :
             {CSize(0, 0), CSize(100, 50), CSize(32767, 100), CSize(600, 240), CSize(960, 520)})
        {
            for (int mode : {0, 1, 2})
            {
                SCOPED_TRACE(::testing::Message() << size.cx << " x " << size.cy << " mode " << mode
                                                  << " bins " << profile.midSpectrum.size());
                InspectorPage::State state;
                state.size = size;
                state.hasProfile = true;
                state.profile = profile;
                state.widthViewMode = mode;
                state.widthPanelHover = mode == 1;
                state.widthPanelPressed = mode == 2;
                // GDI+ bitmaps need at least one pixel on each side, so a zero size is drawn into
                // a 1 by 1 bitmap.
                Gdiplus::Bitmap bitmap(std::max<int>(size.cx, 1), std::max<int>(size.cy, 1));
                Gdiplus::Graphics graphics(&bitmap);
                PrepareControlGraphics(graphics);
                InspectorPage::Draw(graphics, state);
                EXPECT_EQ(graphics.GetLastStatus(), Gdiplus::Ok);
                const Gdiplus::SolidBrush brush(marker);
                // Writing and reading back a marker pixel shows the graphics object and bitmap are
                // still usable after the draw.
                graphics.FillRectangle(&brush, 0, 0, 1, 1);
                ASSERT_EQ(PixelAt(bitmap, 0, 0), marker.ToCOLORREF());
            }
        }
    }
}

TEST(InspectorPaint, PanelLayersGiveThePixelsOfAFullDraw)
{
    // Wide bands: the top and bottom glows reach past the width panel.
    ReferenceProfile wide = FlatSpectraProfile(48000, 4096, 2049, -40.0, -14.0);
    ReferenceProfile edited = wide;
    // Changes one bin only, so cached layers keyed on anything coarser than the values would show
    // the old picture.
    edited.sideSpectrum[300] = -60.0; // one bin: only a comparison of values sees it
    // Other levels on the same axis: the panels start from the backdrops kept.
    ReferenceProfile louder = FlatSpectraProfile(48000, 4096, 2049, -20.0, -26.0);
    ReferenceProfile odd = OddProfiles()[4];
    struct Step
    {
        const char* what;
        const ReferenceProfile* profile;
        CSize size;
        int mode = 0;
        bool hover = false;
        bool pressed = false;
        // The default page colour; one step changes it to check that the layers follow it.
        COLORREF background = 0x100E0C;
    };
    const ReferenceProfile synthetic = BuildSyntheticDefaultProfile();
    const Step steps[] = {
        {"first", &synthetic, {960, 520}},
        {"again", &synthetic, {960, 520}},
        {"hovered", &synthetic, {960, 520}, 0, true},
        {"pressed", &synthetic, {960, 520}, 0, true, true},
        {"contour", &synthetic, {960, 520}, 1},
        {"bands", &synthetic, {960, 520}, 2},
        {"page colour", &synthetic, {960, 520}, 2, false, false, 0x203040},
        {"wide", &wide, {960, 520}},
        {"louder on the same axis", &louder, {960, 520}},
        {"hovered", &louder, {960, 520}, 0, true},
        {"wide again while hovered", &wide, {960, 520}, 0, true},
        {"louder again while hovered", &louder, {960, 520}, 0, true},
        {"wide on a large page", &wide, {1400, 900}},
        {"one bin edited", &edited, {960, 520}},
        {"resized", &edited, {600, 240}},
        {"created", &CreatedProfile(), {1100, 700}},
        {"non-finite bins", &odd, {960, 520}},
        {"non-finite again", &odd, {960, 520}, 1},
        {"narrow panels", &wide, {480, 400}},
        {"tiny", &odd, {100, 50}},
        // Wider than any bitmap: the panels are drawn in full (seen in part).
        {"no layer can be made", &wide, {40000, 400}},
    };
    // One layer cache is shared by every step, so each step starts from what the steps before it
    // left cached.
    InspectorPanelLayers layers;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        InspectorPage::State state;
        state.size = step.size;
        state.hasProfile = true;
        state.profile = *step.profile;
        state.backgroundColor = step.background;
        state.widthViewMode = step.mode;
        state.widthPanelHover = step.hover;
        state.widthPanelPressed = step.pressed;
        // The bitmap is capped at 1400 wide while the state can be far wider, so the widest step
        // draws its panels in full but only part of them lands in the bitmap.
        const int seenWidth = std::min<int>(step.size.cx, 1400);
        Gdiplus::Bitmap full(seenWidth, step.size.cy);
        DrawState(full, state);
        state.layers = &layers;
        Gdiplus::Bitmap layered(seenWidth, step.size.cy);
        DrawState(layered, state);
        // Drawing with the layer cache must give exactly the pixels of a draw without it.
        EXPECT_EQ(DifferingPixels(full, layered), 0);
    }
}

TEST_F(Inspector, Pictures)
{
    Picture("profile_inspector_empty_960x520");
    // Editing is enabled so the pictures include the Edit button.
    page->SetEditEnabled(true); // as on the main view's page
    struct Shown
    {
        const char* name;
        ReferenceProfile profile;
    };
    const Shown shown[] = {{"synthetic", BuildSyntheticDefaultProfile()},
                           {"created", CreatedProfile()}};
    for (const Shown& s : shown)
    {
        Show(s.profile);
        for (int mode = 0; mode < 3; ++mode)
        {
            page->widthViewMode = mode;
            // The mode is set directly, so the page is invalidated to make Picture's UpdateWindow
            // repaint it.
            page->Invalidate();
            Picture(std::string("profile_inspector_") + s.name + "_view" + std::to_string(mode));
        }
    }
    page->widthViewMode = 0;
    // The created profile is still shown from the last loop pass, drawn here at the small size
    // where the top row is limited to 120 pixels.
    page->MoveWindow(0, 0, 600, 240);
    Picture("profile_inspector_created_600x240");
}

} // namespace
