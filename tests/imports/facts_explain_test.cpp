/*
 * Checks, to the character, the table that ExplainYears writes about where each figure of a fiscal
 * year came from. Company facts in JSON go through the reader into a FactsRead, ExplainYears
 * prints its Years to a string stream, and the tests look at that string. A small hand-made file
 * has its whole table compared, while a real filing has single passages looked up in it. The read
 * must succeed first, because the years are taken from its result.
 */
#include "imports/facts_explain.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "facts_file.h"
#include "imports/price_history.h"
#include "problem_lines.h"

// Every figure of a year with where it came from, a figure of parts with
// each part, a sum with each of its facts.
TEST(FactsExplainTest, ExplainsEveryFigureOfEveryYear) {
  // LongTermDebt comes from a later 10-K/A and holds the 5.5 of LongTermDebtCurrent, so the part
  // due later is 50.5 - 5.5 = 45. The assets are odd and above 2^40 = 1099511627776: the record
  // gives the even neighbour 1234567890124, and the row must then show the filed number as well.
  FactsRead read =
      Read(FactsFile({Year2023,
                      {"LongTermDebt", "", "2023-12-31", 50.5, "USD", "10-K/A", "2024-05-02", "0000000001-24-000009"},
                      {"LongTermDebtCurrent", "", "2023-12-31", 5.5},
                      {"Assets", "", "2023-12-31", 1234567890123}}));
  ASSERT_TRUE(read.Ok()) << Line(read.Error);
  // The price is no fact of the file, so it has to be set before ExplainYears runs. Its source
  // text lands in the tag column, and form, filed and accn stay dashes.
  SetPrice(read.Years[0], 12.5, "--price");
  std::ostringstream out;
  ExplainYears(out, read.Years);
  // Follows the value 0 in the row of a figure that was not found; these columns are what tells it
  // from a filed 0.
  const std::string n = "  -       -           -                     no tag of the chain\n";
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
          "sum of its parts below\n"
          "            due within a year                            5.5  10-K    2024-02-20  0000000001-24-000001  "
          "LongTermDebtCurrent\n"
          "            due later                                     45  -       -           -                     the "
          "sum of the facts below\n"
          "                                                        50.5  10-K/A  2024-05-02  0000000001-24-000009  "
          "LongTermDebt\n"
          "                                                         5.5  10-K    2024-02-20  0000000001-24-000001  "
          "minus LongTermDebtCurrent\n"
          "12/31/23  income_before_interest_and_taxes                 0" +
          n + "12/31/23  interest_expense                                 0" + n +
          "12/31/23  preferred_stock_obligation                       0" + n);
}

// Snowflake's convertible senior notes are its debt of fiscal 2025, due
// later; nothing is due within a year, and the explanation says that no tag
// of that part's chain was found, not that the file lacks the debt.
TEST(FactsExplainTest, NamesEachPartOfADebtAndTheTagItCameFrom) {
  const FactsRead read = ReadFacts("snow_facts.json", ContentSource(Fixture("snow_facts.json")));
  ASSERT_TRUE(read.Ok()) << Line(read.Error);
  std::ostringstream out;
  ExplainYears(out, read.Years);
  const std::string text = out.str();
  // A part read from one fact shows its filing in its own row, whereas a part that is a sum, as in
  // the test above, gets a row below it for each fact.
  const std::string fiscal2025 =
      "1/31/25   total_debt                              2271529000  -       -           -                     the sum "
      "of "
      "its parts below\n"
      "            due within a year                              0  -       -           -                     no tag "
      "of "
      "the chain\n"
      "            due later                             2271529000  10-K    2025-03-21  0001640147-25-000052  "
      "ConvertibleDebtNoncurrent\n";
  EXPECT_NE(text.find(fiscal2025), std::string::npos) << text;
  // Neither part has a fact in this year, yet the total is still explained as a sum, 0 + 0, and
  // the part rows say that nothing was found.
  EXPECT_NE(text.find("1/31/21   total_debt                                       0  -       -           -           "
                      "          the sum of its parts below\n"
                      "            due within a year                              0  -       -           -           "
                      "          no tag of the chain\n"
                      "            due later                                      0  -       -           -           "
                      "          no tag of the chain\n"),
            std::string::npos);
  EXPECT_EQ(text.find("not in the file"), std::string::npos);
}
