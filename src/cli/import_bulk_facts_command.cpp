// --import-facts --tickers: many companies' fiscal years from the SEC's bulk
// archive, directories or files of company facts, each to the data file of
// its ticker, all saved in one batch; or, with --explain and --ticker, where
// each figure of one of them came from.

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "cli/command_input.h"
#include "cli/command_output.h"
#include "cli/commands.h"
#include "cli/import_facts_parts.h"
#include "cli/interruption.h"
#include "cli/period_changes.h"
#include "cli/progress_line.h"
#include "imports/bulk_facts.h"
#include "imports/facts_sources.h"
#include "imports/import_batch.h"
#include "imports/ordered_pool.h"
#include "imports/ticker_files.h"
#include "platform/cp437.h"

namespace {

// How the summary says each reason a company was passed over, in Skip's order.
constexpr std::array<std::string_view, SkipCount> SkipTexts = {
    "empty", "without a ticker", "without us-gaap facts (IFRS)", "without a fiscal year", "damaged", "given twice",
};

std::string Counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The one line that ends an import: what was written, and who was passed over why.
std::string Summary(const ImportBatch& batch, std::size_t periods, std::optional<std::size_t> priced,
                    const BulkRead& read, std::size_t passedOver) {
  std::size_t replaced = 0;
  for (const SavedFile& file : batch.Files.Saved) replaced += file.Replaced;
  std::string line = Counted(batch.Files.Saved.size(), "data file", "data files") + " written";
  if (replaced > 0) line += " (" + std::to_string(replaced) + " of them replaced)";
  line += ", " + Counted(periods, "period", "periods");
  if (priced) line += " (" + std::to_string(*priced) + " priced)";
  if (read.NoTrailing > 0)
    line += "; " + Counted(read.NoTrailing, "company", "companies") +
            " without a trailing year (no quarterly report ends after the last fiscal year)";
  std::string skipped;
  for (std::size_t reason = 0; reason < SkipCount; ++reason)
    if (read.Skipped[reason] > 0)
      skipped +=
          (skipped.empty() ? "" : ", ") + std::to_string(read.Skipped[reason]) + " " + std::string(SkipTexts[reason]);
  if (!skipped.empty()) line += "; companies passed over: " + skipped;
  if (passedOver > 0) line += "; " + Counted(passedOver, "other file", "other files") + " not read";
  return line;
}

// --explain --ticker=T: the company that lists T, read from its member with
// every figure's origin, priced as the import prices it.
int ExplainCompany(CommandStreams& io, const CommandLine& command, const FactsSources& sources,
                   const TickerIndex& tickers, const std::string& tickersSource, std::optional<CommandInput>& prices) {
  const std::optional<std::uint64_t> cik = tickers.CompanyListing(command.Ticker);
  if (!cik) {
    io.Tell({.Kind = Failure::NotFound,
             .Where = tickersSource,
             .What = "no company lists the ticker \"" + PrintableUtf8(command.Ticker) + "\""});
    return 1;
  }
  const FactsMember* found = nullptr;
  for (const FactsMember& member : sources.Members()) {
    std::optional<std::uint64_t> of = member.Cik;
    if (!of) {
      const std::unique_ptr<MemberReading> head = sources.Open(member, Interruption());
      of = CikInFacts(BytesOf(*head));
    }
    if (of == cik) {
      found = &member;
      break;
    }
  }
  EndIfInterruptedBeforeWriting(io);
  const std::string company = PrintableUtf8(command.Ticker) + " (CIK " + std::to_string(*cik) + ")";
  if (found == nullptr) {
    io.Tell({.Kind = Failure::NotFound, .What = "no company facts file of " + company + " in the SOURCEs"});
    return 1;
  }
  MemberRead read =
      ReadMember(sources, *found, tickers, /*origins=*/true, {.Trailing = command.Trailing}, Interruption());
  EndIfInterruptedBeforeWriting(io);
  if (read.Skipped) {
    if (read.Told.Kind != Failure::None)
      io.Tell(read.Told);
    else
      io.Tell({.Where = found->Name,
               .What = company + " is passed over: " + std::string(SkipTexts[std::size_t(*read.Skipped)])});
    return 1;
  }
  if (!read.NoTrailing.empty())
    io.Tell({.Where = found->Name, .What = "--ttm: " + read.NoTrailing + ", so no trailing year"});
  if (prices) {
    BulkCompany one{read.Ticker, std::move(read.Years)};
    const CompaniesPriced priced = PriceCompanies(std::span(&one, 1), prices->Source(), prices->Bytes());
    EndIfInterruptedBeforeWriting(io);
    if (!priced.Ok()) return Refuse(io, *prices, priced.Error);
    TellSkippedCloses(io, prices->Source(), priced.Skipped);
    read.Years = std::move(one.Years);
  }
  return ExplainFacts(io, command.Saving, found->Name, read.Years, read.Ticker);
}

}  // namespace

// Everything is read and checked before the first data file is written, so
// that a refused import leaves the directory as it was; a damaged member is
// named and passed over, and the run then ends with 1.
int RunImportBulkFacts(const CommandLine& command, CommandStreams& io) {
  const InterruptionHandlers handlers;
  CommandInput tickerFile(command.TickersFile, io);
  if (!tickerFile.IsOpen()) return 1;
  const TickerIndex tickers = ReadTickerFile(tickerFile.Source(), tickerFile.Bytes());
  EndIfInterruptedBeforeWriting(io);
  if (!tickers.Ok()) return Refuse(io, tickerFile, tickers.Error);
  std::optional<CommandInput> prices;
  if (!command.PricesFile.empty() && !prices.emplace(command.PricesFile, io).IsOpen()) return 1;
  const FactsSources sources(command.Files);
  for (const Problem& problem : sources.Problems()) io.Tell(problem);
  if (!sources.Problems().empty()) {
    io.Tell({.What = "nothing was imported"});
    return 1;
  }
  if (command.Explain) return ExplainCompany(io, command, sources, tickers, tickerFile.Source(), prices);

  ProgressLine progress;
  BulkRead read = ReadMembers(
      sources, tickers, command.Jobs != 0 ? command.Jobs : MachineJobs(), /*keepYears=*/prices.has_value(),
      {.Trailing = command.Trailing}, Interruption(),
      [&](const Problem& problem) {
        progress.Clear();
        io.Tell(problem);
      },
      [&](const BulkProgress& done) { progress.Show(done); });
  progress.Clear();
  EndIfInterruptedBeforeWriting(io);
  std::optional<std::size_t> priced;
  if (prices) {
    const CompaniesPriced closes = PriceCompanies(read.Companies, prices->Source(), prices->Bytes());
    EndIfInterruptedBeforeWriting(io);
    if (!closes.Ok()) {
      Refuse(io, *prices, closes.Error);
      io.Tell({.What = "nothing was imported"});
      return 1;
    }
    TellSkippedCloses(io, prices->Source(), closes.Skipped);
    AddCompanyRows(read.Companies, read.Rows);
    priced = std::size_t(std::count_if(read.Rows.Rows.begin(), read.Rows.Rows.end(),
                                       [](const ImportedRow& row) { return row.Record.StockPrice > 0; }));
  }
  const std::size_t periods = read.Rows.Rows.size();

  progress.Say("writing " + Counted(read.Companies.size(), "data file", "data files"));
  const std::string source = command.Files.size() == 1 ? PrintableUtf8(command.Files.front()) : "";
  const ImportBatch batch = ImportRows(source, std::move(read.Rows), command.Saving, Interruption());
  progress.Clear();
  TellProblems(io, batch);
  if (batch.Ended == BatchEnd::Refused) return 1;
  if (*Interruption() != 0) EndInterrupted();
  if (batch.Ended != BatchEnd::Saved) return 1;
  // As --import tells them: no stored period changes without a word.
  for (const SavedFile& file : batch.Files.Saved) TellPeriodChanges(io, file);
  io.Tell({.What = Summary(batch, periods, priced, read, sources.PassedOver())});
  const bool named = read.Skipped[std::size_t(Skip::Damaged)] + read.Skipped[std::size_t(Skip::Repeated)] > 0;
  return named ? 1 : 0;
}
