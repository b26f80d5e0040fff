#pragma once
// CSV rows through libcsv, with the line each row begins on: RFC 4180 as a
// spreadsheet writes it. What a row means is the caller's.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imports/input_bytes.h"

// No row of an input has more cells than this; a row of a million empty
// cells would otherwise cost a string each.
constexpr std::size_t MaxCellsPerRow = 64;

// Given to libcsv a line at a time so that each row's first line is known.
// Blanks belong to a cell; no cell grows past MaxCellBytes.
class CsvRows {
 public:
  // Takes each row with the line it begins on, from 1; false stops reading.
  using RowSink = std::function<bool(long line, std::vector<std::string>& cells)>;
  // Why the input could not be read on: Cell is the index of the cell being
  // read when the fault lies in one.
  struct Fault {
    long Line = 0;
    std::optional<std::size_t> Cell;
    std::string What;
  };

  explicit CsvRows(RowSink sink);
  ~CsvRows();
  CsvRows(const CsvRows&) = delete;
  CsvRows& operator=(const CsvRows&) = delete;

  // False once reading has stopped, by the sink or at a fault.
  bool Feed(std::string_view bytes);
  // The end of the input, which gives the last row when no line break ends it.
  void Finish();
  const std::optional<Fault>& Stopped() const { return fault_; }
  // Feeds every byte of input that is read, then the end when the input was
  // read whole; reading stops with the rows.
  void FeedAll(InputBytes& input);

  // A spreadsheet may save rows of nothing but separators after the data.
  static bool AllEmpty(const std::vector<std::string>& cells);

 private:
  static void OnField(void* text, std::size_t size, void* self);
  static void OnRow(int, void* self);
  void ParserStopped();

  RowSink sink_;
  std::unique_ptr<struct csv_parser> parser_;
  std::vector<std::string> cells_;  // of the row being read
  bool stopped_ = false;
  bool betweenRows_ = true;
  bool rowTaken_ = false;  // the first row has gone to the sink
  InputPlace place_;       // of the next byte fed
  long rowLine_ = 1;
  std::optional<Fault> fault_;
};
