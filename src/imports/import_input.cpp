/*
 * Supplies an import with its bytes, and with CSV rows or JSON token lengths made from them, under
 * fixed limits. InputBytes pulls from a ByteSource into one buffer; FirstContent looks at the
 * start without using it up, and Next then hands the bytes out. CsvRows passes them to libcsv,
 * whose callbacks collect cells and give finished rows to the sink. Both keep the reason they
 * stopped as state, to be asked for afterwards.
 */
#include "imports/import_input.h"

#include <csv.h>

#include <algorithm>
#include <cstdlib>
#include <span>
#include <utility>

#include "platform/cp437.h"

// The lambda carries its own position, so a copy of the source reads on independently. At the end
// it gives 0, which Read takes as the end of input.
ByteSource ContentSource(std::string_view content) {
  return [content](std::span<char> buffer) mutable -> std::optional<std::size_t> {
    const std::size_t size = std::min(buffer.size(), content.size());
    std::copy_n(content.data(), size, buffer.data());
    content.remove_prefix(size);
    return size;
  };
}

std::string Cut(std::string_view text) {
  std::size_t end = 0;
  // Steps by whole characters, so the cut cannot fall inside a multi-byte one.
  for (std::size_t n = 0; n < MaxQuotedCharacters && end < text.size(); ++n) (void)NextUtf8(text, end);
  return PrintableUtf8(text.substr(0, end)) + (end < text.size() ? "..." : "");
}

std::string Shown(std::string_view text) {
  std::string shown(1, '"');
  shown += Cut(text);
  return shown + '"';
}

std::optional<char> InputBytes::FirstContent() {
  // Reads on until three bytes are held, because a byte order mark may arrive split over several
  // reads. The size test keeps Read from offering a full buffer, where a count of 0 would look
  // like the end.
  while (!ended_ && end_ < buffer_.size()) {
    const std::string_view held = Held();
    if (held.size() >= 3 && held.substr(0, 3) == "\xEF\xBB\xBF") {
      const std::size_t first = held.find_first_not_of(" \t\r\n", 3);
      if (first != std::string_view::npos) break;
    } else if (held.size() >= 3 && held.find_first_not_of(" \t\r\n") != std::string_view::npos) {
      break;
    }
    Read();
  }
  if (Held().substr(0, 3) == "\xEF\xBB\xBF") start_ += 3;
  // Blanks are looked past but not taken, so Next still gives them and line counts stay right.
  const std::size_t first = Held().find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::nullopt;
  return Held()[first];
}

std::string_view InputBytes::Next() {
  if (start_ == end_) {
    start_ = end_ = 0;
    Read();
  }
  const std::string_view held = Held();
  start_ = end_;
  return held;
}

void InputBytes::Read() {
  if (ended_) return;
  const std::optional<std::size_t> got = source_(std::span<char>(buffer_.data() + end_, buffer_.size() - end_));
  if (!got) failed_ = true;
  if (!got || *got == 0) {
    ended_ = true;
    return;
  }
  // Counts over all refills. A read that passes the cap is not added to end_, so its bytes are not
  // handed out: with a cap of 100, reads of 64 and 64 give the first 64, then an empty Next and
  // TooLarge.
  total_ += *got;
  if (total_ > maxBytes_) {
    tooLarge_ = ended_ = true;
    return;
  }
  end_ += *got;
}

namespace {

// A cell may not make the reader's buffer grow past MaxCellBytes.
void* CappedRealloc(void* old, std::size_t size) { return size > MaxCellBytes ? nullptr : std::realloc(old, size); }

// libcsv strips spaces and tabs around unquoted cells by default; with no byte counted as a space
// they stay.
int NoSpace(unsigned char) { return 0; }

}  // namespace

CsvRows::CsvRows(RowSink sink) : sink_(std::move(sink)), parser_(std::make_unique<csv_parser>()) {
  (void)csv_init(parser_.get(), CSV_STRICT | CSV_STRICT_FINI);
  // Set after csv_init, which puts libcsv's own defaults in place.
  csv_set_realloc_func(parser_.get(), CappedRealloc);
  csv_set_space_func(parser_.get(), NoSpace);
}

// Defined here because the header only declares csv_parser, and unique_ptr needs the full type to
// delete it. csv_free releases just the cell buffer inside.
CsvRows::~CsvRows() { csv_free(parser_.get()); }

// An escaped quote does not end a string, and the backslash counts too: for "a\"b" the length runs
// 0, 1, 2, 3, 4 and returns to 0 at the closing quote.
JsonTokens::Token JsonTokens::Take(char c) {
  if (token_ == Token::String) {
    if (escaped_) {
      escaped_ = false;
    } else if (c == '\\') {
      escaped_ = true;
    } else if (c == '"') {
      token_ = Token::None;
      length_ = 0;
      return Token::String;
    }
    ++length_;
    return Token::String;
  }
  if (c == '"') {
    token_ = Token::String;
    length_ = 0;
    return token_;
  }
  if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || std::string_view("[]{}:,").find(c) != std::string_view::npos) {
    token_ = Token::None;
    length_ = 0;
    return token_;
  }
  if (token_ == Token::None) token_ = (c >= '0' && c <= '9') || c == '-' ? Token::Number : Token::Word;
  ++length_;
  return token_;
}

bool CsvRows::Feed(std::string_view bytes) {
  while (!bytes.empty() && !stopped_) {
    const std::size_t lineEnd = bytes.find_first_of("\r\n");
    const std::string_view piece = bytes.substr(0, lineEnd == std::string_view::npos ? bytes.size() : lineEnd + 1);
    if (betweenRows_ && piece.find_first_not_of("\r\n") != std::string_view::npos) {
      betweenRows_ = false;
      rowLine_ = line_;
      // A spreadsheet set to European conventions separates cells with
      // semicolons, its commas being decimal ones: its first row tells.
      if (!rowTaken_ && piece.find(';') != std::string_view::npos && piece.find(',') == std::string_view::npos)
        csv_set_delim(parser_.get(), ';');
    }
    if (csv_parse(parser_.get(), piece.data(), piece.size(), OnField, OnRow, this) != piece.size()) ParserStopped();
    for (char c : piece) {
      // A CR LF pair counts once, even when split between two calls, because lastWasCr_ is a
      // member.
      if (c == '\r' || (c == '\n' && !lastWasCr_)) ++line_;
      lastWasCr_ = c == '\r';
    }
    bytes.remove_prefix(piece.size());
  }
  return !stopped_;
}

void CsvRows::Finish() {
  if (stopped_) return;
  if (csv_fini(parser_.get(), OnField, OnRow, this) != 0) ParserStopped();
}

bool CsvRows::AllEmpty(const std::vector<std::string>& cells) {
  return std::all_of(cells.begin(), cells.end(), [](const std::string& cell) { return cell.empty(); });
}

void CsvRows::OnField(void* text, std::size_t size, void* self) {
  auto& csv = *static_cast<CsvRows*>(self);
  // A callback cannot halt csv_parse, so the rest of the piece still arrives here after a stop and
  // is ignored.
  if (csv.stopped_) return;
  if (csv.cells_.size() == MaxCellsPerRow) {
    csv.fault_ = Fault{csv.rowLine_, std::nullopt, "more than " + std::to_string(MaxCellsPerRow) + " cells"};
    csv.stopped_ = true;
    return;
  }
  csv.cells_.emplace_back(static_cast<const char*>(text), size);
}

void CsvRows::OnRow(int, void* self) {
  auto& csv = *static_cast<CsvRows*>(self);
  if (!csv.stopped_ && !csv.sink_(csv.rowLine_, csv.cells_)) csv.stopped_ = true;
  csv.cells_.clear();
  csv.betweenRows_ = true;
  csv.rowTaken_ = true;
}

// Finished cells are already in cells_, so its size is the index of the one being read: after two
// cells, 2. Errors other than a misplaced quote come from CappedRealloc refusing to grow the
// buffer.
void CsvRows::ParserStopped() {
  fault_ =
      Fault{rowLine_, cells_.size(),
            csv_error(parser_.get()) == CSV_EPARSE ? "a quote out of place, or a quoted cell that does not end"
                                                   : "a cell longer than " + std::to_string(MaxCellBytes) + " bytes"};
  stopped_ = true;
}
