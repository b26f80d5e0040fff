#include "company/record_import.h"

#include <algorithm>
#include <bitset>
#include <charconv>
#include <cmath>
#include <exception>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "company/import_input.h"
#include "company/number_text.h"
#include "company/real6.h"
#include "company/record_exchange.h"
#include "screen/cp437.h"
#include "screen/file_ops.h"

void CheckedRows::Add(std::string problem) {
  if (Problems.size() < MaxProblemsListed) Problems.push_back(std::move(problem));
  ++ProblemCount;
}

namespace {

using Kind = RecordColumn::Kind;

std::optional<std::size_t> ColumnNamed(std::string_view key) {
  for (std::size_t i = 0; i < RecordColumns.size(); ++i)
    if (RecordColumns[i].Key == key) return i;
  return std::nullopt;
}

// For a decimal that does not fit a double: whether it is too large rather
// than too small, from the place of its first significant digit.
bool TooLarge(std::string_view digits, std::string_view exponent) {
  long place = 0;  // of the first nonzero digit, 0 for the units
  const std::size_t point = digits.find('.');
  const std::string_view whole = digits.substr(0, point);
  const std::size_t first = whole.find_first_not_of('0');
  if (first != std::string_view::npos) {
    place = long(whole.size() - first);
  } else if (point != std::string_view::npos) {
    const std::string_view fraction = digits.substr(point + 1);
    place = -long(fraction.find_first_not_of('0'));
  }
  long scale = 0;
  const bool negative = !exponent.empty() && exponent.front() == '-';
  for (char c : exponent)
    if (c >= '0' && c <= '9') scale = std::min(scale * 10 + (c - '0'), 100'000L);
  return place + (negative ? -scale : scale) > 0;
}

// Each row's cells go into one record, checked against its column's rules.
// The rows come in input order, from CSV or JSON alike.
class RowChecker {
 public:
  RowChecker(std::string_view source, CheckedRows& out) : source_(source), out_(out) {}

  // A problem of the input as a whole, or of a line: "SOURCE:LINE: column: what".
  void Problem(long line, std::string_view column, const std::string& what) {
    std::string text(source_);
    if (line > 0) text += ":" + std::to_string(line);
    text += ": ";
    if (!column.empty()) text += PrintableUtf8(column) + ": ";
    out_.Add(text + what);
  }

  // False when no further row may come.
  bool BeginRow(long line) {
    if (out_.Rows.size() + rejected_ >= MaxImportRows) {
      Problem(line, "", "more than " + std::to_string(MaxImportRows) + " rows");
      return false;
    }
    row_ = ImportedRow{};
    row_.Record.PreferredStockObligation = 1;  // as the untouched input field gives it
    row_.Line = cellLine_ = line;
    rowOk_ = true;
    fileSeen_ = false;
    return true;
  }

  // A cell as text: CSV's every cell, JSON's strings.
  // Where the cells that follow stand, when a row spans lines.
  void AtLine(long line) { cellLine_ = line; }

  void SetText(std::size_t columnIndex, std::string_view utf8) {
    const RecordColumn& column = Touch(columnIndex);
    if (column.Is == Kind::File) return SetFile(utf8);
    if (column.Is == Kind::Number) return SetNumber(columnIndex, utf8);
    if (std::size_t pos = 0; !AllValidUtf8(utf8, pos)) return Reject(column, Shown(utf8) + " is not valid UTF-8");
    const std::optional<std::string> codes = Utf8ToCp437(utf8);
    if (!codes) return Reject(column, Shown(utf8) + " holds a character the code page lacks");
    if (codes->size() > column.Capacity)
      return Reject(column, Shown(utf8) + " is longer than " + std::to_string(column.Capacity) + " characters");
    SetColumnText(row_.Record, column, *codes);
  }

  // A cell written as a number: JSON's numbers, and CSV's cells of number columns.
  void SetNumber(std::size_t columnIndex, std::string_view text) {
    const RecordColumn& column = Touch(columnIndex);
    if (column.Is != Kind::Number) return Reject(column, Shown(text) + " is a number, not a text");
    const NumberCell cell = ReadNumberCell(text);
    if (!cell.Value) return Reject(column, Shown(text) + " " + std::string(cell.Problem));
    *Figures(row_.Record)[column.Field] = *cell.Value;
  }

  // JSON's null: the untouched field's value, except for the file, which must be named.
  void SetNothing(std::size_t columnIndex) {
    if (Touch(columnIndex).Is == Kind::File) Reject(RecordColumns[columnIndex], "is empty");
  }

  // A value of a kind no column takes, such as true.
  void SetOther(std::size_t columnIndex, std::string_view what) {
    const RecordColumn& column = Touch(columnIndex);
    Reject(column, std::string(what) + (column.Is == Kind::Number ? " is not a number" : " is not a text"));
  }

  void EndRow() {
    cellLine_ = row_.Line;
    if (!fileSeen_) Reject(RecordColumns[0], "missing");
    if (!rowOk_) {
      ++rejected_;
      return;
    }
    std::string folded = row_.BaseName;
    for (char& c : folded)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    const auto [earlier, added] = lineOfFile_.try_emplace(std::move(folded), row_.Line);
    if (!added) {
      Reject(RecordColumns[0], Shown(fileCell_) + " is also on line " + std::to_string(earlier->second));
      ++rejected_;
      return;
    }
    out_.Rows.push_back(std::move(row_));
  }

 private:
  const RecordColumn& Touch(std::size_t columnIndex) {
    if (RecordColumns[columnIndex].Is == Kind::File) fileSeen_ = true;
    return RecordColumns[columnIndex];
  }

  static bool AllValidUtf8(std::string_view text, std::size_t& pos) {
    while (pos < text.size())
      if (!NextUtf8(text, pos)) return false;
    return true;
  }

  void Reject(const RecordColumn& column, const std::string& what) {
    Problem(cellLine_, column.Key, what);
    rowOk_ = false;
  }

  // A base name as the file-name window takes it: printable ASCII, no '/'.
  void SetFile(std::string_view text) {
    fileCell_ = text;
    std::string_view base = text;
    if (base.size() >= 3 && EqualIgnoringCase(base.substr(base.size() - 3), ".kv")) base.remove_suffix(3);
    if (base.empty()) return Reject(RecordColumns[0], "is empty");
    if (base.size() > 8) return Reject(RecordColumns[0], Shown(text) + " is longer than 8 characters");
    if (std::any_of(base.begin(), base.end(), [](char c) { return c < ' ' || c > '~' || c == '/'; }))
      return Reject(RecordColumns[0], Shown(text) + " holds a character a file name cannot have");
    row_.BaseName = std::string(base);
  }

  std::string_view source_;
  CheckedRows& out_;
  ImportedRow row_;
  std::string fileCell_;  // as the input wrote it
  long cellLine_ = 0;
  bool rowOk_ = true;
  bool fileSeen_ = false;
  std::size_t rejected_ = 0;
  std::unordered_map<std::string, long> lineOfFile_;
};

// CSV: a header row naming the columns, then a row per record.
class CsvImport {
 public:
  explicit CsvImport(RowChecker& checker)
      : checker_(checker), rows_([this](long line, std::vector<std::string>& cells) { return Take(line, cells); }) {}

  // False once reading should stop.
  bool Feed(std::string_view bytes) {
    const bool more = rows_.Feed(bytes);
    TellFault();
    return more;
  }

  void Finish() {
    if (rows_.Stopped() || stopped_) return;
    rows_.Finish();
    TellFault();
    if (!headerRead_ && !rows_.Stopped()) checker_.Problem(0, "", "no header row");
  }

 private:
  bool Take(long line, const std::vector<std::string>& cells) {
    headerRead_ ? Row(line, cells) : Header(line, cells);
    return !stopped_;
  }

  void Header(long line, const std::vector<std::string>& cells) {
    headerRead_ = true;
    std::bitset<RecordColumns.size()> seen;
    bool usable = true;
    for (const std::string& name : cells) {
      const std::optional<std::size_t> column = ColumnNamed(name);
      if (!column) {
        checker_.Problem(line, name, "not a column of a record");
        usable = false;
      } else if (seen[*column]) {
        checker_.Problem(line, name, "column given twice");
        usable = false;
      } else {
        seen[*column] = true;
      }
      columns_.push_back(column.value_or(0));
    }
    if (!seen[0]) {
      checker_.Problem(line, RecordColumns[0].Key, "column missing");
      usable = false;
    }
    stopped_ = !usable;  // rows read under a wrong header would only repeat its problem
  }

  void Row(long line, const std::vector<std::string>& cells) {
    if (CsvRows::AllEmpty(cells)) return;
    if (cells.size() != columns_.size()) {
      checker_.Problem(line, "",
                       std::to_string(cells.size()) + " cells where the header has " + std::to_string(columns_.size()));
      return;
    }
    if (!checker_.BeginRow(line)) {
      stopped_ = true;
      return;
    }
    for (std::size_t i = 0; i < cells.size(); ++i) checker_.SetText(columns_[i], cells[i]);
    checker_.EndRow();
  }

  // A fault names the column of the cell it lies in, once the header has named them.
  void TellFault() {
    const std::optional<CsvRows::Fault>& fault = rows_.Stopped();
    if (!fault || faultTold_) return;
    faultTold_ = true;
    const bool named = headerRead_ && fault->Cell && *fault->Cell < columns_.size();
    checker_.Problem(fault->Line, named ? RecordColumns[columns_[*fault->Cell]].Key : "", fault->What);
  }

  RowChecker& checker_;
  CsvRows rows_;
  std::vector<std::size_t> columns_;  // the record column of each cell
  bool headerRead_ = false, stopped_ = false, faultTold_ = false;
};

// The bytes of InputBytes one by one, as nlohmann's reader takes its input,
// counting the lines they pass.
class JsonBytes {
 public:
  explicit JsonBytes(InputBytes& input) : input_(input) {}
  bool AtEnd() {
    if (held_.empty()) held_ = input_.Next();
    return held_.empty();
  }
  char Current() const { return held_.front(); }
  void Advance() {
    const char c = held_.front();
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') contentLine_ = line_;
    if (c == '\n') ++line_;
    held_.remove_prefix(1);
  }
  // The line of the last byte taken that is not a blank: the reader takes
  // one byte past a number before it hands the number on.
  long Line() const { return contentLine_; }

 private:
  InputBytes& input_;
  std::string_view held_;
  long line_ = 1, contentLine_ = 1;
};

struct JsonIterator {
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  JsonBytes* bytes = nullptr;  // nullptr: the end
  char current = 0;

  char operator*() {
    current = bytes->Current();
    return current;
  }
  JsonIterator& operator++() {
    bytes->Advance();
    return *this;
  }
  JsonIterator operator++(int) {
    JsonIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const JsonIterator& other) const { return AtEnd() == other.AtEnd(); }
  bool AtEnd() const { return bytes == nullptr || bytes->AtEnd(); }
};

using Json = nlohmann::json;

// JSON through nlohmann's event reader: an array of flat objects, one per
// row, taken as they come instead of building the whole document.
class JsonImport : public nlohmann::json_sax<Json> {
 public:
  JsonImport(RowChecker& checker, JsonBytes& bytes) : checker_(checker), bytes_(bytes) {}

  bool null() override { return Value([&](std::size_t c) { checker_.SetNothing(c); }); }
  bool boolean(bool value) override {
    return Value([&](std::size_t c) { checker_.SetOther(c, value ? "true" : "false"); });
  }
  bool number_integer(number_integer_t value) override { return Number(std::to_string(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Number(std::to_string(value)); }
  bool number_float(number_float_t, const string_t& text) override { return Number(text); }
  bool string(string_t& text) override { return Value([&](std::size_t c) { checker_.SetText(c, text); }); }
  bool binary(binary_t&) override { return Misplaced("a value JSON text cannot hold"); }

  bool start_object(std::size_t) override {
    if (depth_ != 1) return Misplaced("an object");
    depth_ = 2;
    seen_.reset();
    column_.reset();
    return checker_.BeginRow(bytes_.Line());
  }
  bool key(string_t& name) override {
    keyLine_ = bytes_.Line();
    checker_.AtLine(keyLine_);
    column_ = ColumnNamed(name);
    if (!column_) {
      checker_.Problem(keyLine_, name, "not a column of a record");
    } else if (seen_[*column_]) {
      checker_.Problem(keyLine_, name, "given twice");
      column_.reset();
    } else {
      seen_[*column_] = true;
    }
    return true;
  }
  bool end_object() override {
    checker_.EndRow();
    depth_ = 1;
    return true;
  }
  bool start_array(std::size_t) override {
    if (depth_ != 0) return Misplaced("a list");
    depth_ = 1;
    return true;
  }
  bool end_array() override {
    depth_ = 0;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    parseFailed_ = true;
    return false;
  }

  bool ParseFailed() const { return parseFailed_; }
  bool Stopped() const { return stopped_; }

 private:
  template <typename Set>
  bool Value(Set set) {
    if (depth_ != 2) return Misplaced("a single value");
    if (column_) set(*column_);  // an unknown key's value is told with the key
    return true;
  }

  bool Number(const std::string& text) {
    return Value([&](std::size_t c) { checker_.SetNumber(c, text); });
  }

  // Anything but an array of objects of plain values: reading stops there.
  bool Misplaced(std::string_view what) {
    const bool inObject = depth_ == 2 && column_;
    checker_.Problem(inObject ? keyLine_ : bytes_.Line(), inObject ? RecordColumns[*column_].Key : "",
                     std::string(what) + (inObject ? " where a number or text belongs"
                                                   : " where the array's next object belongs"));
    stopped_ = true;
    return false;
  }

  RowChecker& checker_;
  JsonBytes& bytes_;
  int depth_ = 0;  // 1 in the array, 2 in one of its objects
  std::bitset<RecordColumns.size()> seen_;
  std::optional<std::size_t> column_;  // of the key whose value comes next
  long keyLine_ = 0;
  bool parseFailed_ = false, stopped_ = false;
};

}  // namespace

NumberCell ReadNumberCell(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {.Value = 0.0};
  text = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
  const std::optional<PlainDecimal> parts = SplitPlainDecimal(text);
  if (!parts) return {.Problem = "is not a number"};

  double magnitude = 0;
  const std::string_view number = parts->Number;
  const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), magnitude);
  if (ec == std::errc::result_out_of_range)
    magnitude = TooLarge(parts->Mantissa, parts->Exponent) ? HUGE_VAL : 0x1p-1074;
  else if (ec != std::errc() || ptr != number.data() + number.size())
    return {.Problem = "is not a number"};
  // The range is the input fields': they read a magnitude outside it as 0.
  // Here a magnitude below the smallest Real6 is refused as well, rather than
  // stored as 0: a figure quietly zero turns the ratios built on it into
  // nonsense.
  if (magnitude > Real6Max || (magnitude != 0 && magnitude < Real6Min))
    return {.Problem = "is outside the six-byte range"};
  return {.Value = RoundToReal6(parts->Negative ? -magnitude : magnitude)};
}

CheckedRows ReadImport(std::string_view source, const ByteSource& input) {
  CheckedRows checked;
  RowChecker checker(source, checked);
  InputBytes bytes(input);
  const std::optional<char> first = bytes.FirstContent();
  if (first == '[') {
    JsonBytes jsonBytes(bytes);
    JsonImport events(checker, jsonBytes);
    try {
      (void)Json::sax_parse(JsonIterator{&jsonBytes}, JsonIterator{}, &events);
    } catch (const std::exception&) {
      // The event reader reports its own errors; what else it throws
      // (memory) is the same kind of failure to the user.
      checker.Problem(0, "", "cannot be read as JSON");
    }
    if (events.ParseFailed() && !bytes.TooLarge() && !bytes.Failed())
      checker.Problem(jsonBytes.Line(), "", "not valid JSON here");
  } else if (first) {
    CsvImport csv(checker);
    for (std::string_view chunk = bytes.Next(); !chunk.empty() && csv.Feed(chunk); chunk = bytes.Next()) {
    }
    if (!bytes.TooLarge() && !bytes.Failed()) csv.Finish();
  } else if (!bytes.Failed()) {
    checker.Problem(0, "", "holds nothing to import");
  }
  if (bytes.TooLarge()) checker.Problem(0, "", "larger than " + std::to_string(MaxImportBytes >> 20) + " MiB");
  if (bytes.Failed()) checker.Problem(0, "", "cannot be read");
  if (!checked.Ok()) checked.Rows.clear();
  return checked;
}

CheckedRows ReadImport(std::string_view source, std::string_view content) {
  return ReadImport(source, ContentSource(content));
}
