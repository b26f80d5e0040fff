/*
 * Turns a JSON ticker listing in either of two layouts into an index of companies and their
 * tickers. The parser's events drive a small state machine that collects a CIK and a ticker for
 * each company or row and appends them in file order. The first value out of place stops the
 * reading and keeps its reason and line. After a complete reading, at most one ticker per company
 * is chosen to name its file; a refused input leaves an index with just its error.
 */
#include "imports/ticker_files.h"

#include <charconv>
#include <unordered_set>
#include <utility>

#include "imports/checked_rows.h"
#include "imports/json_input.h"
#include "imports/ticker_rows.h"
#include "platform/cp437.h"
#include "platform/text.h"

namespace {

using Json = nlohmann::json;

constexpr std::string_view Expected =
    "not a ticker file: neither {\"0\": {\"cik_str\": ..., \"ticker\": ...}, ...} nor "
    "{\"fields\": [...], \"data\": [[...], ...]}";

// The digits must fill the whole text: "0000001234" gives 1234, while "12a", " 12", "-5" and an
// empty text give nothing, as does a number too large for 64 bits.
std::optional<std::uint64_t> CikOfText(std::string_view text) {
  std::uint64_t cik = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), cik);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || cik > MaxCik) return std::nullopt;
  return cik;
}

// The two forms by where each value stands: a company's object within the
// top one, or the fields' names and the data's rows.
class TickerEvents : public nlohmann::json_sax<Json> {
 public:
  TickerEvents(const JsonInput& json, TickerIndex& out) : json_(json), out_(out) {}

  bool null() override { return Scalar(Value{}); }
  bool boolean(bool) override { return Scalar(Value{.Other = true}); }
  bool number_integer(number_integer_t value) override {
    // A negative number is marked as Other, since the cast would wrap it to a huge positive one.
    return Scalar(value < 0 ? Value{.Other = true} : Value{.Number = std::uint64_t(value)});
  }
  bool number_unsigned(number_unsigned_t value) override { return Scalar(Value{.Number = value}); }
  bool number_float(number_float_t, const string_t&) override { return Scalar(Value{.Other = true}); }
  bool string(string_t& text) override { return Scalar(Value{.Text = &text}); }
  bool binary(binary_t&) override { return Scalar(Value{.Other = true}); }

  bool start_object(std::size_t) override {
    if (place_ == Place::Outside) return Enter(Place::Top);
    // Under "fields" or "data" an object is refused instead of being taken for a company, and so
    // is one nested in a company or a row.
    if (place_ == Place::Top && !IsFieldsOrData()) return Enter(Place::Company);
    return Wrong(Expected);
  }
  bool end_object() override {
    if (place_ == Place::Company) return EndCompany();
    place_ = Place::Outside;
    return true;
  }
  bool start_array(std::size_t) override {
    if (place_ == Place::Top && key_ == "fields") {
      fieldsSeen_ = true;
      return Enter(Place::Fields);
    }
    if (place_ == Place::Top && key_ == "data") {
      // Rows are read by column position, so the positions must be known before the first row
      // comes; a later "fields" could not be applied to rows already passed.
      if (!fieldsSeen_) return Wrong("\"data\" before \"fields\", which names its columns");
      if (!cikField_ || !tickerField_) return Wrong("\"fields\" does not name both \"cik\" and \"ticker\"");
      return Enter(Place::Data);
    }
    if (place_ == Place::Data) {
      // Each row starts counting its cells afresh and forgets the last row's values, or a short
      // row would inherit them.
      cell_ = 0;
      cik_.reset();
      ticker_.reset();
      return Enter(Place::Row);
    }
    return Wrong(Expected);
  }
  bool end_array() override {
    if (place_ == Place::Row) {
      place_ = Place::Data;
      return Listed();
    }
    place_ = Place::Top;
    return true;
  }
  bool key(string_t& name) override {
    key_ = name;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    // Set for broken JSON alone: when a handler returns false the parser stops without calling
    // this, so Stopped and ParseFailed tell two causes apart.
    parseFailed_ = true;
    return false;
  }

  bool Stopped() const { return stopped_; }
  const std::string& Why() const { return why_; }
  long WhyLine() const { return whyLine_; }
  bool ParseFailed() const { return parseFailed_; }
  // True once the top object has been opened and closed again, so an empty object counts as a
  // whole listing of no companies.
  bool Whole() const { return place_ == Place::Outside && topSeen_; }

 private:
  enum class Place { Outside, Top, Company, Fields, Data, Row };

  // A value as the two forms take it: a CIK is a number or its digits, a
  // ticker a string or null.
  struct Value {
    // Points at the parser's own string, good just for the current event; what is kept of it must
    // be copied.
    const std::string* Text = nullptr;
    std::optional<std::uint64_t> Number{};
    bool Other = false;
  };

  bool IsFieldsOrData() const { return key_ == "fields" || key_ == "data"; }

  bool Enter(Place place) {
    if (place == Place::Top) topSeen_ = true;
    if (place == Place::Company) {
      cik_.reset();
      ticker_.reset();
      cikGiven_ = false;
    }
    place_ = place;
    return true;
  }

  bool Scalar(const Value& value) {
    switch (place_) {
      case Place::Company:
        if (key_ == "cik_str") return TakeCik(value);
        if (key_ == "ticker") return TakeTicker(value);
        return true;
      case Place::Fields:
        if (value.Text == nullptr) return Wrong("\"fields\" holds a value other than a name");
        // With fields of "cik", "name", "ticker", the CIK is taken from cell 0 and the ticker from
        // cell 2 of each row; other names are counted but not kept.
        if (*value.Text == "cik") cikField_ = fields_;
        if (*value.Text == "ticker") tickerField_ = fields_;
        ++fields_;
        return true;
      case Place::Row: {
        const std::size_t cell = cell_++;
        if (cell == cikField_) return TakeCik(value);
        if (cell == tickerField_) return TakeTicker(value);
        return true;
      }
      // A bare value outside the top object, directly in it, or directly in "data" fits neither
      // layout.
      default:
        return Wrong(Expected);
    }
  }

  bool TakeCik(const Value& value) {
    cikGiven_ = true;
    // Null, true, a fraction and a negative number all arrive without a Number, so they end in the
    // same refusal as a text that is not digits.
    cik_ = value.Text != nullptr ? CikOfText(*value.Text) : value.Number;
    if (!cik_ || *cik_ > MaxCik) return Wrong("a CIK that is not a number of at most ten digits");
    return true;
  }

  bool TakeTicker(const Value& value) {
    if (value.Other || value.Number) return Wrong("a ticker that is not text");
    // Stored trimmed and in upper case, the form CompanyListing compares with. A null leaves the
    // ticker unset, which Listed passes over.
    if (value.Text != nullptr) ticker_ = UpperCased(Trimmed(*value.Text));
    return true;
  }

  bool EndCompany() {
    place_ = Place::Top;
    if (!cikGiven_) return Wrong("a company without its \"cik_str\"");
    return Listed();
  }

  // A company listed without a ticker (null) names no file.
  bool Listed() {
    // A row too short to reach the CIK column ends up here. The CIK is demanded before the ticker
    // is looked at, so even an entry without a ticker needs one.
    if (!cik_) return Wrong("a row without its CIK");
    if (!ticker_ || ticker_->empty()) return true;
    // Entries skipped for want of a ticker do not count towards this limit.
    if (out_.Listed.size() == MaxImportRows) return Wrong("more than " + std::to_string(MaxImportRows) + " tickers");
    out_.Listed.push_back({*cik_, *ticker_});
    return true;
  }

  bool Wrong(std::string_view what) {
    why_ = what;
    whyLine_ = json_.Line();
    stopped_ = true;
    return false;
  }

  const JsonInput& json_;
  TickerIndex& out_;
  Place place_ = Place::Outside;
  std::string key_;
  bool topSeen_ = false, fieldsSeen_ = false, cikGiven_ = false;
  std::size_t fields_ = 0, cell_ = 0;
  std::optional<std::size_t> cikField_, tickerField_;
  std::optional<std::uint64_t> cik_;
  std::optional<std::string> ticker_;
  bool stopped_ = false, parseFailed_ = false;
  std::string why_;
  long whyLine_ = 0;
};

// Which ticker names each company's file.
void ChooseFileTickers(TickerIndex& index) {
  // Stored forms already given out, so that no two companies share a file name.
  std::unordered_set<std::string> taken;
  for (const ListedTicker& listed : index.Listed) {
    // Listing order decides: a company keeps the first of its tickers that can be stored and is
    // still free. If company 1 lists AA and BB and company 2 lists AA and CC, in that order, 1
    // gets AA and 2 gets CC. BB is skipped before it is reserved, so another company may still
    // take it.
    if (index.FileTicker.contains(listed.Cik)) continue;
    const std::optional<std::string> stored = StoredTicker(listed.Ticker);
    if (stored && taken.insert(*stored).second) index.FileTicker.emplace(listed.Cik, *stored);
  }
}

}  // namespace

// The pointer leads into the index itself, so it must not outlive the index or its entry; null
// means that no ticker was chosen for the company.
const std::string* TickerIndex::FileTickerOf(std::uint64_t cik) const {
  const auto found = FileTicker.find(cik);
  return found == FileTicker.end() ? nullptr : &found->second;
}

// Searches every listed ticker, not just those chosen for files; where several companies list the
// same one, the first in the file wins.
std::optional<std::uint64_t> TickerIndex::CompanyListing(std::string_view ticker) const {
  const std::string wanted = UpperCased(Trimmed(ticker));
  for (const ListedTicker& listed : Listed)
    if (listed.Ticker == wanted) return listed.Cik;
  return std::nullopt;
}

TickerIndex ReadTickerFile(std::string_view source, const ByteSource& input) {
  const std::string named = PrintableUtf8(source);
  TickerIndex index;
  InputBytes bytes(input);
  JsonInput json(bytes, {.String = MaxCellBytes, .Number = 64, .Word = 64});
  TickerEvents events(json, index);
  const bool read = json.Read(events);
  const auto refuse = [&](long line, std::string what) {
    // Replacing the whole index throws away companies already read, so a caller never gets part of
    // a listing along with an error.
    index = TickerIndex{.Error = ImportProblem(named, line, "", what)};
    return index;
  };
  // The order of these checks picks the message: input that fell short or was cut at an overlong
  // value can also look like broken JSON, so those causes are told first.
  if (const std::string shortfall = bytes.Shortfall(); !shortfall.empty()) return refuse(0, shortfall);
  if (!read) return refuse(0, "cannot be read as JSON");
  if (!json.HeldContent()) return refuse(0, "is empty");
  if (json.Cut() != JsonTokens::Token::None)
    return refuse(json.CutAt().Line(), "a value longer than " + std::to_string(MaxCellBytes) + " bytes");
  if (events.Stopped()) return refuse(events.WhyLine(), events.Why());
  if (events.ParseFailed()) return refuse(json.Line(), "not valid JSON here");
  if (!events.Whole()) return refuse(0, std::string(Expected));
  // Runs last because the choice depends on the complete list in its order.
  ChooseFileTickers(index);
  return index;
}
