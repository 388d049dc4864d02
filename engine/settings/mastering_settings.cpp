/*
 * Saves and loads MasteringSettings as a JSON object. The file holds version and reference-profile
 * members, a "match" object of the stored match settings listed in kMatchSettingFields, and an
 * "addons" array of chain entries, each with an "id", "enabled" and a "parameters" array. Saving
 * builds the tree through JsonNodeHandle and throws runtime_error when the file cannot be written.
 * Loading throws only when the file does not load or its root is not an object. Otherwise any
 * member that is absent or of the wrong type keeps its default, and addon entries or parameters
 * without an id are dropped.
 */
#include "engine/settings/mastering_settings.h"

#include "engine/io/io_error.h"
#include "engine/settings/json_document.h"
#include "engine/settings/match_setting_table.h"
#include "base/unicode_text.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <variant>

using nlohmann::json;

namespace
{

// The document's readers by the type of the field they fill.
void ReadMember(const json& object, const char* key, int& field)
{
    // These overloads let the generic lambdas in ReadMatch pick the type-strict reader that
    // matches the field's type.
    JsonReadInt(object, key, field);
}

void ReadMember(const json& object, const char* key, double& field)
{
    JsonReadDouble(object, key, field);
}

void ReadMember(const json& object, const char* key, bool& field)
{
    JsonReadBool(object, key, field);
}

void ReadMatch(const json& match, MatchSettings& settings)
{
    for (const MatchSettingField& field : kMatchSettingFields)
    {
        if (field.stored)
        {
            // `settings.*member` is a reference to the field, so the reader updates it in place
            // only on a type match. Unstored fields keep their defaults.
            std::visit([&](auto member) { ReadMember(match, field.name, settings.*member); },
                       field.member);
        }
    }
}

void WriteMatch(json& match, const MatchSettings& settings)
{
    for (const MatchSettingField& field : kMatchSettingFields)
    {
        if (field.stored)
        {
            // Each stored field is written under its own name with the type of its C++ member.
            // Unlike chain parameter values, these are not rounded.
            std::visit([&](auto member) { match[field.name] = settings.*member; }, field.member);
        }
    }
}

ChainEntry ReadChainEntry(const json& element)
{
    ChainEntry entry;
    JsonReadString(element, "id", entry.id);
    JsonReadBool(element, "enabled", entry.enabled);
    // ReadChainEntry is only called for objects (see LoadFromFile), so find() is looked up on an
    // object here.
    const auto parameters = element.find("parameters");
    if (parameters == element.end() || !parameters->is_array())
    {
        return entry;
    }
    for (const json& item : *parameters)
    {
        if (!item.is_object())
        {
            continue;
        }
        ChainParameterValue parameter;
        JsonReadString(item, "id", parameter.id);
        JsonReadDouble(item, "value", parameter.value);
        // A parameter with no string id cannot be matched to anything and is dropped.
        if (!parameter.id.empty())
        {
            entry.parameters.push_back(std::move(parameter));
        }
    }
    return entry;
}

} // namespace

void MasteringSettings::SaveToFile(const std::wstring& path) const
{
    JsonNodeHandle root = JsonNodeHandle::NewObjectDocument();
    // A freshly made document always resolves, so dereferencing without a check is sound here.
    json& rootValue = *root.Resolve();
    rootValue["version"] = version;
    rootValue["referenceProfileFileName"] = referenceProfileFileName;
    rootValue["referenceProfileIsFactory"] = referenceProfileIsFactory;

    // ChildObject creates the "match" member on the new root before WriteMatch fills it.
    WriteMatch(*root.ChildObject("match").Resolve(), match);

    JsonNodeHandle chain = root.ChildArray("addons");
    for (const ChainEntry& entry : addons)
    {
        // Each appended entry's handle addresses it by index, for example "/addons/0", so it can
        // be nested into after further appends.
        JsonNodeHandle entryNode = chain.AppendObject();
        json& entryValue = *entryNode.Resolve();
        entryValue["id"] = entry.id;
        entryValue["enabled"] = entry.enabled;
        JsonNodeHandle parameters = entryNode.ChildArray("parameters");
        for (const ChainParameterValue& parameter : entry.parameters)
        {
            json& parameterValue = *parameters.AppendObject().Resolve();
            parameterValue["id"] = parameter.id;
            // Parameter values are stored with four decimals, so 0.123456 is saved as 0.1235.
            parameterValue["value"] = RoundToFourDecimals(parameter.value);
        }
    }

    std::error_code error;
    if (!root.SaveToFile(WidePathToFs(path), error))
    {
        // The error carries the system's reason, or illegal_byte_sequence when a string is not
        // valid UTF-8.
        throw std::runtime_error(MakeIoError("Failed to write settings file", path, error));
    }
}

MasteringSettings MasteringSettings::LoadFromFile(const std::filesystem::path& path)
{
    const JsonReadHandle root = OpenJsonReadHandle(path);
    if (root.IsEmpty() || !root.value->is_object())
    {
        // A file that is missing, malformed or whose root is an array or scalar is refused as a
        // whole.
        throw std::runtime_error("Failed to parse session file: " + PathToUtf8(path));
    }

    MasteringSettings settings;
    const json& object = *root.value;
    JsonReadInt(object, "version", settings.version);
    JsonReadString(object, "referenceProfileFileName", settings.referenceProfileFileName);
    JsonReadBool(object, "referenceProfileIsFactory", settings.referenceProfileIsFactory);

    // A "match" member that is absent or not an object leaves every match setting at its default.
    if (const json* match = root.Find("match"); match != nullptr && match->is_object())
    {
        ReadMatch(*match, settings.match);
    }

    if (const json* chain = root.Find("addons"); chain != nullptr && chain->is_array())
    {
        for (const json& element : *chain)
        {
            if (!element.is_object())
            {
                continue;
            }
            ChainEntry entry = ReadChainEntry(element);
            // Entries without an id are dropped, so the loaded chain holds only identifiable
            // addons in file order.
            if (!entry.id.empty())
            {
                settings.addons.push_back(std::move(entry));
            }
        }
    }
    return settings;
}
