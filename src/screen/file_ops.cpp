/*
 * Routes file access through one replaceable set of operations, plain POSIX at the start and
 * swapped for the length of a scope. FileHandle owns a descriptor and sends its reads, writes and
 * close to whichever set is installed at that moment, so a set that makes a chosen step fail
 * reaches it without any change in the caller. The name lookups at the end call the system
 * directly and do not notice the swap.
 */
#include "screen/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace {

PosixFileOps posixOps;
FileOps* installed = &posixOps;

int Fail(int error) {
  errno = error;
  return -1;
}

}  // namespace

int PosixFileOps::CreateExclusive(const std::string& path, mode_t mode) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}

int PosixFileOps::OpenForReading(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

ssize_t PosixFileOps::Write(int fd, std::span<const std::uint8_t> bytes) {
  return ::write(fd, bytes.data(), bytes.size());
}

ssize_t PosixFileOps::Read(int fd, std::span<std::uint8_t> buffer) { return ::read(fd, buffer.data(), buffer.size()); }

int PosixFileOps::ChangeMode(int fd, mode_t mode) { return ::fchmod(fd, mode); }

int PosixFileOps::SyncFile(int fd) { return ::fsync(fd); }

int PosixFileOps::Close(int fd) { return ::close(fd); }

int PosixFileOps::Rename(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()); }

int PosixFileOps::SyncDirectory(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::fsync(fd) != 0) {
    // The close below may overwrite errno, so the error of the failed fsync is kept and put back
    // for the caller.
    const int error = errno;
    ::close(fd);
    return Fail(error);
  }
  return ::close(fd);
}

int PosixFileOps::Stat(const std::string& path, struct stat& info) { return ::stat(path.c_str(), &info); }

int PosixFileOps::StatOpen(int fd, struct stat& info) { return ::fstat(fd, &info); }

int PosixFileOps::Remove(const std::string& path) { return ::unlink(path.c_str()); }

bool PosixFileOps::MayWrite(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

FileOps& Files() { return *installed; }

// Only a pointer is kept, so ops must outlive the scope. Nested scopes must end innermost first
// for the right set to come back.
ScopedFileOps::ScopedFileOps(FileOps& ops) : previous_(installed) { installed = &ops; }

ScopedFileOps::~ScopedFileOps() { installed = previous_; }

int FailingFileOps::CreateExclusive(const std::string& path, mode_t mode) {
  return failing_ == FileStep::Create ? Fail(ENOSPC) : PosixFileOps::CreateExclusive(path, mode);
}

int FailingFileOps::OpenForReading(const std::string& path) {
  return failing_ == FileStep::Open ? Fail(EACCES) : PosixFileOps::OpenForReading(path);
}

ssize_t FailingFileOps::Write(int fd, std::span<const std::uint8_t> bytes) {
  if (failing_ == FileStep::Write) return Fail(EIO);
  // Of a first write of 10 bytes, 5 are stored and 5 is returned; WriteAll then comes back with
  // the other 5 and gets ENOSPC. The flag is never reset, so one object gives a single short
  // write.
  if (failing_ == FileStep::ShortWrite) {
    if (wroteShort_) return Fail(ENOSPC);
    wroteShort_ = true;
    return PosixFileOps::Write(fd, bytes.first(bytes.size() / 2));
  }
  return PosixFileOps::Write(fd, bytes);
}

ssize_t FailingFileOps::Read(int fd, std::span<std::uint8_t> buffer) {
  return failing_ == FileStep::Read ? Fail(EIO) : PosixFileOps::Read(fd, buffer);
}

int FailingFileOps::ChangeMode(int fd, mode_t mode) {
  return failing_ == FileStep::ChangeMode ? Fail(EPERM) : PosixFileOps::ChangeMode(fd, mode);
}

int FailingFileOps::SyncFile(int fd) { return failing_ == FileStep::SyncFile ? Fail(EIO) : PosixFileOps::SyncFile(fd); }

int FailingFileOps::Close(int fd) {
  // The real close runs first, so the descriptor is released even when the step is made to fail.
  const int closed = PosixFileOps::Close(fd);
  return failing_ == FileStep::Close ? Fail(EIO) : closed;
}

int FailingFileOps::Rename(const std::string& from, const std::string& to) {
  return failing_ == FileStep::Rename ? Fail(EIO) : PosixFileOps::Rename(from, to);
}

int FailingFileOps::SyncDirectory(const std::string& path) {
  return failing_ == FileStep::SyncDirectory ? Fail(EIO) : PosixFileOps::SyncDirectory(path);
}

int FailingFileOps::Stat(const std::string& path, struct stat& info) {
  return failing_ == FileStep::Stat ? Fail(EIO) : PosixFileOps::Stat(path, info);
}

int FailingFileOps::StatOpen(int fd, struct stat& info) {
  return failing_ == FileStep::Stat ? Fail(EIO) : PosixFileOps::StatOpen(fd, info);
}

// The source is left at -1, so its destructor does not close the descriptor that now belongs here.
FileHandle::FileHandle(FileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  // Without this test, moving a handle onto itself would close its own descriptor.
  if (this != &other) {
    (void)Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileHandle::~FileHandle() { (void)Close(); }

bool FileHandle::WriteAll(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = Files().Write(fd_, bytes);
    if (written < 0 && errno == EINTR) continue;
    // A write that stores nothing counts as a failure too, since repeating it could loop forever.
    if (written <= 0) return false;
    bytes = bytes.subspan(std::size_t(written));
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> FileHandle::ReadToEnd() {
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[4096];
  for (;;) {
    const ssize_t got = Files().Read(fd_, chunk);
    if (got < 0 && errno == EINTR) continue;
    // Bytes gathered before the failure are discarded, so a caller never mistakes part of a file
    // for the whole.
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
}

bool FileHandle::Close() {
  if (fd_ < 0) return true;
  const int fd = fd_;
  fd_ = -1;  // Linux releases the descriptor even when close fails; never retry it
  return Files().Close(fd) == 0;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  // Shifts a to z only, whatever the locale: 'c' is 2 past 'a' and becomes 'C'.
  const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

std::optional<std::string> FindNameIgnoringCase(std::string_view name) { return FindNameIgnoringCase(".", name); }

std::optional<std::string> FindNameIgnoringCase(const std::string& directory, std::string_view name) {
  const std::string exact(name);
  struct stat info;
  // An exact match wins over entries that differ only in case. lstat does not follow links, so a
  // link whose target is gone still counts as present.
  if (::lstat((directory + "/" + exact).c_str(), &info) == 0) return exact;

  // The smart pointer closes the directory on each of the returns below.
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), &::closedir);
  if (!dir) return std::nullopt;
  while (const dirent* entry = ::readdir(dir.get()))
    if (EqualIgnoringCase(entry->d_name, name)) return std::string(entry->d_name);
  return std::nullopt;
}
