#include "analysis/compact_money.h"

#include <gtest/gtest.h>

#include <utility>

// Two decimals of the unit that keeps the value below 1000, rounded halves
// away from zero, the rounding deciding the unit.
TEST(CompactMoneyTest, ShowsTwoDecimalsOfTheUnitThatKeepsTheValueBelowAThousand) {
  const std::pair<double, const char*> cases[] = {
      {3626396000, "3.63B"},  {-1285640000, "-1.29B"}, {922805000, "922.81M"}, {2759000, "2.76M"}, {12345, "12.35K"},
      {-12345, "-12.35K"},    {999, "999.00"},         {0.5, "0.50"},          {0, "0.00"},        {-0.001, "0.00"},
      {999994999, "999.99M"}, {999995000, "1.00B"},    {999995, "1.00M"},      {1000, "1.00K"},    {1.5e13, "15.00T"},
      {2.5e15, "2500.00T"},   {-4.2e12, "-4.20T"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(CompactMoney(value), text) << value;
}
