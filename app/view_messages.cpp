// What the settings' controls do: a committed control and a change of the
// add-on chain become the document's settings, and the stage panel shown
// catches up with them.

#include "app/view_messages.h"

#include "controls/base/live_window.h"
#include "app/brimvale_doc.h"
#include "app/brimvale_view.h"
#include "engine/chain/processor_descriptor.h"
#include "engine/settings/parameter_catalog.h"
#include "grid/control_grid_messages.h"
#include "registry/addon_registry.h"

#include <string>

namespace
{

// An add-on's preview scope depends only on its chain position, so two add-ons at the same
// position get the same scope, whichever of them is committed, toggled, added or removed.
int AddonScope(const ProcessorDescriptor& descriptor)
{
    return ChainPositionScope(descriptor.chainPosition);
}

} // namespace

bool SplitParameterId(const std::string& parameterId, std::string& section, std::string& key)
{
    const std::size_t dot = parameterId.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == parameterId.size())
    {
        return false;
    }
    // The outputs are written only after all three checks pass, so on false the caller's strings
    // keep whatever they held before.
    section = parameterId.substr(0, dot);
    key = parameterId.substr(dot + 1);
    return true;
}

// The id is first tried as a catalogue parameter "section.key". Only when it does not split, or
// names no catalogue entry, is it taken as a control of the add-on whose name is panelName. Every
// path returns 0.
LRESULT CBrimvaleView::OnControlCommit(WPARAM, LPARAM lParam)
{
    const auto* event = reinterpret_cast<const ControlEvent*>(lParam);
    CBrimvaleDoc* doc = GetDocument();
    if (event == nullptr || doc == nullptr)
    {
        return 0;
    }
    // The event lives on the sender's stack; what follows may rebuild the panel.
    const std::string panelName = event->panelName;
    const std::string parameterId = event->parameterId;
    const double value = event->value;

    std::string section;
    std::string key;
    if (SplitParameterId(parameterId, section, key))
    {
        if (const ParameterDescriptor* parameter = FindParameterDescriptor(section, key))
        {
            // A catalogue hit ends the handler whether or not the document reports a commit. The
            // add-on path is never tried for an id the catalogue knows.
            if (doc->CommitCanonicalControl(section, key, value, parameter->previewScope))
            {
                SettingsCommitted(SettingsChange::OneControl);
            }
            return 0;
        }
    }

    // The add-on is found by the panel's name, and the whole parameter id goes to
    // CommitAddonControl unsplit, as its key within that add-on.
    const ProcessorDescriptor* addon = FindProcessorDescriptor(panelName);
    if (addon == nullptr)
    {
        return 0;
    }
    if (doc->CommitAddonControl(panelName, parameterId, value, AddonScope(*addon)))
    {
        // A bypassed add-on's settings do not reach the sound.
        const ChainEntry* entry = FindChainEntry(doc->settings.addons, panelName);
        // An add-on that is committed but not found in the chain still announces the change, as an
        // enabled one does.
        if (entry == nullptr || entry->enabled)
        {
            SettingsCommitted(SettingsChange::OneControl);
        }
    }
    return 0;
}

LRESULT CBrimvaleView::OnStagePanelChanged(WPARAM, LPARAM)
{
    // Before the Maester page exists there is no stage panel to bring up to date, so the message
    // is dropped.
    if (IsLiveWindow(maesterPage))
    {
        RefreshStagePanelValues();
    }
    return 0;
}

// The request flags are tested in order: toggleEnabled wins over add, and a request with neither
// flag is a removal. Only a path that reaches the end announces a chain change; each early return
// announces nothing.
LRESULT CBrimvaleView::OnAddonChainRequest(WPARAM, LPARAM lParam)
{
    const auto* request = reinterpret_cast<const AddonChainRequest*>(lParam);
    CBrimvaleDoc* doc = GetDocument();
    if (request == nullptr || request->addonId.empty() || doc == nullptr)
    {
        return 0;
    }
    const std::string id = request->addonId;
    const ProcessorDescriptor* addon = FindProcessorDescriptor(id);
    if (addon == nullptr)
    {
        return 0;
    }
    const int scope = AddonScope(*addon);
    if (request->toggleEnabled)
    {
        // The toggle is made on a copy that replaces the settings only once the entry is found. An
        // id missing from the chain leaves the settings, the output and the preview scope as they
        // were.
        MasteringSettings changed = doc->settings;
        ChainEntry* entry = FindChainEntry(changed.addons, id);
        if (entry == nullptr)
        {
            return 0;
        }
        entry->enabled = !entry->enabled;
        doc->settings = std::move(changed);
        doc->ClearOutput();
        doc->RaisePreviewScope(scope);
        doc->SetModifiedFlag(FALSE);
    }
    else if (request->add)
    {
        pendingPanelId = id;
        if (!doc->AddChainAddon(id, scope))
        {
            return 0;
        }
    }
    else
    {
        // Removing the add-on whose panel is showing points the pending panel back at "stage2"
        // before the chain changes.
        if (maesterPage.stagePanel.panel.name == id)
        {
            pendingPanelId = "stage2";
        }
        if (!doc->RemoveChainAddon(id, scope))
        {
            return 0;
        }
    }
    SettingsCommitted(SettingsChange::Chain);
    return 0;
}
