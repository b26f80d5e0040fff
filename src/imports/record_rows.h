#pragma once
// The rules of an imported record's row, whatever format it comes in: the
// column a header or a key names, and what each cell of a column may hold.
// Reading the cells is the CSV and JSON readers'.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "imports/checked_rows.h"
#include "record/record_exchange.h"

// The index in RecordColumns of the column a header cell or a key names, as
// a person or a spreadsheet writes it: "Total Assets" and "total-assets"
// are total_assets.
std::optional<std::size_t> ColumnNamed(std::string_view name);
// What is said of a header or key that names no column: the key it most
// likely means, when one is close, and where they are all listed.
std::string UnknownColumn(std::string_view name);

// Each row's cells go into one record, checked against its column's rules.
// The rows come in input order, from CSV or JSON alike.
class RowChecker {
 public:
  RowChecker(std::string_view source, CheckedRows& out) : source_(source), out_(out) {}

  // A problem of the input as a whole (line 0), or of a line.
  void AddProblem(long line, std::string_view column, const std::string& what);

  // False when no further row may come.
  bool BeginRow(long line);
  // Where the cells that follow stand, when a row spans lines.
  void AtLine(long line) { cellLine_ = line; }
  // A cell as text: CSV's every cell, JSON's strings.
  void SetText(std::size_t columnIndex, std::string_view utf8);
  // A cell written as a number: JSON's numbers, and CSV's cells of number columns.
  void SetNumber(std::size_t columnIndex, std::string_view text);
  // JSON's null: the untouched field's value, except for the file, which must be named.
  void SetNothing(std::size_t columnIndex);
  // A value of a kind no column takes, such as true.
  void SetOther(std::size_t columnIndex, std::string_view what);
  // A row whose file cell names a file is kept whatever its other cells, so
  // that the problems of its file as a whole are told with those of the cells.
  void EndRow();

 private:
  const RecordColumn& Touch(std::size_t columnIndex);
  void Reject(const RecordColumn& column, const std::string& what);
  void SetFile(std::string_view text);

  std::string_view source_;
  CheckedRows& out_;
  ImportedRow row_;
  long cellLine_ = 0;
  bool fileSeen_ = false;
  bool named_ = false;  // the row's file cell names a file
  std::size_t rows_ = 0;
};
