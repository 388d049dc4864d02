/*
 * Checks names typed for library files and recognises the profile tools' trial file. Both rely on
 * ASCII-only helpers in this file: blanks are only spaces and tabs, and case folding touches only
 * A to Z.
 */
#include "app/library_names.h"

#include "base/path_parts.h"

#include <algorithm>

namespace
{

constexpr std::wstring_view kTrialStem = L"unsaved_profile";
constexpr std::wstring_view kProfileExtension = L".prs";
constexpr std::wstring_view kReserved = L"/\\:*?\"<>|";

bool IsSpaceOrTab(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// Only A to Z are lowered, so non-ASCII letters compare by exact code.
wchar_t FoldAsciiWide(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// Only `text` is folded, so `lower` must already be lower case: "Unsaved_Profile" matches
// kTrialStem, and "unsaved_profile" would never match a mixed-case `lower`.
bool EqualsFolded(std::wstring_view text, std::wstring_view lower)
{
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(),
                      [](wchar_t a, wchar_t b) { return FoldAsciiWide(a) == b; });
}

} // namespace

std::optional<std::wstring> CheckLibraryName(const std::wstring& typed)
{
    const auto first = std::find_if_not(typed.begin(), typed.end(), IsSpaceOrTab);
    // `last` is one past the final non-blank character, so a string that is empty or all blanks
    // gives first >= last.
    const auto last = std::find_if_not(typed.rbegin(), typed.rend(), IsSpaceOrTab).base();
    if (first >= last)
    {
        return std::nullopt;
    }
    std::wstring name(first, last);
    // These are checked after trimming, so " .. " is refused too.
    if (name == L"." || name == L"..")
    {
        return std::nullopt;
    }
    const bool refused = std::any_of(name.begin(), name.end(),
                                     [](wchar_t c) {
                                         return c < 0x20 || c == 0x7F ||
                                                kReserved.find(c) != std::wstring_view::npos;
                                     });
    if (refused)
    {
        return std::nullopt;
    }
    return name;
}

bool IsTrialProfileName(const std::wstring& nameOrPath)
{
    const std::wstring name = FileNamePart(nameOrPath);
    std::wstring_view stem = name;
    // The strict ">" keeps a bare ".prs" whole, so it is compared as a stem and refused.
    // "Unsaved_Profile.PRS" loses its extension and matches.
    if (stem.size() > kProfileExtension.size() &&
        EqualsFolded(stem.substr(stem.size() - kProfileExtension.size()), kProfileExtension))
    {
        // Only one extension comes off: "unsaved_profile.prs.prs" keeps the stem
        // "unsaved_profile.prs" and is not a trial name.
        stem.remove_suffix(kProfileExtension.size());
    }
    return EqualsFolded(stem, kTrialStem);
}
