/*
 * Each test lays out plain files, directories or zip archives under bare relative names after
 * making a TempDir, then builds FactsSources over those names. What the sources list, pass over
 * and report as problems is compared first. Members are then read through Open and the
 * MemberReading it returns, with ReadMemberBytes folding every outcome into one string. Write and
 * ReadWhole handle raw bytes, so an archive can be altered between being written and being opened.
 */
#include "imports/facts_sources.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "problem_lines.h"
#include "support/facts_archive.h"
#include "support/temp_dir.h"

namespace {

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// opened straight after. An existing file is replaced.
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Stream buffer iterators take every byte, blanks included. A file that cannot be opened gives
  // an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A member read to its end, or what stopped it.
std::string ReadMemberBytes(const FactsSources& sources, const FactsMember& member,
                            const volatile std::sig_atomic_t* stop = nullptr) {
  const std::unique_ptr<MemberReading> reading = sources.Open(member, stop);
  std::string bytes;
  std::array<char, 1000> buffer;  // less than a piece, so that a member takes many reads
  for (;;) {
    // No value means a fault, zero means nothing more to read, and any other number is how much of
    // the buffer was filled.
    const std::optional<std::size_t> got = reading->Read(buffer);
    if (!got) return "fault: " + reading->Fault();
    if (*got == 0) break;
    bytes.append(buffer.data(), *got);
  }
  // A read of zero bytes is not taken as proof of a whole member; the reading must also say it
  // ended.
  return reading->Ended() ? bytes : "not ended";
}

// The defaulted comparison lets whole lists be compared at once, order included.
struct Listed {
  std::string Name;
  std::optional<std::uint64_t> Cik;
  std::uint64_t Size;
  bool operator==(const Listed&) const = default;
};

std::vector<Listed> ListOf(const FactsSources& sources) {
  std::vector<Listed> listed;
  for (const FactsMember& member : sources.Members()) listed.push_back({member.Name, member.Cik, member.Size});
  return listed;
}

}  // namespace

TEST(FactsSourcesTest, TakesACikFromANameOfEdgarsForm) {
  // Exactly ten digits are needed, in either letter case: six or eleven give nothing. 9999999999
  // does not fit in 32 bits, hence the 64-bit type.
  const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
      {"CIK0000320193.json", 320193},     {"cik0001640147.JSON", 1640147},       {"CIK9999999999.json", 9999999999},
      {"CIK320193.json", std::nullopt},   {"CIK00003201930.json", std::nullopt}, {"CIK000032019x.json", std::nullopt},
      {"CIK0000320193.js", std::nullopt}, {"snow_facts.json", std::nullopt},     {"CIK-000320193.json", std::nullopt},
  };
  for (const auto& [name, cik] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(CikOfFileName(name), cik);
  }
}

// An archive's members in its own order, each read whole however it is
// stored, and checked against what the archive lists.
TEST(FactsSourcesTest, ReadsAnArchiveInPlaceMemberByMemberInItsOrder) {
  TempDir dir;
  const std::string big = FactsFixture("snow_facts.json");
  // The numbers run 9, 1, 5, so a list sorted by name would fail the comparison below.
  std::vector<ZipMember> members = {
      {"CIK0000000009.json", big},
      {"CIK0000000001.json", "{}", ZIP_CM_STORE},
      {"facts/", ""},
      {"facts/CIK0000000005.json", big, ZIP_CM_STORE},
      {"facts/README.txt", "not read"},
  };
  // What libzip itself inflates is read through it.
  const bool bzip2 = zip_compression_method_supported(ZIP_CM_BZIP2, 1) != 0;
  // Added last, so that the expected list only gains an entry at its end where bzip2 is supported.
  if (bzip2) members.push_back({"CIK0000000007.json", big, ZIP_CM_BZIP2});
  ASSERT_TRUE(WriteZip("all.zip", members));
  const FactsSources sources(std::vector<std::string>{"all.zip"});
  ASSERT_TRUE(sources.Problems().empty()) << Line(sources.Problems().front());
  std::vector<Listed> want = {{"all.zip/CIK0000000009.json", 9, big.size()},
                              {"all.zip/CIK0000000001.json", 1, 2},
                              {"all.zip/facts/CIK0000000005.json", 5, big.size()}};
  if (bzip2) want.push_back({"all.zip/CIK0000000007.json", 7, big.size()});
  EXPECT_EQ(ListOf(sources), want);
  // README.txt is the one counted; the folder entry facts/ is neither listed nor counted.
  EXPECT_EQ(sources.PassedOver(), 1u);
  EXPECT_EQ(sources.TotalSize(), big.size() * (bzip2 ? 3 : 2) + 2);
  const std::vector<std::string> contents = {big, "{}", big, big};
  for (std::size_t i = 0; i < sources.Members().size(); ++i) {
    SCOPED_TRACE(sources.Members()[i].Name);
    EXPECT_EQ(ReadMemberBytes(sources, sources.Members()[i]), contents[i]);
  }
}

// The bytes of one member spoilt after the archive was written: that member
// is damaged, the others read as before.
TEST(FactsSourcesTest, NamesTheMemberWhoseBytesAreSpoilt) {
  TempDir dir;
  const std::string big = FactsFixture("snow_facts.json");
  struct Case {
    const char* name;
    zip_int32_t method;
  };
  // A changed byte in stored data leaves the length right and breaks no compression, so only a
  // checksum can show it.
  for (const Case& c : {Case{"stored", ZIP_CM_STORE}, Case{"deflated", ZIP_CM_DEFLATE}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteZip("spoilt.zip", {{"CIK0000000001.json", big, c.method}, {"CIK0000000002.json", "{}"}}));
    std::string archive = ReadWhole("spoilt.zip");
    // The first member's data follows its local header: 30 bytes, its name and its extra field.
    const std::size_t data = 30 + std::uint8_t(archive[26]) + 256 * std::uint8_t(archive[27]) +
                             std::uint8_t(archive[28]) + 256 * std::uint8_t(archive[29]);
    // The name's length is at bytes 26 and 27 and the extra field's at 28 and 29, low byte first.
    // With an 18-byte name and no extra field, data starts at 48 and byte 1048 changes. The
    // archive keeps its length, so its directory still points to the right places.
    archive[data + 1000] = char(archive[data + 1000] ^ 0x55);
    Write("spoilt.zip", archive);
    const FactsSources sources(std::vector<std::string>{"spoilt.zip"});
    // Both members are still listed: the damage shows only when the bytes are read.
    ASSERT_EQ(sources.Members().size(), 2u);
    const std::string read = ReadMemberBytes(sources, sources.Members()[0]);
    EXPECT_TRUE(read.starts_with("fault: damaged: ")) << read.substr(0, 80);
    EXPECT_EQ(ReadMemberBytes(sources, sources.Members()[1]), "{}");
  }
}

// A directory's facts files in name order, whatever order they were made
// in; what is not named as one is passed over, hidden files and folders unseen.
TEST(FactsSourcesTest, ListsADirectoryInNameOrderAndFilesAsGiven) {
  TempDir dir;
  std::filesystem::create_directories("facts/sub");
  for (const char* name : {"CIK0000000003.json", "CIK0000000001.json", "CIK0000000002.json"})
    Write(std::string("facts/") + name, name);
  Write("facts/README.txt", "not read");
  Write("facts/.CIK0000000004.json", "hidden");
  Write("snow.json", "{}");
  const FactsSources sources(std::vector<std::string>{"facts", "snow.json"});
  ASSERT_TRUE(sources.Problems().empty());
  // Each file in the directory holds its own 18-byte name, so a read tells which file was opened.
  // A file given directly is listed even when its name yields no number.
  EXPECT_EQ(ListOf(sources), (std::vector<Listed>{{"facts/CIK0000000001.json", 1, 18},
                                                  {"facts/CIK0000000002.json", 2, 18},
                                                  {"facts/CIK0000000003.json", 3, 18},
                                                  {"snow.json", std::nullopt, 2}}));
  EXPECT_EQ(sources.PassedOver(), 1u);
  EXPECT_EQ(ReadMemberBytes(sources, sources.Members()[1]), "CIK0000000002.json");
}

TEST(FactsSourcesTest, TellsEachSourceThatCannotBeOpenedOrListed) {
  TempDir dir;
  // It begins with a zip entry's signature, but no archive directory follows.
  Write("broken.zip", std::string("PK\3\4") + std::string(100, 'x'));
  ::mkfifo("pipe", 0600);
  ASSERT_TRUE(WriteZip("good.zip", {{"CIK0000000001.json", "{}"}}));
  const FactsSources sources(std::vector<std::string>{"nosuch", "broken.zip", "good.zip", "pipe"});
  std::vector<std::string> told;
  for (const Problem& problem : sources.Problems()) told.push_back(Line(problem));
  // Problems come in the order the sources were given. An ordinary blocking open of the pipe for
  // reading would wait for a writer and hang the test.
  EXPECT_EQ(told, (std::vector<std::string>{"nosuch: No such file or directory", "broken.zip: Not a zip archive",
                                            "pipe: neither a file nor a directory"}));
  // The sources that failed do not keep good.zip from being listed.
  EXPECT_EQ(sources.Members().size(), 1u);
}

// A reading stops at once when the import is to end.
TEST(FactsSourcesTest, AReadingEndsWhenStopIsSet) {
  TempDir dir;
  ASSERT_TRUE(WriteZip("a.zip", {{"CIK0000000001.json", FactsFixture("snow_facts.json")}}));
  Write("CIK0000000002.json", "{}");
  // One member is in an archive and one is a plain file, so both kinds of reading must heed the
  // stop.
  const FactsSources sources(std::vector<std::string>{"a.zip", "CIK0000000002.json"});
  ASSERT_EQ(sources.Members().size(), 2u);
  // Set before the first read, so even the two-byte file must report the interruption instead of
  // its contents.
  const volatile std::sig_atomic_t stop = SIGINT;
  for (const FactsMember& member : sources.Members()) {
    SCOPED_TRACE(member.Name);
    EXPECT_EQ(ReadMemberBytes(sources, member, &stop), "fault: interrupted");
  }
}
