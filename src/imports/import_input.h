#pragma once
// The bytes of an input to import, a buffer at a time and up to a cap, and
// its CSV rows through libcsv with the line each row begins on. What a row
// means is the caller's.

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imports/record_import.h"

// No row of an input has more cells than this; a row of a million empty
// cells would otherwise cost a string each.
constexpr std::size_t MaxCellsPerRow = 64;

// The bytes of content, which must outlive the source.
ByteSource ContentSource(std::string_view content);

// The first MaxQuotedCharacters characters of text, printable, and "..."
// when there is more.
std::string Cut(std::string_view text);
// How a cell appears in a problem: quoted, printable, cut when long.
std::string Shown(std::string_view text);

// The input's bytes a buffer at a time, up to maxBytes.
class InputBytes {
 public:
  explicit InputBytes(const ByteSource& source, std::size_t maxBytes = MaxImportBytes)
      : source_(source), maxBytes_(maxBytes) {}
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;

  // Sees that the buffer holds the start of the content, past a byte order
  // mark and blanks, unless the input ends first; returns that first byte.
  std::optional<char> FirstContent();
  // What is held and not yet taken, reading more when nothing is; empty at
  // the end. It stays valid until the next call.
  std::string_view Next();

  bool TooLarge() const { return tooLarge_; }
  bool Failed() const { return failed_; }

 private:
  std::string_view Held() const { return {buffer_.data() + start_, end_ - start_}; }
  void Read();

  const ByteSource& source_;
  std::size_t maxBytes_;
  std::array<char, 64 * 1024> buffer_;
  std::size_t start_ = 0, end_ = 0, total_ = 0;
  bool ended_ = false, tooLarge_ = false, failed_ = false;
};

// What each byte of a JSON text belongs to, taken one at a time, so that a
// reader can end a token that grows past a cap before nlohmann's reader
// holds all of it.
class JsonTokens {
 public:
  enum class Token { None, String, Number, Word };  // Word: true, false, null or junk
  // The token c belongs to: a string's quotes belong to the string; a blank
  // or punctuation to none.
  Token Take(char c);
  // The bytes of the token being taken, a string's without its quotes; 0
  // between tokens and once a string has ended.
  std::size_t Length() const { return length_; }
  // Between a string's quotes, where blanks are the string's own.
  bool InString() const { return token_ == Token::String; }

 private:
  Token token_ = Token::None;
  bool escaped_ = false;
  std::size_t length_ = 0;
};

// CSV by RFC 4180 as a spreadsheet writes it, given to libcsv a line at a
// time so that each row's first line is known. Blanks belong to a cell.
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
  bool betweenRows_ = true, lastWasCr_ = false;
  bool rowTaken_ = false;  // the first row has gone to the sink
  long line_ = 1, rowLine_ = 1;
  std::optional<Fault> fault_;
};
