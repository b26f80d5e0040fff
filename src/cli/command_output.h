#pragma once
// Where a command writes: its output, held and sent in blocks as a filter
// sends it, and its messages, each made from a Problem in the one place that
// makes them: "kestrova: where: what". The process binds the streams to its
// descriptors (process_output.h); a test gives its own, and runs a command
// in-process.

#include <cstddef>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

#include "imports/import_batch.h"
#include "platform/result.h"

enum class Delivery { Done, Stopped };

// One line for standard error: "kestrova: " and the problem's where, what and
// the system's reason (strerror of Errno), those it has, each after ": ".
// Nothing a file or an input gave reaches a terminal as a control byte.
std::string MessageLine(const Problem& problem);

class CommandStreams {
 public:
  // Takes the whole of text, or fails: 0, or the errno of the write that
  // failed (EPIPE for a reader that went away).
  using Sink = std::function<int(std::string_view text)>;

  // columns: the terminal's width where the output goes to one, else 0 (a
  // pipe or a file, which takes lines of any length). utf8: whether the
  // user's locale writes UTF-8, which decides between drawing characters
  // and plain ASCII.
  CommandStreams(Sink out, Sink err, std::size_t columns, bool utf8);
  CommandStreams(const CommandStreams&) = delete;
  CommandStreams& operator=(const CommandStreams&) = delete;

  // What goes to the output. It is held and sent in blocks, so that many
  // small companies cost few writes.
  std::ostream& Out() { return held_; }
  // Sends what Out() holds once it fills a block of 64 KiB, or all of it
  // when whole. Stopped once any write of the run has failed; a failure
  // other than a reader that went away is told.
  Delivery Send(bool whole = false);

  // The line of problem; what Out() holds goes out first, so that the line
  // stands where it happened.
  void Tell(const Problem& problem);
  // The same for a wrong command line, with where to read how to write one.
  void TellMisuse(const Problem& problem);

  std::size_t Columns() const { return columns_; }
  bool Utf8() const { return utf8_; }

 private:
  Sink out_, err_;
  std::size_t columns_;
  bool utf8_;
  std::ostringstream held_;
  bool stopped_ = false;
};

// What went wrong with an import's batch, a line each, and what was imported
// or not: for Refused the problems, capped with a count of the rest; for
// NotSaved what failed and the files already in place. Nothing for Saved.
void TellProblems(CommandStreams& io, const ImportBatch& batch);
