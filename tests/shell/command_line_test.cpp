/*
 * Feeds argument lists, without a program name, to ParseCommandLine and checks the CommandLine it
 * returns. A table covers the action chosen, the output format, the files and the message for a
 * wrong line; a second test covers the columns, the sort and the way an import saves.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Many command lines in one process: each parse starts afresh.
TEST(CommandLineTest, ReadsTheOptionsInOrderAndNamesWhatIsWrong) {
  using Args = std::vector<std::string>;
  // The members after want have defaults, so a row spells out only what differs. Misuse rows fill
  // in format and files just to reach problem.
  struct Case {
    Args args;
    Action want;
    OutputFormat format = OutputFormat::Text;
    Args files = {};
    const char* problem = "";
  };
  // The order of arguments matters: the first of --version and --help wins, and --bogus before
  // --help is already misuse. A repeated --format takes its last value. An option may be shortened
  // while it fits one name: --repo can only be --report, but --rep also begins --replace. After
  // "--" even "--odd" is a file. Without --format, a report is text and an export CSV.
  const Case cases[] = {
      {{}, Action::RunProgram},
      {{"--help"}, Action::ShowHelp},
      {{"--version"}, Action::ShowVersion},
      {{"--version", "--help"}, Action::ShowVersion},
      {{"--report", "A", "--help"}, Action::ShowHelp},
      {{"--report", "ACME"}, Action::Report, OutputFormat::Text, {"ACME"}},
      {{"--report", "--format=csv", "a", "b.kv"}, Action::Report, OutputFormat::Csv, {"a", "b.kv"}},
      {{"a", "--format", "json", "--report"}, Action::Report, OutputFormat::Json, {"a"}},
      {{"--report", "--format=csv", "--format=text", "a"}, Action::Report, OutputFormat::Text, {"a"}},
      {{"--report", "--", "--odd", "-"}, Action::Report, OutputFormat::Text, {"--odd", "-"}},
      {{"--report"}, Action::Report, OutputFormat::Text, {}},  // every data file here
      {{"--report", "--format=table"}, Action::Report, OutputFormat::Table, {}},
      {{"--export"}, Action::Export, OutputFormat::Csv, {}},
      {{"--repo", "--form=table", "a"}, Action::Report, OutputFormat::Table, {"a"}},
      {{"--export", "a", "b"}, Action::Export, OutputFormat::Csv, {"a", "b"}},
      {{"--export", "--format=json", "a"}, Action::Export, OutputFormat::Json, {"a"}},
      {{"--import", "-"}, Action::Import, OutputFormat::Text, {"-"}},
      {{"--bogus", "--help"}, Action::Misuse, OutputFormat::Text, {}, "unrecognized option '--bogus'"},
      {{"--bogus=1"}, Action::Misuse, OutputFormat::Text, {}, "unrecognized option '--bogus=1'"},
      {{"-r"}, Action::Misuse, OutputFormat::Text, {}, "invalid option -- 'r'"},
      {{"--rep", "a"}, Action::Misuse, OutputFormat::Text, {}, "option '--rep' is ambiguous"},
      {{"--report", "--format"}, Action::Misuse, OutputFormat::Text, {}, "option '--format' requires an argument"},
      {{"--report", "--form"}, Action::Misuse, OutputFormat::Text, {}, "option '--format' requires an argument"},
      {{"--report", "--format=xml", "a"}, Action::Misuse, OutputFormat::Text, {}, "invalid format 'xml'"},
      {{"--report", "--format=", "a"}, Action::Misuse, OutputFormat::Text, {}, "invalid format ''"},
      {{"--report=csv", "a"}, Action::Misuse, OutputFormat::Text, {}, "option '--report' doesn't allow an argument"},
      {{"--format=csv"}, Action::Misuse, OutputFormat::Text, {}, "--format goes only with --report"},
      {{"ACME"}, Action::Misuse, OutputFormat::Text, {}, "unexpected argument 'ACME'"},
      {{"--export", "--format=table", "a"}, Action::Misuse, OutputFormat::Text, {},
       "invalid format 'table' for --export (use csv or json)"},
      {{"--import"}, Action::Misuse, OutputFormat::Text, {}, "--import takes one FILE"},
      {{"--import", "a", "b"}, Action::Misuse, OutputFormat::Text, {}, "--import takes one FILE"},
      {{"--report", "--import", "--export", "a"}, Action::Misuse, OutputFormat::Text, {},
       "--report, --import and --export cannot go together"},
      {{"--replace", "--report", "a"}, Action::Misuse, OutputFormat::Text, {}, "--replace goes only with --import"},
      {{"--add", "--export"}, Action::Misuse, OutputFormat::Text, {}, "--add goes only with --import"},
      {{"--import", "--add", "--replace", "a"}, Action::Misuse, OutputFormat::Text, {},
       "--add and --replace cannot go together"},
      {{"--import", "--add"}, Action::Misuse, OutputFormat::Text, {}, "--import takes one FILE"},
      {{"--export", "--sort=name", "a"}, Action::Misuse, OutputFormat::Text, {}, "--sort goes only with --report"},
      {{"--report", "--sort=-colour", "a"}, Action::Misuse, OutputFormat::Text, {}, "unknown key 'colour' in --sort"},
      {{"--report", "--columns=name", "a"}, Action::Misuse, OutputFormat::Text, {},
       "--columns goes only with --report --format=table"},
      {{"--report", "--format=table", "--columns=name,,file", "a"}, Action::Misuse, OutputFormat::Text, {},
       "unknown key '' in --columns"},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& arg : c.args) name += arg + " ";
    SCOPED_TRACE(name);
    const CommandLine got = ParseCommandLine(c.args);
    EXPECT_EQ(got.Do, c.want);
    // The format is compared only where output is produced; the Text in the accepted --import row
    // is not checked.
    if (c.want == Action::Report || c.want == Action::Export) {
      EXPECT_EQ(got.Format, c.format);
    }
    if (c.want != Action::Misuse) {
      // Help must come back without files, even for "--report A --help", where a file came first.
      EXPECT_EQ(got.Files, c.files);
    } else {
      // Only the start of the message is compared, so it may go on after the expected text; a
      // shorter one fails.
      EXPECT_EQ(got.Problem.substr(0, std::string(c.problem).size()), c.problem);
    }
  }
}

TEST(CommandLineTest, TakesTheTableColumnsTheSortAndHowTheImportSaves) {
  const CommandLine table = ParseCommandLine(
      {"--report", "--format", "table", "--columns", "name,return_on_equity_pct", "--sort=-dividend_yield_pct", "a"});
  ASSERT_EQ(table.Do, Action::Report);
  // The outer parentheses keep the macro from splitting its argument at the comma between the
  // braces.
  EXPECT_EQ(table.Columns, (std::vector<std::string>{"name", "return_on_equity_pct"}));
  // The minus before the key asks for descending order and is not part of the key.
  EXPECT_EQ(table.SortKey, "dividend_yield_pct");
  EXPECT_TRUE(table.Descending);

  // A sort is accepted with CSV too, whereas --columns needs the table format.
  const CommandLine sorted = ParseCommandLine({"--report", "--format=csv", "--sort=file", "a"});
  EXPECT_EQ(sorted.SortKey, "file");
  EXPECT_FALSE(sorted.Descending);

  EXPECT_EQ(ParseCommandLine({"--import", "x.csv"}).Saving, SaveMode::New);
  EXPECT_EQ(ParseCommandLine({"--import", "--replace", "x.csv"}).Saving, SaveMode::Replace);
  // The file may stand before the options, and --add given twice is no conflict.
  EXPECT_EQ(ParseCommandLine({"x.csv", "--add", "--import", "--add"}).Saving, SaveMode::Add);
}
