#include "imports/record_rows.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "imports/input_bytes.h"
#include "imports/number_cell.h"
#include "platform/cp437.h"
#include "platform/text.h"
#include "record/data_file_name.h"
#include "record/periods.h"

namespace {

using Kind = RecordColumn::Kind;

// The most a file name may take in a directory.
constexpr std::size_t MaxFileNameBytes = 255;

bool AllValidUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();)
    if (!NextUtf8(text, pos)) return false;
  return true;
}

std::string KeyOfHeader(std::string_view name) {
  std::string key = LowerCased(Trimmed(name));
  for (char& c : key)
    if (c == ' ' || c == '-') c = '_';
  return key;
}

// The field a Text column gives (RecordColumn's Field: 0 the name, 1 the
// ticker); none for the date, which names the period and so is always given.
std::optional<std::size_t> GivenText(const RecordColumn& column) {
  if (column.Field == 0) return NameField;
  if (column.Field == 1) return TickerField;
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> ColumnNamed(std::string_view name) {
  const std::string key = KeyOfHeader(name);
  for (std::size_t i = 0; i < RecordColumns.size(); ++i)
    if (RecordColumns[i].Key == key) return i;
  return std::nullopt;
}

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

void RowChecker::AddProblem(long line, std::string_view column, const std::string& what) {
  out_.Add(ImportProblem(source_, line, column, what));
}

bool RowChecker::BeginRow(long line) {
  if (rows_ == MaxImportRows) {
    AddProblem(line, "", "more than " + std::to_string(MaxImportRows) + " rows");
    return false;
  }
  ++rows_;
  row_ = ImportedRow{};
  row_.Given.reset();
  row_.Record.PreferredStockObligation = 1;  // as the untouched input field gives it
  row_.Line = cellLine_ = line;
  fileSeen_ = named_ = false;
  return true;
}

void RowChecker::SetText(std::size_t columnIndex, std::string_view utf8) {
  const RecordColumn& column = Touch(columnIndex);
  if (column.Is == Kind::File) return SetFile(utf8);
  if (column.Is == Kind::Number) return SetNumber(columnIndex, utf8);
  if (!AllValidUtf8(utf8)) return Reject(column, Shown(utf8) + " is not valid UTF-8");
  const std::optional<std::string> codes = Utf8ToCp437(utf8);
  if (!codes) return Reject(column, Shown(utf8) + " holds a character the code page lacks");
  // A text of blanks is no more a name than an empty one.
  if (const std::optional<std::size_t> field = GivenText(column)) row_.Given[*field] = !Trimmed(*codes).empty();
  if (column.Key == "date") {
    // 12/31/2023 as a spreadsheet writes it is the 12/31/23 the field holds.
    if (const std::optional<std::string> date = StoredDataDate(*codes)) {
      row_.DateWritten = utf8;
      return SetColumnText(row_.Record, column, *date);
    }
    if (DataDateDay(*codes))
      return Reject(column, Shown(utf8) + " is longer than 8 characters, and as M/D/YY it would read as another " +
                                "year (M/D/YY holds 1969 to 2068)");
  } else if (codes->size() <= column.Capacity) {
    return SetColumnText(row_.Record, column, *codes);
  }
  Reject(column, Shown(utf8) + " is longer than " + std::to_string(column.Capacity) + " characters");
}

void RowChecker::SetNumber(std::size_t columnIndex, std::string_view text) {
  const RecordColumn& column = Touch(columnIndex);
  if (column.Is != Kind::Number) return Reject(column, Shown(text) + " is a number, not a text");
  const NumberCell cell = ReadNumberCell(text);
  if (!cell.Value) return Reject(column, Shown(text) + " " + std::string(cell.Problem));
  *Figures(row_.Record)[column.Field] = *cell.Value;
  // An empty cell is 0 for a new period, and no value for one it corrects.
  row_.Given[column.Field] = !Trimmed(text).empty();
}

void RowChecker::SetNothing(std::size_t columnIndex) {
  if (Touch(columnIndex).Is == Kind::File) Reject(RecordColumns[columnIndex], "is empty");
}

void RowChecker::SetOther(std::size_t columnIndex, std::string_view what) {
  const RecordColumn& column = Touch(columnIndex);
  Reject(column, std::string(what) + (column.Is == Kind::Number ? " is not a number" : " is not a text"));
}

void RowChecker::EndRow() {
  cellLine_ = row_.Line;
  if (!fileSeen_) Reject(RecordColumns[0], "missing");
  if (named_) out_.Rows.push_back(std::move(row_));
}

const RecordColumn& RowChecker::Touch(std::size_t columnIndex) {
  if (RecordColumns[columnIndex].Is == Kind::File) fileSeen_ = true;
  return RecordColumns[columnIndex];
}

void RowChecker::Reject(const RecordColumn& column, const std::string& what) {
  AddProblem(cellLine_, column.Key, what);
}

// A name the shell, the listings and the file system all take as it is:
// every name --export writes, and a base name, which is saved as a save
// names a new file.
void RowChecker::SetFile(std::string_view text) {
  const RecordColumn& file = RecordColumns[0];
  const bool hasExtension = HasDataFileExtension(text);
  if (text.size() == (hasExtension ? 3 : 0)) return Reject(file, "is empty");
  if (!AllValidUtf8(text)) return Reject(file, Shown(text) + " is not valid UTF-8");
  if (PrintableUtf8(text) != text) return Reject(file, Shown(text) + " holds a character a file name cannot have");
  if (const std::optional<std::string_view> why = WhyNoNewFile(text))
    return Reject(file, Shown(text) + " " + std::string(*why));
  std::string name = hasExtension ? std::string(text) : DataFileName(text);
  if (name.size() > MaxFileNameBytes)
    return Reject(file, Shown(text) + " is longer than " + std::to_string(MaxFileNameBytes) +
                            " bytes, the most a file name may have");
  row_.Name = std::move(name);
  row_.WholeName = hasExtension;
  named_ = true;
}
