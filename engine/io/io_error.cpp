/*
 * Builds the user-facing text for file errors by joining the fixed text, the path and the reason
 * with ": ". An empty part is left out.
 */
#include "engine/io/io_error.h"

#include "base/unicode_text.h"

std::string MakeIoError(const std::string& text, const std::wstring& path,
                        const std::string& reason)
{
    std::string message = text;
    if (!path.empty())
    {
        message += ": " + WideToUtf8(path);
    }
    if (!reason.empty())
    {
        message += ": " + reason;
    }
    return message;
}

std::string MakeIoError(const std::string& text, const std::wstring& path,
                        const std::error_code& reason)
{
    // A zero error_code adds no reason, so the message ends at the path.
    return MakeIoError(text, path, reason ? reason.message() : std::string());
}

// The exception's text is always this fixed sentence, followed by the path and the reason when
// present.
UnconfirmedWrite::UnconfirmedWrite(const std::wstring& path, const std::error_code& reason)
    : std::runtime_error(MakeIoError(
          "The file was written, but the system could not confirm it is on the disk", path, reason))
{
}
