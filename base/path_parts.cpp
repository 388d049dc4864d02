/*
 * Splits a path at its last "/" into the name after it and the folder before it; a path with no
 * separator is all name, with an empty folder.
 */
#include "base/path_parts.h"

namespace
{

constexpr wchar_t kPathSeparator = L'/';

} // namespace

std::wstring FileNamePart(std::wstring_view path)
{
    const size_t separator = path.rfind(kPathSeparator);
    return std::wstring(separator == std::wstring_view::npos ? path : path.substr(separator + 1));
}

std::wstring FolderPart(std::wstring_view path)
{
    const size_t separator = path.rfind(kPathSeparator);
    if (separator == std::wstring_view::npos)
    {
        return {};
    }
    return std::wstring(path.substr(0, separator == 0 ? 1 : separator));
}
