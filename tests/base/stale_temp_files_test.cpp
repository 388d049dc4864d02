// Which temporary files of a target count as left behind by a killed writer.

#include "base/stale_temp_files.h"

#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// A child process for the test's lifetime: a copy of this program, or another
// program (`sleep`) standing for a process that took over a writer's id.
class ChildProcess
{
public:
    // kCopyOfThisProgram forks a child that pauses while alive, kOtherProgram spawns `sleep 600`
    // found through PATH, and kExited forks a child that exits at once and is then reaped.
    enum Kind
    {
        kCopyOfThisProgram,
        kOtherProgram,
        kExited,
    };

    explicit ChildProcess(Kind kind)
    {
        if (kind == kOtherProgram)
        {
            char sleep[] = "sleep";
            char seconds[] = "600";
            char* argv[] = {sleep, seconds, nullptr};
            // posix_spawnp stores the new id in m_pid itself, and the return skips the fork below.
            EXPECT_EQ(::posix_spawnp(&m_pid, "sleep", nullptr, nullptr, argv, environ), 0);
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0)
        {
            if (kind == kCopyOfThisProgram)
            {
                ::pause();
            }
            ::_exit(0);
        }
        // Reaping here means the id stands for a writer that has ended before any file is named
        // after it.
        if (kind == kExited)
        {
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    ~ChildProcess()
    {
        // waitpid runs only after a kill that succeeded, and it reaps the killed child.
        if (::kill(m_pid, SIGKILL) == 0)
        {
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Id() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

// Sets the file's write time to `age` before now; the cases use this to tell a recent file from an
// old one.
void Age(const std::filesystem::path& file, std::chrono::hours age)
{
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - age);
}

} // namespace

TEST(StaleTempFiles, OnlyFilesNoLiveWriterCanOwnAreRemoved)
{
    TempDir dir;
    const auto target = dir / "mix.wav";
    WriteFileBytes(target, "target");
    const ChildProcess exited(ChildProcess::kExited);
    const ChildProcess copy(ChildProcess::kCopyOfThisProgram);
    const ChildProcess other(ChildProcess::kOtherProgram);
    // `sleep` must have replaced the child's image before its /proc entry is read.
    const std::filesystem::path otherExe = "/proc/" + std::to_string(other.Id()) + "/exe";
    std::error_code error;
    WaitUntil([&] { return std::filesystem::read_symlink(otherExe, error).filename() == "sleep"; });
    const std::string dead = std::to_string(exited.Id());
    const std::string self = std::to_string(::getpid());

    struct Case
    {
        std::string name;
        std::chrono::hours age;
        bool kept;
    };
    // Names take the form ".<target>.tmp-<id>-<number>". A file with a dead id goes whatever its
    // age. The test's own id and the paused copy's id stay even at 48 hours. The `sleep` id stays
    // at 1 hour but goes at 25 hours.
    const Case cases[] = {
        {".mix.wav.tmp-" + dead + "-0", std::chrono::hours(0), false},
        {".mix.wav.tmp-" + dead + "-17", std::chrono::hours(100), false},
        {".mix.wav.tmp-" + self + "-3", std::chrono::hours(48), true},
        {".mix.wav.tmp-" + std::to_string(copy.Id()) + "-1", std::chrono::hours(48), true},
        {".mix.wav.tmp-" + std::to_string(other.Id()) + "-1", std::chrono::hours(1), true},
        {".mix.wav.tmp-" + std::to_string(other.Id()) + "-2", std::chrono::hours(25), false},
        // Not a temporary file of this target.
        {".mix.flac.tmp-" + dead + "-0", std::chrono::hours(0), true},
        {".mix.wav.tmp-" + dead, std::chrono::hours(0), true},
        {".mix.wav.tmp-" + dead + "-", std::chrono::hours(0), true},
        {".mix.wav.tmp-" + dead + "-1x", std::chrono::hours(0), true},
        {".mix.wav.tmp--" + dead + "-1", std::chrono::hours(0), true},
        {"mix.wav.tmp-" + dead + "-0", std::chrono::hours(0), true},
    };
    for (const Case& c : cases)
    {
        WriteFileBytes(dir / c.name, "partial");
        Age(dir / c.name, c.age);
    }
    // A folder or a link of a temporary file's name was not made by a writer.
    std::filesystem::create_directory(dir / (".mix.wav.tmp-" + dead + "-90"));
    std::filesystem::create_symlink("mix.wav", dir / (".mix.wav.tmp-" + dead + "-91"));

    // Only names of this target's form are candidates, and the target itself must keep its bytes.
    RemoveStaleTempFiles(target);

    for (const Case& c : cases)
    {
        EXPECT_EQ(std::filesystem::exists(dir / c.name), c.kept) << c.name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / (".mix.wav.tmp-" + dead + "-90")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / (".mix.wav.tmp-" + dead + "-91")));
    EXPECT_EQ(ReadFileBytes(target), "target");
}

TEST(StaleTempFiles, AFolderLosesTheLeftoversOfEveryTargetItsFilterAccepts)
{
    TempDir dir;
    const ChildProcess exited(ChildProcess::kExited);
    const std::string dead = std::to_string(exited.Id());
    const std::string self = std::to_string(::getpid());
    struct Case
    {
        std::string name;
        bool keptByAll;
        bool keptByWavOnly;
    };
    // keptByWavOnly holds where the filter refuses the target, as for settings.ini, and where the
    // name is not a temporary name at all.
    const Case cases[] = {
        {".settings.ini.tmp-" + dead + "-0", false, true},
        {".take.wav.tmp-" + dead + "-4", false, false},
        // A target's own name may hold the marker; the last one counts.
        {".x.tmp-1-2.wav.tmp-" + dead + "-0", false, false},
        {".take.wav.tmp-" + self + "-1", true, true},
        {"take.wav", true, true},
        {".take.wav", true, true},
        {".tmp-" + dead + "-0", true, true},
        {"..tmp-" + dead + "-0", true, true},
        {"take.wav.tmp-" + dead + "-0", true, true},
        {".take.wav.tmp-" + dead + "-x", true, true},
    };
    // Every name is written again on each pass, so a file removed by the filtered pass comes back
    // for the unfiltered one.
    for (const bool wavOnly : {true, false})
    {
        for (const Case& c : cases)
        {
            WriteFileBytes(dir / c.name, "partial");
        }
        if (wavOnly)
        {
            // The filter is given the target that a temporary file belongs to, so
            // ".take.wav.tmp-…" is tested as take.wav.
            RemoveStaleTempFilesIn(dir.Path(), [](const std::filesystem::path& target)
                                   { return target.extension() == ".wav"; });
        }
        else
        {
            RemoveStaleTempFilesIn(dir.Path());
        }
        for (const Case& c : cases)
        {
            EXPECT_EQ(std::filesystem::exists(dir / c.name),
                      wavOnly ? c.keptByWavOnly : c.keptByAll)
                << c.name << (wavOnly ? " (.wav targets only)" : "");
        }
    }
    // An empty path names no folder; the call must neither remove anything nor throw.
    RemoveStaleTempFilesIn({}); // no folder: nothing to do, and no throw
}
