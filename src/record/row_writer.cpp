/*
 * Streams rows as CSV or JSON without holding any back. Each cell method goes through StartCell,
 * which writes the separator due before the cell and counts it; EndRow checks that count against
 * the keys and resets it.
 */
#include "record/row_writer.h"

#include <cassert>
#include <utility>

#include "record/exported_text.h"

RowWriter::RowWriter(std::ostream& out, OutputFormat format, std::vector<std::string_view> keys)
    : out_(out), format_(format), keys_(std::move(keys)) {
  assert(format_ == OutputFormat::Csv || format_ == OutputFormat::Json);
  if (format_ == OutputFormat::Json) {
    out_ << '[';
    return;
  }
  for (std::size_t i = 0; i < keys_.size(); ++i) out_ << (i > 0 ? "," : "") << keys_[i];
  out_ << "\r\n";
}

void RowWriter::StartCell() {
  assert(cell_ < keys_.size());
  if (format_ == OutputFormat::Csv) {
    if (cell_ > 0) out_ << ',';
  } else {
    // The comma between objects is written when the next row starts, so no row needs to know
    // whether it is the last.
    if (cell_ == 0) out_ << (rows_ > 0 ? ",\n" : "\n") << "  {\n";
    if (cell_ > 0) out_ << ",\n";
    out_ << "    \"" << keys_[cell_] << "\": ";
  }
  ++cell_;
}

void RowWriter::Text(std::string_view utf8) {
  StartCell();
  out_ << (format_ == OutputFormat::Csv ? CsvField(utf8) : JsonString(utf8));
}

void RowWriter::Number(std::string_view text) {
  StartCell();
  out_ << text;
}

void RowWriter::Empty() {
  // For CSV the separator from StartCell is already the whole empty field.
  StartCell();
  if (format_ == OutputFormat::Json) out_ << "null";
}

void RowWriter::EndRow() {
  assert(cell_ == keys_.size());
  out_ << (format_ == OutputFormat::Csv ? "\r\n" : "\n  }");
  cell_ = 0;
  ++rows_;
}

void RowWriter::Finish() {
  // Without rows the output is [] on one line.
  if (format_ == OutputFormat::Json) out_ << (rows_ > 0 ? "\n]\n" : "]\n");
}
