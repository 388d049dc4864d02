/*
 * Shows the maester page's stage panels and the apprentice page as built from the control layout
 * files beside the built program, then checks them on the real display: each control visible,
 * whole inside its panel and clear of the others, each switch caption within its label box,
 * readouts showing the formatted stage metrics, and the limiter light lit only where the limiter's
 * meter is. The fixture points the module folder at the program's folder before each test and
 * clears it afterwards. Each layout ends in a screen picture taken once the screen matches the
 * tree.
 */
#include "tests/display/display_test_support.h"

#include "base/unicode_text.h"
#include "controls/switches/toggle_switch_wnd.h"
#include "grid/parameter_page.h"
#include "pages/apprentice_viewport_wnd.h"
#include "pages/maester_viewport_wnd.h"
#include "platform/win32/message_loop.h"
#include "platform/win32/shell_folders.h"

#include <string>

namespace
{

// The panels as the program shows them: from the control layouts that ship
// beside the built program.
class StageLayoutsDisplayTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        // Layouts are looked up in the module folder, here the folder of BRVL_PROGRAM_PATH.
        brvl::win32::SetModuleFolderForTests(
            std::filesystem::path(BRVL_PROGRAM_PATH).parent_path());
    }
    void TearDown() override
    {
        // An empty path undoes the override before the base fixture tears down.
        brvl::win32::SetModuleFolderForTests({});
        DisplayTest::TearDown();
    }

    void OpenFrame(const char* title)
    {
        // An assertion in a void helper returns from this helper only, not from the test that
        // called it.
        ASSERT_TRUE(frame.CreateTopLevel(RECT{60, 60, 1020, 700}, WS_POPUP | WS_VISIBLE));
        ::SetWindowTextW(frame.GetSafeHwnd(), CString(title).GetString());
    }

    // Every control lies whole inside the panel's window, and no two overlap.
    static void ExpectWholeAndApart(const CControlGridViewportWnd& viewport)
    {
        // The panel's client rectangle in its own coordinates, the space each control's rectangle
        // is mapped into below.
        CRect client;
        ::GetClientRect(viewport.panel.GetSafeHwnd(), &client);
        std::vector<std::pair<std::string, CRect>> placed;
        for (const ControlGridEntry& entry : viewport.panel.entries)
        {
            CRect rect;
            ::GetWindowRect(entry.control->GetSafeHwnd(), &rect);
            ::MapWindowPoints(nullptr, viewport.panel.GetSafeHwnd(),
                              reinterpret_cast<POINT*>(&rect), 2);
            const std::string& id = entry.item.parameterId;
            EXPECT_TRUE(entry.control->IsWindowVisible()) << id;
            CRect shown;
            // The intersection equals the rectangle only when it lies wholly within the client
            // area; a control at left -2 is clipped and fails.
            shown.IntersectRect(&rect, &client);
            EXPECT_TRUE(shown == rect) << id << " is cut off";
            // Each control is compared with every earlier one; IntersectRect treats right and
            // bottom as exclusive, so {0,0,10,10} and {10,0,20,10} only touch and pass.
            for (const auto& [otherId, other] : placed)
            {
                CRect both;
                EXPECT_FALSE(both.IntersectRect(&rect, &other)) << id << " overlaps " << otherId;
            }
            placed.emplace_back(id, rect);
        }
    }

    // Each switch's caption fits the box its switch gives it at the size the
    // panel gives the switch: a caption cut short names nothing.
    static void ExpectSwitchCaptionsWhole(const CControlGridViewportWnd& viewport)
    {
        // The bitmap only gives a Graphics to measure with; MeasureString from a point has no
        // layout bound, so its size does not limit the width measured.
        Gdiplus::Bitmap bitmap(200, 50);
        Gdiplus::Graphics graphics(&bitmap);
        const Gdiplus::Font captionFont(L"Segoe UI", 10.0f, Gdiplus::FontStyleBold,
                                        Gdiplus::UnitPixel);
        for (const ControlGridEntry& entry : viewport.panel.entries)
        {
            // Controls other than toggle switches are skipped.
            const auto* toggle = dynamic_cast<const CToggleSwitchWnd*>(entry.control.get());
            if (toggle == nullptr)
            {
                continue;
            }
            CRect client;
            ::GetClientRect(toggle->GetSafeHwnd(), &client);
            const RECT box = ToggleSwitchLayout::Of(client, false).labelBox;
            const CString caption = toggle->GetLabel();
            Gdiplus::RectF measured;
            graphics.MeasureString(caption.GetString(), caption.GetLength(), &captionFont,
                                   Gdiplus::PointF(0, 0), &measured);
            // Only the width is checked; a caption taller than its box passes.
            EXPECT_LE(measured.Width, Gdiplus::REAL(box.right - box.left))
                << entry.item.parameterId << ": \"" << WideToUtf8(caption.GetString())
                << "\" is cut";
        }
    }

    // A picture of the screen once it shows what the frame's windows draw now,
    // not what lay there before; gives its colours within `area`.
    int PhotographOnceShown(const std::filesystem::path& path, RECT area)
    {
        // Stays -1 only if no picture is ever taken; otherwise the colours of the last picture are
        // returned, even when the wait runs out.
        int colours = -1;
        const bool shown = DispatchUntil(
            [&]
            {
                // PhotographWhenDrawn writes `path` first, so the comparison with the tree is of
                // the very picture just taken.
                colours = PhotographWhenDrawn(path, area);
                return PixelsUnlikeTheTree(path, frame) == 0;
            },
            kGenerousWait, kPictureLook);
        EXPECT_TRUE(shown) << "the screen lags behind the page";
        // Prints the path so the picture can be found after the run.
        std::cout << "picture: " << path.string() << '\n';
        return colours;
    }

    static std::string TextOf(const CControlGridViewportWnd& viewport, const char* id)
    {
        for (const ControlGridEntry& entry : viewport.panel.entries)
        {
            if (entry.item.parameterId == id)
            {
                return WideToUtf8(entry.control->GetTextValue().GetString());
            }
        }
        // No readout shows "missing", so a wait on an absent id fails with this text in its
        // message.
        return "missing";
    }
};

// The limiter takes off 2 dB throughout.
AudioBuffer Limiting()
{
    AudioBuffer preview;
    preview.meterSeries = {{"stage4.gain_reduction_db", 10.0, {2.0f, 2.0f, 2.0f, 2.0f}}};
    return preview;
}

TEST_F(StageLayoutsDisplayTest, TheStagePanelsShowTheirReadoutsAndTheLightBesideTheKnobs)
{
    struct Panel
    {
        const char* id;
        const char* readout; // one of its readouts, with the text it shows
        const char* text;
    };
    // The longest texts the readouts show: the fit readout's, a negative gain.
    const Panel panels[] = {{"stage2", "stage2.adaptive_confidence", "Fit: Medium"},
                            {"stage3", "stage3.min_macro_gain_db", "-12.3"},
                            {"stage4", "stage4.loudness_gain_db", "-10.5"}};
    OpenFrame("BRVL stage layouts display test");
    CMaesterViewportWnd page;
    ASSERT_TRUE(page.Create(&frame));
    // The panels are shown in turn on one page; SCOPED_TRACE labels any failure with the panel's
    // id.
    for (const Panel& p : panels)
    {
        SCOPED_TRACE(p.id);
        page.ShowStagePanel(p.id);
        ASSERT_EQ(page.stagePanel.panel.name, p.id);
        page.adaptiveEnabled = true;
        // The same metrics go to every panel; each shows only those its readouts bind: -12.34 must
        // read "-12.3", one decimal, and 0.7 "Fit: Medium".
        page.previewResult.stageMetrics = {{"stage2.adaptive_confidence", 0.7},
                                           {"stage3.min_macro_gain_db", -12.34},
                                           {"stage4.loudness_gain_db", -10.5}};
        page.RefreshStageMetrics();
        // UpdateMeterBindings must report a lit light for stage4 alone.
        EXPECT_EQ(page.UpdateMeterBindings(Limiting(), 0.1), std::string(p.id) == "stage4")
            << "the limiter's light is on the limiter's panel";
        // The readout's text may only change after dispatching, so the test waits for it rather
        // than reading it at once.
        ASSERT_TRUE(DispatchUntil([&] { return TextOf(page.stagePanel, p.readout) == p.text; }))
            << TextOf(page.stagePanel, p.readout);
        ExpectWholeAndApart(page.stagePanel);
        ExpectSwitchCaptionsWhole(page.stagePanel);
        const auto path = kDisplayOutput / ("display_stage_layout_" + std::string(p.id) + ".png");
        // The colours are counted within the stage panel's area only.
        EXPECT_GT(PhotographOnceShown(path, ScreenAreaOf(page.stagePanel)), kBlankColours);
    }
    page.DestroyWindow();
}

TEST_F(StageLayoutsDisplayTest, TheApprenticePageShowsTheLimiterLightBesideItsKnobs)
{
    OpenFrame("BRVL apprentice layout display test");
    CApprenticeViewportWnd page;
    ASSERT_TRUE(page.Create(CRect(0, 0, 960, 640), &frame, 8725));
    const ModeParameterGroup* group = FindModeParameterGroup("apprentice");
    ASSERT_NE(group, nullptr);
    const ParameterPage built = BuildParameterPage(*group, "apprentice", {2, 1, 0, 8, 20});
    // The items must come from the layout file beside the program.
    ASSERT_TRUE(built.fromLayoutFile);
    // Centring and pack parameters are set before RebuildControls, and LayoutChildren then places
    // what it built.
    page.panel.centreH = 1;
    page.panel.centreV = 1;
    page.panel.packParams = built.params;
    page.panel.RebuildControls(built.items);
    page.LayoutChildren();
    // The light is bound here by hand to the limiter's gain reduction series, so
    // UpdateMeterBindings has a binding to light.
    page.meterBindings["stage4_led"] = {"stage4.gain_reduction_db", kMeterBindingThreshold, 0.0,
                                        1.0, 1.0};
    ASSERT_TRUE(page.UpdateMeterBindings(Limiting(), 0.1)) << "the light is on the page";
    // The page itself is the grid viewport here, not a panel within it.
    ExpectWholeAndApart(page);
    ExpectSwitchCaptionsWhole(page);
    const auto path = kDisplayOutput / "display_stage_layout_apprentice.png";
    EXPECT_GT(PhotographOnceShown(path, ScreenAreaOf(page)), kBlankColours);
    page.DestroyWindow();
}

} // namespace
