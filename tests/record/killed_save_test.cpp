// A save killed at any moment: the data file is always one whole record, the
// old one or the new one, and what a killed save leaves behind is never
// listed or read, and is gone after a save once it is old enough to be
// nobody's at work.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/dir_search.h"
#include "record/company_file.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

CompanyRecord Company(std::string_view name, double price) {
  CompanyRecord record;
  record.CompanyName = name;
  record.TickerSymbol = "ACM";
  record.StockPrice = price;
  record.PreferredStockObligation = 1;
  return record;
}

std::vector<std::string> Listed() {
  std::vector<std::string> names;
  for (FindFirstFile("*.kv", 32); SearchStatus() == 0; FindNextFile()) names.push_back(FoundName());
  EndSearch();
  return names;
}

std::vector<std::string> Leftovers() {
  std::vector<std::string> names = Entries();
  std::erase(names, "ACME.KV");
  return names;
}

// The seed of a run: KESTROVA_FAULT_SEED repeats one, otherwise each run takes a new one.
std::uint64_t Seed() {
  if (const char* fixed = std::getenv("KESTROVA_FAULT_SEED")) return std::strtoull(fixed, nullptr, 10);
  return std::random_device{}();
}

// A child that saves the two records in turn until it is killed. It tells the
// parent once it is about to start, so that the kill can land in the very
// first save as well as any later one.
class SavingChild {
 public:
  SavingChild(const CompanyRecord& a, const CompanyRecord& b) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      // Never outlive the test, even one that dies before its kill.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      const auto stop = Clock::now() + std::chrono::seconds(5);
      (void)!write(ready[1], "", 1);
      for (unsigned i = 0; Clock::now() < stop; ++i) {
        (void)SaveCompanyFile("ACME", i % 2 == 0 ? b : a);
      }
      _exit(0);
    }
    close(ready[1]);
    pollfd wait{ready[0], POLLIN, 0};
    started_ = pid_ > 0 && poll(&wait, 1, 5000) == 1;
    close(ready[0]);
  }
  ~SavingChild() { Kill(); }
  SavingChild(const SavingChild&) = delete;
  SavingChild& operator=(const SavingChild&) = delete;

  bool Started() const { return started_; }

  // True when the child was still saving, so that the kill came mid-work.
  bool Kill() {
    if (pid_ <= 0) return false;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

 private:
  pid_t pid_ = -1;
  bool started_ = false;
};

}  // namespace

TEST(KilledSaveTest, FileIsAlwaysTheOldOrTheNewRecordAndLeftoversAreNeverSeen) {
  const std::uint64_t seed = Seed();
  SCOPED_TRACE("KESTROVA_FAULT_SEED=" + std::to_string(seed));
  std::mt19937_64 random(seed);
  TempDir dir;
  const CompanyRecord first = Company("Acme Anvils", 12.75), second = Company("Bolt Brothers", 100);
  const Bytes old = Encoded({first}), updated = Encoded({second});
  CompanyRecord company = first;
  ASSERT_EQ(SaveCompanyFile("ACME", company).Error.Kind, Failure::None);

  // A save here costs a few create, write, flush and rename calls; a spread of
  // some saves' time puts the kill at every step of one of them.
  const auto timed = Clock::now();
  for (int i = 0; i < 5; ++i) ASSERT_EQ(SaveCompanyFile("ACME", company).Error.Kind, Failure::None);
  const auto oneSave = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - timed) / 5;
  std::uniform_int_distribution<long> delayUs(0, std::min<long>(4 * oneSave.count() + 200, 20000));

  int olds = 0, news = 0, roundsWithLeftovers = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    {
      SavingChild child(first, second);
      ASSERT_TRUE(child.Started());
      std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
      ASSERT_TRUE(child.Kill()) << "the child stopped saving before it was killed";
    }
    const Bytes now = ReadBytes("ACME.KV");
    ASSERT_TRUE(now == old || now == updated) << "ACME.KV holds " << now.size() << " bytes of neither record";
    (now == old ? olds : news)++;

    EXPECT_EQ(Listed(), std::vector<std::string>{"ACME.KV"});
    company = {};
    ASSERT_EQ(ReadCurrentPeriodInto("ACME", company), Failure::None);
    EXPECT_TRUE(company == first || company == second);
    const Result<CompanyRecord> fromDirectory = ReadCompanyFile(dir.Path(), "ACME");
    ASSERT_TRUE(fromDirectory.Ok());
    EXPECT_EQ(Encoded({fromDirectory.Value}), now);
    roundsWithLeftovers += !Leftovers().empty();
  }
  // Without a kill inside a save the checks of the listing and the read saw no leftover.
  EXPECT_GT(roundsWithLeftovers, 0) << olds << " rounds left the old record and " << news << " the new one";
  // A leftover this young may be a live writer's; a minute on, with nobody
  // holding its lock, it is no one's.
  for (const std::string& leftover : Leftovers()) {
    timespec old[2];
    ASSERT_EQ(clock_gettime(CLOCK_REALTIME, &old[0]), 0);
    old[0].tv_sec -= 61;
    old[1] = old[0];
    ASSERT_EQ(utimensat(AT_FDCWD, leftover.c_str(), old, 0), 0);
  }
  ASSERT_EQ(SaveCompanyFile("ACME", first).Error.Kind, Failure::None);
  EXPECT_EQ(Leftovers(), std::vector<std::string>{})
      << "the writers of the leftovers are dead, so the save removes them";
}
