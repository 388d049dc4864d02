/*
 * Checks two name rules. CheckLibraryName trims what the user typed and returns the name, or
 * nullopt when it is refused. IsTrialProfileName matches one fixed profile name in any letter
 * case, with or without the .prs extension, on its own or after a forward-slash path.
 */
#include "app/library_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

TEST(LibraryNames, ATypedNameIsTrimmedOrRefused)
{
    // Each case pairs typed text with the expected result, where nullopt means refused. Refused
    // are blank names, one or two dots, slashes, backslashes, a drive colon, wildcard, quote,
    // angle and pipe characters, control characters and an embedded NUL. Three dots and 300
    // characters pass.
    const struct
    {
        std::wstring typed;
        std::optional<std::wstring> name;
    } cases[] = {
        {L"Warm", L"Warm"},
        {L"  Warm Master\t", L"Warm Master"},
        {L"Wärme 2", L"Wärme 2"},
        {L"a.b", L"a.b"},
        {L"...", L"..."},
        {L"", std::nullopt},
        {L"  ", std::nullopt},
        {L".", std::nullopt},
        {L" .. ", std::nullopt},
        {L"../x", std::nullopt},
        {L"/abs", std::nullopt},
        {L"a\\b", std::nullopt},
        {L"c:", std::nullopt},
        {L"what?", std::nullopt},
        {L"a*", std::nullopt},
        {L"\"q\"", std::nullopt},
        {L"<a>", std::nullopt},
        {L"a|b", std::nullopt},
        {L"line\nbreak", std::nullopt},
        {std::wstring(L"nul\0x", 5), std::nullopt},
        {L"del\x7F", std::nullopt},
        {std::wstring(300, L'n'), std::wstring(300, L'n')},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(CheckLibraryName(c.typed), c.name) << std::string(c.typed.begin(), c.typed.end());
    }
}

TEST(LibraryNames, TheTrialProfileInAnyCaseAndPlace)
{
    EXPECT_TRUE(IsTrialProfileName(L"Unsaved_Profile"));
    EXPECT_TRUE(IsTrialProfileName(L"unsaved_profile.PRS"));
    EXPECT_TRUE(IsTrialProfileName(L"UNSAVED_PROFILE.prs"));
    EXPECT_TRUE(IsTrialProfileName(L"/home/u/Documents/Brimhold/profiles/Unsaved_Profile.prs"));
    // A backslash does not separate path parts here, so the last part is
    // "old\Unsaved_Profile.prs", which does not match.
    EXPECT_FALSE(IsTrialProfileName(L"/home/u/profiles/old\\Unsaved_Profile.prs"));
    EXPECT_FALSE(IsTrialProfileName(L"Unsaved_Profile.prs.bak"));
    EXPECT_FALSE(IsTrialProfileName(L"Unsaved_Profile_01.prs"));
    EXPECT_FALSE(IsTrialProfileName(L"Unsaved_Profile/Warm.prs"));
    EXPECT_FALSE(IsTrialProfileName(L".prs"));
    EXPECT_FALSE(IsTrialProfileName(L""));
}
