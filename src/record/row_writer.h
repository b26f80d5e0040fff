#pragma once
// The forms output takes, and the one writer of rows as CSV or JSON: a
// header of keys or an array of objects, each row written as it comes.
// Pure: cells in, text to a stream out; what goes into a row is the caller's.

#include <cstddef>
#include <ostream>
#include <string_view>
#include <vector>

// What --format names. Each writer says which of them it writes.
enum class OutputFormat { Text, Csv, Json, Table };

// Rows as CSV (a header of the keys, CRLF line ends) or as a JSON array of
// objects, a member per key. Every cell must be valid UTF-8.
class RowWriter {
 public:
  // Writes what comes before the first row: the CSV header, JSON's "[".
  // format is Csv or Json.
  RowWriter(std::ostream& out, OutputFormat format, std::vector<std::string_view> keys);
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;

  // The cells of a row, one per key in order, then EndRow.
  void Text(std::string_view utf8);    // quoted as the format quotes a string
  void Number(std::string_view text);  // written as it is
  void Empty();                        // an empty field, or null
  void EndRow();
  // Writes what comes after the last row: JSON's "]".
  void Finish();

 private:
  void StartCell();

  std::ostream& out_;
  OutputFormat format_;
  std::vector<std::string_view> keys_;
  std::size_t rows_ = 0, cell_ = 0;
};
