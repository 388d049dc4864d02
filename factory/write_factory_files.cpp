// Writes the files the program finds beside itself that are made, not kept in
// the repository: profiles/Balanced.prs, the neutral synthetic reference.
// Usage: brvl_write_factory <folder of the program>

#include "base/unicode_text.h"
#include "engine/profiles/reference_profile.h"
#include "engine/profiles/synthetic_profile.h"

#include <cstdio>
#include <exception>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <program folder>\n", argv[0]);
        return 2;
    }
    try
    {
        const std::filesystem::path profiles = std::filesystem::path(argv[1]) / "profiles";
        std::filesystem::create_directories(profiles);
        WriteReferenceProfile(FsPathToWide(profiles / "Balanced.prs"),
                              BuildSyntheticDefaultProfile());
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    return 0;
}
