#include "imports/import_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "imports/record_import.h"
#include "imports/rows_by_file.h"
#include "platform/file_ops.h"
#include "problem_lines.h"
#include "support/counting_file_ops.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

// A row's file is the one of exactly its name, else the one of another
// letter case, unless the input gives that one by its whole name too.
TEST(ImportFilesTest, EachFileGoesToItsOwnNameOrItsMatchAndOnlyNewOnesMayBeMade) {
  TempDir dir;
  for (const char* name : {"ACME.KV", "lower.kv", "target.kv"}) std::ofstream(name).put('x');
  ASSERT_EQ(::symlink("target.kv", "LINK.KV"), 0);
  ASSERT_EQ(::symlink("nosuch", "DANGLE.KV"), 0);
  const std::string input =
      "file\n"
      "ACME.KV\n"
      "acme.kv\n"
      "lower\n"
      "NEW\n"
      "link.kv\n"
      "LOWER.KV\n"
      "dangle.kv\n";
  struct Case {
    SaveMode mode;
    std::vector<std::string> targets;
    const char* problems;
  };
  const Case cases[] = {
      {SaveMode::Replace, {"ACME.KV", "acme.kv", "lower.kv", "NEW.KV", "LINK.KV", "lower.kv", "dangle.kv"}, ""},
      {SaveMode::New,
       {"ACME.KV", "acme.kv", "lower.kv", "NEW.KV", "LINK.KV", "lower.kv", "dangle.kv"},
       "in:2: file: ACME.KV exists (--replace replaces it, --add adds to its periods)\n"
       "in:4: file: lower.kv exists (--replace replaces it, --add adds to its periods)\n"
       "in:6: file: LINK.KV exists (--replace replaces it, --add adds to its periods)\n"},
  };
  // Only a name that nothing matches in any letter case is new to the
  // save: acme.kv has ACME.KV beside it, dangle.kv a dangling DANGLE.KV.
  const std::unordered_set<std::string> free = {"NEW.KV"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode == SaveMode::New ? "new" : "replace");
    CheckedRows checked = ReadImport("in", input);
    ASSERT_TRUE(checked.Ok()) << Lines(checked);
    // acme.kv is a file of its own: ACME.KV, which it matches, is given as
    // it is. lower and LOWER.KV are both lower.kv; a dangling link is no file.
    const ImportTargets targets = FindImportTargets("in", c.mode, checked);
    EXPECT_EQ(targets.OfRow, c.targets);
    EXPECT_EQ(targets.Free, free);
    EXPECT_EQ(Lines(checked), c.problems);
  }
}

// What one more file costs an import: the calls of an import of twenty files
// less those of one of ten, for each of the ten. A call repeated for each
// file where one for all would do shows here first.
TEST(ImportFilesTest, EachFileCostsOnlyTheCallsItsSaveNeeds) {
  struct Case {
    const char* name;
    SaveMode mode;
    std::map<std::string, int> perFile;  // by the FileOps call
  };
  const Case cases[] = {
      // No lookup of their own: the one listing found them free. Each is
      // locked while it is written, so no other save takes it for a leftover.
      {"new files",
       SaveMode::New,
       {{"CreateExclusive", 1}, {"Lock", 1}, {"WriteAt", 1}, {"Close", 1}, {"RenameNoReplace", 1}}},
      // Born with the owner, group and mode of the file it replaces.
      {"files replaced",
       SaveMode::Replace,
       {{"StatAt", 1},
        {"MayWrite", 1},
        {"CreateExclusive", 1},
        {"Lock", 1},
        {"StatOpen", 1},
        {"WriteAt", 1},
        {"Close", 1},
        {"Rename", 1}}},
      // And the periods read in one open, fstat, read and close, and one
      // stat just before the rename that the file is still the one read.
      {"a period added to each file",
       SaveMode::Add,
       {{"StatAt", 2},
        {"MayWrite", 1},
        {"OpenForReading", 1},
        {"StatOpen", 2},
        {"ReadAt", 1},
        {"Close", 2},
        {"CreateExclusive", 1},
        {"Lock", 1},
        {"WriteAt", 1},
        {"Rename", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto calls = [&c](int files) {
      TempDir dir;
      CompanyRecord earlier;
      earlier.DataDate = "12/31/23";
      std::string input = "file,date\n";
      for (int i = 0; i < files; ++i) {
        if (c.mode != SaveMode::New) WriteBytes("F" + std::to_string(i) + ".KV", Encoded({earlier}));
        input += "F" + std::to_string(i) + ",12/31/24\n";
      }
      CheckedRows checked = ReadImport("in", input);
      EXPECT_TRUE(checked.Ok()) << Lines(checked);
      CountingFileOps counting;
      ScopedFileOps installed(counting);
      const ImportTargets targets = FindImportTargets("in", c.mode, checked);
      const std::vector<ImportedFile> grouped = GroupRowsByFile("in", targets.OfRow, c.mode == SaveMode::Add, checked);
      EXPECT_EQ(SaveImportedFiles("in", checked, grouped, targets, c.mode).Failure.Kind, Failure::None);
      return counting.Calls;
    };
    std::map<std::string, int> ten = calls(10), twenty = calls(20), perFile;
    for (const auto& [call, count] : twenty)
      if (const int more = count - ten[call]; more != 0) {
        EXPECT_EQ(more % 10, 0) << call;
        perFile[call] = more / 10;
      }
    EXPECT_EQ(perFile, c.perFile);
  }
}
