#include "imports/rows_by_file.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "imports/record_import.h"
#include "problem_lines.h"
#include "record/periods.h"

// A file's rows are its periods in input order. Rows that are added by the
// save rule may not give one file's period twice, as one would be lost
// without a word; other files, and dates of other days, are no repeat.
TEST(RowsByFileTest, RowsGoToTheirFilesAsPeriodsAndNeverRepeatOneThatIsAdded) {
  CheckedRows checked = ReadImport("in",
                                   "file,date\n"
                                   "ACME,12/31/23\n"
                                   "ACME,12/31/22\n"
                                   "B,12/31/23\n"
                                   "acme.kv,12/31/23\n"
                                   "ACME.KV,12/31/2023\n"
                                   "ACME,FY23\n"
                                   "ACME, FY23 \n");
  ASSERT_TRUE(checked.Ok()) << Lines(checked);
  std::vector<std::string> fileOfRow;
  for (const ImportedRow& row : checked.Rows) fileOfRow.push_back(row.Name);
  const std::vector<ImportedFile> files = GroupRowsByFile("in", fileOfRow, /*adding=*/false, checked);
  EXPECT_EQ(Lines(checked), "");
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].Name, "ACME.KV");
  EXPECT_EQ(files[0].Rows, (std::vector<std::size_t>{0, 1, 4, 5, 6}));
  EXPECT_EQ(files[1].Name, "B.KV");
  EXPECT_EQ(files[2].Name, "acme.kv");
  EXPECT_EQ(files[2].Rows, std::vector<std::size_t>{3});

  (void)GroupRowsByFile("in", fileOfRow, /*adding=*/true, checked);
  EXPECT_EQ(Lines(checked),
            "in:6: date: \"12/31/2023\" is the period of line 2 again, for the same file\n"
            "in:8: date: \" FY23 \" is the period of line 7 again, for the same file\n");
}

TEST(RowsByFileTest, AFileTakesNoMoreRowsThanItHoldsPeriods) {
  std::string csv = "file\n";
  for (std::size_t i = 0; i <= MaxPeriods; ++i) csv += "A\n";
  CheckedRows checked = ReadImport("in", csv);
  ASSERT_TRUE(checked.Ok());
  const std::vector<std::string> fileOfRow(checked.Rows.size(), "A.KV");
  (void)GroupRowsByFile("in", std::span(fileOfRow).first(MaxPeriods), false, checked);
  EXPECT_EQ(Lines(checked), "");
  (void)GroupRowsByFile("in", fileOfRow, false, checked);
  EXPECT_EQ(Lines(checked), "in:1002: file: A.KV has more than 1000 rows, the most periods a data file holds\n");
}

// In JSON too the repeat is told with its date as the input writes it, and
// the line where the first row of that period begins.
TEST(RowsByFileTest, ARepeatedPeriodInJsonIsToldAsWrittenWithTheLineOfTheFirst) {
  CheckedRows checked = ReadImport("in.json",
                                   "[\n"
                                   "  {\n"
                                   "    \"file\": \"A\",\n"
                                   "    \"date\": \"1/1/90\"\n"
                                   "  },\n"
                                   "  {\"file\": \"A\", \"date\": \"1990-01-01\"}\n"
                                   "]\n");
  ASSERT_TRUE(checked.Ok()) << Lines(checked);
  std::vector<std::string> fileOfRow;
  for (const ImportedRow& row : checked.Rows) fileOfRow.push_back(row.Name);
  (void)GroupRowsByFile("in.json", fileOfRow, /*adding=*/true, checked);
  EXPECT_EQ(Lines(checked), "in.json:6: date: \"1990-01-01\" is the period of line 2 again, for the same file\n");
}
