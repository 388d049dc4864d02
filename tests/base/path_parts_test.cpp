/*
 * Checks that FolderPart and FileNamePart split a wide path at its last forward slash only. A
 * backslash stays part of a name, a path with no slash is all name with an empty folder, a lone
 * root slash is kept as the folder, and a trailing slash leaves an empty name.
 */
#include "base/path_parts.h"

#include <gtest/gtest.h>

TEST(PathPartsTest, SplitsAtTheLastSlashOnly)
{
    struct Case
    {
        const wchar_t* path;
        const wchar_t* folder;
        const wchar_t* name;
    };
    const Case cases[] = {
        {L"/home/u/profiles/a.prs", L"/home/u/profiles", L"a.prs"},
        // A backslash is a character of a Linux file name like any other.
        {L"/home/u/profiles/a\\b.prs", L"/home/u/profiles", L"a\\b.prs"},
        {L"C:\\Users\\u\\a b.prs", L"", L"C:\\Users\\u\\a b.prs"},
        {L"mixed\\dir/ü.prs", L"mixed\\dir", L"ü.prs"},
        {L"/home/u/dir\\/a.prs", L"/home/u/dir\\", L"a.prs"},
        {L"/a.prs", L"/", L"a.prs"},
        {L"a.prs", L"", L"a.prs"},
        {L"folder/", L"folder", L""},
        {L"", L"", L""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
        EXPECT_EQ(FileNamePart(c.path), c.name) << c.path;
    }
}
