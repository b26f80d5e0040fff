/*
 * Accepts or refuses a text as a ticker, and turns a company's fiscal years into import rows that
 * share one file name made from that ticker.
 */
#include "imports/ticker_rows.h"

#include "platform/text.h"
#include "record/data_file_name.h"

std::optional<std::string> StoredTicker(std::string_view text) {
  const auto alnum = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  // The emptiness test comes first because front() needs a character; "-A" fails here, while
  // "brk.b" passes and becomes "BRK.B".
  if (text.empty() || text.size() > MaxTickerLength || !alnum(text.front())) return std::nullopt;
  for (char c : text)
    if (!alnum(c) && c != '.' && c != '-') return std::nullopt;
  return UpperCased(text);
}

CheckedRows FiscalYearRows(std::span<const FiscalYear> years, std::string_view ticker) {
  CheckedRows rows;
  for (const FiscalYear& year : years) {
    ImportedRow& row = rows.Rows.emplace_back(
        ImportedRow{.Name = DataFileName(ticker), .WholeName = false, .Record = year.Record, .Line = 0});
    row.Record.TickerSymbol = ticker;
    // What the facts hold no value for is no value: --add keeps the stored one.
    for (const std::size_t missing : year.Missing) row.Given.reset(missing);
    // Set apart from the Missing bits: an empty company name counts as not given.
    row.Given[NameField] = !year.Record.CompanyName.Empty();
  }
  return rows;
}
