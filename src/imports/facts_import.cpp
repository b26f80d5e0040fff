#include "imports/facts_import.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <istream>
#include <nlohmann/json.hpp>
#include <streambuf>
#include <utility>

#include "imports/import_input.h"
#include "platform/cp437.h"
#include "platform/file_ops.h"
#include "platform/text.h"
#include "record/data_file_name.h"
#include "record/exported_text.h"
#include "record/periods.h"
#include "record/real6.h"
#include "record/record_exchange.h"

namespace {

// How a fact belongs to a fiscal year.
enum class Match {
  Year,       // a duration of 300 to 400 days that ends on the year's last day
  YearEnd,    // an instant on the year's last day
  AfterYear,  // the earliest instant 0 to 200 days after the year's last day
};
constexpr int MinYearDays = 300, MaxYearDays = 400, MaxDaysAfterYear = 200;

// One way to a figure: a tag that has a value for the year, plus each of the
// others that has one.
struct FactsStep {
  std::string_view Tag;  // us-gaap unless it names its taxonomy: "dei:..."
  Match By;
  std::span<const std::string_view> Plus = {};
  double CompanyRecord::*PlusFigure = nullptr;  // a figure of the same year, where found
};

// A figure's chain of steps: the first that has a value for the year wins,
// since filers change tags over the years.
struct FactsChain {
  double CompanyRecord::*Figure;
  std::string_view Unit;  // facts in any other unit are not read
  std::span<const FactsStep> Steps;
};

constexpr FactsStep GrossIncomeSteps[] = {
    {"Revenues", Match::Year},
    {"RevenueFromContractWithCustomerExcludingAssessedTax", Match::Year},
    {"SalesRevenueNet", Match::Year},
    {"RevenueFromContractWithCustomerIncludingAssessedTax", Match::Year},
    {"SalesRevenueGoodsNet", Match::Year},
};
constexpr FactsStep NetIncomeSteps[] = {
    {"NetIncomeLoss", Match::Year},
    {"ProfitLoss", Match::Year},
    {"NetIncomeLossAvailableToCommonStockholdersBasic", Match::Year},
};
constexpr FactsStep TotalAssetsSteps[] = {{"Assets", Match::YearEnd}};
constexpr FactsStep CurrentAssetsSteps[] = {{"AssetsCurrent", Match::YearEnd}};
constexpr FactsStep CurrentLiabilitiesSteps[] = {{"LiabilitiesCurrent", Match::YearEnd}};
constexpr FactsStep StockholderEquitySteps[] = {
    {"StockholdersEquity", Match::YearEnd},
    {"StockholdersEquityIncludingPortionAttributableToNoncontrollingInterest", Match::YearEnd},
};
constexpr FactsStep FixedAssetsSteps[] = {
    {"PropertyPlantAndEquipmentNet", Match::YearEnd},
    {"PropertyPlantAndEquipmentAndFinanceLeaseRightOfUseAssetAfterAccumulatedDepreciationAndAmortization",
     Match::YearEnd},
};
constexpr FactsStep AccountsReceivableSteps[] = {
    {"AccountsReceivableNetCurrent", Match::YearEnd},
    {"ReceivablesNetCurrent", Match::YearEnd},
};
constexpr FactsStep InventorySteps[] = {
    {"InventoryNet", Match::YearEnd},
    {"InventoryFinishedGoodsAndWorkInProcess", Match::YearEnd},
};
// Long-term debt, else its noncurrent and current parts (either alone when
// only one is filed); short-term borrowings are added wherever filed.
constexpr std::string_view ShortTermDebt[] = {"ShortTermBorrowings"};
constexpr std::string_view CurrentAndShortTermDebt[] = {"LongTermDebtCurrent", "ShortTermBorrowings"};
constexpr FactsStep TotalDebtSteps[] = {
    {"LongTermDebt", Match::YearEnd, ShortTermDebt},
    {"LongTermDebtNoncurrent", Match::YearEnd, CurrentAndShortTermDebt},
    {"LongTermDebtCurrent", Match::YearEnd, ShortTermDebt},
    {"ShortTermBorrowings", Match::YearEnd},
};
constexpr FactsStep InterestExpenseSteps[] = {
    {"InterestExpense", Match::Year},
    {"InterestExpenseNonoperating", Match::Year},
    {"InterestAndDebtExpense", Match::Year},
    {"InterestExpenseDebt", Match::Year},
};
// Operating income, else the income before taxes with the interest paid added back.
constexpr FactsStep IncomeBeforeInterestAndTaxesSteps[] = {
    {"OperatingIncomeLoss", Match::Year},
    {"IncomeLossFromContinuingOperationsBeforeIncomeTaxesExtraordinaryItemsNoncontrollingInterest",
     Match::Year,
     {},
     &CompanyRecord::InterestExpense},
};
// The balance sheet's count, else the one on the cover of the annual report,
// which gives it as of a day shortly after the year's end.
constexpr FactsStep SharesOutstandingSteps[] = {
    {"CommonStockSharesOutstanding", Match::YearEnd},
    {"dei:EntityCommonStockSharesOutstanding", Match::AfterYear},
};
constexpr FactsStep DividendSteps[] = {
    {"CommonStockDividendsPerShareDeclared", Match::Year},
    {"CommonStockDividendsPerShareCashPaid", Match::Year},
};
constexpr FactsStep PreferredStockSteps[] = {{"PreferredStockValue", Match::YearEnd}};

// In record order, except that a figure another one adds comes before it.
// The price is never in a facts file.
constexpr FactsChain Chains[] = {
    {&CompanyRecord::Dividend, "USD/shares", DividendSteps},
    {&CompanyRecord::SharesOutstanding, "shares", SharesOutstandingSteps},
    {&CompanyRecord::GrossIncome, "USD", GrossIncomeSteps},
    {&CompanyRecord::NetIncome, "USD", NetIncomeSteps},
    {&CompanyRecord::TotalAssets, "USD", TotalAssetsSteps},
    {&CompanyRecord::CurrentAssets, "USD", CurrentAssetsSteps},
    {&CompanyRecord::CurrentLiabilities, "USD", CurrentLiabilitiesSteps},
    {&CompanyRecord::StockholderEquity, "USD", StockholderEquitySteps},
    {&CompanyRecord::FixedAssets, "USD", FixedAssetsSteps},
    {&CompanyRecord::AccountsReceivable, "USD", AccountsReceivableSteps},
    {&CompanyRecord::Inventory, "USD", InventorySteps},
    {&CompanyRecord::TotalDebt, "USD", TotalDebtSteps},
    {&CompanyRecord::InterestExpense, "USD", InterestExpenseSteps},
    {&CompanyRecord::IncomeBeforeInterestAndTaxes, "USD", IncomeBeforeInterestAndTaxesSteps},
    {&CompanyRecord::PreferredStockObligation, "USD", PreferredStockSteps},
};

// What the table must hold to be read as it is written: one chain a
// figure, a figure another one adds before it, and a tag named twice asking
// the same of its facts both times.
constexpr bool ChainsHoldTogether() {
  for (std::size_t i = 0; i < std::size(Chains); ++i)
    for (const FactsStep& step : Chains[i].Steps) {
      bool addedEarlier = step.PlusFigure == nullptr;
      for (std::size_t j = 0; j < i; ++j) {
        if (Chains[j].Figure == Chains[i].Figure) return false;
        addedEarlier = addedEarlier || Chains[j].Figure == step.PlusFigure;
      }
      if (!addedEarlier) return false;
    }
  const auto sameRule = [](std::string_view tag, std::string_view unit, Match by) {
    for (const FactsChain& chain : Chains)
      for (const FactsStep& step : chain.Steps) {
        bool named = step.Tag == tag;
        for (std::string_view plus : step.Plus) named = named || plus == tag;
        if (named && (chain.Unit != unit || step.By != by)) return false;
      }
    return true;
  };
  for (const FactsChain& chain : Chains)
    for (const FactsStep& step : chain.Steps) {
      if (!sameRule(step.Tag, chain.Unit, step.By)) return false;
      for (std::string_view plus : step.Plus)
        if (!sameRule(plus, chain.Unit, step.By)) return false;
    }
  return true;
}
static_assert(ChainsHoldTogether());

// A fiscal year is the end of an annual net income.
constexpr double CompanyRecord::*YearFigure = &CompanyRecord::NetIncome;

constexpr std::string_view AnnualForms[] = {"10-K", "10-K/A", "20-F", "40-F", "10-KT"};

// A tag the chains read, with what its facts must be.
struct TagRule {
  std::string_view Name;  // as the chains write it
  std::string_view Taxonomy, Concept;
  std::string_view Unit;
  Match By;
};

std::vector<TagRule> TagsRead() {
  std::vector<TagRule> tags;
  const auto add = [&tags](std::string_view name, std::string_view unit, Match by) {
    for (const TagRule& tag : tags)
      if (tag.Name == name) return;
    const std::size_t colon = name.find(':');
    const bool named = colon != std::string_view::npos;
    tags.push_back({name, named ? name.substr(0, colon) : "us-gaap", named ? name.substr(colon + 1) : name, unit, by});
  };
  for (const FactsChain& chain : Chains)
    for (const FactsStep& step : chain.Steps) {
      add(step.Tag, chain.Unit, step.By);
      for (std::string_view plus : step.Plus) add(plus, chain.Unit, step.By);
    }
  return tags;
}

// Days since 1970-01-01 of a date as the facts and a price history write
// it, YYYY-MM-DD; nothing for any other text or a day no calendar has.
std::optional<std::int32_t> DayOf(std::string_view text) {
  if (text.size() != 10 || text[4] != '-') return std::nullopt;
  return DataDateDay(text);
}

// The Data Date, M/D/YY: two-digit years read back as 1969 to 2068.
std::optional<std::string> DataDateOf(std::int32_t day) {
  const CivilDate date = CivilFromDays(day);
  if (date.Year < 1969 || date.Year > 2068) return std::nullopt;
  char text[16];
  std::snprintf(text, sizeof text, "%d/%d/%02d", date.Month, date.Day, date.Year % 100);
  return text;
}

// A fact kept for the figures: of an annual report, under a tag read, in its
// unit, and of the length its tag's step asks for.
struct Fact {
  std::uint16_t Tag;  // in TagsRead()
  std::uint8_t Form;  // in AnnualForms
  std::int32_t End, Filed;
  double Value;
  std::string Accn;
};

bool Earlier(const Fact& a, const Fact& b) {
  return std::tie(a.Tag, a.End, a.Filed, a.Accn) < std::tie(b.Tag, b.End, b.Filed, b.Accn);
}

// The input as nlohmann's reader takes it, through a stream buffer. It ends
// early where a string or a number grows past its cap, so the reader never
// holds more than that of one token, and it knows the line and column of any
// byte of the part it holds.
class CappedJson : public std::streambuf {
 public:
  explicit CappedJson(InputBytes& input) : input_(input) {}

  // Whether any byte so far was other than a blank or a byte order mark.
  bool HeldContent() const { return heldContent_; }

  // Why the input was ended early, and where; empty when it was not.
  const std::string& Cut() const { return cut_; }
  std::size_t CutAt() const { return cutAt_; }

  // "line L, column C" of the byte at offset from the start, from 0.
  std::string Where(std::size_t offset) const {
    offset = std::clamp(offset, chunkStart_, chunkStart_ + chunk_.size());
    long line = linesBefore_ + 1;
    std::size_t lineStart = lineStartBefore_;
    for (std::size_t i = chunkStart_; i < offset; ++i)
      if (chunk_[i - chunkStart_] == '\n') {
        ++line;
        lineStart = i + 1;
      }
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
  }

 protected:
  int_type underflow() override {
    // What the reader has taken of the chunk so far is all of it.
    for (std::size_t i = 0; i < chunk_.size(); ++i)
      if (chunk_[i] == '\n') {
        ++linesBefore_;
        lineStartBefore_ = chunkStart_ + i + 1;
      }
    chunkStart_ += chunk_.size();
    chunk_ = {};
    if (!cut_.empty()) return traits_type::eof();
    const std::string_view next = input_.Next();
    chunk_ = next.substr(0, Capped(next));
    char* begin = const_cast<char*>(chunk_.data());
    setg(begin, begin, begin + chunk_.size());
    return chunk_.empty() ? traits_type::eof() : traits_type::to_int_type(chunk_.front());
  }

 private:
  // How much of bytes may go to the reader.
  std::size_t Capped(std::string_view bytes) {
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      const std::size_t at = chunkStart_ + i;
      if (!heldContent_ && c != ' ' && c != '\t' && c != '\r' && c != '\n' &&
          !(at < ByteOrderMark.size() && c == ByteOrderMark[at]))
        heldContent_ = true;
      const JsonTokens::Token token = tokens_.Take(c);
      if (token == JsonTokens::Token::String && tokens_.Length() > MaxFactsStringBytes)
        return Cut(i, "a string longer than " + std::to_string(MaxFactsStringBytes) + " bytes");
      if (token == JsonTokens::Token::Number && tokens_.Length() > MaxFactsNumberBytes)
        return Cut(i, "a number longer than " + std::to_string(MaxFactsNumberBytes) + " characters");
    }
    return bytes.size();
  }

  std::size_t Cut(std::size_t at, std::string why) {
    cut_ = std::move(why);
    cutAt_ = chunkStart_ + at;
    return at;
  }

  InputBytes& input_;
  std::string_view chunk_;  // what the reader is given now
  std::size_t chunkStart_ = 0;
  long linesBefore_ = 0;
  std::size_t lineStartBefore_ = 0;
  JsonTokens tokens_;
  std::string cut_;
  std::size_t cutAt_ = 0;
  bool heldContent_ = false;
};

using Json = nlohmann::json;

constexpr std::string_view NotAFactsFile = "not a company facts file: no \"cik\" and \"facts\" of one company";

// Where the reader is in the file:
// {"cik", "entityName", "facts": {TAXONOMY: {TAG: {"units": {UNIT: [FACT, ...]}}}}}.
enum class Place : std::uint8_t { Top, Facts, Taxonomy, Concept, Units, FactList, Fact, Ignored };

// The fields of a fact read so far.
struct FactFields {
  std::string Start, End, Form, Filed, Accn;
  bool HasStart = false;
  std::optional<double> Value;
  bool ValueNotANumber = false;
};

// The facts file through nlohmann's event reader, keeping only the facts of
// the tags read and dropping each event as it comes.
class FactsEvents : public nlohmann::json_sax<Json> {
 public:
  FactsEvents(const std::vector<TagRule>& tags, std::vector<Fact>& kept) : tags_(tags), kept_(kept) {
    stack_.reserve(MaxFactsDepth);
  }

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t value) override { return Number(double(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Number(double(value)); }
  bool number_float(number_float_t value, const string_t&) override { return Number(value); }
  bool binary(binary_t&) override { return Value(); }

  bool string(string_t& text) override {
    if (At(Place::Top) && key_ == "entityName") entityName_ = text;
    if (At(Place::Top) && key_ == "cik")
      cikSeen_ = !text.empty() && text.find_first_not_of("0123456789") == string_t::npos;
    if (At(Place::Fact)) {
      if (key_ == "start") {
        fact_.Start = text;
        fact_.HasStart = true;
      } else if (key_ == "end") {
        fact_.End = text;
      } else if (key_ == "form") {
        fact_.Form = text;
      } else if (key_ == "filed") {
        fact_.Filed = text;
      } else if (key_ == "accn") {
        fact_.Accn = text;
      } else if (key_ == "val") {
        fact_.ValueNotANumber = true;
      }
    }
    return true;
  }

  bool key(string_t& name) override {
    if (stack_.empty()) return true;
    const Place at = stack_.back().Is;
    // Only the keys that say what comes next are kept.
    if (at == Place::Top || at == Place::Concept || at == Place::Fact || at == Place::Facts || at == Place::Units) {
      key_ = name;
    } else if (at == Place::Taxonomy) {
      if (stack_.back().Tag == UsGaap) usGaapSeen_ = true;
      keyTag_ = TagNamed(taxonomy_, name);
    }
    return true;
  }

  bool start_object(std::size_t) override {
    if (!Deeper()) return false;
    if (stack_.empty()) return Push(Place::Top);
    const Frame& at = stack_.back();
    switch (at.Is) {
      case Place::Top:
        if (key_ == "facts") {
          factsSeen_ = true;
          return Push(Place::Facts);
        }
        break;
      case Place::Facts:
        taxonomy_ = key_;
        if (key_ == "ifrs-full") ifrsSeen_ = true;
        return Push(Place::Taxonomy, key_ == "us-gaap" ? UsGaap : NoTag);
      case Place::Taxonomy:
        return Push(Place::Concept, keyTag_);
      case Place::Concept:
        if (key_ == "units" && at.Tag != NoTag) return Push(Place::Units, at.Tag);
        break;
      case Place::FactList:
        fact_ = FactFields{};
        return Push(Place::Fact, at.Tag);
      default:
        break;
    }
    return Push(Place::Ignored);
  }

  bool start_array(std::size_t) override {
    if (!Deeper()) return false;
    if (stack_.empty()) return NotFacts();
    const Frame& at = stack_.back();
    if (at.Is == Place::Units && key_ == tags_[at.Tag].Unit) return Push(Place::FactList, at.Tag);
    return Push(Place::Ignored);
  }

  bool end_object() override {
    const Frame done = stack_.back();
    stack_.pop_back();
    return done.Is != Place::Fact || Keep(done.Tag);
  }

  bool end_array() override {
    stack_.pop_back();
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
    parseErrorAt_ = position;
    return false;
  }

  // Why reading stopped short of the end, other than bad JSON.
  const std::string& Problem() const { return problem_; }
  std::optional<std::size_t> ParseErrorAt() const { return parseErrorAt_; }
  bool IsFactsFile() const { return cikSeen_ && factsSeen_; }
  bool UsGaapSeen() const { return usGaapSeen_; }
  bool IfrsSeen() const { return ifrsSeen_; }
  const std::string& EntityName() const { return entityName_; }

 private:
  static constexpr std::uint16_t NoTag = 0xFFFF, UsGaap = 0xFFFE;

  struct Frame {
    Place Is;
    std::uint16_t Tag;  // of a concept read, and of what is within it
  };

  bool At(Place place) const { return !stack_.empty() && stack_.back().Is == place; }

  bool Push(Place place, std::uint16_t tag = NoTag) {
    stack_.push_back({place, tag});
    return true;
  }

  bool Deeper() {
    if (stack_.size() < MaxFactsDepth) return true;
    problem_ = "nested deeper than " + std::to_string(MaxFactsDepth) + " levels";
    return false;
  }

  bool Value() { return !stack_.empty() || NotFacts(); }

  bool Number(double value) {
    if (stack_.empty()) return NotFacts();
    if (At(Place::Top) && key_ == "cik") cikSeen_ = value >= 0;
    if (At(Place::Fact) && key_ == "val") fact_.Value = value;
    return true;
  }

  bool NotFacts() {
    problem_ = NotAFactsFile;
    return false;
  }

  std::uint16_t TagNamed(std::string_view taxonomy, std::string_view name) const {
    for (std::size_t i = 0; i < tags_.size(); ++i)
      if (tags_[i].Concept == name && tags_[i].Taxonomy == taxonomy) return std::uint16_t(i);
    return NoTag;
  }

  bool Bad(std::uint16_t tag, std::string_view what) {
    problem_ = std::string(tags_[tag].Name) + ": a " + fact_.Form + " fact " + std::string(what);
    return false;
  }

  // A fact of an annual report must say when it was filed, where, for what
  // time and how much; one of another kind, or of another length than its
  // tag's, can never give a figure.
  bool Keep(std::uint16_t tag) {
    const auto form = std::find(std::begin(AnnualForms), std::end(AnnualForms), fact_.Form);
    if (form == std::end(AnnualForms)) return true;
    const std::optional<std::int32_t> end = DayOf(fact_.End), filed = DayOf(fact_.Filed);
    const std::optional<std::int32_t> start = fact_.HasStart ? DayOf(fact_.Start) : std::nullopt;
    if (!end) return Bad(tag, "whose \"end\" is not a date (YYYY-MM-DD)");
    if (fact_.HasStart && !start) return Bad(tag, "whose \"start\" is not a date (YYYY-MM-DD)");
    if (!filed) return Bad(tag, "whose \"filed\" is not a date (YYYY-MM-DD)");
    if (fact_.Accn.empty() || fact_.Accn.size() > 32) return Bad(tag, "without an accession number (\"accn\")");
    if (!fact_.Value || fact_.ValueNotANumber || !std::isfinite(*fact_.Value))
      return Bad(tag, "whose \"val\" is not a number");
    const double magnitude = std::fabs(*fact_.Value);
    if (magnitude > Real6Max || (magnitude != 0 && magnitude < Real6Min))
      return Bad(tag, "whose \"val\" is outside the six-byte range");
    const int days = fact_.HasStart ? *end - start.value_or(*end) : -1;  // -1: an instant
    if (tags_[tag].By == Match::Year ? days < MinYearDays || days > MaxYearDays : days >= 0) return true;
    if (kept_.size() == MaxFactsKept) {
      problem_ = "more than " + std::to_string(MaxFactsKept) + " facts of annual reports under the tags read";
      return false;
    }
    kept_.push_back(
        {tag, std::uint8_t(form - std::begin(AnnualForms)), *end, *filed, *fact_.Value, std::move(fact_.Accn)});
    return true;
  }

  const std::vector<TagRule>& tags_;
  std::vector<Fact>& kept_;
  std::vector<Frame> stack_;
  std::string key_;  // the last key of an object whose keys matter
  std::string taxonomy_;
  std::uint16_t keyTag_ = NoTag;
  FactFields fact_;
  std::string entityName_;
  bool cikSeen_ = false, factsSeen_ = false, usGaapSeen_ = false, ifrsSeen_ = false;
  std::string problem_;
  std::optional<std::size_t> parseErrorAt_;
};

// The facts kept, in the order the figures look them up: by tag, then by
// end, then the fact filed last at the back of the facts of one end.
class FactsByYear {
 public:
  FactsByYear(const std::vector<TagRule>& tags, std::vector<Fact> facts) : tags_(tags), facts_(std::move(facts)) {
    std::stable_sort(facts_.begin(), facts_.end(), Earlier);
  }

  std::uint16_t TagOf(std::string_view name) const {
    for (std::size_t i = 0; i < tags_.size(); ++i)
      if (tags_[i].Name == name) return std::uint16_t(i);
    return 0;  // never: the tags are made from the same table
  }

  // The ends of the facts of a tag, oldest first.
  std::vector<std::int32_t> Ends(std::uint16_t tag) const {
    std::vector<std::int32_t> ends;
    for (auto [at, end] = Of(tag); at != end; ++at)
      if (ends.empty() || ends.back() != at->End) ends.push_back(at->End);
    return ends;
  }

  // The fact of tag that a year ending on yearEnd takes, if any.
  const Fact* For(std::uint16_t tag, std::int32_t yearEnd) const {
    auto [from, to] = Of(tag);
    auto at = std::lower_bound(from, to, yearEnd, [](const Fact& f, std::int32_t day) { return f.End < day; });
    if (at == to) return nullptr;
    const bool after = tags_[tag].By == Match::AfterYear;
    if (at->End != yearEnd && !(after && at->End - yearEnd <= MaxDaysAfterYear)) return nullptr;
    const std::int32_t end = at->End;
    while (at + 1 != to && (at + 1)->End == end) ++at;
    return &*at;
  }

  FactOrigin Origin(const Fact& fact) const {
    return {std::string(tags_[fact.Tag].Name), fact.Value, std::string(AnnualForms[fact.Form]), IsoDate(fact.Filed),
            fact.Accn};
  }

 private:
  std::pair<std::vector<Fact>::const_iterator, std::vector<Fact>::const_iterator> Of(std::uint16_t tag) const {
    return std::equal_range(facts_.begin(), facts_.end(), tag, TagOrder{});
  }
  struct TagOrder {
    bool operator()(const Fact& f, std::uint16_t tag) const { return f.Tag < tag; }
    bool operator()(std::uint16_t tag, const Fact& f) const { return tag < f.Tag; }
  };

  const std::vector<TagRule>& tags_;
  std::vector<Fact> facts_;
};

const FigureOrigin* FoundFigure(const FiscalYear& year, std::size_t figure) {
  for (const FigureOrigin& found : year.Found)
    if (found.Figure == figure) return &found;
  return nullptr;
}

// The figures of the year ending on end, or why they cannot be stored.
std::string FillYear(const FactsByYear& facts, std::int32_t end, FiscalYear& year) {
  const auto figures = Figures(year.Record);
  for (const FactsChain& chain : Chains) {
    const std::size_t figure = FigureIndex(chain.Figure);
    for (const FactsStep& step : chain.Steps) {
      const Fact* base = facts.For(facts.TagOf(step.Tag), end);
      if (base == nullptr) continue;
      FigureOrigin origin{figure, {facts.Origin(*base)}};
      double value = base->Value;
      for (std::string_view plus : step.Plus)
        if (const Fact* more = facts.For(facts.TagOf(plus), end)) {
          value += more->Value;
          origin.Facts.push_back(facts.Origin(*more));
        }
      if (step.PlusFigure != nullptr)
        if (const FigureOrigin* more = FoundFigure(year, FigureIndex(step.PlusFigure))) {
          value += year.Record.*step.PlusFigure;
          origin.Facts.insert(origin.Facts.end(), more->Facts.begin(), more->Facts.end());
        }
      if (std::fabs(value) > Real6Max)
        return std::string(step.Tag) + ": the sum for " + IsoDate(end) + " is outside the six-byte range";
      *figures[figure] = RoundToReal6(value);
      year.Found.push_back(std::move(origin));
      break;
    }
  }
  for (std::size_t figure = 0; figure < FigureCount; ++figure)
    if (FoundFigure(year, figure) == nullptr) year.Missing.push_back(figure);
  std::sort(year.Found.begin(), year.Found.end(),
            [](const FigureOrigin& a, const FigureOrigin& b) { return a.Figure < b.Figure; });
  return "";
}

// The years of the facts kept, or why there are none.
std::string FillYears(const FactsByYear& facts, std::string_view name, std::vector<FiscalYear>& years) {
  std::vector<std::int32_t> ends;
  for (const FactsChain& chain : Chains)
    if (chain.Figure == YearFigure)
      for (const FactsStep& step : chain.Steps) {
        const std::vector<std::int32_t> more = facts.Ends(facts.TagOf(step.Tag));
        ends.insert(ends.end(), more.begin(), more.end());
      }
  std::sort(ends.begin(), ends.end());
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
  if (ends.empty()) return "no fiscal year: no annual report in it gives a year's net income";
  if (ends.size() > MaxFiscalYears) return "more than " + std::to_string(MaxFiscalYears) + " fiscal years";
  const std::string companyName = Utf8ToCp437Lossy(PrintableUtf8(name)).substr(0, 25);
  for (std::int32_t end : ends) {
    const std::optional<std::string> dataDate = DataDateOf(end);
    if (!dataDate) return "the fiscal year ending " + IsoDate(end) + " lies outside the years 1969 to 2068";
    FiscalYear& year = years.emplace_back();
    year.End = IsoDate(end);
    year.Record.CompanyName = companyName;
    year.Record.DataDate = *dataDate;
    if (std::string problem = FillYear(facts, end, year); !problem.empty()) return problem;
  }
  return "";
}

}  // namespace

FactsRead ReadFacts(std::string_view source, const ByteSource& input) {
  FactsRead read;
  const std::string named = PrintableUtf8(source) + ": ";
  const std::vector<TagRule> tags = TagsRead();
  std::vector<Fact> kept;
  InputBytes bytes(input, MaxFactsBytes);
  CappedJson capped(bytes);
  FactsEvents events(tags, kept);
  std::istream stream(&capped);
  try {
    (void)Json::sax_parse(stream, &events);
  } catch (const std::exception&) {
    // The event reader reports its own errors; what else it throws
    // (memory) is the same kind of failure to the user.
    read.Problem = named + "cannot be read as JSON";
    return read;
  }
  if (bytes.Failed()) {
    read.Problem = named + "cannot be read";
  } else if (bytes.TooLarge()) {
    read.Problem = named + "larger than " + std::to_string(MaxFactsBytes >> 20) + " MiB";
  } else if (!capped.HeldContent()) {
    read.Problem = named + "is empty";
  } else if (!capped.Cut().empty()) {
    read.Problem = named + capped.Cut() + " at " + capped.Where(capped.CutAt());
  } else if (!events.Problem().empty()) {
    read.Problem = named + events.Problem();
  } else if (const std::optional<std::size_t> at = events.ParseErrorAt()) {
    read.Problem = named + "not valid JSON at " + capped.Where(*at == 0 ? 0 : *at - 1);
  } else if (!events.IsFactsFile()) {
    read.Problem = named + std::string(NotAFactsFile);
  } else if (!events.UsGaapSeen()) {
    read.Problem = named + (events.IfrsSeen() ? "no us-gaap facts: the company reports under IFRS (ifrs-full), "
                                                "which this import does not read"
                                              : "no us-gaap facts");
  } else if (std::string problem = FillYears(FactsByYear(tags, std::move(kept)), events.EntityName(), read.Years);
             !problem.empty()) {
    read.Problem = named + problem;
  }
  if (!read.Ok()) read.Years.clear();
  return read;
}

namespace {

// A value as filed: every digit, never an exponent.
std::string FiledValue(double value) {
  char text[400];
  return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr);
}

// The columns of the explanation and their widths; the value's is at the
// right, the tag's last and as long as it is.
enum ExplainColumn { DateCell, FigureCell, ValueCell, FormCell, FiledCell, AccnCell, TagCell, ExplainCells };
constexpr std::size_t ExplainWidths[ExplainCells] = {8, 32, 16, 6, 10, 20, 0};

// A row of the explanation; a fact's field it lacks shows as "-".
void ExplainRow(std::ostream& out, const std::array<std::string_view, ExplainCells>& cells) {
  for (std::size_t i = 0; i < ExplainCells; ++i) {
    const std::string text = cells[i].empty() && i >= FormCell ? "-" : PrintableUtf8(cells[i]);
    const std::string pad(std::max(ExplainWidths[i], Utf8Length(text)) - Utf8Length(text), ' ');
    out << (i == 0 ? "" : "  ") << (i == ValueCell ? pad + text : i == TagCell ? text : text + pad);
  }
  out << '\n';
}

}  // namespace

void ExplainYears(std::ostream& out, std::span<const FiscalYear> years) {
  ExplainRow(out, {"date", "figure", "value", "form", "filed", "accn", "tag"});
  for (const FiscalYear& year : years) {
    const auto figures = Figures(year.Record);
    const std::string date = Cp437TextToUtf8(year.Record.DataDate.View());
    for (std::size_t figure = 0; figure < FigureCount; ++figure) {
      const std::string_view key = RecordColumns[4 + figure].Key;
      const std::string value = ShortestReal6(*figures[figure]);
      const FigureOrigin* found = FoundFigure(year, figure);
      if (found == nullptr) {
        const bool price = figure == FigureIndex(&CompanyRecord::StockPrice);
        ExplainRow(out, {date, key, value, "", "", "", price ? "no price given" : "not in the file"});
        continue;
      }
      const bool sum = found->Facts.size() > 1;
      if (sum) ExplainRow(out, {date, key, value, "", "", "", "the sum of the facts below"});
      for (const FactOrigin& fact : found->Facts) {
        const std::string filed = FiledValue(fact.Value);
        // A six-byte real holds about twelve digits: a longer value is stored rounded.
        const std::string tag =
            sum || fact.Value == *figures[figure] ? fact.Tag : fact.Tag + " (filed as " + filed + ")";
        ExplainRow(out, {sum ? "" : date, sum ? "" : key, sum ? filed : value, fact.Form, fact.Filed, fact.Accn, tag});
      }
    }
  }
}

std::optional<std::string> StoredTicker(std::string_view text) {
  const auto alnum = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  if (text.empty() || text.size() > 5 || !alnum(text.front())) return std::nullopt;
  std::string ticker;
  for (char c : text) {
    if (!alnum(c) && c != '.' && c != '-') return std::nullopt;
    ticker += c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
  }
  return ticker;
}

CheckedRows FiscalYearRows(std::span<const FiscalYear> years, std::string_view ticker) {
  CheckedRows rows;
  for (const FiscalYear& year : years) {
    ImportedRow& row = rows.Rows.emplace_back(
        ImportedRow{.Name = DataFileName(ticker), .WholeName = false, .Record = year.Record, .Line = 0});
    row.Record.TickerSymbol = ticker;
  }
  return rows;
}

namespace {

// The columns a price history must have, by name in any letter case.
constexpr std::string_view DateColumn = "Date", CloseColumn = "Close";

std::optional<std::size_t> ColumnOf(const std::vector<std::string>& header, std::string_view name) {
  for (std::size_t i = 0; i < header.size(); ++i)
    if (EqualIgnoringCase(header[i], name)) return i;
  return std::nullopt;
}

// Each row of a price history, checked as it comes; reading stops at the
// first problem.
class PriceRows {
 public:
  PriceRows(std::string_view source, PriceHistory& out) : source_(source), out_(out) {}

  bool Take(long line, const std::vector<std::string>& cells) {
    if (!dateAt_) return Header(line, cells);
    if (CsvRows::AllEmpty(cells)) return true;
    if (cells.size() != width_)
      return Problem(line, "", std::to_string(cells.size()) + " cells where the header has " + std::to_string(width_));
    if (out_.Closes.size() == MaxImportRows)
      return Problem(line, "", "more than " + std::to_string(MaxImportRows) + " rows");
    const std::string& date = cells[*dateAt_];
    const std::optional<std::int32_t> day = DayOf(Trimmed(date));
    if (!day) return Problem(line, DateColumn, Shown(date) + " is not a date (YYYY-MM-DD)");
    const std::string& close = cells[*closeAt_];
    const NumberCell price = ReadNumberCell(close);
    if (!price.Value) return Problem(line, CloseColumn, Shown(close) + " " + std::string(price.Problem));
    if (*price.Value <= 0) return Problem(line, CloseColumn, Shown(close) + " is not a price above 0");
    out_.Closes.push_back({*day, *price.Value, line});
    return true;
  }

  bool Problem(long line, std::string_view column, const std::string& what) {
    out_.Problem = PrintableUtf8(source_) + (line > 0 ? ":" + std::to_string(line) : "") + ": " +
                   (column.empty() ? "" : std::string(column) + ": ") + what;
    return false;
  }

  bool HeaderRead() const { return dateAt_.has_value(); }

 private:
  bool Header(long line, const std::vector<std::string>& cells) {
    dateAt_ = ColumnOf(cells, DateColumn);
    closeAt_ = ColumnOf(cells, CloseColumn);
    width_ = cells.size();
    if (dateAt_ && closeAt_) return true;
    return Problem(line, "",
                   "no column named " + std::string(!dateAt_ ? DateColumn : CloseColumn) +
                       " in the header: a price history needs Date and Close");
  }

  std::string_view source_;
  PriceHistory& out_;
  std::optional<std::size_t> dateAt_, closeAt_;
  std::size_t width_ = 0;
};

}  // namespace

PriceHistory ReadPrices(std::string_view source, const ByteSource& input) {
  PriceHistory read;
  PriceRows prices(source, read);
  InputBytes bytes(input);
  const bool any = bytes.FirstContent().has_value();
  CsvRows rows([&prices](long line, std::vector<std::string>& cells) { return prices.Take(line, cells); });
  for (std::string_view chunk = bytes.Next(); !chunk.empty() && rows.Feed(chunk); chunk = bytes.Next()) {
  }
  if (!bytes.TooLarge() && !bytes.Failed()) rows.Finish();
  if (bytes.Failed()) {
    prices.Problem(0, "", "cannot be read");
  } else if (bytes.TooLarge()) {
    prices.Problem(0, "", "larger than " + std::to_string(MaxImportBytes >> 20) + " MiB");
  } else if (read.Ok() && rows.Stopped()) {
    prices.Problem(rows.Stopped()->Line, "", rows.Stopped()->What);
  } else if (read.Ok() && !any) {
    prices.Problem(0, "", "is empty");
  } else if (read.Ok() && !prices.HeaderRead()) {
    prices.Problem(0, "", "no header row");
  }
  std::stable_sort(read.Closes.begin(), read.Closes.end(),
                   [](const DailyClose& a, const DailyClose& b) { return a.Day < b.Day; });
  for (std::size_t i = 1; read.Ok() && i < read.Closes.size(); ++i) {
    const DailyClose &before = read.Closes[i - 1], &close = read.Closes[i];
    if (close.Day == before.Day && close.Close != before.Close)
      prices.Problem(std::max(close.Line, before.Line), DateColumn,
                     IsoDate(close.Day) + " is also on line " + std::to_string(std::min(close.Line, before.Line)) +
                         " with another close");
  }
  if (!read.Ok()) read.Closes.clear();
  return read;
}

void SetPrice(FiscalYear& year, double price, std::string origin) {
  const std::size_t figure = FigureIndex(&CompanyRecord::StockPrice);
  year.Record.StockPrice = price;
  year.Missing.erase(std::remove(year.Missing.begin(), year.Missing.end(), figure), year.Missing.end());
  year.Found.erase(std::remove_if(year.Found.begin(), year.Found.end(),
                                  [figure](const FigureOrigin& found) { return found.Figure == figure; }),
                   year.Found.end());
  FigureOrigin priced{figure, {FactOrigin{std::move(origin), price, "", "", ""}}};
  year.Found.insert(std::upper_bound(year.Found.begin(), year.Found.end(), priced,
                                     [](const FigureOrigin& a, const FigureOrigin& b) { return a.Figure < b.Figure; }),
                    std::move(priced));
}

void SetPrices(std::span<FiscalYear> years, const PriceHistory& prices, std::string_view source) {
  for (FiscalYear& year : years) {
    const std::int32_t end = DayOf(year.End).value_or(0);
    const auto after = std::upper_bound(prices.Closes.begin(), prices.Closes.end(), end,
                                        [](std::int32_t day, const DailyClose& close) { return day < close.Day; });
    if (after == prices.Closes.begin()) continue;
    const DailyClose& close = *(after - 1);
    if (end - close.Day > MaxPriceAgeDays) continue;
    SetPrice(year, close.Close,
             "Close of " + IsoDate(close.Day) + " in " + PrintableUtf8(source) + ":" + std::to_string(close.Line));
  }
}
