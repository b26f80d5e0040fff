#include "imports/ticker_rows.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "facts_file.h"
#include "imports/price_history.h"
#include "problem_lines.h"

TEST(TickerRowsTest, TakesATickerOfOneToEightLettersDigitsDotsAndDashes) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"snow", "SNOW"},
      {"brk.b", "BRK.B"},
      {"BF-B", "BF-B"},
      {"7203", "7203"},
      {"A", "A"},
      {"splp-pa", "SPLP-PA"},
      {"ABCDEFGH", "ABCDEFGH"},
      {"", std::nullopt},
      {"ABCDEFGHI", std::nullopt},
      {"-A", std::nullopt},
      {".A", std::nullopt},
      {"A/B", std::nullopt},
      {"A B", std::nullopt},
      {"\xC3\xA9", std::nullopt},
  };
  for (const auto& [text, want] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(StoredTicker(text), want);
  }
}

// The data file is named by the whole ticker; the record's Ticker Symbol
// holds five characters, and keeps what they hold of it.
TEST(TickerRowsTest, GivesTheYearsAsTheRowsOfTheTickersFile) {
  const FactsRead read = Read(FactsFile({{"NetIncomeLoss", "2022-01-01", "2022-12-31", 6}, Year2023}));
  ASSERT_TRUE(read.Ok()) << Line(read.Error);
  const std::pair<const char*, const char*> tickers[] = {{"BRK.B", "BRK.B"}, {"SPLP-PA", "SPLP-"}};
  for (const auto& [ticker, stored] : tickers) {
    SCOPED_TRACE(ticker);
    const std::vector<ImportedRow> rows = FiscalYearRows(read.Years, ticker).Rows;
    ASSERT_EQ(rows.size(), 2u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].Name, std::string(ticker) + ".KV");
      EXPECT_FALSE(rows[i].WholeName);
      EXPECT_EQ(rows[i].Line, 0);
      EXPECT_EQ(rows[i].Record.TickerSymbol.View(), stored);
      EXPECT_EQ(rows[i].Record.DataDate, read.Years[i].Record.DataDate);
      EXPECT_EQ(rows[i].Record.NetIncome, read.Years[i].Record.NetIncome);
    }
  }
}

// A row gives the figures its year has a value for, and the price where one
// was set: --add keeps the stored value of each of the others.
TEST(TickerRowsTest, ARowGivesOnlyTheFiguresItsYearHasAValueFor) {
  FactsRead read = Read(FactsFile({{"NetIncomeLoss", "2022-01-01", "2022-12-31", 6}, Year2023}));
  ASSERT_TRUE(read.Ok()) << Line(read.Error);
  SetPrice(read.Years.back(), 200, "--price");
  const std::vector<ImportedRow> rows = FiscalYearRows(read.Years, "ACME").Rows;
  ASSERT_EQ(rows.size(), 2u);
  RecordFields given;
  given.set(FigureIndex(&CompanyRecord::NetIncome)).set(NameField).set(TickerField);
  EXPECT_EQ(rows[0].Given, given);
  given.set(FigureIndex(&CompanyRecord::StockPrice));
  EXPECT_EQ(rows[1].Given, given);
}
