#pragma once

// What a call that should refuse its input says, so a test can compare the
// text the user would read.

#include <stdexcept>
#include <string>

// The text of the runtime error that call throws, or "(no error)".
inline std::string ErrorText(auto&& call)
{
    try
    {
        call();
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "(no error)";
}
