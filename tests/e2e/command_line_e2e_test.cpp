// The real binary's command line, run without a terminal: what it writes on
// standard output and standard error, its exit codes, and how it ends when
// the reader of its output goes away.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "company/company_record.h"
#include "support/report_readers.h"
#include "support/temp_dir.h"
#include "support/worked_example.h"

namespace {

struct RunOptions {
  // Closes the reading end of standard output once this many bytes arrived.
  std::optional<std::size_t> stopReadingAfter;
  bool ignoreSigpipe = false;
  // Standard output goes to this file instead of a pipe.
  std::string stdoutFile;
};

struct Finished {
  int status = -1;  // as waitpid gives it
  std::string out;
  std::string err;
  bool Exited(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

// Runs the binary in the current directory with an environment that has no
// TERM, so that any use of the terminal would show as a failure.
Finished RunKestrova(const std::vector<std::string>& args, const RunOptions& options = {}) {
  Finished result;
  int outPipe[2], errPipe[2];
  if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) {
    ADD_FAILURE() << "pipe";
    return result;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGPIPE, options.ignoreSigpipe ? SIG_IGN : SIG_DFL);
    const int out = options.stdoutFile.empty() ? outPipe[1] : ::open(options.stdoutFile.c_str(), O_WRONLY);
    const int null = ::open("/dev/null", O_RDONLY);
    if (out < 0 || null < 0) ::_exit(126);
    ::dup2(null, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(errPipe[1], STDERR_FILENO);
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) ::close(fd);
    std::vector<char*> argv = {const_cast<char*>(KESTROVA_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    char path[] = "PATH=/usr/bin:/bin";
    char* env[] = {path, nullptr};
    ::execve(KESTROVA_BINARY, argv.data(), env);
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);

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
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) sinks[i]->append(buffer, std::size_t(got));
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

void Store(const std::string& name, const CompanyRecord& record) {
  const RecordBytes bytes = EncodeRecord(record);
  std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

TEST(CommandLineE2eTest, HelpAndVersionGoToStandardOutput) {
  TempDir dir;
  const Finished help = RunKestrova({"--help"});
  EXPECT_TRUE(help.Exited(0));
  EXPECT_EQ(help.out.substr(0, 16), "Usage: kestrova\n");
  EXPECT_NE(help.out.find("--report [--format=FORMAT] FILE..."), std::string::npos);
  EXPECT_EQ(help.err, "");

  const Finished version = RunKestrova({"--version"});
  EXPECT_TRUE(version.Exited(0));
  EXPECT_EQ(version.out, "kestrova 2.50A\n");
  EXPECT_EQ(version.err, "");
}

TEST(CommandLineE2eTest, AWrongCommandLineIsNamedOnStandardErrorWithExitCodeTwo) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    const char* problem;
  };
  const Case cases[] = {
      {{"--bogus"}, "kestrova: unrecognized option '--bogus'\n"},
      {{"--report"}, "kestrova: --report needs at least one FILE\n"},
      {{"--report", "--format"}, "kestrova: option '--format' requires an argument\n"},
      {{"--report", "--format=xml", "ACME"}, "kestrova: invalid format 'xml' (use text, csv or json)\n"},
      {{"ACME"}, "kestrova: unexpected argument 'ACME'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    const Finished run = RunKestrova(c.args);
    EXPECT_TRUE(run.Exited(2)) << run.status;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string(c.problem) + "Try 'kestrova --help' for more information.\n");
  }
}

// A missing and a damaged file are named on standard error, in the order
// given, and the good files around them are still reported.
TEST(CommandLineE2eTest, FailedFilesAreNamedAndTheOthersStillReported) {
  TempDir dir;
  Store("ACME.KV", WorkedRecord());
  Store("ZERO.KV", CompanyRecord{});
  std::ofstream("BAD.KV") << std::string(140, 'x');
  const std::vector<std::string> files = {"acme", "nosuch", "bad.kv", "ZERO.KV"};
  const char* const wantErr = "kestrova: nosuch: not found\nkestrova: bad.kv: damaged\n";

  struct Case {
    const char* format;
    std::function<std::vector<std::string>(const std::string&)> reportedFiles;
  };
  const Case cases[] = {
      {"csv",
       [](const std::string& out) {
         std::vector<std::string> reported;
         const std::optional<CsvRows> rows = ReadCsv(out);
         EXPECT_TRUE(rows.has_value());
         if (rows)
           for (std::size_t i = 1; i < rows->size(); ++i) reported.push_back((*rows)[i].at(0));
         return reported;
       }},
      {"json",
       [](const std::string& out) {
         std::vector<std::string> reported;
         const std::optional<JsonValue> json = JsonReader::Read(out);
         EXPECT_TRUE(json.has_value());
         if (json)
           for (const JsonValue& object : json->Items) reported.push_back(object.Member("file")->Text);
         return reported;
       }},
      {"text",
       [](const std::string& out) {
         // Blocks of 18 lines, each beginning with its file, a blank line between them.
         std::vector<std::string> lines, reported;
         std::istringstream in(out);
         for (std::string line; std::getline(in, line);) lines.push_back(line);
         EXPECT_EQ(lines.size() % 19, 18u);
         for (std::size_t i = 0; i < lines.size(); i += 19) reported.push_back(lines[i]);
         return reported;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    std::vector<std::string> args = {"--report", std::string("--format=") + c.format};
    args.insert(args.end(), files.begin(), files.end());
    const Finished run = RunKestrova(args);
    EXPECT_TRUE(run.Exited(1)) << run.status;
    EXPECT_EQ(run.err, wantErr);
    EXPECT_EQ(c.reportedFiles(run.out), (std::vector<std::string>{"acme", "ZERO.KV"}));
  }

  const Finished good = RunKestrova({"--report", "ACME", "zero"});
  EXPECT_TRUE(good.Exited(0)) << good.status;
  EXPECT_EQ(good.err, "");
}

// Like any filter: `kestrova --report *.KV | head -1` ends without a word,
// whether the broken pipe is a signal or, when that is ignored, an error.
TEST(CommandLineE2eTest, AClosedPipeEndsTheReportQuietly) {
  TempDir dir;
  Store("ACME.KV", WorkedRecord());
  std::vector<std::string> args = {"--report", "--format=csv"};
  args.insert(args.end(), 5000, "ACME");  // far more than a pipe holds
  for (bool ignoreSigpipe : {false, true}) {
    SCOPED_TRACE(ignoreSigpipe ? "SIGPIPE ignored" : "SIGPIPE as inherited by default");
    RunOptions options;
    options.stopReadingAfter = 1;
    options.ignoreSigpipe = ignoreSigpipe;
    const Finished run = RunKestrova(args, options);
    EXPECT_EQ(run.err, "");
    if (ignoreSigpipe) {
      EXPECT_TRUE(run.Exited(1)) << run.status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGPIPE) << run.status;
    }
  }
}

TEST(CommandLineE2eTest, AFailedWriteIsToldAndFails) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  Store("ACME.KV", WorkedRecord());
  RunOptions options;
  options.stdoutFile = "/dev/full";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--report", "ACME"}, {"--help"}}) {
    SCOPED_TRACE(args.front());
    const Finished run = RunKestrova(args, options);
    EXPECT_TRUE(run.Exited(1)) << run.status;
    EXPECT_EQ(run.err, "kestrova: write error: No space left on device\n");
  }
}
