#pragma once

#include "base/atomic_file.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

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
