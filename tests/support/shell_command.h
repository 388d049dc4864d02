#pragma once

#include <string>

// What a shell command printed (standard output and error together) and its
// exit status (-1 when it did not exit normally or could not start).
struct CommandResult
{
    std::string output;
    int status = -1;
};

CommandResult RunCommand(const std::string& command);
