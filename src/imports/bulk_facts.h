#pragma once
// An import of many companies' facts: every member of the sources read on a
// pool of threads through the one facts reader, each company bound for the
// data file of its ticker, and the companies passed over counted by why.
// The members come back in their own order whatever the number of threads,
// so that an import's files and words do not depend on it. The batch save
// of the rows is import_batch's.

#include <array>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imports/checked_rows.h"
#include "imports/facts_import.h"
#include "imports/facts_sources.h"
#include "imports/fiscal_years.h"
#include "imports/ticker_files.h"

// Why a member gives no company, in the order they are asked.
enum class Skip : std::uint8_t {
  Empty,         // nothing, or the SEC's "{}"
  NoTicker,      // its company has no ticker a data file can be named by
  NotUsGaap,     // no us-gaap facts: an IFRS filer
  NoFiscalYear,  // no annual report gives a year's net income
  Damaged,       // named, with what is wrong
  Repeated,      // a company read from an earlier member already; named
};
constexpr std::size_t SkipCount = 6;

// A member at most this long is looked at whole for the SEC's empty "{}".
constexpr std::size_t SmallMemberBytes = 64;

// What one member came to.
struct MemberRead {
  std::optional<Skip> Skipped;  // none: its years were read
  std::uint64_t Cik = 0;        // where known
  std::string Ticker;           // of its data file
  std::vector<FiscalYear> Years;
  std::string NoTrailing;  // why the trailing year asked for is not there, as FactsRead says it
  Problem Told;            // for Damaged and Repeated: what is wrong, at the member
};

// Reads member, skipping one that is empty, whose company has no file
// ticker in tickers (unread), or whose facts give no years, and naming one
// that is damaged. A member whose name gives no CIK says its company by its
// "cik". The years are read as options asks, and keep where each figure came
// from only with origins.
MemberRead ReadMember(const FactsSources& sources, const FactsMember& member, const TickerIndex& tickers, bool origins,
                      FactsOptions options = {}, const volatile std::sig_atomic_t* stop = nullptr);

// The "cik" of a company facts file, from its first bytes when it comes first.
std::optional<std::uint64_t> CikInFacts(const ByteSource& input);

// A company read, bound for its data file.
struct BulkCompany {
  std::string Ticker;
  std::vector<FiscalYear> Years;  // oldest first, without their origins
};

struct BulkProgress {
  std::size_t Done = 0, Total = 0;  // members
  std::uint64_t BytesDone = 0, BytesTotal = 0;
};

struct BulkRead {
  // The companies read, in the members' order: with their years while they
  // are to be priced, else as the rows of their data files.
  std::vector<BulkCompany> Companies;
  CheckedRows Rows;
  std::array<std::size_t, SkipCount> Skipped{};
  std::size_t NoTrailing = 0;  // companies read without the trailing year asked for
  bool Interrupted = false;    // stop was set: the rest were not read
};

// Reads every member on jobs threads, each as options asks. With keepYears
// each company keeps its years, to be priced; otherwise they become its rows
// at once, which cost less. told gets each member named as damaged or
// repeated, in the members' order; progress is called after each member and
// at least ten times a second while one takes long.
BulkRead ReadMembers(const FactsSources& sources, const TickerIndex& tickers, unsigned jobs, bool keepYears,
                     FactsOptions options, const volatile std::sig_atomic_t* stop,
                     const std::function<void(const Problem&)>& told,
                     const std::function<void(const BulkProgress&)>& progress);

struct CompaniesPriced {
  std::size_t Skipped = 0;  // the companies' rows without a close: empty or null
  Problem Error{};          // what refused the price file; None when read
  bool Ok() const { return Error.Kind == Failure::None; }
};

// Prices each company's years by its ticker from a long price file (Date,
// Ticker or Symbol, Close), read once.
CompaniesPriced PriceCompanies(std::span<BulkCompany> companies, std::string_view source, const ByteSource& input);

// Adds the rows of each company's data file to rows, for the one batch, as
// the import of one file makes them; the companies are emptied on the way.
void AddCompanyRows(std::span<BulkCompany> companies, CheckedRows& rows);
