#include "shell/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "company/data_file.h"
#include "support/temp_dir.h"

TEST(CommandLineTest, ReadsTheOptionsInOrderAndNamesWhatIsWrong) {
  using Args = std::vector<std::string>;
  struct Case {
    Args args;
    Action want;
    ReportFormat format = ReportFormat::Text;
    Args files = {};
    const char* problem = "";
  };
  const Case cases[] = {
      {{}, Action::RunProgram},
      {{"--help"}, Action::ShowHelp},
      {{"--version"}, Action::ShowVersion},
      {{"--version", "--help"}, Action::ShowVersion},
      {{"--report", "A", "--help"}, Action::ShowHelp},
      {{"--report", "ACME"}, Action::Report, ReportFormat::Text, {"ACME"}},
      {{"--report", "--format=csv", "a", "b.kv"}, Action::Report, ReportFormat::Csv, {"a", "b.kv"}},
      {{"a", "--format", "json", "--report"}, Action::Report, ReportFormat::Json, {"a"}},
      {{"--report", "--format=csv", "--format=text", "a"}, Action::Report, ReportFormat::Text, {"a"}},
      {{"--report", "--", "--odd", "-"}, Action::Report, ReportFormat::Text, {"--odd", "-"}},
      {{"--bogus", "--help"}, Action::Misuse, ReportFormat::Text, {}, "unrecognized option '--bogus'"},
      {{"-r"}, Action::Misuse, ReportFormat::Text, {}, "unrecognized option '-r'"},
      {{"--report", "--format"}, Action::Misuse, ReportFormat::Text, {}, "option '--format' requires an argument"},
      {{"--report", "--format=xml", "a"}, Action::Misuse, ReportFormat::Text, {}, "invalid format 'xml'"},
      {{"--report", "--format=", "a"}, Action::Misuse, ReportFormat::Text, {}, "invalid format ''"},
      {{"--report=csv", "a"}, Action::Misuse, ReportFormat::Text, {}, "option '--report' doesn't allow an argument"},
      {{"--report"}, Action::Misuse, ReportFormat::Text, {}, "--report needs at least one FILE"},
      {{"--format=csv"}, Action::Misuse, ReportFormat::Text, {}, "--format goes only with --report"},
      {{"ACME"}, Action::Misuse, ReportFormat::Text, {}, "unexpected argument 'ACME'"},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& arg : c.args) name += arg + " ";
    SCOPED_TRACE(name);
    const CommandLine got = ParseCommandLine(c.args);
    EXPECT_EQ(got.Do, c.want);
    if (c.want == Action::Report) {
      EXPECT_EQ(got.Format, c.format);
      EXPECT_EQ(got.Files, c.files);
    }
    if (c.want == Action::Misuse) {
      EXPECT_EQ(got.Problem.substr(0, std::string(c.problem).size()), c.problem);
    }
  }
}

// A FILE is found the way Retrieve File finds a base name, in the directory
// that it names.
TEST(CommandLineTest, FindsAFileInAnyLetterCaseInTheDirectoryItNames) {
  TempDir dir;
  const auto store = [](const std::string& name, const char* company) {
    CompanyRecord r;
    r.CompanyName = company;
    const RecordBytes bytes = EncodeRecord(r);
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  ASSERT_EQ(::mkdir("data", 0755), 0);
  ASSERT_EQ(::mkdir("dir.kv", 0755), 0);
  store("ACME.KV", "here");
  store("data/acme.kv", "in data");
  store("data/Mixed.Kv", "mixed");
  std::ofstream("EMPTY.KV").flush();
  std::ofstream("SHORT.KV") << "abc";

  struct Case {
    std::string file;
    std::string directory;
    const char* baseName;
    Failure error;
    const char* company = "";
  };
  const Case cases[] = {
      {"ACME", ".", "ACME", Failure::None, "here"},
      {"acme.kv", ".", "acme", Failure::None, "here"},
      {"Acme.kV", ".", "Acme", Failure::None, "here"},
      {"./ACME.KV", ".", "ACME", Failure::None, "here"},
      {"data/ACME", "data", "ACME", Failure::None, "in data"},
      {"data/mixed.KV", "data", "mixed", Failure::None, "mixed"},
      {dir.Path() + "/data/Acme", dir.Path() + "/data", "Acme", Failure::None, "in data"},
      {"/ACME", "/", "ACME", Failure::NotFound},
      {"Mixed", ".", "Mixed", Failure::NotFound},  // only in data
      {"nosuch.kv", ".", "nosuch", Failure::NotFound},
      {"data/", "data", "", Failure::NotFound},
      {".kv", ".", "", Failure::NotFound},
      {"dir", ".", "dir", Failure::NotFound},  // a directory is no data file
      {"ACME.KV.KV", ".", "ACME.KV", Failure::NotFound},
      {"empty", ".", "empty", Failure::BadData},  // holds no company
      {"short.kv", ".", "short", Failure::BadData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto [directory, baseName] = DataFileLocation(c.file);
    EXPECT_EQ(directory, c.directory);
    EXPECT_EQ(baseName, c.baseName);
    const Result<CompanyRecord> read = ReadCompanyFile(directory, baseName);
    EXPECT_EQ(read.Error, c.error);
    if (read.Ok()) {
      EXPECT_EQ(read.Value.CompanyName.View(), c.company);
    }
  }
  EXPECT_EQ(CurrentCompany, CompanyRecord{});  // the running program's company is not touched
}
