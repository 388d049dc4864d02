#pragma once

// For a benchmark whose cases each run in a process of their own (this
// program started again with the case's arguments), so that no case's peak
// memory counts against another's.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// What the process holds in memory now.
inline double ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    double pages = 0.0;
    double resident = 0.0;
    statm >> pages >> resident;
    return resident * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// The most the process has held at once.
inline double PeakResidentBytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0; // KiB on Linux
}

// Runs this program with `arguments` and waits for it; true when it exits 0.
inline bool RunInOwnProcess(const std::vector<std::string>& arguments)
{
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0)
    {
        std::vector<char*> argv{const_cast<char*>("/proc/self/exe")};
        for (const std::string& argument : arguments)
        {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        std::_Exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
