/*
 * Runs a program in a child process on a pseudo-terminal and times what it writes there. The
 * constructor forks and notes the start; Send and the readers then share the master descriptor, so
 * output one reader has taken is gone for the next. ReadUntilQuiet is ReadPastText with no text to
 * wait for. Figures finds the child by its pid under /proc, and the destructor ends and reaps it.
 */
#include "pty_program.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Reads whatever is ready within wait; false when nothing came.
bool ReadSome(int fd, std::string& into, std::chrono::milliseconds wait) {
  pollfd p{fd, POLLIN, 0};
  // A negative timeout would make poll wait without end, so a wait below zero counts as 0.
  if (poll(&p, 1, static_cast<int>(std::max<long>(0, wait.count()))) <= 0) return false;
  char buffer[65536];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0) return false;
  into.append(buffer, static_cast<std::size_t>(n));
  return true;
}

// The first match counts: "voluntary_ctxt_switches" finds its own line because the kernel prints
// it ahead of the nonvoluntary one, which contains the same text. strtol skips the blanks and
// stops at the unit, so "VmHWM:  3120 kB" gives 3120; a missing name gives 0.
long StatusField(const std::string& status, const std::string& name) {
  const std::size_t at = status.find(name + ":");
  return at == std::string::npos ? 0 : std::strtol(status.c_str() + at + name.size() + 1, nullptr, 10);
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

PtyProgram::PtyProgram(const std::string& binary, const std::string& directory) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  // Taken before the fork, so times measured from it include fork and exec.
  started_ = BenchClock::now();
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    // _exit leaves alone the stdio buffers copied from the parent, which exit would flush a second
    // time.
    if (chdir(directory.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("NO_COLOR");
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
}

PtyProgram::~PtyProgram() {
  kill(pid_, SIGTERM);
  // The child puts the terminal back on its way out and blocks if nobody reads.
  std::string ignored;
  const auto deadline = BenchClock::now() + std::chrono::seconds(2);
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (BenchClock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    ReadSome(master_, ignored, std::chrono::milliseconds(10));
  }
  close(master_);
}

BenchClock::time_point PtyProgram::Send(std::string_view bytes) {
  // Taken before the write, so no answer can seem to precede its key.
  const BenchClock::time_point sent = BenchClock::now();
  if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("cannot write to the pseudo-terminal");
  return sent;
}

Burst PtyProgram::ReadUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
  return ReadPastText({}, quiet, limit);
}

Burst PtyProgram::ReadPastText(std::string_view text, std::chrono::milliseconds quiet,
                               std::chrono::milliseconds limit) {
  Burst burst;
  const auto end = BenchClock::now() + limit;
  bool seen = text.empty();
  for (;;) {
    const auto now = BenchClock::now();
    if (now >= end) break;
    // Caps the wait: with quiet at 150 ms and 40 ms left, ReadSome waits 40.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
    // Before the text has come, silence proves nothing: keep waiting.
    if (!ReadSome(master_, burst.Bytes, std::min(seen ? quiet : std::chrono::milliseconds(50), left))) {
      if (seen) break;
      continue;
    }
    burst.Last = BenchClock::now();
    if (burst.First == BenchClock::time_point{}) burst.First = burst.Last;
    // Searches all bytes so far, since the text may arrive split over two reads.
    if (!seen) seen = burst.Bytes.find(text) != std::string::npos;
  }
  return burst;
}

std::optional<BenchClock::time_point> PtyProgram::ReadUntilClosed(std::chrono::milliseconds limit) {
  const auto end = BenchClock::now() + limit;
  char buffer[65536];
  while (BenchClock::now() < end) {
    pollfd p{master_, POLLIN, 0};
    // poll reports a hang-up even when only POLLIN is asked for, so a closed terminal still
    // reaches the read.
    if (poll(&p, 1, 5) <= 0) continue;
    // With no process left on the terminal's side, the read ends (EIO on Linux).
    if (read(master_, buffer, sizeof buffer) <= 0) return BenchClock::now();
  }
  return std::nullopt;
}

ProcessFigures PtyProgram::Figures() const {
  ProcessFigures figures;
  const std::string proc = "/proc/" + std::to_string(pid_);
  // Fields 14 and 15 of stat, counted after the closing parenthesis of the
  // command name, which may itself hold blanks.
  const std::string stat = ReadWhole(proc + "/stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  // The +2 lands on field 3; eleven reads pass fields 3 to 13, leaving 14 next.
  for (int i = 3; i <= 13; ++i) fields >> field;
  long utime = 0, stime = 0;
  fields >> utime >> stime;
  figures.CpuTicks = utime + stime;
  const std::string status = ReadWhole(proc + "/status");
  figures.ContextSwitches =
      StatusField(status, "voluntary_ctxt_switches") + StatusField(status, "nonvoluntary_ctxt_switches");
  figures.PeakRssKiB = StatusField(status, "VmHWM");
  return figures;
}
