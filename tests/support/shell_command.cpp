/*
 * Runs a command through the shell, with standard error joined to standard output, and gathers
 * everything it printed and its exit status.
 */
#include "tests/support/shell_command.h"

#include <sys/wait.h>

#include <cstdio>

CommandResult RunCommand(const std::string& command)
{
    CommandResult result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
    {
        return result;
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
    {
        result.output += buffer;
    }
    const int status = ::pclose(pipe);
    // A command ended by a signal also reports -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
