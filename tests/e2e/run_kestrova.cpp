/*
 * Runs the binary in a child process, gathers its two output streams through pipes, and reads back
 * the data files. The parent drains both pipes in one poll loop, so that neither can fill up and
 * stall the child, and collects the exit status only afterwards. Closed pipes end that loop, not
 * the child's exit.
 */
#include "run_kestrova.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <iterator>

Finished RunKestrova(const std::vector<std::string>& args, const RunOptions& options) {
  Finished result;
  int outPipe[2], errPipe[2];
  if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) {
    ADD_FAILURE() << "pipe";
    return result;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGPIPE, options.ignoreSigpipe ? SIG_IGN : SIG_DFL);
    // Opened without O_CREAT, so the file must exist; the pipe then has no writer and out stays
    // empty.
    const int out = options.stdoutFile.empty() ? outPipe[1] : ::open(options.stdoutFile.c_str(), O_WRONLY);
    const int null = ::open(options.stdinFile.c_str(), O_RDONLY);
    if (out < 0 || null < 0) ::_exit(126);
    ::dup2(null, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(errPipe[1], STDERR_FILENO);
    // A reading end left open here would keep the child from getting SIGPIPE or EPIPE once the
    // parent stops reading.
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) ::close(fd);
    std::vector<char*> argv = {const_cast<char*>(KESTROVA_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    char path[] = "PATH=/usr/bin:/bin";
    std::vector<char*> env = {path};
    for (const std::string& entry : options.env) env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);
    ::execve(KESTROVA_BINARY, argv.data(), env.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);

  // One deadline for the whole run: each poll gets only the time left, so steady output cannot
  // extend it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::array<pollfd, 2> fds = {pollfd{outPipe[0], POLLIN, 0}, pollfd{errPipe[0], POLLIN, 0}};
  std::array<std::string*, 2> sinks = {&result.out, &result.err};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || ::poll(fds.data(), fds.size(), int(left.count())) < 0) {
      ::kill(pid, SIGKILL);
      ADD_FAILURE() << "kestrova did not finish";
      break;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // A hangup also sets revents, and the read then returns 0, which closes that end.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) sinks[i]->append(buffer, std::size_t(got));
      // Checked after the whole chunk is appended, so a limit of 1 can still leave 4096 bytes in
      // out.
      const bool enough = i == 0 && options.stopReadingAfter && result.out.size() >= *options.stopReadingAfter;
      if (got <= 0 || enough) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
  }
  for (const pollfd& p : fds)
    if (p.fd >= 0) ::close(p.fd);
  ::waitpid(pid, &result.status, 0);
  return result;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<CompanyRecord> PeriodsOf(const std::string& path) {
  const std::string bytes = Contents(path);
  std::vector<CompanyRecord> periods;
  // An incomplete record at the end is dropped: 2 * RecordSize + 5 bytes give two periods.
  for (std::size_t at = 0; at + RecordSize <= bytes.size(); at += RecordSize)
    periods.push_back(DecodeRecord(
        std::span<const std::uint8_t, RecordSize>(reinterpret_cast<const std::uint8_t*>(&bytes[at]), RecordSize)));
  return periods;
}
