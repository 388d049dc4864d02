/*
 * Reads and writes the stored match settings as plain doubles, addressed by a catalog section and
 * key, so that a caller can handle every such setting as one number. FindCanonicalField looks the
 * pair up in kMatchSettingFields, and std::visit passes the field's member pointer to an overload
 * chosen by the member's type. Doubles pass through unchanged and bools become 0 or 1. Integer
 * settings appear as an index 0..2 into a list of stored values. Writes refuse non-finite numbers,
 * and the two MasteringSettings methods forward to these functions on their match member.
 */
#include "engine/settings/canonical_values.h"

#include "engine/settings/match_setting_table.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <variant>

namespace
{

// The stored value of each choice of the three integer settings, by index.
struct ChoiceField
{
    // Identifies the integer setting this row describes; `values[i]` is what is stored in it when
    // index i is chosen.
    int MatchSettings::*member;
    int values[3];
    // true: an index outside the list is clamped into it, and a stored value
    // read back is clamped the same way; false: both fall to the middle choice.
    bool clampIndex;
};

// ChoiceOf falls back to the first row for an int member missing here, so such a member would be
// read and written with the smoothing choices.
constexpr ChoiceField kChoiceFields[] = {
    {&MatchSettings::smoothingOctaveDenominator, {3, 6, 12}, false},
    {&MatchSettings::limiterMode, {0, 1, 2}, true},
    {&MatchSettings::limiterOversample, {1, 2, 4}, false},
};

constexpr int kMiddleChoice = 1;
constexpr int kLastChoice = 2;

const ChoiceField& ChoiceOf(int MatchSettings::*member)
{
    const auto found =
        std::find_if(std::begin(kChoiceFields), std::end(kChoiceFields),
                     [&](const ChoiceField& field) { return field.member == member; });
    // An unlisted member gets row 0 instead of an end iterator that could not be dereferenced.
    return found != std::end(kChoiceFields) ? *found : kChoiceFields[0];
}

// Only the stored settings are parameters of a setup; the "session" ones are
// analysis settings of a run and no control writes them here.
const MatchSettingField* FindCanonicalField(const std::string& section, const std::string& key)
{
    for (const MatchSettingField& field : kMatchSettingFields)
    {
        // A field with no catalog section has no address a caller can use, and unstored fields are
        // skipped even when their section and key match.
        if (field.stored && field.catalogSection != nullptr && section == field.catalogSection &&
            key == field.catalogKey)
        {
            return &field;
        }
    }
    return nullptr;
}

double MemberValue(const MatchSettings& settings, double MatchSettings::*member)
{
    return settings.*member;
}

double MemberValue(const MatchSettings& settings, bool MatchSettings::*member)
{
    return settings.*member ? 1.0 : 0.0;
}

double MemberValue(const MatchSettings& settings, int MatchSettings::*member)
{
    const ChoiceField& choice = ChoiceOf(member);
    const int stored = settings.*member;
    // Maps the stored value back to its index. For example, limiterOversample storing 4 reads as
    // 2.
    const auto found = std::find(std::begin(choice.values), std::end(choice.values), stored);
    if (found != std::end(choice.values))
    {
        return static_cast<double>(found - std::begin(choice.values));
    }
    // The fallback depends on clampIndex. limiterOversample storing 3 is not in {1, 2, 4}, so it
    // reads as 1, the middle choice. limiterMode storing 7 clamps to 2, and storing -1 clamps to
    // 0.
    return choice.clampIndex ? std::clamp(stored, 0, kLastChoice) : kMiddleChoice;
}

void WriteMember(MatchSettings& settings, double MatchSettings::*member, double value)
{
    settings.*member = value;
}

void WriteMember(MatchSettings& settings, bool MatchSettings::*member, double value)
{
    // Any value from 0.5 up sets the flag: 0.4 clears it and 0.6 sets it.
    settings.*member = value >= 0.5;
}

void WriteMember(MatchSettings& settings, int MatchSettings::*member, double value)
{
    const ChoiceField& choice = ChoiceOf(member);
    // Rounded as a double, so a huge value cannot overflow an integer.
    const double nearest = std::round(value);
    int index = kMiddleChoice;
    if (choice.clampIndex)
    {
        // For example, limiterMode written with 5.0 clamps to index 2 and stores 2.
        index = static_cast<int>(std::clamp(nearest, 0.0, static_cast<double>(kLastChoice)));
    }
    else if (nearest >= 0.0 && nearest <= kLastChoice)
    {
        // For example, smoothing written with 1.4 rounds to 1 and stores 6. Written with 2.6, it
        // rounds to 3, which is out of range, so the index stays 1 and 6 is stored. An input of
        // -0.4 rounds to -0.0, which passes the >= 0 test as index 0.
        index = static_cast<int>(nearest);
    }
    settings.*member = choice.values[index];
}

} // namespace

bool ReadCanonicalValue(const MatchSettings& settings, const std::string& section,
                        const std::string& key, double& value)
{
    const MatchSettingField* field = FindCanonicalField(section, key);
    if (field == nullptr)
    {
        return false;
    }
    value = std::visit([&](auto member) { return MemberValue(settings, member); }, field->member);
    return true;
}

bool WriteCanonicalValue(MatchSettings& settings, const std::string& section,
                         const std::string& key, double value)
{
    const MatchSettingField* field = FindCanonicalField(section, key);
    // Refusing NaN and the infinities here means WriteMember never rounds or casts them.
    if (field == nullptr || !std::isfinite(value))
    {
        return false;
    }
    std::visit([&](auto member) { WriteMember(settings, member, value); }, field->member);
    return true;
}

bool MasteringSettings::GetCanonicalValue(const std::string& section, const std::string& key,
                                          double& value) const
{
    return ReadCanonicalValue(match, section, key, value);
}

bool MasteringSettings::SetCanonicalValue(const std::string& section, const std::string& key,
                                          double value)
{
    return WriteCanonicalValue(match, section, key, value);
}
