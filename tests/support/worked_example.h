#pragma once
// The worked example company whose ratios are known by hand: price 50,
// dividend 2, ten shares, sales 200, net income 25 and so on; and five
// years of it.

#include <vector>

#include "record/company_record.h"

inline CompanyRecord WorkedRecord() {
  CompanyRecord r;
  r.CompanyName = "Acme Widgets";
  r.TickerSymbol = "ACME";
  r.DataDate = "12/31/89";
  r.StockPrice = 50;
  r.Dividend = 2;
  r.SharesOutstanding = 10;
  r.GrossIncome = 200;
  r.NetIncome = 25;
  r.TotalAssets = 400;
  r.CurrentAssets = 120;
  r.CurrentLiabilities = 60;
  r.StockholderEquity = 100;
  r.FixedAssets = 160;
  r.AccountsReceivable = 30;
  r.Inventory = 40;
  r.TotalDebt = 150;
  r.IncomeBeforeInterestAndTaxes = 50;
  r.InterestExpense = 10;
  r.PreferredStockObligation = 1;
  return r;
}

// Five years of the worked example, 12/31/19 to 12/31/23: the price rises
// from 10 to 50 by 10, and the net income is -10, 0, 25, 0, 25, so that the
// figures that divide by the earnings have no value in two of the years.
inline std::vector<CompanyRecord> WorkedYears() {
  const char* const dates[] = {"12/31/19", "12/31/20", "12/31/21", "12/31/22", "12/31/23"};
  const double netIncome[] = {-10, 0, 25, 0, 25};
  std::vector<CompanyRecord> periods;
  for (int i = 0; i < 5; ++i) {
    CompanyRecord r = WorkedRecord();
    r.DataDate = dates[i];
    r.StockPrice = 10.0 * (i + 1);
    r.NetIncome = netIncome[i];
    periods.push_back(r);
  }
  return periods;
}
