// --import-facts: a company's fiscal years (and with --ttm the trailing
// twelve months) from its SEC company facts file, priced by --price or a
// price history, saved as the ticker's data file in the current directory;
// or, with --explain, where each figure came from.

#include <algorithm>
#include <sstream>
#include <string>

#include "analysis/report_figures.h"
#include "cli/command_input.h"
#include "cli/commands.h"
#include "cli/import_facts_parts.h"
#include "cli/interruption.h"
#include "cli/period_changes.h"
#include "imports/facts_explain.h"
#include "imports/facts_import.h"
#include "imports/import_batch.h"
#include "imports/price_history.h"
#include "imports/ticker_rows.h"
#include "platform/cp437.h"
#include "record/batch_save.h"
#include "record/record_exchange.h"

namespace {

// The report's figures a price enters: those that change with it on a
// record of ones.
std::string PricedFigures() {
  CompanyRecord ones;
  for (double* figure : Figures(ones)) *figure = 1;
  CompanyRecord twice = ones;
  twice.StockPrice = 2;
  std::string keys;
  for (const ReportFigure& figure : ReportFigures)
    if (figure.Value(ones, Rule::Export) != figure.Value(twice, Rule::Export))
      keys += (keys.empty() ? "" : ", ") + std::string(figure.Key);
  return keys;
}

// Where the prices of the periods were to come from.
enum class Priced { Not, ByPrice, ByHistory };

// What was read and saved, a line for each period and one for the file;
// the periods still without a price are named, and what would give one.
void TellImported(CommandStreams& io, const std::vector<FiscalYear>& years, const SavedFile& file, SaveMode mode,
                  Priced priced, std::string_view history) {
  std::string unpriced;
  std::size_t unpricedCount = 0;
  for (const FiscalYear& year : years) {
    const std::string date = Cp437TextToUtf8(year.Record.DataDate.View());
    std::string line = date + (year.Trailing ? " (trailing twelve months)" : "") + ": " +
                       std::to_string(FigureCount - year.Missing.size()) + " of " + std::to_string(FigureCount) +
                       " figures";
    for (std::size_t i = 0; i < year.Missing.size(); ++i)
      line += (i == 0 ? "; none for " : ", ") + std::string(RecordColumns[4 + year.Missing[i]].Key);
    if (std::find(year.Missing.begin(), year.Missing.end(), FigureIndex(&CompanyRecord::StockPrice)) !=
        year.Missing.end()) {
      unpriced += (unpriced.empty() ? "" : ", ") + date;
      ++unpricedCount;
    }
    io.Tell({.What = line});
  }
  if (unpricedCount > 0) {
    const std::string their = unpricedCount == 1 ? "its end" : "their ends";
    const std::string them = unpricedCount == 1 ? "it: " : "them: ";
    switch (priced) {
      case Priced::Not:
        io.Tell({.What = "without a stock price these stay 0: " + PricedFigures() + "; --price or --prices gives it"});
        break;
      case Priced::ByPrice:
        io.Tell({.What = "no stock price for " + unpriced +
                         ": --price gives the latest period's alone; these stay 0 for " + them + PricedFigures()});
        break;
      case Priced::ByHistory:
        io.Tell({.What = "no stock price for " + unpriced + ": " + PrintableUtf8(history) +
                         " has no close on or up to " + std::to_string(MaxPriceAgeDays) + " days before " + their +
                         "; these stay 0 for " + them + PricedFigures()});
        break;
    }
  }
  const std::string periods = std::to_string(years.size()) + (years.size() == 1 ? " period" : " periods");
  TellPeriodChanges(io, file);
  io.Tell({.Where = file.Name,
           .What = !file.Replaced          ? "created with " + periods
                   : mode == SaveMode::Add ? ChangeCounts(file, years.size())
                                           : "replaced by " + periods});
}

// What --add would do to the ticker's data file, which --explain leaves as it is.
int ExplainAdding(CommandStreams& io, const std::string& source, const std::vector<FiscalYear>& years,
                  const std::string& ticker) {
  CheckedRows rows = FiscalYearRows(years, ticker);
  std::vector<CompanyRecord> periods;
  for (const ImportedRow& row : rows.Rows) periods.push_back(row.Record);
  const ImportBatch batch = CheckImportRows(source, std::move(rows), SaveMode::Add);
  if (batch.Ended != BatchEnd::Saved) {
    TellProblems(io, batch);
    return 1;
  }
  const SavedFile& file = batch.Files.Saved.front();
  if (!file.Replaced)
    io.Tell({.Where = file.Name,
             .What = "would be created with " + std::to_string(periods.size()) +
                     (periods.size() == 1 ? " period" : " periods")});
  TellPeriodChangesExplained(io, file, periods);
  return 0;
}

}  // namespace

int Refuse(CommandStreams& io, const CommandInput& input, const Problem& problem) {
  if (!input.TellReadError()) io.Tell(problem);
  return 1;
}

void TellSkippedCloses(CommandStreams& io, const std::string& source, std::size_t skipped) {
  if (skipped > 0)
    io.Tell({.Where = source,
             .What = std::to_string(skipped) + (skipped == 1 ? " row" : " rows") +
                     " without a close (empty or null) skipped"});
}

int ExplainFacts(CommandStreams& io, SaveMode mode, const std::string& source, const std::vector<FiscalYear>& years,
                 const std::string& ticker) {
  ExplainYears(io.Out(), years);
  if (io.Send(/*whole=*/true) != Delivery::Done) return 1;
  return mode == SaveMode::Add ? ExplainAdding(io, source, years, ticker) : 0;
}

// Everything is read and checked before the data file is written, so that a
// bad input leaves the directory as it was.
int RunImportFacts(const CommandLine& command, CommandStreams& io) {
  const InterruptionHandlers handlers;
  CommandInput facts(command.Files.front(), io);
  if (!facts.IsOpen()) return 1;
  const std::optional<std::string> ticker = StoredTicker(command.Ticker);
  if (!ticker) {
    io.Tell({.Kind = Failure::Refused,
             .Where = facts.Source(),
             .What = command.Ticker.empty() ? "no --ticker=T: the ticker names the company's data file"
                                            : "--ticker: \"" + PrintableUtf8(command.Ticker) +
                                                  "\" is not a ticker (1 to " + std::to_string(MaxTickerLength) +
                                                  " letters, digits, '.' or '-', the first a letter or digit)"});
    return 1;
  }
  FactsRead read = ReadFacts(facts.Source(), facts.Bytes(), {.Trailing = command.Trailing});
  EndIfInterruptedBeforeWriting(io);
  if (!read.Ok()) return Refuse(io, facts, read.Error);
  if (!read.NoTrailing.empty())
    io.Tell({.Where = facts.Source(), .What = "--ttm: " + read.NoTrailing + ", so no trailing year"});
  Priced priced = Priced::Not;
  std::string historySource;
  if (!command.PricesFile.empty()) {
    CommandInput history(command.PricesFile, io);
    if (!history.IsOpen()) return 1;
    // A long file of many tickers gives the company the rows of its own.
    const PriceHistory prices = ReadPrices(history.Source(), history.Bytes(), *ticker);
    EndIfInterruptedBeforeWriting(io);
    if (!prices.Ok()) return Refuse(io, history, prices.Error);
    TellSkippedCloses(io, history.Source(), prices.Skipped);
    SetPrices(read.Years, prices, history.Source());
    priced = Priced::ByHistory;
    historySource = history.Source();
  } else if (command.Price) {
    SetPrice(read.Years.back(), *command.Price, "--price");
    priced = Priced::ByPrice;
  }

  if (command.Explain) return ExplainFacts(io, command.Saving, facts.Source(), read.Years, *ticker);
  const SaveMode mode = command.Saving;
  const ImportBatch batch = ImportRows(facts.Source(), FiscalYearRows(read.Years, *ticker), mode, Interruption());
  TellProblems(io, batch);
  if (batch.Ended == BatchEnd::Refused) return 1;
  if (*Interruption() != 0) EndInterrupted();
  if (batch.Ended != BatchEnd::Saved) return 1;
  TellImported(io, read.Years, batch.Files.Saved.front(), mode, priced, historySource);
  return 0;
}
