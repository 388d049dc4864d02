#pragma once

#include <stdexcept>
#include <string>
#include <system_error>

// A file operation's message: the fixed text first, then ": " and the path when
// given, then ": " and the system's reason when one is known, as in
// "Failed to write audio data: /music/mix.wav: No space left on device".
std::string MakeIoError(const std::string& text, const std::wstring& path,
                        const std::string& reason);
std::string MakeIoError(const std::string& text, const std::wstring& path,
                        const std::error_code& reason);

// A write whose new file replaced the target, but whose folder could not be
// flushed afterwards: the file reads the new bytes, only whether they survive
// a power loss is unknown. Not a failed write, and never reported as one.
class UnconfirmedWrite : public std::runtime_error
{
public:
    UnconfirmedWrite(const std::wstring& path, const std::error_code& reason);
};
