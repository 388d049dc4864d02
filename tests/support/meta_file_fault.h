#pragma once

#include "tests/support/temp_dir.h"
#include "tests/support/write_failure.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

// The ways the comment of a file saved into a library folder can fail to be
// stored while the file itself is written: the disk fills up as "meta.json" is
// rewritten, "meta.json" is read-only (for root as well: a file without any
// write permission bit is never replaced), or it holds text that is not JSON.
enum class MetaFault
{
    kFullDisk,
    kReadOnly,
    kNotJson,
};

inline constexpr MetaFault kMetaFaults[] = {MetaFault::kFullDisk, MetaFault::kReadOnly,
                                            MetaFault::kNotJson};

// `fault` on the "meta.json" of `folder` for the lifetime of the object. The
// file is written first, holding an old comment for `fileName`, or for the
// fault that is not JSON, the start of one that a person left half edited.
class MetaFileFault
{
public:
    MetaFileFault(MetaFault fault, const std::filesystem::path& folder, const std::string& fileName)
        : m_fault(fault), m_meta(folder / "meta.json")
    {
        std::filesystem::create_directories(folder);
        m_before = fault == MetaFault::kNotJson
                       ? "[{\"file\": \"" + fileName + "\", "
                       : "[\n  {\n    \"comment\": \"the old comment\",\n    \"file\": \"" +
                             fileName + "\"\n  }\n]";
        WriteFileBytes(m_meta, m_before);
        if (fault == MetaFault::kReadOnly)
        {
            std::filesystem::permissions(m_meta, std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::group_read |
                                                     std::filesystem::perms::others_read);
        }
        else if (fault == MetaFault::kFullDisk)
        {
            m_full.emplace("meta.json");
        }
    }

    ~MetaFileFault()
    {
        m_full.reset();
        std::error_code ignored;
        std::filesystem::permissions(m_meta, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ignored);
    }

    MetaFileFault(const MetaFileFault&) = delete;
    MetaFileFault& operator=(const MetaFileFault&) = delete;

    const char* What() const
    {
        switch (m_fault)
        {
        case MetaFault::kFullDisk:
            return "a full disk";
        case MetaFault::kReadOnly:
            return "a read-only meta.json";
        case MetaFault::kNotJson:
            return "a meta.json that is not JSON";
        }
        return "";
    }

    // Why the comment was not stored, as the user is told: a clause without a
    // final stop.
    std::string Why() const
    {
        const std::string meta = "the folder's \"meta.json\"";
        const std::string leftAlone = " and was left as it is";
        switch (m_fault)
        {
        case MetaFault::kFullDisk:
            return meta + " could not be written (" +
                   std::make_error_code(std::errc::no_space_on_device).message() + ")" + leftAlone;
        case MetaFault::kReadOnly:
            return meta + " could not be written (" +
                   std::make_error_code(std::errc::permission_denied).message() + ")" + leftAlone;
        case MetaFault::kNotJson:
            return meta + " is not valid JSON" + leftAlone;
        }
        return "";
    }

    // The bytes of "meta.json" before the save; they must stay.
    const std::string& Before() const { return m_before; }
    std::string Now() const { return ReadFileBytes(m_meta); }

private:
    MetaFault m_fault;
    std::filesystem::path m_meta;
    std::string m_before;
    std::optional<FullDiskFor> m_full;
};
