/*
 * Tests how DesignerLayout writes a layout to a JSON file and reads one back. Helpers write raw
 * text into a temporary folder and load it, build items and layouts with every field set away from
 * its default, and wrap an item list into a minimal file with a plug-in id. The tests cover a full
 * round trip, the key order and indent of the written file, the reader's defaults and refusals on
 * hand-written text, reasons given for unreadable files, integers beyond int, renaming of clashing
 * ids, and failed saves that keep the previous file and leave no temporary file behind.
 */
#include "controls/layout/designer_layout.h"

#include "base/unicode_text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/write_failure.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using nlohmann::json;
using nlohmann::ordered_json;

namespace
{

// Load and Save take wide paths, so the path's narrow string goes through Utf8ToWide first.
std::wstring WidePath(const std::filesystem::path& path)
{
    return Utf8ToWide(path.string());
}

// A layout whose text was `text`, or nothing when it failed to load.
std::optional<DesignerLayout> LoadText(const TempDir& dir, const std::string& text)
{
    // Every call overwrites the same layout.json, so a loop of cases can share one TempDir.
    const auto path = dir / "layout.json";
    WriteFileBytes(path, text);
    // The layout is returned only when Load reports success; a refused file gives nullopt.
    DesignerLayout layout;
    if (!DesignerLayout::Load(WidePath(path), layout))
    {
        return std::nullopt;
    }
    return layout;
}

std::string ItemsFile(const std::string& items, const std::string& extra = "")
{
    // The result is the plug-in id "stage2", then `extra`, then the item list. A non-empty `extra`
    // must end in ", " to keep the object valid. For example, ItemsFile(knob) gives {"pluginId":
    // "stage2", "items": [{"kind": "small_knob"}]}.
    return R"({"pluginId": "stage2", )" + extra + R"("items": [)" + items + "]}";
}

DesignerItem FullySetItem(int instanceId)
{
    // Each field gets a value chosen to differ from a default item: int limits, a negative grid
    // cell, non-ASCII text, quotes, a backslash, CR LF and an empty step label. A writer or reader
    // that drops or mangles any one of them makes the round trip unequal.
    DesignerItem item;
    item.instanceId = instanceId;
    item.kind = ControlKind::SegmentSwitch;
    item.internalName = "segment switch";
    item.gridX = -3;
    item.gridY = INT_MIN;
    item.spanX = INT_MAX;
    item.spanY = 0;
    item.drawBorder = false;
    item.drawBackground = false;
    item.accentColor = 0x00FF8000;
    item.value = 0.1235;
    item.secondaryValue = -0.25;
    item.hasSecondaryValue = true;
    item.label = "Wärme";
    item.secondaryText = "低音";
    item.toolTip = "Line one\r\nline \"two\" \\ three";
    item.parameterId = "stage2.strength";
    item.textValue = "−3 dB 🎚";
    item.valueMode = 2;
    item.stepCount = 3;
    item.selectedIndex = -1;
    item.stepLabels = {"Ø", "", "Hi/Lo"};
    item.toggleValue = true;
    item.displayMin = -60.5;
    item.displayMax = 1e6;
    item.displayDecimals = 2;
    item.displaySuffix = " µs";
    return item;
}

DesignerLayout FullySetLayout()
{
    // The three ids 7, INT_MAX and 1 are out of order, so the file must keep list order rather
    // than sort by id. The middle item differs in kind and has an empty label.
    DesignerLayout layout;
    layout.pluginId = "spektral_gäte";
    layout.cellSize = INT_MIN;
    layout.padding = INT_MAX;
    layout.nextItemCounter = INT_MAX;
    DesignerItem other = FullySetItem(INT_MAX);
    other.kind = ControlKind::CompressorMeter;
    other.label = "";
    layout.items = {FullySetItem(7), other, FullySetItem(1)};
    return layout;
}

} // namespace

TEST(DesignerLayout, LayoutWithEveryFieldOffItsDefaultRoundTrips)
{
    TempDir dir;
    // A space, an umlaut and a check mark in the file name test the wide-path handling on both
    // Save and Load.
    const auto path = dir / "Lay öut ✓.json";
    const DesignerLayout layout = FullySetLayout();
    ASSERT_TRUE(layout.Save(WidePath(path)));

    DesignerLayout loaded;
    ASSERT_TRUE(DesignerLayout::Load(WidePath(path), loaded));
    // The comparison relies on DesignerLayout's operator==, so every field it compares must
    // survive the file.
    EXPECT_EQ(loaded, layout);
}

TEST(DesignerLayout, FileHasSortedKeysIndentTwoAndTheItemsInOrder)
{
    TempDir dir;
    const auto path = dir / "layout.json";
    ASSERT_TRUE(FullySetLayout().Save(WidePath(path)));
    const std::string text = ReadFileBytes(path);

    // Parsed in file order, the keys of every object are sorted, and writing
    // the parse again with an indent of 2 gives the file back.
    const ordered_json inFileOrder = ordered_json::parse(text);
    // The walk recurses through arrays and objects. Keys are compared only inside objects, and
    // EXPECT_LT is strict, so a repeated key also fails. Because `previous` starts empty, any real
    // key sorts after it.
    std::function<void(const ordered_json&)> expectSorted = [&](const ordered_json& node)
    {
        if (!node.is_structured())
        {
            return;
        }
        std::string previous;
        for (auto it = node.begin(); it != node.end(); ++it)
        {
            if (node.is_object())
            {
                EXPECT_LT(previous, it.key()) << "keys out of order";
                previous = it.key();
            }
            expectSorted(*it);
        }
    };
    expectSorted(inFileOrder);
    // dump(2) adds no trailing newline, so this equality also requires the file to end right after
    // the closing brace.
    EXPECT_EQ(inFileOrder.dump(2), text);

    const json parsed = json::parse(text);
    EXPECT_EQ(parsed["pluginId"], "spektral_gäte");
    EXPECT_EQ(parsed["cellSize"], INT_MIN);
    EXPECT_EQ(parsed["padding"], INT_MAX);
    ASSERT_EQ(parsed["items"].size(), 3u);
    EXPECT_EQ(parsed["items"][0]["instanceId"], 7);
    // The kind is written as a lower-case name with underscores, not as a number.
    EXPECT_EQ(parsed["items"][1]["kind"], "compressor_meter");
    EXPECT_EQ(parsed["items"][2]["instanceId"], 1);
}

TEST(DesignerLayout, EmptyItemListIsWrittenAndReadBack)
{
    TempDir dir;
    DesignerLayout layout;
    layout.pluginId = "stage3";
    ASSERT_TRUE(layout.Save(WidePath(dir / "empty.json")));
    // An empty list is still written as [], not left out.
    EXPECT_EQ(json::parse(ReadFileBytes(dir / "empty.json"))["items"], json::array());
    DesignerLayout loaded;
    // Two stale items in the target show that Load replaces the item list instead of appending to
    // it.
    loaded.items.resize(2);
    ASSERT_TRUE(DesignerLayout::Load(WidePath(dir / "empty.json"), loaded));
    EXPECT_EQ(loaded, layout);
}

// The reader's rules on files a person or another program may have written.
TEST(DesignerLayout, ReaderFollowsItsRulesOnHandWrittenFiles)
{
    using Check = std::function<void(const DesignerLayout&)>;
    // One hand-written file and what must hold after loading it.
    struct Case
    {
        const char* what;
        std::string text;
        // An empty std::function tests false, which the loop below takes to mean the file must be
        // refused.
        Check check; // empty: the file must be rejected
    };
    // The smallest item the reader accepts: only a kind.
    const std::string knob = R"({"kind": "small_knob"})";
    const Case cases[] = {
        {"empty item list", ItemsFile(""),
         [](const DesignerLayout& l)
         {
             // With no items, the layout-level keys that are absent take the defaults 40, 2 and 1.
             EXPECT_TRUE(l.items.empty());
             EXPECT_EQ(l.cellSize, 40);
             EXPECT_EQ(l.padding, 2);
             EXPECT_EQ(l.nextItemCounter, 1);
         }},
        {"empty plug-in id", R"({"pluginId": "", "items": []})", {}},
        {"missing plug-in id", R"({"items": []})", {}},
        {"plug-in id a number", R"({"pluginId": 3, "items": []})", {}},
        {"items missing", R"({"pluginId": "stage2"})", {}},
        {"items an object", R"({"pluginId": "stage2", "items": {}})", {}},
        {"kind in the wrong case", ItemsFile(knob + R"(, {"kind": "Small_Knob"})"), {}},
        {"kind a number", ItemsFile(R"({"kind": 5})"), {}},
        {"kind missing", ItemsFile(knob + R"(, {"label": "x"})"), {}},
        {"kind unknown", ItemsFile(R"({"kind": "big_knob"})"), {}},
        {"item not an object", ItemsFile(knob + ", 3"), {}},
        {"cell size not an integer",
         ItemsFile(knob, R"("cellSize": 40.5, "padding": "4", "nextItemCounter": 2.0, )"),
         [](const DesignerLayout& l)
         {
             // A float such as 40.5, a string such as "4", and even a whole float such as 2.0 are
             // all treated as not integers, so each key keeps its default. With one item, the
             // counter is then 2.
             EXPECT_EQ(l.cellSize, 40);
             EXPECT_EQ(l.padding, 2);
             EXPECT_EQ(l.nextItemCounter, 2) << "1 + one item";
         }},
        {"grid cell a float", ItemsFile(R"({"kind": "small_knob", "gridX": 3.0, "gridY": 4})"),
         [](const DesignerLayout& l)
         {
             // The whole float 3.0 is refused just as 40.5 is, so gridX keeps 0.
             EXPECT_EQ(l.items[0].gridX, 0);
             EXPECT_EQ(l.items[0].gridY, 4);
         }},
        {"value an integer", ItemsFile(R"({"kind": "small_knob", "value": 1}, )" + knob),
         [](const DesignerLayout& l)
         {
             // For a double field an integer is accepted and widened. A missing value reads 0.5.
             EXPECT_EQ(l.items[0].value, 1.0);
             EXPECT_EQ(l.items[1].value, 0.5) << "a missing value";
         }},
        {"ids by position",
         ItemsFile(knob + R"(, {"kind": "small_knob", "instanceId": 7}, )" + knob),
         [](const DesignerLayout& l)
         {
             // Items without an id take their 1-based position: 1 and 3 here. The explicit 7 is
             // kept. The counter becomes 4, one past the item count, not one past the largest id.
             EXPECT_EQ(l.items[0].instanceId, 1);
             EXPECT_EQ(l.items[1].instanceId, 7);
             EXPECT_EQ(l.items[2].instanceId, 3);
             EXPECT_EQ(l.nextItemCounter, 4);
         }},
        {"counter 0", ItemsFile(knob + ", " + knob, R"("nextItemCounter": 0, )"),
         [](const DesignerLayout& l) { EXPECT_EQ(l.nextItemCounter, 3); }},
        {"counter 10", ItemsFile(knob + ", " + knob, R"("nextItemCounter": 10, )"),
         [](const DesignerLayout& l) { EXPECT_EQ(l.nextItemCounter, 10); }},
        {"counter negative", ItemsFile("", R"("nextItemCounter": -5, )"),
         [](const DesignerLayout& l) { EXPECT_EQ(l.nextItemCounter, 1); }},
        // The grid and the designer guard sizes; the file keeps what it says.
        {"huge and negative sizes",
         ItemsFile(R"({"kind": "stepped_knob", "spanX": -3, "spanY": 100000,
                       "stepCount": 2147483647, "selectedIndex": -8})",
                   R"("cellSize": -5, "padding": 1000000, )"),
         [](const DesignerLayout& l)
         {
             // The reader does not clamp: negative and huge sizes pass through unchanged.
             EXPECT_EQ(l.cellSize, -5);
             EXPECT_EQ(l.padding, 1000000);
             EXPECT_EQ(l.items[0].spanX, -3);
             EXPECT_EQ(l.items[0].spanY, 100000);
             EXPECT_EQ(l.items[0].stepCount, INT_MAX);
             EXPECT_EQ(l.items[0].selectedIndex, -8);
         }},
        {"values outside 0 to 1", ItemsFile(R"({"kind": "small_knob", "value": -2.5e300})"),
         [](const DesignerLayout& l) { EXPECT_EQ(l.items[0].value, -2.5e300); }},
        {"unknown keys", ItemsFile(R"({"kind": "goniometer", "colour": 3})", R"("extra": [], )"),
         [](const DesignerLayout& l) { EXPECT_EQ(l.items[0].kind, ControlKind::Goniometer); }},
    };
    // One folder serves every case, because LoadText overwrites the same file each time.
    TempDir dir;
    for (const Case& c : cases)
    {
        const std::optional<DesignerLayout> layout = LoadText(dir, c.text);
        if (!c.check)
        {
            EXPECT_FALSE(layout.has_value()) << c.what << " loaded";
            continue;
        }
        ASSERT_TRUE(layout.has_value()) << c.what << " was rejected";
        // SCOPED_TRACE tags any failure inside the check with the case's name.
        SCOPED_TRACE(c.what);
        c.check(*layout);
    }
}

// Each refusal says what is wrong and where, for the designer to show.
TEST(DesignerLayout, UnreadableFilesLeaveTheTargetUntouchedAndSayWhy)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::string why;
    };
    // Syntax errors are reported by line and column. A number too large for double is quoted as
    // written. Errors in the shape of the document name the key, or the item by its 1-based place
    // in "items".
    const Case cases[] = {
        {"an empty file", "", "line 1, column 1"},
        {"a truncated file", R"({"pluginId": "stage2", "items": [{"kind": "small_kn)",
         "line 1, column 52"},
        {"an array", R"([{"pluginId": "stage2", "items": []}])", "no JSON object"},
        {"a string", R"("stage2")", "no JSON object"},
        {"a number past double", R"({"pluginId": "a", "items": [], "cellSize": 1e400})", "1e400"},
        {"NaN", R"({"pluginId": "a", "items": [{"kind": "small_knob", "value": NaN}]})",
         "line 1, column 61"},
        {"invalid UTF-8", "{\"pluginId\": \"a\xff\", \"items\": []}", "line 1, column 16"},
        {"a comment", "{\"pluginId\": \"a\", // note\n \"items\": []}", "line 1, column 19"},
        {"two documents", R"({"pluginId": "a", "items": []} {})", "line 1, column 32"},
        {"no plugin id", R"({"items": []})", "\"pluginId\""},
        {"a plugin id that is a number", R"({"pluginId": 2, "items": []})", "\"pluginId\""},
        {"no item list", R"({"pluginId": "a", "items": {}})", "\"items\" is missing or not a list"},
        {"an unknown kind in the second item",
         R"({"pluginId": "a", "items": [{"kind": "small_knob"}, {"kind": "lever"}]})",
         "Item 2 of \"items\""},
    };
    // The target starts fully set, so a refusal that wrote even one field would show up as
    // inequality with `before`.
    const DesignerLayout before = FullySetLayout();
    TempDir dir;
    for (const Case& c : cases)
    {
        WriteFileBytes(dir / "bad.json", c.text);
        DesignerLayout out = before;
        std::string why;
        EXPECT_FALSE(DesignerLayout::Load(WidePath(dir / "bad.json"), out, why)) << c.what;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
        // The parser's own exception prefix must not leak into the text the designer shows.
        EXPECT_EQ(why.find("json.exception"), std::string::npos) << why;
        EXPECT_EQ(out, before) << c.what;
    }
    DesignerLayout out = before;
    std::string why;
    // Failures to open the file give the standard system message for the error code, with nothing
    // added.
    EXPECT_FALSE(DesignerLayout::Load(WidePath(dir.Path()), out, why)) << "a directory";
    EXPECT_EQ(why, std::make_error_code(std::errc::is_a_directory).message());
    EXPECT_FALSE(DesignerLayout::Load(WidePath(dir / "missing.json"), out, why))
        << "a missing file";
    EXPECT_EQ(why, std::make_error_code(std::errc::no_such_file_or_directory).message());
    // This overload takes no reason string. An empty path must fail and still leave the target as
    // it was.
    EXPECT_FALSE(DesignerLayout::Load(L"", out)) << "an empty path";
    EXPECT_EQ(out, before);
}

// An integer outside int is as unusable as a mistyped one: the key keeps its
// default, never a wrapped value.
TEST(DesignerLayout, IntegersBeyondIntKeepTheirDefaults)
{
    // These values lie just past int on both sides, and past 32 bits, the signed 64-bit limits and
    // the unsigned 64-bit limit.
    const char* outOfRange[] = {"2147483648",           "-2147483649",
                                "4294967296",           "9223372036854775807",
                                "18446744073709551615", "-9223372036854775808"};
    // `ofTheItem` chooses whether the key is written inside the item or at the top level.
    // `expected` is the default the key must keep.
    struct Key
    {
        const char* name;
        bool ofTheItem;
        std::function<int(const DesignerLayout&)> read;
        int expected;
    };
    // nextItemCounter expects 2 because the one item sets the lower bound of 1 + 1. accentColor is
    // compared through a cast to int.
    const Key keys[] = {
        {"cellSize", false, [](const DesignerLayout& l) { return l.cellSize; }, 40},
        {"padding", false, [](const DesignerLayout& l) { return l.padding; }, 2},
        {"nextItemCounter", false, [](const DesignerLayout& l) { return l.nextItemCounter; }, 2},
        {"instanceId", true, [](const DesignerLayout& l) { return l.items[0].instanceId; }, 1},
        {"gridX", true, [](const DesignerLayout& l) { return l.items[0].gridX; }, 0},
        {"gridY", true, [](const DesignerLayout& l) { return l.items[0].gridY; }, 0},
        {"spanX", true, [](const DesignerLayout& l) { return l.items[0].spanX; }, 1},
        {"spanY", true, [](const DesignerLayout& l) { return l.items[0].spanY; }, 1},
        {"accentColor", true,
         [](const DesignerLayout& l) { return static_cast<int>(l.items[0].accentColor); }, 5407973},
        {"valueMode", true, [](const DesignerLayout& l) { return l.items[0].valueMode; }, 0},
        {"stepCount", true, [](const DesignerLayout& l) { return l.items[0].stepCount; }, 0},
        {"selectedIndex", true, [](const DesignerLayout& l) { return l.items[0].selectedIndex; },
         0},
        {"displayDecimals", true,
         [](const DesignerLayout& l) { return l.items[0].displayDecimals; }, 0},
    };
    TempDir dir;
    for (const Key& key : keys)
    {
        for (const char* number : outOfRange)
        {
            const std::string member = "\"" + std::string(key.name) + "\": " + number;
            // A top-level key goes into ItemsFile's `extra`, so it needs the trailing ", ".
            const std::string text = key.ofTheItem
                                         ? ItemsFile(R"({"kind": "small_knob", )" + member + "}")
                                         : ItemsFile(R"({"kind": "small_knob"})", member + ", ");
            const std::optional<DesignerLayout> layout = LoadText(dir, text);
            ASSERT_TRUE(layout.has_value()) << text;
            EXPECT_EQ(key.read(*layout), key.expected) << key.name << " = " << number;
        }
    }
}

// The designer selects, moves and deletes items by id, so no two may share one.
TEST(DesignerLayout, ClashingOrNonPositiveIdsAreRenamedAboveTheLargest)
{
    // INT_MIN is never written as an id. It only marks an item written without "instanceId".
    constexpr int kAbsent = INT_MIN; // the item gives no "instanceId"
    struct Case
    {
        const char* what;
        std::vector<int> fileIds;
        std::vector<int> loadedIds;
        int nextItemCounter;
    };
    // Worked case "zero and negative ids": the absent id takes position 2, then 0 and -4 are
    // renamed above the largest id so far, giving 3 and then 4. Where nothing above INT_MAX
    // exists, the repeat and the 0 take 1 and 2 instead. The counter is always the item count plus
    // one here.
    const Case cases[] = {
        {"unique ids stay", {9, 4, kAbsent}, {9, 4, 3}, 4},
        {"explicit id repeats", {5, 5, 5}, {5, 6, 7}, 4},
        {"explicit id equals a positional one", {kAbsent, 1}, {1, 2}, 3},
        {"positional id equals an earlier explicit one", {2, kAbsent}, {2, 3}, 3},
        {"zero and negative ids", {0, kAbsent, -4}, {3, 2, 4}, 4},
        {"all zero", {0, 0}, {1, 2}, 3},
        {"no id above the largest", {INT_MAX, INT_MAX, 0}, {INT_MAX, 1, 2}, 4},
    };
    TempDir dir;
    for (const Case& c : cases)
    {
        std::string items;
        for (int id : c.fileIds)
        {
            // A separator goes before every item except the first.
            items += items.empty() ? "" : ", ";
            items += id == kAbsent
                         ? R"({"kind": "small_knob"})"
                         : R"({"kind": "small_knob", "instanceId": )" + std::to_string(id) + "}";
        }
        const std::optional<DesignerLayout> layout = LoadText(dir, ItemsFile(items));
        ASSERT_TRUE(layout.has_value()) << c.what;
        std::vector<int> ids;
        for (const DesignerItem& item : layout->items)
        {
            ids.push_back(item.instanceId);
        }
        EXPECT_EQ(ids, c.loadedIds) << c.what;
        EXPECT_EQ(layout->nextItemCounter, c.nextItemCounter) << c.what;
    }
}

TEST(DesignerLayout, FailedSaveKeepsThePreviousFile)
{
    TempDir dir;
    const auto path = dir / "layout.json";
    DesignerLayout small;
    small.pluginId = "stage2";
    ASSERT_TRUE(small.Save(WidePath(path)));
    const std::string previous = ReadFileBytes(path);

    DesignerLayout large = FullySetLayout();
    // Two hundred full items make the new file far larger than the size limit allows.
    large.items.resize(200, FullySetItem(0));
    std::error_code error;
    {
        // Root ignores a read-only folder; a file size limit stops every writer.
        FileSizeLimit limit(previous.size() + 100);
        EXPECT_FALSE(large.Save(WidePath(path), error)) << "a write cut short";
    }
    // The cause comes back through the error_code overload of Save.
    EXPECT_EQ(error, std::errc::file_too_large);
    EXPECT_EQ(ReadFileBytes(path), previous);

    DesignerLayout notUtf8 = small;
    notUtf8.items.push_back(DesignerItem{});
    // A label that is not valid UTF-8 is refused as an illegal byte sequence before the old file
    // is touched.
    notUtf8.items.back().label = "\xC3";
    EXPECT_FALSE(notUtf8.Save(WidePath(path), error)) << "a text that is not UTF-8";
    EXPECT_EQ(error, std::errc::illegal_byte_sequence);
    EXPECT_EQ(ReadFileBytes(path), previous);

    std::filesystem::create_directory(dir / "folder");
    // A folder at the target path must survive, not be replaced by a file.
    EXPECT_FALSE(small.Save(WidePath(dir / "folder"))) << "a target that is a directory";
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
    EXPECT_FALSE(small.Save(WidePath(dir / "missing" / "layout.json"))) << "a missing folder";

    // No temporary file is left behind by any of the failures.
    std::vector<std::string> names;
    // Only the folder made above and the first saved file may remain. Sorting makes the comparison
    // independent of directory order.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"folder", "layout.json"}));
}
