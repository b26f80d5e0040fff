#include "platform/dir_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace {

void Touch(const std::string& name) { std::ofstream(name) << "x"; }

std::vector<std::string> ListKv() {
  std::vector<std::string> names;
  for (FindFirstFile("*.kv", 32); SearchStatus() == 0; FindNextFile()) names.push_back(FoundName());
  return names;
}

int OpenDescriptors() { return int(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {})); }

// The search state outlives a test; each test starts with none.
struct DirSearchTest : testing::Test {
  void SetUp() override { EndSearch(); }
  void TearDown() override { EndSearch(); }
  TempDir dir;
};

}  // namespace

TEST_F(DirSearchTest, EmptyDirectoryFindsNothing) {
  FindFirstFile("*.kv", 32);
  EXPECT_NE(SearchStatus(), 0);
  FindNextFile();  // asking again past the end stays at the end
  EXPECT_NE(SearchStatus(), 0);
}

TEST_F(DirSearchTest, ListsOrdinaryDataFilesInNameOrderAsSpelledOnDisk) {
  // In name order, letter case ignored; made in another order so the
  // directory's own cannot pass for it.
  const std::vector<std::string> listed = {"12345678.KV", "A.B.KV", "ACME.KV", "acme.kv", "b.kv",
                                           "Cc.Kv",       "D.kV",   "LINK.KV", "MY CO.KV"};
  for (auto name = listed.rbegin(); name != listed.rend(); ++name)
    if (*name != "LINK.KV") Touch(*name);
  // Not data files: hidden, a base too long or empty, another extension, or not an ordinary file.
  for (const char* name : {".HIDDEN.KV", ".KV", "123456789.KV", "ACME.KVX", "ACME.KV.tmp", "ACME.K", "ACME.TXT"})
    Touch(name);
  ASSERT_EQ(::mkdir("DIR.KV", 0755), 0);
  ASSERT_EQ(::mkfifo("PIPE.KV", 0644), 0);
  ASSERT_EQ(::symlink("MISSING", "DANGLING.KV"), 0);
  ASSERT_EQ(::symlink("ACME.KV", "LINK.KV"), 0);  // a link counts as the file it leads to

  EXPECT_EQ(ListKv(), listed);
}

TEST_F(DirSearchTest, ManyNamesComeInOrderWithNoneLostOrRepeated) {
  // Thousands of names, each in both cases, and one more in front so that
  // such a pair straddles the point where the search reads on.
  std::vector<std::string> names = {"A.KV"};
  for (int i = 0; i < 1500; ++i) {
    char upper[16], lower[16];
    std::snprintf(upper, sizeof upper, "N%04d.KV", i);
    std::snprintf(lower, sizeof lower, "n%04d.kv", i);
    names.insert(names.end(), {upper, lower});
  }
  for (auto name = names.rbegin(); name != names.rend(); ++name) Touch(*name);
  EXPECT_EQ(ListKv(), names);
}

TEST_F(DirSearchTest, NamesMadeOrRemovedDuringTheSearchNeverRepeatOrHideOthers) {
  std::vector<std::string> names;
  for (int i = 0; i < 3000; i += 2) {
    char name[16];
    std::snprintf(name, sizeof name, "N%04d.KV", i);
    names.emplace_back(name);
    Touch(name);
  }
  std::vector<std::string> found;
  for (FindFirstFile("*.kv", 32); SearchStatus() == 0; FindNextFile()) {
    found.push_back(FoundName());
    if (found.size() == 10) {
      Touch("N0001.KV");                     // behind the search
      for (int i = 1; i < 3000; i += 100) {  // ahead of it, all the way
        char made[16], removed[16];
        std::snprintf(made, sizeof made, "N%04d.KV", i);
        std::snprintf(removed, sizeof removed, "N%04d.KV", i + 1);
        Touch(made);
        ASSERT_EQ(::unlink(removed), 0);
      }
    }
  }
  const auto notAfter = [](const std::string& a, const std::string& b) { return !LessIgnoringCase(a, b); };
  EXPECT_EQ(std::adjacent_find(found.begin(), found.end(), notAfter), found.end());  // in order, none twice
  EXPECT_EQ(std::find(found.begin(), found.end(), "N0001.KV"), found.end());
  for (const std::string& name : names)
    if (std::stoi(name.substr(1, 4)) % 100 != 2) {  // not one of those removed
      EXPECT_NE(std::find(found.begin(), found.end(), name), found.end()) << name;
    }
}

TEST_F(DirSearchTest, ClosesItsDirectoryAtTheEndAndWhenEndedEarly) {
  Touch("A.KV");
  Touch("B.KV");
  const int before = OpenDescriptors();

  EXPECT_EQ(ListKv().size(), 2u);
  EXPECT_EQ(OpenDescriptors(), before);

  FindFirstFile("*.kv", 32);
  ASSERT_EQ(SearchStatus(), 0);
  EndSearch();
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_NE(SearchStatus(), 0);

  FindFirstFile("*.kv", 32);  // a new search starts again from the first file
  FindFirstFile("*.kv", 32);
  EXPECT_EQ(ListKv().size(), 2u);
  EXPECT_EQ(OpenDescriptors(), before);
}
