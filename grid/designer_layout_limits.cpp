/*
 * Holds a loaded layout's numbers and texts to the designer's ranges and reports, in one readable
 * line each, every value it had to change. HoldToDesignerLimits walks the page id, the cell size
 * and padding, then each item's cells, spans and texts: Hold clamps an int with HeldTo, and
 * HoldText cuts a UTF-8 text at a character boundary. HeldValuesText turns the returned lines into
 * a message of bounded length.
 */
#include "grid/designer_layout_limits.h"

#include <algorithm>
#include <string>

namespace
{

std::wstring RangeOf(const DesignerLimit& limit)
{
    return std::to_wstring(limit.low) + L" to " + std::to_wstring(limit.high);
}

void Hold(const DesignerLimit& limit, const wchar_t* field, const std::wstring& owner, int& value,
          std::vector<std::wstring>& notes)
{
    // The note is built before `value` is overwritten, so it names what the file said. For
    // example, cellSize 0 against 1 to 1024 gives "cellSize 0 is outside 1 to 1024; 1 is used."
    // and leaves 1.
    const int held = HeldTo(limit, value);
    if (held != value)
    {
        notes.push_back(owner + field + L" " + std::to_wstring(value) + L" is outside " +
                        RangeOf(limit) + L"; " + std::to_wstring(held) + L" is used.");
        value = held;
    }
}

// The byte at which a UTF-8 text's character number `characters` starts, or
// npos when the text has no more characters than that. Bytes that do not
// decode count as a character each, as the conversion shows them.
size_t Utf8CutAt(const std::string& text, size_t characters)
{
    // Counts only lead bytes. For "aéb" (bytes 61 C3 A9 62) and characters 2, the lead bytes at 0
    // and 1 are characters 0 and 1, A9 is skipped, and 62 at byte 3 is character 2, so 3 is
    // returned and "aé" is kept.
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
        if (!continuation && seen++ == characters)
        {
            return i;
        }
    }
    return std::string::npos;
}

size_t Utf8Characters(const std::string& text)
{
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(),
                      [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
}

void HoldText(const std::wstring& field, const std::wstring& owner, std::string& text,
              std::vector<std::wstring>& notes)
{
    // A text of no more bytes than the limit cannot have more characters than that, since each
    // character takes at least one byte, so it needs no scan.
    if (text.size() <= kLayoutTextLimit)
    {
        return;
    }
    const size_t cut = Utf8CutAt(text, kLayoutTextLimit);
    // Many bytes but no more than kLayoutTextLimit characters, such as a text of multi-byte
    // letters, leaves the text whole.
    if (cut == std::string::npos)
    {
        return;
    }
    // The character count is taken from the whole text, so the note has to be built before the
    // resize below.
    notes.push_back(owner + field + L" of " + std::to_wstring(Utf8Characters(text)) +
                    L" characters is longer than " + std::to_wstring(kLayoutTextLimit) +
                    L"; its first " + std::to_wstring(kLayoutTextLimit) + L" are used.");
    text.resize(cut);
    // Asks the string to give back the bytes cut off.
    text.shrink_to_fit();
}

void HoldTexts(DesignerItem& item, const std::wstring& owner, std::vector<std::wstring>& notes)
{
    HoldText(L"internalName", owner, item.internalName, notes);
    HoldText(L"parameterId", owner, item.parameterId, notes);
    HoldText(L"label", owner, item.label, notes);
    HoldText(L"secondaryText", owner, item.secondaryText, notes);
    HoldText(L"toolTip", owner, item.toolTip, notes);
    HoldText(L"textValue", owner, item.textValue, notes);
    HoldText(L"displaySuffix", owner, item.displaySuffix, notes);
    for (size_t i = 0; i < item.stepLabels.size(); ++i)
    {
        // Each label is named by its index, such as "stepLabels[3]", so the note points at the one
        // that was cut.
        HoldText(L"stepLabels[" + std::to_wstring(i) + L"]", owner, item.stepLabels[i], notes);
    }
}

} // namespace

std::wstring LimitText(const DesignerLimit& limit)
{
    return std::wstring(limit.field) + L" must be from " + RangeOf(limit) + L".";
}

std::vector<std::wstring> HoldToDesignerLimits(DesignerLayout& layout)
{
    std::vector<std::wstring> notes;
    // The empty owner makes this note start with the field name itself, "pluginId of ...".
    HoldText(L"pluginId", L"", layout.pluginId, notes);
    Hold(kCellSizeLimit, kCellSizeLimit.field, L"", layout.cellSize, notes);
    Hold(kPaddingLimit, kPaddingLimit.field, L"", layout.padding, notes);
    for (DesignerItem& item : layout.items)
    {
        // Every note for this item starts "Item 7: " (for instance id 7), such as "Item 7: gridX
        // 5000 is outside 0 to 4095; 4095 is used."
        const std::wstring owner = L"Item " + std::to_wstring(item.instanceId) + L": ";
        Hold(kGridCellLimit, L"gridX", owner, item.gridX, notes);
        Hold(kGridCellLimit, L"gridY", owner, item.gridY, notes);
        Hold(kSpanLimit, L"spanX", owner, item.spanX, notes);
        Hold(kSpanLimit, L"spanY", owner, item.spanY, notes);
        HoldTexts(item, owner, notes);
    }
    return notes;
}

std::wstring HeldValuesText(const std::vector<std::wstring>& held)
{
    // A box with a line per value of a file that holds thousands of them is
    // taller than any screen, and measuring its text stops the program.
    std::wstring text;
    // With 20 lines, the first 8 are joined and "... and 12 more values held the same way."
    // follows. With 8 or fewer, all are named and no count is added.
    const size_t named = std::min(held.size(), kNamedHeldValues);
    for (size_t i = 0; i < named; ++i)
    {
        // Only lines after the first get a leading newline, so the text never starts with an empty
        // line.
        text += (text.empty() ? L"" : L"\n") + held[i];
    }
    if (held.size() > named)
    {
        const size_t more = held.size() - named;
        text += L"\n... and " + std::to_wstring(more) +
                (more == 1 ? L" more value" : L" more values") + L" held the same way.";
    }
    return text;
}
