#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <system_error>

// Replaces a file so that a failed write never destroys what was there: the
// bytes go to a new temporary file in the target's folder, which is flushed to
// disk and renamed over the target only when everything was written.
//
//   AtomicFile file(target);
//   if (!file.IsOpen() || !file.Write(data, size) || !file.Commit()) -> failed
//
// A writer that hands the file to a library (libsndfile) uses Descriptor().
// Destroying an uncommitted AtomicFile removes the temporary file.
//
// A target that is a symbolic link is written through: the file it names is
// replaced and the link stays. A target the user may not write is refused,
// as an in-place write would be, though the rename itself would be allowed.
// Temporary files of killed writers of the same target are removed first.
class AtomicFile
{
public:
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();

    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }
    const std::filesystem::path& TempPath() const { return m_tempPath; }
    // The file that is replaced: the target with its symbolic links followed.
    const std::filesystem::path& TargetPath() const { return m_target; }
    // Why the open, a write or the commit failed (empty while all went well).
    const std::error_code& Error() const { return m_error; }

    // Writes every byte or reports false (a full disk, a closed descriptor).
    bool Write(const void* data, size_t size);

    // Flushes, closes, renames over the target and flushes the folder, so the
    // rename survives a power loss as well. A failure before the rename
    // removes the temporary file and leaves the target exactly as it was. A
    // failure to flush the folder after the rename is reported as well, but
    // the target then already reads the new bytes (TargetReplaced()); only
    // whether they survive a power loss is unknown.
    bool Commit();

    // True once Commit has renamed the new bytes over the target.
    bool TargetReplaced() const { return m_replaced; }

    // Gives up: removes the temporary file; the target is untouched.
    void Discard();

private:
    std::filesystem::path m_target;
    std::filesystem::path m_tempPath;
    int m_fd = -1;
    bool m_failed = false;
    bool m_replaced = false;
    std::error_code m_error;
};

// Tests: the call that flushes a descriptor (a file's or a folder's) to disk,
// ::fsync unless replaced; nullptr restores it.
using SyncCall = int (*)(int descriptor);
void SetSyncCallForTests(SyncCall call);

// Writes a whole file through AtomicFile; true when the target now holds bytes.
// `error` receives why it does not (the system's reason), else it is cleared.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::error_code& error);
