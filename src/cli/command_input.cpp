/*
 * Opens a file or takes standard input, hands its bytes out through a callable, and keeps a failed
 * read's errno until TellReadError is called.
 */
#include "cli/command_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "cli/interruption.h"
#include "platform/cp437.h"

CommandInput::CommandInput(const std::string& file, CommandStreams& io)
    : io_(io),
      standardInput_(file == "-"),
      source_(standardInput_ ? "(standard input)" : PrintableUtf8(file)),
      opened_(standardInput_ ? -1 : ::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
  if (IsOpen()) return;
  const int error = errno;
  io_.Tell({.Kind = Failure::NotFound, .Where = source_, .Errno = error});
}

ByteSource CommandInput::Bytes() {
  const int fd = standardInput_ ? STDIN_FILENO : opened_.Fd();
  // The callable captures this to set readError_, so the CommandInput must outlive it.
  return [this, fd](std::span<char> buffer) -> std::optional<std::size_t> {
    for (;;) {
      // A command that is to end stops reading (an interrupted read ends with EINTR).
      if (*Interruption() != 0) return std::nullopt;
      const ssize_t got = ::read(fd, buffer.data(), buffer.size());
      // The end of the input is a count of 0, not nullopt.
      if (got >= 0) return std::size_t(got);
      if (errno != EINTR) {
        readError_ = errno;
        return std::nullopt;
      }
    }
  };
}

bool CommandInput::TellReadError() const {
  if (readError_ != 0) io_.Tell({.Kind = Failure::BadData, .Where = source_, .Errno = readError_});
  return readError_ != 0;
}
