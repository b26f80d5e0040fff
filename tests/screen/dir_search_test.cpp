#include "screen/dir_search.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

void Touch(const std::string& name) { std::ofstream(name) << "x"; }

std::vector<std::string> ListKv() {
  std::vector<std::string> names;
  for (FindFirstFile("*.kv", 32); SearchStatus() == 0; FindNextFile()) names.push_back(FoundName());
  return names;
}

// The directory's own order, kept to the given names.
std::vector<std::string> DirectoryOrder(const std::vector<std::string>& names) {
  std::vector<std::string> order;
  DIR* dir = ::opendir(".");
  while (const dirent* entry = ::readdir(dir))
    if (std::find(names.begin(), names.end(), entry->d_name) != names.end()) order.push_back(entry->d_name);
  ::closedir(dir);
  return order;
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

TEST_F(DirSearchTest, ListsOrdinaryDataFilesInDirectoryOrderAsSpelledOnDisk) {
  const std::vector<std::string> listed = {"ACME.KV", "b.kv", "Cc.Kv", "D.kV", "12345678.KV", "MY CO.KV", "A.B.KV"};
  for (const std::string& name : listed) Touch(name);
  // Not data files: hidden, a base too long or empty, another extension, or not an ordinary file.
  for (const char* name : {".HIDDEN.KV", ".KV", "123456789.KV", "ACME.KVX", "ACME.KV.tmp", "ACME.K", "ACME.TXT"})
    Touch(name);
  ASSERT_EQ(::mkdir("DIR.KV", 0755), 0);
  ASSERT_EQ(::mkfifo("PIPE.KV", 0644), 0);
  ASSERT_EQ(::symlink("MISSING", "DANGLING.KV"), 0);
  ASSERT_EQ(::symlink("ACME.KV", "LINK.KV"), 0);  // a link counts as the file it leads to

  std::vector<std::string> expected = listed;
  expected.push_back("LINK.KV");
  EXPECT_EQ(ListKv(), DirectoryOrder(expected));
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
