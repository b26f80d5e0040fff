// Saves of one file that meet: another save waits for the lock of the
// directory, and a program that writes without it is found just before the
// rename, so that the file is read and merged again. No period is lost, and
// no save says it kept one the file does not hold.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_ops.h"
#include "record/batch_save.h"
#include "record/company_file.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

CompanyRecord Dated(std::string_view name, std::string_view date) {
  CompanyRecord record;
  record.CompanyName = name;
  record.DataDate = date;
  record.StockPrice = 12.5;
  record.PreferredStockObligation = 1;
  return record;
}

const CompanyRecord Year87 = Dated("Acme Anvils", "12/31/87");
const CompanyRecord Year88 = Dated("Made Meanwhile", "12/31/88");
const CompanyRecord Year89 = Dated("Acme Anvils", "12/31/89");

// A program that writes the data file without taking the lock, as often as
// told: after this save read its periods (as it makes its temporary file),
// or just before it renames a file into place.
struct WriterMeanwhile : FileOps {
  std::string beforeRenameOf;  // empty: once the temporary file is made
  int times = 1;
  std::function<void()> write;  // what it does to the file
  int wrote = 0;
  int CreateExclusive(int dir, const std::string& name, mode_t mode) override {
    const int fd = FileOps::CreateExclusive(dir, name, mode);
    if (beforeRenameOf.empty()) Meddle();
    return fd;
  }
  int Rename(int dir, const std::string& from, const std::string& to) override {
    if (to == beforeRenameOf) Meddle();
    return FileOps::Rename(dir, from, to);
  }
  int RenameNoReplace(int dir, const std::string& from, const std::string& to) override {
    if (to == beforeRenameOf) Meddle();
    return FileOps::RenameNoReplace(dir, from, to);
  }
  void Meddle() {
    if (wrote == times) return;
    ++wrote;
    write();
  }
};

// Writes the file over where it stands, its inode kept, as an editor may.
void WriteInPlace(const std::string& name, const Bytes& bytes) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  ::close(fd);
}

// Puts a new file in its place by a rename, as another program's safe save does.
void ReplaceByRename(const std::string& name, const Bytes& bytes) {
  WriteBytes("other.tmp", bytes);
  ASSERT_EQ(::rename("other.tmp", name.c_str()), 0);
}

}  // namespace

TEST(MeetingSavesTest, AddThatMeetsAChangedFileMergesWithWhatItHoldsThen) {
  struct Case {
    const char* name;
    Bytes before;  // empty: no file
    std::string beforeRenameOf;
    std::function<void()> write;
    int times;
    std::vector<std::string> requests;  // the base names, each adding Year89
    Problem problem;
    std::vector<std::string> saved;
    Bytes after;  // of A.KV
    int tries;    // the renames the writer came before
  };
  const Case cases[] = {
      {"a file made meanwhile, which a new file never replaces",
       {},
       "A.KV",
       [] { WriteBytes("A.KV", Encoded({Year88})); },
       1,
       {"A"},
       {},
       {"A.KV replaced"},
       Encoded({Year88, Year89}),
       1},
      {"a file written over in place",
       Encoded({Year87}),
       "",
       [] {
         WriteInPlace("A.KV", Encoded({Year87, Year88}));
       },
       1,
       {"A"},
       {},
       {"A.KV replaced"},
       Encoded({Year87, Year88, Year89}),
       1},
      {"a file replaced by another",
       Encoded({Year87}),
       "",
       [] { ReplaceByRename("A.KV", Encoded({Year88})); },
       1,
       {"A"},
       {},
       {"A.KV replaced"},
       Encoded({Year88, Year89}),
       1},
      {"a file that changes at every try: the save gives up and says so",
       Encoded({Year87}),
       "",
       [] {
         WriteInPlace("A.KV", Encoded({Year87, Year88}));
       },
       100,
       {"A"},
       {.Kind = Failure::NotSaved, .Where = "A.KV", .What = "was changed by another program while it was saved"},
       {},
       Encoded({Year87, Year88}),
       MaxSaveTries},
      {"once an earlier file is in place, the batch cannot start over",
       Encoded({Year87}),
       "B.KV",
       [] { ReplaceByRename("A.KV", Encoded({Year88})); },
       1,
       {"B", "A"},
       {.Kind = Failure::NotSaved, .Where = "A.KV", .What = "was changed by another program while it was saved"},
       {"B.KV replaced"},
       Encoded({Year88}),
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (!c.before.empty()) WriteBytes("A.KV", c.before);
    WriteBytes("B.KV", Encoded({Year87}));
    std::vector<SaveRequest> requests;
    for (const std::string& base : c.requests) requests.push_back({.BaseName = base, .Periods = {Year89}});
    WriterMeanwhile writer;
    writer.beforeRenameOf = c.beforeRenameOf;
    writer.times = c.times;
    writer.write = c.write;
    ScopedFileOps installed(writer);
    const BatchSave saved = SaveCompanyFiles(".", requests);
    EXPECT_EQ(saved.Error, c.problem);
    EXPECT_EQ(SavedNames(saved), c.saved);
    EXPECT_EQ(ReadBytes("A.KV"), c.after);
    EXPECT_EQ(writer.wrote, c.tries);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"A.KV", "B.KV"}));  // no temporary file left
  }
}

// The lock of the directory is held by another save: this one waits for it
// and then reads the periods that save left, or ends at once when stopped.
TEST(MeetingSavesTest, SaveWaitsForTheLockOfAnotherSaveOrItsStop) {
  TempDir dir;
  WriteBytes("A.KV", Encoded({Year87}));
  const int other = ::open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);

  const volatile std::sig_atomic_t stop = SIGINT;
  const SaveRequest request{.BaseName = "A", .Periods = {Year89}};
  const BatchSave stopped = SaveCompanyFiles(".", std::span(&request, 1), &stop);
  EXPECT_EQ(stopped.FailedStep, SaveStep::Interrupted);
  EXPECT_EQ(ReadBytes("A.KV"), Encoded({Year87}));

  // The other save puts its period in place and ends, a moment after this one began to wait.
  std::atomic<bool> released = false;
  std::thread otherSave([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    WriteBytes("other.tmp", Encoded({Year87, Year88}));
    ::rename("other.tmp", "A.KV");
    released = true;
    ::close(other);
  });
  const auto began = std::chrono::steady_clock::now();
  const BatchSave saved = SaveCompanyFiles(".", std::span(&request, 1));
  otherSave.join();
  EXPECT_TRUE(saved.Ok()) << saved.Error.What;
  EXPECT_TRUE(released);
  EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(200));
  EXPECT_EQ(ReadBytes("A.KV"), Encoded({Year87, Year88, Year89}));
}

// A directory that takes no lock (a file system without them) is saved into
// all the same: the check before the rename still finds a change.
TEST(MeetingSavesTest, DirectoryThatTakesNoLockIsSavedIntoAllTheSame) {
  struct NoLocks : FileOps {
    int LockWhole(int) override {
      errno = ENOLCK;
      return -1;
    }
  } noLocks;
  TempDir dir;
  WriteBytes("A.KV", Encoded({Year87}));
  ScopedFileOps installed(noLocks);
  const SaveRequest request{.BaseName = "A", .Periods = {Year89}};
  EXPECT_TRUE(SaveCompanyFiles(".", std::span(&request, 1)).Ok());
  EXPECT_EQ(ReadBytes("A.KV"), Encoded({Year87, Year89}));
}
