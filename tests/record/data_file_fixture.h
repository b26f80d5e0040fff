#pragma once
// What the tests of the data file share: companies whose figures are exact as
// Real6, and a fresh directory for each test.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <string_view>

#include "record/company_record.h"
#include "support/temp_dir.h"

// Every figure exact as a Real6, so that a round trip compares equal.
inline CompanyRecord Company(std::string_view name, double price) {
  CompanyRecord record;
  record.CompanyName = name;
  record.TickerSymbol = "ACM";
  record.DataDate = "12/31/89";
  record.StockPrice = price;
  record.Dividend = 0.5;
  record.NetIncome = -2.5;
  record.TotalAssets = 1000;
  record.PreferredStockObligation = 100;
  return record;
}

inline const CompanyRecord First = Company("Acme Anvils", 12.75);
inline const CompanyRecord Second = Company("Bolt Brothers", 100);
inline const CompanyRecord Previous = Company("Held Before", 1);

inline mode_t PermissionBits(const std::string& name) {
  struct stat info {};
  EXPECT_EQ(::stat(name.c_str(), &info), 0) << name;
  return info.st_mode & 07777;
}

struct DataFileTest : testing::Test {
  CompanyRecord company;  // the one a save is given, or a read fills
  TempDir dir;
};
