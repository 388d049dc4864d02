/*
 * Builds the expert page as a vertical layout of two panes: the chain strip in a pane held at 132
 * pixels high, and a lower pane that shows either the stage panel or the add-on browser. Strip
 * gestures arrive as WMU_CHAIN_STRIP_ACTION. A selection is handled here; toggles, adds and
 * removes go to the parent as AddonChainRequest, and the parent answers through SetChain. Each
 * stage panel rebuild resets the metric readouts to "--" and refills them from previewResult.
 * Create needs its order: the children must exist before SetupLayout puts them in slots, and the
 * default chain must be set before ShowSelectedStage reads its selection.
 */
#include "pages/maester_viewport_wnd.h"

#include "controls/base/client_state.h"
#include "controls/base/live_window.h"
#include "controls/base/double_buffered_paint.h"
#include "engine/chain/audio_processor.h"
#include "engine/settings/parameter_catalog.h"
#include "grid/control_grid_messages.h"
#include "grid/parameter_page.h"
#include "pages/chain_position_color.h"
#include "pages/page_window.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/ui_base/palette.h"
#include "registry/addon_registry.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace
{

// Slot ids of the layout tree. SetupLayout gives the strip pane 132 as both its least and its
// greatest extent.
constexpr int kStripPane = 100;
constexpr int kLowerPane = 101;
constexpr int kStripPaneHeight = 132;
constexpr int kPaneGap = 12;
constexpr int kPageInset = 12;
// COLORREF orders its bytes as 0x00BBGGRR, so the lowest byte of each of these values is red.
constexpr COLORREF kBrowserAccent = 0xDCA050;
constexpr COLORREF kDefaultCardColor = 0x767676;
constexpr COLORREF kFitOffColor = 0x101010;
constexpr COLORREF kFitMediumColor = 0xD0964A; // also before any fit is known
constexpr COLORREF kFitHighColor = 0x80BE48;
constexpr COLORREF kFitLowColor = 0x4E4EC4;
// Exact keys. RefreshStageMetrics compares against them, and its fit readout overwrites the
// confidence key's text.
constexpr const char* kConfidenceKey = "stage2.adaptive_confidence";
constexpr const char* kDistanceKey = "stage2.spectral_distance_db";

// Fixed notation with `decimals` digits after ".", whatever the locale, as long
// as the number needs (the largest double has 309 digits before the point).
std::string FixedNotation(double value, int decimals)
{
    // Callers ask for at most 2 decimals: 309 digits, a sign, a point and 2 decimals make 313
    // characters, under 400.
    std::string text(400, '\0');
    const std::to_chars_result result = std::to_chars(text.data(), text.data() + text.size(), value,
                                                      std::chars_format::fixed, decimals);
    // Floating-point to_chars reports value_too_large when the buffer is short. The result is then
    // empty text, never a partial number.
    if (result.ec != std::errc())
    {
        return {};
    }
    // to_chars writes no terminator, so the string is cut to the characters written.
    text.resize(size_t(result.ptr - text.data()));
    return text;
}

ChainStripEntry DefaultCard(const std::string& id, const std::string& title, bool selected)
{
    ChainStripEntry entry;
    entry.id = id;
    entry.title = title;
    entry.color = kDefaultCardColor;
    entry.selected = selected;
    entry.enabled = true;
    entry.glyph = AddonGlyphForId(id);
    return entry;
}

// The colour comes from the key through ChainPositionColor, the same call ShowAddonBrowser uses
// for the browser's accent.
ChainStripGroup DefaultGroup(const std::string& key, const std::string& shortCode,
                             const std::string& title, bool editable,
                             std::vector<ChainStripEntry> entries = {})
{
    ChainStripGroup group;
    group.key = key;
    group.shortCode = shortCode;
    group.title = title;
    group.color = ChainPositionColor(key);
    group.editable = editable;
    group.entries = std::move(entries);
    return group;
}

// The chain position an editable group's key stands for; -1 for any other key.
int ChainPositionOfKey(const std::string& key)
{
    // Only the five editable keys are listed. The match is exact and case-sensitive, so "match",
    // "stage4" and "prematch" all give -1.
    static const struct
    {
        const char* key;
        int position;
    } kPositions[] = {
        {"PREMATCH", ChainPreMatch},
        {"POSTMATCHTONE", ChainPostMatchTone},
        {"POSTMATCHDYNAMICS", ChainPostMatchDynamics},
        {"STEREOIMAGE", ChainStereoImage},
        {"PRELIMITER", ChainPreLimiter},
    };
    for (const auto& entry : kPositions)
    {
        if (key == entry.key)
        {
            return entry.position;
        }
    }
    return -1;
}

// The first card, in group and card order, that is selected; null for none.
const ChainStripEntry* FirstSelectedCard(const std::vector<ChainStripGroup>& groups)
{
    // Cards after the first selected one are ignored, even when they are also marked selected.
    for (const ChainStripGroup& group : groups)
    {
        for (const ChainStripEntry& entry : group.entries)
        {
            if (entry.selected)
            {
                return &entry;
            }
        }
    }
    return nullptr;
}

// Gives an empty id when no card is selected, so SetChain treats two chains without a selection as
// having the same selection.
std::string SelectedId(const std::vector<ChainStripGroup>& groups)
{
    const ChainStripEntry* card = FirstSelectedCard(groups);
    return card != nullptr ? card->id : std::string();
}

// When an id appears in two groups, the card in the earlier group is the one returned, so its
// enabled flag is the one that counts.
const ChainStripEntry* FirstCardWithId(const std::vector<ChainStripGroup>& groups,
                                       const std::string& id)
{
    for (const ChainStripGroup& group : groups)
    {
        for (const ChainStripEntry& entry : group.entries)
        {
            if (entry.id == id)
            {
                return &entry;
            }
        }
    }
    return nullptr;
}

// The one item a bypassed add-on's panel shows.
ControlItem DisabledAddonTitle(const ProcessorDescriptor& descriptor)
{
    ControlItem item;
    item.kind = ControlKind::TextTitle;
    item.parameterId = "addon_disabled_title";
    item.label = descriptor.displayName + " (Disabled)";
    item.accentColor = brvl::palette::kAccent;
    item.value = 0.0;
    item.visible = true;
    item.drawBorder = false;
    item.drawBackground = false;
    // 12 is also the maxColumns that ShowStagePanel sets.
    item.spanOverrideX = 12;
    item.group = 1;
    return item;
}

} // namespace

// The tests run in a fixed order, and each uses a substring. A key that holds both "_strength" and
// "_db" reads as a percentage. Example: applied_strength 0.734 becomes 73.4 and prints "73%";
// normalize_gain_db -3.46 prints "-3.5"; mid_band_gain 0.5 prints "0.50".
std::string FormatStageMetric(const std::string& key, double value)
{
    if (key == kConfidenceKey)
    {
        // Both bounds are inclusive: 0.85 reads High and 0.6 reads Medium. NaN fails both tests
        // and reads Low, the same thresholds FitReadoutFor uses.
        if (value >= 0.85)
        {
            return "Fit: High";
        }
        return value >= 0.6 ? "Fit: Medium" : "Fit: Low";
    }
    if (key.find("_strength") != std::string::npos)
    {
        return FixedNotation(value * 100.0, 0) + "%";
    }
    if (key.find("_db") != std::string::npos || key.find("loudness_range") != std::string::npos)
    {
        return FixedNotation(value, 1);
    }
    return FixedNotation(value, 2);
}

FitReadout FitReadoutFor(bool adaptiveEnabled, const double* confidence)
{
    // With adaptive off, the readout is "Off" whatever the confidence is.
    if (!adaptiveEnabled)
    {
        return {"Off", kFitOffColor};
    }
    if (confidence == nullptr)
    {
        return {"Fit: --", kFitMediumColor};
    }
    if (*confidence >= 0.85)
    {
        return {"Fit: High", kFitHighColor};
    }
    if (*confidence >= 0.6)
    {
        return {"Fit: Medium", kFitMediumColor};
    }
    // Below 0.6, and NaN, which compares with nothing and reads "Fit: Low".
    return {"Fit: Low", kFitLowColor};
}

// Seven groups. The five editable ones start empty. "match" holds stage2, which is selected, and
// stage3. The non-editable "stage4" group holds the limiter.
std::vector<ChainStripGroup> DefaultMaesterChain()
{
    return {
        DefaultGroup("PREMATCH", "pre", "PREPARATION", true),
        DefaultGroup(
            "match", "ref", "REFERENCE", false,
            {DefaultCard("stage2", "Spectral", true), DefaultCard("stage3", "Dynamics", false)}),
        DefaultGroup("POSTMATCHTONE", "ton", "TONE", true),
        DefaultGroup("POSTMATCHDYNAMICS", "dyn", "DYNAMICS", true),
        DefaultGroup("STEREOIMAGE", "img", "IMAGE", true),
        DefaultGroup("PRELIMITER", "plm", "PRELIMITER", true),
        DefaultGroup("stage4", "FIN", "FINAL", false, {DefaultCard("stage4", "Limiter", false)})};
}

IMPLEMENT_DYNAMIC(CMaesterViewportWnd, CWnd)

BEGIN_MESSAGE_MAP(CMaesterViewportWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_MESSAGE(WMU_CHAIN_STRIP_ACTION, &CMaesterViewportWnd::OnChainStripAction)
ON_MESSAGE(WMU_ADDON_PICKED, &CMaesterViewportWnd::OnAddonPicked)
ON_MESSAGE(WMU_PANEL_CONTROL_CHANGED, &CMaesterViewportWnd::OnPanelControlChanged)
ON_MESSAGE(WMU_PANEL_CONTROL_COMMIT, &CMaesterViewportWnd::OnPanelControlCommit)
END_MESSAGE_MAP()

CMaesterViewportWnd::~CMaesterViewportWnd() = default;

// When the page window cannot be made, no child is created. CloseAddonBrowser here only clears the
// filter, because browserShown starts false. SetBackgroundColor is passed the field's default, so
// it returns at once; the children already got that colour in EnsureChildren.
BOOL CMaesterViewportWnd::Create(CWnd* parent, const RECT& rect, UINT id)
{
    if (!CreatePageWindow(*this, parent, rect, id, L"BrimvaleMaesterViewportWnd"))
    {
        return FALSE;
    }
    EnsureChildren();
    SetupLayout();
    BuildDefaultChain();
    ShowSelectedStage();
    CloseAddonBrowser();
    SetBackgroundColor(brvl::palette::kControlSurface);
    return TRUE;
}

// An unchanged colour returns before any child is told or anything is repainted.
void CMaesterViewportWnd::SetBackgroundColor(COLORREF color)
{
    if (color == backgroundColor)
    {
        return;
    }
    backgroundColor = color;
    chainStrip.SetBackgroundColor(color);
    stagePanel.SetBackgroundColor(color);
    addonBrowser.SetBackgroundColor(color);
    RepaintWhole(*this);
}

// Only children without a window are created. A child whose Create fails has no window, and
// SetupLayout then skips it. A second call leaves existing windows as they are.
void CMaesterViewportWnd::EnsureChildren()
{
    if (!::IsWindow(m_hWnd))
    {
        return;
    }
    if (!::IsWindow(chainStrip.GetSafeHwnd()) &&
        chainStrip.Create(this, CRect(0, 0, 0, 0), kMaesterStripViewportId))
    {
        chainStrip.EnsureChildren();
        chainStrip.SetBackgroundColor(backgroundColor);
    }
    if (!::IsWindow(stagePanel.GetSafeHwnd()) &&
        stagePanel.Create(CRect(0, 0, 0, 0), this, kMaesterStagePanelId) &&
        ::IsWindow(stagePanel.GetSafeHwnd()))
    {
        stagePanel.SetBackgroundColor(backgroundColor);
    }
    if (!::IsWindow(addonBrowser.GetSafeHwnd()) &&
        addonBrowser.Create(this, CRect(0, 0, 0, 0), kAddonBrowserId))
    {
        addonBrowser.SetBackgroundColor(backgroundColor);
        addonBrowser.SetAccentColor(kBrowserAccent);
    }
}

// Reset drops any earlier slots, so a repeat call rebuilds the tree from nothing. The stage panel
// is the window shown first, whatever browserShown holds.
void CMaesterViewportWnd::SetupLayout()
{
    layout.Reset();
    LayoutNode& root = layout.Root();
    root.orientation = LayoutNode::kVertical;
    root.AddChild(kStripPane, 0, LayoutNode::kVertical);
    layout.SetExtentLimits(kStripPane, kStripPaneHeight, kStripPaneHeight);
    root.AddChild(kLowerPane, 1, LayoutNode::kVertical);
    root.gap = kPaneGap;
    if (::IsWindow(chainStrip.GetSafeHwnd()))
    {
        layout.AddWindowToSlot(kStripPane, chainStrip.GetSafeHwnd());
    }
    if (::IsWindow(stagePanel.GetSafeHwnd()))
    {
        layout.AddWindowToSlot(kLowerPane, stagePanel.GetSafeHwnd());
    }
    if (::IsWindow(addonBrowser.GetSafeHwnd()))
    {
        layout.AddWindowToSlot(kLowerPane, addonBrowser.GetSafeHwnd());
    }
    layout.ShowWindowInSlot(kLowerPane, stagePanel.GetSafeHwnd());
    // The page may already have its size: nothing else would place the panes
    // before the next WM_SIZE.
    LayoutPanes();
}

// Does nothing before SetupLayout has added the lower pane. It also does nothing when the client,
// after a 12-pixel inset on each side, is empty: a 20-pixel-wide client becomes -4 wide, and the
// panes keep their last bounds.
void CMaesterViewportWnd::LayoutPanes()
{
    if (!::IsWindow(m_hWnd) || !layout.Contains(kLowerPane))
    {
        return;
    }
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
    {
        return;
    }
    client.DeflateRect(kPageInset, kPageInset);
    if (client.IsRectEmpty())
    {
        return;
    }
    layout.SetBounds(client);
}

void CMaesterViewportWnd::BuildDefaultChain()
{
    chainStrip.SetGroups(DefaultMaesterChain());
}

// `present` refers to the strip's own groups and is compared before SetGroups replaces them. A
// change in the model or in the first selected id rebuilds the stage panel.
void CMaesterViewportWnd::SetChain(const std::vector<ChainStripGroup>& groups)
{
    const std::vector<ChainStripGroup>& present = chainStrip.GetGroups();
    if (ChainStripGroupsEqual(present, groups) && SelectedId(present) == SelectedId(groups))
    {
        return;
    }
    chainStrip.SetGroups(groups);
    ShowSelectedStage();
}

// With no card selected, the panel shows "stage2" even though the strip highlights nothing.
void CMaesterViewportWnd::ShowSelectedStage()
{
    const ChainStripEntry* selected = FirstSelectedCard(chainStrip.GetGroups());
    ShowStagePanel(selected != nullptr ? selected->id : std::string("stage2"));
}

void CMaesterViewportWnd::ShowStagePanel(std::string id)
{
    if (!::IsWindow(stagePanel.GetSafeHwnd()))
    {
        return;
    }
    CControlGridPanelWnd& panel = stagePanel.panel;
    // These defaults are used for the first layout pass and passed to the page builders. When no
    // page applies, the panel keeps them.
    GridPackParams params;
    params.mode = GridPackMode::FitColumns;
    params.columns = 1;
    params.width = 0;
    params.minColumns = 8;
    params.maxColumns = 12;

    // Showing the same id again keeps its scroll offsets.
    if (panel.name != id)
    {
        // Another add-on's panel opens at its top, not at the last one's offset.
        panel.scrollX = 0;
        panel.scrollY = 0;
    }
    panel.name = id;
    // centreH is set, with an extra layout pass, only the first time it differs from 1.
    if (panel.centreH != 1)
    {
        panel.centreH = 1;
        panel.LayoutControls();
    }
    stagePanel.LayoutChildren();
    panel.packParams = params;
    panel.LayoutControls();
    stagePanel.LayoutChildren();

    // The page's own pack params replace the defaults before its items are built. The children are
    // laid out both before and after the rebuild.
    const auto applyPage = [&](const ParameterPage& page)
    {
        panel.packParams = page.params;
        panel.LayoutControls();
        stagePanel.LayoutChildren();
        panel.RebuildControls(page.items);
        stagePanel.LayoutChildren();
    };

    // The mode parameter group is looked up first, so an id that also names a processor gets the
    // group's page.
    if (const ModeParameterGroup* group = FindModeParameterGroup(id))
    {
        applyPage(BuildParameterPage(*group, id, params));
    }
    else if (const ProcessorDescriptor* descriptor = FindProcessorDescriptor(id))
    {
        // A card missing from the strip counts as enabled and gets the add-on info page.
        const ChainStripEntry* card = FirstCardWithId(chainStrip.GetGroups(), id);
        if (card != nullptr && !card->enabled)
        {
            panel.RebuildControls({DisabledAddonTitle(*descriptor)});
            stagePanel.LayoutChildren();
        }
        else
        {
            applyPage(BuildAddonInfoPage(*descriptor, id, params));
        }
    }
    else
    {
        // An unknown id empties the panel. It sends no WMU_STAGE_PANEL_CHANGED and refreshes no
        // metrics. panel.name still holds the id, so a later RefreshStageMetrics posts "--" to it.
        meterBindings.clear();
        panel.RebuildControls({});
        stagePanel.LayoutChildren();
        return;
    }

    // The parent is told after the rebuild, before the bindings are set and the readouts are
    // filled.
    TellParentOf(*this, WMU_STAGE_PANEL_CHANGED, 0, 0);

    meterBindings.clear();
    // Only stage4 binds a meter: the control "stage4.led" follows "stage4.gain_reduction_db" in
    // threshold mode over 0 to 1, with threshold 1.
    if (id == "stage4")
    {
        StageMeterBinding led;
        led.meterKey = "stage4.gain_reduction_db";
        led.mode = kMeterBindingThreshold;
        led.minimum = 0.0;
        led.maximum = 1.0;
        led.threshold = 1.0;
        meterBindings["stage4.led"] = led;
    }
    RefreshStageMetrics();
}

void CMaesterViewportWnd::ShowAddonBrowser(const std::string& groupKey)
{
    // The key may live in a record the strip is about to replace.
    const std::string key = groupKey;
    browserFilter = key;
    addonBrowser.SetAccentColor(ChainPositionColor(key));

    // Only the first group with the key is scanned for used ids.
    std::vector<std::string> usedIds;
    for (const ChainStripGroup& group : chainStrip.GetGroups())
    {
        if (group.key == key)
        {
            for (const ChainStripEntry& entry : group.entries)
            {
                usedIds.push_back(entry.id);
            }
            break;
        }
    }

    std::vector<AddonCard> cards;
    const int position = ChainPositionOfKey(key);
    // Keys that are not editable give an empty card list, but the browser still opens with the
    // filter set.
    if (position >= 0)
    {
        for (const ProcessorDescriptor& descriptor : GetProcessorDescriptors())
        {
            if (descriptor.chainPosition == position)
            {
                AddonCard card;
                card.id = descriptor.id;
                card.displayName = descriptor.displayName;
                card.description = descriptor.description;
                cards.push_back(std::move(card));
            }
        }
        // std::string's order is the bytes' order, case and all.
        std::sort(cards.begin(), cards.end(),
                  [](const AddonCard& a, const AddonCard& b)
                  { return a.displayName < b.displayName; });
        for (AddonCard& card : cards)
        {
            card.used = std::find(usedIds.begin(), usedIds.end(), card.id) != usedIds.end();
        }
    }
    addonBrowser.SetCards(cards);

    // Only the first call swaps the lower pane. Later calls while the browser is open only refill
    // its cards and accent.
    if (!browserShown)
    {
        browserShown = true;
        ShowInLowerPane(addonBrowser);
    }
}

void CMaesterViewportWnd::CloseAddonBrowser()
{
    // With the filter cleared, OnAddonPicked ignores picks until the browser opens again.
    browserFilter.clear();
    if (browserShown)
    {
        browserShown = false;
        ShowInLowerPane(stagePanel);
    }
}

void CMaesterViewportWnd::ShowInLowerPane(const CWnd& window)
{
    if (layout.Contains(kLowerPane) && ::IsWindow(window.GetSafeHwnd()))
    {
        layout.ShowWindowInSlot(kLowerPane, window.GetSafeHwnd());
    }
    // The panes are laid out even when the window could not be shown.
    LayoutPanes();
}

void CMaesterViewportWnd::RefreshStageMetrics()
{
    // Returns before any stage has been shown, because panel.name is still empty then.
    if (!::IsWindow(stagePanel.GetSafeHwnd()) || stagePanel.panel.name.empty())
    {
        return;
    }
    for (const std::string_view key : kStageMetricReadoutKeys)
    {
        // Every readout is reset first, so a metric missing from this preview does not keep its
        // old text.
        stagePanel.PostControlText(std::string(key), "--");
    }
    const double* confidence = nullptr;
    for (const StageMetric& metric : previewResult.stageMetrics)
    {
        const bool adaptiveMetric = metric.key == kDistanceKey || metric.key == kConfidenceKey;
        if (adaptiveMetric && !adaptiveEnabled)
        {
            continue;
        }
        // The fit uses the first confidence metric. A later duplicate still posts its own text,
        // and the fit line below overwrites that text. The pointer stays valid because
        // stageMetrics is not changed during the loop.
        if (metric.key == kConfidenceKey && confidence == nullptr)
        {
            confidence = &metric.value;
        }
        stagePanel.PostControlText(metric.key, FormatStageMetric(metric.key, metric.value));
    }
    // Example: adaptive on with confidence 0.7 gives "Fit: Medium" in the medium accent. Adaptive
    // off gives "Off", and the confidence metrics were skipped above.
    const FitReadout fit = FitReadoutFor(adaptiveEnabled, confidence);
    stagePanel.PostControlText(kConfidenceKey, fit.text);
    stagePanel.PostControlAccent(kConfidenceKey, fit.accent);
}

bool CMaesterViewportWnd::UpdateMeterBindings(const AudioBuffer& buffer, double t)
{
    // Delegates to ApplyMeterBindings with the bindings ShowStagePanel set for the current stage.
    return ApplyMeterBindings(stagePanel.panel, meterBindings, buffer, t);
}

CMaesterViewportWnd::State CMaesterViewportWnd::GetState() const
{
    State state;
    state.size = ClientSizeOf(*this);
    state.backgroundColor = backgroundColor;
    return state;
}

void CMaesterViewportWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    // A zero or negative size draws nothing. OnEraseBkgnd returns TRUE, so this fill is the only
    // background the page gets.
    if (state.size.cx <= 0 || state.size.cy <= 0)
    {
        return;
    }
    const Gdiplus::SolidBrush fill(Gdiplus::ColorFromRef(state.backgroundColor));
    graphics.FillRectangle(&fill, 0, 0, int(state.size.cx), int(state.size.cy));
}

void CMaesterViewportWnd::OnPaint()
{
    PaintDoubleBuffered(*this, [this](Gdiplus::Graphics& graphics, const RECT&)
                        { Draw(graphics, GetState()); });
}

void CMaesterViewportWnd::OnSize(UINT type, int cx, int cy)
{
    // The base handler runs first, then the panes are fitted to the new size.
    CWnd::OnSize(type, cx, cy);
    LayoutPanes();
}

void CMaesterViewportWnd::OnDestroy()
{
    // The browser, panel and strip are destroyed in that order, each only if it has a window,
    // before the base OnDestroy.
    for (CWnd* child : {static_cast<CWnd*>(&addonBrowser), static_cast<CWnd*>(&stagePanel),
                        static_cast<CWnd*>(&chainStrip)})
    {
        if (::IsWindow(child->GetSafeHwnd()))
        {
            child->DestroyWindow();
        }
    }
    CWnd::OnDestroy();
}

LRESULT CMaesterViewportWnd::OnChainStripAction(WPARAM, LPARAM lParam)
{
    const auto* record = reinterpret_cast<const ChainStripAction*>(lParam);
    if (record == nullptr)
    {
        return 0;
    }
    // The record lives on the strip's stack and the parent may replace the
    // chain while a request is out: keep copies.
    const int action = record->action;
    const std::string groupKey = record->groupKey;
    const std::string entryId = record->entryId;
    switch (action)
    {
    // Exactly the card that matches both the group key and the id becomes selected, and every
    // other card is cleared. When nothing matches, nothing is selected, and ShowSelectedStage
    // falls back to "stage2".
    case kChainStripSelect:
    {
        CloseAddonBrowser();
        std::vector<ChainStripGroup> groups = chainStrip.GetGroups();
        for (ChainStripGroup& group : groups)
        {
            for (ChainStripEntry& entry : group.entries)
            {
                entry.selected = group.key == groupKey && entry.id == entryId;
            }
        }
        chainStrip.SetGroups(groups);
        ShowSelectedStage();
        break;
    }
    case kChainStripToggleEnabled:
        // Cards of the "match" group, and an empty id, are never toggled. Cards of the "stage4"
        // group are.
        if (groupKey != "match" && !entryId.empty())
        {
            RequestChainChange(entryId, false, true);
        }
        break;
    case kChainStripAdd:
        ShowAddonBrowser(groupKey);
        break;
    // The removal is requested with the id as given, even an empty one.
    case kChainStripRemove:
        CloseAddonBrowser();
        RequestChainChange(entryId, false, false);
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CMaesterViewportWnd::OnAddonPicked(WPARAM, LPARAM lParam)
{
    const auto* pick = reinterpret_cast<const AddonPick*>(lParam);
    // A pick is dropped when it is null, its index is negative or past the cards, or the browser
    // is closed (empty filter).
    if (pick == nullptr || pick->index < 0 || browserFilter.empty() ||
        size_t(pick->index) >= addonBrowser.cards.size())
    {
        return 0;
    }
    // The id is copied before CloseAddonBrowser, which swaps the pane.
    const std::string id = addonBrowser.cards[size_t(pick->index)].id;
    CloseAddonBrowser();
    RequestChainChange(id, true, false);
    return 0;
}

LRESULT CMaesterViewportWnd::OnPanelControlChanged(WPARAM wParam, LPARAM lParam)
{
    // Passes wParam and lParam up unchanged, and always returns 0.
    TellParentOf(*this, WMU_PANEL_CONTROL_CHANGED, wParam, lParam);
    return 0;
}

LRESULT CMaesterViewportWnd::OnPanelControlCommit(WPARAM wParam, LPARAM lParam)
{
    TellParentOf(*this, WMU_PANEL_CONTROL_COMMIT, wParam, lParam);
    return 0;
}

void CMaesterViewportWnd::RequestChainChange(const std::string& id, bool add,
                                             bool toggleEnabled) const
{
    // The callers here never set both add and toggleEnabled. The request lives in this frame, so
    // it is valid only while TellParentOf runs.
    AddonChainRequest request;
    request.addonId = id;
    request.add = add;
    request.toggleEnabled = toggleEnabled;
    TellParentOf(*this, WMU_ADDON_CHAIN_REQUEST, 0, reinterpret_cast<LPARAM>(&request));
}
