// The real program saving a company while one step of the save fails: a call
// failed by strace, a file-size limit, or files and a directory that the user
// may not write. Each time the user is told, the program goes on, and the
// earlier data file and the directory are as they were; only a failed flush of
// the directory after the rename, which is the commit, is a save like any other.

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "any_user_binary.h"
#include "tmux_session.h"

namespace {

using Bytes = std::string;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const std::string Binary = ShellQuote(KESTROVA_BINARY);
constexpr const char* NoticePrompt = "< Press Any Key To Continue >";
constexpr const char* NotSaved = " File Not Saved ";
constexpr const char* ReportFooter = "F7 To Return To Main Menu";

// A record as the file holds it: the name's length byte and letters, and the
// last figure, which is the only one the screens preset (to 1).
Bytes Record(std::string_view name, bool priceOf100) {
  Bytes bytes(137, '\0');
  bytes[0] = char(name.size());
  std::copy(name.begin(), name.end(), bytes.begin() + 1);
  if (priceOf100) {  // 100.0 at the stock price
    bytes[41] = char(0x87);
    bytes[46] = char(0x48);
  }
  bytes[131] = char(0x81);  // 1.0
  return bytes;
}
// What was there before the save, and what the typed company would have made.
const Bytes Earlier = Record("Old Co", true);
const Bytes Typed = Record("Acme", false);

std::optional<Bytes> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

bool WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out.flush());
}

// Hidden names included: a temporary file left behind must show.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A directory the unprivileged user can enter, with the program's working
// directory inside it and the trace log beside that, out of its listing.
class FaultTree {
 public:
  FaultTree() {
    std::string pattern = (fs::temp_directory_path() / "kestrova-faults-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    root_ = pattern;
    chmod(root_.c_str(), 0755);
    if (mkdir(Work().c_str(), 0755) != 0) root_.clear();
  }
  ~FaultTree() {
    if (root_.empty()) return;
    chmod(Work().c_str(), 0755);  // a read-only directory would keep its files
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  FaultTree(const FaultTree&) = delete;
  FaultTree& operator=(const FaultTree&) = delete;

  bool Ok() const { return !root_.empty(); }
  std::string Work() const { return root_ + "/work"; }
  std::string DataFile() const { return Work() + "/ACME.KV"; }
  std::string Log() const { return root_ + "/strace.log"; }

 private:
  std::string root_;
};

// Runs a probe command line, bounded in time, with its output thrown away.
bool Succeeds(const std::string& commandLine) {
  return std::system(("timeout 10 " + commandLine + " >/dev/null 2>&1").c_str()) == 0;
}

// Whether strace may trace and fail calls here: ptrace can be forbidden.
bool StraceCanInject() {
  static const bool can = Succeeds("strace -D -f -qq -o /dev/null -e inject=getppid:error=ENOSPC /bin/true");
  return can;
}

// The user the permission cases run as: nobody when the tests run as root,
// whom permission bits do not stop; otherwise the tests' own user.
struct Unprivileged {
  std::string Prefix;                                // put before the program's command line
  std::string Binary = ShellQuote(KESTROVA_BINARY);  // a copy nobody can reach, for nobody
  uid_t Uid = getuid();
  gid_t Gid = getgid();
  bool OthersExist = false;  // files can be given to a user other than this one
  std::string Problem;       // why these cases cannot run here
};

const Unprivileged& UnprivilegedUser() {
  static const Unprivileged user = [] {
    Unprivileged u;
    if (geteuid() != 0) return u;
    const passwd* nobody = getpwnam("nobody");
    const group* nogroup = getgrnam("nogroup");
    if (nobody == nullptr || nogroup == nullptr) {
      u.Problem = "there is no user nobody or no group nogroup";
      return u;
    }
    u.Prefix = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
    u.Uid = nobody->pw_uid;
    u.Gid = nogroup->gr_gid;
    u.OthersExist = true;
    u.Binary = ShellQuote(BinaryForAnyUser());
    return u;
  }();
  return user;
}

enum class Way { Strace, FileSizeLimit, Unprivileged };

struct SaveFault {
  const char* Name;
  Way How;
  // Strace: the calls failed, with which error, on the temporary file's
  // descriptor and name or on the directory's, and the pieces of the failed
  // call, in order, as the log shows it.
  const char* Calls = "";
  const char* Error = "";
  // Which of the watched calls fails, from 1: Enter Data reads the earlier
  // file through the directory to start its screens from, and the save reads
  // its periods, before the save creates its temporary file.
  int When = 1;
  bool OnDirectory = false;
  std::vector<std::string> Injected = {};
  // Unprivileged: the data file's mode and owner, and the directory's.
  mode_t FileMode = 0644;
  bool FileIsTheUsers = true;
  bool DirectoryIsTheUsers = true;

  bool EscOnScreenTwo = false;  // then no report follows the notice
  // The directory flush fails only once the rename has put the new file in
  // place, and the rename is the commit: no notice, the report at once.
  bool Saved = false;
};

void PrintTo(const SaveFault& fault, std::ostream* out) { *out << fault.Name; }

const SaveFault Faults[] = {
    {.Name = "create",
     .How = Way::Strace,
     .Calls = "openat",
     .Error = "ENOSPC",
     .When = 3,
     .OnDirectory = true,
     .Injected = {"openat(", ", \".kv-aaaaaaaa.tmp\", O_WRONLY|O_CREAT|O_EXCL"}},
    // Bits the umask takes from a new file, which the save must give back.
    {.Name = "permission_bits",
     .How = Way::Strace,
     .Calls = "fchmod",
     .Error = "EPERM",
     .Injected = {"fchmod(", ", 0666)"},
     .FileMode = 0666},
    {.Name = "write",
     .How = Way::Strace,
     .Calls = "pwrite64",
     .Error = "ENOSPC",
     .Injected = {"pwrite64(", ", \"\\4Acme\\0", ", 137, 0)"}},
    {.Name = "write_with_esc_on_screen_two",
     .How = Way::Strace,
     .Calls = "pwrite64",
     .Error = "EIO",
     .Injected = {"pwrite64(", ", \"\\4Acme\\0", ", 137, 0)"},
     .EscOnScreenTwo = true},
    {.Name = "flush", .How = Way::Strace, .Calls = "fsync", .Error = "EIO", .Injected = {"fsync("}},
    {.Name = "close", .How = Way::Strace, .Calls = "close", .Error = "EIO", .Injected = {"close("}},
    {.Name = "rename",
     .How = Way::Strace,
     .Calls = "rename,renameat,renameat2",
     .Error = "EIO",
     .OnDirectory = true,
     .Injected = {"rename", ", \".kv-aaaaaaaa.tmp\", ", ", \"ACME.KV\""}},
    {.Name = "directory_flush",
     .How = Way::Strace,
     .Calls = "fsync",
     .Error = "EIO",
     .OnDirectory = true,
     .Injected = {"fsync("},
     .Saved = true},
    {.Name = "full_disk", .How = Way::FileSizeLimit},
    {.Name = "read_only_file", .How = Way::Unprivileged, .FileMode = 0444},
    {.Name = "another_users_file", .How = Way::Unprivileged, .FileIsTheUsers = false},
    {.Name = "read_only_directory", .How = Way::Unprivileged, .FileMode = 0666, .DirectoryIsTheUsers = false},
};

// The program under strace, failing the calls of the row once they touch the
// save's temporary file (its random name made of zero bytes by the preloaded
// library) or the directory, through which the file is created and renamed.
// -D keeps the program the shell's child, so that its exit code is the command's.
std::string TracedCommand(const SaveFault& fault, const FaultTree& tree) {
  const std::string watched = fault.OnDirectory ? "\"$(pwd -P)\"" : "\"$(pwd -P)/.kv-aaaaaaaa.tmp\"";
  // Leak checking stops the world with ptrace, which a traced process cannot;
  // the sanitizer's runtime is not the first library once another is preloaded.
  const std::string script =
      "umask 022; ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0\" exec strace "
      "-D -f "
      "-qq -o " +
      ShellQuote(tree.Log()) + " -E LD_PRELOAD=" + ShellQuote(FIXED_RANDOM) + " -P " + watched +
      " -e inject=" + fault.Calls + ":error=" + fault.Error + ":when=" + std::to_string(fault.When) + "+ " + Binary;
  return "sh -c " + ShellQuote(script);
}

::testing::AssertionResult ShowsMainMenu(TmuxSession& session) {
  return session.WaitUntil(
      [](const PaneScreen& screen) {
        return screen.Contains("Quit To DOS") && screen.Contains("Graphics Installed") &&
               !screen.Contains("Enter File Name") && !screen.Contains(NotSaved) && !screen.Contains(ReportFooter);
      },
      "the main menu");
}

// Enter Data from the main menu into ACME: the earlier company's name and
// price emptied (the screens start from its figures) and the name typed,
// Enter through every field, and both screens confirmed.
::testing::AssertionResult EnterCompany(TmuxSession& session, bool escOnScreenTwo) {
  const std::vector<std::string> toThePrice(3, "Enter"), sevenEnters(7, "Enter"), nineEnters(9, "Enter");
  if (auto ok = session.WaitForText(NoticePrompt); !ok) return ok;
  if (auto ok = session.SendKeys({"Enter"}); !ok) return ok;
  if (auto ok = ShowsMainMenu(session); !ok) return ok;
  if (auto ok = session.SendKeys({"e"}); !ok) return ok;
  if (auto ok = session.WaitForText("Enter File Name"); !ok) return ok;
  if (auto ok = session.SendText("ACME"); !ok) return ok;
  if (auto ok = session.SendKeys({"Enter"}); !ok) return ok;
  if (auto ok = session.WaitForText("Input Screen One"); !ok) return ok;
  if (auto ok = session.SendKeys({"C-DC"}); !ok) return ok;
  if (auto ok = session.SendText("Acme"); !ok) return ok;
  if (auto ok = session.SendKeys(toThePrice); !ok) return ok;
  if (auto ok = session.SendKeys({"C-DC"}); !ok) return ok;
  if (auto ok = session.SendKeys(sevenEnters); !ok) return ok;
  if (auto ok = session.WaitForText("Is Everything OK ? (y/n)"); !ok) return ok;
  if (auto ok = session.SendKeys({"y"}); !ok) return ok;
  if (auto ok = session.WaitForText("Input Screen Two"); !ok) return ok;
  if (escOnScreenTwo) {
    if (auto ok = session.SendKeys({"Escape"}); !ok) return ok;
    // A lone Esc is one only after a pause; an Enter straight behind it
    // would break it off as the start of a sequence, and the Esc be lost.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  if (auto ok = session.SendKeys(nineEnters); !ok) return ok;
  if (auto ok = session.WaitForText("Is Everything OK ? (y/n)"); !ok) return ok;
  return session.SendKeys({"y"});
}

class SaveFaultE2ETest : public ::testing::TestWithParam<SaveFault> {};

TEST_P(SaveFaultE2ETest, FailedSaveIsToldAndTheProgramGoesOnWithTheEarlierFileIntact) {
  const SaveFault& fault = GetParam();
  if (fault.How == Way::Strace && !StraceCanInject())
    GTEST_SKIP() << "strace cannot trace and fail calls here (ptrace is not permitted, or strace is missing)";
  const Unprivileged& user = UnprivilegedUser();
  if (fault.How == Way::Unprivileged && !user.Problem.empty()) GTEST_SKIP() << user.Problem;
  if (fault.How == Way::Unprivileged && !fault.FileIsTheUsers && !user.OthersExist)
    GTEST_SKIP() << "giving the data file to another user needs root";

  FaultTree tree;
  ASSERT_TRUE(tree.Ok());
  ASSERT_TRUE(WriteBytes(tree.DataFile(), Earlier));
  ASSERT_EQ(chmod(tree.DataFile().c_str(), fault.FileMode), 0);
  std::string command;
  switch (fault.How) {
    case Way::Strace:
      command = TracedCommand(fault, tree);
      break;
    case Way::FileSizeLimit:
      command = "( ulimit -f 0 && exec " + Binary + " )";
      break;
    case Way::Unprivileged:
      command = user.Prefix + user.Binary;
      if (fault.FileIsTheUsers) {
        ASSERT_EQ(chown(tree.DataFile().c_str(), user.Uid, user.Gid), 0);
      }
      if (fault.DirectoryIsTheUsers) {
        ASSERT_EQ(chown(tree.Work().c_str(), user.Uid, user.Gid), 0);
      } else if (!user.OthersExist) {
        // Without root the directory is the user's own, so only its mode can close it.
        ASSERT_EQ(chmod(tree.Work().c_str(), 0555), 0);
      }
      break;
  }
  struct stat before {};
  ASSERT_EQ(stat(tree.DataFile().c_str(), &before), 0);

  TmuxSession session({.WorkDir = tree.Work(), .Term = "tmux-256color", .Env = {}});
  ASSERT_TRUE(session.Run(command));
  ASSERT_TRUE(EnterCompany(session, fault.EscOnScreenTwo));

  if (fault.Saved) {
    // Without a notice the report is up well within the 3.5 s a notice stays.
    ASSERT_TRUE(session.WaitUntil([](const PaneScreen& s) { return s.Contains(ReportFooter) && s.Contains("Acme"); },
                                  "the report of the saved company", std::chrono::milliseconds(2500)));
    EXPECT_FALSE(session.Capture().Contains(NotSaved));
  } else {
    ASSERT_TRUE(session.WaitForText(NotSaved));
    const auto shown = Clock::now();
    ASSERT_TRUE(session.WaitUntil([](const PaneScreen& s) { return !s.Contains(NotSaved); }, "the notice to go",
                                  std::chrono::seconds(8)));
    const auto shownMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - shown).count();
    EXPECT_GE(shownMs, 2500);  // 3.5 s, less what the first look at it came late
    EXPECT_LE(shownMs, 6000);
  }

  if (!fault.EscOnScreenTwo) {
    ASSERT_TRUE(session.WaitUntil([](const PaneScreen& s) { return s.Contains(ReportFooter) && s.Contains("Acme"); },
                                  "the report of the typed company"));
    ASSERT_TRUE(session.SendKeys({"F7"}));
  }
  ASSERT_TRUE(ShowsMainMenu(session));
  ASSERT_TRUE(session.SendKeys({"Escape"}));
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitCode(), 0);
  EXPECT_EQ(session.Stderr(), "");
  EXPECT_TRUE(session.TerminalRestored());

  EXPECT_EQ(Entries(tree.Work()), std::vector<std::string>{"ACME.KV"});
  EXPECT_EQ(ReadBytes(tree.DataFile()), fault.Saved ? Typed : Earlier);
  struct stat after {};
  ASSERT_EQ(stat(tree.DataFile().c_str(), &after), 0);
  if (!fault.Saved) {
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced, if by the same bytes";
  }
  EXPECT_EQ(after.st_mode & 07777, fault.FileMode);

  if (fault.How == Way::Strace) {
    // The fault hit the step it names, and only that one.
    const std::string log = ReadBytes(tree.Log()).value_or("");
    std::vector<std::string> injected;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
      if (line.find("(INJECTED)") != std::string::npos) injected.push_back(line);
    ASSERT_EQ(injected.size(), 1u) << log;
    std::size_t at = 0;
    for (const std::string& piece : fault.Injected) {
      at = injected[0].find(piece, at);
      ASSERT_NE(at, std::string::npos) << "no " << piece << " in " << injected[0];
      at += piece.size();
    }
    EXPECT_NE(injected[0].find(std::string("= -1 ") + fault.Error), std::string::npos) << injected[0];
  }
}

INSTANTIATE_TEST_SUITE_P(EveryStep, SaveFaultE2ETest, ::testing::ValuesIn(Faults),
                         [](const ::testing::TestParamInfo<SaveFault>& info) { return std::string(info.param.Name); });

}  // namespace
