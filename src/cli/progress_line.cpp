/*
 * Keeps one terminal line up to date by drawing each new text over the old one. Show limits how
 * often that happens, Say does not, and both end in Draw, which notes the time and that a line is
 * on the screen. Clear relies on that note to write nothing when no line is there. Time and output
 * go through terminal_, and without a terminal nothing is written.
 */
#include "cli/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

#include "cli/process_output.h"

namespace {

// At most ten lines a second: a terminal shows no more, and a slow one
// would hold the import up.
constexpr double RedrawSeconds = 0.1;
// Before this the rate says little.
constexpr double RateAfterSeconds = 1;

// Rounds to whole seconds, with hours only from 3600 up: 42.4 gives "0:42", 3725 gives "1:02:05".
std::string Duration(double seconds) {
  const long whole = std::lround(seconds);
  char text[32];
  if (whole >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

std::size_t StandardErrorColumns() {
  winsize size{};
  return ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string ProgressText(const BulkProgress& progress, double seconds) {
  std::string text = std::to_string(progress.Done) + " of " + std::to_string(progress.Total) + " companies";
  if (seconds < RateAfterSeconds || progress.BytesDone == 0) return text;
  const double rate = double(progress.BytesDone) / seconds;
  char shown[32];
  std::snprintf(shown, sizeof shown, ", %.1f MB/s", rate / 1e6);
  text += shown;
  // With 300 of 900 MB read in 3 seconds, the rate is 100 MB/s and 6 seconds are left. The min
  // holds the rest at 0 when more was read than the total says.
  const double left = double(progress.BytesTotal - std::min(progress.BytesDone, progress.BytesTotal)) / rate;
  return text + ", " + Duration(left) + " left";
}

ProgressLine::ProgressLine()
    : ProgressLine(Terminal{.IsTerminal = ::isatty(STDERR_FILENO) == 1,
                            .Columns = StandardErrorColumns,
                            .Seconds = SteadySeconds,
                            .Write = [](std::string_view bytes) { (void)WriteAll(STDERR_FILENO, bytes); }}) {}

ProgressLine::ProgressLine(Terminal terminal) : terminal_(std::move(terminal)) {
  if (terminal_.IsTerminal) start_ = terminal_.Seconds();
}

void ProgressLine::Show(const BulkProgress& progress) {
  if (!terminal_.IsTerminal) return;
  const double now = terminal_.Seconds();
  // everDrawn_ lets the first call draw whatever the clock's start. Clear leaves it set, so the
  // limit holds across a Clear.
  if (everDrawn_ && now - drawn_ < RedrawSeconds) return;
  Draw(ProgressText(progress, now - start_));
}

void ProgressLine::Say(std::string_view text) {
  if (terminal_.IsTerminal) Draw(text);
}

void ProgressLine::Clear() {
  if (!shown_) return;
  terminal_.Write("\r\x1b[K");
  shown_ = false;
}

void ProgressLine::Draw(std::string_view text) {
  std::string line = "kestrova: " + std::string(text);
  // A line longer than the terminal would wrap, and the next one would be
  // drawn below it instead of over it.
  if (const std::size_t columns = terminal_.Columns(); columns > 1 && line.size() >= columns) line.resize(columns - 1);
  // With 80 columns the line is at most 79 bytes here; a width of 0 or 1 leaves it uncut.
  terminal_.Write("\r" + line + "\x1b[K");
  // Read after the write, so the pause before the next drawing starts once a slow terminal has
  // taken this one.
  drawn_ = terminal_.Seconds();
  shown_ = everDrawn_ = true;
}
