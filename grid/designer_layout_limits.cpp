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
    const int held = HeldTo(limit, value);
    if (held != value)
    {
        notes.push_back(owner + field + L" " + std::to_wstring(value) + L" is outside " +
                        RangeOf(limit) + L"; " + std::to_wstring(held) + L" is used.");
        value = held;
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
    Hold(kCellSizeLimit, kCellSizeLimit.field, L"", layout.cellSize, notes);
    Hold(kPaddingLimit, kPaddingLimit.field, L"", layout.padding, notes);
    for (DesignerItem& item : layout.items)
    {
        const std::wstring owner = L"Item " + std::to_wstring(item.instanceId) + L": ";
        Hold(kGridCellLimit, L"gridX", owner, item.gridX, notes);
        Hold(kGridCellLimit, L"gridY", owner, item.gridY, notes);
        Hold(kSpanLimit, L"spanX", owner, item.spanX, notes);
        Hold(kSpanLimit, L"spanY", owner, item.spanY, notes);
    }
    return notes;
}

std::wstring HeldValuesText(const std::vector<std::wstring>& held)
{
    // A box with a line per value of a file that holds thousands of them is
    // taller than any screen, and measuring its text stops the program.
    std::wstring text;
    const size_t named = std::min(held.size(), kNamedHeldValues);
    for (size_t i = 0; i < named; ++i)
    {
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
