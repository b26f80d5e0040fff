#pragma once
// The record as other programs read and write it: the columns of an exported
// record and the writer of --export in CSV or JSON. Pure: records in, text to
// a stream out; finding the data files is the caller's, reading it back
// record_import's.

#include <array>
#include <cstddef>
#include <ostream>
#include <string_view>

#include "record/company_record.h"
#include "record/row_writer.h"

// One column of an exported record, in the order the columns are written.
struct RecordColumn {
  enum class Kind { File, Text, Number };
  std::string_view Key;
  Kind Is;
  // Text: 0 name, 1 ticker, 2 date; Number: its index in Figures().
  std::size_t Field;
  std::size_t Capacity;  // a Text's characters
};

// file, name, ticker, date, then the sixteen figures in record order.
extern const std::array<RecordColumn, 4 + FigureCount> RecordColumns;

// The code-page text a Text column names, to read and to set.
std::string_view ColumnText(const CompanyRecord& record, const RecordColumn& column);
void SetColumnText(CompanyRecord& record, const RecordColumn& column, std::string_view codes);

// Writes the records of one run one by one, so that each is out before the
// caller reads the next file. Texts become the UTF-8 of the glyphs the screen
// shows; each figure the shortest decimal that gives back its six bytes.
class RecordWriter {
 public:
  // Writes what comes before the first record: the CSV header, JSON's "[".
  // format is Csv or Json.
  RecordWriter(std::ostream& out, OutputFormat format);
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // file is the data file's name as the user gave it, without its directory.
  void Add(std::string_view file, const CompanyRecord& record);
  // Writes what comes after the last record: JSON's "]".
  void Finish();

 private:
  RowWriter rows_;
};
