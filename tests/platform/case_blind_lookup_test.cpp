/*
 * Checks the lookup of file names in a directory without regard to letter case, against files made
 * for each test. The lookup takes an open directory and a list of names and gives one NameMatch
 * per name, in the order asked: the spelling found, if any, and whether the name is free. Files
 * are made with relative names and the directory is opened as ".", so both mean the working
 * directory. Asking for one name and for many must give the same answers.
 */
#include "platform/case_blind_lookup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "support/counting_file_ops.h"
#include "support/temp_dir.h"

namespace {

void WriteFile(const std::string& name, const std::string& content) {
  std::ofstream(name, std::ios::binary) << content;
}

}  // namespace

TEST(FindNameIgnoringCaseTest, PrefersTheExactNameThenAnyLetterCaseAndOnlyARegularFile) {
  struct Case {
    const char* name;
    std::vector<std::string> files;  // "NAME/" a directory, "NAME>TARGET" a symbolic link
    const char* wanted;
    std::optional<std::string> found;
    // Nothing found does not mean free: with a directory acme.kv, asking for ACME.KV finds no
    // file, yet the name is taken, so free stays false.
    bool free = false;  // nothing at all matches
  };
  // The case with [ and { guards the folding itself: they differ by the same 0x20 as A and a, so
  // folding by that bit alone would match them.
  const Case cases[] = {
      {"exact name", {"ACME.KV"}, "ACME.KV", "ACME.KV"},
      {"lower case on disk", {"acme.kv"}, "ACME.KV", "acme.kv"},
      {"mixed case on disk", {"Acme.kV"}, "ACME.KV", "Acme.kV"},
      // Several other cases, so that the listing most likely meets one before the exact name.
      {"exact wins over an earlier entry",
       {"acme.kv", "Acme.Kv", "aCME.kv", "ACMe.kV", "ACME.KV"},
       "ACME.KV",
       "ACME.KV"},
      {"then the upper-case name, over an earlier entry",
       {"acme.kv", "Acme.Kv", "aCME.kv", "ACMe.kV", "ACME.KV"},
       "acMe.kv",
       "ACME.KV"},
      {"lower-case query", {"ACME.KV"}, "acme.kv", "ACME.KV"},
      {"digits and blanks compare exactly", {"MY CO 1.KV"}, "my co 1.kv", "MY CO 1.KV"},
      {"longer or shorter names do not match", {"ACME.KVX", "XACME.KV", "ACME.K"}, "ACME.KV", std::nullopt, true},
      {"letters only fold among themselves", {"[.KV"}, "{.KV", std::nullopt, true},
      {"empty directory", {}, "ACME.KV", std::nullopt, true},
      {"a directory of the exact name does not hide the file", {"ACME.KV/", "acme.kv"}, "ACME.KV", "acme.kv"},
      {"nor does a dangling link", {"ACME.KV>gone", "acme.kv"}, "ACME.KV", "acme.kv"},
      {"a directory alone is no match, nor free", {"acme.kv/"}, "ACME.KV", std::nullopt},
      {"a dangling link alone is not free either", {"acme.kv>gone"}, "ACME.KV", std::nullopt},
      {"a link to a regular file counts", {"real", "acme.kv>real"}, "ACME.KV", "acme.kv"},
      {"a link to a directory does not", {"sub/", "ACME.KV>sub"}, "ACME.KV", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const std::string& file : c.files) {
      if (file.ends_with('/')) {
        ASSERT_EQ(::mkdir(file.c_str(), 0755), 0);
      } else if (const std::size_t arrow = file.find('>'); arrow != std::string::npos) {
        ASSERT_EQ(::symlink(file.substr(arrow + 1).c_str(), file.substr(0, arrow).c_str()), 0);
      } else {
        WriteFile(file, "x");
      }
    }
    const int here = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(here, 0);
    const NameMatch want{.File = c.found, .Free = c.free};
    // Alone, a name is looked for by a stat first; among many, in the listing.
    const std::vector<std::string> alone = {c.wanted};
    // The wanted name stands last, so back() is its result in both lists; none of the five others
    // is made by a case.
    const std::vector<std::string> many = {"B.KV", "C.KV", "D.KV", "E.KV", "F.KV", c.wanted};
    EXPECT_EQ(FindNamesIgnoringCase(here, alone).back(), want);
    EXPECT_EQ(FindNamesIgnoringCase(here, many).back(), want);
    ::close(here);
  }
}

TEST(FindNameIgnoringCaseTest, ManyNamesAtOnceFindWhatEachWouldFindAlone) {
  TempDir dir;
  // BOLT.KV must take the exact one of its two spellings. ACME.KV and Acme.kv both get acme.kv, so
  // a file found for one name stays available to the next.
  for (const char* file : {"acme.kv", "Bolt.kv", "BOLT.KV", "crane.KV"}) WriteFile(file, "x");
  ASSERT_EQ(::mkdir("DRILL.KV", 0755), 0);
  const std::vector<std::string> names = {"ACME.KV", "BOLT.KV", "Acme.kv", "DRILL.KV", "EAGLE.KV", "CRANE.KV"};
  const int here = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(here, 0);
  CountingFileOps counting;
  std::vector<NameMatch> found;
  {
    // The counting operations are in place for the batch alone; the single lookups below run after
    // this scope and stay out of the count.
    ScopedFileOps installed(counting);
    found = FindNamesIgnoringCase(here, names);
  }
  EXPECT_EQ(counting.Calls["ListDirectory"], 1);  // one listing for them all
  ASSERT_EQ(found.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(found[i], FindNamesIgnoringCase(here, std::span(&names[i], 1)).front());
  }
  EXPECT_EQ(found,
            (std::vector<NameMatch>{
                {"acme.kv"}, {"BOLT.KV"}, {"acme.kv"}, {std::nullopt}, {std::nullopt, /*Free=*/true}, {"crane.KV"}}));
  ::close(here);
}

// A directory this user may enter but not list, which the seam opens with
// O_PATH: its files are still found by the name as given or upper-cased.
TEST(FindNameIgnoringCaseTest, DirectoryThatCannotBeListedStillGivesTheNameAndItsUpperCase) {
  TempDir dir;
  for (const char* file : {"ACME.KV", "bolt.kv"}) WriteFile(file, "x");
  // Entries cannot be read through an O_PATH descriptor, while names can still be looked up
  // relative to it. This holds for root as well, whom permission bits would not stop.
  const int here = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(here, 0);
  const std::vector<std::string> names = {"ACME.KV", "acme.kv", "BOLT.KV", "NEW.KV"};
  // bolt.kv exists, but a search for BOLT.KV could learn that from a listing alone. With none to
  // be had, a name not found cannot be called free, as another spelling may be there.
  const std::vector<NameMatch> want = {{"ACME.KV"}, {"ACME.KV"}, {std::nullopt}, {std::nullopt}};  // none free
  for (const std::size_t extra : {0, 5}) {
    SCOPED_TRACE(extra == 0 ? "a stat of each first" : "many names: the listing first");
    std::vector<std::string> asked = names;
    // Added at the end, so the first four results still belong to the four names compared.
    for (std::size_t i = 0; i < extra; ++i) asked.push_back("X" + std::to_string(i) + ".KV");
    const std::vector<NameMatch> found = FindNamesIgnoringCase(here, asked);
    EXPECT_EQ(std::vector<NameMatch>(found.begin(), found.begin() + 4), want);
  }
  ::close(here);
}
