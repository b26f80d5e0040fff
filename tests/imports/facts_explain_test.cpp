#include "imports/facts_explain.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "facts_file.h"
#include "imports/price_history.h"
#include "problem_lines.h"

// Every figure of a year with where it came from, a sum with each of its facts.
TEST(FactsExplainTest, ExplainsEveryFigureOfEveryYear) {
  FactsRead read = Read(FactsFile(
      {Year2023,
       {"LongTermDebtNoncurrent", "", "2023-12-31", 45, "USD", "10-K/A", "2024-05-02", "0000000001-24-000009"},
       {"LongTermDebtCurrent", "", "2023-12-31", 5.5},
       {"Assets", "", "2023-12-31", 1234567890123}}));
  ASSERT_TRUE(read.Ok()) << Line(read.Error);
  SetPrice(read.Years[0], 12.5, "--price");
  std::ostringstream out;
  ExplainYears(out, read.Years);
  const std::string n = "  -       -           -                     not in the file\n";
  EXPECT_EQ(
      out.str(),
      "date      figure                                       value  form    filed       accn                  tag\n"
      "12/31/23  stock_price                                   12.5  -       -           -                     "
      "--price\n"
      "12/31/23  dividend                                         0" +
          n + "12/31/23  shares_outstanding                               0" + n +
          "12/31/23  gross_income                                     0" + n +
          "12/31/23  net_income                                       7  10-K    2024-02-20  0000000001-24-000001  "
          "NetIncomeLoss\n"
          "12/31/23  total_assets                         1234567890124  10-K    2024-02-20  0000000001-24-000001  "
          "Assets (filed as 1234567890123)\n"
          "12/31/23  current_assets                                   0" +
          n + "12/31/23  current_liabilities                              0" + n +
          "12/31/23  stockholder_equity                               0" + n +
          "12/31/23  fixed_assets                                     0" + n +
          "12/31/23  accounts_receivable                              0" + n +
          "12/31/23  inventory                                        0" + n +
          "12/31/23  total_debt                                    50.5  -       -           -                     the "
          "sum of the facts below\n"
          "                                                          45  10-K/A  2024-05-02  0000000001-24-000009  "
          "LongTermDebtNoncurrent\n"
          "                                                         5.5  10-K    2024-02-20  0000000001-24-000001  "
          "LongTermDebtCurrent\n"
          "12/31/23  income_before_interest_and_taxes                 0" +
          n + "12/31/23  interest_expense                                 0" + n +
          "12/31/23  preferred_stock_obligation                       0" + n);
}
