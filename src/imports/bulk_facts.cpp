/*
 * Turns members into company years and then into rows. ReadMember does the work for one member on
 * a pool thread and shares no changing state of its own; ReadMembers takes the results on the
 * calling thread, where it drops repeats, counts skips and fills the outcome, so that part needs
 * no lock. When the years are kept, PriceCompanies has to run before AddCompanyRows, which empties
 * them.
 */
#include "imports/bulk_facts.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <unordered_map>
#include <utility>

#include "imports/facts_import.h"
#include "imports/json_input.h"
#include "imports/ordered_pool.h"
#include "imports/price_history.h"
#include "imports/ticker_rows.h"

namespace {

using Json = nlohmann::json;

// Results waiting to be taken, per thread: enough that one long member does
// not hold up the others for long, few enough to cost little.
constexpr std::size_t WindowPerJob = 16;
// The longest wait for one result before the loop in ReadMembers looks at stop and reports
// progress again.
constexpr auto ProgressTick = std::chrono::milliseconds(100);

// The top object's "cik", as EDGAR writes it: a number, or its digits.
class CikEvents : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return Other(); }
  bool boolean(bool) override { return Other(); }
  bool number_integer(number_integer_t value) override {
    return Take(value >= 0 ? std::optional<std::uint64_t>(value) : std::nullopt);
  }
  bool number_unsigned(number_unsigned_t value) override { return Take(value); }
  bool number_float(number_float_t, const string_t&) override { return Other(); }
  bool string(string_t& text) override {
    std::uint64_t cik = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), cik);
    // The whole text must be digits that fit: "0000001234" gives 1234, while an empty text or
    // "1234 " gives no value.
    const bool digits = !text.empty() && error == std::errc() && end == text.data() + text.size();
    return Take(digits ? std::optional<std::uint64_t>(cik) : std::nullopt);
  }
  bool binary(binary_t&) override { return Other(); }
  // Returning false ends the parse, so nesting deeper than MaxDepth leaves the CIK unfound.
  bool start_object(std::size_t) override { return ++depth_ <= MaxDepth; }
  bool end_object() override { return --depth_, true; }
  bool start_array(std::size_t) override { return ++depth_ <= MaxDepth; }
  bool end_array() override { return --depth_, true; }
  bool key(string_t& name) override {
    // Set anew at each key, so a "cik" inside a nested object, at depth 2 or more, is not taken
    // for the company's.
    atCik_ = depth_ == 1 && name == "cik";
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  std::optional<std::uint64_t> Cik() const { return cik_; }

 private:
  static constexpr int MaxDepth = 64;
  bool Other() { return Take(std::nullopt); }
  // Once the CIK is found there is nothing more to read.
  bool Take(std::optional<std::uint64_t> value) {
    // Values under other keys pass and reading goes on. The value after the top "cik" ends it even
    // when unusable, such as a negative or one above MaxCik, and cik_ then stays empty.
    if (!std::exchange(atCik_, false)) return true;
    if (value && *value <= MaxCik) cik_ = value;
    return false;
  }

  int depth_ = 0;
  bool atCik_ = false;
  std::optional<std::uint64_t> cik_;
};

// Whether the bytes are nothing, or an object of nothing, blanks and a byte
// order mark aside.
bool IsEmptyJson(std::string_view text) {
  if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
  const std::size_t first = text.find_first_not_of(InputBlanks);
  if (first == std::string_view::npos) return true;
  if (text[first] != '{') return false;
  // "{ }" gets here and passes; "{" alone fails because nothing follows, and "{}x" because
  // something stands after the closing brace.
  const std::size_t next = text.find_first_not_of(InputBlanks, first + 1);
  return next != std::string_view::npos && text[next] == '}' &&
         text.find_first_not_of(InputBlanks, next + 1) == std::string_view::npos;
}

// The first bytes of reading, up to limit and one more, so that a longer
// member shows as such.
std::optional<std::string> ReadSmall(MemberReading& reading, std::size_t limit) {
  std::string bytes(limit + 1, '\0');
  std::size_t held = 0;
  while (held < bytes.size()) {
    // One read may give fewer bytes than asked for, so the loop goes on until the buffer is full
    // or a count of 0 marks the end.
    const std::optional<std::size_t> got = reading.Read(std::span<char>(bytes.data() + held, bytes.size() - held));
    if (!got) return std::nullopt;
    if (*got == 0) break;
    held += *got;
  }
  bytes.resize(held);
  return bytes;
}

// The rest of a member the reader has no more use for, so that its archive
// checks it whole.
bool ReadToEnd(MemberReading& reading) {
  std::array<char, 4096> rest;
  while (!reading.Ended()) {
    const std::optional<std::size_t> got = reading.Read(rest);
    if (!got) return false;
    if (*got == 0) break;
  }
  return true;
}

constexpr std::optional<Skip> SkipOfGap(FactsGap gap) {
  switch (gap) {
    case FactsGap::None:
      return std::nullopt;
    case FactsGap::Empty:
      return Skip::Empty;
    case FactsGap::NotUsGaap:
      return Skip::NotUsGaap;
    case FactsGap::NoFiscalYear:
      return Skip::NoFiscalYear;
    case FactsGap::Damaged:
      return Skip::Damaged;
  }
  // Reached only by a value outside the enumerators above; it counts as damage rather than as a
  // company read.
  return Skip::Damaged;
}

}  // namespace

std::optional<std::uint64_t> CikInFacts(const ByteSource& input) {
  InputBytes bytes(input, MaxFactsBytes);
  JsonInput json(bytes, {.String = MaxFactsStringBytes, .Number = MaxFactsNumberBytes, .Word = MaxFactsNumberBytes});
  CikEvents events;
  // Besides a failed read, the result is empty when the input holds no usable "cik" in its top
  // object.
  if (!json.Read(events)) return std::nullopt;
  return events.Cik();
}

// The cheap questions come first: emptiness, then the CIK, then the ticker. The full facts are
// parsed only for a company that has a data file to go to. Several threads run this at once on the
// same sources and tickers.
MemberRead ReadMember(const FactsSources& sources, const FactsMember& member, const TickerIndex& tickers, bool origins,
                      FactsOptions options, const volatile std::sig_atomic_t* stop) {
  MemberRead read;
  // Moves read out, so a caller has to return the result at once and not touch read again.
  const auto damaged = [&](std::string what) {
    read.Skipped = Skip::Damaged;
    read.Told = {.Kind = Failure::BadData, .Where = member.Name, .What = std::move(what)};
    return std::move(read);
  };
  std::unique_ptr<MemberReading> reading = sources.Open(member, stop);
  std::optional<std::string> small;
  if (member.Size <= SmallMemberBytes) {
    // This uses up the reading, so every later step on a small member parses the held text
    // instead.
    small = ReadSmall(*reading, SmallMemberBytes);
    if (!small) return damaged(reading->Fault());
    if (IsEmptyJson(*small)) {
      read.Skipped = Skip::Empty;
      return read;
    }
  }
  std::optional<std::uint64_t> cik = member.Cik;
  if (!cik && small) {
    cik = CikInFacts(ContentSource(*small));
  } else if (!cik) {
    // A second opening, because the search for the CIK consumes bytes; the first one stays at its
    // start for ReadFacts.
    const std::unique_ptr<MemberReading> head = sources.Open(member, stop);
    cik = CikInFacts(BytesOf(*head));
    // A fault in the reading is told before the absence of a CIK, since it may be the cause of it.
    if (!cik && !head->Fault().empty()) return damaged(head->Fault());
  }
  if (!cik) return damaged("no \"cik\" of a company facts file, nor a name CIK##########.json that gives it");
  read.Cik = *cik;
  const std::string* ticker = tickers.FileTickerOf(*cik);
  if (ticker == nullptr) {
    read.Skipped = Skip::NoTicker;
    return read;
  }
  read.Ticker = *ticker;
  FactsRead facts = small ? ReadFacts(member.Name, ContentSource(*small), options)
                          : ReadFacts(member.Name, BytesOf(*reading), options);
  // The reading's fault is asked first, as bytes cut short can also look like bad facts. Facts
  // that parsed well are still thrown away if the rest of the member fails to read.
  if (!reading->Fault().empty() || (facts.Ok() && !small && !ReadToEnd(*reading))) return damaged(reading->Fault());
  if (!facts.Ok()) {
    read.Skipped = SkipOfGap(facts.Gap);
    // Only damage carries a message; the other gaps are just counted.
    if (read.Skipped == Skip::Damaged) read.Told = std::move(facts.Error);
    return read;
  }
  read.Years = std::move(facts.Years);
  read.NoTrailing = std::move(facts.NoTrailing);
  if (!origins)
    for (FiscalYear& year : read.Years) {
      // Swapping with an empty vector gives the memory back, which clear() would not do; many
      // results may be held at once.
      std::vector<FigureOrigin>().swap(year.Found);
      year.Missing.shrink_to_fit();
    }
  return read;
}

BulkRead ReadMembers(const FactsSources& sources, const TickerIndex& tickers, unsigned jobs, bool keepYears,
                     FactsOptions options, const volatile std::sig_atomic_t* stop,
                     const std::function<void(const Problem&)>& told,
                     const std::function<void(const BulkProgress&)>& progress) {
  const std::span<const FactsMember> members = sources.Members();
  BulkRead out;
  BulkProgress done{.Total = members.size(), .BytesTotal = sources.TotalSize()};
  // Each company once: the first member that gives its years.
  std::unordered_map<std::uint64_t, std::size_t> readFrom;
  jobs = std::max(jobs, 1u);
  // With 4 jobs the window is 64 results. The task captures these locals by reference, so the pool
  // is declared after them and destroyed before them.
  OrderedPool<MemberRead> pool(members.size(), jobs, WindowPerJob * jobs, [&](std::size_t index) {
    return ReadMember(sources, members[index], tickers, /*origins=*/false, options, stop);
  });
  progress(done);
  // Done is both the count of members taken and the index of the next one, which holds only
  // because the pool hands results over in index order.
  while (done.Done < members.size()) {
    if (stop != nullptr && *stop != 0) {
      out.Interrupted = true;
      break;
    }
    std::optional<MemberRead> read = pool.Next(ProgressTick);
    // What was read while the signal came may have been cut short by it.
    if (stop != nullptr && *stop != 0) continue;
    if (read) {
      const FactsMember& member = members[done.Done];
      if (!read->Skipped) {
        // Decided here and not in the threads, so the earliest member wins whichever finished
        // first. If members 0 and 3 share a CIK, 3 finds index 0 stored and is skipped. A member
        // skipped for another reason is not entered, so a later one can still give that company.
        const auto [earlier, first] = readFrom.try_emplace(read->Cik, done.Done);
        if (!first) {
          read->Skipped = Skip::Repeated;
          read->Told = {.Kind = Failure::BadData,
                        .Where = member.Name,
                        .What = "the company of " + members[earlier->second].Name + " again (CIK " +
                                std::to_string(read->Cik) + "); only that one is read"};
        }
      }
      if (read->Skipped) {
        // The enumerator's value is the index, so SkipCount has to cover every Skip.
        ++out.Skipped[std::size_t(*read->Skipped)];
        if (read->Told.Kind != Failure::None) told(read->Told);
      } else {
        out.NoTrailing += !read->NoTrailing.empty();
        BulkCompany& company = out.Companies.emplace_back(BulkCompany{std::move(read->Ticker), std::move(read->Years)});
        // The company stays in Companies with its ticker, but its years are emptied into the rows.
        if (!keepYears) AddCompanyRows(std::span(&company, 1), out.Rows);
      }
      // Skipped members count as done too; a tick without a result leaves the figures as they
      // were.
      ++done.Done;
      done.BytesDone += member.Size;
    }
    progress(done);
  }
  return out;
}

CompaniesPriced PriceCompanies(std::span<BulkCompany> companies, std::string_view source, const ByteSource& input) {
  PriceWindows windows;
  // Every company states its wanted years before the file is read, as the prices are gathered in a
  // single pass.
  for (const BulkCompany& company : companies) windows.Want(company.Ticker, company.Years);
  // A refused file returns before SetPrices, so no company is left partly priced.
  if (Problem refused = ReadTickerPrices(source, input, windows); refused.Kind != Failure::None)
    return {.Error = std::move(refused)};
  for (BulkCompany& company : companies) SetPrices(company.Years, windows.HistoryOf(company.Ticker), source);
  return {.Skipped = windows.Skipped()};
}

void AddCompanyRows(std::span<BulkCompany> companies, CheckedRows& rows) {
  // Room for all at once, so that many companies are not copied as the rows
  // grow, while the rows of one company at a time still grow by doubling.
  std::size_t wanted = rows.Rows.size();
  for (const BulkCompany& company : companies) wanted += company.Years.size();
  // With 100 rows filling a capacity of 100, a company of 3 years reserves 200, not 103; companies
  // with 500 years in all reserve 600.
  if (wanted > rows.Rows.capacity()) rows.Rows.reserve(std::max(wanted, 2 * rows.Rows.capacity()));
  for (BulkCompany& company : companies) {
    CheckedRows own = FiscalYearRows(company.Years, company.Ticker);
    for (ImportedRow& row : own.Rows) rows.Rows.push_back(std::move(row));
    // Frees each company's years once its rows are made, so that years and rows are not all held
    // together.
    std::vector<FiscalYear>().swap(company.Years);
  }
}
