/*
 * Checks how a company's data file is parsed, read and saved, and what is left on disk and in
 * memory when a step fails. The file tests share CurrentCompany, which ReadCompanyFile fills and
 * SaveCompanyFile writes out, so they set it before the call and look at it or at the file
 * afterwards. Expected files are made and compared through plain streams, apart from the FileOps
 * that the code under test runs on. Failures are staged by installing another FileOps for a scope,
 * and TempDir gives the relative file names an empty directory of their own.
 */
#include "company/data_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "screen/file_ops.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every figure exact as a Real6, so that a round trip compares equal.
CompanyRecord Company(std::string_view name, double price) {
  // Fields not set here keep their defaults. The negative NetIncome takes a sign through the
  // encoding as well.
  CompanyRecord record;
  record.CompanyName = name;
  record.TickerSymbol = "ACM";
  record.DataDate = "12/31/89";
  record.StockPrice = price;
  record.Dividend = 0.5;
  record.NetIncome = -2.5;
  record.TotalAssets = 1000;
  record.PreferredStockObligation = 100;
  return record;
}

// First and Second differ in name and price, enough to tell which of them a file or CurrentCompany
// holds. Previous stands for the company in memory before a read.
const CompanyRecord First = Company("Acme Anvils", 12.75);
const CompanyRecord Second = Company("Bolt Brothers", 100);
const CompanyRecord Previous = Company("Held Before", 1);

// Records stand back to back with no header or separator, so two of them make 2 * 137 = 274 bytes.
Bytes Encoded(std::initializer_list<CompanyRecord> records) {
  Bytes bytes;
  for (const CompanyRecord& record : records) {
    const RecordBytes one = EncodeRecord(record);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}

// Opening the stream empties an existing file, so nothing of a longer earlier content stays behind
// the new bytes.
void WriteBytes(const std::string& name, const Bytes& bytes) {
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that cannot be opened gives an empty result, so comparing it with an encoded record fails
// instead of passing unnoticed.
Bytes ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Hidden names included: a temporary file left behind must show.
std::vector<std::string> Entries(const std::string& dir = ".") {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  // The directory iterator promises no order; sorting makes whole lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

mode_t PermissionBits(const std::string& name) {
  struct stat info {};
  EXPECT_EQ(::stat(name.c_str(), &info), 0) << name;
  // The mask drops the file type, which st_mode holds in its higher bits, and keeps the
  // permission, set-id and sticky bits.
  return info.st_mode & 07777;
}

// Write bits set, yet this process may not write the file: another user's file.
struct OthersFile : PosixFileOps {
  // Stands in for a file owned by someone else, which a test could not create without the right to
  // change owners.
  bool MayWrite(const std::string&) override { return false; }
};

// CurrentCompany outlives a test, so it is cleared on both sides: no test starts with, or leaves
// behind, another's company.
struct DataFileTest : testing::Test {
  void SetUp() override { CurrentCompany = {}; }
  void TearDown() override { CurrentCompany = {}; }
  TempDir dir;
};

}  // namespace

// The length alone decides between whole and damaged here: 0, 137 and 274 bytes are accepted,
// while 136, 140 and 1 are not multiples of 137 and give BadData.
TEST(ParseDataFileTest, LastWholeRecordWinsAndOtherLengthsAreDamaged) {
  struct Case {
    const char* name;
    Bytes bytes;
    Failure error;
    CompanyRecord want;
  };
  Bytes oneShort = Encoded({First});
  oneShort.pop_back();
  Bytes threeOver = Encoded({First});
  threeOver.insert(threeOver.end(), 3, 0);
  const Case cases[] = {
      {"empty: the previous record", {}, Failure::None, Previous},
      {"one record", Encoded({First}), Failure::None, First},
      {"two records: the second", Encoded({First, Second}), Failure::None, Second},
      {"a byte short", oneShort, Failure::BadData, {}},
      {"140 bytes", threeOver, Failure::BadData, {}},
      {"a single byte", Bytes{0x81}, Failure::BadData, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Previous is the fallback that an empty file hands back. It differs from the other records,
    // so a row shows where its result came from.
    const Result<CompanyRecord> got = ParseDataFile(c.bytes, Previous);
    EXPECT_EQ(got.Error, c.error);
    // A failed result has no company to compare, so the want of the damaged rows is left empty and
    // unused.
    if (got.Ok()) {
      EXPECT_EQ(got.Value, c.want);
    }
  }
}

TEST_F(DataFileTest, SaveWritesOneRecordInPlaceOfTheLastAndReadGivesItBack) {
  CurrentCompany = First;
  ASSERT_EQ(SaveCompanyFile("ACME"), Failure::None);
  EXPECT_EQ(Entries(), std::vector<std::string>{"ACME.KV"});
  EXPECT_EQ(ReadBytes("ACME.KV"), Encoded({First}));

  CurrentCompany = Second;
  ASSERT_EQ(SaveCompanyFile("ACME"), Failure::None);
  EXPECT_EQ(Entries(), std::vector<std::string>{"ACME.KV"});
  EXPECT_EQ(ReadBytes("ACME.KV"), Encoded({Second}));  // replaced whole: still 137 bytes

  // Cleared first, so that the comparison below can pass only if the read really filled it.
  CurrentCompany = {};
  ASSERT_EQ(ReadCompanyFile("ACME"), Failure::None);
  EXPECT_EQ(CurrentCompany, Second);
}

// Both kinds of failure leave the company alone but are told apart: a file that cannot be found or
// opened is NotFound, one that opens but cannot be examined, read or split into whole records is
// BadData.
TEST_F(DataFileTest, ReadTakesTheLastRecordOrSaysWhyNotAndOtherwiseKeepsTheCompany) {
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* baseName;
    Failure error;
    CompanyRecord want;
    // Left out in most rows, which then run on the ordinary file operations.
    std::optional<FileStep> failing = std::nullopt;
  };
  // The returned function captures by value, because it runs in the loop below, long after the
  // name and bytes passed here are gone.
  const auto file = [](std::string name, Bytes bytes) { return [=] { WriteBytes(name, bytes); }; };
  const Case cases[] = {
      {"two records: the second", file("ACME.KV", Encoded({First, Second})), "ACME", Failure::None, Second},
      {"empty file: the company held before", file("ACME.KV", {}), "ACME", Failure::None, Previous},
      {"140 bytes: damaged", file("ACME.KV", Bytes(140, 0x81)), "ACME", Failure::BadData, Previous},
      {"no such file", [] {}, "ACME", Failure::NotFound, Previous},
      {"read-only file is still read",
       [] {
         WriteBytes("ACME.KV", Encoded({First}));
         ::chmod("ACME.KV", 0444);
       },
       "ACME", Failure::None, First},
      {"lower-case name typed", file("ACME.KV", Encoded({First})), "acme", Failure::None, First},
      {"mixed-case name typed", file("ACME.KV", Encoded({First})), "Acme", Failure::None, First},
      {"lower case on disk", file("acme.kv", Encoded({First})), "ACME", Failure::None, First},
      {"the upper-case name first",
       [] {
         WriteBytes("acme.kv", Encoded({Second}));
         WriteBytes("ACME.KV", Encoded({First}));
       },
       "acme", Failure::None, First},
      {"a directory is not a data file", [] { ::mkdir("X.KV", 0755); }, "X", Failure::NotFound, Previous},
      {"a pipe is not a data file and does not block", [] { ::mkfifo("P.KV", 0644); }, "P", Failure::NotFound,
       Previous},
      {"only the current directory",
       [] {
         ::mkdir("sub", 0755);
         WriteBytes("sub/ACME.KV", Encoded({First}));
       },
       "sub/ACME", Failure::NotFound, Previous},
      {"a stale temporary file is not read", file(".ACME.KV.99-0.tmp", Encoded({First})), "ACME", Failure::NotFound,
       Previous},
      {"empty name", file(".KV", Encoded({First})), "", Failure::NotFound, Previous},
      {"open fails", file("ACME.KV", Encoded({First})), "ACME", Failure::NotFound, Previous, FileStep::Open},
      {"stat fails after the open", file("ACME.KV", Encoded({First})), "ACME", Failure::BadData, Previous,
       FileStep::Stat},
      {"read fails", file("ACME.KV", Encoded({First})), "ACME", Failure::BadData, Previous, FileStep::Read},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory for the row; without it a file of an earlier row could answer for a
    // missing one.
    TempDir rowDir;
    c.make();
    CurrentCompany = Previous;
    // Built for each row but installed only where the row names a failing step, so the Open given
    // otherwise has no effect.
    FailingFileOps failing(c.failing.value_or(FileStep::Open));
    PosixFileOps posix;
    // The cast gives both branches the type FileOps&. Declared last, installed is destroyed first,
    // while the operations it was given still exist.
    ScopedFileOps installed(c.failing ? static_cast<FileOps&>(failing) : posix);
    EXPECT_EQ(ReadCompanyFile(c.baseName), c.error);
    EXPECT_EQ(CurrentCompany, c.want);
  }
}

// The failing steps run from looking at the earlier file to the rename. Up to that point the new
// record may exist only under a temporary name, so the old file has to stay whole.
TEST_F(DataFileTest, FailedSaveLeavesTheEarlierFileByteForByteAndNoTemporaryFile) {
  struct Case {
    const char* name;
    FileStep failing;
    bool earlierFile;
  };
  const Case cases[] = {
      {"stat of the earlier file", FileStep::Stat, true},
      {"create", FileStep::Create, true},
      {"permission bits", FileStep::ChangeMode, true},
      {"write", FileStep::Write, true},
      {"short write, then a full disk", FileStep::ShortWrite, true},
      {"flush", FileStep::SyncFile, true},
      {"close", FileStep::Close, true},
      {"rename", FileStep::Rename, true},
      {"create of a new file", FileStep::Create, false},
      {"short write of a new file", FileStep::ShortWrite, false},
      {"rename of a new file", FileStep::Rename, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir rowDir;
    if (c.earlierFile) WriteBytes("ACME.KV", Encoded({First}));
    CurrentCompany = Second;
    FailingFileOps failing(c.failing);
    // Installed after the earlier file is written, so the failure meets the save and not the
    // preparation.
    ScopedFileOps installed(failing);
    EXPECT_EQ(SaveCompanyFile("ACME"), Failure::NotSaved);
    if (c.earlierFile) {
      EXPECT_EQ(Entries(), std::vector<std::string>{"ACME.KV"});
      EXPECT_EQ(ReadBytes("ACME.KV"), Encoded({First}));
    } else {
      // With no earlier file the directory must end up empty: neither a partial ACME.KV nor a
      // temporary file.
      EXPECT_EQ(Entries(), std::vector<std::string>{});
    }
    // A failed save keeps the unsaved company in memory, so the user's data is not lost with it.
    EXPECT_EQ(CurrentCompany, Second);
  }
}

TEST_F(DataFileTest, FailedDirectoryFlushIsReportedWithTheNewFileWholeInPlace) {
  WriteBytes("ACME.KV", Encoded({First}));
  CurrentCompany = Second;
  // The directory flush comes after the rename, so its failure cannot bring the old file back: the
  // save reports NotSaved although the new record is already in place.
  FailingFileOps failing(FileStep::SyncDirectory);
  ScopedFileOps installed(failing);
  EXPECT_EQ(SaveCompanyFile("ACME"), Failure::NotSaved);
  EXPECT_EQ(Entries(), std::vector<std::string>{"ACME.KV"});
  EXPECT_EQ(ReadBytes("ACME.KV"), Encoded({Second}));  // the rename is done; never half a file
}

// Renaming over a file needs write permission on the directory, not on the file, so the system
// alone would let a save replace a read-only one. The save has to refuse by itself.
TEST_F(DataFileTest, ReadOnlyOrUnwritableFileIsNotReplaced) {
  struct Case {
    const char* name;
    mode_t mode;
    bool othersFile;
  };
  const Case cases[] = {
      {"no write bit for anyone, even for root", 0444, false},
      {"readable by its owner only", 0400, false},
      {"another user's file", 0644, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir rowDir;
    WriteBytes("ACME.KV", Encoded({First}));
    ASSERT_EQ(::chmod("ACME.KV", c.mode), 0);
    OthersFile others;
    PosixFileOps posix;
    ScopedFileOps installed(c.othersFile ? static_cast<FileOps&>(others) : posix);
    CurrentCompany = Second;
    EXPECT_EQ(SaveCompanyFile("ACME"), Failure::NotSaved);
    EXPECT_EQ(Entries(), std::vector<std::string>{"ACME.KV"});
    EXPECT_EQ(ReadBytes("ACME.KV"), Encoded({First}));
    // Unchanged bits show that the save did not make the file writable on its way to refusing.
    EXPECT_EQ(PermissionBits("ACME.KV"), c.mode);
  }
}

// A new file gets the typed name in upper case, while a file that matches in another letter case
// keeps its own spelling, so that one company does not end up in two files.
TEST_F(DataFileTest, SaveNamesTheFileInUpperCaseOrReplacesTheMatchUnderItsOwnName) {
  struct Case {
    const char* name;
    std::vector<std::string> existing;
    const char* baseName;
    Failure error;
    std::vector<std::string> after;
    std::string written;  // the entry that must hold the new record
  };
  const Case cases[] = {
      {"lower case typed", {}, "acme", Failure::None, {"ACME.KV"}, "ACME.KV"},
      {"blanks and digits kept", {}, "My Co 2", Failure::None, {"MY CO 2.KV"}, "MY CO 2.KV"},
      {"mixed case on disk", {"Acme.kv"}, "ACME", Failure::None, {"Acme.kv"}, "Acme.kv"},
      {"lower case on disk, mixed typed", {"acme.KV"}, "aCmE", Failure::None, {"acme.KV"}, "acme.KV"},
      {"a name with '/'", {"sub/"}, "sub/ACME", Failure::NotSaved, {"sub"}, ""},
      {"a name leading out of the directory", {}, "../ACME", Failure::NotSaved, {}, ""},
      {"a directory under the name", {"ACME.KV/"}, "ACME", Failure::NotSaved, {"ACME.KV"}, ""},
      {"empty name", {}, "", Failure::NotSaved, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir rowDir;
    for (const std::string& name : c.existing) {
      // A trailing '/' in the table asks for a directory, any other name for a file holding First.
      if (name.ends_with('/'))
        ::mkdir(name.c_str(), 0755);
      else
        WriteBytes(name, Encoded({First}));
    }
    CurrentCompany = Second;
    EXPECT_EQ(SaveCompanyFile(c.baseName), c.error);
    EXPECT_EQ(Entries(), c.after);
    if (!c.written.empty()) {
      EXPECT_EQ(ReadBytes(c.written), Encoded({Second}));
    }
    for (const std::string& name : c.existing) {
      if (name.ends_with('/')) {
        EXPECT_EQ(Entries(name), std::vector<std::string>{}) << name;  // nothing went into a directory
      }
    }
    // Entries lists the row's directory only, so a file written one level up has to be looked for
    // separately.
    EXPECT_FALSE(std::filesystem::exists("../ACME.KV"));
  }
}

// Renaming onto the link itself would put a plain file in its place and leave data/REAL.KV with
// the old record, so the save has to work on the file the link leads to.
TEST_F(DataFileTest, SymbolicLinkIsFollowedAndTheFileItLeadsToReplaced) {
  ASSERT_EQ(::mkdir("data", 0755), 0);
  WriteBytes("data/REAL.KV", Encoded({First}));
  ASSERT_EQ(::chmod("data/REAL.KV", 0640), 0);
  ASSERT_EQ(::symlink("data/REAL.KV", "ACME.KV"), 0);

  CurrentCompany = Second;
  ASSERT_EQ(SaveCompanyFile("ACME"), Failure::None);
  struct stat link {};
  // lstat looks at the link itself; stat would follow it and report a regular file either way.
  ASSERT_EQ(::lstat("ACME.KV", &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(ReadBytes("data/REAL.KV"), Encoded({Second}));
  EXPECT_EQ(PermissionBits("data/REAL.KV"), 0640u);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"ACME.KV", "data"}));
  EXPECT_EQ(Entries("data"), std::vector<std::string>{"REAL.KV"});  // the temporary went there and is gone
}

TEST_F(DataFileTest, ReplacedFileKeepsItsPermissionBitsAndANewOneFollowsTheUmask) {
  WriteBytes("KEPT.KV", Encoded({First}));
  ASSERT_EQ(::chmod("KEPT.KV", 0604), 0);
  // The umask belongs to the whole process, so both saves run first and it is put back before the
  // results are checked.
  const mode_t oldMask = ::umask(027);
  CurrentCompany = Second;
  const Failure replaced = SaveCompanyFile("KEPT");
  const Failure created = SaveCompanyFile("NEW");
  ::umask(oldMask);

  EXPECT_EQ(replaced, Failure::None);
  // The umask would have cut 0604 to 0600, so this holds only if the old bits are set on the new
  // file explicitly.
  EXPECT_EQ(PermissionBits("KEPT.KV"), 0604u);
  EXPECT_EQ(created, Failure::None);
  // A new file starts from 0666, and the mask 027 takes away group write and all rights of others:
  // 0640.
  EXPECT_EQ(PermissionBits("NEW.KV"), 0640u);
}
