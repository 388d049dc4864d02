/*
 * Starts a program as a child process whose home directory is given: the XDG settings, data and
 * cache variables point beneath that home, and the caller's environment entries are set after
 * them. The child inherits the rest of the parent's environment.
 */
#include "tests/support/program_process.h"

#include <stdlib.h>
#include <unistd.h>

pid_t StartProgramProcess(const char* program, const std::filesystem::path& home,
                          const std::vector<EnvironmentEntry>& environment,
                          const std::vector<std::string>& arguments)
{
    // Every text is made before the fork: the child only sets and executes.
    std::vector<EnvironmentEntry> all{{"HOME", home.string()},
                                      {"XDG_CONFIG_HOME", (home / ".config").string()},
                                      {"XDG_DATA_HOME", (home / ".local/share").string()},
                                      {"XDG_CACHE_HOME", (home / ".cache").string()}};
    // The caller's entries come after the home ones, and setenv overwrites, so an entry with the
    // same name, such as HOME, wins.
    all.insert(all.end(), environment.begin(), environment.end());
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& argument : arguments)
    {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    // execv needs the argument list to end with a null pointer.
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0)
    {
        for (const EnvironmentEntry& entry : all)
        {
            ::setenv(entry.first.c_str(), entry.second.c_str(), 1);
        }
        ::execv(program, argv.data());
        ::_exit(127);
    }
    // In the parent this is the child's id, or -1 when fork failed.
    return child;
}
