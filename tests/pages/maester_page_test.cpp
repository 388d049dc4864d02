// The expert page: its metric texts as pure functions, then the page under a
// recording parent (the main view's part) with injected input, and its pictures.

#include "pages/maester_viewport_wnd.h"

#include "base/unicode_text.h"
#include "controls/base/painting_helpers.h"
#include "engine/chain/audio_processor.h"
#include "pages/page_window.h"
#include "platform/win32/backend_bridge.h"
#include "platform/win32/test_hooks.h"
#include "platform/win32/window_picture.h"
#include "registry/addon_registry.h"
#include "tests/controls/control_test_kit.h"
#include "tests/pages/page_test_kit.h"
#include "tests/grid/plugin_folder.h"
#include "tests/platform/test_windows.h"
#include "tests/support/special_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{

} // namespace

TEST(MaesterMetrics, FormatStageMetricByKey)
{
    struct Case
    {
        const char* key;
        double value;
        const char* want;
    };
    // Strengths become whole percents, for example 0.734 gives 73%. Peaks and RMS values get two
    // decimals, and decibels and loudness ranges get one. Confidence becomes a fit word, with High
    // from 0.85 and Medium from 0.6.
    const Case cases[] = {
        {"stage2.applied_strength", 0.734, "73%"},
        {"stage4.normalize_strength", 0.005, "0%"},
        {"stage1.match_delta_db", -1.26, "-1.3"},
        {"stage4.final_peak", 0.98765, "0.99"},
        {"stage1.target_match_rms", 2.0, "2.00"},
        {"stage3.current_loudness_range", 7.25, "7.2"},
        {"stage3.reference_loudness_range", 7.26, "7.3"},
        {"stage2.adaptive_confidence", 0.85, "Fit: High"},
        {"stage2.adaptive_confidence", 0.8499, "Fit: Medium"},
        {"stage2.adaptive_confidence", 0.6, "Fit: Medium"},
        {"stage2.adaptive_confidence", 0.5999, "Fit: Low"},
        {"stage2.adaptive_confidence", kNaN, "Fit: Low"},
        {"stage4.final_peak", kNaN, "nan"},
        {"stage4.loudness_gain_db", std::numeric_limits<double>::infinity(), "inf"},
        {"stage2.applied_strength", 1e307, "inf%"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FormatStageMetric(c.key, c.value), c.want) << c.key << " " << c.value;
    }

    // Fixed notation however large, and never the locale's separator.
    const std::string huge = FormatStageMetric("stage4.final_peak", 1e300);
    // The output is 301 integer digits plus ".00", 304 characters in all.
    EXPECT_EQ(huge.size(), 301u + 3u);
    // Only the first two digits are checked, since the double nearest 1e300 does not print as a 1
    // followed by zeros.
    EXPECT_EQ(huge.substr(0, 2), "10");
    EXPECT_EQ(huge.substr(huge.size() - 3), ".00");
    // A decibel value gets one decimal: the sign, 301 digits, the point and one digit.
    EXPECT_EQ(FormatStageMetric("stage4.loudness_gain_db", -1e300).size(), 1u + 301u + 2u);
}

TEST(MaesterMetrics, TheFitReadout)
{
    struct Case
    {
        bool enabled;
        bool present;
        double confidence;
        const char* text;
        COLORREF accent;
    };
    // A disabled fit reads Off in the same dark accent whatever its value. An enabled fit with no
    // value reads "Fit: --" in the accent of Medium.
    const Case cases[] = {
        {false, true, 0.9, "Off", 0x101010},        {false, false, 0, "Off", 0x101010},
        {true, false, 0, "Fit: --", 0xD0964A},      {true, true, 0.85, "Fit: High", 0x80BE48},
        {true, true, 0.6, "Fit: Medium", 0xD0964A}, {true, true, 0.59, "Fit: Low", 0x4E4EC4},
        {true, true, kNaN, "Fit: Low", 0x4E4EC4}, // the text and the colour agree
        {true, true, -1e300, "Fit: Low", 0x4E4EC4},
    };
    for (const Case& c : cases)
    {
        // A case that is not present passes a null confidence.
        const FitReadout fit = FitReadoutFor(c.enabled, c.present ? &c.confidence : nullptr);
        EXPECT_EQ(fit.text, c.text) << c.confidence;
        EXPECT_EQ(fit.accent, c.accent) << c.confidence;
    }
}

namespace
{

ChainStripEntry AddonCardFor(const ProcessorDescriptor& descriptor, bool selected = false)
{
    // The strip card is built the way the chain model builds it. enabled keeps its default.
    ChainStripEntry entry;
    entry.id = descriptor.id;
    entry.title = descriptor.displayName;
    entry.selected = selected;
    entry.glyph = AddonGlyphForId(descriptor.id);
    return entry;
}

const ProcessorDescriptor& FirstAddonAt(int position, int skip = 0)
{
    for (const ProcessorDescriptor& d : GetProcessorDescriptors())
    {
        // skip is counted down only on a descriptor at the position, so skip = 1 returns the
        // second one there, in registry order.
        if (d.chainPosition == position && skip-- == 0)
        {
            return d;
        }
    }
    // If nothing sits at the position, the helper throws instead of returning a reference.
    throw std::runtime_error("no add-on at that position");
}

// The chain of the default page with one add-on in the tone group.
std::vector<ChainStripGroup> ChainWithToneAddon(bool enabled = true)
{
    std::vector<ChainStripGroup> chain = DefaultMaesterChain();
    // Index 2 is the POSTMATCHTONE group of the default chain.
    chain[2].entries = {AddonCardFor(FirstAddonAt(ChainPostMatchTone))};
    chain[2].entries[0].enabled = enabled;
    return chain;
}

class MaesterPageTest : public WindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateTopLevel(CRect(20, 20, 1000, 680)));
        // The handler records each request as "request <id> <add><toggle>" with the two flags as
        // digits, so 10 is an add, 01 a toggle and 00 a remove. It also records whether the
        // browser was open at the moment the parent heard of the request.
        parent.On(WMU_ADDON_CHAIN_REQUEST,
                  [this](WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT>
                  {
                      EXPECT_EQ(wParam, 0u);
                      const auto& r = *reinterpret_cast<const AddonChainRequest*>(lParam);
                      events.push_back("request " + r.addonId + " " + std::to_string(r.add) +
                                       std::to_string(r.toggleEnabled) +
                                       (page.browserShown ? " browser" : " panel"));
                      if (onRequest)
                      {
                          // onRequest lets a test answer inside the request message itself, before
                          // the page's send returns.
                          onRequest(r);
                      }
                      return 0;
                  });
        parent.On(WMU_STAGE_PANEL_CHANGED,
                  [this](WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT>
                  {
                      EXPECT_EQ(wParam, 0u);
                      EXPECT_EQ(lParam, 0);
                      // The name recorded is the panel shown when the change is reported.
                      events.push_back("changed " + page.stagePanel.panel.name);
                      return 0;
                  });
        ASSERT_TRUE(page.Create(&parent));
        page.UpdateWindow();
        Settle();
    }

    CChainStripWnd& Strip() { return page.chainStrip.strip; }

    // The centre, on the screen, of the strip's first hit rectangle of `kind`
    // in group `group` (card `entry`).
    POINT StripPoint(int kind, int group, int entry)
    {
        // An add button belongs to its group, not to a card, so its entry index is ignored.
        for (const ChainStripHitRect& hit : Strip().hitRects)
        {
            if (hit.kind == kind && hit.groupIndex == group &&
                (kind == kChainStripAddButton || hit.entryIndex == entry))
            {
                return ScreenPoint(Strip(), (hit.rect.left + hit.rect.right) / 2,
                                   (hit.rect.top + hit.rect.bottom) / 2);
            }
        }
        ADD_FAILURE() << "no such hit rectangle " << kind << " " << group << "/" << entry;
        // Off the screen, so a failed lookup clicks nothing on the page.
        return {-1000, -1000};
    }

    void ClickStrip(int kind, int group, int entry = -1)
    {
        // Advancing a second keeps this click from pairing with the previous one into a double
        // click.
        session->AdvanceTime(1000); // never a double click by accident
        session->Click(StripPoint(kind, group, entry));
    }

    void DoubleClickCard(int group, int entry)
    {
        session->AdvanceTime(1000);
        const POINT at = StripPoint(kChainStripCard, group, entry);
        // Two clicks with no time advanced between them at the same point form the double click.
        session->Click(at);
        session->Click(at);
    }

    RECT PageRectOf(const CWnd& child) const
    {
        CRect rect;
        child.GetWindowRect(&rect);
        page.ScreenToClient(&rect);
        return rect;
    }

    std::string Selected() const
    {
        // This reports the first selected card as group key and id, or "none" when no card is
        // selected.
        for (const ChainStripGroup& g : page.chainStrip.GetGroups())
        {
            for (const ChainStripEntry& e : g.entries)
            {
                if (e.selected)
                {
                    return g.key + "/" + e.id;
                }
            }
        }
        return "none";
    }

    RecordingWnd parent{"parent", log};
    CMaesterViewportWnd page;
    std::vector<std::string> events;
    std::function<void(const AddonChainRequest&)> onRequest;
};

// The main view's answer to every request, at once, from its own model.
class AnsweringView
{
public:
    // The view starts from the default chain and then keeps its own copy, changing it on each
    // request.
    explicit AnsweringView(CMaesterViewportWnd& page) : m_page(page), chain(DefaultMaesterChain())
    {
    }

    void Answer(const AddonChainRequest& request)
    {
        const ProcessorDescriptor* descriptor = FindProcessorDescriptor(request.addonId);
        // An empty or unknown id changes nothing, and the page gets no new chain.
        if (request.addonId.empty() || descriptor == nullptr)
        {
            return;
        }
        // Unless an add selects the new card, the selection stays with the panel currently shown.
        std::string select = m_page.stagePanel.panel.name;
        for (ChainStripGroup& group : chain)
        {
            auto& entries = group.entries;
            if (request.toggleEnabled)
            {
                // A toggle flips the enabled state of every card with the id, in any group.
                for (ChainStripEntry& e : entries)
                {
                    e.enabled = e.id == request.addonId ? !e.enabled : e.enabled;
                }
            }
            else if (!request.add)
            {
                // A request that is neither an add nor a toggle is a remove, and it erases every
                // card with the id.
                entries.erase(std::remove_if(entries.begin(), entries.end(),
                                             [&](const ChainStripEntry& e)
                                             { return e.id == request.addonId; }),
                              entries.end());
            }
        }
        if (request.add)
        {
            static const char* const kKeys[] = {"PREMATCH", "POSTMATCHTONE", "POSTMATCHDYNAMICS",
                                                "STEREOIMAGE", "PRELIMITER"};
            for (ChainStripGroup& group : chain)
            {
                // kKeys is indexed by the descriptor's chainPosition, so the positions are taken
                // to run from PREMATCH at 0 to PRELIMITER at 4.
                if (group.key == kKeys[descriptor->chainPosition])
                {
                    group.entries.push_back(AddonCardFor(*descriptor));
                }
            }
            select = request.addonId;
        }
        bool any = false;
        for (ChainStripGroup& group : chain)
        {
            for (ChainStripEntry& e : group.entries)
            {
                e.selected = e.id == select;
                any = any || e.selected;
            }
        }
        // If nothing ends up selected, for example after the shown add-on is removed, the first
        // card of the reference group is selected, and the default chain puts stage2 there.
        if (!any)
        {
            chain[1].entries[0].selected = true;
        }
        // The page is handed its new chain while it is still inside its own request send.
        m_page.SetChain(chain);
    }

private:
    CMaesterViewportWnd& m_page;

public:
    std::vector<ChainStripGroup> chain;
};

} // namespace

TEST_F(MaesterPageTest, AfterCreation)
{
    EXPECT_EQ(page.GetDlgCtrlID(), 8726);
    // The style is exactly WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN.
    EXPECT_EQ(page.GetStyle(), DWORD(0x56000000));
    EXPECT_EQ(page.chainStrip.GetDlgCtrlID(), 8832);
    EXPECT_EQ(page.stagePanel.GetDlgCtrlID(), 8833);
    EXPECT_EQ(page.addonBrowser.GetDlgCtrlID(), 8834);
    EXPECT_EQ(page.addonBrowser.accentColor, COLORREF(0xDCA050));
    // -1 means no row is hovered.
    EXPECT_EQ(page.addonBrowser.hoverIndex, -1);
    EXPECT_EQ(Strip().backgroundColor, COLORREF(0x100E0C));
    EXPECT_EQ(page.stagePanel.background, COLORREF(0x100E0C));

    const std::vector<ChainStripGroup>& groups = page.chainStrip.GetGroups();
    ASSERT_EQ(groups.size(), 7u);
    const char* const keys[] = {"PREMATCH",    "match",      "POSTMATCHTONE", "POSTMATCHDYNAMICS",
                                "STEREOIMAGE", "PRELIMITER", "stage4"};
    const COLORREF colours[] = {0x4874C8, 0xD0964A, 0xD2645E, 0xCC5484,
                                0x9A48BC, 0x3B3FA5, 0x80BE48};
    for (size_t g = 0; g < groups.size(); ++g)
    {
        EXPECT_EQ(groups[g].key, keys[g]);
        EXPECT_EQ(groups[g].color, colours[g]) << keys[g];
        // Only the five add-on positions can be edited. The reference match group and the limiter
        // group are fixed.
        EXPECT_EQ(groups[g].editable, g != 1 && g != 6) << keys[g];
    }
    ASSERT_EQ(groups[1].entries.size(), 2u);
    ASSERT_EQ(groups[6].entries.size(), 1u);
    EXPECT_EQ(groups[1].entries[0].glyph, 20);
    EXPECT_EQ(groups[1].entries[1].glyph, 47);
    EXPECT_EQ(groups[6].entries[0].glyph, 4);
    EXPECT_EQ(groups[6].entries[0].title, "Limiter");
    EXPECT_EQ(groups[6].entries[0].color, COLORREF(0x767676));
    // The page opens with the reference stage2 card selected, and its panel is the one shown.
    EXPECT_EQ(Selected(), "match/stage2");

    EXPECT_EQ(page.stagePanel.panel.name, "stage2");
    EXPECT_FALSE(page.stagePanel.panel.entries.empty());
    EXPECT_EQ(page.stagePanel.panel.centreH, 1);
    EXPECT_TRUE(page.stagePanel.IsWindowVisible());
    EXPECT_FALSE(page.addonBrowser.IsWindowVisible());
    EXPECT_FALSE(page.browserShown);
    EXPECT_TRUE(page.browserFilter.empty());
    EXPECT_TRUE(page.meterBindings.empty());
    EXPECT_FALSE(page.adaptiveEnabled);

    // The inset is 12. The strip is 132 tall, then comes a 12-pixel gap, and the stage panel ends
    // 12 above the 640-pixel bottom.
    EXPECT_EQ(Show(PageRectOf(page.chainStrip)), "(12, 12)-(948, 144)");
    EXPECT_EQ(Show(PageRectOf(page.stagePanel)), "(12, 156)-(948, 628)");

    // A resize lays the panes out again; the browser takes the same pane.
    page.MoveWindow(0, 0, 700, 500);
    // At 700 x 500 the strip keeps its 132 pixels, and the stage panel takes what is left down to
    // 488.
    EXPECT_EQ(Show(PageRectOf(page.chainStrip)), "(12, 12)-(688, 144)");
    EXPECT_EQ(Show(PageRectOf(page.stagePanel)), "(12, 156)-(688, 488)");
    page.ShowAddonBrowser("PRELIMITER");
    EXPECT_EQ(Show(PageRectOf(page.addonBrowser)), "(12, 156)-(688, 488)");
}

TEST_F(MaesterPageTest, ThePlusOpensTheBrowserAndACardClosesIt)
{
    page.SetChain(ChainWithToneAddon());
    const std::string used = FirstAddonAt(ChainPostMatchTone).id;

    // The plus of group 2 opens the browser for that group's key in that group's colour, and the
    // stage panel is hidden.
    ClickStrip(kChainStripAddButton, 2);
    EXPECT_TRUE(page.browserShown);
    EXPECT_EQ(page.browserFilter, "POSTMATCHTONE");
    EXPECT_TRUE(page.addonBrowser.IsWindowVisible());
    EXPECT_FALSE(page.stagePanel.IsWindowVisible());
    EXPECT_EQ(page.addonBrowser.accentColor, COLORREF(0xD2645E));

    const std::vector<AddonCard>& cards = page.addonBrowser.cards;
    // The browser lists every registered add-on at the tone position, sorted by display name. Used
    // marks the one card already in the chain.
    const size_t atTone = size_t(std::count_if(
        GetProcessorDescriptors().begin(), GetProcessorDescriptors().end(),
        [](const ProcessorDescriptor& d) { return d.chainPosition == ChainPostMatchTone; }));
    ASSERT_EQ(cards.size(), atTone);
    ASSERT_GT(cards.size(), 1u);
    EXPECT_TRUE(std::is_sorted(cards.begin(), cards.end(),
                               [](const AddonCard& a, const AddonCard& b)
                               { return a.displayName < b.displayName; }));
    for (const AddonCard& card : cards)
    {
        const ProcessorDescriptor* d = FindProcessorDescriptor(card.id);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->chainPosition, ChainPostMatchTone);
        EXPECT_EQ(card.description, d->description);
        EXPECT_EQ(card.used, card.id == used) << card.id;
    }

    // Another group's plus refills the open browser; a card of the strip closes it.
    ClickStrip(kChainStripAddButton, 0);
    EXPECT_EQ(page.browserFilter, "PREMATCH");
    EXPECT_EQ(page.addonBrowser.accentColor, COLORREF(0x4874C8));
    // The PREMATCH group has no cards, so nothing is marked as used.
    EXPECT_TRUE(std::none_of(page.addonBrowser.cards.begin(), page.addonBrowser.cards.end(),
                             [](const AddonCard& c) { return c.used; }));
    // A click on the limiter card closes the browser, selects the card and shows its panel.
    ClickStrip(kChainStripCard, 6, 0);
    EXPECT_FALSE(page.browserShown);
    EXPECT_TRUE(page.browserFilter.empty());
    EXPECT_TRUE(page.stagePanel.IsWindowVisible());
    EXPECT_FALSE(page.addonBrowser.IsWindowVisible());
    EXPECT_EQ(Selected(), "stage4/stage4");
    EXPECT_EQ(page.stagePanel.panel.name, "stage4");
    // Either no change was reported yet, or the last report names the limiter's panel.
    EXPECT_TRUE(events.empty() || events.back() == "changed stage4");

    // Keys without a chain position list nothing.
    page.ShowAddonBrowser("match");
    EXPECT_TRUE(page.addonBrowser.cards.empty());
    // A group key with no add-on position still sets the browser's accent to that group's colour.
    EXPECT_EQ(page.addonBrowser.accentColor, COLORREF(0xD0964A));
}

TEST_F(MaesterPageTest, GesturesBecomeRequests)
{
    page.SetChain(ChainWithToneAddon());
    events.clear();

    // A pick closes the browser before the parent hears of it.
    ClickStrip(kChainStripAddButton, 3);
    ASSERT_TRUE(page.browserShown);
    ASSERT_FALSE(page.addonBrowser.rows.empty());
    const RECT first = page.addonBrowser.rows[0].rect;
    // Each row carries the index of its card.
    const std::string firstId = page.addonBrowser.cards[size_t(page.addonBrowser.rows[0].index)].id;
    session->AdvanceTime(1000);
    session->Click(ScreenPoint(page.addonBrowser, (first.left + first.right) / 2,
                               (first.top + first.bottom) / 2));
    ASSERT_EQ(events.size(), 1u);
    // The add request comes with the browser already closed.
    EXPECT_EQ(events[0], "request " + firstId + " 10 panel");
    EXPECT_FALSE(page.browserShown);
    EXPECT_EQ(Selected(), "match/stage2") << "the page waits for the view's chain";

    // A double click on a reference stage selects it and asks for nothing;
    // one on the limiter asks for a toggle.
    events.clear();
    // Card 1 of the match group is stage3. Its first click selects it, and the double click asks
    // for nothing.
    DoubleClickCard(1, 1);
    EXPECT_EQ(Selected(), "match/stage3");
    EXPECT_EQ(events, std::vector<std::string>{"changed stage3"});
    events.clear();
    DoubleClickCard(6, 0);
    // The first click reports the limiter's panel, and the double click then asks for a toggle.
    EXPECT_EQ(events, (std::vector<std::string>{"changed stage4", "request stage4 01 panel"}));

    // A toggle leaves an open browser open; a remove closes it first.
    ClickStrip(kChainStripAddButton, 4);
    events.clear();
    // The first click selects the card and closes the browser, so the toggle request arrives with
    // the panel shown.
    DoubleClickCard(2, 0);
    ASSERT_FALSE(events.empty());
    const std::string tone = FirstAddonAt(ChainPostMatchTone).id;
    EXPECT_EQ(events.back(), "request " + tone + " 01 panel");
    ClickStrip(kChainStripAddButton, 4);
    events.clear();
    const ChainStripAction toggle{kChainStripToggleEnabled, "POSTMATCHTONE", tone, 0};
    // A toggle sent straight to the page, with no click, leaves the reopened browser open.
    page.SendMessage(WMU_CHAIN_STRIP_ACTION, 0, reinterpret_cast<LPARAM>(&toggle));
    EXPECT_EQ(events, std::vector<std::string>{"request " + tone + " 01 browser"});
    EXPECT_TRUE(page.browserShown);
    events.clear();
    ClickStrip(kChainStripRemoveButton, 2, 0);
    // A remove closes the browser before the parent hears of it.
    EXPECT_EQ(events, std::vector<std::string>{"request " + tone + " 00 panel"});
    EXPECT_FALSE(page.browserShown);
}

TEST_F(MaesterPageTest, BadActionsAndPicksAreIgnored)
{
    const auto action = [this](int kind, const std::string& key, const std::string& id)
    {
        const ChainStripAction record{kind, key, id, 0};
        page.SendMessage(WMU_CHAIN_STRIP_ACTION, 0, reinterpret_cast<LPARAM>(&record));
    };
    const auto pick = [this](int32_t index)
    {
        const AddonPick record{index};
        page.SendMessage(WMU_ADDON_PICKED, 0, reinterpret_cast<LPARAM>(&record));
    };
    events.clear();
    // A null lParam is tolerated for both messages.
    page.SendMessage(WMU_CHAIN_STRIP_ACTION, 0, 0);
    page.SendMessage(WMU_ADDON_PICKED, 0, 0);
    // Kinds -1 and 4 are not acted on.
    action(-1, "PREMATCH", "x");
    action(4, "PREMATCH", "x");
    // A toggle on the reference stage2 card sends no request.
    action(kChainStripToggleEnabled, "match", "stage2");
    action(kChainStripToggleEnabled, "PREMATCH", "");
    pick(0); // the browser is closed
    // An add action only opens the browser, here for PRELIMITER, and sends no request.
    action(kChainStripAdd, "PRELIMITER", "");
    ASSERT_TRUE(page.browserShown);
    for (const int32_t index :
         {-1, int32_t(page.addonBrowser.cards.size()), std::numeric_limits<int32_t>::min()})
    {
        pick(index);
    }
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(page.browserShown);
    EXPECT_EQ(Selected(), "match/stage2");

    // A select of a card that is not there clears the selection: stage2 shows.
    action(kChainStripSelect, "nowhere", "");
    EXPECT_EQ(Selected(), "none");
    EXPECT_EQ(page.stagePanel.panel.name, "stage2");

    // Without a parent window nothing is sent, and nothing breaks.
    CMaesterViewportWnd orphan;
    // A popup window with no parent, built up by the same steps the tests call by hand on pages
    // made without Create.
    ASSERT_TRUE(orphan.CreateEx(0, AfxRegisterWndClass(0), L"orphan", WS_POPUP,
                                CRect(0, 0, 960, 640), nullptr, 0));
    orphan.EnsureChildren();
    orphan.SetupLayout();
    orphan.BuildDefaultChain();
    orphan.ShowSelectedStage();
    const ChainStripAction remove{kChainStripRemove, "PREMATCH", "x", 0};
    orphan.SendMessage(WMU_CHAIN_STRIP_ACTION, 0, reinterpret_cast<LPARAM>(&remove));
    orphan.ShowAddonBrowser("PREMATCH");
    const AddonPick first{0};
    // Picking the first card still closes the browser, although there is no parent to hear the
    // request.
    orphan.SendMessage(WMU_ADDON_PICKED, 0, reinterpret_cast<LPARAM>(&first));
    EXPECT_FALSE(orphan.browserShown);
    EXPECT_EQ(orphan.stagePanel.panel.name, "stage2");
    orphan.DestroyWindow();
}

TEST_F(MaesterPageTest, StagePanelEventsGoOnUnchanged)
{
    std::vector<std::string> seen;
    for (const UINT message : {WMU_PANEL_CONTROL_CHANGED, WMU_PANEL_CONTROL_COMMIT})
    {
        parent.On(message,
                  [&seen, message](WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT>
                  {
                      seen.push_back(std::to_string(message) + " " + std::to_string(wParam) + " " +
                                     std::to_string(lParam));
                      return 0;
                  });
    }
    // The page passes both messages on to its parent with wParam and lParam unchanged and returns
    // 0.
    EXPECT_EQ(page.SendMessage(WMU_PANEL_CONTROL_CHANGED, 5, 7), 0);
    EXPECT_EQ(page.SendMessage(WMU_PANEL_CONTROL_COMMIT, 6, 8), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{std::to_string(WMU_PANEL_CONTROL_CHANGED) + " 5 7",
                                              std::to_string(WMU_PANEL_CONTROL_COMMIT) + " 6 8"}));
}

TEST_F(MaesterPageTest, SetChainRebuildsOnlyOnAChange)
{
    events.clear();
    // The default chain equals the chain the page was built with, and its own groups equal
    // themselves, so neither is reported as a change.
    page.SetChain(DefaultMaesterChain());
    page.SetChain(page.chainStrip.GetGroups());
    EXPECT_TRUE(events.empty());

    std::vector<ChainStripGroup> chain = ChainWithToneAddon();
    page.SetChain(chain);
    // The new card changes the chain, but the selection stays on stage2.
    EXPECT_EQ(events, std::vector<std::string>{"changed stage2"});
    page.SetChain(chain);
    EXPECT_EQ(events.size(), 1u);

    chain[2].entries[0].enabled = false;
    page.SetChain(chain);
    // Flipping only enabled still counts as a change.
    EXPECT_EQ(events.size(), 2u) << "a bypass rebuilds";

    chain[1].entries[0].selected = false;
    chain[2].entries[0].selected = true;
    page.SetChain(chain);
    ASSERT_EQ(events.size(), 3u);
    // Moving the selection shows the selected add-on's panel, named by its id.
    EXPECT_EQ(events.back(), "changed " + chain[2].entries[0].id);

    // No groups, or no selected card: the reference stage shows.
    page.SetChain({});
    EXPECT_TRUE(page.chainStrip.GetGroups().empty());
    EXPECT_EQ(page.stagePanel.panel.name, "stage2");
    chain[2].entries[0].selected = false;
    page.SetChain(chain);
    EXPECT_EQ(page.stagePanel.panel.name, "stage2");
}

TEST_F(MaesterPageTest, AViewThatAnswersAtOnceIsSafe)
{
    AnsweringView view(page);
    // Every request is answered within the parent's handler, before the page's send returns.
    onRequest = [&view](const AddonChainRequest& r) { view.Answer(r); };

    ClickStrip(kChainStripAddButton, 2);
    ASSERT_FALSE(page.addonBrowser.cards.empty());
    const std::string picked = page.addonBrowser.cards[0].id;
    const AddonPick first{0};
    // The view adds the picked card to the tone group and selects it, so the page shows that
    // add-on's panel.
    page.SendMessage(WMU_ADDON_PICKED, 0, reinterpret_cast<LPARAM>(&first));
    EXPECT_EQ(Selected(), "POSTMATCHTONE/" + picked);
    EXPECT_EQ(page.stagePanel.panel.name, picked);

    // While the add-on is bypassed, its panel holds a single title entry built from the add-on's
    // display name.
    DoubleClickCard(2, 0); // bypass it: the title alone
    ASSERT_EQ(page.stagePanel.panel.entries.size(), 1u);
    const ControlItem& title = page.stagePanel.panel.entries[0].item;
    EXPECT_EQ(title.kind, ControlKind::TextTitle);
    EXPECT_EQ(title.parameterId, "addon_disabled_title");
    EXPECT_EQ(title.label, FindProcessorDescriptor(picked)->displayName + " (Disabled)");
    EXPECT_EQ(title.spanOverrideX, 12);
    EXPECT_EQ(title.group, 1);
    EXPECT_FALSE(title.drawBorder);
    EXPECT_FALSE(title.drawBackground);
    EXPECT_EQ(title.displaySuffix, "%");

    DoubleClickCard(2, 0); // back on: the add-on's page
    EXPECT_GT(page.stagePanel.panel.entries.size(), 1u);
    // The plus opens the browser, and the remove then closes it and asks the view to drop the
    // card.
    ClickStrip(kChainStripAddButton, 2);
    ClickStrip(kChainStripRemoveButton, 2, 0);
    EXPECT_TRUE(page.chainStrip.GetGroups()[2].entries.empty());
    // Removing the shown card makes the view fall back to the first reference card.
    EXPECT_EQ(Selected(), "match/stage2");
    EXPECT_FALSE(page.browserShown);
}

TEST_F(MaesterPageTest, StagePanelsAndTheirBindings)
{
    page.ShowStagePanel("stage4");
    ASSERT_EQ(page.meterBindings.size(), 1u);
    // The limiter's light binds its parameter id to the gain-reduction series, with a 0 to 1 range
    // and a threshold of 1.0.
    const StageMeterBinding& led = page.meterBindings.at("stage4.led");
    EXPECT_EQ(led.meterKey, "stage4.gain_reduction_db");
    EXPECT_EQ(led.mode, 1);
    EXPECT_EQ(led.minimum, 0.0);
    EXPECT_EQ(led.maximum, 1.0);
    EXPECT_EQ(led.threshold, 1.0);

    // These panels bind no meters, and each one packs into 12 columns at most.
    for (const char* other : {"stage3", "apprentice", FirstAddonAt(ChainPreLimiter).id.c_str()})
    {
        page.ShowStagePanel(other);
        EXPECT_TRUE(page.meterBindings.empty()) << other;
        EXPECT_EQ(page.stagePanel.panel.packParams.maxColumns, 12) << other;
    }
    EXPECT_EQ(events.back(), "changed " + FirstAddonAt(ChainPreLimiter).id);

    page.ShowStagePanel("stage4");
    events.clear();
    // An empty name, an unknown add-on, and stage1 each give an empty panel under the name given,
    // and none of them reports a change.
    for (const char* unknown : {"", "no_such_addon", "stage1"})
    {
        page.ShowStagePanel(unknown);
        EXPECT_TRUE(page.stagePanel.panel.entries.empty()) << unknown;
        EXPECT_EQ(page.stagePanel.panel.name, unknown);
        EXPECT_TRUE(page.meterBindings.empty());
    }
    EXPECT_TRUE(events.empty());
}

// The stage panel scrolls with the wheel; another add-on's panel opens at its
// top, while the same panel shown again keeps its place.
TEST_F(MaesterPageTest, TheWheelScrollsTheStagePanelAndANewPanelOpensAtItsTop)
{
    // A height of 330 leaves the stage2 panel taller than its view, so it can scroll.
    page.SetWindowPos(nullptr, 0, 0, 700, 330, SWP_NOZORDER | SWP_NOMOVE);
    PumpPendingMessages();
    CControlGridViewportWnd& viewport = page.stagePanel;
    const auto wheelDown = [&](int notches)
    {
        for (int i = 0; i < notches; ++i)
        {
            // -120 is one notch toward the user, sent to the panel itself.
            viewport.panel.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)),
                                       MAKELPARAM(10, 10));
        }
    };
    page.ShowStagePanel("stage2");
    ASSERT_GT(viewport.verticalBar.contentExtent, viewport.verticalBar.viewExtent)
        << "the panel must be taller than its view for this test";
    wheelDown(20);
    const int bottom = viewport.panel.scrollY;
    EXPECT_GT(bottom, 0);
    // The bar's offset follows the panel's scroll position.
    EXPECT_EQ(viewport.verticalBar.offset, bottom);

    page.ShowStagePanel("stage2");
    EXPECT_EQ(viewport.panel.scrollY, bottom) << "a refresh of the same panel keeps its place";

    page.ShowStagePanel("stage3");
    EXPECT_EQ(viewport.panel.scrollY, 0);
    EXPECT_EQ(viewport.verticalBar.offset, 0);
}

TEST_F(MaesterPageTest, ReadoutsAndTheLightFromLayoutFiles)
{
    // The layouts in this folder give stage2 five readouts and give stage4 its light.
    const PluginFolder plugins("readouts");
    plugins.Write("stage2", R"({"pluginId": "stage2", "items": [
        {"kind": "value_readout", "parameterId": "stage2.adaptive_confidence", "gridX": 0,
         "gridY": 0, "spanX": 3, "spanY": 1},
        {"kind": "value_readout", "parameterId": "stage2.spectral_distance_db", "gridX": 3,
         "gridY": 0, "spanX": 3, "spanY": 1},
        {"kind": "value_readout", "parameterId": "stage2.applied_strength", "gridX": 6,
         "gridY": 0, "spanX": 3, "spanY": 1},
        {"kind": "value_readout", "parameterId": "stage4.normalize_gain_db", "gridX": 0,
         "gridY": 1, "spanX": 3, "spanY": 1},
        {"kind": "value_readout", "parameterId": "stage1.match_delta_db", "gridX": 3,
         "gridY": 1, "spanX": 3, "spanY": 1}]})");
    plugins.Write("stage4", R"({"pluginId": "stage4", "items": [
        {"kind": "panel_light", "parameterId": "stage4.led", "gridX": 0, "gridY": 0,
         "spanX": 1, "spanY": 1}]})");

    const auto text = [this](const char* id)
    {
        for (const ControlGridEntry& entry : page.stagePanel.panel.entries)
        {
            if (entry.item.parameterId == id)
            {
                return WideToUtf8(entry.control->GetTextValue().GetString());
            }
        }
        return std::string("missing");
    };
    const auto accent = [this](const char* id)
    {
        for (const ControlGridEntry& entry : page.stagePanel.panel.entries)
        {
            if (entry.item.parameterId == id)
            {
                return entry.control->GetAccentColor();
            }
        }
        return COLORREF(0xFFFFFFFF);
    };

    // Two keys appear twice: the match delta as NaN then 1e300, and the confidence as 0.9 then
    // 0.1.
    page.previewResult.stageMetrics = {
        {"stage2.adaptive_confidence", 0.9}, {"stage2.spectral_distance_db", 2.345},
        {"stage2.applied_strength", 0.5},    {"stage1.match_delta_db", kNaN},
        {"stage1.match_delta_db", 1e300},    {"stage2.adaptive_confidence", 0.1}};
    page.ShowStagePanel("stage2");
    Settle();
    // With adaptive fitting off, the confidence reads Off, and the distance waits as "--".
    EXPECT_EQ(text("stage2.adaptive_confidence"), "Off");
    EXPECT_EQ(accent("stage2.adaptive_confidence"), COLORREF(0x101010));
    EXPECT_EQ(text("stage2.spectral_distance_db"), "--");
    EXPECT_EQ(text("stage2.applied_strength"), "50%");
    // This metric has no value in the result, so it reads "--".
    EXPECT_EQ(text("stage4.normalize_gain_db"), "--");
    // 1e300 with one decimal is 303 characters, so the NaN that came earlier lost.
    EXPECT_EQ(text("stage1.match_delta_db").size(), 303u) << "the later value wins";

    page.adaptiveEnabled = true;
    page.RefreshStageMetrics();
    Settle();
    // For the confidence the earlier 0.9 wins, giving High rather than the Low that 0.1 would
    // give.
    EXPECT_EQ(text("stage2.adaptive_confidence"), "Fit: High") << "the first confidence";
    EXPECT_EQ(accent("stage2.adaptive_confidence"), COLORREF(0x80BE48));
    EXPECT_EQ(text("stage2.spectral_distance_db"), "2.3");

    page.previewResult.stageMetrics = {{"stage2.adaptive_confidence", kNaN}};
    page.RefreshStageMetrics();
    Settle();
    EXPECT_EQ(text("stage2.adaptive_confidence"), "Fit: Low");
    EXPECT_EQ(accent("stage2.adaptive_confidence"), COLORREF(0x4E4EC4));
    // A metric dropped from the result goes back to "--".
    EXPECT_EQ(text("stage2.applied_strength"), "--");

    page.previewResult.stageMetrics.clear();
    page.RefreshStageMetrics();
    Settle();
    // Enabled with no confidence at all, the readout shows the "--" text.
    EXPECT_EQ(text("stage2.adaptive_confidence"), "Fit: --");
    EXPECT_EQ(accent("stage2.adaptive_confidence"), COLORREF(0xD0964A));

    // The limiter's light follows its gain reduction at the play-head.
    page.ShowStagePanel("stage4");
    AudioBuffer preview;
    MeterSeries reduction;
    reduction.key = "stage4.gain_reduction_db";
    reduction.rate = 10.0;
    reduction.values = {0.0, 0.5, 2.0, 3.0};
    preview.meterSeries = {reduction};
    const auto light = [this] { return page.stagePanel.panel.entries.at(0).control->GetValue(); };
    // At 10 values per second, 0.25 s falls between 2.0 and 3.0, both at or past the 1.0
    // threshold, so the light is on.
    EXPECT_TRUE(page.UpdateMeterBindings(preview, 0.25));
    EXPECT_EQ(light(), 1.0);
    // At 0 s the series reads 0.0, so the light is off.
    EXPECT_TRUE(page.UpdateMeterBindings(preview, 0.0));
    EXPECT_EQ(light(), 0.0);
    // The call returns true while the shown panel has bindings, even when the buffer has no
    // series. stage3 has none, so the call returns false.
    EXPECT_TRUE(page.UpdateMeterBindings(AudioBuffer(), 0.0));
    page.ShowStagePanel("stage3");
    EXPECT_FALSE(page.UpdateMeterBindings(preview, 0.25));
}

TEST_F(MaesterPageTest, ChildrenThatFailToCreate)
{
    // The n-th window made by EnsureChildren fails: the strip viewport, its
    // strip and bar, the stage panel, its panel and bars, the browser.
    for (int n = 1; n <= 8; ++n)
    {
        SCOPED_TRACE(n);
        CMaesterViewportWnd broken;
        // The page's own window is made without its children, so EnsureChildren makes the first
        // window that FailNextCreate counts.
        ASSERT_TRUE(CreatePageWindow(broken, &parent, CRect(0, 0, 960, 640), 9000,
                                     L"BrimvaleMaesterViewportWnd"));
        FailNextCreate(n);
        broken.EnsureChildren();
        FailNextCreate(0);
        broken.SetupLayout();
        broken.BuildDefaultChain();
        broken.ShowSelectedStage();
        broken.ShowAddonBrowser("POSTMATCHTONE");
        const AddonPick first{0};
        broken.SendMessage(WMU_ADDON_PICKED, 0, reinterpret_cast<LPARAM>(&first));
        broken.RefreshStageMetrics();
        broken.UpdateMeterBindings(AudioBuffer(), 0.0);
        broken.MoveWindow(0, 0, 500, 400);
        broken.DestroyWindow();
    }
    CMaesterViewportWnd never;
    // An object whose window was never created goes through every step. Its stage panel gets no
    // window and no name.
    never.EnsureChildren();
    never.SetupLayout();
    never.LayoutPanes();
    never.ShowSelectedStage();
    never.ShowAddonBrowser("PREMATCH");
    never.CloseAddonBrowser();
    never.RefreshStageMetrics();
    EXPECT_FALSE(::IsWindow(never.stagePanel.GetSafeHwnd()));
    EXPECT_TRUE(never.stagePanel.panel.name.empty());
}

TEST_F(MaesterPageTest, Pictures)
{
    page.UpdateWindow();
    ASSERT_TRUE(RenderWindowToPng(page.GetSafeHwnd(), ControlPicturePath("maester_default")));
    WindowPicture picture;
    ASSERT_TRUE(ComposeWindowPicture(page.GetSafeHwnd(), picture));
    // RGB puts red in the low byte, so this is COLORREF 0x100E0C, the background the strip and the
    // stage panel were given.
    EXPECT_EQ(picture.ColorAt(5, 5), RGB(0x0C, 0x0E, 0x10)) << "the page's inset";
    // x 500, y 150 lies in the 12-pixel gap between the strip, which ends at 144, and the stage
    // panel, which starts at 156.
    EXPECT_EQ(picture.ColorAt(500, 150), RGB(0x0C, 0x0E, 0x10)) << "the gap below the strip";

    ClickStrip(kChainStripAddButton, 2);
    page.UpdateWindow();
    ASSERT_TRUE(RenderWindowToPng(page.GetSafeHwnd(), ControlPicturePath("maester_browser")));

    // What the page's own window shows is what Draw paints.
    Gdiplus::Bitmap drawn(960, 640);
    {
        Gdiplus::Graphics graphics(&drawn);
        PrepareControlGraphics(graphics);
        // Draw is called without the window, on the page's state, into a bitmap of the page's
        // size.
        CMaesterViewportWnd::Draw(graphics, page.GetState());
    }
    // The drawn inset pixel matches the one the window itself showed.
    EXPECT_EQ(PixelAt(drawn, 5, 5), RGB(0x0C, 0x0E, 0x10));
    ExpectDrawLeavesGraphicsUsable<CMaesterViewportWnd>(page.GetState());
}
