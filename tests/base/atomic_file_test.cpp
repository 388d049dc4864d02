/*
 * Tests for WriteFileAtomically and AtomicFile, which write into a temporary file in the target's
 * folder and put it in the target's place only on Commit. A failed write, an AtomicFile dropped
 * without Commit, a refused target or a killed writer therefore leaves the previous bytes, and
 * CountEntries shows that no temporary file stays behind. The last tests swap the sync call
 * through SetSyncCallForTests, so that RecordingSync can record each flush into the global
 * g_syncRecord. A SyncHook must exist before Commit for that record to fill, and its destructor
 * removes the hook.
 */
#include "base/atomic_file.h"

#include "tests/support/temp_dir.h"
#include "tests/support/write_failure.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

// Counts every entry of `folder`, whether file, folder or link, so a count of 1 beside a lone
// target means no temporary file is left.
size_t CountEntries(const std::filesystem::path& folder)
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
    {
        ++count;
    }
    return count;
}

} // namespace

TEST(AtomicFile, ReplacesTheTargetAndLeavesNoTemporaryBehind)
{
    TempDir dir;
    const auto target = dir / "settings.mst";
    WriteFileBytes(target, "old contents that are longer");

    EXPECT_TRUE(WriteFileAtomically(target, "new"));

    EXPECT_EQ(ReadFileBytes(target), "new");
    // Only settings.mst remains, which shows that the bytes went through a temporary file that
    // took the target's name rather than staying beside it.
    EXPECT_EQ(CountEntries(dir.Path()), 1u);
}

TEST(AtomicFile, FailedWriteLeavesThePreviousFileByteForByte)
{
    TempDir dir;
    const auto target = dir / "settings.mst";
    const std::string previous = "previous bytes";
    WriteFileBytes(target, previous);

    std::error_code error;
    {
        FileSizeLimit limit(4);
        EXPECT_FALSE(WriteFileAtomically(target, std::string(1000, 'x'), error));
    }
    EXPECT_EQ(error, std::errc::file_too_large) << "the caller is told why";

    EXPECT_EQ(ReadFileBytes(target), previous);
    EXPECT_EQ(CountEntries(dir.Path()), 1u) << "the temporary file must be removed";
}

TEST(AtomicFile, UncommittedFileIsDiscardedAndTargetUntouched)
{
    TempDir dir;
    const auto target = dir / "profile.prs";
    WriteFileBytes(target, "keep");
    {
        // This AtomicFile is destroyed without Commit, so its "half" bytes must never reach the
        // target and its temporary file must be gone.
        AtomicFile file(target);
        ASSERT_TRUE(file.IsOpen());
        ASSERT_TRUE(file.Write("half", 4));
    }
    EXPECT_EQ(ReadFileBytes(target), "keep");
    EXPECT_EQ(CountEntries(dir.Path()), 1u);
}

TEST(AtomicFile, UnusableTargetsFailCleanly)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    WriteFileBytes(dir / "folder" / "inside", "x");

    EXPECT_FALSE(WriteFileAtomically(dir / "folder", "text")) << "a directory is not a file";
    EXPECT_EQ(AtomicFile(dir / "folder").Error(), std::errc::is_a_directory);
    EXPECT_EQ(AtomicFile(dir / "missing" / "a.mst").Error(), std::errc::no_such_file_or_directory);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    std::filesystem::create_symlink("pipe", dir / "link-to-pipe");
    // A link that leads to a fifo is refused with operation_not_permitted, and the next line
    // checks that the fifo is still a fifo and was not replaced by a regular file.
    EXPECT_EQ(AtomicFile(dir / "link-to-pipe").Error(), std::errc::operation_not_permitted);
    EXPECT_EQ(std::filesystem::status(dir / "pipe").type(), std::filesystem::file_type::fifo);
    EXPECT_FALSE(WriteFileAtomically(dir / "missing" / "a.mst", "text"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
    EXPECT_EQ(CountEntries(dir / "folder"), 1u);
    // Three entries are expected: folder, pipe and link-to-pipe. None of the refused writes may
    // leave a temporary file.
    EXPECT_EQ(CountEntries(dir.Path()), 3u);
}

TEST(AtomicFile, AWriterKilledMidWriteLeavesNothingAfterTheNextWrite)
{
    TempDir dir;
    const auto target = dir / "mix.wav";
    WriteFileBytes(target, "old");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child writes 1 MiB and reports "w" through the pipe only once that write succeeds. It
    // then pauses, so the parent's SIGKILL ends it with neither Commit nor its destructor run.
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0)
    {
        AtomicFile file(target);
        const std::string block(1 << 20, 'x');
        if (file.IsOpen() && file.Write(block.data(), block.size()))
        {
            [[maybe_unused]] const auto sent = ::write(ready[1], "w", 1);
        }
        ::pause();
        ::_exit(0);
    }
    char signal = 0;
    // Blocks until the child has written, so that the kill lands while its temporary file exists.
    ASSERT_EQ(::read(ready[0], &signal, 1), 1);
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // Two entries: the target and the killed child's temporary file.
    ASSERT_EQ(CountEntries(dir.Path()), 2u) << "the killed writer's temporary file is left";

    EXPECT_TRUE(WriteFileAtomically(target, "new"));

    EXPECT_EQ(ReadFileBytes(target), "new");
    EXPECT_EQ(CountEntries(dir.Path()), 1u) << "the stale temporary file must be gone";
}

TEST(AtomicFile, ATargetWithoutWritePermissionIsRefusedWithTheCause)
{
    TempDir dir;
    const auto target = dir / "master.flac";
    WriteFileBytes(target, "protected");
    // The target is made read-only for everyone, so the open is refused before any temporary file
    // is made, which keeps the count at 1.
    std::filesystem::permissions(target, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);

    AtomicFile file(target);

    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Error(), std::errc::permission_denied);
    EXPECT_FALSE(WriteFileAtomically(target, "new"));
    EXPECT_EQ(ReadFileBytes(target), "protected");
    EXPECT_EQ(CountEntries(dir.Path()), 1u);
}

TEST(AtomicFile, ALinkIsWrittenThroughToTheFileItNames)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "real");
    const auto real = dir / "real" / "settings.mst";
    WriteFileBytes(real, "old");
    std::filesystem::create_symlink("real/settings.mst", dir / "link.mst");
    std::filesystem::create_symlink(dir / "link.mst", dir / "link-to-link.mst");
    std::filesystem::create_symlink("real/new.mst", dir / "dangling.mst");

    {
        AtomicFile file(dir / "link-to-link.mst");
        ASSERT_TRUE(file.IsOpen());
        EXPECT_EQ(file.TempPath().parent_path(), dir / "real")
            << "the temporary file is made beside the real file, so the rename stays in one "
               "file system";
        ASSERT_TRUE(file.Write("new", 3));
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_TRUE(WriteFileAtomically(dir / "dangling.mst", "made"));

    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.mst"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link-to-link.mst"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "dangling.mst"));
    EXPECT_EQ(ReadFileBytes(real), "new");
    EXPECT_EQ(ReadFileBytes(dir / "real" / "new.mst"), "made");

    // Two links that name each other cannot be resolved, so the open fails with
    // too_many_symbolic_link_levels.
    std::filesystem::create_symlink("loop-b", dir / "loop-a");
    std::filesystem::create_symlink("loop-a", dir / "loop-b");
    AtomicFile loop(dir / "loop-a");
    EXPECT_FALSE(loop.IsOpen());
    EXPECT_EQ(loop.Error(), std::errc::too_many_symbolic_link_levels);
}

namespace
{

// What the sync call saw, for the test that replaces it: one hook for the
// whole process, so the record is global too.
struct SyncRecord
{
    std::vector<bool> folders; // per call: was the descriptor a folder's
    std::filesystem::path target;
    // The target's bytes at the moment of the folder flush; "new" proves that the rename came
    // before that flush.
    std::string targetAtFolderSync;
    // The errno that the folder flush fails with; 0 lets it succeed.
    int folderErrno = 0;
};
SyncRecord g_syncRecord;

// Takes the place of fsync. It records for each descriptor whether it is a folder and passes file
// flushes straight through. For a folder it first reads the target back, then fails with
// folderErrno if one is set.
int RecordingSync(int descriptor)
{
    struct stat info
    {
    };
    // A descriptor that fstat cannot read counts as not a folder.
    const bool folder = ::fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode);
    g_syncRecord.folders.push_back(folder);
    if (!folder)
    {
        return ::fsync(descriptor);
    }
    g_syncRecord.targetAtFolderSync = ReadFileBytes(g_syncRecord.target);
    if (g_syncRecord.folderErrno != 0)
    {
        errno = g_syncRecord.folderErrno;
        return -1;
    }
    return ::fsync(descriptor);
}

class SyncHook
{
public:
    // Resets the whole record to this target and errno before installing the hook, so no call from
    // an earlier case is counted.
    SyncHook(const std::filesystem::path& target, int folderErrno)
    {
        g_syncRecord = {{}, target, {}, folderErrno};
        SetSyncCallForTests(&RecordingSync);
    }
    ~SyncHook() { SetSyncCallForTests(nullptr); }
    SyncHook(const SyncHook&) = delete;
    SyncHook& operator=(const SyncHook&) = delete;
};

} // namespace

TEST(AtomicFile, TheFolderIsFlushedAfterTheRenameAndItsFailureIsReported)
{
    struct Case
    {
        int folderErrno;
        bool committed;
    };
    // EINVAL: a file system that cannot flush a folder, where nothing more can be done.
    for (const Case c : {Case{0, true}, Case{EIO, false}, Case{EINVAL, true}})
    {
        TempDir dir;
        const auto target = dir / "preset.json";
        WriteFileBytes(target, "old");
        const SyncHook hook(target, c.folderErrno);

        AtomicFile file(target);
        ASSERT_TRUE(file.Write("new", 3));
        EXPECT_EQ(file.Commit(), c.committed) << c.folderErrno;

        EXPECT_EQ(g_syncRecord.folders, (std::vector<bool>{false, true}))
            << "the file first, then its folder";
        EXPECT_EQ(g_syncRecord.targetAtFolderSync, "new")
            << "the folder is flushed after the rename";
        // Even when Commit reports EIO, the target has been replaced, because the rename came
        // before the failed flush.
        EXPECT_TRUE(file.TargetReplaced());
        EXPECT_EQ(file.Error().value(), c.committed ? 0 : c.folderErrno);
        EXPECT_EQ(ReadFileBytes(target), "new") << "a failed folder flush does not undo the rename";
        EXPECT_EQ(CountEntries(dir.Path()), 1u);
    }
}

TEST(AtomicFile, AWholeFileWriteWhoseFolderFlushFailedHasStillSaved)
{
    TempDir dir;
    const auto target = dir / "preset.json";
    WriteFileBytes(target, "old");
    const SyncHook hook(target, EIO);
    // Unlike Commit in the EIO case above, WriteFileAtomically returns true once the new bytes are
    // in place.
    EXPECT_TRUE(WriteFileAtomically(target, "new")) << "the new bytes are in place";
    EXPECT_EQ(ReadFileBytes(target), "new");
}
