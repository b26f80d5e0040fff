#include "imports/import_batch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "imports/record_import.h"
#include "platform/file_ops.h"
#include "problem_lines.h"
#include "support/failing_file_ops.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

// Each way an import's batch ends, with what it leaves in the directory:
// nothing at all unless it got as far as putting files in place.
TEST(ImportBatchTest, EndsInOneOfFourWaysAndWritesOnlyWhenNothingStopsIt) {
  CompanyRecord earlier;
  earlier.DataDate = "12/31/22";
  struct Case {
    const char* name;
    std::string input;
    SaveMode mode;
    bool stopped;                     // the stop was set before the batch
    std::optional<FileStep> failing;  // from its second call
    BatchEnd ended;
    std::string problems;  // of the rows and their files, one a line
    std::string failure;   // what the save says of the file that failed
    std::vector<std::string> saved;
    std::vector<std::string> entries;  // of the directory afterwards
  };
  const std::string good = "file,date\nA,12/31/23\nB,12/31/23\nOLD,12/31/23\n";
  const Case cases[] = {
      {"saved",
       good,
       SaveMode::Add,
       false,
       {},
       BatchEnd::Saved,
       "",
       "",
       {"A.KV", "B.KV", "OLD.KV"},
       {"A.KV", "B.KV", "OLD.KV"}},
      // The cells' problems and the files' are told together.
      {"refused",
       "file,date,total_assets\nA,12/31/23,x\nOLD,12/31/23,1\n",
       SaveMode::New,
       false,
       {},
       BatchEnd::Refused,
       "in:2: total_assets: \"x\" is not a number\n"
       "in:3: file: OLD.KV exists (--replace replaces it, --add adds to its periods)\n",
       "",
       {},
       {"OLD.KV"}},
      {"a period twice",
       "file,date\nA,12/31/23\nA,12/31/2023\n",
       SaveMode::Add,
       false,
       {},
       BatchEnd::Refused,
       "in:3: date: \"12/31/2023\" is the period of line 2 again, for the same file\n",
       "",
       {},
       {"OLD.KV"}},
      // However wrong the rows, a stop comes first, and nothing is written.
      {"interrupted",
       "file,total_assets\nA,x\n",
       SaveMode::Add,
       true,
       {},
       BatchEnd::Interrupted,
       "in:2: total_assets: \"x\" is not a number\n",
       "",
       {},
       {"OLD.KV"}},
      {"not saved",
       good,
       SaveMode::Add,
       false,
       FileStep::Rename,
       BatchEnd::NotSaved,
       "",
       "in:3: file: B.KV cannot be put in place",
       {"A.KV"},
       {"A.KV", "OLD.KV"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteBytes("OLD.KV", Encoded({earlier}));
    CheckedRows rows = ReadImport("in", c.input);
    const volatile std::sig_atomic_t stop = c.stopped ? SIGINT : 0;
    std::optional<FailingFileOps> failing;
    if (c.failing) failing.emplace(*c.failing, 2);
    std::optional<ScopedFileOps> installed;
    if (failing) installed.emplace(*failing);
    const ImportBatch batch = ImportRows("in", std::move(rows), c.mode, &stop);
    installed.reset();
    EXPECT_EQ(batch.Ended, c.ended);
    EXPECT_EQ(Lines(batch.Checked), c.problems);
    EXPECT_EQ(Line(batch.Files.Failure), c.failure);
    EXPECT_EQ(batch.Files.Failure.Errno, c.failing ? EIO : 0);
    std::vector<std::string> saved;
    for (const SavedFile& file : batch.Files.Saved) saved.push_back(file.Name);
    EXPECT_EQ(saved, c.saved);
    EXPECT_EQ(Entries(), c.entries);
  }
}

// Added to, a file keeps its own periods and takes the rows' by the save
// rule; the save says which files it replaced and which it made.
TEST(ImportBatchTest, AddsTheRowsToTheFilesByTheSaveRule) {
  TempDir dir;
  CompanyRecord earlier, later;
  earlier.DataDate = "12/31/22";
  later.DataDate = "12/31/24";
  WriteBytes("OLD.KV", Encoded({earlier, later}));
  const ImportBatch batch =
      ImportRows("in", ReadImport("in", "file,date,total_assets\nold,12/31/23,5\nNEW,12/31/23,6\n"), SaveMode::Add);
  ASSERT_EQ(batch.Ended, BatchEnd::Saved);
  ASSERT_EQ(batch.Files.Saved.size(), 2u);
  EXPECT_EQ(batch.Files.Saved[0].Name, "OLD.KV");
  EXPECT_TRUE(batch.Files.Saved[0].Replaced);
  EXPECT_EQ(batch.Files.Saved[1].Name, "NEW.KV");
  EXPECT_FALSE(batch.Files.Saved[1].Replaced);
  CompanyRecord added;
  added.DataDate = "12/31/23";
  added.TotalAssets = 5;
  added.PreferredStockObligation = 1;
  EXPECT_EQ(ReadBytes("OLD.KV"), Encoded({earlier, added, later}));
}
