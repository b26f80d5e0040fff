#pragma once
// The worked example company whose ratios are known by hand: price 50,
// dividend 2, ten shares, sales 200, net income 25 and so on.

#include "company/company_record.h"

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
