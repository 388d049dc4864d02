/*
 * Saves a DesignerLayout as a JSON document and loads one back. Save writes the four top-level
 * values, then one object per item through DesignerItemToJson into "items". Load reads the same
 * keys into a local layout and stops at the first problem, leaving a sentence in `why`. It then
 * gives every item a distinct positive instance id before replacing `out`. One counter, passed to
 * DesignerItemFromJson for each item in turn, numbers items that give no id and then raises
 * nextItemCounter.
 */
#include "controls/layout/designer_layout.h"

#include "base/unicode_text.h"
#include "engine/settings/json_document.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <string>
#include <unordered_set>

using nlohmann::json;

namespace
{

// The first holder of an id keeps it; later holders and non-positive ids take
// fresh ids counting up from the largest id in the file. Only when that count
// would pass INT_MAX is the lowest free positive id taken instead.
void RenameClashingInstanceIds(std::vector<DesignerItem>& items)
{
    // Starts at 0, so negative ids never raise it; with no items both loops do nothing.
    int largest = 0;
    for (const DesignerItem& item : items)
    {
        largest = std::max(largest, item.instanceId);
    }
    std::unordered_set<int> taken;
    taken.reserve(items.size());
    int nextAbove = largest;
    int lowestFree = 1;
    for (DesignerItem& item : items)
    {
        // insert(...).second is false for a repeat, so the first holder keeps its id. Example: ids
        // 3, 3, 0 give largest 3; the first keeps 3, the second becomes 4 and the third 5.
        if (item.instanceId > 0 && taken.insert(item.instanceId).second)
        {
            continue;
        }
        // Guards the increment below from overflowing INT_MAX.
        if (nextAbove < INT_MAX)
        {
            item.instanceId = ++nextAbove;
        }
        else
        {
            // lowestFree only rises, since every id below it is already taken.
            while (taken.contains(lowestFree))
            {
                ++lowestFree;
            }
            item.instanceId = lowestFree;
        }
        // Records the fresh id, so a later item that holds it in the file is renamed rather than
        // left duplicated.
        taken.insert(item.instanceId);
    }
}

} // namespace

bool DesignerLayout::Save(const std::wstring& path) const
{
    std::error_code ignored;
    return Save(path, ignored);
}

bool DesignerLayout::Save(const std::wstring& path, std::error_code& error) const
{
    JsonNodeHandle root = JsonNodeHandle::NewObjectDocument();
    json& rootValue = *root.Resolve();
    rootValue["pluginId"] = pluginId;
    rootValue["cellSize"] = cellSize;
    rootValue["padding"] = padding;
    rootValue["nextItemCounter"] = nextItemCounter;

    JsonNodeHandle itemArray = root.ChildArray("items");
    // Reserves the array once before appending one object per item.
    itemArray.Resolve()->get_ref<json::array_t&>().reserve(items.size());
    for (const DesignerItem& item : items)
    {
        DesignerItemToJson(itemArray.AppendObject(), item);
    }
    return root.SaveToFile(WidePathToFs(path), error);
}

bool DesignerLayout::Load(const std::wstring& path, DesignerLayout& out)
{
    std::string ignored;
    return Load(path, out, ignored);
}

bool DesignerLayout::Load(const std::wstring& path, DesignerLayout& out, std::string& why)
{
    // On failure the handle is empty and `why` has already been filled, so `out` stays untouched.
    const JsonReadHandle root = OpenJsonReadHandle(WidePathToFs(path), why);
    if (root.IsEmpty())
    {
        return false;
    }
    if (!root.value->is_object())
    {
        why = "The file holds no JSON object.";
        return false;
    }

    // Everything is read into this local copy; `out` is assigned only after every check passes.
    DesignerLayout layout;
    JsonReadString(*root.value, "pluginId", layout.pluginId);
    JsonReadInt(*root.value, "cellSize", layout.cellSize);
    JsonReadInt(*root.value, "padding", layout.padding);
    JsonReadInt(*root.value, "nextItemCounter", layout.nextItemCounter);
    if (layout.pluginId.empty())
    {
        why = "\"pluginId\" is missing, empty or not a text.";
        return false;
    }
    // A stored counter below 1 is raised to 1.
    layout.nextItemCounter = std::max(layout.nextItemCounter, 1);

    const json* itemArray = root.Find("items");
    if (itemArray == nullptr || !itemArray->is_array())
    {
        why = "\"items\" is missing or not a list.";
        return false;
    }
    // Starts at 1 for every file and advances once per item, so after n items it is n + 1.
    int counter = 1;
    layout.items.reserve(itemArray->size());
    for (const json& element : *itemArray)
    {
        DesignerItem item;
        if (!DesignerItemFromJson(JsonReadHandle{root.document, &element}, counter, item))
        {
            // Counted from 1, as a person counts the items of the file.
            why = "Item " + std::to_string(layout.items.size() + 1) +
                  " of \"items\" has no \"kind\" of a known control.";
            return false;
        }
        layout.items.push_back(std::move(item));
    }
    // Keeps the stored counter unless the items pushed the counter past it. Example: a file with 3
    // items and "nextItemCounter" 2 ends with 4.
    layout.nextItemCounter = std::max(layout.nextItemCounter, counter);
    RenameClashingInstanceIds(layout.items);

    out = std::move(layout);
    // A successful load leaves no stale message behind.
    why.clear();
    return true;
}
