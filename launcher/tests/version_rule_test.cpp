#include <gtest/gtest.h>

#include "version_rule.h"

namespace voran {
namespace {

TEST(VersionRule, AcceptsOnlyThreeGroupsOfOneToNineDigits) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"0.0.1", true},          {"01.2.3", true},       {"999999999.0.123456789", true},
      {"1.2", false},           {"1.2.3.4", false},     {"1..2", false},
      {"1.2.3 ", false},        {" 1.2.3", false},      {"1.2.a", false},
      {"1000000000.0.0", false}, {"", false},           {"+1.2.3", false},
      {"1.2.-3", false},        {"١.2.3", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_version(c.text), c.valid) << c.text;
}

TEST(VersionRule, ComparesNumericallyGroupByGroup) {
  auto v = [](const char* text) { return *parse_version(text); };
  EXPECT_EQ(v("01.2.3"), v("1.2.3"));
  EXPECT_LT(v("0.0.9"), v("0.0.10"));
  EXPECT_LT(v("0.9.9"), v("1.0.0"));
  EXPECT_GT(v("2.0.0"), v("1.999999999.999999999"));
  EXPECT_LT(v("1.2.3"), v("1.3.0"));
}

}  // namespace
}  // namespace voran
