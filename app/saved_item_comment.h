#pragma once

#include <string>

// Stores the comment typed for a file just saved into a library folder. The
// file stays saved when its comment cannot be stored: the result is then the
// warning for the user, "The <item> was saved, but its comment was not: <why>.",
// and empty otherwise. An empty comment that fails where the folder holds none
// for the file leaves the library showing what the user asked for, so it
// warns of nothing.
std::wstring StoreSavedItemComment(const std::wstring& path, const std::wstring& comment,
                                   const wchar_t* item);
