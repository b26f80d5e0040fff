#include "cli/command_output.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "cli/interruption.h"
#include "platform/cp437.h"
#include "record/data_file_list.h"

namespace {

constexpr std::size_t OutputBlock = 64 * 1024;

// Made on first use: the full-screen program never needs it.
std::ostringstream& Held() {
  static std::ostringstream held;
  return held;
}

bool outputStopped = false;

}  // namespace

Delivery WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      if (errno != EPIPE && fd != STDERR_FILENO) {
        const std::string message = std::string("kestrova: write error: ") + std::strerror(errno) + "\n";
        (void)WriteAll(STDERR_FILENO, message);
      }
      return Delivery::Stopped;
    }
    text.remove_prefix(std::size_t(written));
  }
  return Delivery::Done;
}

std::ostream& Output() { return Held(); }

Delivery SendOutput(bool whole) {
  if (outputStopped) return Delivery::Stopped;
  std::ostringstream& held = Held();
  if (held.view().empty() || (!whole && held.view().size() < OutputBlock)) return Delivery::Done;
  outputStopped = WriteAll(STDOUT_FILENO, held.view()) == Delivery::Stopped;
  held.str({});
  return outputStopped ? Delivery::Stopped : Delivery::Done;
}

void Tell(std::string_view line) {
  (void)SendOutput(/*whole=*/true);
  (void)WriteAll(STDERR_FILENO, "kestrova: " + std::string(line) + "\n");
}

void Complain(std::string_view problem) { Tell(PrintableUtf8(problem)); }

bool UserLocaleIsUtf8() {
  // The program itself stays in the C locale; only the user's is asked.
  const locale_t user = newlocale(LC_CTYPE_MASK, "", locale_t(0));
  if (user == locale_t(0)) return false;
  const bool utf8 = std::string_view(nl_langinfo_l(CODESET, user)) == "UTF-8";
  freelocale(user);
  return utf8;
}

CommandInput::CommandInput(const std::string& file)
    : standardInput_(file == "-"),
      source_(standardInput_ ? "(standard input)" : PrintableUtf8(file)),
      opened_(standardInput_ ? -1 : ::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
  if (IsOpen()) return;
  const int error = errno;
  Tell(source_ + ": " + std::strerror(error));
}

ByteSource CommandInput::Bytes() {
  const int fd = standardInput_ ? STDIN_FILENO : opened_.Fd();
  return [this, fd](std::span<char> buffer) -> std::optional<std::size_t> {
    for (;;) {
      // A command that is to end stops reading (an interrupted read ends with EINTR).
      if (*Interruption() != 0) return std::nullopt;
      const ssize_t got = ::read(fd, buffer.data(), buffer.size());
      if (got >= 0) return std::size_t(got);
      if (errno != EINTR) {
        readError_ = errno;
        return std::nullopt;
      }
    }
  };
}

bool CommandInput::TellReadError() const {
  if (readError_ != 0) Tell(source_ + ": " + std::strerror(readError_));
  return readError_ != 0;
}

std::size_t TerminalColumns() {
  winsize size{};
  if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 0;
}

std::string ProblemLine(const Problem& problem) {
  std::string line = problem.Where;
  if (!problem.What.empty()) line += (line.empty() ? "" : ": ") + problem.What;
  if (problem.Errno != 0) line += (line.empty() ? "" : ": ") + std::string(std::strerror(problem.Errno));
  return line;
}

void TellProblems(const ImportBatch& batch) {
  const CheckedRows& checked = batch.Checked;
  const ImportedFiles& files = batch.Files;
  switch (batch.Ended) {
    case BatchEnd::Saved:
      return;
    case BatchEnd::Interrupted:
      return Tell("interrupted: nothing was imported");
    case BatchEnd::Refused:
      for (const Problem& problem : checked.Problems) Tell(ProblemLine(problem));
      if (checked.ProblemCount > checked.Problems.size())
        Tell("and " + std::to_string(checked.ProblemCount - checked.Problems.size()) + " more problems");
      return Tell("nothing was imported");
    case BatchEnd::NotSaved:
      Complain(ProblemLine(files.Failure));
      if (!files.KeptEarlier.empty())
        Complain(files.FailedFile + ": its earlier content is kept in " + files.KeptEarlier);
      for (const SavedFile& file : files.Saved)
        Complain(PrintableUtf8(file.Name) + (file.Replaced ? ": already replaced" : ": already created"));
      return Complain(files.Saved.empty() ? "nothing was imported" : "the files above were imported, no others");
  }
}

std::string_view Reason(Failure failure) { return failure == Failure::NotFound ? "not found" : "damaged"; }

bool ForEachDataFile(const std::vector<std::string>& files, PeriodsRead which,
                     const std::function<bool(const std::string& label, DataFileRead& read)>& use) {
  bool allRead = true;
  const bool listed = files.empty();
  std::vector<std::string> names;
  if (listed) {
    Result<std::vector<std::string>> found = DataFileNames(".");
    if (!found.Ok()) {
      Tell(std::string("the current directory cannot be listed: ") + std::strerror(errno));
      return false;
    }
    names = std::move(found.Value);
  }
  DataFileReader reader;
  for (const std::string& file : listed ? names : files) {
    Result<DataFileRead> read = reader.Read(file, which);
    // An empty file holds no company to report or to restore.
    if (read.Ok() && read.Value.Periods.empty()) read.Error = {Failure::BadData};
    if (!read.Ok()) {
      Complain(file + ": " + std::string(Reason(read.Error.Kind)));
      allRead = false;
      continue;
    }
    if (!use(file, read.Value)) break;
  }
  return allRead;
}
