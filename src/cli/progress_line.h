#pragma once
// The line an import of many companies redraws on standard error while it
// reads them, when standard error is a terminal: how many are done, how fast
// and how long is left. None of it goes to a pipe or a file.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "imports/bulk_facts.h"

// "1234 of 17133 companies, 312.5 MB/s, 0:42 left", seconds after the start;
// the rate and the time left once a second has passed with bytes read.
std::string ProgressText(const BulkProgress& progress, double seconds);

class ProgressLine {
 public:
  // What the line is drawn on: whether it is a terminal, its columns (0 when
  // not known), the time in seconds from any start, and the writing of bytes.
  struct Terminal {
    bool IsTerminal = false;
    std::function<std::size_t()> Columns;
    std::function<double()> Seconds;
    std::function<void(std::string_view)> Write;
  };
  // On standard error.
  ProgressLine();
  explicit ProgressLine(Terminal terminal);
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Draws progress, unless the line was drawn less than a tenth of a second ago.
  void Show(const BulkProgress& progress);
  // Draws text at once, in place of the line, until the next Show or Clear.
  void Say(std::string_view text);
  // Takes the line away, so that what is told next stands alone.
  void Clear();

 private:
  void Draw(std::string_view text);

  Terminal terminal_;
  double start_ = 0, drawn_ = 0;
  bool shown_ = false, everDrawn_ = false;
};
