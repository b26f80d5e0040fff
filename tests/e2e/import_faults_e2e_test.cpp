// The real binary's --import when it is interrupted, when a second import
// races it for a name, when another user planted a link in a shared
// directory, and when the file it replaces is one the user may write but not
// own: the directory ends either as it was or with every file in place, and
// no other user chooses what is written.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "any_user_binary.h"
#include "record/company_record.h"
#include "support/facts_archive.h"
#include "support/temp_dir.h"
#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* Header =
    "file,name,ticker,date,stock_price,dividend,shares_outstanding,gross_income,net_income,total_assets,"
    "current_assets,current_liabilities,stockholder_equity,fixed_assets,accounts_receivable,inventory,total_debt,"
    "income_before_interest_and_taxes,interest_expense,preferred_stock_obligation\n";

// An import of the files named, each with a company of its own name.
std::string Csv(const std::vector<std::string>& files, std::string_view company = "Co") {
  std::string csv = Header;
  for (const std::string& file : files)
    csv += file + "," + std::string(company) + " " + file + ",T,12/31/89,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1\n";
  return csv;
}

std::vector<std::string> Numbered(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back("C" + std::to_string(i));
  return names;
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Everything about a directory an import may change: each entry's name,
// kind, inode, mode, times and bytes.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(dir)) {
    struct stat info {};
    const std::string path = entry.path().string();
    ::lstat(path.c_str(), &info);
    entries[entry.path().filename()] =
        std::to_string(info.st_ino) + " " + std::to_string(info.st_mode) + " " + std::to_string(info.st_mtim.tv_sec) +
        "." + std::to_string(info.st_mtim.tv_nsec) + " " + (S_ISREG(info.st_mode) ? Read(path) : "");
  }
  return entries;
}

int CountEntries(const std::string& dir, const std::function<bool(const std::string&)>& counted) {
  int count = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) count += counted(entry.path().filename());
  return count;
}

bool IsTemporary(const std::string& name) { return name.starts_with(".kv-"); }

struct Ended {
  int Status = -1;  // as waitpid gives it
  std::string Err;
  bool Exited(int code) const { return WIFEXITED(Status) && WEXITSTATUS(Status) == code; }
  bool Signaled(int signo) const { return WIFSIGNALED(Status) && WTERMSIG(Status) == signo; }
};

// A command line run by sh in the directory work, standard input from
// /dev/null and standard error to a file beside work. exec keeps the
// program the process started here, so that its end is the one waited for.
class Program {
 public:
  // Standard error goes to a file of work's name and errSuffix: one for each program that runs at once.
  Program(const std::string& work, const std::string& script, const std::string& errSuffix = ".err")
      : errFile_(work + errSuffix) {
    pid_ = ::fork();
    if (pid_ == 0) {
      const int null = ::open("/dev/null", O_RDONLY);
      const int err = ::open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (null < 0 || err < 0 || ::chdir(work.c_str()) != 0) ::_exit(126);
      ::dup2(null, STDIN_FILENO);
      ::dup2(err, STDERR_FILENO);
      // Leak checking stops the world with ptrace, which a traced process cannot.
      ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      ::execl("/bin/sh", "sh", "-c", ("exec " + script).c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~Program() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t Pid() const { return pid_; }

  Ended Wait() {
    Ended ended;
    const auto deadline = Clock::now() + std::chrono::seconds(50);
    while (::waitpid(pid_, &ended.Status, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        ADD_FAILURE() << "the import did not end";
        return ended;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ended_ = true;
    ended.Err = Read(errFile_);
    return ended;
  }

 private:
  std::string errFile_;
  pid_t pid_ = -1;
  bool ended_ = false;
};

// Looks every 50 ms until holds() is true; false after 40 s. A listing of a
// directory holds up the files being made in it, so it is not repeated at once.
bool WaitFor(const std::function<bool()>& holds) {
  for (const auto deadline = Clock::now() + std::chrono::seconds(40); Clock::now() < deadline;) {
    if (holds()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool Succeeds(const std::string& commandLine) {
  return std::system(("timeout 10 " + commandLine + " >/dev/null 2>&1").c_str()) == 0;
}

bool StraceCanInject() {
  static const bool can = Succeeds(
      "strace -D -f -qq -o /dev/null --seccomp-bpf -e trace=getppid -e inject=getppid:delay_enter=1 /bin/true");
  return can;
}

// The program under strace, which stops it only at the calls named (with
// seccomp, where the injection is a delay: a signal is not injected there)
// or at every call. -D keeps the program the process waited for.
std::string Traced(const std::string& injection, const std::string& arguments, bool onlyTheseCalls = true) {
  return std::string("strace -D -f -qq -o /dev/null ") + (onlyTheseCalls ? "--seccomp-bpf " : "") + injection + " " +
         ShellQuote(KESTROVA_BINARY) + " " + arguments;
}

int Temporaries(const std::string& dir) { return CountEntries(dir, IsTemporary); }

int DataFiles(const std::string& dir) {
  return CountEntries(dir, [](const std::string& name) { return name.ends_with(".KV"); });
}

// A fresh directory with the import's work directory in it and its inputs beside that.
struct ImportTree {
  TempDir Root;
  std::string Work = Root.Path() + "/work";
  ImportTree() { fs::create_directory(Work); }
  std::string Input(const std::string& name, const std::string& csv) const {
    Write(Root.Path() + "/" + name, csv);
    return Root.Path() + "/" + name;
  }
};

enum class Moment { Reading, Writing, Flushing };

struct Interruption {
  const char* Name;
  Moment When;
  int Signal;
};

void PrintTo(const Interruption& interruption, std::ostream* out) { *out << interruption.Name; }

class InterruptedImportE2ETest : public ::testing::TestWithParam<Interruption> {};

TEST_P(InterruptedImportE2ETest, LeavesTheDirectoryAsItWasSaysSoAndEndsByTheSignal) {
  const Interruption& interruption = GetParam();
  if (interruption.When != Moment::Writing && !StraceCanInject())
    GTEST_SKIP() << "strace cannot trace and signal calls here";
  ImportTree tree;
  const std::string input = ShellQuote(tree.Input("big.csv", Csv(Numbered(100000))));
  Write(tree.Work + "/KEEP.KV", std::string(137, '\1'));
  Write(tree.Work + "/notes.txt", "not a data file\n");
  const std::map<std::string, std::string> before = Snapshot(tree.Work);

  std::string command;
  switch (interruption.When) {
    case Moment::Reading:  // at the third read of the input
      command = Traced("-P " + input + " -e trace=read -e inject=read:signal=SIGINT:when=3", "--import " + input,
                       /*onlyTheseCalls=*/false);
      break;
    case Moment::Writing:
      command = ShellQuote(KESTROVA_BINARY) + " --import " + input;
      break;
    case Moment::Flushing:  // held at the flush long enough for the signal to come there
      command = Traced("-e trace=syncfs -e inject=syncfs:delay_enter=3000000", "--import " + input);
      break;
  }
  Program import(tree.Work, command);
  if (interruption.When == Moment::Writing) {
    // Half of the temporary files written: the import is stopped there, still
    // before its first rename, and the signal comes as it goes on.
    ASSERT_TRUE(WaitFor([&] { return Temporaries(tree.Work) >= 50000; }));
    ASSERT_EQ(::kill(import.Pid(), SIGSTOP), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(import.Pid(), &status, WUNTRACED), import.Pid());
    ASSERT_EQ(DataFiles(tree.Work), 1);  // KEEP.KV
    ASSERT_EQ(::kill(import.Pid(), interruption.Signal), 0);
    ASSERT_EQ(::kill(import.Pid(), SIGCONT), 0);
  } else if (interruption.When == Moment::Flushing) {
    ASSERT_TRUE(WaitFor([&] { return Temporaries(tree.Work) == 100000; }));
    ASSERT_EQ(::kill(import.Pid(), interruption.Signal), 0);
  }
  const Ended ended = import.Wait();
  EXPECT_TRUE(ended.Signaled(interruption.Signal)) << ended.Status << " " << ended.Err;
  EXPECT_EQ(ended.Err, "kestrova: interrupted: nothing was imported\n");
  EXPECT_EQ(Snapshot(tree.Work), before);
}

INSTANTIATE_TEST_SUITE_P(ThreeMoments, InterruptedImportE2ETest,
                         ::testing::Values(Interruption{"reading_SIGINT", Moment::Reading, SIGINT},
                                           Interruption{"writing_SIGTERM", Moment::Writing, SIGTERM},
                                           Interruption{"flushing_SIGHUP", Moment::Flushing, SIGHUP}),
                         [](const ::testing::TestParamInfo<Interruption>& info) { return info.param.Name; });

// The import of many companies, interrupted while it reads its archive on
// many threads or while its batch of files is flushed, writes nothing and
// leaves no temporary file.
TEST(ImportFaultsE2ETest, FactsOfManyCompaniesInterruptedImportNothing) {
  if (!StraceCanInject()) GTEST_SKIP() << "strace cannot trace and signal calls here";
  constexpr int Companies = 300;
  ImportTree tree;
  std::vector<ZipMember> members;
  std::string tickers = "{\"fields\": [\"cik\", \"ticker\"], \"data\": [";
  for (int i = 1; i <= Companies; ++i) {
    const std::string cik = std::to_string(1000 + i);
    members.push_back({"CIK000000" + cik + ".json", OneCompanyFacts(1000 + i, "Co", {"2022-12-31", "2023-12-31"})});
    tickers += std::string(i == 1 ? "" : ",") + "[" + cik + ", \"C" + cik + "\"]";
  }
  const std::string archive = tree.Root.Path() + "/companyfacts.zip";
  ASSERT_TRUE(WriteZip(archive, members));
  const std::string arguments =
      "--import-facts --tickers=" + ShellQuote(tree.Input("tickers.json", tickers + "]}")) + " " + ShellQuote(archive);
  Write(tree.Work + "/KEEP.KV", std::string(137, '\1'));
  const std::map<std::string, std::string> before = Snapshot(tree.Work);
  for (const Moment moment : {Moment::Reading, Moment::Flushing}) {
    SCOPED_TRACE(moment == Moment::Reading ? "reading" : "flushing");
    // Reading: at the archive's fifth read, the members being inflated on
    // their threads. Flushing: held at the batch's flush.
    Program import(tree.Work,
                   moment == Moment::Reading
                       ? Traced("-P " + ShellQuote(archive) + " -e trace=read -e inject=read:signal=SIGINT:when=5",
                                arguments, /*onlyTheseCalls=*/false)
                       : Traced("-e trace=syncfs -e inject=syncfs:delay_enter=3000000", arguments));
    if (moment == Moment::Flushing) {
      ASSERT_TRUE(WaitFor([&] { return Temporaries(tree.Work) == Companies; }));
      ASSERT_EQ(::kill(import.Pid(), SIGINT), 0);
    }
    const Ended ended = import.Wait();
    EXPECT_TRUE(ended.Signaled(SIGINT)) << ended.Status << " " << ended.Err;
    EXPECT_EQ(ended.Err, "kestrova: interrupted: nothing was imported\n");
    EXPECT_EQ(Snapshot(tree.Work), before);
  }
}

TEST(ImportFaultsE2ETest, SignalDuringTheRenamesWaitsUntilEveryFileIsInPlace) {
  if (!StraceCanInject()) GTEST_SKIP() << "strace cannot trace and signal calls here";
  ImportTree tree;
  const std::string input = ShellQuote(tree.Input("some.csv", Csv(Numbered(1000))));
  // Held just after the first rename, long enough for the signal to come there.
  Program import(tree.Work,
                 Traced("-e trace=renameat2 -e inject=renameat2:delay_exit=3000000:when=1", "--import " + input));
  ASSERT_TRUE(WaitFor([&] { return DataFiles(tree.Work) == 1; }));
  ASSERT_EQ(::kill(import.Pid(), SIGTERM), 0);
  const Ended ended = import.Wait();
  EXPECT_TRUE(ended.Signaled(SIGTERM)) << ended.Status << " " << ended.Err;
  EXPECT_EQ(ended.Err, "kestrova: interrupted once every file was imported\n");
  EXPECT_EQ(DataFiles(tree.Work), 1000);
  EXPECT_EQ(Temporaries(tree.Work), 0);
}

// Another save of Kestrova waits for the lock of the directory, so the name
// is taken meanwhile by a program that takes no lock.
TEST(ImportFaultsE2ETest, ImportThatLosesTheRaceForANameSaysItExistsAndReplacesNothing) {
  if (!StraceCanInject()) GTEST_SKIP() << "strace cannot trace and delay calls here";
  ImportTree tree;
  const std::string first = ShellQuote(tree.Input("first.csv", Csv({"AAA", "ACME"}, "First")));
  const std::string seconds = tree.Input("second.kv", "Second ACME");
  // The first import has checked that neither file exists and written both;
  // each of its renames waits, long enough for the other program to end meanwhile.
  Program slow(tree.Work, Traced("-e trace=renameat2 -e inject=renameat2:delay_enter=3000000", "--import " + first));
  ASSERT_TRUE(WaitFor([&] { return Temporaries(tree.Work) == 2; }));
  Program fast(tree.Work, "cp " + ShellQuote(seconds) + " ACME.KV");
  const Ended fastEnded = fast.Wait();
  EXPECT_TRUE(fastEnded.Exited(0)) << fastEnded.Status << " " << fastEnded.Err;
  const Ended slowEnded = slow.Wait();
  EXPECT_TRUE(slowEnded.Exited(1)) << slowEnded.Status;
  EXPECT_EQ(slowEnded.Err, "kestrova: " + tree.Root.Path() +
                               "/first.csv:3: file: ACME.KV exists\n"
                               "kestrova: AAA.KV: already created\n"
                               "kestrova: the files above were imported, no others\n");
  EXPECT_EQ(Read(tree.Work + "/ACME.KV"), "Second ACME");
  EXPECT_EQ(CountEntries(tree.Work, [](const std::string&) { return true; }), 2);  // AAA.KV, ACME.KV
}

// The periods of ACME.KV, by their dates, oldest first.
std::vector<std::string> DatesOf(const std::string& path) {
  const std::string bytes = Read(path);
  std::vector<std::string> dates;
  for (std::size_t at = 0; at + RecordSize <= bytes.size(); at += RecordSize) {
    RecordBytes record;
    std::copy_n(bytes.begin() + std::ptrdiff_t(at), RecordSize, record.begin());
    dates.push_back(DecodeRecord(record).DataDate.Str());
  }
  return dates;
}

// The bytes of a data file of one period for each date.
std::string PeriodsDated(const std::vector<std::string>& dates) {
  std::string bytes;
  for (const std::string& date : dates) {
    CompanyRecord record;
    record.CompanyName = "Acme";
    record.DataDate = date;
    const RecordBytes one = EncodeRecord(record);
    bytes.append(one.begin(), one.end());
  }
  return bytes;
}

// An import of one period of ACME.
std::string PeriodOfAcme(const std::string& date) { return "file,name,date,stock_price\nACME,Acme," + date + ",1\n"; }

// Two --add of one file that meet: the second waits for the first's lock
// and then reads the period it put in place, so both are kept, and each
// says the period it added.
TEST(MeetingSavesE2ETest, TwoAddsThatMeetKeepBothPeriods) {
  if (!StraceCanInject()) GTEST_SKIP() << "strace cannot trace and delay calls here";
  ImportTree tree;
  Write(tree.Work + "/ACME.KV", PeriodsDated({"12/31/20"}));
  const std::string first = ShellQuote(tree.Input("first.csv", PeriodOfAcme("12/31/21")));
  const std::string second = ShellQuote(tree.Input("second.csv", PeriodOfAcme("12/31/22")));
  // The first has read and merged the file's periods and waits at its
  // rename, long enough for the second to read them too, if it could.
  Program slow(tree.Work, Traced("-e trace=renameat,renameat2 -e inject=renameat,renameat2:delay_enter=1500000",
                                 "--import --add " + first));
  ASSERT_TRUE(WaitFor([&] { return Temporaries(tree.Work) == 1; }));
  Program fast(tree.Work, ShellQuote(KESTROVA_BINARY) + " --import --add " + second, ".fast.err");
  const Ended fastEnded = fast.Wait();
  const Ended slowEnded = slow.Wait();
  EXPECT_TRUE(slowEnded.Exited(0)) << slowEnded.Status << " " << slowEnded.Err;
  EXPECT_TRUE(fastEnded.Exited(0)) << fastEnded.Status << " " << fastEnded.Err;
  EXPECT_EQ(slowEnded.Err, "kestrova: ACME.KV: 12/31/21: added\n");
  EXPECT_EQ(fastEnded.Err, "kestrova: ACME.KV: 12/31/22: added\n");
  EXPECT_EQ(DatesOf(tree.Work + "/ACME.KV"), (std::vector<std::string>{"12/31/20", "12/31/21", "12/31/22"}));
  EXPECT_EQ(Temporaries(tree.Work), 0);
}

// Forty runs at once, each adding a period of its own: every one that says
// it saved has its period in the file, and each waits its turn, so all do.
TEST(MeetingSavesE2ETest, FortyAddsAtOnceKeepEveryPeriod) {
  ImportTree tree;
  std::vector<std::string> dates;
  std::vector<std::unique_ptr<Program>> runs;
  for (int year = 1980; year < 2020; ++year) dates.push_back("12/31/" + std::to_string(year % 100 + 100).substr(1));
  for (const std::string& date : dates) {
    const std::string input = tree.Input("in" + date.substr(6) + ".csv", PeriodOfAcme(date));
    runs.push_back(std::make_unique<Program>(tree.Work,
                                             ShellQuote(KESTROVA_BINARY) + " --import --add " + ShellQuote(input),
                                             "." + date.substr(6) + ".err"));
  }
  std::vector<std::string> saved;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Ended ended = runs[i]->Wait();
    EXPECT_TRUE(ended.Exited(0)) << dates[i] << ": " << ended.Status << " " << ended.Err;
    if (ended.Exited(0)) saved.push_back(dates[i]);
  }
  EXPECT_EQ(DatesOf(tree.Work + "/ACME.KV"), saved);
  EXPECT_EQ(Temporaries(tree.Work), 0);
}

// A program that writes the file without the lock, after the save read it:
// the check before the rename finds the file changed, and the save reads and
// merges it again instead of putting a file without its period in place.
TEST(MeetingSavesE2ETest, FileChangedMeanwhileByAnotherProgramIsReadAndMergedAgain) {
  if (!StraceCanInject()) GTEST_SKIP() << "strace cannot trace and delay calls here";
  ImportTree tree;
  Write(tree.Work + "/ACME.KV", PeriodsDated({"12/31/20"}));
  const std::string input = ShellQuote(tree.Input("in.csv", PeriodOfAcme("12/31/21")));
  // Held at the flush of its temporary file, after it read the periods.
  Program import(tree.Work, Traced("-e trace=fsync -e inject=fsync:delay_enter=1000000", "--import --add " + input));
  ASSERT_TRUE(WaitFor([&] { return Temporaries(tree.Work) == 1; }));
  Write(tree.Root.Path() + "/other.kv", PeriodsDated({"12/31/19", "12/31/20"}));
  ASSERT_EQ(::rename((tree.Root.Path() + "/other.kv").c_str(), (tree.Work + "/ACME.KV").c_str()), 0);
  const Ended ended = import.Wait();
  EXPECT_TRUE(ended.Exited(0)) << ended.Status << " " << ended.Err;
  EXPECT_EQ(DatesOf(tree.Work + "/ACME.KV"), (std::vector<std::string>{"12/31/19", "12/31/20", "12/31/21"}));
  EXPECT_EQ(Temporaries(tree.Work), 0);
}

TEST(ImportFaultsE2ETest, LinkAnotherUserPlantedOrOneIntoProcIsNotFollowed) {
  struct Case {
    const char* name;
    bool sharedDirectory;  // the import runs in a sticky, world-writable directory
    std::string target;    // "": the file kept beside the work directory
    bool nobodysLink;
  };
  const Case cases[] = {
      {"another user's link in a sticky, world-writable directory", true, "", true},
      {"the user's own link to its standard output", false, "/proc/self/fd/1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.nobodysLink && (::geteuid() != 0 || ::getpwnam("nobody") == nullptr)) {
      std::cerr << "skipped without root: " << c.name << "\n";
      continue;
    }
    ImportTree tree;
    const std::string kept = tree.Root.Path() + "/kept.txt";
    Write(kept, "earlier\n");
    if (c.sharedDirectory) {
      ASSERT_EQ(::chmod(tree.Work.c_str(), 01777), 0);
    }
    const std::string link = tree.Work + "/EVIL.KV";
    ASSERT_EQ(::symlink((c.target.empty() ? kept : c.target).c_str(), link.c_str()), 0);
    if (c.nobodysLink) {
      const passwd* nobody = ::getpwnam("nobody");
      ASSERT_EQ(::lchown(link.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    const std::string input = tree.Input("in.csv", Csv({"EVIL"}));
    // kestrova --import --replace in.csv >> kept.txt
    Program import(tree.Work, ShellQuote(KESTROVA_BINARY) + " --import --replace " + ShellQuote(input) + " >> " +
                                  ShellQuote(kept));
    const Ended ended = import.Wait();
    EXPECT_TRUE(ended.Exited(1)) << ended.Status;
    EXPECT_EQ(ended.Err, "kestrova: " + input +
                             ":2: file: EVIL.KV is a link that is not safe to follow\n"
                             "kestrova: nothing was imported\n");
    EXPECT_EQ(Read(kept), "earlier\n");
    EXPECT_EQ(CountEntries(tree.Work, [](const std::string&) { return true; }), 1);
  }
}

TEST(ImportFaultsE2ETest, FileTheUserMayWriteButNotOwnIsReplacedInPlaceKeepingOwnerGroupAndMode) {
  const passwd* nobody = ::getpwnam("nobody");
  if (::geteuid() != 0 || nobody == nullptr) GTEST_SKIP() << "files of other users and groups need root";
  if (BinaryForAnyUser().empty()) GTEST_SKIP() << "no copy of the program that another user can run";
  struct Case {
    const char* name;
    uid_t owner;
    gid_t group;
    mode_t mode;
  };
  const Case cases[] = {
      {"the user's own file of a group the user is not in", nobody->pw_uid, 0, 0664},
      {"another user's file that anyone may write", 0, 0, 0666},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportTree tree;
    ASSERT_EQ(::chmod(tree.Root.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chown(tree.Work.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    const std::string input = tree.Input("in.csv", Csv({"ACME"}));
    ASSERT_EQ(::chmod(input.c_str(), 0644), 0);
    // What the import writes, as a new file where nothing is in its way.
    const std::string fresh = tree.Root.Path() + "/fresh";
    fs::create_directory(fresh);
    ASSERT_TRUE(Program(fresh, ShellQuote(KESTROVA_BINARY) + " --import " + ShellQuote(input)).Wait().Exited(0));
    const std::string file = tree.Work + "/ACME.KV";
    Write(file, std::string(137, '\1'));
    ASSERT_EQ(::chown(file.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    Program import(tree.Work, "setpriv --reuid=nobody --regid=nogroup --clear-groups " +
                                  ShellQuote(BinaryForAnyUser()) + " --import --replace " + ShellQuote(input));
    const Ended ended = import.Wait();
    EXPECT_TRUE(ended.Exited(0)) << ended.Status << " " << ended.Err;
    EXPECT_EQ(ended.Err, "");
    EXPECT_EQ(Read(file), Read(fresh + "/ACME.KV"));
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, c.owner);
    EXPECT_EQ(after.st_gid, c.group);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(CountEntries(tree.Work, [](const std::string&) { return true; }), 1);
  }
}

}  // namespace
