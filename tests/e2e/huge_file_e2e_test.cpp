// A data file of twenty gigabytes (sparse, so it costs nothing on disk) read by
// the real program under a bound on its memory: Retrieve File and --report
// read only its last record, and the files after it are still reported.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

#include "record/company_record.h"
#include "screen_expect.h"
#include "support/sanitizers.h"
#include "tmux_session.h"

namespace {

constexpr off_t Records = 156'000'000;  // 21.4 GB
constexpr const char* ReportFooter = "F7 To Return To Main Menu";

// Put before the program and its arguments: 64 MiB, which reading the file
// whole would pass after its first few hundred thousand records.
// AddressSanitizer reserves terabytes of address space at start, so under it
// the bound is on its largest allocation instead of on the address space.
std::string WithBoundedMemory() {
  if (UnderAddressSanitizer) return "env ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}max_allocation_size_mb=64\" ";
  return "sh -c 'ulimit -v 65536 && exec \"$0\" \"$@\"' ";
}

CompanyRecord Company(std::string_view name) {
  CompanyRecord record;
  record.CompanyName = name;
  record.StockPrice = 10;
  record.PreferredStockObligation = 1;
  return record;
}

// length bytes, holes but for the record at offset.
::testing::AssertionResult WriteSparse(const std::string& path, off_t length, off_t offset,
                                       const CompanyRecord& record) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const RecordBytes bytes = EncodeRecord(record);
  const bool ok = fd >= 0 && ::ftruncate(fd, length) == 0 &&
                  ::pwrite(fd, bytes.data(), bytes.size(), offset) == ssize_t(bytes.size());
  if (fd >= 0) ::close(fd);
  if (!ok) return ::testing::AssertionFailure() << "cannot make " << path;
  return ::testing::AssertionSuccess();
}

struct HugeFiles {
  ::testing::AssertionResult Make(const std::string& dir) {
    const off_t huge = Records * off_t(RecordSize);
    if (auto ok = WriteSparse(dir + "/BIG.KV", huge, huge - off_t(RecordSize), Company("Huge Co")); !ok) return ok;
    if (auto ok = WriteSparse(dir + "/ODD.KV", huge + 1, 0, Company("Odd Co")); !ok) return ok;
    return WriteSparse(dir + "/GOOD.KV", off_t(RecordSize), 0, Company("Good Co"));
  }
};

// From the main menu with its bar on Retrieve File, and back there.
::testing::AssertionResult ShowsReportOf(TmuxSession& session, const std::string& baseName,
                                         const std::string& company) {
  if (auto ok = session.WaitUntil([](const PaneScreen& s) { return ShowsMenuBarOn(s, 2); }, "the bar on Retrieve File");
      !ok)
    return ok;
  if (auto ok = session.SendKeys({"Enter"}); !ok) return ok;
  if (auto ok = session.WaitForText("Enter File Name"); !ok) return ok;
  if (auto ok = session.SendText(baseName); !ok) return ok;
  if (auto ok = session.SendKeys({"Enter"}); !ok) return ok;
  if (auto ok = session.WaitUntil([&](const PaneScreen& s) { return s.Contains(ReportFooter) && s.Contains(company); },
                                  "the report of " + company, std::chrono::milliseconds(3000));
      !ok)
    return ok;
  if (auto ok = session.SendKeys({"F7"}); !ok) return ok;
  return session.WaitUntil([](const PaneScreen& s) { return ShowsMenuBarOn(s, 2); }, "the main menu again");
}

}  // namespace

TEST(HugeFileE2ETest, RetrieveFileReadsTheLastRecordOfTwentyGigabytesInBoundedMemory) {
  TmuxSession session;
  ASSERT_TRUE(HugeFiles().Make(session.WorkDir()));
  PaneScreen mainScreen;
  ASSERT_TRUE(StartAtMainMenu(session, mainScreen, WithBoundedMemory()));
  ASSERT_TRUE(session.SendKeys({"Down"}));
  ASSERT_TRUE(ShowsReportOf(session, "big", "Huge Co"));
  ASSERT_TRUE(ShowsReportOf(session, "good", "Good Co"));
  ASSERT_TRUE(session.SendKeys({"q"}));
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitCode(), 0);
  EXPECT_EQ(session.Stderr(), "");
}

TEST(HugeFileE2ETest, ReportOfTwentyGigabytesTakesBoundedMemoryAndTimeAndGoesOnToTheNextFile) {
  TmuxSession session;
  ASSERT_TRUE(HugeFiles().Make(session.WorkDir()));
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(session.Run(WithBoundedMemory() + ShellQuote(KESTROVA_BINARY) + " --report BIG ODD GOOD >report.txt"));
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));  // reading it all takes far longer
  EXPECT_EQ(session.ExitCode(), 1);                                                // for ODD
  EXPECT_EQ(session.Stderr(), "kestrova: ODD: damaged\n");
  std::ifstream in(session.WorkDir() + "/report.txt");
  const std::string report(std::istreambuf_iterator<char>(in), {});
  const std::size_t huge = report.find("Huge Co"), good = report.find("Good Co");
  EXPECT_NE(huge, std::string::npos) << report;
  EXPECT_NE(good, std::string::npos) << report;
  EXPECT_LT(huge, good);
  EXPECT_EQ(report.find("Odd Co"), std::string::npos);
}
