// The main view's one build of its page windows, the root layout that places
// them, and the Apprentice page's set-up.

#include "app/brimvale_doc.h"
#include "controls/base/live_window.h"
#include "app/brimvale_view.h"
#include "app/profile_folders.h"
#include "base/unicode_text.h"
#include "controls/base/user_folders.h"
#include "engine/settings/mastering_settings.h"
#include "engine/settings/parameter_catalog.h"
#include "grid/parameter_page.h"
#include "platform/mfc/afx_message_box.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

namespace
{

// Fixed heights in pixels for the root layout's upper rows. BuildRootLayout gives each the same
// minimum and maximum, so these rows never stretch and the content row takes the rest of the
// height.
constexpr int kRealmBarHeight = 52;
constexpr int kWaveformHeight = 120;
constexpr int kTransportHeight = 50;
constexpr int kLayoutGap = 12;
constexpr int kMeterColumnPadding = 28; // beside the two meters' preferred widths

// A creation that failed part way must leave no window behind, so that the
// next build tries again from the start.
bool Created(CWnd& window, BOOL result)
{
    if (result && IsLiveWindow(window))
    {
        return true;
    }
    // Create may report success yet leave no live window, or fail with a half-made one. Both cases
    // end here, and any live remainder is destroyed.
    if (IsLiveWindow(window))
    {
        window.DestroyWindow();
    }
    return false;
}

} // namespace

// Each Create helper returns at once when its window is already live. EnsureUiBuilt can therefore
// call them all again after a partial failure: only the missing windows are made, and their set-up
// runs only on the build that creates them. The creation rectangle is only a first size, since the
// root layout sizes the window afterwards.
void CBrimvaleView::CreateRealmBar()
{
    if (IsLiveWindow(realmBar) ||
        !Created(realmBar, realmBar.Create(this, CRect(0, 0, 860, 52), kRealmBarId)))
    {
        return;
    }
    realmBar.EnsureChildren();
    realmBar.SetBackgroundColor(kViewBackground);
}

void CBrimvaleView::CreateWaveformStrip()
{
    if (IsLiveWindow(waveformStrip) ||
        !Created(waveformStrip,
                 waveformStrip.Create(this, CRect(0, 0, 100, 100), kWaveformStripId)))
    {
        return;
    }
    // The strip starts with a 12-second duration, a view range from 2.0 to 6.5 and the play-head
    // at the start of that range.
    waveformStrip.SetDuration(12.0);
    waveformStrip.SetViewRange(2.0, 6.5, false);
    waveformStrip.SetPlayhead(2.0);
    // Takes input, with the warm play-head.
    waveformStrip.SetPlaybackState(false, true);
}

void CBrimvaleView::CreateTransportPage()
{
    if (IsLiveWindow(transportPage) ||
        !Created(transportPage, transportPage.Create(this, CRect(0, 0, 320, 50), kTransportPageId)))
    {
        return;
    }
    transportPage.UpdateTimeText();
    transportPage.SetBackgroundColor(kTransportBackground);
    transportPage.SetMonitorSource(monitor.monitorUnprocessed);
    transportPage.SetProcessLabel(L"Process");
}

void CBrimvaleView::CreateProcessingPage()
{
    if (IsLiveWindow(processingPage) ||
        !Created(processingPage,
                 processingPage.Create(this, CRect(0, 0, 320, 50), kProcessingPageId)))
    {
        return;
    }
    // The colour is written straight into the field, and the page is repainted only when the value
    // actually changes.
    if (processingPage.backgroundColor != kTransportBackground)
    {
        processingPage.backgroundColor = kTransportBackground;
        processingPage.Invalidate(FALSE);
    }
    processingPage.SetTitle(L"Processing");
    processingPage.SetProgress(0.0);
    processingPage.SetStatusText(L"Preparing");
    processingPage.ShowCancel();
    processingPage.hoverButton = false;
    processingPage.pressedButton = false;
    processingPage.SetCancelText(L"Cancel");
}

void CBrimvaleView::CreateMaesterPage()
{
    // The page's creation makes its children, lays itself out, shows the
    // default chain with its selected stage and closes the browser.
    if (IsLiveWindow(maesterPage) ||
        !Created(maesterPage, maesterPage.Create(this, CRect(0, 0, 960, 640), kMaesterPageViewId)))
    {
        return;
    }
    maesterPage.SetBackgroundColor(kViewBackground);
    maesterPage.chainStrip.SetBackgroundColor(kViewBackground);
    maesterPage.stagePanel.SetBackgroundColor(kViewBackground);
    maesterPage.addonBrowser.SetBackgroundColor(kViewBackground);
}

void CBrimvaleView::CreateCodexPage()
{
    if (IsLiveWindow(codexPage) ||
        !Created(codexPage, codexPage.Create(this, CRect(0, 0, 960, 640), kCodexPageId)))
    {
        return;
    }
    if (codexPage.backgroundColor != kViewBackground)
    {
        codexPage.backgroundColor = kViewBackground;
        codexPage.Invalidate(FALSE);
    }
}

void CBrimvaleView::CreateModeMenuBar()
{
    if (IsLiveWindow(modeMenuBar) ||
        !Created(modeMenuBar, modeMenuBar.Create(CRect(0, 0, 320, 40), this, kModeMenuBarId)))
    {
        return;
    }
    modeMenuBar.SetItems({CString(L"Apprentice"), CString(L"Maester"), CString(L"Codex")});
    modeMenuBar.SetSelectedIndex(0);
}

void CBrimvaleView::CreateProfileEditorPage()
{
    if (IsLiveWindow(profileEditorPage) ||
        !Created(profileEditorPage, profileEditorPage.Create(CRect(0, 0, 960, 520), this)))
    {
        return;
    }
    if (profileEditorPage.backgroundColor != kViewBackground)
    {
        profileEditorPage.backgroundColor = kViewBackground;
        profileEditorPage.Invalidate(FALSE);
    }
    profileEditorPage.modeSelector.SetBackgroundColor(kViewBackground);
    profileEditorPage.contourSlider.SetBackgroundColor(kViewBackground);
    profileEditorPage.toneTiltSlider.SetBackgroundColor(kViewBackground);
    profileEditorPage.focusBloomSlider.SetBackgroundColor(kViewBackground);
    // A page that is already showing gets its Apply and Save buttons matched to a preview render
    // that is running. The flag is read atomically.
    if (profileEditorPage.IsWindowVisible())
    {
        const bool busy = processing.previewRunning.load();
        profileEditorPage.applyButton.SetDisabled(busy);
        profileEditorPage.saveButton.SetDisabled(busy);
    }
}

void CBrimvaleView::CreateVuMeterPage()
{
    if (IsLiveWindow(vuMeterPage) ||
        !Created(vuMeterPage, vuMeterPage.Create(this, CRect(0, 0, 168, 340), kVuMeterPageId)))
    {
        return;
    }
    vuMeterPage.SetBackgroundColor(kViewBackground);
}

void CBrimvaleView::CreateRealmPanel()
{
    if (IsLiveWindow(realmPanel) ||
        !Created(realmPanel, realmPanel.Create(this, CRect(0, 0, 640, 400), kRealmPanelId)))
    {
        return;
    }
    realmPanel.SetBackgroundColor(kViewBackground);
}

// The early return needs both the content row and all twelve listed windows to be live. Otherwise,
// whatever is missing is created, the root layout is rebuilt from nothing, and the monitor,
// processing and library helpers are rewired to the view's members.
void CBrimvaleView::EnsureUiBuilt()
{
    const CWnd* const windows[] = {&realmBar,          &waveformStrip,  &transportPage,
                                   &processingPage,    &apprenticePage, &maesterPage,
                                   &codexPage,         &modeMenuBar,    &profileCreatorPage,
                                   &profileEditorPage, &vuMeterPage,    &realmPanel};
    if (layout.Contains(kContentRowNode) &&
        std::all_of(std::begin(windows), std::end(windows),
                    [](const CWnd* window) { return IsLiveWindow(*window); }))
    {
        return;
    }

    CreateRealmBar();
    CreateWaveformStrip();
    CreateTransportPage();
    CreateProcessingPage();
    // The grid of the Apprentice page is filled only on the build that creates the page. A later
    // rebuild does not run SetupApprenticePage again.
    if (!IsLiveWindow(apprenticePage) &&
        Created(apprenticePage,
                apprenticePage.Create(CRect(0, 0, 960, 640), this, kApprenticePageId)))
    {
        apprenticePage.SetBackgroundColor(kViewBackground);
        SetupApprenticePage();
    }
    CreateMaesterPage();
    CreateCodexPage();
    CreateModeMenuBar();
    if (!IsLiveWindow(profileCreatorPage) &&
        Created(profileCreatorPage, profileCreatorPage.Create(CRect(0, 0, 960, 520), this)))
    {
        profileCreatorPage.SetBackgroundColor(kViewBackground);
        profileCreatorPage.GetInspector().SetBackgroundColor(kViewBackground);
    }
    CreateProfileEditorPage();
    if (!IsLiveWindow(profilePage) &&
        Created(profilePage, profilePage.Create(CRect(0, 0, 760, 520), this, kProfilePageId)))
    {
        profilePage.SetBackgroundColor(kViewBackground);
        profilePage.SetEditEnabled(true);
    }
    CreateVuMeterPage();
    CreateRealmPanel();

    // The layout is built only after every creation, because it adds only live windows and reads
    // the preferred sizes of the mode menu and both meters.
    BuildRootLayout();

    CBrimvaleDoc* doc = GetDocument();
    // The helpers keep plain pointers to the view's members, the document and the view's window
    // handle. Each rebuild sets them again.
    monitor.document = doc;
    monitor.waveformStrip = &waveformStrip;
    monitor.transportPage = &transportPage;

    processing.document = doc;
    processing.processingPage = &processingPage;
    processing.transportPage = &transportPage;
    processing.waveformStrip = &waveformStrip;
    processing.layout = &layout;
    processing.transportSlot = kTransportSlot;
    processing.viewWindow = m_hWnd;
    processing.monitor = &monitor;

    library.realmBar = &realmBar;
    library.realmPanel = &realmPanel;
    library.creatorPage = &profileCreatorPage;
    library.profilePage = &profilePage;
    library.layout = &layout;
    library.slotId = kPageSlot;
    library.profilePillId = kProfilePillId;
    library.stylePillId = kStylePillId;
    library.presetPillId = kPresetPillId;
    // The library returns to the Apprentice page, which is the page BuildRootLayout shows first.
    // When that page is not live, the previous pageWindow stays.
    if (IsLiveWindow(apprenticePage))
    {
        library.pageWindow = &apprenticePage;
    }

    // The shipped style, when it is there; a style that does not load leaves
    // the factory settings and is still the one named on the pill.
    if (doc != nullptr)
    {
        const std::filesystem::path style =
            WidePathToFs(ExeFolder()) / "style" / "Reference Master.mst";
        std::error_code error;
        // The style sits in the "style" folder beside the executable. The error_code overload
        // reports a failure to check as "not there", so that case just skips the style.
        if (std::filesystem::exists(style, error))
        {
            const std::wstring stylePath = FsPathToWide(style);
            try
            {
                doc->ApplyStyle(stylePath);
            }
            catch (const std::exception&)
            {
                // The factory settings stay.
            }
            library.stylePath = WideToUtf8(stylePath);
        }
    }

    // The library lists and the chain strip are refreshed on every build, including one with no
    // document.
    library.RefreshLibraryLists(doc);
    RefreshChainStrip();
}

void CBrimvaleView::BuildRootLayout()
{
    // Reset drops every row, so a second call rebuilds the layout instead of adding rows under the
    // old ones.
    layout.Reset();
    layout.AddRow(kRealmBarSlot, 0);
    layout.AddRow(kWaveformSlot, 0);
    layout.AddRow(kTransportSlot, 0);
    layout.AddRow(kModeMenuSlot, 0);
    layout.SetExtentLimits(kRealmBarSlot, kRealmBarHeight, kRealmBarHeight);
    layout.SetExtentLimits(kWaveformSlot, kWaveformHeight, kWaveformHeight);
    layout.SetExtentLimits(kTransportSlot, kTransportHeight, kTransportHeight);
    const int menuHeight = modeMenuBar.GetPreferredSize().cy;
    // With a 40-pixel menu, the four fixed rows take 52 + 120 + 50 + 40 = 262 pixels. The content
    // row, with weight 1, gets the remaining height less the gaps.
    layout.SetExtentLimits(kModeMenuSlot, menuHeight, menuHeight);

    if (LayoutNode* row = layout.AddRow(kContentRowNode, 1))
    {
        layout.SetGap(kContentRowNode, kLayoutGap);
        row->AddColumn(kPageSlot, 1);
        row->AddColumn(kMeterSlot, 0);
    }
    // With meters of 60 and 64 preferred pixels, the meter column is 60 + 64 + 28 = 152 pixels,
    // fixed by equal limits. The page column, with weight 1, takes the rest of the row.
    const int meterWidth = vuMeterPage.sourceMeter.GetPreferredSize().cx +
                           vuMeterPage.outputMeter.GetPreferredSize().cx + kMeterColumnPadding;
    layout.SetExtentLimits(kMeterSlot, meterWidth, meterWidth);
    layout.SetGap(0, kLayoutGap);

    // Several windows share a slot: the transport and processing pages share the transport slot,
    // and seven pages share the page slot. ShowWindowInSlot chooses which of them is shown.
    const std::pair<int, const CWnd*> slots[] = {
        {kRealmBarSlot, &realmBar},       {kWaveformSlot, &waveformStrip},
        {kTransportSlot, &transportPage}, {kTransportSlot, &processingPage},
        {kModeMenuSlot, &modeMenuBar},    {kPageSlot, &apprenticePage},
        {kPageSlot, &maesterPage},        {kPageSlot, &codexPage},
        {kPageSlot, &profileCreatorPage}, {kPageSlot, &profileEditorPage},
        {kPageSlot, &profilePage},        {kPageSlot, &realmPanel},
        {kMeterSlot, &vuMeterPage},
    };
    for (const auto& [slot, window] : slots)
    {
        if (IsLiveWindow(*window))
        {
            layout.AddWindowToSlot(slot, window->GetSafeHwnd());
        }
    }
    // The Apprentice page and the transport page are shown first in their slots, so the mode
    // menu's starting index 0 matches the page on show.
    if (IsLiveWindow(apprenticePage))
    {
        layout.ShowWindowInSlot(kPageSlot, apprenticePage.GetSafeHwnd());
    }
    if (IsLiveWindow(transportPage))
    {
        layout.ShowWindowInSlot(kTransportSlot, transportPage.GetSafeHwnd());
    }
}

void CBrimvaleView::SetupApprenticePage()
{
    if (!IsLiveWindow(apprenticePage))
    {
        return;
    }
    // Without an "apprentice" group in the catalogue, the page stays empty and has no meter
    // bindings.
    const ModeParameterGroup* group = FindModeParameterGroup("apprentice");
    if (group == nullptr)
    {
        return;
    }
    GridPackParams params;
    params.mode = GridPackMode::FitColumns;
    params.columns = 1;
    params.width = 0;
    params.minColumns = 8;
    params.maxColumns = 20;
    // The page's layout values come back in page.params, which the panel receives as its packing
    // parameters before the controls are rebuilt.
    const ParameterPage page = BuildParameterPage(*group, "apprentice", params);

    CControlGridPanelWnd& panel = apprenticePage.panel;
    panel.name = "apprentice";
    // The two centring flags and the packing parameters are set one at a time, each followed by a
    // layout of the panel and then the page. The controls are made from page.items last, followed
    // by a final layout of the page.
    panel.centreH = 1;
    panel.LayoutControls();
    apprenticePage.LayoutChildren();
    panel.centreV = 1;
    panel.LayoutControls();
    apprenticePage.LayoutChildren();
    panel.packParams = page.params;
    panel.LayoutControls();
    apprenticePage.LayoutChildren();
    panel.RebuildControls(page.items);
    apprenticePage.LayoutChildren();

    // The limiter light: on while the final limiter takes off 1 dB or more.
    apprenticePage.meterBindings.clear();
    StageMeterBinding limiterLight;
    limiterLight.meterKey = "stage4.gain_reduction_db";
    limiterLight.mode = kMeterBindingThreshold;
    limiterLight.minimum = 0.0;
    limiterLight.maximum = 1.0;
    limiterLight.threshold = 1.0;
    apprenticePage.meterBindings["stage4_led"] = limiterLight;

    // The group's controls are refreshed last, once the panel has its controls and the page its
    // meter binding.
    RefreshGroupControls(&apprenticePage, *group);
}
