// The control layouts that ship beside the program: each stage panel and the
// Apprentice page load theirs, keep every setting of their page and add the
// readouts and lights only a layout can give.

#include "base/unicode_text.h"
#include "controls/layout/designer_layout.h"
#include "grid/parameter_page.h"
#include "pages/maester_viewport_wnd.h"
#include "platform/win32/shell_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

const fs::path kProgramFolder = BRVL_PROGRAM_DIR;

struct ShippedPage
{
    const char* id;
    std::vector<std::string> readouts; // the stage metrics it shows
    const char* light;                 // parameter id of its limiter light, or null
};

// Every metric a run reports is shown on the panel of the stage that measures
// it; the level match of stage 1, which has no panel, on the stage that
// follows it. (The normalisation metrics are reported by no run.)
const ShippedPage kShippedPages[] = {
    {"stage2",
     {"stage1.match_delta_db", "stage1.target_match_rms", "stage1.reference_match_rms",
      "stage2.spectral_distance_db", "stage2.adaptive_confidence", "stage2.applied_strength"},
     nullptr},
    {"stage3",
     {"stage3.mid_band_gain", "stage3.min_macro_gain_db", "stage3.mean_macro_gain_db",
      "stage3.max_macro_gain_db", "stage3.current_loudness_range",
      "stage3.reference_loudness_range"},
     nullptr},
    {"stage4",
     {"stage4.effective_ceiling", "stage4.loudness_gain_db", "stage4.peak_reduction_db",
      "stage4.final_peak"},
     "stage4.led"},
    {"apprentice", {}, "stage4_led"},
};

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

const DesignerItem* ItemWithId(const DesignerLayout& layout, const std::string& id)
{
    for (const DesignerItem& item : layout.items)
    {
        if (item.parameterId == id)
        {
            return &item;
        }
    }
    return nullptr;
}

class FactoryLayouts : public ::testing::Test
{
protected:
    void SetUp() override { brvl::win32::SetModuleFolderForTests(kProgramFolder); }
    void TearDown() override { brvl::win32::SetModuleFolderForTests({}); }
};

TEST_F(FactoryLayouts, EachPageLoadsItsLayoutFromBesideTheProgram)
{
    for (const ShippedPage& shipped : kShippedPages)
    {
        SCOPED_TRACE(shipped.id);
        const fs::path path = kProgramFolder / "plugins" / (std::string(shipped.id) + ".json");
        EXPECT_EQ(GetPluginLayoutPath(shipped.id), path.wstring());
        DesignerLayout layout;
        ASSERT_TRUE(DesignerLayout::Load(path.wstring(), layout)) << path;
        EXPECT_EQ(layout.pluginId, shipped.id);

        // As the designer writes it: saving it again changes no byte.
        const fs::path resaved = fs::path(BRVL_TEST_OUTPUT_DIR) / "resaved_layout.json";
        ASSERT_TRUE(layout.Save(resaved.wstring()));
        EXPECT_EQ(Bytes(resaved), Bytes(path)) << "not as the designer writes it";

        const ModeParameterGroup* group = FindModeParameterGroup(shipped.id);
        ASSERT_NE(group, nullptr);
        const ParameterPage page = BuildParameterPage(*group, shipped.id, {2, 1, 0, 8, 12});
        EXPECT_TRUE(page.fromLayoutFile);
        EXPECT_EQ(page.items.size(), layout.items.size());
        for (const ParameterRef& ref : group->parameters)
        {
            const std::string id = ref.section + "." + ref.key;
            EXPECT_NE(ItemWithId(layout, id), nullptr) << id << " is missing";
        }
        for (const std::string& key : shipped.readouts)
        {
            EXPECT_NE(
                std::find(kStageMetricReadoutKeys.begin(), kStageMetricReadoutKeys.end(), key),
                kStageMetricReadoutKeys.end())
                << key << " is no metric the page fills";
            const DesignerItem* readout = ItemWithId(layout, key);
            ASSERT_NE(readout, nullptr) << key << " is missing";
            EXPECT_EQ(readout->kind, ControlKind::ValueReadout) << key;
        }
        if (shipped.light != nullptr)
        {
            const DesignerItem* light = ItemWithId(layout, shipped.light);
            ASSERT_NE(light, nullptr) << shipped.light << " is missing";
            EXPECT_EQ(light->kind, ControlKind::PanelLight);
        }

        // Cells of their own: no item reaches into another's.
        std::set<std::pair<int, int>> taken;
        for (const DesignerItem& item : layout.items)
        {
            EXPECT_GE(std::min(item.gridX, item.gridY), 0) << item.parameterId;
            for (int x = item.gridX; x < item.gridX + item.spanX; ++x)
            {
                for (int y = item.gridY; y < item.gridY + item.spanY; ++y)
                {
                    EXPECT_TRUE(taken.emplace(x, y).second)
                        << item.parameterId << " overlaps at " << x << "," << y;
                }
            }
        }
    }
}

} // namespace
