#pragma once

#include <optional>
#include <string>

// Names the user types for files of the library (styles, presets, profiles).
// A name lands in one library folder, so it may not reach out of it.

// What the user is told when CheckLibraryName refuses a name.
inline constexpr const wchar_t* kLibraryNameRefusal =
    L"Enter a name without folder separators or reserved characters.";

// The typed name without its surrounding spaces and tabs, or nothing when that
// is empty, "." or "..", or holds a folder separator, a character no file
// name may hold on the other system ":*?\"<>|", or a control character.
std::optional<std::wstring> CheckLibraryName(const std::wstring& typed);

// True for the profile tools' trial file: "Unsaved_Profile", with or without
// ".prs", in any letter case; a path is judged by its file name.
bool IsTrialProfileName(const std::wstring& nameOrPath);
