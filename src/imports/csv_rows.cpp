/*
 * Turns chunks of CSV bytes into rows for the sink. Feed hands libcsv pieces that end at a line
 * break or with the chunk; libcsv calls back OnField, which gathers cells, and OnRow, which passes
 * them on and clears them. A fault or a refusing sink sets stopped_, after which no further piece
 * is parsed.
 */
#include "imports/csv_rows.h"

#include <csv.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// A cell may not make the reader's buffer grow past MaxCellBytes.
void* CappedRealloc(void* old, std::size_t size) { return size > MaxCellBytes ? nullptr : std::realloc(old, size); }

// libcsv trims what this calls a space around an unquoted cell, so calling nothing one keeps the
// blanks.
int NoSpace(unsigned char) { return 0; }

}  // namespace

CsvRows::CsvRows(RowSink sink) : sink_(std::move(sink)), parser_(std::make_unique<csv_parser>()) {
  (void)csv_init(parser_.get(), CSV_STRICT | CSV_STRICT_FINI);
  csv_set_realloc_func(parser_.get(), CappedRealloc);
  csv_set_space_func(parser_.get(), NoSpace);
}

CsvRows::~CsvRows() { csv_free(parser_.get()); }

bool CsvRows::Feed(std::string_view bytes) {
  while (!bytes.empty() && !stopped_) {
    const std::size_t lineEnd = bytes.find_first_of("\r\n");
    const std::string_view piece = bytes.substr(0, lineEnd == std::string_view::npos ? bytes.size() : lineEnd + 1);
    // "a\r\nb" comes as "a\r", "\n" and "b": the lone "\n" must not begin a row, nor may a blank
    // line. Inside a quoted cell of several lines betweenRows_ stays false, so rowLine_ keeps the
    // first.
    if (betweenRows_ && piece.find_first_not_of("\r\n") != std::string_view::npos) {
      betweenRows_ = false;
      rowLine_ = place_.Line();
      // A spreadsheet set to European conventions separates cells with
      // semicolons, its commas being decimal ones: its first row tells.
      if (!rowTaken_ && piece.find(';') != std::string_view::npos && piece.find(',') == std::string_view::npos)
        csv_set_delim(parser_.get(), ';');
    }
    if (csv_parse(parser_.get(), piece.data(), piece.size(), OnField, OnRow, this) != piece.size()) ParserStopped();
    // Passed only after the piece is parsed, since rowLine_ above needs the line the piece begins
    // on.
    for (char c : piece) place_.Pass(c);
    bytes.remove_prefix(piece.size());
  }
  return !stopped_;
}

void CsvRows::Finish() {
  if (stopped_) return;
  if (csv_fini(parser_.get(), OnField, OnRow, this) != 0) ParserStopped();
}

void CsvRows::FeedAll(InputBytes& input) {
  for (std::string_view chunk = input.Next(); !chunk.empty() && Feed(chunk); chunk = input.Next()) {
  }
  // An input cut off midway is not finished, or its partial last row would reach the sink as a
  // whole one.
  if (!input.TooLarge() && !input.Failed()) Finish();
}

bool CsvRows::AllEmpty(const std::vector<std::string>& cells) {
  return std::all_of(cells.begin(), cells.end(), [](const std::string& cell) { return cell.empty(); });
}

void CsvRows::OnField(void* text, std::size_t size, void* self) {
  auto& csv = *static_cast<CsvRows*>(self);
  // A callback cannot end csv_parse, so the rest of a piece still arrives after a stop.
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

void CsvRows::ParserStopped() {
  // cells_ holds the finished cells, so its size is the index of the one being read.
  fault_ =
      Fault{rowLine_, cells_.size(),
            csv_error(parser_.get()) == CSV_EPARSE ? "a quote out of place, or a quoted cell that does not end"
                                                   : "a cell longer than " + std::to_string(MaxCellBytes) + " bytes"};
  stopped_ = true;
}
