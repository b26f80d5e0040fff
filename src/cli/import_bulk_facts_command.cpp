// --import-facts --tickers: many companies' fiscal years from the SEC's bulk
// archive, directories or files of company facts, each to the data file of
// its ticker, all saved in one batch; or, with --explain and --ticker, where
// each figure of one of them came from.

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "cli/command_output.h"
#include "cli/commands.h"
#include "cli/interruption.h"
#include "cli/progress_line.h"
#include "imports/bulk_facts.h"
#include "imports/facts_explain.h"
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

// A reader's problem, unless the input itself failed, which its read error tells.
int Refuse(const CommandInput& input, const Problem& problem) {
  if (!input.TellReadError()) Tell(ProblemLine(problem));
  return 1;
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
int ExplainCompany(const CommandLine& command, const FactsSources& sources, const TickerIndex& tickers,
                   const std::string& tickersSource, std::optional<CommandInput>& prices) {
  const std::optional<std::uint64_t> cik = tickers.CompanyListing(command.Ticker);
  if (!cik) {
    Tell(tickersSource + ": no company lists the ticker \"" + PrintableUtf8(command.Ticker) + "\"");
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
  EndIfInterruptedBeforeWriting();
  const std::string company = PrintableUtf8(command.Ticker) + " (CIK " + std::to_string(*cik) + ")";
  if (found == nullptr) {
    Tell("no company facts file of " + company + " in the SOURCEs");
    return 1;
  }
  MemberRead read = ReadMember(sources, *found, tickers, /*origins=*/true, Interruption());
  EndIfInterruptedBeforeWriting();
  if (read.Skipped) {
    Tell(read.Told.Kind != Failure::None
             ? ProblemLine(read.Told)
             : found->Name + ": " + company + " is passed over: " + std::string(SkipTexts[std::size_t(*read.Skipped)]));
    return 1;
  }
  if (prices) {
    BulkCompany one{read.Ticker, std::move(read.Years)};
    const Problem refused = PriceCompanies(std::span(&one, 1), prices->Source(), prices->Bytes());
    EndIfInterruptedBeforeWriting();
    if (refused.Kind != Failure::None) return Refuse(*prices, refused);
    read.Years = std::move(one.Years);
  }
  ExplainYears(Output(), read.Years);
  return SendOutput(/*whole=*/true) == Delivery::Done ? 0 : 1;
}

}  // namespace

// Everything is read and checked before the first data file is written, so
// that a refused import leaves the directory as it was; a damaged member is
// named and passed over, and the run then ends with 1.
int RunImportBulkFacts(const CommandLine& command) {
  const InterruptionHandlers handlers;
  CommandInput tickerFile(command.TickersFile);
  if (!tickerFile.IsOpen()) return 1;
  const TickerIndex tickers = ReadTickerFile(tickerFile.Source(), tickerFile.Bytes());
  EndIfInterruptedBeforeWriting();
  if (!tickers.Ok()) return Refuse(tickerFile, tickers.Error);
  std::optional<CommandInput> prices;
  if (!command.PricesFile.empty() && !prices.emplace(command.PricesFile).IsOpen()) return 1;
  const FactsSources sources(command.Files);
  for (const Problem& problem : sources.Problems()) Tell(ProblemLine(problem));
  if (!sources.Problems().empty()) {
    Tell("nothing was imported");
    return 1;
  }
  if (command.Explain) return ExplainCompany(command, sources, tickers, tickerFile.Source(), prices);

  ProgressLine progress;
  BulkRead read = ReadMembers(
      sources, tickers, command.Jobs != 0 ? command.Jobs : MachineJobs(), /*keepYears=*/prices.has_value(),
      Interruption(),
      [&](const Problem& problem) {
        progress.Clear();
        Tell(ProblemLine(problem));
      },
      [&](const BulkProgress& done) { progress.Show(done); });
  progress.Clear();
  EndIfInterruptedBeforeWriting();
  std::optional<std::size_t> priced;
  if (prices) {
    const Problem refused = PriceCompanies(read.Companies, prices->Source(), prices->Bytes());
    EndIfInterruptedBeforeWriting();
    if (refused.Kind != Failure::None) {
      Refuse(*prices, refused);
      Tell("nothing was imported");
      return 1;
    }
    AddCompanyRows(read.Companies, read.Rows);
    priced = std::size_t(std::count_if(read.Rows.Rows.begin(), read.Rows.Rows.end(),
                                       [](const ImportedRow& row) { return row.Record.StockPrice > 0; }));
  }
  const std::size_t periods = read.Rows.Rows.size();

  progress.Say("writing " + Counted(read.Companies.size(), "data file", "data files"));
  const std::string source = command.Files.size() == 1 ? PrintableUtf8(command.Files.front()) : "";
  const ImportBatch batch = ImportRows(source, std::move(read.Rows), command.Saving, Interruption());
  progress.Clear();
  TellProblems(batch);
  if (batch.Ended == BatchEnd::Refused) return 1;
  if (*Interruption() != 0) EndInterrupted();
  if (batch.Ended != BatchEnd::Saved) return 1;
  Tell(Summary(batch, periods, priced, read, sources.PassedOver()));
  const bool named = read.Skipped[std::size_t(Skip::Damaged)] + read.Skipped[std::size_t(Skip::Repeated)] > 0;
  return named ? 1 : 0;
}
