#include "imports/record_import.h"

#include <algorithm>
#include <bitset>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "imports/import_input.h"
#include "platform/cp437.h"
#include "platform/file_ops.h"
#include "platform/text.h"
#include "record/data_file_name.h"
#include "record/number_text.h"
#include "record/periods.h"
#include "record/real6.h"
#include "record/record_exchange.h"

void CheckedRows::Add(std::string problem) {
  if (Problems.size() < MaxProblemsListed) Problems.push_back(std::move(problem));
  ++ProblemCount;
}

namespace {

using Kind = RecordColumn::Kind;

// The most a file name may take in a directory.
constexpr std::size_t MaxFileNameBytes = 255;

// A cell under a header cell that names nothing.
constexpr std::size_t NoColumn = SIZE_MAX;

bool AllValidUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();)
    if (!NextUtf8(text, pos)) return false;
  return true;
}

// A header as a person or a spreadsheet writes it: "Total Assets" and
// "total-assets" are total_assets.
std::string KeyOfHeader(std::string_view name) {
  std::string key = LowerCased(Trimmed(name));
  for (char& c : key)
    if (c == ' ' || c == '-') c = '_';
  return key;
}

std::optional<std::size_t> ColumnNamed(std::string_view name) {
  const std::string key = KeyOfHeader(name);
  for (std::size_t i = 0; i < RecordColumns.size(); ++i)
    if (RecordColumns[i].Key == key) return i;
  return std::nullopt;
}

// The least number of characters to insert, delete or change to make a into b.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// What is said of a header or key that names no column: the key it most
// likely means, when one is close, and where they are all listed.
std::string UnknownColumn(std::string_view name) {
  const std::string key = KeyOfHeader(name);
  std::string_view nearest;
  // A name far longer than any key is like none of them.
  if (key.size() <= 64) {
    std::size_t best = SIZE_MAX;
    for (const RecordColumn& column : RecordColumns) {
      const std::size_t distance = EditDistance(key, column.Key);
      if (distance < best && distance <= std::max<std::size_t>(1, column.Key.size() / 3)) {
        best = distance;
        nearest = column.Key;
      }
    }
  }
  return "not a column of a record (" + (nearest.empty() ? "" : "did you mean " + std::string(nearest) + "? ") +
         "kestrova --help lists them)";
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
    out_.Add(ImportProblem(source_, line, column, what));
  }

  // False when no further row may come.
  bool BeginRow(long line) {
    if (rows_ == MaxImportRows) {
      Problem(line, "", "more than " + std::to_string(MaxImportRows) + " rows");
      return false;
    }
    ++rows_;
    row_ = ImportedRow{};
    row_.Record.PreferredStockObligation = 1;  // as the untouched input field gives it
    row_.Line = cellLine_ = line;
    fileSeen_ = named_ = false;
    return true;
  }

  // Where the cells that follow stand, when a row spans lines.
  void AtLine(long line) { cellLine_ = line; }

  // A cell as text: CSV's every cell, JSON's strings.
  void SetText(std::size_t columnIndex, std::string_view utf8) {
    const RecordColumn& column = Touch(columnIndex);
    if (column.Is == Kind::File) return SetFile(utf8);
    if (column.Is == Kind::Number) return SetNumber(columnIndex, utf8);
    if (!AllValidUtf8(utf8)) return Reject(column, Shown(utf8) + " is not valid UTF-8");
    const std::optional<std::string> codes = Utf8ToCp437(utf8);
    if (!codes) return Reject(column, Shown(utf8) + " holds a character the code page lacks");
    if (codes->size() <= column.Capacity) return SetColumnText(row_.Record, column, *codes);
    if (column.Key == "date") {
      // 12/31/2023 as a spreadsheet writes it is the 12/31/23 the field holds.
      if (const std::optional<std::string> date = ShortDataDate(*codes))
        return SetColumnText(row_.Record, column, *date);
      if (DataDateDay(*codes))
        return Reject(column, Shown(utf8) + " is longer than 8 characters, and as M/D/YY it would read as another " +
                                  "year (M/D/YY holds 1969 to 2068)");
    }
    Reject(column, Shown(utf8) + " is longer than " + std::to_string(column.Capacity) + " characters");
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

  // A row whose file cell names a file is kept whatever its other cells, so
  // that the problems of its file as a whole are told with those of the cells.
  void EndRow() {
    cellLine_ = row_.Line;
    if (!fileSeen_) Reject(RecordColumns[0], "missing");
    if (named_) out_.Rows.push_back(std::move(row_));
  }

 private:
  const RecordColumn& Touch(std::size_t columnIndex) {
    if (RecordColumns[columnIndex].Is == Kind::File) fileSeen_ = true;
    return RecordColumns[columnIndex];
  }

  void Reject(const RecordColumn& column, const std::string& what) { Problem(cellLine_, column.Key, what); }

  // A name the shell, the listings and the file system all take as it is:
  // every name --export writes, and a base name, which is saved as a save
  // names a new file.
  void SetFile(std::string_view text) {
    const RecordColumn& file = RecordColumns[0];
    const bool hasExtension = HasDataFileExtension(text);
    if (text.size() == (hasExtension ? 3 : 0)) return Reject(file, "is empty");
    if (!AllValidUtf8(text)) return Reject(file, Shown(text) + " is not valid UTF-8");
    if (PrintableUtf8(text) != text || text.find('/') != std::string_view::npos)
      return Reject(file, Shown(text) + " holds a character a file name cannot have");
    if (text.front() == '-')
      return Reject(file, Shown(text) + " begins with '-', which a command line takes for an option");
    if (text.front() == '.')
      return Reject(file, Shown(text) + " begins with '.', which hides a file from the listings");
    std::string name = hasExtension ? std::string(text) : DataFileName(text);
    if (name.size() > MaxFileNameBytes)
      return Reject(file, Shown(text) + " is longer than " + std::to_string(MaxFileNameBytes) +
                              " bytes, the most a file name may have");
    row_.Name = std::move(name);
    row_.WholeName = hasExtension;
    named_ = true;
  }

  std::string_view source_;
  CheckedRows& out_;
  ImportedRow row_;
  long cellLine_ = 0;
  bool fileSeen_ = false;
  bool named_ = false;  // the row's file cell names a file
  std::size_t rows_ = 0;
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
    // A spreadsheet saves the empty cells at the end of its widest row into
    // the header too; such columns are nothing as long as they stay empty.
    named_ = cells.size();
    while (named_ > 0 && cells[named_ - 1].empty()) --named_;
    std::bitset<RecordColumns.size()> seen;
    bool usable = true;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const std::string& name = cells[i];
      std::size_t column = NoColumn;
      if (i < named_ && name.empty()) {
        checker_.Problem(line, "", "column " + std::to_string(i + 1) + " of the header has no name");
        usable = false;
      } else if (i < named_) {
        const std::optional<std::size_t> named = ColumnNamed(name);
        if (!named) {
          checker_.Problem(line, name, UnknownColumn(name));
          usable = false;
        } else if (seen[*named]) {
          checker_.Problem(line, name, "given twice");
          usable = false;
        } else {
          seen[*named] = true;
          column = *named;
        }
      }
      columns_.push_back(column);
    }
    if (!seen[0]) {
      checker_.Problem(line, RecordColumns[0].Key, "column missing");
      usable = false;
    }
    stopped_ = !usable;  // rows read under a wrong header would only repeat its problem
  }

  void Row(long line, const std::vector<std::string>& cells) {
    if (CsvRows::AllEmpty(cells)) return;
    if (cells.size() < named_ || cells.size() > columns_.size()) {
      checker_.Problem(line, "",
                       std::to_string(cells.size()) + " cells where the header has " + std::to_string(columns_.size()));
      return;
    }
    if (!checker_.BeginRow(line)) {
      stopped_ = true;
      return;
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (columns_[i] != NoColumn)
        checker_.SetText(columns_[i], cells[i]);
      else if (!cells[i].empty())
        checker_.Problem(
            line, "", Shown(cells[i]) + " is in column " + std::to_string(i + 1) + ", which the header does not name");
    }
    checker_.EndRow();
  }

  // A fault names the column of the cell it lies in, once the header has named them.
  void TellFault() {
    const std::optional<CsvRows::Fault>& fault = rows_.Stopped();
    if (!fault || faultTold_) return;
    faultTold_ = true;
    const bool named =
        headerRead_ && fault->Cell && *fault->Cell < columns_.size() && columns_[*fault->Cell] != NoColumn;
    checker_.Problem(fault->Line, named ? RecordColumns[columns_[*fault->Cell]].Key : "", fault->What);
  }

  RowChecker& checker_;
  CsvRows rows_;
  std::vector<std::size_t> columns_;  // the record column of each cell, or NoColumn
  std::size_t named_ = 0;             // the header's cells up to the last that is not empty
  bool headerRead_ = false, stopped_ = false, faultTold_ = false;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The bytes of InputBytes one by one, as nlohmann's reader takes its input,
// counting the lines they pass as CSV counts them. The reader keeps every
// byte of a token, and every byte since its last one for its messages, so
// that a run of blanks goes to it as one blank, and a token that grows past
// MaxCellBytes ends the input there: any input costs the reader the same
// bounded memory.
class JsonBytes {
 public:
  explicit JsonBytes(InputBytes& input) : input_(input) {}
  bool AtEnd() {
    if (tooLong_) return true;
    if (held_.empty()) held_ = input_.Next();
    return held_.empty();
  }
  char Current() const { return held_.front(); }
  void Advance() {
    const char c = Take();
    if (!tokens_.InString() && IsBlank(c))
      while (!AtEnd() && IsBlank(held_.front())) (void)Take();
  }
  // The line of the last byte taken that is not a blank: the reader takes
  // one byte past a number before it hands the number on.
  long Line() const { return contentLine_; }
  // The input was ended at a token longer than MaxCellBytes.
  bool TooLong() const { return tooLong_; }

 private:
  char Take() {
    const char c = held_.front();
    held_.remove_prefix(1);
    if (!IsBlank(c)) contentLine_ = line_;
    if (c == '\r' || (c == '\n' && !lastWasCr_)) ++line_;
    lastWasCr_ = c == '\r';
    (void)tokens_.Take(c);
    tooLong_ = tokens_.Length() > MaxCellBytes;
    return c;
  }

  InputBytes& input_;
  std::string_view held_;
  long line_ = 1, contentLine_ = 1;
  bool lastWasCr_ = false;
  JsonTokens tokens_;
  bool tooLong_ = false;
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

  bool null() override {
    return Value([&](std::size_t c) { checker_.SetNothing(c); });
  }
  bool boolean(bool value) override {
    return Value([&](std::size_t c) { checker_.SetOther(c, value ? "true" : "false"); });
  }
  bool number_integer(number_integer_t value) override { return Number(std::to_string(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Number(std::to_string(value)); }
  bool number_float(number_float_t, const string_t& text) override { return Number(text); }
  bool string(string_t& text) override {
    return Value([&](std::size_t c) { checker_.SetText(c, text); });
  }
  bool binary(binary_t&) override { return Misplaced("a value JSON text cannot hold"); }

  bool start_object(std::size_t) override {
    if (depth_ != 1) return Misplaced("an object");
    depth_ = 2;
    seen_.reset();
    column_.reset();
    afterKey_ = false;
    return checker_.BeginRow(bytes_.Line());
  }
  bool key(string_t& name) override {
    keyLine_ = bytes_.Line();
    checker_.AtLine(keyLine_);
    afterKey_ = true;
    column_ = ColumnNamed(name);
    if (!column_) {
      checker_.Problem(keyLine_, name, UnknownColumn(name));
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
  // A number beyond a double's range is a number too large, as it is in CSV,
  // though the reader stops there.
  bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& error) override {
    constexpr int NumberOverflow = 406;
    if (error.id == NumberOverflow && !bytes_.TooLong()) {
      (void)Number(token);
      return false;
    }
    parseFailed_ = !bytes_.TooLong();
    return false;
  }

  // Where the input was ended for a token too long, what it was.
  void TellTooLong() {
    const bool key = depth_ == 2 && !afterKey_;
    const std::string_view column = depth_ == 2 && afterKey_ && column_ ? RecordColumns[*column_].Key : "";
    checker_.Problem(bytes_.Line(), column,
                     std::string(key ? "a key" : "a cell") + " longer than " + std::to_string(MaxCellBytes) + " bytes");
  }

  bool ParseFailed() const { return parseFailed_; }

 private:
  template <typename Set>
  bool Value(Set set) {
    if (bytes_.TooLong()) return false;  // the value is cut short
    if (depth_ != 2) return Misplaced("a single value");
    afterKey_ = false;
    if (column_) set(*column_);  // an unknown key's value is told with the key
    return true;
  }

  bool Number(const std::string& text) {
    return Value([&](std::size_t c) { checker_.SetNumber(c, text); });
  }

  // Anything but an array of objects of plain values: reading stops there.
  bool Misplaced(std::string_view what) {
    const bool inObject = depth_ == 2 && column_;
    checker_.Problem(
        inObject ? keyLine_ : bytes_.Line(), inObject ? RecordColumns[*column_].Key : "",
        std::string(what) + (inObject ? " where a number or text belongs" : " where the array's next object belongs"));
    return false;
  }

  RowChecker& checker_;
  JsonBytes& bytes_;
  int depth_ = 0;  // 1 in the array, 2 in one of its objects
  std::bitset<RecordColumns.size()> seen_;
  std::optional<std::size_t> column_;  // of the key whose value comes next
  long keyLine_ = 0;
  bool afterKey_ = false;  // a key was read and its value not yet
  bool parseFailed_ = false;
};

}  // namespace

NumberCell ReadNumberCell(std::string_view text) {
  text = Trimmed(text);
  if (text.empty()) return {.Value = 0.0};
  const std::optional<PlainDecimal> parts = SplitPlainDecimal(text);
  if (!parts) {
    // 1,5 as Europe writes it, or 1,200 with a thousands separator.
    if (std::string pointed(text); pointed.find(',') != std::string::npos) {
      std::replace(pointed.begin(), pointed.end(), ',', '.');
      std::string bare(text);
      std::erase(bare, ',');
      if (SplitPlainDecimal(pointed) || SplitPlainDecimal(bare))
        return {.Problem = "is not a number: write decimals with a point, and no thousands separator"};
    }
    return {.Problem = "is not a number"};
  }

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
  if (magnitude > Real6Max)
    return {.Problem = parts->Negative ? "is less than -1.7E38, the lowest number a data file holds"
                                       : "is larger than 1.7E38, the largest number a data file holds"};
  if (magnitude != 0 && magnitude < Real6Min)
    return {.Problem = "is nearer 0 than 2.9E-39, the nearest a number other than 0 in a data file comes"};
  return {.Value = RoundToReal6(parts->Negative ? -magnitude : magnitude)};
}

std::string ImportProblem(std::string_view source, long line, std::string_view column, std::string_view what) {
  std::string text(source);
  if (line > 0) (text += ':') += std::to_string(line);
  text += ": ";
  if (!column.empty()) text += Cut(column) + ": ";
  return text + std::string(what);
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
    if (jsonBytes.TooLong())
      events.TellTooLong();
    else if (events.ParseFailed() && !bytes.TooLarge() && !bytes.Failed())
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
  return checked;
}

CheckedRows ReadImport(std::string_view source, std::string_view content) {
  return ReadImport(source, ContentSource(content));
}

std::vector<ImportedFile> GroupRowsByFile(std::string_view source, std::span<const std::string> fileOfRow, bool adding,
                                          CheckedRows& checked) {
  std::vector<ImportedFile> files;
  std::unordered_map<std::string_view, std::size_t> indexOf;
  for (std::size_t row = 0; row < fileOfRow.size(); ++row) {
    const auto [known, added] = indexOf.try_emplace(fileOfRow[row], files.size());
    if (added) files.push_back({.Name = fileOfRow[row], .Rows = {}});
    ImportedFile& file = files[known->second];
    if (file.Rows.size() == MaxPeriods)
      checked.Add(ImportProblem(source, checked.Rows[row].Line, "file",
                                PrintableUtf8(file.Name) + " has more than " + std::to_string(MaxPeriods) +
                                    " rows, the most periods a data file holds"));
    file.Rows.push_back(row);
  }
  if (!adding) return files;
  std::unordered_map<std::string, long> lineOfPeriod;
  for (const ImportedFile& file : files) {
    lineOfPeriod.clear();
    for (const std::size_t index : file.Rows) {
      const ImportedRow& row = checked.Rows[index];
      const std::string_view date = row.Record.DataDate.View();
      const auto [earlier, added] = lineOfPeriod.try_emplace(PeriodKey(date), row.Line);
      if (!added)
        checked.Add(ImportProblem(source, row.Line, "date",
                                  Shown(Cp437TextToUtf8(date)) + " is the period of line " +
                                      std::to_string(earlier->second) + " again, for the same file"));
    }
  }
  return files;
}
