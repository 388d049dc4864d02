// How the pages that show a setting show the document's: the Apprentice
// knobs, the chain strip and the Maester stage panel. They keep no setting of
// their own; every operation here skips a page that has no window.

#include "app/brimvale_doc.h"
#include "app/brimvale_view.h"
#include "app/view_sync_terms.h"
#include "controls/base/live_window.h"
#include "engine/settings/parameter_catalog.h"
#include "registry/addon_registry.h"

namespace
{

// Pushes the document's current settings into the setting pages' controls. RefreshSettingPages
// runs three steps in order: the Apprentice group, the Maester chain strip, then the stage panel.
// RefreshGroupControls turns each parameter's canonical value into a control position, keyed by
// "section.key". The stage panel shows either a mode parameter group or one add-on's controls and
// text, and its data and cursor feeds run after either.
const char* const kAddonNameId = "addon_name";
const char* const kAddonDescriptionId = "addon_description";
const char* const kAddonBestUseId = "addon_best_use";

} // namespace

void CBrimvaleView::RefreshGroupControls(CControlGridViewportWnd* page,
                                         const ModeParameterGroup& group)
{
    const CBrimvaleDoc* document = GetDocument();
    if (document == nullptr || page == nullptr || !IsLiveWindow(*page))
    {
        return;
    }
    for (const ParameterRef& reference : group.parameters)
    {
        const ParameterDescriptor* descriptor =
            FindParameterDescriptor(reference.section, reference.key);
        double value = 0.0;
        // A parameter with no descriptor, or with no value in the document, is skipped and its
        // control keeps its last position.
        if (descriptor == nullptr ||
            !document->settings.GetCanonicalValue(reference.section, reference.key, value))
        {
            continue;
        }
        // The control id joins section and key with a dot, so section "a" and key "b" post to
        // "a.b".
        page->PostControlValue(reference.section + "." + reference.key,
                               ParameterPositionFromValue(*descriptor, value));
    }
}

void CBrimvaleView::RefreshSettingPages()
{
    if (const ModeParameterGroup* group = FindModeParameterGroup("apprentice"))
    {
        RefreshGroupControls(&apprenticePage, *group);
    }
    RefreshChainStrip();
    RefreshStagePanelValues();
}

void CBrimvaleView::RefreshChainStrip()
{
    const CBrimvaleDoc* document = GetDocument();
    if (document == nullptr || !IsLiveWindow(maesterPage))
    {
        return;
    }
    // A pending panel id wins over the panel already shown. It is cleared below, so it is used for
    // one refresh only.
    const std::string selected =
        !pendingPanelId.empty() ? pendingPanelId : maesterPage.stagePanel.panel.name;
    maesterPage.SetChain(BuildChainStripGroups(document->settings.addons, selected));
    pendingPanelId.clear();
}

void CBrimvaleView::RefreshStagePanelValues()
{
    if (!IsLiveWindow(maesterPage) || !IsLiveWindow(maesterPage.stagePanel))
    {
        return;
    }
    // A copy: posting may not change the name, but the feeds below must not
    // depend on it.
    const std::string id = maesterPage.stagePanel.panel.name;
    if (id.empty())
    {
        return;
    }
    CControlGridViewportWnd& panel = maesterPage.stagePanel;
    const CBrimvaleDoc* document = GetDocument();
    // The panel id is tried first as a mode group, then as a processor. An id that matches neither
    // posts no values, but the data and cursor feeds still run.
    if (const ModeParameterGroup* group = FindModeParameterGroup(id))
    {
        RefreshGroupControls(&panel, *group);
    }
    else if (const ProcessorDescriptor* descriptor = FindProcessorDescriptor(id);
             descriptor != nullptr && document != nullptr)
    {
        for (const AddonParamSpec& spec : descriptor->parameters)
        {
            double position = 0.0;
            // A parameter the document gives no normalized position for keeps its control's last
            // value.
            if (document->GetAddonControlNormalized(id, spec.id, position))
            {
                panel.PostControlValue(spec.id, position);
            }
        }
        panel.PostControlText(kAddonNameId, descriptor->displayName);
        panel.PostControlText(kAddonDescriptionId, descriptor->description);
        panel.PostControlText(kAddonBestUseId, descriptor->bestUse);
    }
    FeedStagePanelData();
    FeedStagePanelCursor();
}
