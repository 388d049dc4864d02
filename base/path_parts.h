#pragma once

#include <string>
#include <string_view>

// Paths as the file system takes them: "/" separates folders, and any other
// character ("\" included) is part of a name.

// The text after the last separator ("" when the path ends with one).
std::wstring FileNamePart(std::wstring_view path);

// The text before the last separator, keeping a lone root separator ("/a" -> "/");
// "" when the path has no separator.
std::wstring FolderPart(std::wstring_view path);
