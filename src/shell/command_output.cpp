/*
 * Gathers a command's standard output in one shared buffer, sends it in blocks, and walks the data
 * files a command names. Commands write to Output() and call SendOutput as they go, and must call
 * it once more with whole set, or the last partial block is never sent. Messages pass through
 * Tell, which empties the buffer first to keep both streams in order.
 */
#include "shell/command_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "screen/cp437.h"

namespace {

constexpr std::size_t OutputBlock = 64 * 1024;

// Made on first use: the full-screen program never needs it.
std::ostringstream& Held() {
  static std::ostringstream held;
  return held;
}

// Once set by a failed write it is never cleared, so later calls of SendOutput give up at once.
bool outputStopped = false;

}  // namespace

Delivery WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      // Leaving out standard error keeps a failure there from calling WriteAll again without end.
      if (errno != EPIPE && fd != STDERR_FILENO) {
        const std::string message = std::string("kestrova: write error: ") + std::strerror(errno) + "\n";
        (void)WriteAll(STDERR_FILENO, message);
      }
      return Delivery::Stopped;
    }
    // write may take only part of the text, so the loop goes on with the rest.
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
  // Emptied only after the write, which reads the buffer in place through view().
  held.str({});
  return outputStopped ? Delivery::Stopped : Delivery::Done;
}

void Tell(std::string_view line) {
  (void)SendOutput(/*whole=*/true);
  (void)WriteAll(STDERR_FILENO, "kestrova: " + std::string(line) + "\n");
}

void Complain(std::string_view problem) { Tell(PrintableUtf8(problem)); }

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
    if (read.Ok() && read.Value.Periods.empty()) read.Error = Failure::BadData;
    if (!read.Ok()) {
      Complain(file + ": " + std::string(Reason(read.Error)));
      allRead = false;
      continue;
    }
    // Stopping early does not make the result false; a caller that must know has to remember it.
    if (!use(file, read.Value)) break;
  }
  return allRead;
}
