#pragma once
// One company's texts and sixteen figures, and their 137-byte form in the data
// file, written and read byte by byte at fixed offsets. Pure; no state.

#include <array>
#include <bitset>
#include <cstdint>
#include <span>

#include "platform/counted_string.h"

struct CompanyRecord {
  CountedString<25> CompanyName;
  CountedString<5> TickerSymbol;
  CountedString<8> DataDate;
  double StockPrice = 0;
  double Dividend = 0;
  double SharesOutstanding = 0;
  double GrossIncome = 0;
  double NetIncome = 0;
  double TotalAssets = 0;
  double CurrentAssets = 0;
  double CurrentLiabilities = 0;
  double StockholderEquity = 0;
  double FixedAssets = 0;
  double AccountsReceivable = 0;
  double Inventory = 0;
  double TotalDebt = 0;
  double IncomeBeforeInterestAndTaxes = 0;
  double InterestExpense = 0;
  double PreferredStockObligation = 0;

  friend bool operator==(const CompanyRecord&, const CompanyRecord&) = default;
};

constexpr std::size_t RecordSize = 137;
using RecordBytes = std::array<std::uint8_t, RecordSize>;

// The sixteen figures in record order, for code that treats them alike.
constexpr std::size_t FigureCount = 16;
std::array<double*, FigureCount> Figures(CompanyRecord& record);
std::array<const double*, FigureCount> Figures(const CompanyRecord& record);
// The index in Figures() of a figure named by its field.
std::size_t FigureIndex(double CompanyRecord::*field);

// Fields of a record, where a source gives some and not others: the
// sixteen figures by their index in Figures(), then the name and the
// ticker. The date names the period, so every source gives it.
constexpr std::size_t NameField = FigureCount, TickerField = FigureCount + 1;
using RecordFields = std::bitset<FigureCount + 2>;
inline RecordFields AllFields() { return RecordFields().set(); }

// stored, with each field of given and the date taken from update instead.
CompanyRecord Merged(const CompanyRecord& stored, const CompanyRecord& update, const RecordFields& given);
// The fields in which a and b differ, the date aside.
RecordFields ChangedFields(const CompanyRecord& a, const CompanyRecord& b);

// The bytes after a text's length are written as zeros and ignored when read.
RecordBytes EncodeRecord(const CompanyRecord& record);
CompanyRecord DecodeRecord(std::span<const std::uint8_t, RecordSize> bytes);
