#include "shell/command_output.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "company/data_file.h"
#include "screen/cp437.h"
#include "shell/command_line.h"
#include "shell/interruption.h"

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

Delivery Flush(std::ostringstream& buffer) {
  const Delivery delivery = WriteAll(STDOUT_FILENO, buffer.view());
  buffer.str({});
  return delivery;
}

void Tell(std::string_view line) { (void)WriteAll(STDERR_FILENO, "kestrova: " + std::string(line) + "\n"); }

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

std::string_view Reason(Failure failure) { return failure == Failure::NotFound ? "not found" : "damaged"; }

bool ForEachRecord(const std::vector<std::string>& files,
                   const std::function<bool(const std::string& file, const CompanyRecord& record)>& use) {
  bool allRead = true;
  for (const std::string& file : files) {
    const auto [directory, baseName] = DataFileLocation(file);
    const Result<CompanyRecord> read = ReadCompanyFile(directory, baseName);
    if (!read.Ok()) {
      Complain(file + ": " + std::string(Reason(read.Error)));
      allRead = false;
      continue;
    }
    if (!use(file, read.Value)) break;
  }
  return allRead;
}

std::size_t TerminalColumns() {
  winsize size{};
  if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
    return size.ws_col;
  return 0;
}

