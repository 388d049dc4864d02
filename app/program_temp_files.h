#pragma once

#include <string>

// Every save goes through a temporary file beside its target; a save killed
// half-way leaves it behind, and a target never saved again would keep it for
// good. These remove such leftovers where this program writes, at the moments
// it starts writing there.

// At start: those of the settings file and of every folder of the program's
// library (profiles, styles, presets and layouts, the factory's and the
// user's). A file a running copy of the program may be writing is kept.
void RemoveStaleTempFilesOfProgram(const std::wstring& settingsFile);

// Before an export writes to `outputPath`: those of the audio files of its
// folder, which may be the user's own folder, so nothing else there is touched.
void RemoveStaleTempFilesOfExportFolder(const std::wstring& outputPath);
