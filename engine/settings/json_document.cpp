/*
 * Implements the program's JSON layer on nlohmann::json. Each document is held by a shared_ptr, so
 * read handles and node handles all keep the same tree alive. Loading parses a whole file strictly
 * and turns every failure into a null document plus a reason for the user, with no exception
 * escaping. A JsonNodeHandle keeps a JSON pointer from the root and resolves it on each use. Child
 * and AppendObject create nodes and extend that pointer with escaped keys or array indices. Saving
 * dumps the whole document as strict UTF-8 and passes the text to WriteFileAtomically. The
 * JsonRead helpers change their field only when the value has the expected type.
 */
#include "engine/settings/json_document.h"

#include "base/atomic_file.h"
#include "base/unicode_text.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>

using nlohmann::json;

namespace
{

const json* FindMember(const json& object, std::string_view key)
{
    // Only objects are searched; an array or scalar yields null, just like an absent key.
    if (!object.is_object())
    {
        return nullptr;
    }
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

} // namespace

JsonDocument LoadJsonFile(const std::filesystem::path& path)
{
    std::string ignored;
    return LoadJsonFile(path, ignored);
}

JsonDocument LoadJsonFile(const std::filesystem::path& path, std::string& why)
{
    why.clear();
    // Cleared so that an errno left over from an earlier call is not reported when opening fails
    // without setting it.
    errno = 0;
    std::ifstream stream(path);
    if (!stream.is_open())
    {
        why = errno != 0 ? std::strerror(errno) : "The file cannot be opened";
        return nullptr;
    }
    try
    {
        // Parse errors come back as exceptions carrying their position, and comments count as a
        // syntax error.
        return std::make_shared<json>(
            json::parse(stream, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false));
    }
    catch (const json::exception& error)
    {
        // The library's text names the line and column (a number too large
        // for a double names the number); its own exception id in front of
        // it means nothing to the user.
        const std::string_view text = error.what();
        const std::size_t idEnd = text.find("] ");
        why = idEnd == std::string_view::npos ? text : text.substr(idEnd + 2);
        return nullptr;
    }
    catch (const std::ios_base::failure& error)
    {
        // A directory opens as a stream on Linux and fails on the first read;
        // like every other unreadable input it is no document.
        std::error_code ignored;
        why = std::filesystem::is_directory(path, ignored)
                  ? std::make_error_code(std::errc::is_a_directory).message()
                  : error.code().message();
        return nullptr;
    }
}

JsonReadHandle OpenJsonReadHandle(const std::filesystem::path& path)
{
    std::string ignored;
    return OpenJsonReadHandle(path, ignored);
}

JsonReadHandle OpenJsonReadHandle(const std::filesystem::path& path, std::string& why)
{
    JsonDocument document = LoadJsonFile(path, why);
    if (!document)
    {
        return {};
    }
    // The raw pointer is taken before the move. Moving the shared_ptr leaves the json object where
    // it is, so `root` stays valid.
    const json* root = document.get();
    return {std::move(document), root};
}

const json* JsonReadHandle::Find(std::string_view key) const
{
    return value == nullptr ? nullptr : FindMember(*value, key);
}

JsonNodeHandle::JsonNodeHandle(JsonDocument document, std::string path)
    : m_document(std::move(document)), m_path(std::move(path))
{
}

JsonNodeHandle JsonNodeHandle::NewObjectDocument()
{
    return {std::make_shared<json>(json::object()), std::string()};
}

JsonNodeHandle JsonNodeHandle::NewArrayDocument()
{
    return {std::make_shared<json>(json::array()), std::string()};
}

json* JsonNodeHandle::Resolve() const
{
    if (!m_document)
    {
        return nullptr;
    }
    if (m_path.empty())
    {
        return m_document.get();
    }
    // An empty path means the root itself. Otherwise at() walks the pointer and throws
    // out_of_range when a key or index on the way no longer exists.
    return &m_document->at(json::json_pointer(m_path));
}

JsonNodeHandle JsonNodeHandle::Child(std::string_view key, bool wantArray) const
{
    json* node = Resolve();
    if (node == nullptr || !node->is_object())
    {
        return {};
    }
    // operator[] inserts a null member when the key is absent; the type check below then turns it
    // into the wanted container.
    json& member = (*node)[std::string(key)];
    const bool fits = wantArray ? member.is_array() : member.is_object();
    if (!fits)
    {
        member = wantArray ? json::array() : json::object();
    }
    // The key is escaped so that one containing "/" or "~" stays a single token. For example,
    // "a/b" under the root gives "/a~1b".
    return {m_document, m_path + "/" + EscapeJsonPointerToken(key)};
}

JsonNodeHandle JsonNodeHandle::ChildObject(std::string_view key) const
{
    return Child(key, false);
}

JsonNodeHandle JsonNodeHandle::ChildArray(std::string_view key) const
{
    return Child(key, true);
}

JsonNodeHandle JsonNodeHandle::AppendObject() const
{
    json* node = Resolve();
    if (node == nullptr || !node->is_array())
    {
        return {};
    }
    node->push_back(json::object());
    // The new element is last, so its index is size()-1. The first object appended to "/addons"
    // gets "/addons/0".
    return {m_document, JsonIndexPath(m_path, node->size() - 1)};
}

bool JsonNodeHandle::SaveToFile(const std::wstring& path) const
{
    std::error_code ignored;
    return SaveToFile(WidePathToFs(path), ignored);
}

bool JsonNodeHandle::SaveToFile(const std::filesystem::path& path) const
{
    std::error_code ignored;
    return SaveToFile(path, ignored);
}

bool JsonNodeHandle::SaveToFile(const std::filesystem::path& path, std::error_code& error) const
{
    if (!m_document)
    {
        error = std::make_error_code(std::errc::invalid_argument);
        return false;
    }
    std::string text;
    try
    {
        // Raw UTF-8 is written with an indent of 2. The strict handler throws type_error on a
        // string with invalid UTF-8 instead of replacing bytes, and that is reported as
        // illegal_byte_sequence.
        text = m_document->dump(2, ' ', /*ensure_ascii=*/false, json::error_handler_t::strict);
    }
    catch (const json::type_error&)
    {
        error = std::make_error_code(std::errc::illegal_byte_sequence);
        return false;
    }
    return WriteFileAtomically(path, text, error);
}

double RoundToFourDecimals(double value)
{
    const double scaled = value * 10000.0;
    if (!std::isfinite(scaled))
    {
        return value;
    }
    // For example, 0.123456 scales to 1234.56, rounds to 1235 and gives 0.1235, while -0.00005
    // gives -0.0001. A value of 1e305 overflows when scaled and is returned as it is.
    return std::round(scaled) / 10000.0;
}

std::string EscapeJsonPointerToken(std::string_view key)
{
    std::string escaped;
    escaped.reserve(key.size());
    // Each character is mapped once, so a literal "~1" becomes "~01" and does not decode as "/".
    // For example, "a~/b" becomes "a~0~1b".
    for (char ch : key)
    {
        if (ch == '~')
        {
            escaped += "~0";
        }
        else if (ch == '/')
        {
            escaped += "~1";
        }
        else
        {
            escaped += ch;
        }
    }
    return escaped;
}

std::string JsonIndexPath(const std::string& path, size_t index)
{
    return path + "/" + std::to_string(index);
}

void JsonReadInt(const json& object, std::string_view key, int& field)
{
    const json* value = FindMember(object, key);
    if (value == nullptr)
    {
        return;
    }
    // A value that does not fit an int is as unusable as a mistyped one.
    if (value->is_number_unsigned())
    {
        const auto number = value->get<json::number_unsigned_t>();
        if (number <= static_cast<json::number_unsigned_t>(INT_MAX))
        {
            field = static_cast<int>(number);
        }
    }
    else if (value->is_number_integer())
    {
        const auto number = value->get<json::number_integer_t>();
        // Negative or signed values are range-checked here. A float such as 6.0 is not an integer
        // and falls through both branches untouched.
        if (number >= INT_MIN && number <= INT_MAX)
        {
            field = static_cast<int>(number);
        }
    }
}

void JsonReadDouble(const json& object, std::string_view key, double& field)
{
    const json* value = FindMember(object, key);
    if (value != nullptr && value->is_number())
    {
        // Any number is accepted, so a JSON integer such as 3 reads as 3.0.
        field = value->get<double>();
    }
}

void JsonReadBool(const json& object, std::string_view key, bool& field)
{
    const json* value = FindMember(object, key);
    if (value != nullptr && value->is_boolean())
    {
        field = value->get<bool>();
    }
}

void JsonReadString(const json& object, std::string_view key, std::string& field)
{
    const json* value = FindMember(object, key);
    if (value != nullptr && value->is_string())
    {
        field = value->get<std::string>();
    }
}
