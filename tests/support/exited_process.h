#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// The id of a process that has exited and been reaped: a writer that is gone,
// for as long as the system does not hand the id out again.
inline pid_t ExitedProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}
