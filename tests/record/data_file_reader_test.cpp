/*
 * Tests reading company files from disk, from the arithmetic that finds the last record to the
 * reader that matches names in any letter case. The tests write files in the fixture's fresh
 * directory, read them through DataFileReader or the single-file functions, and compare the
 * periods or the Problem returned. Where cost or failure matters, ScopedFileOps puts a FileOps of
 * the test's own in place after the files are written, so that calls are counted or made to fail.
 * The name tests need a file system that tells letter cases apart, since ACME.KV and acme.kv must
 * exist side by side.
 */
#include "record/data_file_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "data_file_fixture.h"
#include "platform/file_ops.h"
#include "record/company_file.h"
#include "record/data_file_list.h"
#include "support/counting_file_ops.h"
#include "support/failing_file_ops.h"
#include "support/file_bytes.h"

TEST(LastRecordOffsetTest, LastWholeRecordIsReadAndOtherLengthsAreDamaged) {
  struct Case {
    const char* name;
    std::uint64_t length;
    Failure error;
    std::optional<std::uint64_t> want;
    // Text expected in Error.What; it stays empty for lengths that are accepted.
    const char* damage = "";
  };
  const Case cases[] = {
      {"empty: no record", 0, Failure::None, std::nullopt},
      {"one record", 137, Failure::None, 0},
      {"two records: the second", 274, Failure::None, 137},
      {"a byte short", 136, Failure::BadData, std::nullopt, "136 bytes: 0 whole periods and 136 bytes more"},
      {"140 bytes", 140, Failure::BadData, std::nullopt, "140 bytes: 1 whole period and 3 bytes more"},
      {"a single byte", 1, Failure::BadData, std::nullopt, "1 byte: 0 whole periods and 1 byte more"},
      {"500 periods and a byte", 68501, Failure::BadData, std::nullopt,
       "68501 bytes: 500 whole periods and 1 byte more"},
      {"twenty gigabytes of records", 137ull * 156'000'000, Failure::None, 137ull * 155'999'999},
      {"and a byte more", 137ull * 156'000'000 + 1, Failure::BadData, std::nullopt,
       "21372000001 bytes: 156000000 whole periods and 1 byte more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // When 137 divides the length, the offset is the length less one record: 274 gives 137. For
    // 68501 the quotient is 500 and the remainder 1, so it is damaged, while 0 yields neither an
    // offset nor an error. The large rows pass 2^32, which 32-bit arithmetic would get wrong.
    const Result<std::optional<std::uint64_t>> got = LastRecordOffset(c.length);
    EXPECT_EQ(got.Error.Kind, c.error);
    EXPECT_EQ(got.Error.What, c.damage);
    EXPECT_EQ(got.Value, c.want);
  }
}

TEST_F(DataFileTest, HugeFileCostsOneReadOfItsLastRecord) {
  // Sparse: twenty gigabytes on disk cost nothing, and reading them whole would cost seconds and memory.
  constexpr off_t records = 156'000'000;
  WriteBytes("BIG.KV", {});
  ASSERT_EQ(::truncate("BIG.KV", records * off_t(RecordSize)), 0);
  {
    // Opening for both input and output keeps the length just set; output alone would cut the file
    // to nothing. The scope closes the stream, so the record has reached the file before it is
    // read.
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
      // Adds one for a ReadAt and nothing for other calls; the 0 returned lets each call go ahead.
      reads += call == FileCall::ReadAt;
      return 0;
    }
  } counting;
  ScopedFileOps installed(counting);
  // Starts from a different company, so equality with First shows that the read filled it.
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
  // With no extension typed, ACME.KV is preferred to acme.kv, so acme gives upper; acme.kv in full
  // exists as typed and gives lower. The name returned is the one on disk, without its directory.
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
    // Stops before back() would be called on an empty vector.
    ASSERT_EQ(read.Value.Periods.size(), 1u);
    EXPECT_EQ(read.Value.Periods.back().CompanyName.View(), c.company);
  }

  const Result<DataFileRead> two = reader.Read("TWO.KV", PeriodsRead::All);
  ASSERT_TRUE(two.Ok());
  EXPECT_EQ(two.Value.Periods, (std::vector<CompanyRecord>{First, Second}));
  EXPECT_EQ(two.Value.PeriodCount, 2u);
  // An empty file is a success with no periods here, unlike in ReadCompanyFile, which reports that
  // it holds no period.
  const Result<DataFileRead> empty = reader.Read("empty", PeriodsRead::All);
  ASSERT_TRUE(empty.Ok());
  EXPECT_TRUE(empty.Value.Periods.empty());
}

// A damaged file's whole periods, read from its start, can be saved
// elsewhere; every other read of it is refused as before.
TEST_F(DataFileTest, WholePeriodsOfADamagedFileAreReadOnlyWhenAskedFor) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<CompanyRecord> periods;
    std::string damage;
  };
  // 2 * 137 + 1 = 275 bytes: two periods that can be read and one byte that belongs to neither.
  Bytes stray = Encoded({First, Second});
  stray.push_back(0);
  const Case cases[] = {
      {"a stray byte after two periods", stray, {First, Second}, "275 bytes: 2 whole periods and 1 byte more"},
      {"less than one period", Bytes(5, 1), {}, "5 bytes: 0 whole periods and 5 bytes more"},
      {"a whole file", Encoded({First}), {First}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes("ACME.KV", c.bytes);
    DataFileReader reader;
    const Result<DataFileRead> read = reader.Read("ACME.KV", PeriodsRead::AllOfDamaged);
    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(read.Value.Periods, c.periods);
    EXPECT_EQ(read.Value.PeriodCount, c.periods.size());
    EXPECT_EQ(read.Value.Damage, c.damage);
    // The same reader must still refuse the damaged file when asked for All, so having once read
    // it leniently does not stick.
    EXPECT_EQ(reader.Read("ACME.KV", PeriodsRead::All).Error.Kind, c.damage.empty() ? Failure::None : Failure::BadData);
  }
}

// A failed read names the file as the FILE's directory and the name found
// give it, and says what is wrong with it.
TEST_F(DataFileTest, FailedReadNamesTheFileAndWhatIsWrongWithIt) {
  ASSERT_EQ(::mkdir("data", 0755), 0);
  WriteBytes("SHORT.KV", Bytes(3, 0));
  WriteBytes("data/Odd.kv", Bytes(140, 0));
  WriteBytes("ACME.KV", Encoded({First}));
  WriteBytes("EMPTY.KV", {});
  struct Case {
    std::string file;
    Problem problem;
    std::optional<FileStep> failing = std::nullopt;
  };
  const Case cases[] = {
      {"short.kv", {Failure::BadData, "SHORT.KV", "3 bytes: 0 whole periods and 3 bytes more"}},
      {"data/odd", {Failure::BadData, "data/Odd.kv", "140 bytes: 1 whole period and 3 bytes more"}},
      {"nosuch", {Failure::NotFound, "nosuch"}},
      {"data/nosuch.kv", {Failure::NotFound, "data/nosuch.kv"}},
      {"nodir/acme", {Failure::NotFound, "nodir/acme"}},
      {"acme", {Failure::BadData, "ACME.KV", "cannot be read", EIO}, FileStep::Read},
      {"acme", {Failure::BadData, "ACME.KV", "cannot be read", EIO}, FileStep::Stat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Built for every row, but installed only when the row names a failing step; Open is a mere
    // filler for the others.
    FailingFileOps failing(c.failing.value_or(FileStep::Open));
    FileOps posix;
    ScopedFileOps installed(c.failing ? static_cast<FileOps&>(failing) : posix);
    EXPECT_EQ(DataFileReader().Read(c.file, PeriodsRead::All).Error, c.problem);
  }
  // The failing calls went out of scope with the loop. A file not found is named here by the
  // upper-case name looked for, NONE.KV, where the reader above gives back nosuch as typed.
  EXPECT_EQ(ReadCompanyFile(".", "empty").Error, (Problem{Failure::BadData, "EMPTY.KV", "holds no period"}));
  EXPECT_EQ(ReadCompanyFile(".", "none").Error, (Problem{Failure::NotFound, "NONE.KV"}));
}

// A report of thousands of files pays per file only what reading it needs:
// the directory is opened once, not once a file.
TEST_F(DataFileTest, ReaderCostsOneOpenOneStatOneReadAndOneCloseAFile) {
  constexpr int Count = 50;
  for (int i = 0; i < Count; ++i) WriteBytes("F" + std::to_string(i) + ".KV", Encoded({First}));
  CountingFileOps counting;
  ScopedFileOps installed(counting);
  {
    // The inner scope ends the reader's life before the counts are checked; its directory is
    // closed then, which makes 50 + 1 closes.
    DataFileReader reader;
    for (int i = 0; i < Count; ++i) {
      // Even files are asked for by their full name, odd ones as f1 for F1.KV; both are hits at
      // the first open, so no listing is needed.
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
  EXPECT_EQ(counting.Calls["ListDirectory"], 0);  // every name was found as it stands
}

// Names found only in another letter case cost one listing of the directory
// for all of them, and each one more open: its name as asked for.
TEST_F(DataFileTest, ReaderListsADirectoryOnceHoweverManyNamesItMatches) {
  constexpr int Count = 50;
  for (int i = 0; i < Count; ++i) WriteBytes("f" + std::to_string(i) + ".kv", Encoded({First}));
  CountingFileOps counting;
  ScopedFileOps installed(counting);
  {
    DataFileReader reader;
    for (int i = 0; i < Count; ++i) {
      const Result<DataFileRead> read = reader.Read("F" + std::to_string(i), PeriodsRead::Current);
      ASSERT_TRUE(read.Ok()) << i;
      EXPECT_EQ(read.Value.Name, "f" + std::to_string(i) + ".kv");
    }
  }
  EXPECT_EQ(counting.Calls["OpenDirectory"], 1);
  EXPECT_EQ(counting.Calls["ListDirectory"], 1);
  // F0 first tries F0.KV, which does not exist, then f0.kv from the listing: 2 opens a file, 100
  // in all. The failed open leaves nothing to stat, hence 50 stats.
  EXPECT_EQ(counting.Calls["OpenForReading"], 2 * Count);
  EXPECT_EQ(counting.Calls["StatOpen"], Count);
}

TEST_F(DataFileTest, DataFileNamesAreWhatFileDirectoryListsInNameOrder) {
  for (const char* name :
       {"b.kv", "A.KV", "a.kv", "C.Kv", "_X.KV", "Z9.kv", "LONGNAME9.KV", ".HID.KV", "NOTES.TXT", "K.KV.BAK", ".KV"})
    WriteBytes(name, Encoded({First}));
  ASSERT_EQ(::mkdir("DIR.KV", 0755), 0);
  ASSERT_EQ(::symlink("b.kv", "LINK.KV"), 0);
  ASSERT_EQ(::symlink("nosuch", "DANGLE.KV"), 0);
  // LINK.KV is kept because it leads to a regular file, which DANGLE.KV and DIR.KV do not offer.
  // LONGNAME9.KV, with nine characters before its point, is left out here although the reader
  // finds it by name. Names that begin with a point are left out too.
  const Result<std::vector<std::string>> names = DataFileNames(".");
  ASSERT_TRUE(names.Ok());
  // Letters compare as upper case, as File Directory has them, so '_' comes
  // after them; names equal but for case go by their bytes, upper case first.
  EXPECT_EQ(names.Value, (std::vector<std::string>{"A.KV", "a.kv", "b.kv", "C.Kv", "LINK.KV", "Z9.kv", "_X.KV"}));
  EXPECT_EQ(DataFileNames("nosuch").Error, (Problem{Failure::NotFound, "nosuch", "", ENOENT}));
}
