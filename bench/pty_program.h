#pragma once
// The real binary on a fresh 80x25 pseudo-terminal, seen from the terminal's
// side: keys written with the time they went out, output read in bursts with
// the time of each burst's first and last byte, and the child's /proc figures.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

using BenchClock = std::chrono::steady_clock;

// What the program wrote from one moment until its output went quiet.
struct Burst {
  std::string Bytes;
  BenchClock::time_point First{};  // the first byte; unset when nothing came
  BenchClock::time_point Last{};   // the last byte before the quiet gap
};

// The counters of /proc/PID/stat and /proc/PID/status the benchmark reads.
struct ProcessFigures {
  long CpuTicks = 0;         // utime + stime
  long ContextSwitches = 0;  // voluntary + nonvoluntary
  long PeakRssKiB = 0;       // VmHWM
};

class PtyProgram {
 public:
  // Starts binary in directory with TERM=xterm-256color and a UTF-8 locale.
  PtyProgram(const std::string& binary, const std::string& directory);
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  BenchClock::time_point Started() const { return started_; }
  BenchClock::time_point Send(std::string_view bytes);

  // Reads until nothing has come for quiet, or until limit has passed in all.
  Burst ReadUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Reads until text has appeared in the output and then nothing more has come for quiet.
  Burst ReadPastText(std::string_view text, std::chrono::milliseconds quiet,
                     std::chrono::milliseconds limit = std::chrono::seconds(10));

  // Reads until the program has closed the terminal, as it does when it ends;
  // the time of that, or nullopt when it is still open after limit.
  std::optional<BenchClock::time_point> ReadUntilClosed(std::chrono::milliseconds limit);

  ProcessFigures Figures() const;

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  BenchClock::time_point started_{};
};
