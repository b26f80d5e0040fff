// The real program on a pseudo-terminal under abuse: storms of random bytes
// and escape sequences, resizes and SIGWINCH while it draws, and SIGTERM and
// SIGHUP at any moment. It never crashes or hangs, ends with its documented
// code and always gives the terminal back as it found it.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tmux_session.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
namespace fs = std::filesystem;

constexpr const char* NoticePrompt = "< Press Any Key To Continue >";

// What xterm-256color sends for the keys the tests type, and what it is sent
// to enter and leave the program's modes.
constexpr const char* Down = "\x1b[B";
constexpr const char* F7 = "\x1b[18~";
constexpr const char* CtrlDel = "\x1b[3;5~";
constexpr const char* EnterAlternate = "\x1b[?1049h";
constexpr const char* LeaveAlternate = "\x1b[?1049l";
constexpr const char* HideCursor = "\x1b[?25l";
constexpr const char* ShowCursor = "\x1b[?25h";
constexpr const char* KeypadOn = "\x1b[?1h";
constexpr const char* KeypadOff = "\x1b[?1l";

// The seed of a run: KESTROVA_FAULT_SEED repeats one, otherwise each run takes
// a new one; either way a failure names it.
std::uint64_t RunSeed() {
  static const std::uint64_t seed = [] {
    if (const char* fixed = std::getenv("KESTROVA_FAULT_SEED")) return std::uint64_t(std::strtoull(fixed, nullptr, 10));
    return std::uint64_t(std::random_device{}());
  }();
  return seed;
}

std::string SeedTrace(std::uint64_t offset) {
  return "KESTROVA_FAULT_SEED=" + std::to_string(RunSeed()) + " (stream " + std::to_string(offset) + ")";
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

std::string Printable(std::string_view bytes) {
  std::string out;
  for (const unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += char(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

// A fresh directory for the program to work in, removed with what it wrote.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "kestrova-abuse-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The program alone on a new pseudo-terminal of 80x25 as its controlling
// terminal, TERM=xterm-256color, standard error to a file. Input goes out as
// the terminal takes it; output is collected whenever the test waits. The
// test keeps the terminal's own side open too, to read its modes at the end.
class PtyProgram {
 public:
  explicit PtyProgram(const std::string& workDir) : stderrPath_(workDir + "/.stderr") {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      problem_ = std::string("openpty: ") + std::strerror(errno);
      return;
    }
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    fcntl(master_, F_SETFL, O_NONBLOCK);
    tcgetattr(slave_, &initialModes_);

    std::vector<std::string> env = {"TERM=xterm-256color", "LANG=C.UTF-8", "HOME=" + workDir};
    for (const char* name : {"PATH", "TZ", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
      if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(KESTROVA_BINARY), nullptr};

    pid_ = fork();
    if (pid_ == 0) {
      const int err = open(stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (setsid() < 0 || ioctl(slave_, TIOCSCTTY, 0) != 0 || err < 0 || chdir(workDir.c_str()) != 0) _exit(126);
      dup2(slave_, STDIN_FILENO);
      dup2(slave_, STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      execve(argv[0], argv, envp.data());
      _exit(127);
    }
    if (pid_ < 0) problem_ = std::string("fork: ") + std::strerror(errno);
  }

  ~PtyProgram() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  ::testing::AssertionResult Started() const {
    if (!problem_.empty()) return ::testing::AssertionFailure() << problem_;
    return ::testing::AssertionSuccess();
  }
  pid_t Pid() const { return pid_; }
  const std::string& Output() const { return output_; }

  void Send(std::string_view bytes) { input_ += bytes; }

  // Whether the program has read everything sent so far.
  bool InputTaken() const {
    int unread = 0;
    return input_.empty() && ioctl(slave_, FIONREAD, &unread) == 0 && unread == 0;
  }

  // Moves bytes both ways for the duration, and notes the program's end.
  void Pump(Clock::duration duration) {
    if (master_ < 0) {  // hung up: only the end is left to see
      std::this_thread::sleep_for(std::min<Clock::duration>(duration, milliseconds(2)));
      Reap();
      return;
    }
    const auto end = Clock::now() + duration;
    do {
      if (!input_.empty()) {
        const ssize_t n = write(master_, input_.data(), input_.size());
        if (n > 0) input_.erase(0, std::size_t(n));
      }
      Drain();
      Reap();
      const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
      if (left <= 0) break;
      pollfd fd{master_, short(POLLIN | (input_.empty() ? 0 : POLLOUT)), 0};
      poll(&fd, 1, int(std::min<long>(left, 5)));
    } while (Clock::now() < end);
    Drain();
    Reap();
  }

  // Pumps until ready holds or the time is up.
  bool PumpUntil(const std::function<bool()>& ready, Clock::duration timeout) {
    const auto end = Clock::now() + timeout;
    while (!ready()) {
      if (Clock::now() >= end) return false;
      Pump(milliseconds(2));
    }
    return true;
  }

  ::testing::AssertionResult WaitForOutput(std::string_view text, std::size_t from,
                                           Clock::duration timeout = std::chrono::seconds(5)) {
    if (PumpUntil([&] { return output_.find(text, from) != std::string::npos; }, timeout))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << text << "\" in the output; it ends with "
                                         << Printable(output_.substr(output_.size() -
                                                                     std::min<std::size_t>(output_.size(), 300)));
  }

  // Until the program has drawn all it will for now.
  void WaitUntilQuiet(milliseconds quiet = milliseconds(60), Clock::duration timeout = std::chrono::seconds(3)) {
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
      const std::size_t before = output_.size();
      Pump(quiet);
      if (output_.size() == before && InputTaken()) return;
    }
  }

  bool Exited() const { return status_.has_value(); }

  // Whether the program sleeps in a key wait: in ppoll with no time limit,
  // which it enters only with no key left to handle and nothing half read.
  // nullopt when the kernel does not say.
  std::optional<bool> AtKeyWait() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/syscall");
    std::string number, fds, count, limit;
    if (!(in >> number)) return std::nullopt;
    if (number == "running") return false;
    if (!(in >> fds >> count >> limit)) return std::nullopt;
    return number == std::to_string(SYS_ppoll) && limit == "0x0";
  }

  // Waiting for a key with all sent so far read: a burst sent now is read
  // whole, and no backlog builds up behind a notice's pause.
  bool ReadyForKeys() const { return InputTaken() && AtKeyWait() != false; }

  // Until the program is seen at a key wait twice, a little apart, or ends.
  // Where the kernel does not say, all input read and a short pause have to do.
  bool WaitUntilIdle(Clock::duration timeout) {
    return PumpUntil(
        [&] {
          if (Exited()) return true;
          if (!InputTaken() || AtKeyWait() == false) return false;
          Pump(milliseconds(30));
          return Exited() || (InputTaken() && AtKeyWait() != false);
        },
        timeout);
  }

  ::testing::AssertionResult WaitForExit(int code, Clock::duration timeout) {
    if (!PumpUntil([&] { return Exited(); }, timeout))
      return ::testing::AssertionFailure()
             << "still running " << std::chrono::duration_cast<milliseconds>(timeout).count() << " ms later: a hang";
    if (WIFSIGNALED(*status_))
      return ::testing::AssertionFailure() << "killed by signal " << WTERMSIG(*status_) << " ("
                                           << strsignal(WTERMSIG(*status_)) << "); its standard error: " << Stderr();
    if (WEXITSTATUS(*status_) != code)
      return ::testing::AssertionFailure()
             << "exit code " << WEXITSTATUS(*status_) << ", not " << code << "; its standard error: " << Stderr();
    return ::testing::AssertionSuccess();
  }

  // After the end: the terminal's modes as before the start, and the last
  // word of the output leaves the alternate screen, shows the cursor and
  // puts the keypad back.
  ::testing::AssertionResult TerminalRestored() const {
    termios now{};
    if (tcgetattr(slave_, &now) != 0) return ::testing::AssertionFailure() << "tcgetattr: " << std::strerror(errno);
    if (!SameModes(now, initialModes_))
      return ::testing::AssertionFailure() << "the terminal's modes were left changed";
    const auto lastOf = [&](const char* s) {
      const std::size_t at = output_.rfind(s);
      return at == std::string::npos ? -1L : long(at);
    };
    if (lastOf(EnterAlternate) < 0) return ::testing::AssertionFailure() << "the alternate screen was never entered";
    if (lastOf(LeaveAlternate) < lastOf(EnterAlternate))
      return ::testing::AssertionFailure() << "left on the alternate screen";
    if (lastOf(ShowCursor) < lastOf(HideCursor)) return ::testing::AssertionFailure() << "the cursor was left hidden";
    if (lastOf(KeypadOff) < lastOf(KeypadOn)) return ::testing::AssertionFailure() << "the keypad was left on";
    return ::testing::AssertionSuccess();
  }

  std::string Stderr() const {
    std::ifstream in(stderrPath_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  void Resize(int cols, int rows) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH with it
  }

  // Closes the terminal under the program, as a closed window or a lost
  // connection does.
  void HangUp() {
    close(master_);
    master_ = -1;
  }

 private:
  void Drain() {
    if (master_ < 0) return;
    char buffer[16384];
    for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;) output_.append(buffer, std::size_t(n));
  }
  void Reap() {
    if (status_ || pid_ <= 0) return;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string problem_;
  std::string stderrPath_;
  termios initialModes_{};
  std::string input_;
  std::string output_;
};

// Starts the program and leaves the start-up notice for the main menu.
::testing::AssertionResult OpenMainMenu(PtyProgram& program) {
  if (auto ok = program.Started(); !ok) return ok;
  if (auto ok = program.WaitForOutput(NoticePrompt, 0); !ok) return ok;
  const std::size_t mark = program.Output().size();
  program.Send("\r");
  if (auto ok = program.WaitForOutput("Main Menu", mark); !ok) return ok;
  program.WaitUntilQuiet();
  return ::testing::AssertionSuccess();
}

// Random input that leaves out, by design, every key that ends the program
// (Ctrl-C, q and Q, Enter on Quit To DOS, a lone Esc), so that an end before
// the storm is over is a fault: a stray character from a sequence, a crash,
// or input taken for a hang-up. Esc begins sequences only, each with at least
// one byte more.
class Storm {
 public:
  explicit Storm(std::uint64_t seed) : random_(seed) {}

  std::string Chunk() {
    std::string chunk;
    for (int n = Pick(1, 8); n > 0; --n) chunk += Token();
    return chunk;
  }

  // Keys that move about the program: menus, commands, fields, reports.
  // Down, y and F7 come most, so that input screens are confirmed and
  // reports left as often as they are begun.
  std::string Key() {
    static const char* const keys[] = {
        "\x1b[B",    "\x1bOB",  "\x1b[B",  "y",       "y",       "\x1b[18~",  "\x1b[18~", "\x1b[A",
        "\x1b[C",    "\x1b[D",  "\x1bOA",  "\x1bOC",  "\x1bOD",  "\x1b[H",    "\x1b[F",   "\x1bOH",
        "\x1bOF",    "\x1b[2~", "\x1b[3~", "\x1b[5~", "\x1b[6~", "\x1b[3;5~", "\x1bOP",   "\x1b[15~",
        "\x1b[1;5C", "\x1b[Z",  "\x7f",    "\x08",    "\t",      "e",         "r",        "f",
        "p",         "n",       "Y",       "x",       "7",       ".",         "-",        "/",
    };
    return keys[Pick(0, int(std::size(keys)) - 1)];
  }

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

 private:
  char Printable() {
    for (;;) {
      const char c = char(Pick(0x20, 0x7E));
      if (c != 'q' && c != 'Q') return c;
    }
  }
  char Control() {
    for (;;) {
      const int c = Pick(0, 0x20);
      if (c == 0x20) return 0x7F;
      if (c != 3 && c != '\n' && c != '\r' && c != 0x1B) return char(c);
    }
  }
  std::string Csi() {
    std::string s = "\x1b[";
    if (Pick(0, 3) == 0) s += "<=>?"[Pick(0, 3)];
    for (int n = Pick(0, 10); n > 0; --n) s += "0123456789;:"[Pick(0, 11)];
    for (int n = Pick(-3, 2); n > 0; --n) s += char(Pick(0x20, 0x2F));
    return s + char(Pick(0x40, 0x7E));
  }
  std::string Ss3() {
    for (;;) {
      const char final = char(Pick(0x40, 0x7E));
      if (final != 'M') return std::string("\x1bO") + final;  // ESC O M is the keypad's Enter
    }
  }
  std::string Token() {
    const int kind = Pick(0, 99);
    if (kind < 30) return Key();
    if (kind < 35) {  // through the rest of an input screen, and confirm it
      std::string walk;
      for (int i = 0; i < 11; ++i) walk += "\x1b[B";
      return walk + "y";
    }
    if (kind < 50) return std::string(1, Printable());
    if (kind < 60) return Csi();
    if (kind < 64) return Ss3();
    if (kind < 72) {  // a sequence cut short, its Esc never alone
      std::string s = Pick(0, 1) ? Csi() : Key();
      if (s.size() < 3 || s[0] != '\x1b') return s;
      return s.substr(0, std::size_t(Pick(2, int(s.size()) - 1)));
    }
    if (kind < 78) return std::string(1, Control());
    if (kind < 83) {
      std::string s;
      for (int n = Pick(1, 4); n > 0; --n) s += char(Pick(0x80, 0xFF));
      return s;
    }
    if (kind < 89) {  // a string: OSC or DCS, ended by BEL, by ST or not at all
      std::string s = Pick(0, 1) ? "\x1b]" : "\x1bP";
      for (int n = Pick(0, 12); n > 0; --n) s += Printable();
      const int end = Pick(0, 2);
      return s + (end == 0 ? "\x07" : end == 1 ? "\x1b\\" : "");
    }
    if (kind < 94) {  // a mouse report, old style or SGR
      if (Pick(0, 1)) return std::string("\x1b[M") + Printable() + Printable() + Printable();
      return "\x1b[<" + std::to_string(Pick(0, 64)) + ";" + std::to_string(Pick(1, 80)) + ";" +
             std::to_string(Pick(1, 25)) + (Pick(0, 1) ? "M" : "m");
    }
    if (kind < 95) return "\x1a";  // Ctrl-Z: suspended and resumed at once, being an orphan
    // The 8-bit introducers, CSI and SS3, and a byte.
    const bool csi = Pick(0, 1);
    const char next = char(Pick(0x30, 0x7E));
    return std::string(1, char(csi ? 0x9B : 0x8F)) + (!csi && next == 'M' ? 'N' : next);
  }

  std::mt19937_64 random_;
};

// Brings the program back to the main menu from wherever it is and ends it
// there with Esc: Down and y pairs walk through and confirm both input
// screens and leave notices and listings, F7 leaves a report. Before each
// Down, Ctrl+Del empties the field, for a field that is no number keeps its
// screen from being confirmed; a second one empties that field when the first
// went to end its " Not A Number " notice. At the main menu none of these
// does anything, so it may end only at an Esc.
::testing::AssertionResult QuitFromAnywhere(PtyProgram& program, Clock::duration timeout = std::chrono::seconds(20)) {
  std::string keys;
  for (int i = 0; i < 25; ++i) keys += std::string(CtrlDel) + CtrlDel + Down + "y";
  keys += F7;
  const auto end = Clock::now() + timeout;
  bool escHandled = true;  // no Esc of ours is left for the program to read
  while (!program.Exited() && Clock::now() < end) {
    program.Send(keys);
    const bool idle = program.WaitUntilIdle(std::chrono::seconds(5));
    if (program.Exited() && escHandled)
      return ::testing::AssertionFailure()
             << "it ended before it was asked to: " << program.WaitForExit(0, milliseconds(0)).message();
    program.Send("\x1b");
    // Idle at a key wait, the program has seen the Esc alone and acted on it.
    escHandled = idle && program.WaitUntilIdle(std::chrono::seconds(5)) && program.AtKeyWait().has_value();
  }
  return program.WaitForExit(0, milliseconds(100));
}

// A storm is over once its last keys are handled too; none of them may have
// ended the program.
::testing::AssertionResult SurvivedStorm(PtyProgram& program, const std::string& sent) {
  program.WaitUntilIdle(std::chrono::seconds(10));
  if (!program.Exited()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "it ended during the storm: "
                                       << program.WaitForExit(0, milliseconds(0)).message() << "\nthe last input: "
                                       << Printable(sent.substr(sent.size() - std::min<std::size_t>(sent.size(), 200)));
}

::testing::AssertionResult EndedCleanly(PtyProgram& program, int code) {
  if (auto ok = program.WaitForExit(code, std::chrono::seconds(3)); !ok) return ok;
  if (auto ok = program.TerminalRestored(); !ok) return ok;
  if (const std::string err = program.Stderr(); !err.empty())
    return ::testing::AssertionFailure() << "standard error: " << err;
  return ::testing::AssertionSuccess();
}

class RandomInputE2ETest : public ::testing::TestWithParam<int> {};

TEST_P(RandomInputE2ETest, StormOfBytesNeitherEndsNorHangsTheProgram) {
  SCOPED_TRACE(SeedTrace(std::uint64_t(GetParam())));
  Storm storm(RunSeed() + std::uint64_t(GetParam()));
  ScratchDir dir;
  // Retrieve File with the name left empty then mostly opens a report
  // instead of pausing 3.5 s on a notice.
  std::ofstream(dir.Path() + "/NONAME.KV", std::ios::binary) << std::string(137, '\0');
  PtyProgram program(dir.Path());
  ASSERT_TRUE(OpenMainMenu(program));

  std::string sent;
  const auto end = Clock::now() + std::chrono::seconds(8);
  for (int bursts = 0; bursts < 250 && Clock::now() < end && !program.Exited();) {
    // A new burst only once the last one is handled, so that a burst is
    // never split and no Esc waits alone for the rest of its sequence.
    if (program.ReadyForKeys()) {
      const std::string chunk = storm.Chunk();
      sent += chunk;
      program.Send(chunk);
      ++bursts;
    }
    // Now and then a pause, so that what is unfinished is settled.
    program.Pump(milliseconds(storm.Pick(0, 9) == 0 ? 40 : storm.Pick(0, 4)));
  }
  ASSERT_TRUE(SurvivedStorm(program, sent));
  EXPECT_TRUE(QuitFromAnywhere(program));
  EXPECT_TRUE(EndedCleanly(program, 0));
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomInputE2ETest, ::testing::Range(0, 3));

// What the terminal library would take for the start of a mouse report, then
// not one: each must go whole, its last letter never reaching the menu as Q.
TEST(RandomInputE2ETest, BrokenMouseReportsAreDroppedWhole) {
  struct Case {
    const char* Name;
    const char* Bytes;
  };
  const Case cases[] = {
      {"a letter straight after the prefix", "\x1b[<q"},
      {"digits, then a letter", "\x1b[<12Q"},
      {"too long a number", "\x1b[<7961635Q"},
      {"two of three fields", "\x1b[<0;10Q"},
      {"a whole report, which is no key either", "\x1b[<0;10;5M"},
  };
  ScratchDir dir;
  PtyProgram program(dir.Path());
  ASSERT_TRUE(OpenMainMenu(program));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    program.Send(c.Bytes);
    program.WaitUntilIdle(std::chrono::seconds(3));
    ASSERT_FALSE(program.Exited()) << Printable(c.Bytes) << " ended the program";
  }
  program.Send("\x1b");
  EXPECT_TRUE(EndedCleanly(program, 0));
}

TEST(ResizeE2ETest, SigwinchStormAndSizesBelow80x25WhileDrawingLeaveItRunning) {
  SCOPED_TRACE(SeedTrace(100));
  Storm storm(RunSeed() + 100);
  ScratchDir dir;
  PtyProgram program(dir.Path());
  ASSERT_TRUE(OpenMainMenu(program));
  const std::size_t mark = program.Output().size();

  std::string sent;
  const auto end = Clock::now() + std::chrono::seconds(2);
  while (Clock::now() < end && !program.Exited()) {
    switch (storm.Pick(0, 4)) {
      case 0:
      case 1:  // mostly too small, now and then big enough or bigger
        program.Resize(storm.Pick(1, 100), storm.Pick(1, 30));
        break;
      case 2:
        kill(program.Pid(), SIGWINCH);  // the same size again
        break;
      default:  // commands that open exploding windows, fields and reports
        if (program.ReadyForKeys()) {
          const std::string key = storm.Key();
          sent += key;
          program.Send(key);
        }
        break;
    }
    program.Pump(milliseconds(storm.Pick(0, 6)));
  }
  program.Resize(80, 25);
  ASSERT_TRUE(SurvivedStorm(program, sent));
  EXPECT_NE(program.Output().find("Please make the", mark), std::string::npos) << "never shown too small";
  EXPECT_TRUE(QuitFromAnywhere(program));
  EXPECT_TRUE(EndedCleanly(program, 0));
}

// Where the program is when the signal comes, and how to get it there.
struct Moment {
  const char* Name;
  std::function<::testing::AssertionResult(PtyProgram&)> Reach;
  int LatestMs;  // the signal comes at a random time up to this long after
};

::testing::AssertionResult Type(PtyProgram& program, std::string_view keys, std::string_view shows) {
  const std::size_t mark = program.Output().size();
  program.Send(keys);
  if (auto ok = program.WaitForOutput(shows, mark); !ok) return ok;
  program.WaitUntilQuiet(milliseconds(30));
  return ::testing::AssertionSuccess();
}

const Moment Moments[] = {
    {"at the start-up notice", [](PtyProgram& p) { return p.WaitForOutput(NoticePrompt, 0); }, 200},
    {"at the main menu", OpenMainMenu, 200},
    {"in the file-name field",
     [](PtyProgram& p) {
       if (auto ok = OpenMainMenu(p); !ok) return ok;
       if (auto ok = Type(p, "e", "Enter File Name"); !ok) return ok;
       p.Send("AB");
       return ::testing::AssertionSuccess();
     },
     100},
    {"in a field of the input screen",
     [](PtyProgram& p) {
       if (auto ok = OpenMainMenu(p); !ok) return ok;
       if (auto ok = Type(p, "e", "Enter File Name"); !ok) return ok;
       if (auto ok = Type(p, "ACME\r", "Input Screen One"); !ok) return ok;
       p.Send("Acme");
       return ::testing::AssertionSuccess();
     },
     100},
    {"during the pause of a notice",
     [](PtyProgram& p) {
       if (auto ok = OpenMainMenu(p); !ok) return ok;
       if (auto ok = Type(p, "r", "Enter File Name"); !ok) return ok;
       const std::size_t mark = p.Output().size();
       p.Send("NOSUCH\r");
       return p.WaitForOutput("File Not Found", mark);
     },
     3000},
    {"while a window explodes",
     [](PtyProgram& p) {
       if (auto ok = OpenMainMenu(p); !ok) return ok;
       p.Send("p");
       return ::testing::AssertionSuccess();
     },
     120},
};

class StopSignalE2ETest : public ::testing::TestWithParam<int> {};

TEST_P(StopSignalE2ETest, EndsWith128PlusTheSignalAndRestoresTheTerminalWherever) {
  const int signo = GetParam();
  SCOPED_TRACE(SeedTrace(std::uint64_t(200 + signo)));
  Storm timing(RunSeed() + std::uint64_t(200 + signo));
  for (const Moment& moment : Moments) {
    SCOPED_TRACE(moment.Name);
    ScratchDir dir;
    PtyProgram program(dir.Path());
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(moment.Reach(program));
    const int delayMs = timing.Pick(0, moment.LatestMs);
    SCOPED_TRACE("signal " + std::to_string(delayMs) + " ms after");
    program.Pump(milliseconds(delayMs));
    ASSERT_FALSE(program.Exited());
    ASSERT_EQ(kill(program.Pid(), signo), 0);
    EXPECT_TRUE(EndedCleanly(program, 128 + signo));
  }
}

INSTANTIATE_TEST_SUITE_P(TermAndHup, StopSignalE2ETest, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGHUP");
                         });

TEST(StopSignalE2ETest, TerminalThatGoesAwayEndsItAsAHangUp) {
  ScratchDir dir;
  PtyProgram program(dir.Path());
  ASSERT_TRUE(OpenMainMenu(program));
  program.HangUp();
  EXPECT_TRUE(program.WaitForExit(128 + SIGHUP, std::chrono::seconds(3)));
  EXPECT_EQ(program.Stderr(), "");
}

// Runs a tool to its end, for at most timeout; false when it failed or took too long.
bool RunTool(const std::vector<std::string>& args, Clock::duration timeout) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (pid < 0) return false;
  const auto end = Clock::now() + timeout;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() >= end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(milliseconds(1));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool SameCell(const PaneCell& a, const PaneCell& b) {
  return a.Glyph == b.Glyph && a.Fg == b.Fg && a.Bg == b.Bg && a.Bold == b.Bold && a.Dim == b.Dim &&
         a.Italic == b.Italic && a.Underline == b.Underline && a.Blink == b.Blink && a.Reverse == b.Reverse &&
         a.Hidden == b.Hidden && a.Strike == b.Strike;
}

bool SameScreen(const PaneScreen& a, const PaneScreen& b) {
  if (a.Cells.size() != b.Cells.size()) return false;
  for (std::size_t r = 0; r < a.Cells.size(); ++r) {
    if (a.Cells[r].size() != b.Cells[r].size()) return false;
    for (std::size_t c = 0; c < a.Cells[r].size(); ++c)
      if (!SameCell(a.Cells[r][c], b.Cells[r][c])) return false;
  }
  return true;
}

TEST(ResizeE2ETest, MainScreenComesBackExactlyAfterSizesBelowAndAbove80x25) {
  SCOPED_TRACE(SeedTrace(300));
  Storm storm(RunSeed() + 300);
  TmuxSession session;
  ASSERT_TRUE(session.Run(ShellQuote(KESTROVA_BINARY)));
  ASSERT_TRUE(session.WaitForText(NoticePrompt));
  ASSERT_TRUE(session.SendKeys({"Enter"}));
  // Settled: the same main screen twice running, text and colours.
  PaneScreen before;
  ASSERT_TRUE(session.WaitUntil(
      [&](const PaneScreen& s) {
        const bool settled = s.Contains("Quit To DOS") && !s.Contains(NoticePrompt) && SameScreen(s, before);
        before = s;
        return settled;
      },
      "the main screen"));

  const std::string socket = session.Format("#{socket_path}"), target = session.Format("#{session_name}");
  const auto resize = [&](int cols, int rows) {
    return RunTool(
        {"tmux", "-S", socket, "resize-window", "-t", target, "-x", std::to_string(cols), "-y", std::to_string(rows)},
        std::chrono::seconds(5));
  };
  ASSERT_TRUE(resize(60, 20));
  ASSERT_TRUE(session.WaitForText("Please make the terminal at least 80x25 (it is 60x20)."));
  // Keys that only move the bar, so that Home at the end says where it is,
  // whichever of them came while the screen was too small and were dropped.
  static const char* const keys[] = {"Down", "Up", "End", "Home", "Left", "F1", "PPage"};
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(resize(storm.Pick(20, 120), storm.Pick(5, 40)));
    ASSERT_TRUE(session.SendKeys({keys[storm.Pick(0, int(std::size(keys)) - 1)]}));
    std::this_thread::sleep_for(milliseconds(storm.Pick(0, 20)));
  }
  ASSERT_TRUE(resize(80, 25));
  ASSERT_TRUE(session.WaitUntil([](const PaneScreen& s) { return !s.Contains("Please make"); }, "a big enough screen"));
  ASSERT_TRUE(session.SendKeys({"Home"}));
  EXPECT_TRUE(session.WaitUntil([&](const PaneScreen& s) { return SameScreen(s, before); },
                                "the main screen exactly as before:\n" + before.Dump()));
  EXPECT_EQ(session.Format("#{cursor_flag}"), "0");

  ASSERT_TRUE(session.SendKeys({"Escape"}));
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitCode(), 0);
  EXPECT_TRUE(session.TerminalRestored());
}

}  // namespace
