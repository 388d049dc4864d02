#pragma once

// Names for the cases of a test suite over add-on ids: the id is already a
// valid name, and reads better in a failure than a case's index.

#include <gtest/gtest.h>

#include <string>

inline std::string IdName(const ::testing::TestParamInfo<const char*>& info)
{
    return info.param;
}
