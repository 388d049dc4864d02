#pragma once

#include "base/atomic_file.h"
#include "base/stale_temp_files.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>

// Makes every write beyond `maxBytes` fail with EFBIG for the lifetime of the
// object, even for root (a read-only folder does not stop root). SIGXFSZ is
// ignored meanwhile so the failing write returns an error instead of killing
// the test.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t maxBytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = maxBytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }

    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }

    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};

// Makes every flush of a folder, or of a file, fail with EIO for the lifetime
// of the object. A folder: as a file system that loses its journal would, a
// file renamed into place is there, but the system cannot confirm that the
// rename reached the disk. A file: as a disk that cannot take the bytes it
// was handed would, and a writer that flushes before it replaces the target
// finds out in time.
template <bool kFolders> class FlushFailure
{
public:
    FlushFailure() { SetSyncCallForTests(&Fail); }
    ~FlushFailure() { SetSyncCallForTests(nullptr); }

    FlushFailure(const FlushFailure&) = delete;
    FlushFailure& operator=(const FlushFailure&) = delete;

private:
    static int Fail(int descriptor)
    {
        struct stat info
        {
        };
        if (::fstat(descriptor, &info) == 0 && (S_ISDIR(info.st_mode) != 0) == kFolders)
        {
            errno = EIO;
            return -1;
        }
        return ::fsync(descriptor);
    }
};

using FolderFlushFailure = FlushFailure<true>;
using FileFlushFailure = FlushFailure<false>;

// Makes the flush of every new file written for a target named `name` fail
// with ENOSPC for the lifetime of the object, as a disk that filled up while
// the bytes were still in memory reports it; every other file is written as
// usual, so one save can reach the disk and the next one not.
class FullDiskFor
{
public:
    explicit FullDiskFor(const std::filesystem::path& name)
    {
        Prefix() = TempFilePrefix(name);
        SetSyncCallForTests(&Fail);
    }
    ~FullDiskFor() { SetSyncCallForTests(nullptr); }

    FullDiskFor(const FullDiskFor&) = delete;
    FullDiskFor& operator=(const FullDiskFor&) = delete;

private:
    static std::string& Prefix()
    {
        static std::string prefix;
        return prefix;
    }

    static int Fail(int descriptor)
    {
        std::error_code error;
        const std::filesystem::path file =
            std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor), error);
        if (!error && file.filename().string().rfind(Prefix(), 0) == 0)
        {
            errno = ENOSPC;
            return -1;
        }
        return ::fsync(descriptor);
    }
};
