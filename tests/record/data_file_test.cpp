/*
 * Tests saving and reading company files on a real file system. A save is checked by the bytes
 * left on disk, the directory's entries, the permission bits and the Failure returned; a read by
 * the company it fills or leaves alone. Table rows that save run in a TempDir of their own, and
 * faults come from a FileOps that ScopedFileOps installs. A save is held to writing a temporary
 * file, flushing it and renaming it over the old one, so that a failure before the rename leaves
 * the earlier file whole. Names are mostly relative, so the current directory matters.
 */
#include "record/data_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "support/counting_file_ops.h"
#include "support/failing_file_ops.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

// Every figure exact as a Real6, so that a round trip compares equal.
CompanyRecord Company(std::string_view name, double price) {
  CompanyRecord record;
  record.CompanyName = name;
  record.TickerSymbol = "ACM";
  // First, Second and Previous share this one date: saving one over another corrects that period
  // instead of adding a second, so such a file stays at 137 bytes.
  record.DataDate = "12/31/89";
  record.StockPrice = price;
  record.Dividend = 0.5;
  record.NetIncome = -2.5;
  record.TotalAssets = 1000;
  record.PreferredStockObligation = 100;
  return record;
}

const CompanyRecord First = Company("Acme Anvils", 12.75);
const CompanyRecord Second = Company("Bolt Brothers", 100);
const CompanyRecord Previous = Company("Held Before", 1);

mode_t PermissionBits(const std::string& name) {
  // A failed stat leaves info zeroed, so the caller gets 0 next to the recorded failure. stat
  // follows links, so the bits are those of the file a link leads to.
  struct stat info {};
  EXPECT_EQ(::stat(name.c_str(), &info), 0) << name;
  return info.st_mode & 07777;
}

// Write bits set, yet this process may not write the file: another user's file.
struct OthersFile : FileOps {
  // Other calls keep the behaviour of FileOps itself, so the test needs no second user and gives
  // the same result when run as root.
  bool MayWrite(int, const std::string&) override { return false; }
};

// The tests name files without a directory, so these land in the current directory, the fresh one
// that dir stands for. A new fixture is built for each test, so neither company nor directory
// carries over.
struct DataFileTest : testing::Test {
  CompanyRecord company;  // the one a save is given, or a read fills
  TempDir dir;
};

}  // namespace

TEST(LastRecordOffsetTest, LastWholeRecordIsReadAndOtherLengthsAreDamaged) {
  struct Case {
    const char* name;
    std::uint64_t length;
    Failure error;
    std::optional<std::uint64_t> want;
  };
  const Case cases[] = {
      {"empty: no record", 0, Failure::None, std::nullopt},
      {"one record", 137, Failure::None, 0},
      {"two records: the second", 274, Failure::None, 137},
      {"a byte short", 136, Failure::BadData, std::nullopt},
      {"140 bytes", 140, Failure::BadData, std::nullopt},
      {"a single byte", 1, Failure::BadData, std::nullopt},
      {"twenty gigabytes of records", 137ull * 156'000'000, Failure::None, 137ull * 155'999'999},
      {"and a byte more", 137ull * 156'000'000 + 1, Failure::BadData, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A length of 137 * n, with n at least 1, gives 137 * (n - 1); a remainder, such as 140 - 137
    // = 3, is BadData.
    const Result<std::optional<std::uint64_t>> got = LastRecordOffset(c.length);
    EXPECT_EQ(got.Error.Kind, c.error);
    EXPECT_EQ(got.Value, c.want);
  }
}

TEST_F(DataFileTest, SaveOfTheSamePeriodKeepsOneRecordAndReadGivesItBack) {
  company = First;
  ASSERT_EQ(SaveCompanyFile("ACME", company), Failure::None);
  EXPECT_EQ(Entries(), std::vector<std::string>{"ACME.KV"});
  EXPECT_EQ(ReadBytes("ACME.KV"), Encoded({First}));

  company = Second;
  ASSERT_EQ(SaveCompanyFile("ACME", company), Failure::None);
  EXPECT_EQ(Entries(), std::vector<std::string>{"ACME.KV"});
  EXPECT_EQ(ReadBytes("ACME.KV"), Encoded({Second}));  // the same date: corrected, still 137 bytes

  company = {};
  ASSERT_EQ(ReadCurrentPeriodInto("ACME", company), Failure::None);
  EXPECT_EQ(company, Second);
}

// Makes periods that differ in their date; the rows that correct a period pass 99 as the price, so
// the new record can be told from the old one at 10.
CompanyRecord Dated(std::string_view date, double price = 10) {
  CompanyRecord record = Company("Acme Anvils", price);
  record.DataDate = date;
  return record;
}

TEST_F(DataFileTest, SaveAddsANewPeriodInDateOrderAndCorrectsTheSameOneInPlace) {
  const CompanyRecord y21 = Dated("12/31/21"), y22 = Dated("12/31/22"), y23 = Dated("12/31/23");
  struct Case {
    const char* name;
    Bytes before;  // empty: no file
    CompanyRecord saved;
    Bytes after;
  };
  // Dates that read as the same day are one period, 1/5/23 and 1/5/2023 alike, and other texts are
  // compared without the blanks at their ends. A match is overwritten where it stands. Without one
  // the new period goes in by date, but only when all the dates read as dates: one FY22 among them
  // sends it to the end.
  const Case cases[] = {
      {"no file: one period", {}, y22, Encoded({y22})},
      {"a later date goes last", Encoded({y21, y22}), y23, Encoded({y21, y22, y23})},
      {"an earlier one first", Encoded({y22, y23}), y21, Encoded({y21, y22, y23})},
      {"one between them in the middle", Encoded({y21, y23}), y22, Encoded({y21, y22, y23})},
      {"the same text corrects that period", Encoded({y21, y22, y23}), Dated("12/31/22", 99),
       Encoded({y21, Dated("12/31/22", 99), y23})},
      {"the same day written another way", Encoded({y21, Dated("1/5/23"), y23}), Dated("01/05/23", 99),
       Encoded({y21, Dated("01/05/23", 99), y23})},
      {"and with four digits of year", Encoded({y21, Dated("1/5/23"), y23}), Dated("1/5/2023", 99),
       Encoded({y21, Dated("1/5/2023", 99), y23})},
      {"a text equal but for blanks at the ends", Encoded({Dated("Q4"), y23}), Dated(" Q4 ", 99),
       Encoded({Dated(" Q4 ", 99), y23})},
      {"a date that does not read as one goes last", Encoded({y21, y23}), Dated("FY22"),
       Encoded({y21, y23, Dated("FY22")})},
      {"nor does a date among periods that do not all read", Encoded({y21, Dated("FY22"), y23}), y22,
       Encoded({y21, Dated("FY22"), y23, y22})},
      {"an empty file: one period", Bytes{}, y22, Encoded({y22})},
      {"a damaged file: replaced by one period", Bytes(140, 0x81), y22, Encoded({y22})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir rowDir;
    // Empty bytes stand both for no file and for an empty file; only a row name starting with "an
    // empty" makes the file, so renaming that row changes what it tests.
    if (!c.before.empty() || std::string_view(c.name).starts_with("an empty")) WriteBytes("ACME.KV", c.before);
    company = c.saved;
    ASSERT_EQ(SaveCompanyFile("acme", company), Failure::None);
    EXPECT_EQ(Entries(), std::vector<std::string>{"ACME.KV"});
    EXPECT_EQ(ReadBytes("ACME.KV"), c.after);
    // A reader of the last record sees the newest period, the one saved when it is the latest.
    company = {};
    ASSERT_EQ(ReadCurrentPeriodInto("ACME", company), Failure::None);
    // Takes the last 137 bytes expected: with three periods in 411 bytes they start at 274. After
    // an earlier date is saved this is y23, not the period just saved.
    EXPECT_EQ(EncodeRecord(company), EncodeRecord(DecodeRecord(std::span<const std::uint8_t, RecordSize>(
                                         c.after.data() + c.after.size() - RecordSize, RecordSize))));
  }
}

TEST_F(DataFileTest, PeriodsBeyondTheLastThousandAreNeitherReadNorAddedTo) {
  std::vector<CompanyRecord> periods;
  // Q0 to Q1000 are distinct texts that do not read as dates, so no two match and a period added
  // to them belongs at the end.
  for (int i = 0; i < 1001; ++i) periods.push_back(Dated("Q" + std::to_string(i)));
  Bytes thousand, more;
  for (std::size_t i = 0; i < periods.size(); ++i) {
    const RecordBytes one = EncodeRecord(periods[i]);
    // thousand leaves out Q0 and more holds all 1001, so they are 137000 and 137137 bytes long.
    if (i > 0) thousand.insert(thousand.end(), one.begin(), one.end());
    more.insert(more.end(), one.begin(), one.end());
  }

  WriteBytes("ACME.KV", more);
  const Result<std::vector<CompanyRecord>> read = ReadCompanyPeriods(".", "acme");
  ASSERT_TRUE(read.Ok());
  // The read hands back the last 1000, Q1 to Q1000, and drops the oldest without an error.
  EXPECT_EQ(read.Value, std::vector<CompanyRecord>(periods.begin() + 1, periods.end()));
  company = Dated("new");
  const SaveRequest request{.BaseName = "ACME", .Periods = {Dated("new")}, .Mode = SaveMode::Add};
  const BatchSave refused = SaveCompanyFiles(".", std::span(&request, 1));
  EXPECT_EQ(refused.Error, Failure::NotSaved);
  EXPECT_EQ(refused.FailedStep, SaveStep::TooLong);
  EXPECT_EQ(SaveCompanyFile("ACME", company), Failure::NotSaved);
  EXPECT_EQ(ReadBytes("ACME.KV"), more);

  WriteBytes("ACME.KV", thousand);
  // The limit is on what the file already holds: at exactly 1000 an addition goes through and
  // leaves 1001, after which the next one would be refused as above.
  ASSERT_EQ(SaveCompanyFile("ACME", company), Failure::None);
  const RecordBytes added = EncodeRecord(Dated("new"));
  Bytes grown = thousand;
  grown.insert(grown.end(), added.begin(), added.end());
  EXPECT_EQ(ReadBytes("ACME.KV"), grown);
}

TEST_F(DataFileTest, PeriodsAlreadyInTheFileKeepTheirBytesWhenOneIsAdded) {
  // Bytes past a text's length are not significant, but a save that only
  // adds a period has no business changing them.
  Bytes earlier = Encoded({Dated("12/31/21")});
  // One length byte and 11 characters come before index 12, which makes it the first byte that the
  // name does not use.
  earlier[1 + 11] = 'x';  // behind "Acme Anvils"
  WriteBytes("ACME.KV", earlier);
  company = Dated("12/31/22");
  ASSERT_EQ(SaveCompanyFile("ACME", company), Failure::None);
  // EncodeRecord writes zeros past a text, so the x lasts only if the save copies the old bytes
  // rather than decoding and encoding them again.
  Bytes want = earlier;
  const RecordBytes added = EncodeRecord(Dated("12/31/22"));
  want.insert(want.end(), added.begin(), added.end());
  EXPECT_EQ(ReadBytes("ACME.KV"), want);
}

TEST_F(DataFileTest, PeriodsAreReadOldestFirstOrSaidWhyNot) {
  WriteBytes("acme.kv", Encoded({First, Second}));
  EXPECT_EQ(ReadCompanyPeriods(".", "ACME").Value, (std::vector<CompanyRecord>{First, Second}));
  WriteBytes("EMPTY.KV", {});
  const Result<std::vector<CompanyRecord>> empty = ReadCompanyPeriods(".", "empty");
  EXPECT_TRUE(empty.Ok());
  EXPECT_TRUE(empty.Value.empty());
  WriteBytes("BAD.KV", Bytes(140, 0));
  EXPECT_EQ(ReadCompanyPeriods(".", "bad").Error.Kind, Failure::BadData);
  EXPECT_EQ(ReadCompanyPeriods(".", "none").Error.Kind, Failure::NotFound);
}

TEST_F(DataFileTest, ReadTakesTheLastRecordOrSaysWhyNotAndOtherwiseKeepsTheCompany) {
  struct Case {
    const char* name;
    // A function rather than ready bytes, because a row may need a link, a pipe or a directory,
    // and the row's own TempDir exists only once the loop reaches it.
    std::function<void()> make;
    const char* baseName;
    Failure error;
    CompanyRecord want;
    std::optional<FileStep> failing = std::nullopt;
  };
  // The inner lambda captures by value because it is called after the parameters name and bytes
  // are gone.
  const auto file = [](std::string name, Bytes bytes) { return [=] { WriteBytes(name, bytes); }; };
  // Rows with Previous as the outcome show that the company was left alone. The pipe has no
  // writer, so a plain blocking open for reading would hang the test. One empty file is read with
  // FileStep::Read set to fail and still succeeds, which shows that no read is attempted. A failed
  // open counts as NotFound, a failure after the open as BadData.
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
         // Both files exist, so the answer depends on the order of the search: the upper-case name
         // wins although acme was typed.
         WriteBytes("acme.kv", Encoded({Second}));
         WriteBytes("ACME.KV", Encoded({First}));
       },
       "acme", Failure::None, First},
      {"a directory is not a data file", [] { ::mkdir("X.KV", 0755); }, "X", Failure::NotFound, Previous},
      {"a directory of the upper-case name does not hide the file",
       [] {
         ::mkdir("ACME.KV", 0755);
         // The directory has the preferred name, so the search has to go on to a regular file in
         // another letter case.
         WriteBytes("acme.kv", Encoded({First}));
       },
       "ACME", Failure::None, First},
      {"nor does a dangling link",
       [] {
         ::symlink("gone.kv", "ACME.KV");
         WriteBytes("acme.kv", Encoded({First}));
       },
       "ACME", Failure::None, First},
      {"a kernel file that claims to be empty is empty", [] { ::symlink("/proc/self/status", "PROC.KV"); }, "PROC",
       Failure::None, Previous},
      {"an empty file is not read at all", file("ACME.KV", {}), "ACME", Failure::None, Previous, FileStep::Read},
      {"a pipe is not a data file and does not block", [] { ::mkfifo("P.KV", 0644); }, "P", Failure::NotFound,
       Previous},
      {"only the current directory",
       [] {
         ::mkdir("sub", 0755);
         WriteBytes("sub/ACME.KV", Encoded({First}));
       },
       "sub/ACME", Failure::NotFound, Previous},
      {"a stale temporary file is not read", file(".kv-abcdefgh.tmp", Encoded({First})), "ACME", Failure::NotFound,
       Previous},
      {"empty name", file(".KV", Encoded({First})), "", Failure::NotFound, Previous},
      {"open fails", file("ACME.KV", Encoded({First})), "ACME", Failure::NotFound, Previous, FileStep::Open},
      {"stat fails after the open", file("ACME.KV", Encoded({First})), "ACME", Failure::BadData, Previous,
       FileStep::Stat},
      {"read fails", file("ACME.KV", Encoded({First})), "ACME", Failure::BadData, Previous, FileStep::Read},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir rowDir;
    c.make();
    company = Previous;
    FailingFileOps failing(c.failing.value_or(FileStep::Open));
    FileOps posix;
    // Declared last, so it is destroyed before the two objects it may refer to.
    ScopedFileOps installed(c.failing ? static_cast<FileOps&>(failing) : posix);
    EXPECT_EQ(ReadCurrentPeriodInto(c.baseName, company), c.error);
    EXPECT_EQ(company, c.want);
  }
}

TEST_F(DataFileTest, FailedSaveLeavesTheEarlierFileByteForByteAndNoTemporaryFile) {
  struct Case {
    const char* name;
    // Each row's step comes no later than the rename, so none of these failures may change the
    // earlier file.
    FileStep failing;
    bool earlierFile;
  };
  const Case cases[] = {
      {"stat of the earlier file", FileStep::Stat, true},
      {"create", FileStep::Create, true},
      {"no random name for the temporary file", FileStep::Random, true},
      {"permission bits", FileStep::ChangeMode, true},
      {"the directory", FileStep::OpenDirectory, true},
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
    if (c.earlierFile) {
      WriteBytes("ACME.KV", Encoded({First}));
      // Bits the umask takes from a new file, which the save must give back.
      ASSERT_EQ(::chmod("ACME.KV", 0666), 0);
    }
    // 022 turns a new file's 0666 into 0644, so the earlier file's mode cannot come about by
    // itself and the step that changes it is needed. The mask belongs to the whole process and is
    // put back below.
    const mode_t oldMask = ::umask(022);
    company = Second;
    FailingFileOps failing(c.failing);
    ScopedFileOps installed(failing);
    // EXPECT, not ASSERT: a return here would skip the line that restores the umask.
    EXPECT_EQ(SaveCompanyFile("ACME", company), Failure::NotSaved);
    ::umask(oldMask);
    if (c.earlierFile) {
      EXPECT_EQ(Entries(), std::vector<std::string>{"ACME.KV"});
      EXPECT_EQ(ReadBytes("ACME.KV"), Encoded({First}));
    } else {
      EXPECT_EQ(Entries(), std::vector<std::string>{});
    }
    EXPECT_EQ(company, Second);
  }
}

TEST_F(DataFileTest, TheRenameIsTheCommitSoAFailedDirectoryFlushIsStillASave) {
  WriteBytes("ACME.KV", Encoded({First}));
  company = Second;
  FailingFileOps failing(FileStep::SyncDirectory);
  ScopedFileOps installed(failing);
  // Once renamed, the new record is what a reader finds, so NotSaved would be untrue; the result
  // is None although the directory's flush fails.
  EXPECT_EQ(SaveCompanyFile("ACME", company), Failure::None);
  EXPECT_EQ(Entries(), std::vector<std::string>{"ACME.KV"});
  EXPECT_EQ(ReadBytes("ACME.KV"), Encoded({Second}));
}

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
    // 0444 has to be refused on the bits alone, since an access check would let root write; 0644
    // passes the bits and is refused by MayWrite.
    ASSERT_EQ(::chmod("ACME.KV", c.mode), 0);
    OthersFile others;
    FileOps posix;
    ScopedFileOps installed(c.othersFile ? static_cast<FileOps&>(others) : posix);
    company = Second;
    EXPECT_EQ(SaveCompanyFile("ACME", company), Failure::NotSaved);
    EXPECT_EQ(Entries(), std::vector<std::string>{"ACME.KV"});
    EXPECT_EQ(ReadBytes("ACME.KV"), Encoded({First}));
    EXPECT_EQ(PermissionBits("ACME.KV"), c.mode);
  }
}

TEST_F(DataFileTest, SaveNamesTheFileInUpperCaseOrReplacesTheMatchUnderItsOwnName) {
  // A regular file in another letter case is preferred to a directory or a dangling link of the
  // upper-case name. Alone, the directory makes the save fail, while the dangling link gives way
  // to a new file. With no match at all the file is created in upper case.
  struct Case {
    const char* name;
    std::vector<std::string> existing;
    const char* baseName;
    Failure error;
    std::vector<std::string> after;
    std::string written;  // the entry that must hold the new record
  };
  // "NAME/" is a directory, "NAME>TARGET" a symbolic link.
  const Case cases[] = {
      {"lower case typed", {}, "acme", Failure::None, {"ACME.KV"}, "ACME.KV"},
      {"blanks and digits kept", {}, "My Co 2", Failure::None, {"MY CO 2.KV"}, "MY CO 2.KV"},
      {"mixed case on disk", {"Acme.kv"}, "ACME", Failure::None, {"Acme.kv"}, "Acme.kv"},
      {"lower case on disk, mixed typed", {"acme.KV"}, "aCmE", Failure::None, {"acme.KV"}, "acme.KV"},
      {"a name with '/'", {"sub/"}, "sub/ACME", Failure::NotSaved, {"sub"}, ""},
      {"a name leading out of the directory", {}, "../ACME", Failure::NotSaved, {}, ""},
      {"a directory under the name", {"ACME.KV/"}, "ACME", Failure::NotSaved, {"ACME.KV"}, ""},
      {"a directory does not hide a regular file",
       {"ACME.KV/", "acme.kv"},
       "ACME",
       Failure::None,
       {"ACME.KV", "acme.kv"},
       "acme.kv"},
      {"nor does a dangling link",
       {"ACME.KV>gone", "acme.kv"},
       "ACME",
       Failure::None,
       {"ACME.KV", "acme.kv"},
       "acme.kv"},
      {"a dangling link alone is replaced by the file",
       {"ACME.KV>gone"},
       "ACME",
       Failure::None,
       {"ACME.KV"},
       "ACME.KV"},
      {"empty name", {}, "", Failure::NotSaved, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir rowDir;
    // The marks are undone here: in ACME.KV>gone the arrow is at 7, so the link is named ACME.KV
    // and points to gone. Since gone is not made, the link dangles.
    for (const std::string& name : c.existing) {
      if (name.ends_with('/'))
        ::mkdir(name.c_str(), 0755);
      else if (const std::size_t arrow = name.find('>'); arrow != std::string::npos)
        ::symlink(name.substr(arrow + 1).c_str(), name.substr(0, arrow).c_str());
      else
        WriteBytes(name, Encoded({First}));
    }
    company = Second;
    EXPECT_EQ(SaveCompanyFile(c.baseName, company), c.error);
    EXPECT_EQ(Entries(), c.after);
    if (!c.written.empty()) {
      EXPECT_EQ(ReadBytes(c.written), Encoded({Second}));
    }
    for (const std::string& name : c.existing) {
      if (name.ends_with('/')) {
        EXPECT_EQ(Entries(name), std::vector<std::string>{}) << name;  // nothing went into a directory
      }
    }
    // Meant for the row that types ../ACME: one directory up lies outside the row's own, where
    // Entries does not look.
    EXPECT_FALSE(std::filesystem::exists("../ACME.KV"));
  }
}

TEST_F(DataFileTest, SymbolicLinkIsFollowedAndTheFileItLeadsToReplaced) {
  ASSERT_EQ(::mkdir("data", 0755), 0);
  WriteBytes("data/REAL.KV", Encoded({First}));
  ASSERT_EQ(::chmod("data/REAL.KV", 0640), 0);
  ASSERT_EQ(::symlink("data/REAL.KV", "ACME.KV"), 0);

  company = Second;
  ASSERT_EQ(SaveCompanyFile("ACME", company), Failure::None);
  struct stat link {};
  // lstat describes the link itself; stat would follow it, and could not tell a surviving link
  // from a file put in its place.
  ASSERT_EQ(::lstat("ACME.KV", &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(ReadBytes("data/REAL.KV"), Encoded({Second}));
  EXPECT_EQ(PermissionBits("data/REAL.KV"), 0640u);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"ACME.KV", "data"}));
  // A rename cannot cross file systems, so the temporary file has to be made beside the target,
  // not beside the link.
  EXPECT_EQ(Entries("data"), std::vector<std::string>{"REAL.KV"});  // the temporary went there and is gone
}

TEST_F(DataFileTest, ReplacedFileKeepsItsPermissionBitsAndANewOneFollowsTheUmask) {
  WriteBytes("KEPT.KV", Encoded({First}));
  ASSERT_EQ(::chmod("KEPT.KV", 0604), 0);
  // With 027 a new file's 0666 becomes 0640, while 0604 would shrink to 0600 if the mask were
  // applied to the replacement.
  const mode_t oldMask = ::umask(027);
  company = Second;
  // Both results are kept until the umask is back, so that no check runs under the changed one.
  const Failure replaced = SaveCompanyFile("KEPT", company);
  const Failure created = SaveCompanyFile("NEW", company);
  ::umask(oldMask);

  EXPECT_EQ(replaced, Failure::None);
  EXPECT_EQ(PermissionBits("KEPT.KV"), 0604u);
  EXPECT_EQ(created, Failure::None);
  EXPECT_EQ(PermissionBits("NEW.KV"), 0640u);
}

TEST_F(DataFileTest, HugeFileCostsOneReadOfItsLastRecord) {
  // Sparse: twenty gigabytes on disk cost nothing, and reading them whole would cost seconds and memory.
  constexpr off_t records = 156'000'000;
  WriteBytes("BIG.KV", {});
  ASSERT_EQ(::truncate("BIG.KV", records * off_t(RecordSize)), 0);
  {
    // Input and output together open the file without emptying it, so only its last 137 bytes are
    // written and the rest stays a hole that reads as zeros.
    std::fstream out("BIG.KV", std::ios::binary | std::ios::in | std::ios::out);
    out.seekp((records - 1) * off_t(RecordSize));
    const Bytes last = Encoded({First});
    out.write(reinterpret_cast<const char*>(last.data()), std::streamsize(last.size()));
  }
  WriteBytes("ODD.KV", {});
  ASSERT_EQ(::truncate("ODD.KV", records * off_t(RecordSize) + 1), 0);

  struct CountingReads : FileOps {
    int reads = 0;
    int Fault(FileCall call) override {
      reads += call == FileCall::ReadAt;
      return 0;
    }
  } counting;
  ScopedFileOps installed(counting);
  company = Previous;
  EXPECT_EQ(ReadCurrentPeriodInto("BIG", company), Failure::None);
  EXPECT_EQ(company, First);
  EXPECT_EQ(counting.reads, 1);
  EXPECT_EQ(ReadCurrentPeriodInto("ODD", company), Failure::BadData);
  EXPECT_EQ(counting.reads, 1) << "a length that is no whole number of records is damaged without a read";
  const Result<CompanyRecord> fromDirectory = ReadCompanyFile(dir.Path(), "BIG");
  ASSERT_TRUE(fromDirectory.Ok());
  EXPECT_EQ(fromDirectory.Value, First);
}

// Each level's name is long, so that few levels make a path longer than any
// absolute path may be; the levels are made and removed one relative step at a time.
class DeepDirectory {
 public:
  // levels_ goes up only after both calls succeed, so it counts the levels really entered. Failure
  // is not thrown; the caller has to check Levels() before relying on the depth.
  explicit DeepDirectory(int levels) {
    for (; levels_ < levels; ++levels_)
      if (::mkdir(Level, 0755) != 0 || ::chdir(Level) != 0) return;
  }
  // Needs the current directory to be the deepest level made. What lies there goes first, because
  // rmdir takes only an empty directory; then each round steps up and removes the level just left.
  // It stops at the first failure, since the levels above would not be empty.
  ~DeepDirectory() {
    std::error_code ignored;
    for (const std::string& name : Entries()) std::filesystem::remove_all(name, ignored);  // relative paths only
    for (; levels_ > 0; --levels_)
      if (::chdir("..") != 0 || ::rmdir(Level) != 0) return;
  }
  // A copy would try to remove the same directories a second time.
  DeepDirectory(const DeepDirectory&) = delete;
  DeepDirectory& operator=(const DeepDirectory&) = delete;
  int Levels() const { return levels_; }
  static constexpr const char* Level =
      "a-directory-name-of-two-hundred-characters-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
      "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";

 private:
  int levels_ = 0;
};

TEST_F(DataFileTest, SaveAndReadWorkInADirectoryDeeperThanAnyPathAndThroughALongLink) {
  DeepDirectory deep(25);  // 5000 characters below the test's directory
  ASSERT_EQ(deep.Levels(), 25);
  // 25 levels of 200 characters and a slash make 5025, above the 4096 that PATH_MAX is on Linux,
  // so no single absolute path can be passed to reach this place.
  ASSERT_GT(std::string(dir.Path()).size() + 25 * 201, std::size_t(PATH_MAX));
  // A link whose target goes down ten more levels and back up again: 4000
  // characters, which no absolute path can add to where we are.
  std::string longTarget;
  // Built after deep and so destroyed before it, which is the order needed: below takes away
  // levels 26 to 35, then deep the 25 above them.
  DeepDirectory below(10);
  ASSERT_EQ(below.Levels(), 10);
  WriteBytes("REAL.KV", Encoded({First}));
  ASSERT_EQ(::chmod("REAL.KV", 0640), 0);
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(::chdir(".."), 0);
    // Each step up adds a level's name and a slash, so the finished target names the ten levels
    // down from LINK.KV to REAL.KV.
    longTarget += std::string(DeepDirectory::Level) + "/";
  }
  longTarget += "REAL.KV";
  ASSERT_EQ(::symlink(longTarget.c_str(), "LINK.KV"), 0);

  company = First;
  EXPECT_EQ(SaveCompanyFile("ACME", company), Failure::None);  // a new file
  company = Second;
  EXPECT_EQ(SaveCompanyFile("ACME", company), Failure::None);  // replacing it
  EXPECT_EQ(SaveCompanyFile("LINK", company), Failure::None);  // replacing what the link leads to
  EXPECT_EQ(ReadBytes("ACME.KV"), Encoded({Second}));
  EXPECT_EQ(ReadBytes(longTarget), Encoded({Second}));
  EXPECT_EQ(PermissionBits(longTarget), 0640u);
  struct stat link {};
  ASSERT_EQ(::lstat("LINK.KV", &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  company = {};
  EXPECT_EQ(ReadCurrentPeriodInto("LINK", company), Failure::None);
  EXPECT_EQ(company, Second);
  // 8 is the length of /REAL.KV; cutting it off leaves the deepest directory. Without this step
  // the destructor of below would start ten levels too high.
  ASSERT_EQ(::chdir(longTarget.substr(0, longTarget.size() - 8).c_str()), 0);  // where the link leads, for below's end
}

TEST_F(DataFileTest, ReplacedFileKeepsItsOwnerAndGroup) {
  // As root the file is another user's, as it is when root saves over a user's
  // file; otherwise the user's own, which must stay so just the same.
  const bool root = ::geteuid() == 0;
  // Root can give the file to another ID, which makes the check strict; an ordinary user names
  // only itself, which chown permits.
  const uid_t owner = root ? 65534 : ::geteuid();
  const gid_t group = root ? 65534 : ::getegid();
  WriteBytes("ACME.KV", Encoded({First}));
  ASSERT_EQ(::chown("ACME.KV", owner, group), 0);
  ASSERT_EQ(::chmod("ACME.KV", 0640), 0);
  company = Second;
  ASSERT_EQ(SaveCompanyFile("ACME", company), Failure::None);
  struct stat info {};
  ASSERT_EQ(::stat("ACME.KV", &info), 0);
  // The rename puts a new file in the old one's place, and a new file belongs to whoever saves, so
  // the save has to hand over owner and group for these checks to hold.
  EXPECT_EQ(info.st_uid, owner);
  EXPECT_EQ(info.st_gid, group);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadBytes("ACME.KV"), Encoded({Second}));
}

namespace {

std::vector<std::string> SavedNames(const BatchSave& saved) {
  std::vector<std::string> names;
  for (const SavedFile& file : saved.Saved) names.push_back(file.Name + (file.Replaced ? " replaced" : " created"));
  return names;
}

// Counts the flushes a batch asks for, and can make the file system's fail.
struct CountingFlushes : FileOps {
  bool fileSystemFails = false;
  int files = 0, fileSystems = 0, directories = 0;
  // Each comparison adds 1 or 0 to its counter. Only SyncFileSystem can be made to fail here, with
  // EIO; returning 0 lets the call go ahead.
  int Fault(FileCall call) override {
    files += call == FileCall::SyncFile;
    directories += call == FileCall::SyncDirectory;
    if (call != FileCall::SyncFileSystem) return 0;
    ++fileSystems;
    return fileSystemFails ? EIO : 0;
  }
};

}  // namespace

TEST_F(DataFileTest, BatchSavesEveryFileAsSaveDoesWithOneFlushAndNamesWhatItWrote) {
  WriteBytes("acme.kv", Encoded({First}));
  ASSERT_EQ(::chmod("acme.kv", 0604), 0);
  const SaveRequest requests[] = {
      {.BaseName = "Acme", .Periods = {Second}, .Mode = SaveMode::Replace},
      {.BaseName = "bolt", .Periods = {First}, .Mode = SaveMode::New},
      {.BaseName = "Crane", .Periods = {Second}, .Mode = SaveMode::Replace},
  };
  CountingFlushes counting;
  ScopedFileOps installed(counting);
  const BatchSave saved = SaveCompanyFiles(dir.Path(), requests);
  EXPECT_EQ(saved.Error, Failure::None);
  EXPECT_EQ(SavedNames(saved), (std::vector<std::string>{"acme.kv replaced", "BOLT.KV created", "CRANE.KV created"}));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"BOLT.KV", "CRANE.KV", "acme.kv"}));
  EXPECT_EQ(ReadBytes("acme.kv"), Encoded({Second}));
  EXPECT_EQ(PermissionBits("acme.kv"), 0604u);
  EXPECT_EQ(ReadBytes("BOLT.KV"), Encoded({First}));
  EXPECT_EQ(ReadBytes("CRANE.KV"), Encoded({Second}));
  EXPECT_EQ(counting.fileSystems, 1);
  EXPECT_EQ(counting.files, 0);
  EXPECT_EQ(counting.directories, 1);

  // One file alone is flushed by itself, not its whole file system.
  counting = {};
  // Resetting by assignment keeps the same object installed. The company is still the fixture's
  // untouched one, since only the flushes are checked in this step.
  EXPECT_EQ(SaveCompanyFile("ACME", company), Failure::None);
  EXPECT_EQ(counting.fileSystems, 0);
  EXPECT_EQ(counting.files, 1);

  // Where the file system's flush fails, each file is flushed by itself.
  counting = {};
  counting.fileSystemFails = true;
  EXPECT_EQ(SaveCompanyFiles(".", requests).Error, Failure::NotSaved);  // BOLT.KV now exists
  // Leaves out the New request, so the batch gets as far as the flush; when the file system's
  // flush fails, it falls back to one SyncFile for each of the 2 files.
  const SaveRequest again[] = {requests[0], requests[2]};
  counting = {};
  counting.fileSystemFails = true;
  EXPECT_EQ(SaveCompanyFiles(".", again).Error, Failure::None);
  EXPECT_EQ(counting.fileSystems, 1);
  EXPECT_EQ(counting.files, 2);
}

TEST_F(DataFileTest, BatchThatCannotBeSavedWholeWritesNothing) {
  struct Case {
    const char* name;
    std::vector<SaveRequest> requests;
    std::optional<FileStep> failing = std::nullopt;
    // The call of the failing step at which the fault begins: 2 lets the first file pass, so its
    // temporary file has been created when the second one fails.
    int fromCall = 1;
    // Counts from 0. In these rows it is the second request, so work for a valid first one may
    // have begun and must leave no trace.
    std::size_t failedRequest;
    SaveStep step;
  };
  const Case cases[] = {
      {"an existing file that may not be replaced",
       {{"NEW", {Second}, SaveMode::New}, {"acme", {Second}, SaveMode::New}},
       std::nullopt,
       1,
       1,
       SaveStep::Exists},
      {"one file named twice, in two letter cases",
       {{"ACME", {Second}, SaveMode::Replace}, {"Acme", {First}, SaveMode::Replace}},
       std::nullopt,
       1,
       1,
       SaveStep::SameFile},
      {"a name with '/'",
       {{"NEW", {Second}, SaveMode::Replace}, {"sub/X", {Second}, SaveMode::Replace}},
       std::nullopt,
       1,
       1,
       SaveStep::Name},
      {"a read-only file",
       {{"NEW", {Second}, SaveMode::Replace}, {"LOCKED", {Second}, SaveMode::Replace}},
       std::nullopt,
       1,
       1,
       SaveStep::ReadOnly},
      {"the second temporary file cannot be created",
       {{"NEW", {Second}, SaveMode::Replace}, {"ACME", {Second}, SaveMode::Replace}},
       FileStep::Create,
       2,
       1,
       SaveStep::Create},
      {"the second one cannot be written",
       {{"NEW", {Second}, SaveMode::Replace}, {"ACME", {Second}, SaveMode::Replace}},
       FileStep::Write,
       2,
       1,
       SaveStep::Write},
      {"closing the second fails",
       {{"NEW", {Second}, SaveMode::Replace}, {"ACME", {Second}, SaveMode::Replace}},
       FileStep::Close,
       2,
       1,
       SaveStep::Write},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir rowDir;
    WriteBytes("acme.kv", Encoded({First}));
    WriteBytes("LOCKED.KV", Encoded({First}));
    ASSERT_EQ(::chmod("LOCKED.KV", 0444), 0);
    const std::vector<std::string> before = Entries();
    FailingFileOps failing(c.failing.value_or(FileStep::Open), c.fromCall);
    FileOps posix;
    ScopedFileOps installed(c.failing ? static_cast<FileOps&>(failing) : posix);
    const BatchSave saved = SaveCompanyFiles(".", c.requests);
    EXPECT_EQ(saved.Error, Failure::NotSaved);
    EXPECT_EQ(saved.FailedRequest, c.failedRequest);
    EXPECT_EQ(saved.FailedStep, c.step);
    EXPECT_TRUE(saved.Saved.empty());
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(ReadBytes("acme.kv"), Encoded({First}));
  }
}

TEST_F(DataFileTest, BatchWhoseFlushOrRenameFailsSaysWhichFilesWereAlreadyReplaced) {
  // The file system's flush fails, and of the files then flushed one by one the second.
  struct SecondFileFlushFails : FailingFileOps {
    SecondFileFlushFails() : FailingFileOps(FileStep::SyncFile, 2) {}
    // Failing the file system's flush is what brings SyncFile into use for a batch; otherwise the
    // fault set on its second call would not be met.
    int Fault(FileCall call) override { return call == FileCall::SyncFileSystem ? EIO : FailingFileOps::Fault(call); }
  };
  struct Case {
    const char* name;
    // Makes the FileOps anew when the row runs, since its fault depends on how many calls it has
    // seen. Renames go in the order of the requests, so the third one is for C.KV.
    std::function<std::unique_ptr<FileOps>()> ops;
    std::size_t failedRequest;
    SaveStep step;
    // Renames already done are not taken back, so a batch can end half saved and has to say which
    // files are new: A and B when the third rename fails.
    std::vector<std::string> saved;
    std::vector<Bytes> after;  // A.KV, B.KV, C.KV
  };
  const Bytes old = Encoded({First}), updated = Encoded({Second});
  const Case cases[] = {
      {"a flush before the renames",
       [] { return std::make_unique<SecondFileFlushFails>(); },
       1,
       SaveStep::Flush,
       {},
       {old, old, old}},
      {"the first rename",
       [] { return std::make_unique<FailingFileOps>(FileStep::Rename, 1); },
       0,
       SaveStep::Rename,
       {},
       {old, old, old}},
      {"the third rename",
       [] { return std::make_unique<FailingFileOps>(FileStep::Rename, 3); },
       2,
       SaveStep::Rename,
       {"A.KV replaced", "B.KV replaced"},
       {updated, updated, old}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir rowDir;
    for (const char* name : {"A.KV", "B.KV", "C.KV"}) WriteBytes(name, old);
    const SaveRequest requests[] = {
        {"A", {Second}, SaveMode::Replace}, {"B", {Second}, SaveMode::Replace}, {"C", {Second}, SaveMode::Replace}};
    const std::unique_ptr<FileOps> ops = c.ops();
    ScopedFileOps installed(*ops);
    const BatchSave saved = SaveCompanyFiles(".", requests);
    EXPECT_EQ(saved.Error, Failure::NotSaved);
    EXPECT_EQ(saved.FailedRequest, c.failedRequest);
    EXPECT_EQ(saved.FailedStep, c.step);
    EXPECT_EQ(saved.SystemError, EIO);
    EXPECT_EQ(SavedNames(saved), c.saved);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"A.KV", "B.KV", "C.KV"}));  // no temporary file left
    EXPECT_EQ((std::vector<Bytes>{ReadBytes("A.KV"), ReadBytes("B.KV"), ReadBytes("C.KV")}), c.after);
  }
}

TEST_F(DataFileTest, BatchOfExactNamesKeepsEachFileApartByItsLetterCase) {
  WriteBytes("ACME.KV", Encoded({First}));
  // BaseName carries the extension here and is used letter for letter. Matched in any letter case,
  // acme.kv as New would meet ACME.KV and be refused as Exists.
  const SaveRequest requests[] = {
      {.BaseName = "acme.kv", .Periods = {Second}, .Mode = SaveMode::New, .ExactName = true},
      {.BaseName = "ACME.KV", .Periods = {Second}, .Mode = SaveMode::Replace, .ExactName = true},
  };
  const BatchSave saved = SaveCompanyFiles(".", requests);
  ASSERT_EQ(saved.Error, Failure::None);
  EXPECT_EQ(SavedNames(saved), (std::vector<std::string>{"acme.kv created", "ACME.KV replaced"}));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"ACME.KV", "acme.kv"}));
  EXPECT_EQ(ReadBytes("acme.kv"), Encoded({Second}));
  EXPECT_EQ(ReadBytes("ACME.KV"), Encoded({Second}));
}

// A FILE of the command line: the name as typed when it exists so, then the
// upper-case name, then any letter case, in the directory the FILE names.
TEST_F(DataFileTest, ReaderFindsTheNameAsTypedFirstThenAnyLetterCase) {
  ASSERT_EQ(::mkdir("data", 0755), 0);
  ASSERT_EQ(::mkdir("dir.kv", 0755), 0);
  WriteBytes("ACME.KV", Encoded({Company("upper", 1)}));
  WriteBytes("acme.kv", Encoded({Company("lower", 1)}));
  WriteBytes("Mixed.Kv", Encoded({Company("mixed", 1)}));
  WriteBytes("LONGNAME9.KV", Encoded({Company("long", 1)}));
  WriteBytes("data/acme.kv", Encoded({Company("in data", 1)}));
  WriteBytes("TWO.KV", Encoded({First, Second}));
  WriteBytes("EMPTY.KV", {});
  WriteBytes("SHORT.KV", Bytes(3, 0));

  struct Case {
    std::string file;
    Failure error;
    const char* name = "";
    const char* company = "";
  };
  // A FILE without the extension goes to the upper-case name first, which is why acme gives upper
  // where acme.kv gives lower. A name ending in '/' or naming a directory finds nothing.
  const Case cases[] = {
      {"ACME", Failure::None, "ACME.KV", "upper"},
      {"acme", Failure::None, "ACME.KV", "upper"},
      {"acme.kv", Failure::None, "acme.kv", "lower"},
      {"./acme.kv", Failure::None, "acme.kv", "lower"},
      {"Acme.Kv", Failure::None, "ACME.KV", "upper"},  // no file of exactly that name
      {"mixed", Failure::None, "Mixed.Kv", "mixed"},
      {"MIXED.KV", Failure::None, "Mixed.Kv", "mixed"},
      {"LONGNAME9.KV", Failure::None, "LONGNAME9.KV", "long"},
      {"longname9", Failure::None, "LONGNAME9.KV", "long"},
      {"data/ACME", Failure::None, "acme.kv", "in data"},
      {dir.Path() + "/data/Acme.KV", Failure::None, "acme.kv", "in data"},
      {"two", Failure::None, "TWO.KV", "Bolt Brothers"},
      {"/ACME", Failure::NotFound},
      {"nosuch.kv", Failure::NotFound},
      {"data/", Failure::NotFound},
      {".kv", Failure::NotFound},
      {"dir", Failure::NotFound},  // a directory is no data file
      {"ACME.KV.KV", Failure::NotFound},
      {"short.kv", Failure::BadData},
  };
  DataFileReader reader;  // one for all, as a command has
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Result<DataFileRead> read = reader.Read(c.file, PeriodsRead::Current);
    EXPECT_EQ(read.Error.Kind, c.error);
    if (!read.Ok()) continue;
    EXPECT_EQ(read.Value.Name, c.name);
    // Current gives one period even from TWO.KV, the later of its two; the ASSERT also keeps
    // back() from being called on an empty vector.
    ASSERT_EQ(read.Value.Periods.size(), 1u);
    EXPECT_EQ(read.Value.Periods.back().CompanyName.View(), c.company);
  }

  const Result<DataFileRead> two = reader.Read("TWO.KV", PeriodsRead::All);
  ASSERT_TRUE(two.Ok());
  EXPECT_EQ(two.Value.Periods, (std::vector<CompanyRecord>{First, Second}));
  EXPECT_EQ(two.Value.PeriodCount, 2u);
  const Result<DataFileRead> empty = reader.Read("empty", PeriodsRead::All);
  ASSERT_TRUE(empty.Ok());
  EXPECT_TRUE(empty.Value.Periods.empty());
}

// A report of thousands of files pays per file only what reading it needs:
// the directory is opened once, not once a file.
TEST_F(DataFileTest, ReaderCostsOneOpenOneStatOneReadAndOneCloseAFile) {
  constexpr int Count = 50;
  for (int i = 0; i < Count; ++i) WriteBytes("F" + std::to_string(i) + ".KV", Encoded({First}));
  CountingFileOps counting;
  ScopedFileOps installed(counting);
  {
    // This scope ends the reader, and with it the open directory, before the closes are counted:
    // 50 files and 1 directory.
    DataFileReader reader;
    for (int i = 0; i < Count; ++i) {
      // F0.KV is asked for in full and F1.KV as f1; since both are opened at the first try,
      // OpenForReading stays at 50.
      const std::string file = i % 2 == 0 ? "F" + std::to_string(i) + ".KV" : "f" + std::to_string(i);
      ASSERT_TRUE(reader.Read(file, PeriodsRead::All).Ok()) << file;
    }
  }
  EXPECT_EQ(counting.Calls["OpenDirectory"], 1);
  EXPECT_EQ(counting.Calls["OpenForReading"], Count);
  EXPECT_EQ(counting.Calls["StatOpen"], Count);
  EXPECT_EQ(counting.Calls["ReadAt"], Count);
  EXPECT_EQ(counting.Calls["Close"], Count + 1);  // and the directory's
  EXPECT_EQ(counting.Calls["StatAt"], 0);
}

TEST_F(DataFileTest, DataFileNamesAreWhatFileDirectoryListsInNameOrder) {
  for (const char* name :
       {"b.kv", "A.KV", "a.kv", "C.Kv", "_X.KV", "Z9.kv", "LONGNAME9.KV", ".HID.KV", "NOTES.TXT", "K.KV.BAK", ".KV"})
    WriteBytes(name, Encoded({First}));
  // A directory and a link to nothing carry the extension but are no data files; LINK.KV leads to
  // b.kv and is listed under its own name.
  ASSERT_EQ(::mkdir("DIR.KV", 0755), 0);
  ASSERT_EQ(::symlink("b.kv", "LINK.KV"), 0);
  ASSERT_EQ(::symlink("nosuch", "DANGLE.KV"), 0);
  // Also left out are names that begin with a point, other endings, and LONGNAME9.KV, which has
  // nine characters before its point though the reader can open it.
  const Result<std::vector<std::string>> names = DataFileNames(".");
  ASSERT_TRUE(names.Ok());
  // Letters compare as upper case, as File Directory has them, so '_' comes
  // after them; names equal but for case go by their bytes, upper case first.
  EXPECT_EQ(names.Value, (std::vector<std::string>{"A.KV", "a.kv", "b.kv", "C.Kv", "LINK.KV", "Z9.kv", "_X.KV"}));
  EXPECT_EQ(DataFileNames("nosuch").Error.Kind, Failure::NotFound);
}
