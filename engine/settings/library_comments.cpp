#include "engine/settings/library_comments.h"

#include "engine/settings/json_document.h"
#include "base/path_parts.h"
#include "base/unicode_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

using nlohmann::json;

namespace
{

constexpr const char* kMetaFileName = "meta.json";
constexpr const char* kFileKey = "file";
constexpr const char* kCommentKey = "comment";

std::filesystem::path MetaFilePath(const std::wstring& folderPath)
{
    return WidePathToFs(folderPath) / kMetaFileName;
}

std::string StringMember(const json& entry, const char* key)
{
    std::string value;
    JsonReadString(entry, key, value);
    return value;
}

// The entries of an existing array root, or null when there is none.
const json* EntryArray(const JsonReadHandle& handle)
{
    return handle.IsEmpty() || !handle.value->is_array() ? nullptr : handle.value;
}

// How the user is told which file of the folder kept its comment.
constexpr const char* kMetaFileForUser = "the folder's \"meta.json\"";
constexpr const char* kLeftAlone = " and was left as it is";

// Why a "meta.json" that did not load may not be rewritten, empty when it may:
// a file that exists and holds something, yet cannot be read or does not parse
// as JSON, keeps whatever comments a person can still repair by hand.
// `loadWhy` is the reader's reason.
std::string WhyLeftAsItIs(const std::filesystem::path& metaPath, const JsonReadHandle& handle,
                          const std::string& loadWhy)
{
    if (!handle.IsEmpty())
    {
        return {};
    }
    const std::string unreadable = std::string(kMetaFileForUser) + " could not be read (";
    std::error_code error;
    const bool exists = std::filesystem::exists(metaPath, error);
    if (error)
    {
        return unreadable + error.message() + ")" + kLeftAlone;
    }
    if (!exists)
    {
        return {};
    }
    if (std::filesystem::is_regular_file(metaPath, error))
    {
        const bool emptyFile = std::filesystem::file_size(metaPath, error) == 0 && !error;
        if (emptyFile)
        {
            return {};
        }
        // It opens, so what the reader refused is its text.
        if (std::ifstream(metaPath).is_open())
        {
            return std::string(kMetaFileForUser) + " is not valid JSON" + kLeftAlone;
        }
    }
    return unreadable + loadWhy + ")" + kLeftAlone;
}

// Writes `document` to the folder's "meta.json"; `why` says why it was not.
bool SaveMetaFile(const JsonNodeHandle& document, const std::filesystem::path& metaPath,
                  std::string& why)
{
    std::error_code error;
    if (document.SaveToFile(metaPath, error))
    {
        why.clear();
        return true;
    }
    // The file is replaced atomically: a failed write never touched one that was there.
    std::error_code ignored;
    why = std::string(kMetaFileForUser) + " could not be written (" + error.message() + ")" +
          (std::filesystem::exists(metaPath, ignored) ? kLeftAlone : "");
    return false;
}

// Whether an object entry of `stored` has the stored file name `name`: a
// rename or a drop that matches none writes nothing, so a disk that is full or
// a file that is read-only fails no rename of a file without a comment.
bool HasEntryNamed(const json& stored, const std::string& name)
{
    return std::any_of(stored.begin(), stored.end(),
                       [&](const json& entry)
                       { return entry.is_object() && StringMember(entry, kFileKey) == name; });
}

// Writes the object entries of `stored` back, each under the name `keep` leaves
// it (an entry it returns false for is dropped); false when writing fails.
bool RewriteEntries(const std::filesystem::path& metaPath, const json& stored,
                    const std::function<bool(std::string&)>& keep)
{
    const JsonNodeHandle document = JsonNodeHandle::NewArrayDocument();
    json& entries = *document.Resolve();
    for (const json& entry : stored)
    {
        if (!entry.is_object())
        {
            continue;
        }
        std::string name = StringMember(entry, kFileKey);
        if (keep(name))
        {
            entries.push_back({{kFileKey, name}, {kCommentKey, StringMember(entry, kCommentKey)}});
        }
    }
    return document.SaveToFile(metaPath);
}

} // namespace

LibraryCommentMap LoadLibraryComments(const std::wstring& folderPath)
{
    LibraryCommentMap comments;
    const JsonReadHandle handle = OpenJsonReadHandle(MetaFilePath(folderPath));
    const json* entries = EntryArray(handle);
    if (entries == nullptr)
    {
        return comments;
    }
    for (const json& entry : *entries)
    {
        if (!entry.is_object())
        {
            continue;
        }
        const std::string name = StringMember(entry, kFileKey);
        if (!name.empty())
        {
            comments[FileNameFromText(name)] = StringMember(entry, kCommentKey);
        }
    }
    return comments;
}

std::string GetLibraryComment(const std::wstring& filePath)
{
    const LibraryCommentMap comments = LoadLibraryComments(FolderPart(filePath));
    const auto found = comments.find(FileNamePart(filePath));
    return found == comments.end() ? std::string() : found->second;
}

bool SetLibraryComment(const std::wstring& filePath, const std::wstring& comment)
{
    std::string ignored;
    return SetLibraryComment(filePath, comment, ignored);
}

bool SetLibraryComment(const std::wstring& filePath, const std::wstring& comment, std::string& why)
{
    const std::wstring folderPath = FolderPart(filePath);
    std::error_code ignored; // a folder that cannot be made fails the save below
    std::filesystem::create_directories(WidePathToFs(folderPath), ignored);

    const std::filesystem::path metaPath = MetaFilePath(folderPath);
    std::string loadWhy;
    const JsonReadHandle existing = OpenJsonReadHandle(metaPath, loadWhy);
    why = WhyLeftAsItIs(metaPath, existing, loadWhy);
    if (!why.empty())
    {
        return false;
    }

    const JsonNodeHandle document = JsonNodeHandle::NewArrayDocument();
    json& entries = *document.Resolve();
    if (const json* stored = EntryArray(existing))
    {
        for (const json& entry : *stored)
        {
            if (entry.is_object())
            {
                entries.push_back({{kFileKey, StringMember(entry, kFileKey)},
                                   {kCommentKey, StringMember(entry, kCommentKey)}});
            }
        }
    }

    // The reader lets the last entry of a name win, so that is the one to
    // change; the earlier ones are never read and would only mislead.
    const std::string name = FileNameToText(FileNamePart(filePath));
    const std::string commentUtf8 = WideToUtf8(comment);
    const auto isNamed = [&](const json& entry)
    { return entry[kFileKey].get_ref<const std::string&>() == name; };
    const auto last = std::find_if(entries.rbegin(), entries.rend(), isNamed);
    if (last != entries.rend())
    {
        (*last)[kCommentKey] = commentUtf8;
        const auto lastPosition = std::prev(last.base());
        entries.erase(std::remove_if(entries.begin(), lastPosition, isNamed), lastPosition);
    }
    else
    {
        entries.push_back({{kFileKey, name}, {kCommentKey, commentUtf8}});
    }
    return SaveMetaFile(document, metaPath, why);
}

bool RenameLibraryCommentEntry(const std::wstring& folderPath, const std::wstring& oldName,
                               const std::wstring& newName)
{
    const std::filesystem::path metaPath = MetaFilePath(folderPath);
    const JsonReadHandle existing = OpenJsonReadHandle(metaPath);
    const json* stored = EntryArray(existing);
    const std::string oldStored = FileNameToText(oldName);
    if (stored == nullptr || !HasEntryNamed(*stored, oldStored))
    {
        return true;
    }
    const std::string newStored = FileNameToText(newName);
    return RewriteEntries(metaPath, *stored,
                          [&](std::string& name)
                          {
                              if (name == oldStored)
                              {
                                  name = newStored;
                              }
                              return true;
                          });
}

bool RemoveLibraryCommentEntries(const std::wstring& folderPath, const std::wstring& name)
{
    const std::filesystem::path metaPath = MetaFilePath(folderPath);
    std::string loadWhy;
    const JsonReadHandle existing = OpenJsonReadHandle(metaPath, loadWhy);
    if (!WhyLeftAsItIs(metaPath, existing, loadWhy).empty())
    {
        return false;
    }
    const json* stored = EntryArray(existing);
    const std::string dropped = FileNameToText(name);
    if (stored == nullptr || !HasEntryNamed(*stored, dropped))
    {
        return true;
    }
    return RewriteEntries(metaPath, *stored,
                          [&](const std::string& entryName) { return entryName != dropped; });
}
