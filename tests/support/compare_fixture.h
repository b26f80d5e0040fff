#pragma once
// The directory Compare Companies is tested on, in unit tests and in the
// terminal alike, and what its list and the trend of its five-period company
// show, row by row.

#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/worked_example.h"

namespace CompareFixture {

// Where the columns stand on the screen: each figure right-aligned and
// followed by the cell its sort mark takes.
struct Place {
  int First, Width;
};
constexpr Place FileCells{2, 11}, NameCells{14, 15};
constexpr Place FigureCells[] = {{30, 6}, {37, 6}, {44, 6}, {51, 6}, {58, 6}, {65, 7}, {73, 6}};
constexpr int TitlesRow = 2, FirstRow = 3, BarCells = 27;

// A company's row as the screen shows it, columns 2 to 79.
inline std::string Row(const std::string& file, const std::string& name, const std::vector<std::string>& figures = {}) {
  std::string row(78, ' ');
  row.replace(FileCells.First - 2, file.size(), file);
  row.replace(NameCells.First - 2, name.size(), name);
  for (std::size_t i = 0; i < figures.size(); ++i) {
    const Place& p = FigureCells[i];
    row.replace(std::size_t(p.First - 2 + p.Width) - figures[i].size(), figures[i].size(), figures[i]);
  }
  return row;
}

inline CompanyRecord Named(const char* name, CompanyRecord r = WorkedRecord()) {
  r.CompanyName = name;
  return r;
}

// In dir, ACME: the five worked years; BANK: no current liabilities, so no
// current ratio; LOSS: a loss, so a P/E of no meaning, and a name too long
// for its column; BROKEN: damaged; zeta: a price too wide for two
// decimals, and a negative equity under its book value.
inline void WriteFixture(const std::string& dir = ".") {
  const std::vector<CompanyRecord> years = WorkedYears();
  Bytes acme;
  for (const CompanyRecord& year : years) {
    const Bytes one = Encoded({year});
    acme.insert(acme.end(), one.begin(), one.end());
  }
  WriteBytes(dir + "/ACME.KV", acme);
  CompanyRecord bank = Named("First Bank");
  bank.CurrentLiabilities = 0;
  WriteBytes(dir + "/BANK.KV", Encoded({bank}));
  CompanyRecord loss = Named("Loss Making Corporation");
  loss.NetIncome = -25;
  WriteBytes(dir + "/LOSS.KV", Encoded({loss}));
  WriteBytes(dir + "/BROKEN.KV", Bytes(7, 'x'));
  CompanyRecord zeta = Named("Zeta Holdings");
  zeta.StockPrice = 5000;
  zeta.StockholderEquity = -100;
  WriteBytes(dir + "/zeta.kv", Encoded({zeta}));
}

inline const std::string AcmeRow =
    Row("ACME.KV", "Acme Widgets", {"50.00", "20.00", "4.00", "5.00", "25.00", "2.00", "150.00"});
inline const std::string BankRow =
    Row("BANK.KV", "First Bank", {"50.00", "20.00", "4.00", "5.00", "25.00", "-", "150.00"});
inline const std::string LossRow =
    Row("LOSS.KV", "Loss Making Co~", {"50.00", "n/m", "4.00", "5.00", "-25.00", "2.00", "150.00"});
inline const std::string BrokenRow = Row("BROKEN.KV", "bad file");
inline const std::string ZetaRow =
    Row("zeta.kv", "Zeta Holdings", {"5000.0", "2000.0", "0.04", "n/m", "-25.00", "2.00", "-150.0"});

// The row of titles with the sort mark at markColumn.
inline std::string TitlesWithMark(int markColumn, const char* mark) {
  std::string titles = Row("File", "Name", {"Price", "P/E", "Yield%", "P/BV", "ROE%", "Current", "D/E%"});
  const std::string utf8 = mark;
  titles.replace(std::size_t(markColumn - 2), 1, utf8);
  return titles;
}

// What each figure row of ACME's trend shows, from screen column 1: the
// label, the four latest periods, change, CAGR and the sparkline of all five
// (ASCII levels " .:-=+*#", '?' for a period without a value). By hand: the price goes
// 10 to 50, +25% on the year before and five times in four years, 49.53% a
// year; the earnings per share -1, 0, 2.5, 0, 2.5, so whatever divides by
// them has no value in two years, and what grows does so from 12/31/21, its
// first positive period, over the two years named: P/E 12 to 20 is 29.12% a
// year, one decimal less in the cells four periods and the trend leave.
inline const std::vector<std::string> WorkedYearsTrendRows = {
    " Price        20.00     30.00     40.00     50.00   +25.00%      +49.53%   :=+#",
    " P/E              -     12.00         -     20.00         -  +29.1% (2y)   ?+?#",
    " Dividend      2.00      2.00      2.00      2.00     0.00%        0.00%  -----",
    " P/S           1.00      1.50      2.00      2.50   +25.00%      +49.53%   :=+#",
    " Yield%       10.00      6.67      5.00      4.00   -20.00%      -33.13%  #-.  ",
    " P/D          10.00     15.00     20.00     25.00   +25.00%      +49.53%   :=+#",
    " EYield%       0.00      8.33      0.00      5.00         -  -22.6% (2y)   =#=*",
    " P/BV          2.00      3.00      4.00      5.00   +25.00%      +49.53%   :=+#",
    " EPS           0.00      2.50      0.00      2.50         -   0.00% (2y)   :#:#",
    " Payout%          -     80.00         -     80.00         -   0.00% (2y)   ?#?#",
    " BV/Sh        10.00     10.00     10.00     10.00     0.00%        0.00%  -----",
    " Sales/Sh     20.00     20.00     20.00     20.00     0.00%        0.00%  -----",
    " Margin%       0.00     12.50      0.00     12.50         -   0.00% (2y)   :#:#",
    " ROI%          0.00      6.25      0.00      6.25         -   0.00% (2y)   :#:#",
    " Current       2.00      2.00      2.00      2.00     0.00%        0.00%  -----",
    " ROE%          0.00     25.00      0.00     25.00         -   0.00% (2y)   :#:#",
    " Quick         1.33      1.33      1.33      1.33     0.00%        0.00%  -----",
    " Collect      54.00     54.00     54.00     54.00     0.00%        0.00%  -----",
    " FA Turn       1.25      1.25      1.25      1.25     0.00%        0.00%  -----",
    " TA Turn       0.50      0.50      0.50      0.50     0.00%        0.00%  -----",
    " Mkt $M        0.00      0.00      0.00      0.00   +25.00%      +49.53%   :-+#",
    " Reinv%      -20.00      5.00    -20.00      5.00  +125.00%   0.00% (2y)   :#:#",
    " Inv Turn      5.00      5.00      5.00      5.00     0.00%        0.00%  -----",
    " Int Cov       5.00      5.00      5.00      5.00     0.00%        0.00%  -----",
    " Debt/TA%     37.50     37.50     37.50     37.50     0.00%        0.00%  -----",
    " D/E%        150.00    150.00    150.00    150.00     0.00%        0.00%  -----",
};

}  // namespace CompareFixture
