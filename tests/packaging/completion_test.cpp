// The bash completion as bash runs it: the replies to partial command lines,
// and its keys against the columns the real binary's csv report writes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "company/company_record.h"
#include "support/report_readers.h"
#include "support/temp_dir.h"
#include "support/worked_example.h"

extern char** environ;

namespace {

struct Ran {
  int status = -1;
  std::string out;  // standard output and standard error together
};

// Runs args under timeout(1), so that a child that hangs fails the test
// instead of stalling it.
Ran RunTimed(std::vector<std::string> args) {
  Ran ran;
  args.insert(args.begin(), {"timeout", "20"});
  int out[2];
  if (::pipe(out) != 0) {
    ADD_FAILURE() << "pipe";
    return ran;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  char buffer[4096];
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) != 0;) {
    if (got > 0) ran.out.append(buffer, std::size_t(got));
    else if (errno != EINTR) break;
  }
  ::close(out[0]);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << args[0];
    return ran;
  }
  ::waitpid(pid, &ran.status, 0);
  return ran;
}

// Sources the completion and asks it about `kestrova WORDS...`, the last word
// being the one completed; one reply a line. Anything the script writes on
// standard error shows up among the replies.
std::vector<std::string> Complete(const std::vector<std::string>& words) {
  std::vector<std::string> args = {
      "bash", "--norc", "--noprofile", "-c",
      "source \"$1\" || exit 3; shift\n"
      "COMP_WORDS=(kestrova \"$@\"); COMP_CWORD=$#\n"
      "_kestrova kestrova \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD - 1]}\"\n"
      "for reply in \"${COMPREPLY[@]}\"; do printf '%s\\n' \"$reply\"; done",
      "bash", KESTROVA_COMPLETION};
  args.insert(args.end(), words.begin(), words.end());
  const Ran ran = RunTimed(args);
  EXPECT_TRUE(WIFEXITED(ran.status) && WEXITSTATUS(ran.status) == 0) << ran.out;
  std::vector<std::string> replies;
  std::istringstream lines(ran.out);
  for (std::string line; std::getline(lines, line);) replies.push_back(line);
  return replies;
}

void Touch(const std::string& name) { std::ofstream(name) << "x"; }

}  // namespace

TEST(CompletionTest, KeysAreTheColumnsOfTheCsvReportInTheirOrder) {
  TempDir dir;
  const RecordBytes bytes = EncodeRecord(WorkedRecord());
  std::ofstream("ACME.KV", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const Ran report = RunTimed({KESTROVA_BINARY, "--report", "--format=csv", "ACME.KV"});
  ASSERT_TRUE(WIFEXITED(report.status) && WEXITSTATUS(report.status) == 0) << report.out;
  const std::optional<CsvRows> rows = ReadCsv(report.out);
  ASSERT_TRUE(rows && !rows->empty()) << report.out;

  for (const std::string option : {"--columns=", "--sort="}) {
    SCOPED_TRACE(option);
    std::vector<std::string> want;
    for (const std::string& key : rows->front()) want.push_back(option + key);
    EXPECT_EQ(Complete({"--report", option}), want);
  }
}

TEST(CompletionTest, PartialCommandLinesGetTheirOptionsValuesAndFiles) {
  TempDir dir;
  for (const char* name : {"ACME.KV", "beta.kv", "Gamma.Kv", "old acme.kv", "-dash.kv", "notes.txt", "ACME.KV.bak"})
    Touch(name);
  ASSERT_EQ(::mkdir("data", 0755), 0);
  struct Case {
    const char* name;
    std::vector<std::string> words;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"nothing yet: the commands", {""}, {"--export", "--help", "--import", "--report", "--version"}},
      {"a prefix picks its command", {"--ex"}, {"--export"}},
      {"the report's options", {"--report", "--"}, {"--columns=", "--format=", "--sort="}},
      {"an export takes only a format", {"--export", "--"}, {"--format="}},
      {"an import's ways to save", {"--import", "--"}, {"--add", "--replace"}},
      {"the report's formats", {"--report", "--format="}, {"--format=csv", "--format=json", "--format=table", "--format=text"}},
      {"the export's formats", {"--export", "--format="}, {"--format=csv", "--format=json"}},
      {"split at the =: the value alone", {"--export", "--format", "="}, {"csv", "json"}},
      {"split at the =, partly typed", {"--report", "--format", "=", "t"}, {"table", "text"}},
      {"the value as the next word", {"--report", "--format", "j"}, {"json"}},
      {"a descending sort key", {"--report", "--sort=-div"}, {"--sort=-dividend_payout_ratio_pct", "--sort=-dividend_yield_pct"}},
      {"the last column of a list, not one given", {"--report", "--columns=file,f"}, {"--columns=file,fixed_asset_turnover"}},
      {"a column list split at the =", {"--report", "--columns", "=", "name,tic"}, {"name,ticker"}},
      {"report: data files in any case, and directories",
       {"--report", ""},
       {"-dash.kv", "ACME.KV", "Gamma.Kv", "beta.kv", "data", "old acme.kv"}},
      {"export: a prefix, after its format", {"--export", "--format=csv", "G"}, {"Gamma.Kv"}},
      {"after --, a dash starts a file", {"--report", "--", "-"}, {"-dash.kv"}},
      {"import: any file",
       {"--import", ""},
       {"-dash.kv", "ACME.KV", "ACME.KV.bak", "Gamma.Kv", "beta.kv", "data", "notes.txt", "old acme.kv"}},
      {"import after --replace", {"--import", "--replace", "n"}, {"notes.txt"}},
      {"an option that takes no value", {"--report", "--bogus=x"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> got = Complete(c.words);
    std::vector<std::string> want = c.want;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
  }
}
