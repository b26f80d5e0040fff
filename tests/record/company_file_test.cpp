/*
 * Checks reading and saving one company's data file, a run of 137-byte records: where a saved
 * period lands, which file a typed name reaches, and what stays when something is refused or
 * fails. A test or table row sets up files in a temporary directory, calls the save or the read
 * with the fixture's company, then compares names, bytes and modes on disk. Faults come from a
 * FileOps object installed for the length of a scope. Where a save fails, the earlier file must
 * keep its bytes and no temporary file may be left beside it; where a read fails, company must
 * keep its value.
 */
#include "record/company_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data_file_fixture.h"
#include "platform/file_ops.h"
#include "record/batch_save.h"
#include "record/data_file_reader.h"
#include "support/failing_file_ops.h"
#include "support/file_bytes.h"

namespace {

// Write bits set, yet this process may not write the file: another user's file.
struct OthersFile : FileOps {
  // The process owns the files it makes here, and root may write any, so only an override can
  // bring about this answer for a file of mode 0644.
  bool MayWrite(int, const std::string&) override { return false; }
};

}  // namespace

TEST_F(DataFileTest, SaveOfTheSamePeriodKeepsOneRecordAndReadGivesItBack) {
  company = First;
  ASSERT_EQ(SaveCompanyFile("ACME", company).Error.Kind, Failure::None);
  EXPECT_EQ(Entries(), std::vector<std::string>{"ACME.KV"});
  EXPECT_EQ(ReadBytes("ACME.KV"), Encoded({First}));

  company = Second;
  ASSERT_EQ(SaveCompanyFile("ACME", company).Error.Kind, Failure::None);
  EXPECT_EQ(Entries(), std::vector<std::string>{"ACME.KV"});
  EXPECT_EQ(ReadBytes("ACME.KV"), Encoded({Second}));  // the same date: corrected, still 137 bytes

  // Emptied first, so that the equality below can come only from what was read.
  company = {};
  ASSERT_EQ(ReadCurrentPeriodInto("ACME", company), Failure::None);
  EXPECT_EQ(company, Second);
}

// The default price of 10 differs from the 99 that corrections carry, which shows whether the new
// record or the stored one is in the file.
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
  // A saved period replaces the one with the same day or the same text without outer blanks, and
  // brings its own spelling: 1/5/23, 01/05/23 and 1/5/2023 are one day. A new one is sorted in by
  // date only when it and the stored dates all read as dates; otherwise it goes to the end, as
  // 12/31/22 does in the file that holds FY22.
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir rowDir;
    // Two rows have no bytes before: one must find no file, the other an empty one. The row's name
    // decides between them, so its beginning matters.
    if (!c.before.empty() || std::string_view(c.name).starts_with("an empty")) WriteBytes("ACME.KV", c.before);
    company = c.saved;
    ASSERT_EQ(SaveCompanyFile("acme", company).Error.Kind, Failure::None);
    EXPECT_EQ(Entries(), std::vector<std::string>{"ACME.KV"});
    EXPECT_EQ(ReadBytes("ACME.KV"), c.after);
    // A reader of the last record sees the newest period, the one saved when it is the latest.
    company = {};
    ASSERT_EQ(ReadCurrentPeriodInto("ACME", company), Failure::None);
    // The last record begins 137 bytes before the end: with three periods, at 411 - 137 = 274.
    // Both sides are compared in encoded form.
    EXPECT_EQ(EncodeRecord(company), EncodeRecord(DecodeRecord(std::span<const std::uint8_t, RecordSize>(
                                         c.after.data() + c.after.size() - RecordSize, RecordSize))));
  }
}

TEST_F(DataFileTest, PeriodsBeyondTheLastThousandAreNeitherReadNorAddedTo) {
  std::vector<CompanyRecord> periods;
  for (int i = 0; i < 1001; ++i) periods.push_back(Dated("Q" + std::to_string(i)));
  Bytes thousand, more;
  // Both files are built in one pass: more holds Q0 to Q1000, while thousand leaves out Q0 and so
  // starts at Q1.
  for (std::size_t i = 0; i < periods.size(); ++i) {
    const RecordBytes one = EncodeRecord(periods[i]);
    if (i > 0) thousand.insert(thousand.end(), one.begin(), one.end());
    more.insert(more.end(), one.begin(), one.end());
  }

  WriteBytes("ACME.KV", more);
  const Result<std::vector<CompanyRecord>> read = ReadCompanyPeriods(".", "acme");
  ASSERT_TRUE(read.Ok());
  // Of 1,001 periods the first, Q0, is passed over and Q1 to Q1000 are returned.
  EXPECT_EQ(read.Value, std::vector<CompanyRecord>(periods.begin() + 1, periods.end()));
  company = Dated("new");
  const SaveRequest request{.BaseName = "ACME", .Periods = {Dated("new")}, .Mode = SaveMode::Add};
  // Writing back only the thousand that can be read would lose Q0 for good, so adding to such a
  // file is refused and its bytes stay.
  const BatchSave refused = SaveCompanyFiles(".", std::span(&request, 1));
  EXPECT_EQ(refused.Error.Kind, Failure::NotSaved);
  EXPECT_EQ(refused.FailedStep, SaveStep::TooLong);
  EXPECT_EQ(SaveCompanyFile("ACME", company).Error.Kind, Failure::NotSaved);
  EXPECT_EQ(ReadBytes("ACME.KV"), more);

  // A thousand periods take a correction, but not one more period.
  WriteBytes("ACME.KV", thousand);
  EXPECT_EQ(SaveCompanyFile("ACME", company).Error,
            (Problem{.Kind = Failure::NotSaved, .Where = "ACME.KV", .What = "holds more than 1000 periods"}));
  EXPECT_EQ(ReadBytes("ACME.KV"), thousand);
  EXPECT_EQ(Entries(), std::vector<std::string>{"ACME.KV"});
  company = Dated("Q500", 99);
  ASSERT_EQ(SaveCompanyFile("ACME", company).Error.Kind, Failure::None);
  Bytes corrected = thousand;
  const RecordBytes q500 = EncodeRecord(company);
  // The file starts at Q1, so Q500 has index 499 and begins at byte 499 * 137 = 68363.
  std::copy(q500.begin(), q500.end(), corrected.begin() + 499 * RecordSize);
  EXPECT_EQ(ReadBytes("ACME.KV"), corrected);
}

// A file whose length is no whole number of records has lost or gained bytes
// somewhere; a save would lose its periods with it, so only --replace, which
// means to, replaces it. An empty file holds nothing to lose.
TEST_F(DataFileTest, SaveIntoADamagedFileIsRefusedAndNamesTheDamage) {
  struct Case {
    const char* name;
    Bytes before;
    SaveMode mode;
    Problem problem;
    Bytes after;
  };
  Bytes strayByte = Encoded({First, Second});
  strayByte.push_back(0x1A);
  // Two records take 2 * 137 = 274 bytes, so the extra one makes 275 and the message tells 2
  // periods and 1 byte. Five bytes are less than a record: 0 periods and 5 bytes.
  const Case cases[] = {
      {"a stray byte after two periods",
       strayByte,
       SaveMode::Add,
       {.Kind = Failure::NotSaved,
        .Where = "ACME.KV",
        .What = "is damaged: 275 bytes: 2 whole periods and 1 byte more"},
       strayByte},
      {"less than one period",
       Bytes(5, 0x81),
       SaveMode::Add,
       {.Kind = Failure::NotSaved, .Where = "ACME.KV", .What = "is damaged: 5 bytes: 0 whole periods and 5 bytes more"},
       Bytes(5, 0x81)},
      {"--replace means to replace it", strayByte, SaveMode::Replace, {}, Encoded({Previous})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir rowDir;
    WriteBytes("ACME.KV", c.before);
    const SaveRequest request{.BaseName = "ACME", .Periods = {Previous}, .Mode = c.mode};
    const BatchSave saved = SaveCompanyFiles(".", std::span(&request, 1));
    EXPECT_EQ(saved.Error, c.problem);
    // A row without a Problem must report no failed step; the others must stop at the damage.
    EXPECT_EQ(saved.FailedStep, c.problem.Kind == Failure::None ? SaveStep::None : SaveStep::Damaged);
    EXPECT_EQ(ReadBytes("ACME.KV"), c.after);
    EXPECT_EQ(Entries(), std::vector<std::string>{"ACME.KV"});
  }
  // The screen's save is an Add, and so refused.
  WriteBytes("ACME.KV", strayByte);
  company = Previous;
  EXPECT_EQ(SaveCompanyFile("ACME", company).Error.What, "is damaged: 275 bytes: 2 whole periods and 1 byte more");
  EXPECT_EQ(ReadBytes("ACME.KV"), strayByte);
}

TEST_F(DataFileTest, PeriodsAlreadyInTheFileKeepTheirBytesWhenOneIsAdded) {
  // Bytes past a text's length are not significant, but a save that only
  // adds a period has no business changing them.
  Bytes earlier = Encoded({Dated("12/31/21")});
  // Byte 0 comes before the text and the 11 characters take bytes 1 to 11, so byte 12 is the first
  // one outside the name. The comparison at the end holds only if the stored record is carried
  // over byte for byte.
  earlier[1 + 11] = 'x';  // behind "Acme Anvils"
  WriteBytes("ACME.KV", earlier);
  company = Dated("12/31/22");
  ASSERT_EQ(SaveCompanyFile("ACME", company).Error.Kind, Failure::None);
  Bytes want = earlier;
  const RecordBytes added = EncodeRecord(Dated("12/31/22"));
  want.insert(want.end(), added.begin(), added.end());
  EXPECT_EQ(ReadBytes("ACME.KV"), want);
}

TEST_F(DataFileTest, PeriodsAreReadOldestFirstOrSaidWhyNot) {
  WriteBytes("acme.kv", Encoded({First, Second}));
  EXPECT_EQ(ReadCompanyPeriods(".", "ACME").Value, (std::vector<CompanyRecord>{First, Second}));
  // No bytes at all make a valid file without periods, unlike a missing file, which is NotFound.
  WriteBytes("EMPTY.KV", {});
  const Result<std::vector<CompanyRecord>> empty = ReadCompanyPeriods(".", "empty");
  EXPECT_TRUE(empty.Ok());
  EXPECT_TRUE(empty.Value.empty());
  // 140 bytes are one record of 137 and 3 over.
  WriteBytes("BAD.KV", Bytes(140, 0));
  EXPECT_EQ(ReadCompanyPeriods(".", "bad").Error.Kind, Failure::BadData);
  EXPECT_EQ(ReadCompanyPeriods(".", "none").Error.Kind, Failure::NotFound);
}

TEST_F(DataFileTest, ReadTakesTheLastRecordOrSaysWhyNotAndOtherwiseKeepsTheCompany) {
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* baseName;
    // A file that cannot be found or opened gives NotFound; one that opens but cannot be examined
    // or read, or whose length is broken, gives BadData.
    Failure error;
    // Previous, the value set before the read, means that company must be left untouched.
    CompanyRecord want;
    std::optional<FileStep> failing = std::nullopt;
  };
  // Captures copies, since the name and bytes passed in are gone when the returned function runs.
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
         // The two files hold different records, so the answer shows that the upper-case name wins
         // when both match.
         WriteBytes("acme.kv", Encoded({Second}));
         WriteBytes("ACME.KV", Encoded({First}));
       },
       "acme", Failure::None, First},
      {"a directory is not a data file", [] { ::mkdir("X.KV", 0755); }, "X", Failure::NotFound, Previous},
      {"a directory of the upper-case name does not hide the file",
       [] {
         ::mkdir("ACME.KV", 0755);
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
    // With a read fault installed the empty file still gives None, which shows that no read is
    // tried on it. In rows without a fault Open is a filler and posix is installed.
    FailingFileOps failing(c.failing.value_or(FileStep::Open));
    FileOps posix;
    ScopedFileOps installed(c.failing ? static_cast<FileOps&>(failing) : posix);
    // Opening a pipe for reading normally waits for a writer, so a read that did not guard against
    // this would hang here instead of failing.
    EXPECT_EQ(ReadCurrentPeriodInto(c.baseName, company), c.error);
    EXPECT_EQ(company, c.want);
  }
}

TEST_F(DataFileTest, FailedSaveLeavesTheEarlierFileByteForByteAndNoTemporaryFile) {
  struct Case {
    const char* name;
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
    // The umask belongs to the whole process. It is put back right after the save, with only an
    // EXPECT between, which does not leave the function as an ASSERT would.
    const mode_t oldMask = ::umask(022);
    company = Second;
    FailingFileOps failing(c.failing);
    ScopedFileOps installed(failing);
    EXPECT_EQ(SaveCompanyFile("ACME", company).Error.Kind, Failure::NotSaved);
    ::umask(oldMask);
    if (c.earlierFile) {
      EXPECT_EQ(Entries(), std::vector<std::string>{"ACME.KV"});
      EXPECT_EQ(ReadBytes("ACME.KV"), Encoded({First}));
    } else {
      // Where no file was before, none may appear, neither ACME.KV nor a temporary one.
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
  // By then the new file stands under its name; NotSaved would wrongly say that the old one is
  // still there.
  EXPECT_EQ(SaveCompanyFile("ACME", company).Error.Kind, Failure::None);
  EXPECT_EQ(Entries(), std::vector<std::string>{"ACME.KV"});
  EXPECT_EQ(ReadBytes("ACME.KV"), Encoded({Second}));
}

TEST_F(DataFileTest, ReadOnlyOrUnwritableFileIsNotReplaced) {
  struct Case {
    const char* name;
    mode_t mode;
    bool othersFile;
  };
  // Replacing by rename needs write permission on the directory, not on the file, so the system
  // would allow it in each row. The save must look for itself: at the mode bits, which stop root
  // as well, and at MayWrite, which alone refuses the 0644 row.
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
    FileOps posix;
    ScopedFileOps installed(c.othersFile ? static_cast<FileOps&>(others) : posix);
    company = Second;
    EXPECT_EQ(SaveCompanyFile("ACME", company).Error.Kind, Failure::NotSaved);
    EXPECT_EQ(Entries(), std::vector<std::string>{"ACME.KV"});
    EXPECT_EQ(ReadBytes("ACME.KV"), Encoded({First}));
    EXPECT_EQ(PermissionBits("ACME.KV"), c.mode);
  }
}

TEST_F(DataFileTest, SaveNamesTheFileInUpperCaseOrReplacesTheMatchUnderItsOwnName) {
  struct Case {
    const char* name;
    std::vector<std::string> existing;
    const char* baseName;
    Failure error;
    // Entries() lists directories and links too, so those made for the row are expected here
    // beside the files.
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
    for (const std::string& name : c.existing) {
      // The mark in the name picks what to make: ACME.KV>gone is cut at index 7 into a link
      // ACME.KV whose target, gone, does not exist.
      if (name.ends_with('/'))
        ::mkdir(name.c_str(), 0755);
      else if (const std::size_t arrow = name.find('>'); arrow != std::string::npos)
        ::symlink(name.substr(arrow + 1).c_str(), name.substr(0, arrow).c_str());
      else
        WriteBytes(name, Encoded({First}));
    }
    company = Second;
    EXPECT_EQ(SaveCompanyFile(c.baseName, company).Error.Kind, c.error);
    EXPECT_EQ(Entries(), c.after);
    if (!c.written.empty()) {
      EXPECT_EQ(ReadBytes(c.written), Encoded({Second}));
    }
    for (const std::string& name : c.existing) {
      if (name.ends_with('/')) {
        EXPECT_EQ(Entries(name), std::vector<std::string>{}) << name;  // nothing went into a directory
      }
    }
    // A save of ../ACME would leave its file one level up, where Entries() of the row's directory
    // does not look.
    EXPECT_FALSE(std::filesystem::exists("../ACME.KV"));
  }
}

TEST_F(DataFileTest, SymbolicLinkIsFollowedAndTheFileItLeadsToReplaced) {
  ASSERT_EQ(::mkdir("data", 0755), 0);
  WriteBytes("data/REAL.KV", Encoded({First}));
  ASSERT_EQ(::chmod("data/REAL.KV", 0640), 0);
  ASSERT_EQ(::symlink("data/REAL.KV", "ACME.KV"), 0);

  company = Second;
  // A rename onto ACME.KV would put a file in place of the link itself. The link has to be
  // resolved first and the new file renamed over data/REAL.KV.
  ASSERT_EQ(SaveCompanyFile("ACME", company).Error.Kind, Failure::None);
  struct stat link {};
  // lstat looks at the link, where stat would follow it to the file.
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
  // With 027 a new file asked for as 0666 becomes 0640. The same mask would take the last 4 from
  // 0604, so KEPT.KV shows its old bits only if they are set explicitly.
  const mode_t oldMask = ::umask(027);
  company = Second;
  const Failure replaced = SaveCompanyFile("KEPT", company).Error.Kind;
  const Failure created = SaveCompanyFile("NEW", company).Error.Kind;
  ::umask(oldMask);

  EXPECT_EQ(replaced, Failure::None);
  EXPECT_EQ(PermissionBits("KEPT.KV"), 0604u);
  EXPECT_EQ(created, Failure::None);
  EXPECT_EQ(PermissionBits("NEW.KV"), 0640u);
}

// Each level's name is long, so that few levels make a path longer than any
// absolute path may be; the levels are made and removed one relative step at a time.
class DeepDirectory {
 public:
  explicit DeepDirectory(int levels) {
    // A level is counted only after both calls succeed. A constructor cannot return an error, so
    // it stops early and the test compares Levels() with what it asked for.
    for (; levels_ < levels; ++levels_)
      if (::mkdir(Level, 0755) != 0 || ::chdir(Level) != 0) return;
  }
  // Expects the current directory to be the deepest level, where the constructor left it. It
  // empties that one, then steps up and removes each level by its relative name; the levels above
  // must hold nothing else by then.
  ~DeepDirectory() {
    std::error_code ignored;
    for (const std::string& name : Entries()) std::filesystem::remove_all(name, ignored);  // relative paths only
    for (; levels_ > 0; --levels_)
      if (::chdir("..") != 0 || ::rmdir(Level) != 0) return;
  }
  // A copy would climb and remove the same levels a second time.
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
  // Each level adds a name of 200 characters and a slash: 25 * 201 = 5025, more than Linux's
  // PATH_MAX of 4096 even without the start of the path.
  ASSERT_GT(std::string(dir.Path()).size() + 25 * 201, std::size_t(PATH_MAX));
  // A link whose target goes down ten more levels and back up again: 4000
  // characters, which no absolute path can add to where we are.
  std::string longTarget;
  DeepDirectory below(10);
  ASSERT_EQ(below.Levels(), 10);
  WriteBytes("REAL.KV", Encoded({First}));
  ASSERT_EQ(::chmod("REAL.KV", 0640), 0);
  // Each step goes up one level and adds one level to the target, so the loop ends in the
  // directory where LINK.KV is made, with a target relative to it.
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(::chdir(".."), 0);
    longTarget += std::string(DeepDirectory::Level) + "/";
  }
  longTarget += "REAL.KV";
  ASSERT_EQ(::symlink(longTarget.c_str(), "LINK.KV"), 0);

  company = First;
  EXPECT_EQ(SaveCompanyFile("ACME", company).Error.Kind, Failure::None);  // a new file
  company = Second;
  EXPECT_EQ(SaveCompanyFile("ACME", company).Error.Kind, Failure::None);  // replacing it
  EXPECT_EQ(SaveCompanyFile("LINK", company).Error.Kind, Failure::None);  // replacing what the link leads to
  EXPECT_EQ(ReadBytes("ACME.KV"), Encoded({Second}));
  EXPECT_EQ(ReadBytes(longTarget), Encoded({Second}));
  EXPECT_EQ(PermissionBits(longTarget), 0640u);
  struct stat link {};
  ASSERT_EQ(::lstat("LINK.KV", &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  company = {};
  EXPECT_EQ(ReadCurrentPeriodInto("LINK", company), Failure::None);
  EXPECT_EQ(company, Second);
  // The 8 characters cut off are /REAL.KV. Being declared later, below is destroyed before deep,
  // and it climbs its ten levels back to where deep's own climb starts.
  ASSERT_EQ(::chdir(longTarget.substr(0, longTarget.size() - 8).c_str()), 0);  // where the link leads, for below's end
}

TEST_F(DataFileTest, ReplacedFileKeepsItsOwnerAndGroup) {
  // As root the file is another user's, as it is when root saves over a user's
  // file; otherwise the user's own, which must stay so just the same.
  const bool root = ::geteuid() == 0;
  // Giving a file to another user takes privilege. Without root the ids are the process's own, so
  // the chown changes nothing and is allowed.
  const uid_t owner = root ? 65534 : ::geteuid();
  const gid_t group = root ? 65534 : ::getegid();
  WriteBytes("ACME.KV", Encoded({First}));
  ASSERT_EQ(::chown("ACME.KV", owner, group), 0);
  ASSERT_EQ(::chmod("ACME.KV", 0640), 0);
  // A file newly made by root belongs to root, so the old owner and group survive the replacement
  // only if the save sets them.
  company = Second;
  ASSERT_EQ(SaveCompanyFile("ACME", company).Error.Kind, Failure::None);
  struct stat info {};
  ASSERT_EQ(::stat("ACME.KV", &info), 0);
  EXPECT_EQ(info.st_uid, owner);
  EXPECT_EQ(info.st_gid, group);
  // The mask drops the file type from st_mode and keeps the set-id and sticky bits besides the
  // permissions.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadBytes("ACME.KV"), Encoded({Second}));
}
