#include "app/program_temp_files.h"

#include "app/export_options.h"
#include "base/stale_temp_files.h"
#include "base/unicode_text.h"
#include "controls/base/user_folders.h"

#include <filesystem>

namespace
{

// A file an export may write: one with a known audio extension.
bool IsAudioFile(const std::filesystem::path& target)
{
    const std::wstring name = FsPathToWide(target);
    return RemoveKnownAudioExtension(name) != name;
}

} // namespace

void RemoveStaleTempFilesOfProgram(const std::wstring& settingsFile)
{
    // The settings file may share its folder with other programs' settings.
    if (!settingsFile.empty())
    {
        RemoveStaleTempFiles(WidePathToFs(settingsFile));
    }
    const std::wstring folders[] = {
        InExeFolder(L"profiles"), InExeFolder(L"style"),   InExeFolder(L"presets"),
        InExeFolder(L"plugins"),  GetUserProfilesFolder(), GetUserStylesFolder(),
        GetUserPresetsFolder(),
    };
    for (const std::wstring& folder : folders)
    {
        // An empty name is a user folder that does not exist (no Documents).
        if (!folder.empty())
        {
            RemoveStaleTempFilesIn(WidePathToFs(folder));
        }
    }
}

void RemoveStaleTempFilesOfExportFolder(const std::wstring& outputPath)
{
    const std::filesystem::path folder = WidePathToFs(outputPath).parent_path();
    if (!folder.empty())
    {
        RemoveStaleTempFilesIn(folder, IsAudioFile);
    }
}
