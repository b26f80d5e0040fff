// The bash completion as bash runs it: the replies to partial command lines,
// its keys against the columns the real binary's csv report writes, and its
// options, and the manual page's, against the options table.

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

#include "cli/options.h"
#include "record/company_record.h"
#include "support/report_readers.h"
#include "support/temp_dir.h"
#include "support/worked_example.h"

extern char** environ;

namespace {

// The status is waitpid's raw word, to be read through WIFEXITED and WEXITSTATUS. Its starting -1
// fails WIFEXITED on Linux, so a child that did not start is not taken for one that exited with 0.
struct Ran {
  int status = -1;
  std::string out;  // standard output and standard error together
};

// Runs args under timeout(1), so that a child that hangs fails the test
// instead of stalling it.
Ran RunTimed(std::vector<std::string> args) {
  Ran ran;
  // timeout kills the child after 20 seconds and then exits with 124 itself, so a hang reaches the
  // caller as a nonzero exit status. args is a copy, so the insertion does not touch the caller's
  // list.
  args.insert(args.begin(), {"timeout", "20"});
  int out[2];
  if (::pipe(out) != 0) {
    ADD_FAILURE() << "pipe";
    return ran;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The actions run in the child in the order added: both streams must be copied from the pipe
  // before the pipe's own two descriptors are closed.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawnp returns its error number, which is looked at after the pipe has been read:
  // without a child no write end is left, and the loop below ends at once.
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  char buffer[4096];
  // Read to the end before waiting: a child with more output than the pipe holds would block in
  // its write, and waitpid would not return. The end of file comes once no write end is open, so
  // the parent has to close its own first. An interrupted read is tried again; another error ends
  // the loop with what has come so far.
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) != 0;) {
    if (got > 0)
      ran.out.append(buffer, std::size_t(got));
    else if (errno != EINTR)
      break;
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
// being the one completed, with the home directory in ./home; one reply a line. Anything the script writes on
// standard error shows up among the replies.
std::vector<std::string> Complete(const std::vector<std::string>& words) {
  // Bash takes the argument after the script as $0 and the next as $1, the completion file; once
  // that is shifted away, the words are left. COMP_WORDS has the command at index 0, so the number
  // of words is also the index of the last: for --report and a, COMP_CWORD is 2. The function gets
  // the command, the current word and the one before, as from bash itself. Words travel as
  // arguments, not as script text, and so need no quoting.
  std::vector<std::string> args = {
      "bash",
      "--norc",
      "--noprofile",
      "-c",
      "source \"$1\" || exit 3; shift\n"
      "HOME=$PWD/home\n"
      "COMP_WORDS=(kestrova \"$@\"); COMP_CWORD=$#\n"
      "_kestrova kestrova \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD - 1]}\"\n"
      "for reply in \"${COMPREPLY[@]}\"; do printf '%s\\n' \"$reply\"; done",
      "bash",
      KESTROVA_COMPLETION};
  args.insert(args.end(), words.begin(), words.end());
  const Ran ran = RunTimed(args);
  // An EXPECT, since gtest's ASSERT macros cannot leave a function that returns a value. The
  // output is shown because it holds the error message when the source failed.
  EXPECT_TRUE(WIFEXITED(ran.status) && WEXITSTATUS(ran.status) == 0) << ran.out;
  std::vector<std::string> replies;
  std::istringstream lines(ran.out);
  for (std::string line; std::getline(lines, line);) replies.push_back(line);
  return replies;
}

void Touch(const std::string& name) { std::ofstream(name) << "x"; }

}  // namespace

// The expected keys come from the header row the binary writes, so no list here has to be kept in
// step. The replies are compared unsorted, which makes their order part of the check.
TEST(CompletionTest, KeysAreTheColumnsOfTheCsvReportInTheirOrder) {
  TempDir dir;
  const RecordBytes bytes = EncodeRecord(WorkedRecord());
  // The stream is a temporary, closed at the end of this statement, so the record is written out
  // before the binary opens it.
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

  // The figures of a history: the report's after its texts, then the numbers of an export.
  const Ran exported = RunTimed({KESTROVA_BINARY, "--export", "ACME.KV"});
  const std::optional<CsvRows> exportRows = ReadCsv(exported.out);
  ASSERT_TRUE(exportRows && !exportRows->empty()) << exported.out;
  for (const std::string option : {"--figures=", "--chart="}) {
    SCOPED_TRACE(option);
    std::vector<std::string> want;
    // Both headers are read from their fifth column, index 4, so a change in the number of leading
    // columns has to change this 4 too.
    for (const CsvRows* header : {&*rows, &*exportRows})
      for (std::size_t i = 4; i < header->front().size(); ++i) want.push_back(option + header->front()[i]);
    EXPECT_EQ(Complete({"--history", option}), want);
  }
}

TEST(CompletionTest, PartialCommandLinesGetTheirOptionsValuesAndFiles) {
  TempDir dir;
  // old acme.kv would come back as two replies if the script split names at blanks, and -dash.kv
  // looks like an option.
  for (const char* name :
       {"ACME.KV", "beta.kv", "Gamma.Kv", "old acme.kv", "-dash.kv", "notes.txt", "ACME.KV.bak", ".hidden.kv"})
    Touch(name);
  for (const char* name : {"data", "home", "home/stocks", "inputs", "inputs/old"}) ASSERT_EQ(::mkdir(name, 0755), 0);
  for (const char* name : {"home/Shares.KV", "home/notes.txt", "inputs/companies.CSV", "inputs/rows.Json",
                           "inputs/notes.txt", "inputs/companyfacts.ZIP"})
    Touch(name);
  struct Case {
    const char* name;
    // The words after the command, as bash has split them. Bash can break a line at the = as well,
    // so --format=t arrives as --format, = and t; the reply is then the bare value, because it
    // replaces just the last word. When --format= arrives as one word, the replies repeat the
    // option.
    std::vector<std::string> words;
    std::vector<std::string> want;
  };
  // An import falls back to any file by the names that match what is typed, not by the directory:
  // inputs holds a CSV and a JSON file, yet inputs/n gives inputs/notes.txt, as neither of them
  // begins with n. In a list, the reply repeats the items already typed but does not offer them
  // again: --figures=total_assets,total_ goes on with total_asset_turnover or total_debt.
  const Case cases[] = {
      {"nothing yet: the commands",
       {""},
       {"--export", "--help", "--history", "--import", "--import-facts", "--report", "--version"}},
      {"a prefix picks its command", {"--ex"}, {"--export"}},
      {"a prefix of two commands", {"--imp"}, {"--import", "--import-facts"}},
      {"the report's options", {"--report", "--"}, {"--columns=", "--format=", "--sort=", "--where="}},
      {"an export takes a format and a screen", {"--export", "--"}, {"--format=", "--where="}},
      {"an import's ways to save", {"--import", "--"}, {"--add", "--replace"}},
      {"the history's options", {"--history", "--"}, {"--chart=", "--figures=", "--format="}},
      {"the history's formats", {"--history", "--format="}, {"--format=csv", "--format=json", "--format=text"}},
      {"a chart's figure", {"--history", "--chart", "total_a"}, {"total_assets", "total_asset_turnover"}},
      {"the last figure of a list, not one given",
       {"--history", "--figures=total_assets,total_"},
       {"--figures=total_assets,total_asset_turnover", "--figures=total_assets,total_debt"}},
      {"the report's formats",
       {"--report", "--format="},
       {"--format=csv", "--format=json", "--format=table", "--format=text"}},
      {"the export's formats", {"--export", "--format="}, {"--format=csv", "--format=json"}},
      {"split at the =: the value alone", {"--export", "--format", "="}, {"csv", "json"}},
      {"split at the =, partly typed", {"--report", "--format", "=", "t"}, {"table", "text"}},
      {"the value as the next word", {"--report", "--format", "j"}, {"json"}},
      {"a descending sort key",
       {"--report", "--sort=-div"},
       {"--sort=-dividend_payout_ratio_pct", "--sort=-dividend_yield_pct"}},
      {"the last column of a list, not one given",
       {"--report", "--columns=file,f"},
       {"--columns=file,f_score_6", "--columns=file,fixed_asset_turnover"}},
      {"a column list split at the =", {"--report", "--columns", "=", "name,tic"}, {"name,ticker"}},
      {"report: data files in any case, and directories, not hidden ones",
       {"--report", ""},
       {"-dash.kv", "ACME.KV", "Gamma.Kv", "beta.kv", "data", "home", "inputs", "old acme.kv"}},
      {"export: a prefix, after its format", {"--export", "--format=csv", "G"}, {"Gamma.Kv"}},
      {"letter case ignored", {"--report", "a"}, {"ACME.KV"}},
      {"letter case ignored, the other way", {"--export", "GA"}, {"Gamma.Kv"}},
      {"a history's data file", {"--history", "--format=csv", "a"}, {"ACME.KV"}},
      {"a hidden file when the name begins with a dot", {"--report", ".h"}, {".hidden.kv"}},
      {"a directory under ~", {"--report", "~/sto"}, {"~/stocks"}},  // readline adds the slash
      {"in ~, data files and directories", {"--export", "~/s"}, {"~/Shares.KV", "~/stocks"}},
      {"after --, a dash starts a file", {"--report", "--", "-"}, {"-dash.kv"}},
      {"import: CSV and JSON in any case, and directories",
       {"--import", "inputs/"},
       {"inputs/companies.CSV", "inputs/old", "inputs/rows.Json"}},
      {"import: any file when none is CSV or JSON",
       {"--import", ""},
       {"-dash.kv", "ACME.KV", "ACME.KV.bak", "Gamma.Kv", "beta.kv", "data", "home", "inputs", "notes.txt",
        "old acme.kv"}},
      {"import after --replace", {"--import", "--replace", "inputs/n"}, {"inputs/notes.txt"}},
      {"the facts import's options",
       {"--import-facts", "--"},
       {"--add", "--explain", "--jobs=", "--price=", "--prices=", "--replace", "--ticker=", "--tickers=", "--ttm"}},
      {"facts: JSON files, archives and directories",
       {"--import-facts", "--ticker=X", "inputs/"},
       {"inputs/companyfacts.ZIP", "inputs/old", "inputs/rows.Json"}},
      {"tickers: JSON files and directories",
       {"--import-facts", "--tickers=inputs/"},
       {"--tickers=inputs/old", "--tickers=inputs/rows.Json"}},
      {"tickers as the next word", {"--import-facts", "--tickers", "inputs/r"}, {"inputs/rows.Json"}},
      {"a number of jobs is the user's", {"--import-facts", "--jobs", "inp"}, {}},
      {"prices: CSV files and directories",
       {"--import-facts", "--prices=inputs/"},
       {"--prices=inputs/companies.CSV", "--prices=inputs/old"}},
      {"prices as the next word", {"--import-facts", "--prices", "inputs/c"}, {"inputs/companies.CSV"}},
      {"a ticker is the user's", {"--import-facts", "--ticker", "inp"}, {}},
      {"an option that takes no value", {"--report", "--bogus=x"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> got = Complete(c.words);
    std::vector<std::string> want = c.want;
    // Order does not count here, but a missing, extra or doubled reply still makes the sorted
    // lists differ.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
  }
}

// An option added to the table must be offered where it goes and described
// in the manual page: the completion offers each action's options after the
// action (a value's "=" with them), the actions and --help and --version
// before any, and the manual page has an entry for each option.
TEST(CompletionTest, TheCompletionAndTheManualPageNameEveryOptionOfTheTable) {
  TempDir dir;
  // The spelling looked for in both the replies and the manual: an option that takes a value ends
  // in =, such as --format=, and one without a value does not.
  const auto offered = [](const CommandOption& o) { return OptionName(o) + (o.Value.empty() ? "" : "="); };
  std::vector<std::string> first;
  for (const CommandOption& option : CommandOptions()) {
    // One push even for an action that is also AtOnce, as a second copy would make the sorted
    // lists differ.
    if (option.Group == OptionGroup::Action || option.AtOnce) first.push_back(offered(option));
    if (option.Group != OptionGroup::Action) continue;
    SCOPED_TRACE(option.Name);
    std::vector<std::string> want;
    for (const CommandOption& other : CommandOptions())
      if (other.With.Has(option.Asks)) want.push_back(offered(other));
    std::vector<std::string> got = Complete({OptionName(option), "--"});
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
  }
  std::vector<std::string> got = Complete({""});
  std::sort(first.begin(), first.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, first);

  // The OPTIONS section's entries: ".TP", then the option in bold, its
  // value after an "=" in italics.
  std::ifstream manual(KESTROVA_MANUAL);
  ASSERT_TRUE(manual.is_open()) << KESTROVA_MANUAL;
  std::vector<std::string> entries;
  bool inOptions = false;
  std::string previous;
  // previous is set in the loop's step, so it is also updated when continue skips the rest of the
  // body.
  for (std::string line; std::getline(manual, line); previous = line) {
    if (line.starts_with(".SH ")) inOptions = line == ".SH OPTIONS";
    // An entry's line has to follow .TP directly. The page writes a dash as \-, hence the doubled
    // backslashes; .B is for an option alone and .BI for one with its value.
    if (!inOptions || previous != ".TP" || !(line.starts_with(".B \\-\\-") || line.starts_with(".BI \\-\\-"))) continue;
    std::string entry;
    // Takes the first word after the macro and turns each \- into a dash: .BI \-\-format= followed
    // by a blank and the value gives --format=. The extra ++i steps over the second character of
    // the pair.
    for (std::size_t i = line.find(' ') + 1; i < line.size() && line[i] != ' '; ++i)
      if (line.compare(i, 2, "\\-") == 0)
        entry += '-', ++i;
      else
        entry += line[i];
    entries.push_back(entry);
  }
  for (const CommandOption& option : CommandOptions()) {
    SCOPED_TRACE(option.Name);
    EXPECT_NE(std::find(entries.begin(), entries.end(), offered(option)), entries.end());
  }
}
