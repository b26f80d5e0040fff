/*
 * Lays a company record out as one row of cells, driven by a single table of columns. The table
 * gives RowWriter its keys and then steers Add through the same columns in the same order, so
 * header and cells cannot drift apart. A caller constructs the writer, calls Add for each record
 * and ends with Finish.
 */
#include "record/record_exchange.h"

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "record/exported_text.h"

using Kind = RecordColumn::Kind;

// The order here is the order of the output. Field means something different for each Kind, so an
// entry's Kind and Field must change together.
const std::array<RecordColumn, 4 + FigureCount> RecordColumns = {{
    {"file", Kind::File, 0, 0},
    {"name", Kind::Text, 0, 25},
    {"ticker", Kind::Text, 1, 5},
    {"date", Kind::Text, 2, 8},
    {"stock_price", Kind::Number, 0, 0},
    {"dividend", Kind::Number, 1, 0},
    {"shares_outstanding", Kind::Number, 2, 0},
    {"gross_income", Kind::Number, 3, 0},
    {"net_income", Kind::Number, 4, 0},
    {"total_assets", Kind::Number, 5, 0},
    {"current_assets", Kind::Number, 6, 0},
    {"current_liabilities", Kind::Number, 7, 0},
    {"stockholder_equity", Kind::Number, 8, 0},
    {"fixed_assets", Kind::Number, 9, 0},
    {"accounts_receivable", Kind::Number, 10, 0},
    {"inventory", Kind::Number, 11, 0},
    {"total_debt", Kind::Number, 12, 0},
    {"income_before_interest_and_taxes", Kind::Number, 13, 0},
    {"interest_expense", Kind::Number, 14, 0},
    {"preferred_stock_obligation", Kind::Number, 15, 0},
}};

// Meant for Text columns only: Field is not checked against Kind, so a Number column with Field 5
// would yield the date.
std::string_view ColumnText(const CompanyRecord& record, const RecordColumn& column) {
  switch (column.Field) {
    case 0:
      return record.CompanyName.View();
    case 1:
      return record.TickerSymbol.View();
    default:
      return record.DataDate.View();
  }
}

void SetColumnText(CompanyRecord& record, const RecordColumn& column, std::string_view codes) {
  switch (column.Field) {
    case 0:
      record.CompanyName = codes;
      break;
    case 1:
      record.TickerSymbol = codes;
      break;
    default:
      record.DataDate = codes;
  }
}

namespace {

// The views point at string literals, so they stay valid for as long as the writer keeps them.
std::vector<std::string_view> Keys() {
  std::vector<std::string_view> keys;
  for (const RecordColumn& column : RecordColumns) keys.push_back(column.Key);
  return keys;
}

}  // namespace

RecordWriter::RecordWriter(std::ostream& out, OutputFormat format) : rows_(out, format, Keys()) {}

void RecordWriter::Add(std::string_view file, const CompanyRecord& record) {
  for (const RecordColumn& column : RecordColumns) {
    // Each kind writes exactly one cell, which keeps the count that EndRow asserts.
    switch (column.Is) {
      case Kind::File:
        rows_.Text(PrintableUtf8(file));
        break;
      case Kind::Text:
        rows_.Text(Cp437TextToUtf8(ColumnText(record, column)));
        break;
      case Kind::Number:
        rows_.Number(ShortestReal6(*Figures(record)[column.Field]));
        break;
    }
  }
  rows_.EndRow();
}

// Needed after zero records too, since the constructor has already written JSON's opening bracket.
void RecordWriter::Finish() { rows_.Finish(); }
