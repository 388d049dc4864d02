/*
 * Checks how DesignerItemToJson writes a DesignerItem into an nlohmann json object and how
 * DesignerItemFromJson reads it back. WrittenItem writes into a fresh object document and returns
 * a copy; ReadItem wraps a json value in a shared document and expects the read to succeed. Twelve
 * keys are written for every item; other keys are written only when they differ from their
 * defaults and are finite, and doubles are rounded to four decimals. On reading, a key of the
 * wrong type keeps its default, and a rejected object changes neither the output nor the counter.
 */
#include "controls/layout/designer_item.h"

#include "engine/settings/json_document.h"
#include "tests/support/special_values.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>

using nlohmann::json;

namespace
{

json WrittenItem(const DesignerItem& item)
{
    const JsonNodeHandle node = JsonNodeHandle::NewObjectDocument();
    DesignerItemToJson(node, item);
    // The dereferenced json is returned by value, so the result outlives the node's document.
    return *node.Resolve();
}

DesignerItem ReadItem(const json& object, int counter = 1)
{
    // The handle shares ownership of the document, which keeps it alive while the read runs;
    // `counter` supplies the instanceId when the object has no usable one, as the wrong-type test
    // shows with 4.
    const auto document = std::make_shared<json>(object);
    DesignerItem item;
    EXPECT_TRUE(DesignerItemFromJson(JsonReadHandle{document, document.get()}, counter, item))
        << object.dump();
    return item;
}

// The twelve keys written for every item, whatever their values.
const std::set<std::string> kAlwaysWritten = {
    "kind",  "parameterId", "label", "toolTip",     "textValue",  "gridX",
    "gridY", "spanX",       "spanY", "accentColor", "drawBorder", "drawBackground"};

constexpr double kInfinity = std::numeric_limits<double>::infinity();

} // namespace

TEST(DesignerItemToJson, DefaultItemWritesOnlyTheAlwaysWrittenKeys)
{
    const json written = WrittenItem(DesignerItem{});
    std::set<std::string> keys;
    for (const auto& member : written.items())
    {
        keys.insert(member.key());
    }
    EXPECT_EQ(keys, kAlwaysWritten);
    EXPECT_EQ(written["kind"], "small_knob");
    EXPECT_EQ(written["accentColor"], 5407973) << "0x5284E5 as a decimal integer";
    EXPECT_EQ(written["spanX"], 1);
    EXPECT_EQ(written["drawBorder"], true);
}

// Each row changes one field of a default item and names the key it must (or
// must not) add to the always-written ones. A null `expected` means "absent".
TEST(DesignerItemToJson, KeysBeyondTheAlwaysWrittenOnesFollowTheirDefaults)
{
    // A float `expected` must also be written as a JSON float and is compared as a double, so 1.0
    // may not come out as the integer 1.
    struct Case
    {
        const char* what;
        std::function<void(DesignerItem&)> change;
        const char* key;
        json expected;
    };
    // Rounding is to four decimals in double: 0.123456 x 10000 = 1234.56, which rounds to 1235,
    // giving 0.1235; -0.00005 gives -0.5, rounded away from zero to -1, giving -0.0001.
    // 300000.12345 x 10000 is about 3.0e9, beyond int. instanceId is written only when positive
    // and stepCount not when negative, but a negative valueMode or selectedIndex is written.
    const Case cases[] = {
        {"internal name", [](DesignerItem& i) { i.internalName = "small knob"; }, "internalName",
         "small knob"},
        {"secondary text", [](DesignerItem& i) { i.secondaryText = "dB"; }, "secondaryText", "dB"},
        {"positive id", [](DesignerItem& i) { i.instanceId = 5; }, "instanceId", 5},
        {"id 0", [](DesignerItem& i) { i.instanceId = 0; }, "instanceId", nullptr},
        {"negative id", [](DesignerItem& i) { i.instanceId = -3; }, "instanceId", nullptr},
        {"value at its default", [](DesignerItem& i) { i.value = 0.5; }, "value", nullptr},
        // The default test is made before rounding.
        {"value rounding to the default", [](DesignerItem& i) { i.value = 0.50001; }, "value", 0.5},
        {"value of many decimals", [](DesignerItem& i) { i.value = 0.123456; }, "value", 0.1235},
        {"value an integer", [](DesignerItem& i) { i.value = 1.0; }, "value", 1.0},
        {"secondary value without its flag", [](DesignerItem& i) { i.secondaryValue = 0.7; },
         "secondaryValue", nullptr},
        {"value mode", [](DesignerItem& i) { i.valueMode = 2; }, "valueMode", 2},
        {"negative value mode", [](DesignerItem& i) { i.valueMode = -1; }, "valueMode", -1},
        {"step count", [](DesignerItem& i) { i.stepCount = 4; }, "stepCount", 4},
        {"negative step count", [](DesignerItem& i) { i.stepCount = -4; }, "stepCount", nullptr},
        {"selected index", [](DesignerItem& i) { i.selectedIndex = -2; }, "selectedIndex", -2},
        {"step labels",
         [](DesignerItem& i) {
             // An empty label keeps its place in the list.
             i.stepLabels = {"Lo", "", "Hi"};
         },
         "stepLabels", json::array({"Lo", "", "Hi"})},
        {"toggle on", [](DesignerItem& i) { i.toggleValue = true; }, "toggleValue", true},
        {"display minimum", [](DesignerItem& i) { i.displayMin = -0.00005; }, "displayMin",
         -0.0001},
        {"display maximum at its default", [](DesignerItem& i) { i.displayMax = 100.0; },
         "displayMax", nullptr},
        {"display maximum", [](DesignerItem& i) { i.displayMax = 24.00004; }, "displayMax", 24.0},
        {"decimals", [](DesignerItem& i) { i.displayDecimals = 3; }, "displayDecimals", 3},
        {"empty suffix", [](DesignerItem& i) { i.displaySuffix = ""; }, "displaySuffix", ""},
        {"suffix", [](DesignerItem& i) { i.displaySuffix = " dB"; }, "displaySuffix", " dB"},
        // Scaled by 10000 this passes the range of int: it must round in double.
        {"large value", [](DesignerItem& i) { i.value = 300000.12345; }, "value", 300000.1235},
        // Times 10000 it is no longer finite, so it has no decimals to round.
        {"1e305", [](DesignerItem& i) { i.value = 1e305; }, "value", 1e305},
        {"-1e305", [](DesignerItem& i) { i.displayMin = -1e305; }, "displayMin", -1e305},
        // JSON spells these only as null: they are left out.
        {"NaN value", [](DesignerItem& i) { i.value = kNaN; }, "value", nullptr},
        {"infinite maximum", [](DesignerItem& i) { i.displayMax = kInfinity; }, "displayMax",
         nullptr},
        {"minus infinite minimum", [](DesignerItem& i) { i.displayMin = -kInfinity; }, "displayMin",
         nullptr},
    };
    // Each case starts from a default item, so only one field differs.
    for (const Case& c : cases)
    {
        DesignerItem item;
        c.change(item);
        const json written = WrittenItem(item);
        if (c.expected.is_null())
        {
            EXPECT_FALSE(written.contains(c.key)) << c.what << ": " << written.dump();
        }
        else if (c.expected.is_number_float())
        {
            ASSERT_TRUE(written.contains(c.key)) << c.what;
            ASSERT_TRUE(written[c.key].is_number_float()) << c.what << ": " << written[c.key];
            EXPECT_DOUBLE_EQ(written[c.key].get<double>(), c.expected.get<double>()) << c.what;
        }
        else
        {
            EXPECT_EQ(written.value(c.key, json()), c.expected) << c.what;
        }
        // The written object may gain only the one key under test.
        EXPECT_EQ(written.size(), kAlwaysWritten.size() + (c.expected.is_null() ? 0 : 1))
            << c.what << " wrote other keys: " << written.dump();
    }
}

// secondaryValue is written only when its flag is set, rounded like value: 0.33333 becomes 0.3333.
// A NaN leaves its key out, and reading then gives each missing key its default: 0.0 for
// secondaryValue and 0.5 for value.
TEST(DesignerItemToJson, SecondaryValueTravelsWithItsFlagAndNaNReadsBackAsZero)
{
    DesignerItem item;
    item.hasSecondaryValue = true;
    item.secondaryValue = 0.33333;
    json written = WrittenItem(item);
    EXPECT_EQ(written["hasSecondaryValue"], true);
    EXPECT_DOUBLE_EQ(written["secondaryValue"].get<double>(), 0.3333);

    item.secondaryValue = kNaN;
    item.value = kNaN;
    written = WrittenItem(item);
    EXPECT_EQ(written["hasSecondaryValue"], true);
    EXPECT_FALSE(written.contains("secondaryValue"));
    const DesignerItem readBack = ReadItem(written);
    EXPECT_EQ(readBack.secondaryValue, 0.0);
    EXPECT_EQ(readBack.value, 0.5);
}

// 0xFF00FF00 is above the int maximum, so it is written as the negative int with the same bits and
// read back as the same unsigned colour.
TEST(DesignerItemToJson, ColourAboveTheSignedRangeIsWrittenNegativeAndReadsBack)
{
    DesignerItem item;
    item.accentColor = 0xFF00FF00;
    const json written = WrittenItem(item);
    EXPECT_EQ(written["accentColor"], static_cast<int>(0xFF00FF00));
    EXPECT_EQ(ReadItem(written).accentColor, 0xFF00FF00u);
}

// An array node stays an empty array, and a handle with no node must simply return.
TEST(DesignerItemToJson, NodesThatAreNotObjectsAreLeftAlone)
{
    const JsonNodeHandle array = JsonNodeHandle::NewArrayDocument();
    DesignerItemToJson(array, DesignerItem{});
    EXPECT_EQ(*array.Resolve(), json::array());
    DesignerItemToJson(JsonNodeHandle(), DesignerItem{});
}

// Only exact JSON types are accepted: integers written as floats (3.0, 255.0), booleans given as 0
// or as strings, and numbers given as strings are all ignored. Only the valid kind is taken, and
// since instanceId is unusable the counter's 4 becomes the id.
TEST(DesignerItemFromJson, EveryKeyOfTheWrongTypeKeepsItsDefault)
{
    const json wrong = {
        {"kind", "goniometer"},
        {"instanceId", "7"},
        {"internalName", 1},
        {"gridX", 3.0},
        {"gridY", "2"},
        {"spanX", true},
        {"spanY", nullptr},
        {"drawBorder", 0},
        {"drawBackground", "false"},
        {"accentColor", 255.0},
        {"value", "0.25"},
        {"secondaryValue", false},
        {"hasSecondaryValue", 1},
        {"label", json::array()},
        {"secondaryText", 2.5},
        {"toolTip", json::object()},
        {"parameterId", 12},
        {"textValue", nullptr},
        {"valueMode", 2.0},
        {"stepCount", "4"},
        {"selectedIndex", 1.5},
        {"stepLabels", "A,B"},
        {"toggleValue", "true"},
        {"displayMin", "0"},
        {"displayMax", nullptr},
        {"displayDecimals", 2.0},
        {"displaySuffix", 37},
    };
    DesignerItem expected;
    expected.kind = ControlKind::Goniometer;
    expected.instanceId = 4;
    EXPECT_EQ(ReadItem(wrong, 4), expected);
}

TEST(DesignerItemFromJson, StepLabelsThatAreNotStringsBecomeEmpty)
{
    // A non-string entry keeps its place as an empty label, so later labels keep their indices.
    const json object = {{"kind", "segment_switch"}, {"stepLabels", {"A", 3, "C"}}};
    const std::vector<std::string> expected = {"A", "", "C"};
    EXPECT_EQ(ReadItem(object).stepLabels, expected);
}

TEST(DesignerItemFromJson, ARejectedItemLeavesItsOutputAndTheCounterAlone)
{
    // Rejected cases: no kind, a kind in different letter case, a kind that is not a string, an
    // unknown kind name, and values that are not objects. Each leaves the label and the counter at
    // their earlier values.
    const json rejected[] = {json::object(), {{"kind", "Small_Knob"}},
                             {{"kind", 1}},  {{"kind", "knob"}},
                             json::array(),  "small_knob"};
    for (const json& object : rejected)
    {
        const auto document = std::make_shared<json>(object);
        DesignerItem out;
        out.label = "kept";
        int counter = 9;
        EXPECT_FALSE(DesignerItemFromJson(JsonReadHandle{document, document.get()}, counter, out))
            << object.dump();
        EXPECT_EQ(out.label, "kept");
        EXPECT_EQ(counter, 9);
    }
    int counter = 1;
    DesignerItem out;
    // A handle with no document is rejected as well.
    EXPECT_FALSE(DesignerItemFromJson(JsonReadHandle{}, counter, out)) << "an empty handle";
}
