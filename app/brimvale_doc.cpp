/*
 * Implements the mastering document that holds the track, the export output, the settings, the
 * engine request and the loaded reference profile. Each setting change copies `settings`, changes
 * and checks the copy, and only then hands it to Commit. Commit assigns it back, copies
 * `settings.match` into `request.settings`, empties `output` and raises the preview scope.
 * Reference profiles are cached by their UTF-8 path, so a profile is read again only after
 * ClearReferenceProfile. The preview scope is tracked by two counters, `pendingPreviewScope` and
 * `scopeSinceRenderStart`, which only RaisePreviewScope grows and the Begin/Mark calls reset.
 */
#include "app/brimvale_doc.h"

#include "app/profile_folders.h"
#include "base/unicode_text.h"
#include "engine/chain/processor_descriptor.h"
#include "engine/io/audio_file_reader.h"
#include "engine/out_of_memory.h"
#include "engine/settings/parameter_catalog.h"
#include "registry/addon_registry.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <utility>

IMPLEMENT_DYNCREATE(CBrimvaleDoc, CDocument)

namespace
{

// Used both for an empty picked path and for a settings file name that ResolveProfilePath turns
// into no path.
constexpr const wchar_t* kProfileNotConfiguredText = L"Reference profile is not configured.";
constexpr const wchar_t* kProfileOutsideFoldersText =
    L"Reference profile must be stored in the factory or document profiles folder.";

// "<sentence>:\n<the exception's text>", the text converted from UTF-8.
CString FailureText(const wchar_t* sentence, const std::exception& failure)
{
    CString text;
    text.Format(L"%ls:\n%ls", sentence, CString(failure.what()).GetString());
    return text;
}

// The one canonical parameter whose commit scope CommitCanonicalControl widens through
// LoudnessStrengthScope.
constexpr const char* kLoudnessSection = "stage4";
constexpr const char* kLoudnessKey = "loudness_strength";

} // namespace

CBrimvaleDoc::CBrimvaleDoc()
{
    ResetToFactory();
    // The error text is dropped: when the factory profile cannot be read, `profileLoaded` simply
    // stays false.
    CString ignored;
    PrepareReferenceProfile(ignored);
}

MasteringSettings CBrimvaleDoc::FactorySettings()
{
    return MasteringSettings{};
}

EngineRequest CBrimvaleDoc::FactoryRequest()
{
    EngineRequest factory;
    factory.settings = FactorySettings().match;
    // A factory request asks for the whole chain to be computed, not just one stage.
    factory.previewScope = PreviewFromStart;
    factory.logDetail = 0;
    return factory;
}

void CBrimvaleDoc::ResetToFactory()
{
    settings = FactorySettings();
    request = FactoryRequest();
}

BOOL CBrimvaleDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
    {
        return FALSE;
    }
    ClearAudio();
    ClearOutput();
    ResetToFactory();
    // A plain assignment, not a raise, so a higher scope left over from the old setup falls back
    // to stage 1 here.
    pendingPreviewScope = PreviewStage1;
    RaisePreviewScope(PreviewStage1); // a render running now renders the old setup
    CString ignored;
    PrepareReferenceProfile(ignored);
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CBrimvaleDoc::SaveModified()
{
    // Clears the flag and always returns TRUE, so closing or renewing never asks to save.
    SetModifiedFlag(FALSE);
    return TRUE;
}

bool CBrimvaleDoc::LoadAudioFile(const std::wstring& path, CString& error)
{
    // Read into a temporary, so that a file that cannot be read leaves the
    // track the user had.
    AudioBuffer loaded;
    try
    {
        loaded = WithOutOfMemoryText([&] { return ReadAudioFile(path); });
    }
    catch (const std::exception& failure)
    {
        error = FailureText(L"Failed to load audio file", failure);
        // Cleared on failure too, so a failed import never leaves the document marked modified.
        SetModifiedFlag(FALSE);
        return false;
    }
    SetTrack(std::move(loaded));
    trackPath = path;
    ++trackLoadCount;
    error.Empty();
    SetModifiedFlag(FALSE);
    return true;
}

void CBrimvaleDoc::ClearAudio()
{
    SetTrack(AudioBuffer{});
    trackPath.clear();
}

void CBrimvaleDoc::SetTrack(AudioBuffer replacement)
{
    m_track = std::make_shared<const AudioBuffer>(std::move(replacement));
}

void CBrimvaleDoc::ClearOutput()
{
    output = AudioBuffer{};
}

bool CBrimvaleDoc::SetReferenceProfile(const std::string& path, CString& error)
{
    if (path.empty())
    {
        error = kProfileNotConfiguredText;
        return false;
    }
    // Normalizing first removes "." and ".." parts, so the folder test below checks where the file
    // really lies: for example "profiles\sub\..\Warm.prs" is tested as "profiles\Warm.prs".
    const std::filesystem::path chosen = WidePathToFs(Utf8ToWide(path)).lexically_normal();
    const std::wstring wideChosen = FsPathToWide(chosen);

    // Only a file directly in a profiles folder can be named by its file name
    // alone and found again there.
    bool factory = false;
    // The factory folder is tested first, so a file that passes both tests is recorded as a
    // factory profile.
    if (IsPathDirectlyInFolder(wideChosen, FactoryProfilesFolder()))
    {
        factory = true;
    }
    else if (!IsPathDirectlyInFolder(wideChosen, DocumentsProfilesFolder()))
    {
        error = kProfileOutsideFoldersText;
        return false;
    }

    // Work on the chosen profile, and put the previous one back when the new
    // file cannot be loaded: a failed pick must not cost the working profile.
    std::string previousName = std::move(settings.referenceProfileFileName);
    const bool previousFactory = settings.referenceProfileIsFactory;
    ReferenceProfile previousProfile = std::move(referenceProfile);
    std::string previousPath = std::move(loadedProfilePath);
    const bool previousLoaded = profileLoaded;

    // The last path component, or the folder's name when the path ends in a separator, is passed
    // to ProfileFileNamePart.
    settings.referenceProfileFileName = ProfileFileNamePart(WideToUtf8(
        FsPathToWide(chosen.has_filename() ? chosen.filename() : chosen.parent_path().filename())));
    settings.referenceProfileIsFactory = factory;
    // `profileLoaded` is still true at this point, and `loadedProfilePath` has been moved from.
    // Clearing them makes sure the cache check in PrepareReferenceProfile cannot accept the
    // moved-from profile, so the new file is really read.
    ClearReferenceProfile();
    if (!PrepareReferenceProfile(error))
    {
        settings.referenceProfileFileName = std::move(previousName);
        settings.referenceProfileIsFactory = previousFactory;
        referenceProfile = std::move(previousProfile);
        loadedProfilePath = std::move(previousPath);
        profileLoaded = previousLoaded;
        // The revision, the output and the scope are left alone, so a failed pick changes nothing
        // that the windows see.
        SetModifiedFlag(FALSE);
        return false;
    }
    // Only a successful pick raises the revision. ApplySettings reloads the profile without
    // raising it.
    ++profileRevision;
    ClearOutput();
    RaisePreviewScope(PreviewStage1);
    SetModifiedFlag(FALSE);
    return true;
}

bool CBrimvaleDoc::PrepareReferenceProfile(CString& error)
{
    const std::wstring path =
        ResolveProfilePath(settings.referenceProfileFileName, settings.referenceProfileIsFactory);
    if (path.empty())
    {
        error = kProfileNotConfiguredText;
        return false;
    }
    const std::string utf8Path = WideToUtf8(path);
    // A matching path is enough to skip the read, so a file changed on disk under the same name is
    // not read again.
    if (profileLoaded && loadedProfilePath == utf8Path)
    {
        error.Empty();
        return true;
    }
    try
    {
        referenceProfile = WithOutOfMemoryText([&] { return ReadReferenceProfile(path); });
        loadedProfilePath = utf8Path;
        profileLoaded = true;
        error.Empty();
        return true;
    }
    catch (const std::exception& failure)
    {
        // On failure the previous profile is cleared as well. SetReferenceProfile keeps its own
        // copy so that it can put it back.
        ClearReferenceProfile();
        error = FailureText(L"Failed to load reference profile", failure);
        return false;
    }
}

void CBrimvaleDoc::ClearReferenceProfile()
{
    referenceProfile = ReferenceProfile{};
    loadedProfilePath.clear();
    profileLoaded = false;
}

void CBrimvaleDoc::ApplySettings(const MasteringSettings& applied)
{
    settings = applied;
    request.settings = settings.match;
    // Clearing first forces a fresh read from disk even when the applied settings name the profile
    // already loaded. The error is ignored, so the profile may be left unloaded.
    ClearReferenceProfile();
    CString ignored;
    PrepareReferenceProfile(ignored);
    ClearOutput();
    RaisePreviewScope(PreviewStage1);
    SetModifiedFlag(FALSE);
}

void CBrimvaleDoc::ApplyStyle(const std::wstring& path)
{
    // The file is loaded before anything is copied, so a throw leaves the settings untouched. Only
    // the match settings and the add-on chain are taken from the style.
    const MasteringSettings style = MasteringSettings::LoadFromFile(WidePathToFs(path));
    MasteringSettings changed = settings;
    changed.match = style.match;
    changed.addons = style.addons;
    Commit(std::move(changed), PreviewStage1);
}

bool CBrimvaleDoc::CommitCanonicalControl(const std::string& section, const std::string& key,
                                          double normalized, int scope)
{
    // NaN and infinities are refused before they can be mapped to a parameter value.
    if (!std::isfinite(normalized))
    {
        return false;
    }
    const ParameterDescriptor* descriptor = FindParameterDescriptor(section, key);
    if (descriptor == nullptr)
    {
        return false;
    }
    const double value = ParameterValueFromPosition(*descriptor, normalized);
    MasteringSettings changed = settings;
    if (!changed.SetCanonicalValue(section, key, value))
    {
        return false;
    }
    // The request copy must also accept the key. `request` is assigned only after both copies have
    // accepted it, so a refusal by either one changes nothing.
    EngineRequest changedRequest = request;
    if (!changedRequest.SetCanonicalValue(section, key, value))
    {
        return false;
    }
    if (section == kLoudnessSection && key == kLoudnessKey)
    {
        scope = LoudnessStrengthScope(scope);
    }
    request = std::move(changedRequest);
    Commit(std::move(changed), scope);
    return true;
}

int CBrimvaleDoc::LoudnessStrengthScope(int scope) const
{
    // Stage 4's loudness strength sets the ceiling the run hands to the add-ons
    // after stage 3, and no preview checkpoint is keyed by it: their output must
    // be made again, from the earliest of them.
    int raised = std::max(scope, static_cast<int>(PreviewStage4));
    for (const ChainEntry& entry : settings.addons)
    {
        const ProcessorDescriptor* descriptor = FindProcessorDescriptor(entry.id);
        if (entry.enabled && descriptor != nullptr && descriptor->chainPosition != ChainPreMatch)
        {
            raised = std::max(raised, ChainPositionScope(descriptor->chainPosition));
        }
    }
    return raised;
}

bool CBrimvaleDoc::AddChainAddon(const std::string& addonId, int scope)
{
    const ProcessorDescriptor* descriptor = FindProcessorDescriptor(addonId);
    if (descriptor == nullptr)
    {
        return false;
    }
    MasteringSettings changed = settings;
    // Adding an add-on that is already in the chain adds no second entry, but the commit still
    // runs.
    if (FindChainEntry(changed.addons, addonId) == nullptr)
    {
        changed.addons.push_back(MakeChainEntry(*descriptor));
    }
    Commit(std::move(changed), scope);
    return true;
}

bool CBrimvaleDoc::RemoveChainAddon(const std::string& addonId, int scope)
{
    MasteringSettings changed = settings;
    const ChainEntry* entry = FindChainEntry(changed.addons, addonId);
    if (entry == nullptr)
    {
        return false;
    }
    // `entry` points into `changed.addons`, so the pointer difference is that entry's index in the
    // vector.
    changed.addons.erase(changed.addons.begin() + (entry - changed.addons.data()));
    Commit(std::move(changed), scope);
    return true;
}

bool CBrimvaleDoc::CommitAddonControl(const std::string& addonId, const std::string& parameterId,
                                      double normalized, int scope)
{
    if (!std::isfinite(normalized))
    {
        return false;
    }
    const ProcessorDescriptor* descriptor = FindProcessorDescriptor(addonId);
    const AddonParamSpec* spec =
        descriptor != nullptr ? FindAddonParamSpec(*descriptor, parameterId) : nullptr;
    if (spec == nullptr)
    {
        return false;
    }
    MasteringSettings changed = settings;
    ChainEntry* entry = FindChainEntry(changed.addons, addonId);
    if (entry == nullptr)
    {
        // An unknown add-on is appended with its descriptor's defaults, and the reference returned
        // by emplace_back is kept for the edit below.
        entry = &changed.addons.emplace_back(MakeChainEntry(*descriptor));
    }
    auto value =
        std::find_if(entry->parameters.begin(), entry->parameters.end(),
                     [&](const ChainParameterValue& stored) { return stored.id == parameterId; });
    if (value == entry->parameters.end())
    {
        // The spec's default only fills the new slot. It is overwritten at once with the value
        // mapped from the position.
        value = entry->parameters.insert(entry->parameters.end(),
                                         ChainParameterValue{parameterId, spec->defaultValue});
    }
    value->value = AddonParamValueFromPosition(*spec, normalized);
    Commit(std::move(changed), scope);
    return true;
}

bool CBrimvaleDoc::GetAddonControlNormalized(const std::string& addonId,
                                             const std::string& parameterId,
                                             double& normalized) const
{
    const ProcessorDescriptor* descriptor = FindProcessorDescriptor(addonId);
    const AddonParamSpec* spec =
        descriptor != nullptr ? FindAddonParamSpec(*descriptor, parameterId) : nullptr;
    if (spec == nullptr)
    {
        return false;
    }
    // Returns false only for an unknown add-on or parameter. An add-on missing from the chain, or
    // a value not stored, reads as the spec default.
    double value = spec->defaultValue;
    if (const ChainEntry* entry = FindChainEntry(settings.addons, addonId))
    {
        const auto stored = std::find_if(entry->parameters.begin(), entry->parameters.end(),
                                         [&](const ChainParameterValue& candidate)
                                         { return candidate.id == parameterId; });
        if (stored != entry->parameters.end())
        {
            value = stored->value;
        }
    }
    normalized = AddonParamPositionFromValue(*spec, value);
    return true;
}

void CBrimvaleDoc::RaisePreviewScope(int scope)
{
    // Out-of-range scopes are pinned to the ends, for example anything above PreviewFromStart
    // becomes PreviewFromStart. Both counters only ever grow through max.
    const int clamped =
        std::clamp(scope, static_cast<int>(PreviewClean), static_cast<int>(PreviewFromStart));
    pendingPreviewScope = std::max(pendingPreviewScope, clamped);
    scopeSinceRenderStart = std::max(scopeSinceRenderStart, clamped);
}

void CBrimvaleDoc::MarkPreviewCurrent()
{
    // Leaves `scopeSinceRenderStart` alone, so changes made during a running render are still
    // recorded.
    pendingPreviewScope = PreviewClean;
}

void CBrimvaleDoc::BeginPreviewRender()
{
    // Example: pending is stage 1 and a render begins, setting this counter to clean. A commit
    // during the render raises both counters to stage 4. MarkPreviewRendered then sets pending to
    // stage 4, so that change still waits for a render.
    scopeSinceRenderStart = PreviewClean;
}

void CBrimvaleDoc::MarkPreviewRendered()
{
    pendingPreviewScope = scopeSinceRenderStart;
}

void CBrimvaleDoc::Commit(MasteringSettings changed, int scope)
{
    settings = std::move(changed);
    // Runs copy `request`, so its settings are kept in line with the match part of every committed
    // setup.
    request.settings = settings.match;
    ClearOutput();
    RaisePreviewScope(scope);
    SetModifiedFlag(FALSE);
}
