/*
 * Checks lookups in the built-in resource data: LoadString by id, where a miss returns false and
 * leaves the string empty; raw resource bytes by type and name; and LoadIconW with a null module,
 * which gives one unchanging handle per icon id that IconResourceId maps back, refusing string
 * names and non-icon resources.
 */
#include "platform/mfc/cstring.h"
#include "platform/win32/backend_bridge.h"
#include "platform/win32/resource_data.h"
#include "platform/win32/window_api.h"

#include <gtest/gtest.h>

TEST(ResourceDataTest, StringTableLooksUpByIdAndMissesCleanly)
{
    CString text;
    EXPECT_TRUE(text.LoadString(57345));
    EXPECT_EQ(text, CString(L"Ready"));
    EXPECT_FALSE(text.LoadString(32776)) << "this id has no string";
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(brvl::win32::FindStringResource(100).value_or(L""),
              L"OLE initialization failed.  Make sure that the OLE libraries are the correct "
              L"version.");

    const auto table = brvl::win32::FindResourceData("string", "table");
    ASSERT_TRUE(table.has_value());
    // Reads one past size(), so the returned data is expected to end with a zero byte.
    EXPECT_EQ(table->data()[table->size()], '\0');
    EXPECT_FALSE(brvl::win32::FindResourceData("menu", 999999u).has_value());
}

TEST(ResourceDataTest, IconsAreTheIconResourcesAndStayTheSameHandle)
{
    const HICON icon = ::LoadIconW(nullptr, MAKEINTRESOURCEW(128));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(::LoadIconW(nullptr, MAKEINTRESOURCEW(128)), icon);
    EXPECT_EQ(brvl::win32::IconResourceId(icon), 128u);
    EXPECT_EQ(::LoadIconW(nullptr, MAKEINTRESOURCEW(331)), nullptr) << "a PNG is not an icon";
    EXPECT_EQ(::LoadIconW(nullptr, MAKEINTRESOURCEW(0)), nullptr);
    EXPECT_EQ(::LoadIconW(nullptr, L"128"), nullptr) << "icons are named by id only";
    EXPECT_EQ(brvl::win32::IconResourceId(nullptr), 0u);
}
