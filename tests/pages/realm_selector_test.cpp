// The realm selector's pills and strip: the geometry as pure functions, then
// the windows under injected input, then their pictures.

#include "pages/realm_selector_wnd.h"

#include "controls/base/painting_helpers.h"
#include "platform/win32/backend_bridge.h"
#include "platform/win32/window_picture.h"
#include "tests/controls/control_test_kit.h"
#include "tests/pages/page_test_kit.h"
#include "tests/platform/test_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// RECT is a plain Win32 struct with no operator==, so the four edges are compared one by one.
bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The expected rectangle arrives as a braced list through __VA_ARGS__, because its commas would
// otherwise split it into separate macro arguments. RECT __VA_ARGS__ builds the value, and
// #__VA_ARGS__ quotes it in the failure message beside Show(actual).
#define EXPECT_RECT(actual, ...)                                                                   \
    EXPECT_TRUE(SameRect(actual, RECT __VA_ARGS__)) << Show(actual) << " wanted " << #__VA_ARGS__

} // namespace

TEST(RealmPillGeometry, CaptionColumnIsTheWiderTextRoundedUpPlus34AndNeverUnder72)
{
    struct Case
    {
        float title;
        float subtitle;
        int width;
    };
    // Worked through the cases: 38.2 rounds up to 39 and adds 34 for 73, while 60.1 against 95.9
    // takes the wider 96 for 130. A width of 38 lands exactly on the floor of 72, and anything
    // narrower is lifted to it. The 1e30 subtitle still yields the finite 100034, and the negative
    // title width loses to the other text.
    for (const Case c : {Case{0, 0, 72}, Case{30, 37.5f, 72}, Case{38, 0, 72}, Case{38.2f, 10, 73},
                         Case{60.1f, 95.9f, 130}, Case{-5, 1e30f, 100034}})
    {
        EXPECT_EQ(RealmCaptionWidth(c.title, c.subtitle), c.width) << c.title << " " << c.subtitle;
    }
}

// The numbers fix the layout rule. The button is 26 px square, 8 px in from the right edge and
// centred vertically (52 − 26 = 26 spare, 13 above). The value box runs from the caption width to
// 8 px before the button. With no button it runs to the same 8 px right margin, and the button
// rectangle is empty.
TEST(RealmPillGeometry, ZonesFollowTheClientAndCaption)
{
    const RealmPillZones wide = ComputeRealmPillZones({0, 0, 280, 52}, 72, true);
    EXPECT_TRUE(wide.valueBoxValid);
    EXPECT_RECT(wide.valueBoxRect, {72, 0, 238, 52});
    EXPECT_RECT(wide.buttonRect, {246, 13, 272, 39});

    const RealmPillZones noButton = ComputeRealmPillZones({0, 0, 280, 52}, 72, false);
    EXPECT_RECT(noButton.valueBoxRect, {72, 0, 272, 52});
    EXPECT_RECT(noButton.buttonRect, {0, 0, 0, 0});

    // 39 px of box is too little; 40 is enough.
    const RealmPillZones narrow = ComputeRealmPillZones({0, 0, 153, 52}, 72, true);
    EXPECT_FALSE(narrow.valueBoxValid);
    EXPECT_RECT(narrow.buttonRect, {119, 13, 145, 39});
    EXPECT_TRUE(ComputeRealmPillZones({0, 0, 154, 52}, 72, true).valueBoxValid);

    // An odd spare height truncates towards the top; a pill lower than the
    // button puts it partly above.
    EXPECT_RECT(ComputeRealmPillZones({0, 0, 280, 41}, 72, true).buttonRect, {246, 7, 272, 33});
    // (5 − 26) / 2 truncates towards zero to −10, giving the top. The right edge 10 − 8 = 2 puts
    // the button's left at −24, so a tiny client is not clamped.
    EXPECT_RECT(ComputeRealmPillZones({0, 0, 10, 5}, 72, true).buttonRect, {-24, -10, 2, 16});
}

// The cases fix the rule: each pill is (width − 20) / 3 wide with 10 px gaps, and the last pill
// stretches to the client's right edge to take the remainder. Pill height is the client height up
// to 52, centred when the client is taller.
TEST(RealmStripGeometry, ThreePillsSplitTheWidthAndCentreVertically)
{
    struct Case
    {
        RECT client;
        std::vector<RECT> pills;
    };
    const Case cases[] = {
        {{0, 0, 200, 52}, {{0, 0, 60, 52}, {70, 0, 130, 52}, {140, 0, 200, 52}}},
        {{0, 0, 201, 52}, {{0, 0, 60, 52}, {70, 0, 130, 52}, {140, 0, 201, 52}}},
        {{0, 0, 200, 40}, {{0, 0, 60, 40}, {70, 0, 130, 40}, {140, 0, 200, 40}}},
        // 29 spare pixels: 14 above, 15 below.
        {{0, 0, 200, 81}, {{0, 14, 60, 66}, {70, 14, 130, 66}, {140, 14, 200, 66}}},
        {{0, 0, 860, 52}, {{0, 0, 280, 52}, {290, 0, 570, 52}, {580, 0, 860, 52}}},
        // Narrower than the gaps: empty pills, the last one held at no width.
        {{0, 0, 15, 10}, {{0, 0, 0, 10}, {10, 0, 10, 10}, {20, 0, 20, 10}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Show(c.client));
        // For the 15-wide client, (15 − 20) / 3 is negative and is held at 0, so the pills start
        // at 0, 10 and 20. The last one's right edge stays at 20 instead of moving back to the
        // client's 15.
        const std::array<RECT, 3> pills = LayoutRealmStrip(c.client);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_RECT(pills[i],
                        {c.pills[i].left, c.pills[i].top, c.pills[i].right, c.pills[i].bottom});
        }
    }
}

namespace
{

// Fixture: a top-level parent records every WMU_REALM_PILL_CLICKED into clicks. The strip under it
// is 860 × 52, so its three pills get the 280 px slots at x 0, 290 and 580.
class RealmStripTest : public WindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateTopLevel(CRect(40, 40, 1040, 440)));
        // The handler copies the RealmPillClick out of lParam at once, since the tests read clicks
        // long after the message has returned. wParam is expected to be zero on every
        // notification.
        parent.On(WMU_REALM_PILL_CLICKED,
                  [this](WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT>
                  {
                      EXPECT_EQ(wParam, 0u);
                      clicks.push_back(*reinterpret_cast<const RealmPillClick*>(lParam));
                      return 0;
                  });
        ASSERT_TRUE(strip.Create(&parent, CRect(0, 0, 860, 52), 8714));
        // The pills' zones come from painting (an unpainted pill hit-tests to nothing, as a later
        // test shows). They are painted here before any test aims the mouse at valueBoxRect or
        // buttonRect.
        PaintPills();
        Settle();
    }

    // UpdateWindow paints at once only when the window has an invalid region, so this turns
    // pending invalidations into fresh zones.
    void PaintPills()
    {
        for (CRealmSelectorWnd* pill : {&strip.profilePill, &strip.stylePill, &strip.presetPill})
        {
            pill->UpdateWindow();
        }
    }

    // The middles of a pill's zones, as screen points.
    POINT BoxMiddle(const CRealmSelectorWnd& pill) const
    {
        // y 26 is half the 52 px pill height; the box spans the pill's full height.
        return ScreenPoint(pill, (pill.valueBoxRect.left + pill.valueBoxRect.right) / 2, 26);
    }
    POINT ButtonMiddle(const CRealmSelectorWnd& pill) const
    {
        // 13 is half the 26 px button side, in both directions.
        return ScreenPoint(pill, pill.buttonRect.left + 13, pill.buttonRect.top + 13);
    }

    // The cursor the session currently shows, mapped to a standard cursor id so it compares with
    // IDC_HAND_ID and IDC_ARROW_ID.
    UINT_PTR Cursor() { return brvl::win32::StandardCursorId(session->ShownCursor()); }

    RecordingWnd parent{"parent", log};
    // The tests reach the three pills directly as its members profilePill, stylePill and
    // presetPill.
    CRealmSelectorViewportWnd strip;
    std::vector<RealmPillClick> clicks;
};

} // namespace

// Checks each pill's id, texts, accent, placement in the parent and the zones left by its last
// paint.
TEST_F(RealmStripTest, PillsAreConfiguredAsShipped)
{
    struct Want
    {
        const CRealmSelectorWnd* pill;
        int id;
        const wchar_t* title;
        const wchar_t* subtitle;
        const wchar_t* value;
        COLORREF accent;
        int x;
    };
    for (const Want& want :
         {Want{&strip.profilePill, 8720, L"LORE", L"Reference", L"Balanced", 0x20A5DA, 0},
          Want{&strip.stylePill, 8721, L"PROTOCOL", L"Mastering Style", L"Reference Master",
               0xD0964A, 290},
          Want{&strip.presetPill, 8722, L"CHRONICLE", L"Saved preset", L"Untitled", 0x80BE48, 580}})
    {
        SCOPED_TRACE(::testing::Message() << want.id);
        EXPECT_EQ(want.pill->GetDlgCtrlID(), want.id);
        EXPECT_EQ(want.pill->title, want.title);
        EXPECT_EQ(want.pill->subtitle, want.subtitle);
        EXPECT_EQ(want.pill->valueText, want.value);
        EXPECT_EQ(want.pill->accentColor, want.accent);
        EXPECT_TRUE(want.pill->secondaryButtonVisible);
        CRect place;
        want.pill->GetWindowRect(&place);
        parent.ScreenToClient(&place);
        // The screen rectangle is converted to the parent's client coordinates. The strip sits at
        // the parent's origin, so the pills' x must match the layout's 0, 290 and 580.
        EXPECT_EQ(place, CRect(want.x, 0, want.x + 280, 52));
        wchar_t name[64] = {};
        want.pill->GetWindowText(name, 64);
        EXPECT_STREQ(name, L"BrimvaleRealmSelectorWnd");
        // The last paint's zones: a value box after the measured caption.
        EXPECT_TRUE(want.pill->valueBoxValid);
        // The box begins exactly where the measured caption ends. The caption is wider than the 72
        // px floor, so the shipped texts really drive the measurement.
        EXPECT_EQ(want.pill->valueBoxRect.left, want.pill->MeasureCaptionWidth());
        EXPECT_GT(want.pill->MeasureCaptionWidth(), 72);
        // The same button rectangle the pure geometry gives for a 280 × 52 client.
        EXPECT_RECT(want.pill->buttonRect, {246, 13, 272, 39});
    }
    EXPECT_EQ(strip.backgroundColor, COLORREF(0x100E0C));
}

// A click in the button reports zone 1 and a click in the box zone 0, each with the pill's own
// control id. A press released in another zone or outside the pill sends nothing.
TEST_F(RealmStripTest, AClickReachesTheStripsParentOnlyWhenReleasedInThePressedZone)
{
    CRealmSelectorWnd& style = strip.stylePill;
    session->Click(ButtonMiddle(style));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].zone, 1);
    EXPECT_EQ(clicks[0].controlId, 8721);

    session->Click(BoxMiddle(strip.presetPill));
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[1].zone, 0);
    EXPECT_EQ(clicks[1].controlId, 8722);

    // Box to button, and box to outside the pill: nothing, the highlight gone.
    clicks.clear();
    // Pressed in the box, released over the button: the zones differ, so pressedZone clears and no
    // click is sent.
    session->PressButton(BoxMiddle(style));
    EXPECT_EQ(style.pressedZone, RealmPillZoneValueBox);
    session->ReleaseButton(ButtonMiddle(style));
    EXPECT_EQ(style.pressedZone, RealmPillZoneNone);
    session->PressButton(BoxMiddle(style));
    // A release far outside the pill cancels the press as well.
    session->ReleaseButton(ScreenPoint(parent, 500, 300));
    EXPECT_EQ(style.pressedZone, RealmPillZoneNone);
    // A press on the caption starts nothing.
    session->Click(ScreenPoint(style, 20, 20));
    EXPECT_EQ(style.pressedZone, RealmPillZoneNone);
    EXPECT_TRUE(clicks.empty());
    // Once every press has ended or been cancelled, nothing may still hold the pointer grab.
    EXPECT_EQ(session->PointerGrab(), nullptr);
}

TEST_F(RealmStripTest, HoverShowsTheHandAcrossMovesAndTheArrowElsewhere)
{
    CRealmSelectorWnd& profile = strip.profilePill;
    const POINT box = BoxMiddle(profile);
    // Entering the box sets hoverZone and switches the cursor to the hand.
    session->MoveMouse(box);
    EXPECT_EQ(profile.hoverZone, RealmPillZoneValueBox);
    EXPECT_EQ(Cursor(), IDC_HAND_ID);
    // The same zone again: the class cursor must not come back.
    session->MoveMouse(POINT{box.x + 3, box.y + 1});
    EXPECT_EQ(Cursor(), IDC_HAND_ID);
    // Moving into the plus button moves hoverZone to the new zone and keeps the hand.
    session->MoveMouse(ButtonMiddle(profile));
    EXPECT_EQ(profile.hoverZone, RealmPillZonePlusButton);
    EXPECT_EQ(Cursor(), IDC_HAND_ID);
    // The caption belongs to no zone, so the arrow comes back.
    session->MoveMouse(ScreenPoint(profile, 20, 20));
    EXPECT_EQ(profile.hoverZone, RealmPillZoneNone);
    EXPECT_EQ(Cursor(), IDC_ARROW_ID);
    session->MoveMouse(box);
    // Going straight from the box to the parent must still clear hoverZone. trackingMouse false
    // shows the pill's leave tracking has ended too.
    session->MoveMouse(ScreenPoint(parent, 500, 300));
    EXPECT_EQ(profile.hoverZone, RealmPillZoneNone);
    EXPECT_FALSE(profile.trackingMouse);
}

// SetCapture on the parent takes capture from the pill mid-press, and the pill must drop
// pressedZone before any release arrives.
TEST_F(RealmStripTest, ACaptureLostMidPressReportsNothing)
{
    CRealmSelectorWnd& preset = strip.presetPill;
    session->PressButton(ButtonMiddle(preset));
    EXPECT_EQ(preset.pressedZone, RealmPillZonePlusButton);
    parent.SetCapture();
    EXPECT_EQ(preset.pressedZone, RealmPillZoneNone);
    ::ReleaseCapture();
    session->ReleaseButton(ButtonMiddle(preset));
    // Delivered to the pill itself, as a stray release would be.
    preset.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(preset.buttonRect.left + 5, 20));
    // Neither the real release over the button nor the message sent directly makes a click,
    // because the cancelled press left no zone pressed.
    EXPECT_TRUE(clicks.empty());
}

// Setters compare with the current value and invalidate the pill only when it changes.
TEST_F(RealmStripTest, SettersRepaintOnlyOnAChange)
{
    CRealmSelectorWnd& style = strip.stylePill;
    // GetUpdateRect returns nonzero while the window has a pending invalid region, which shows a
    // setter's repaint request without painting.
    const auto dirty = [&style] { return ::GetUpdateRect(style.GetSafeHwnd(), nullptr, FALSE); };
    ASSERT_FALSE(dirty());
    // Each call repeats a value the pill already holds, so none may leave an update region.
    style.SetValueText(L"Reference Master");
    style.SetTitle(L"PROTOCOL");
    style.SetSubtitle(L"Mastering Style");
    style.SetAccentColor(0xD0964A);
    style.SetSecondaryButtonVisible(true);
    EXPECT_FALSE(dirty());
    // A new value text invalidates the pill and is stored at once, before any paint.
    style.SetValueText(L"Warm Glue");
    EXPECT_TRUE(dirty());
    EXPECT_EQ(style.valueText, L"Warm Glue");
    // Painting empties the update region, so the next setter's effect is seen on its own.
    style.UpdateWindow();
    style.SetSecondaryButtonVisible(false);
    EXPECT_TRUE(dirty());
    style.UpdateWindow();
    // After hiding the button and painting, the button zone is empty: the zones follow the last
    // paint.
    EXPECT_RECT(style.buttonRect, {0, 0, 0, 0});
    // The strip already has this colour, so it stays valid.
    strip.SetBackgroundColor(0x100E0C);
    EXPECT_FALSE(::GetUpdateRect(strip.GetSafeHwnd(), nullptr, FALSE));
}

// At 150 px wide the button spans 116..142 and the box would end at 108. That leaves at most 108 −
// 72 = 36 px, under the 40 px minimum.
TEST_F(RealmStripTest, ANarrowPillHasNoValueBoxButItsPlusButtonWorks)
{
    CRealmSelectorWnd pill;
    ASSERT_TRUE(pill.Create(&parent, CRect(20, 200, 170, 252), 8722));
    pill.SetTitle(L"LORE");
    pill.SetSecondaryButtonVisible(true);
    pill.UpdateWindow();
    ASSERT_GE(pill.MeasureCaptionWidth(), 72); // the least width, or the caption's own
    EXPECT_FALSE(pill.valueBoxValid);
    session->Click(ScreenPoint(pill, 95, 26)); // where the box would be
    EXPECT_TRUE(clicks.empty());
    // The button still reports zone 1 with this pill's id, since its parent is the same recording
    // window.
    session->Click(ScreenPoint(pill, pill.buttonRect.left + 13, 26));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].zone, 1);
    EXPECT_EQ(clicks[0].controlId, 8722);

    // Draw paints from the pill's state without the window, here into a bitmap the pill's size,
    // saving a picture of a box-less pill.
    Gdiplus::Bitmap bitmap(150, 52);
    Gdiplus::Graphics graphics(&bitmap);
    PrepareControlGraphics(graphics);
    CRealmSelectorWnd::Draw(graphics, pill.GetState());
    EXPECT_TRUE(SaveControlPicture(bitmap, "realm_pill_narrow"));
}

TEST_F(RealmStripTest, BadSizesAndMissingWindowsNeitherCrashNorSend)
{
    // A pill never painted has no zones yet.
    CRealmSelectorWnd unpainted;
    ASSERT_TRUE(unpainted.Create(&parent, CRect(0, 300, 280, 352), 5));
    unpainted.SetSecondaryButtonVisible(true);
    // x 259 lies where the 246..272 button would be and x 150 inside the box's place. Both return
    // none, so HitTest does not work out zones on demand.
    EXPECT_EQ(unpainted.HitTest(POINT{259, 26}), RealmPillZoneNone);
    EXPECT_EQ(unpainted.HitTest(POINT{150, 26}), RealmPillZoneNone);

    // No window: no DC to measure on and no parent to tell.
    CRealmSelectorWnd loose;
    // Without a window, MeasureCaptionWidth falls back to the 72 px floor, and NotifyClick and
    // SetValueText must simply return.
    EXPECT_EQ(loose.MeasureCaptionWidth(), 72);
    loose.NotifyClick(0);
    loose.SetValueText(L"x");

    // A pill without a parent window sends nothing.
    CRealmSelectorWnd topLevel;
    // A popup with no parent and no owner, so NotifyClick has no window to tell.
    ASSERT_TRUE(topLevel.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE,
                                  CRect(0, 0, 100, 40), nullptr, 0));
    topLevel.NotifyClick(1);

    // The sizes are narrower than the three gaps, one pixel, none at all, and very wide but lower
    // than a pill. Each is painted, clicked and composed into a picture, and clicks must stay
    // empty throughout.
    for (const CSize size : {CSize(19, 52), CSize(1, 1), CSize(0, 0), CSize(5000, 10)})
    {
        SCOPED_TRACE(::testing::Message() << size.cx << " x " << size.cy);
        strip.MoveWindow(0, 0, size.cx, size.cy);
        PaintPills();
        strip.UpdateWindow();
        session->Click(ScreenPoint(strip, 5, 5));
        WindowPicture picture;
        EXPECT_TRUE(ComposeWindowPicture(parent.GetSafeHwnd(), picture));
    }
    // Ten thousand characters: the caption takes the whole pill, no box.
    strip.MoveWindow(0, 0, 860, 52);
    // Ten thousand 'W' glyphs make the caption alone wider than the 280 px pill. The value text is
    // U+FFFD repeated, so painting must cope with a long run of replacement characters.
    strip.stylePill.SetTitle(std::wstring(10000, L'W'));
    strip.stylePill.SetValueText(std::wstring(10000, L'\xFFFD'));
    PaintPills();
    EXPECT_FALSE(strip.stylePill.valueBoxValid);
    EXPECT_TRUE(clicks.empty());
}

// The pills are child windows of the strip, so destroying the strip destroys their windows. Each
// pill object is left detached, and its GetSafeHwnd returns null.
TEST_F(RealmStripTest, DestroyingTheStripDestroysThePills)
{
    const HWND pill = strip.presetPill.GetSafeHwnd();
    ASSERT_TRUE(::IsWindow(pill));
    strip.DestroyWindow();
    EXPECT_FALSE(::IsWindow(pill));
    EXPECT_EQ(strip.presetPill.GetSafeHwnd(), nullptr);
}

TEST_F(RealmStripTest, PictureOfTheStripWithAHoveredAndAPressedPill)
{
    // Every picture first repaints the pills, so the PNG shows their current state.
    const auto picture = [this](const std::string& name)
    {
        PaintPills();
        return RenderWindowToPng(strip.GetSafeHwnd(), ControlPicturePath(name));
    };
    ASSERT_TRUE(picture("realm_strip_idle"));
    WindowPicture idle;
    ASSERT_TRUE(ComposeWindowPicture(strip.GetSafeHwnd(), idle));

    session->MoveMouse(BoxMiddle(strip.stylePill));
    // The press is set directly rather than with the mouse, so the hover can stay on the style
    // pill while the preset pill shows its pressed look.
    strip.presetPill.pressedZone = RealmPillZonePlusButton;
    strip.presetPill.Invalidate(FALSE);
    ASSERT_TRUE(picture("realm_strip"));
    WindowPicture lit;
    ASSERT_TRUE(ComposeWindowPicture(strip.GetSafeHwnd(), lit));

    // The body, the caption and the box of an idle pill.
    const CRealmSelectorWnd& profile = strip.profilePill;
    // The profile pill sits at strip x 0, so its local coordinates need no offset. The first pixel
    // inside its box must differ from its caption at x 8.
    EXPECT_EQ(idle.ColorAt(profile.valueBoxRect.left + 1, 26) != idle.ColorAt(8, 26), true);
    // Hovering brightens the style pill's box; pressing lights the preset's
    // plus ring; the profile pill stays as it was.
    const int box = 290 + strip.stylePill.valueBoxRect.left + 6;
    EXPECT_GT(GetRValue(lit.ColorAt(box, 26)), GetRValue(idle.ColorAt(box, 26)));
    // 580 is the preset pill's offset; one pixel inside the button's left edge lands on its ring.
    const int ring = 580 + strip.presetPill.buttonRect.left + 1;
    EXPECT_GT(GetGValue(lit.ColorAt(ring, 26)), GetGValue(idle.ColorAt(ring, 26)));
    // The profile pill, neither hovered nor pressed, must look the same in both pictures.
    EXPECT_EQ(lit.ColorAt(profile.valueBoxRect.left + 6, 26),
              idle.ColorAt(profile.valueBoxRect.left + 6, 26));
}

// Draw with a pill's state must reproduce the window's own pixels exactly, so off-screen drawings
// stand for what the window shows.
TEST_F(RealmStripTest, DrawPaintsWhatTheWindowShows)
{
    CRealmSelectorWnd& style = strip.stylePill;
    Gdiplus::Bitmap bitmap(280, 52);
    {
        Gdiplus::Graphics graphics(&bitmap);
        PrepareControlGraphics(graphics);
        CRealmSelectorWnd::Draw(graphics, style.GetState());
    }
    EXPECT_EQ(PixelsDifferingFromWindow(style.GetSafeHwnd(), bitmap), 0);
    // Draw must also leave the Graphics usable for further drawing.
    ExpectDrawLeavesGraphicsUsable<CRealmSelectorWnd>(style.GetState());
}
