#include "imports/record_csv.h"

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "imports/csv_rows.h"
#include "record/record_exchange.h"

namespace {

// A cell under a header cell that names nothing.
constexpr std::size_t NoColumn = SIZE_MAX;

class CsvImport {
 public:
  explicit CsvImport(RowChecker& checker)
      : checker_(checker), rows_([this](long line, std::vector<std::string>& cells) { return Take(line, cells); }) {}

  void Read(InputBytes& input) {
    rows_.FeedAll(input);
    TellFault();
    if (!input.TooLarge() && !input.Failed() && !headerRead_ && !rows_.Stopped())
      checker_.AddProblem(0, "", "no header row");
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
        checker_.AddProblem(line, "", "column " + std::to_string(i + 1) + " of the header has no name");
        usable = false;
      } else if (i < named_) {
        const std::optional<std::size_t> named = ColumnNamed(name);
        if (!named) {
          checker_.AddProblem(line, name, UnknownColumn(name));
          usable = false;
        } else if (seen[*named]) {
          checker_.AddProblem(line, name, "given twice");
          usable = false;
        } else {
          seen[*named] = true;
          column = *named;
        }
      }
      columns_.push_back(column);
    }
    if (!seen[0]) {
      checker_.AddProblem(line, RecordColumns[0].Key, "column missing");
      usable = false;
    }
    stopped_ = !usable;  // rows read under a wrong header would only repeat its problem
  }

  void Row(long line, const std::vector<std::string>& cells) {
    if (CsvRows::AllEmpty(cells)) return;
    if (cells.size() < named_ || cells.size() > columns_.size()) {
      checker_.AddProblem(
          line, "", std::to_string(cells.size()) + " cells where the header has " + std::to_string(columns_.size()));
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
        checker_.AddProblem(
            line, "", Shown(cells[i]) + " is in column " + std::to_string(i + 1) + ", which the header does not name");
    }
    checker_.EndRow();
  }

  void TellFault() {
    const std::optional<CsvRows::Fault>& fault = rows_.Stopped();
    if (!fault) return;
    const bool named =
        headerRead_ && fault->Cell && *fault->Cell < columns_.size() && columns_[*fault->Cell] != NoColumn;
    checker_.AddProblem(fault->Line, named ? RecordColumns[columns_[*fault->Cell]].Key : "", fault->What);
  }

  RowChecker& checker_;
  CsvRows rows_;
  std::vector<std::size_t> columns_;  // the record column of each cell, or NoColumn
  std::size_t named_ = 0;             // the header's cells up to the last that is not empty
  bool headerRead_ = false, stopped_ = false;
};

}  // namespace

void ReadCsvRecords(InputBytes& input, RowChecker& checker) { CsvImport(checker).Read(input); }
