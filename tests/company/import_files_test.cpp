#include "company/import_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "support/temp_dir.h"

namespace {

std::string Problems(const CheckedRows& checked) {
  std::string all;
  for (const std::string& problem : checked.Problems) all += problem + "\n";
  return all;
}

}  // namespace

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
       "in:2: file: ACME.KV exists\n"
       "in:4: file: lower.kv exists\n"
       "in:6: file: LINK.KV exists\n"},
  };
  // Only a name that nothing matches in any letter case is new to the
  // save: acme.kv has ACME.KV beside it, dangle.kv a dangling DANGLE.KV.
  const std::unordered_set<std::string> free = {"NEW.KV"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode == SaveMode::New ? "new" : "replace");
    CheckedRows checked = ReadImport("in", input);
    ASSERT_TRUE(checked.Ok()) << Problems(checked);
    // acme.kv is a file of its own: ACME.KV, which it matches, is given as
    // it is. lower and LOWER.KV are both lower.kv; a dangling link is no file.
    const ImportTargets targets = FindImportTargets("in", c.mode, checked);
    EXPECT_EQ(targets.OfRow, c.targets);
    EXPECT_EQ(targets.Free, free);
    EXPECT_EQ(Problems(checked), c.problems);
  }
}
