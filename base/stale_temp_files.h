#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

// AtomicFile names its temporary file ".<target name>.tmp-<pid>-<n>" beside
// the target. A writer that is killed (power cut, SIGKILL, a crash) leaves that
// file behind, often as large as the target; nothing else would ever remove it.

// ".<target name>.tmp-": every temporary file of the target starts with this.
std::string TempFilePrefix(const std::filesystem::path& target);

// Removes the target's temporary files that no live writer can own: those of a
// process that no longer runs, and those of a running process that is not this
// program (its id was reused, or the file came from another machine) once
// they are older than `unownedAge`. A file of a running copy of this program,
// this process included, is always kept.
void RemoveStaleTempFiles(const std::filesystem::path& target,
                          std::chrono::seconds unownedAge = std::chrono::hours(24));

// The same for every target's temporary files in `folder`, for a folder whose
// files only this program writes: a target that is never saved again would
// keep its writer's leftovers for good. With `ofTarget`, only the temporary
// files of targets it accepts (by the target's file name) are looked at.
void RemoveStaleTempFilesIn(
    const std::filesystem::path& folder,
    const std::function<bool(const std::filesystem::path& target)>& ofTarget = {},
    std::chrono::seconds unownedAge = std::chrono::hours(24));
