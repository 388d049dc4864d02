// The timing program opens the names the program itself opens.

#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

// Wraps the path's raw bytes in single quotes for a POSIX shell. Each embedded quote becomes '\''
// (close, escaped quote, reopen), so it's turns into 'it'\''s'. Since path.string() keeps the
// bytes as stored, a Latin-1 0xE9 passes through unchanged.
std::string Quoted(const std::filesystem::path& path)
{
    std::string quoted = "'";
    for (const char c : path.string())
    {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

} // namespace

TEST(MasterFileTiming, NamesThatAreNotUtf8AreOpenedAsGiven)
{
    TempDir dir;
    // Latin-1 bytes, as an older disk or archive names its files.
    const std::filesystem::path mix = dir / "caf\xE9 mix.wav";
    const std::filesystem::path master = dir / "caf\xE9 master.wav";
    const std::string program = BRVL_MASTER_FILE_TIMING_PATH;

    // The arguments 1 and 48000 go to the generate mode, which writes the mix. The exists check
    // after it shows the file landed under the exact non-UTF-8 name.
    const CommandResult generated = RunCommand(program + " --generate " + Quoted(mix) + " 1 48000");
    ASSERT_EQ(generated.status, 0) << generated.output;
    ASSERT_TRUE(std::filesystem::exists(mix)) << "written under another name";

    const CommandResult mastered =
        RunCommand(program + " " + Quoted(mix) + " synthetic " + Quoted(master));
    ASSERT_EQ(mastered.status, 0) << mastered.output;
    EXPECT_TRUE(std::filesystem::exists(master)) << "written under another name";
    // The directory starts empty, so exactly two entries means the mix and the master, with no
    // third file written under a converted name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              2);
}
