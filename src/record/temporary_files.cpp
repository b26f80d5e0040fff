#include "record/temporary_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "platform/file_ops.h"

namespace {

// Hidden, and of one length: a file of any name's length can be saved.
constexpr std::string_view TemporaryPrefix = ".kv-";
constexpr std::string_view TemporarySuffix = ".tmp";
// Letters that a case-blind file system keeps apart; 256 is a multiple of
// their count, so a random byte picks each alike.
constexpr std::string_view TemporaryLetters = "abcdefghijklmnopqrstuvwxyz234567";
constexpr std::size_t TemporaryLength = 8;
// A name the clean-up passes over.
constexpr std::string_view KeptSuffix = ".kept";
// A leftover this young may be a live save's, between its write and its rename.
constexpr std::time_t LeftoverAge = 60;
// The most names one draw of random bytes is for.
constexpr std::size_t NamesADraw = 8192;

bool IsAbandoned(int dir, const std::string& name, std::time_t now) {
  struct stat info;
  if (Files().StatAt(dir, name, info, /*followLink=*/false) != 0 || !S_ISREG(info.st_mode) ||
      info.st_uid != ::geteuid() || now - info.st_mtime < LeftoverAge)
    return false;
  FileHandle file(Files().OpenForReading(dir, name));
  struct stat opened;
  return file.IsOpen() && Files().StatOpen(file.Fd(), opened) == 0 && IsSameFile(opened, info) &&
         Files().LockedByOthers(file.Fd()) == 0;
}

}  // namespace

bool IsTemporaryName(std::string_view name) {
  if (!name.starts_with(TemporaryPrefix) || !name.ends_with(TemporarySuffix)) return false;
  const std::string_view random =
      name.substr(TemporaryPrefix.size(), name.size() - TemporaryPrefix.size() - TemporarySuffix.size());
  return random.size() == TemporaryLength && random.find_first_not_of(TemporaryLetters) == std::string_view::npos;
}

std::string KeptName(std::string_view temporary) {
  std::string kept(temporary.substr(0, temporary.size() - TemporarySuffix.size()));
  return kept += KeptSuffix;
}

std::optional<std::string> TemporaryNames::Next(std::size_t wanted) {
  if (used_ == bytes_.size()) {
    bytes_.resize(std::min(wanted, NamesADraw) * TemporaryLength);
    const ssize_t got = Files().Random(bytes_);
    // A long draw cut short by a signal still holds whole names.
    bytes_.resize(got < 0 ? 0 : std::size_t(got) / TemporaryLength * TemporaryLength);
    used_ = 0;
    if (bytes_.empty()) return std::nullopt;
  }
  std::string name(TemporaryPrefix);
  for (std::size_t i = 0; i < TemporaryLength; ++i)
    name += TemporaryLetters[bytes_[used_ + i] % TemporaryLetters.size()];
  used_ += TemporaryLength;
  return name + std::string(TemporarySuffix);
}

void RemoveLeftovers(int dir) {
  if (Files().LockedByOthers(dir) != 0) return;
  const std::time_t now = std::time(nullptr);
  std::vector<std::string> leftovers;
  (void)Files().ListDirectory(dir, [&](const char* entry, unsigned char) {
    if (IsTemporaryName(entry)) leftovers.emplace_back(entry);
    return true;
  });
  for (const std::string& leftover : leftovers)
    if (IsAbandoned(dir, leftover, now)) (void)Files().Remove(dir, leftover);
}
