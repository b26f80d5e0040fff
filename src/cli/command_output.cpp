/*
 * Collects a command's output in held_ and passes it to one sink in blocks, while messages go
 * straight to the other. Tell first flushes through Send, and Send tells its own write failure
 * through Tell, so the two call each other. The first failed write sets stopped_ for good: output
 * after it is dropped, yet messages still go out.
 */
#include "cli/command_output.h"

#include <cerrno>
#include <cstring>

#include "platform/cp437.h"

namespace {

constexpr std::size_t OutputBlock = 64 * 1024;

}  // namespace

std::string MessageLine(const Problem& problem) {
  std::string line = "kestrova";
  for (const std::string& part : {problem.Where, problem.What})
    if (!part.empty()) line += ": " + PrintableUtf8(part);
  if (problem.Errno != 0) line += std::string(": ") + std::strerror(problem.Errno);
  return line + "\n";
}

CommandStreams::CommandStreams(Sink out, Sink err, std::size_t columns, bool utf8)
    : out_(std::move(out)), err_(std::move(err)), columns_(columns), utf8_(utf8) {}

Delivery CommandStreams::Send(bool whole) {
  if (stopped_) return Delivery::Stopped;
  // A view into held_'s own buffer, not a copy, so out_ has to finish with it before str({})
  // empties the stream.
  const std::string_view held = held_.view();
  if (held.empty() || (!whole && held.size() < OutputBlock)) return Delivery::Done;
  const int error = out_(held);
  // Emptied even when the write failed, so no text is handed to the sink twice.
  held_.str({});
  if (error == 0) return Delivery::Done;
  // Set before Tell, so that the Send inside it returns at its first test.
  stopped_ = true;
  // A reader that went away (a closed pipe) stops the run quietly, as it
  // would any filter.
  if (error != EPIPE) Tell({.What = "write error", .Errno = error});
  return Delivery::Stopped;
}

void CommandStreams::Tell(const Problem& problem) {
  (void)Send(/*whole=*/true);
  (void)err_(MessageLine(problem));
}

void CommandStreams::TellMisuse(const Problem& problem) {
  Tell(problem);
  (void)err_("Try 'kestrova --help' for more information.\n");
}

void TellProblems(CommandStreams& io, const ImportBatch& batch) {
  const CheckedRows& checked = batch.Checked;
  const ImportedFiles& files = batch.Files;
  switch (batch.Ended) {
    case BatchEnd::Saved:
      return;
    case BatchEnd::Interrupted:
      return io.Tell({.Kind = Failure::Interrupted, .What = "interrupted: nothing was imported"});
    case BatchEnd::Refused:
      for (const Problem& problem : checked.Problems) io.Tell(problem);
      // The comparison also guards the unsigned subtraction: 25 problems with 20 listed give "and
      // 5 more problems", equal counts give no line.
      if (checked.ProblemCount > checked.Problems.size())
        io.Tell({.What = "and " + std::to_string(checked.ProblemCount - checked.Problems.size()) + " more problems"});
      return io.Tell({.What = "nothing was imported"});
    case BatchEnd::NotSaved:
      io.Tell(files.Failure);
      if (!files.KeptEarlier.empty())
        io.Tell({.Where = files.FailedFile, .What = "its earlier content is kept in " + files.KeptEarlier});
      for (const SavedFile& file : files.Saved)
        io.Tell({.Where = file.Name, .What = file.Replaced ? "already replaced" : "already created"});
      return io.Tell({.What = files.Saved.empty() ? "nothing was imported" : "the files above were imported, no others"});
  }
}
