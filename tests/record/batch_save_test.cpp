/*
 * Checks saving several data files as one batch: what is written, how it is flushed, and what
 * stands on disk and in the answer when a step fails. Where a count or a fault is wanted, a test
 * installs a file-operations object before the save, then compares the BatchSave with the names
 * and bytes found in the directory. Two stages show through the tests. Until the first rename a
 * failure leaves the files as they were; after it, those already renamed stay replaced and are
 * named in the answer.
 */
#include "record/batch_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data_file_fixture.h"
#include "platform/file_ops.h"
#include "record/company_file.h"
#include "support/failing_file_ops.h"
#include "support/file_bytes.h"

namespace {

// Counts the flushes a batch asks for, and can make the file system's fail.
struct CountingFlushes : FileOps {
  bool fileSystemFails = false;
  int files = 0, fileSystems = 0, directories = 0;
  // 0 lets the call go through; EIO, for the file system's flush alone, makes it fail. That flush
  // is counted before the choice, so a failed one counts too.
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
  // A newly made file would hardly get mode 0604, so finding it afterwards shows that the old bits
  // were carried over.
  ASSERT_EQ(::chmod("acme.kv", 0604), 0);
  const SaveRequest requests[] = {
      {.BaseName = "Acme", .Periods = {Second}, .Mode = SaveMode::Replace},
      {.BaseName = "bolt", .Periods = {First}, .Mode = SaveMode::New},
      {.BaseName = "Crane", .Periods = {Second}, .Mode = SaveMode::Replace},
  };
  CountingFlushes counting;
  ScopedFileOps installed(counting);
  const BatchSave saved = SaveCompanyFiles(dir.Path(), requests);
  EXPECT_EQ(saved.Error.Kind, Failure::None);
  // Saved follows the order of the requests, Entries() that of the bytes, where capitals precede
  // small letters: acme.kv is first here and last below.
  EXPECT_EQ(SavedNames(saved), (std::vector<std::string>{"acme.kv replaced", "BOLT.KV created", "CRANE.KV created"}));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"BOLT.KV", "CRANE.KV", "acme.kv"}));
  EXPECT_EQ(ReadBytes("acme.kv"), Encoded({Second}));
  EXPECT_EQ(PermissionBits("acme.kv"), 0604u);
  EXPECT_EQ(ReadBytes("BOLT.KV"), Encoded({First}));
  EXPECT_EQ(ReadBytes("CRANE.KV"), Encoded({Second}));
  // Three files cost one flush of the file system and none of their own, besides one of the
  // directory that holds their names.
  EXPECT_EQ(counting.fileSystems, 1);
  EXPECT_EQ(counting.files, 0);
  EXPECT_EQ(counting.directories, 1);

  // One file alone is flushed by itself, not its whole file system.
  counting = {};
  EXPECT_EQ(SaveCompanyFile("ACME", company).Error.Kind, Failure::None);
  EXPECT_EQ(counting.fileSystems, 0);
  EXPECT_EQ(counting.files, 1);

  // Where the file system's flush fails, each file is flushed by itself.
  counting = {};
  counting.fileSystemFails = true;
  EXPECT_EQ(SaveCompanyFiles(".", requests).Error.Kind, Failure::NotSaved);  // BOLT.KV now exists
  // Without the New request for bolt both remaining requests are Replace, and the batch gets as
  // far as its flushes.
  const SaveRequest again[] = {requests[0], requests[2]};
  counting = {};
  counting.fileSystemFails = true;
  EXPECT_EQ(SaveCompanyFiles(".", again).Error.Kind, Failure::None);
  EXPECT_EQ(counting.fileSystems, 1);
  EXPECT_EQ(counting.files, 2);
}

TEST_F(DataFileTest, BatchThatCannotBeSavedWholeWritesNothing) {
  struct Case {
    const char* name;
    std::vector<SaveRequest> requests;
    std::optional<FileStep> failing = std::nullopt;
    // The call of that step at which failing starts: 2 lets the first request's temporary file
    // through and stops the second's.
    int fromCall = 1;
    std::size_t failedRequest;
    SaveStep step;
    // The file as its name stands, else the base name; the step's words; the call's errno.
    Problem problem;
  };
  // Builds the whole expected Problem. A step refused by a check keeps the errno of 0; one refused
  // by a system call passes that call's own.
  const auto notSaved = [](std::string where, SaveStep step, int error = 0) {
    return Problem{.Kind = Failure::NotSaved, .Where = where, .What = SaveStepText(step), .Errno = error};
  };
  // In the rows that name two files, the first, NEW, could be saved alone. It comes first so that
  // a NEW.KV in the directory would betray a batch that writes as it goes instead of preparing all
  // of it.
  const Case cases[] = {
      {"an existing file that may not be replaced",
       {{"NEW", {Second}, SaveMode::New}, {"acme", {Second}, SaveMode::New}},
       std::nullopt,
       1,
       1,
       SaveStep::Exists,
       notSaved("acme.kv", SaveStep::Exists)},
      {"one file named twice, in two letter cases",
       {{"ACME", {Second}, SaveMode::Replace}, {"Acme", {First}, SaveMode::Replace}},
       std::nullopt,
       1,
       1,
       SaveStep::SameFile,
       notSaved("acme.kv", SaveStep::SameFile)},
      {"a name with '/'",
       {{"NEW", {Second}, SaveMode::Replace}, {"sub/X", {Second}, SaveMode::Replace}},
       std::nullopt,
       1,
       1,
       SaveStep::Name,
       notSaved("sub/X", SaveStep::Name)},
      {"a read-only file",
       {{"NEW", {Second}, SaveMode::Replace}, {"LOCKED", {Second}, SaveMode::Replace}},
       std::nullopt,
       1,
       1,
       SaveStep::ReadOnly,
       notSaved("LOCKED.KV", SaveStep::ReadOnly)},
      {"the second temporary file cannot be created",
       {{"NEW", {Second}, SaveMode::Replace}, {"ACME", {Second}, SaveMode::Replace}},
       FileStep::Create,
       2,
       1,
       SaveStep::Create,
       notSaved("acme.kv", SaveStep::Create, ENOSPC)},
      {"the second one cannot be written",
       {{"NEW", {Second}, SaveMode::Replace}, {"ACME", {Second}, SaveMode::Replace}},
       FileStep::Write,
       2,
       1,
       SaveStep::Write,
       notSaved("acme.kv", SaveStep::Write, EIO)},
      {"closing the second fails",
       {{"NEW", {Second}, SaveMode::Replace}, {"ACME", {Second}, SaveMode::Replace}},
       FileStep::Close,
       2,
       1,
       SaveStep::Write,
       notSaved("acme.kv", SaveStep::Write, EIO)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir rowDir;
    WriteBytes("acme.kv", Encoded({First}));
    WriteBytes("LOCKED.KV", Encoded({First}));
    ASSERT_EQ(::chmod("LOCKED.KV", 0444), 0);
    // Listed before the save: an equal list afterwards rules out both NEW.KV and a leftover
    // temporary file.
    const std::vector<std::string> before = Entries();
    // Open is only a filler when the row has no fault, for then posix is installed. Both objects
    // are declared before installed and so outlive it.
    FailingFileOps failing(c.failing.value_or(FileStep::Open), c.fromCall);
    FileOps posix;
    ScopedFileOps installed(c.failing ? static_cast<FileOps&>(failing) : posix);
    const BatchSave saved = SaveCompanyFiles(".", c.requests);
    EXPECT_EQ(saved.Error, c.problem);
    EXPECT_EQ(saved.FailedRequest, c.failedRequest);
    EXPECT_EQ(saved.FailedStep, c.step);
    EXPECT_TRUE(saved.Saved.empty());
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(ReadBytes("acme.kv"), Encoded({First}));
  }
  // No request failed, the batch as a whole did: the directory is named.
  const SaveRequest one[] = {{.BaseName = "NEW", .Periods = {Second}, .Mode = SaveMode::New}};
  const BatchSave saved = SaveCompanyFiles("nosuch", one);
  EXPECT_EQ(saved.Error, notSaved("nosuch", SaveStep::Directory, ENOENT));
  // An empty optional and not 0, for 0 would blame the first request.
  EXPECT_EQ(saved.FailedRequest, std::nullopt);
}

TEST_F(DataFileTest, BatchWhoseFlushOrRenameFailsSaysWhichFilesWereAlreadyReplaced) {
  // The file system's flush fails, and of the files then flushed one by one the second.
  struct SecondFileFlushFails : FailingFileOps {
    SecondFileFlushFails() : FailingFileOps(FileStep::SyncFile, 2) {}
    // The file system's flush has to fail as well, else the batch would be content with it and
    // flush no file by itself. Other calls go on to FailingFileOps, which stops the second file
    // flush.
    int Fault(FileCall call) override { return call == FileCall::SyncFileSystem ? EIO : FailingFileOps::Fault(call); }
  };
  struct Case {
    const char* name;
    // A maker and not an object, so that each row starts with a fresh one.
    std::function<std::unique_ptr<FileOps>()> ops;
    std::size_t failedRequest;
    SaveStep step;
    std::vector<std::string> saved;
    std::vector<Bytes> after;  // A.KV, B.KV, C.KV
  };
  const Bytes old = Encoded({First}), updated = Encoded({Second});
  // Renames run in the order of the requests once the flushes are done, and are not undone. So a
  // failure at the third leaves A.KV and B.KV updated, C.KV old and failedRequest 2, while a
  // failed flush leaves all three old.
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
    EXPECT_EQ(saved.Error.Kind, Failure::NotSaved);
    EXPECT_EQ(saved.FailedRequest, c.failedRequest);
    EXPECT_EQ(saved.FailedStep, c.step);
    EXPECT_EQ(saved.Error.Errno, EIO);
    // Saved is filled even though Error is set: it tells which files changed in a batch that
    // failed.
    EXPECT_EQ(SavedNames(saved), c.saved);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"A.KV", "B.KV", "C.KV"}));  // no temporary file left
    EXPECT_EQ((std::vector<Bytes>{ReadBytes("A.KV"), ReadBytes("B.KV"), ReadBytes("C.KV")}), c.after);
  }
}

TEST_F(DataFileTest, BatchOfExactNamesKeepsEachFileApartByItsLetterCase) {
  WriteBytes("ACME.KV", Encoded({First}));
  // With ExactName the base name is the whole file name, ending and letter case included. ACME.KV
  // is thus no obstacle to a New acme.kv, and the two requests are not refused as the same file,
  // as ACME and Acme are without it. The test needs a file system that tells letter case apart.
  const SaveRequest requests[] = {
      {.BaseName = "acme.kv", .Periods = {Second}, .Mode = SaveMode::New, .ExactName = true},
      {.BaseName = "ACME.KV", .Periods = {Second}, .Mode = SaveMode::Replace, .ExactName = true},
  };
  const BatchSave saved = SaveCompanyFiles(".", requests);
  ASSERT_EQ(saved.Error.Kind, Failure::None);
  EXPECT_EQ(SavedNames(saved), (std::vector<std::string>{"acme.kv created", "ACME.KV replaced"}));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"ACME.KV", "acme.kv"}));
  EXPECT_EQ(ReadBytes("acme.kv"), Encoded({Second}));
  EXPECT_EQ(ReadBytes("ACME.KV"), Encoded({Second}));
}

namespace {

CompanyRecord Year(std::string_view date, double price, double dividend) {
  CompanyRecord record = Company("Acme Anvils", price);
  record.DataDate = date;
  record.Dividend = dividend;
  return record;
}

// The fields of the list, by their index in RecordFields.
RecordFields FieldsOf(std::initializer_list<std::size_t> fields) {
  RecordFields set;
  for (const std::size_t field : fields) set.set(field);
  return set;
}

const std::size_t PriceField = FigureIndex(&CompanyRecord::StockPrice);
const std::size_t DividendField = FigureIndex(&CompanyRecord::Dividend);

}  // namespace

// A correction takes only what its period gives: a run without a price or a
// dividend leaves the stored ones, and the save says which periods changed.
TEST_F(DataFileTest, AddKeepsEveryFieldAPeriodDoesNotGiveAndNamesThePeriodsItChanged) {
  const Bytes before = Encoded({Year("12/31/21", 10, 1), Year("12/31/22", 20, 2)});
  // Its zeros are not given, so they must not reach the file: of this period only the name counts.
  CompanyRecord renamed = Year("12/31/21", 0, 0);
  renamed.CompanyName = "Acme Anvils Inc";
  // Given runs beside Periods, one set for each at the same index. Period 0 gives the price alone,
  // so 12/31/22 becomes 25 and its stored dividend of 2 stays; period 2 has no stored match and is
  // added.
  const SaveRequest request{
      .BaseName = "ACME",
      .Periods = {Year("12/31/22", 25, 0), Year("12/31/21", 10, 1), Year("12/31/23", 30, 0), renamed},
      .Mode = SaveMode::Add,
      .Given = {FieldsOf({PriceField}), AllFields(), FieldsOf({PriceField}), FieldsOf({NameField})}};
  // A check must tell the same changes as a save and differ only in leaving the file alone, so
  // both run against the same expectations.
  for (const bool checkOnly : {true, false}) {
    SCOPED_TRACE(checkOnly ? "checked" : "saved");
    WriteBytes("ACME.KV", before);
    const BatchSave saved =
        checkOnly ? CheckCompanyFiles(".", std::span(&request, 1)) : SaveCompanyFiles(".", std::span(&request, 1));
    ASSERT_TRUE(saved.Ok()) << saved.Error.What;
    ASSERT_EQ(saved.Saved.size(), 1u);
    struct Told {
      std::size_t period;
      std::string date;
      bool added;
      RecordFields changed;
      bool operator==(const Told&) const = default;
    };
    std::vector<Told> told;
    for (const PeriodChange& change : saved.Saved[0].Changes)
      told.push_back({change.Period, change.Date.Str(), change.Added, change.Changed});
    // The second period gives what the file holds already: no change to tell.
    EXPECT_EQ(told, (std::vector<Told>{{0, "12/31/22", false, FieldsOf({PriceField})},
                                       {2, "12/31/23", true, {}},
                                       {3, "12/31/21", false, FieldsOf({NameField})}}));
    // The record as it was before the correction: price 20, not 25.
    EXPECT_EQ(saved.Saved[0].Changes[0].Stored, Year("12/31/22", 20, 2));
    CompanyRecord kept = Year("12/31/21", 10, 1);
    kept.CompanyName = "Acme Anvils Inc";
    EXPECT_EQ(ReadBytes("ACME.KV"),
              checkOnly ? before : Encoded({kept, Year("12/31/22", 25, 2), Year("12/31/23", 30, 0)}));
    EXPECT_EQ(Entries(), std::vector<std::string>{"ACME.KV"});
  }
  // Into a new file every period is new, and the file says so as a whole.
  const SaveRequest fresh{.BaseName = "NEW", .Periods = {Year("12/31/21", 1, 1)}, .Mode = SaveMode::Add};
  const BatchSave created = SaveCompanyFiles(".", std::span(&fresh, 1));
  ASSERT_EQ(SavedNames(created), std::vector<std::string>{"NEW.KV created"});
  EXPECT_TRUE(created.Saved[0].Changes.empty());
}

// A file whose periods a save would take past the thousand a file holds is
// refused with the batch, before anything is written: it could then not be
// read whole, exported or saved to again.
TEST_F(DataFileTest, BatchWhoseResultWouldHoldMoreThanAThousandPeriodsWritesNothing) {
  // Names the periods Q0, Q1 and so on. These do not read as dates, so new ones go behind the
  // stored ones in the order given.
  const auto periods = [](int from, int count) {
    std::vector<CompanyRecord> years;
    for (int i = from; i < from + count; ++i) years.push_back(Year("Q" + std::to_string(i), i, 0));
    return years;
  };
  const auto bytes = [](const std::vector<CompanyRecord>& records) {
    Bytes all;
    for (const CompanyRecord& record : records) {
      const RecordBytes one = EncodeRecord(record);
      all.insert(all.end(), one.begin(), one.end());
    }
    return all;
  };
  struct Case {
    const char* name;
    int stored;  // periods in the file, from Q0
    SaveMode mode;
    // A name already stored makes a correction and not one more: 1,000 stored are Q0 to Q999, so
    // from 999 brings no new period, while from 1000 does.
    int from, count;  // the periods the request brings
    bool refused;
  };
  const Case cases[] = {
      {"500 and 900 more", 500, SaveMode::Add, 500, 900, true},
      {"1,000 and one more", 1000, SaveMode::Add, 1000, 1, true},
      {"1,000 and a correction of one", 1000, SaveMode::Add, 999, 1, false},
      {"999 and one more", 999, SaveMode::Add, 999, 1, false},
      {"1,001 replacing", 1, SaveMode::Replace, 0, 1001, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir rowDir;
    const Bytes before = bytes(periods(0, c.stored));
    WriteBytes("ACME.KV", before);
    const SaveRequest requests[] = {
        {.BaseName = "OTHER", .Periods = {First}, .Mode = SaveMode::New},
        {.BaseName = "ACME", .Periods = periods(c.from, c.count), .Mode = c.mode},
    };
    const BatchSave saved = SaveCompanyFiles(".", requests);
    if (!c.refused) {
      EXPECT_TRUE(saved.Ok()) << saved.Error.What;
      // The stored names start at Q0 and the added ones overlap or follow them, so the higher end
      // is the count: max(999, 999 + 1) = 1000 periods.
      EXPECT_EQ(ReadBytes("ACME.KV").size(), std::size_t(std::max(c.stored, c.from + c.count)) * RecordSize);
      continue;
    }
    EXPECT_EQ(saved.Error,
              (Problem{.Kind = Failure::NotSaved, .Where = "ACME.KV", .What = "holds more than 1000 periods"}));
    EXPECT_EQ(saved.FailedStep, SaveStep::TooLong);
    // OTHER could have been saved alone, yet it is dropped with the batch.
    EXPECT_EQ(Entries(), std::vector<std::string>{"ACME.KV"});
    EXPECT_EQ(ReadBytes("ACME.KV"), before);
  }
}
