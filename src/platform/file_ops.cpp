/*
 * Wraps Linux file calls in virtual methods that can be made to fail, and builds an owning
 * descriptor handle on top. A call goes through Files() to the installed object, which consults
 * its Fault hook and then enters the kernel; a failure comes back as -1 or false with errno set.
 * The installed pointer is shared by the whole process without synchronisation, so ScopedFileOps
 * objects must end in the reverse of the order they began. FileHandle reads, writes and closes
 * through whichever object is installed at that moment.
 */
#include "platform/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace {

FileOps posixOps;
FileOps* installed = &posixOps;

int Fail(int error) {
  errno = error;
  return -1;
}

// A directory this user may enter but not list still gives its files by
// their exact names, as a path through it does; it just cannot be listed,
// locked or flushed.
int OpenDirectoryAt(int at, const std::string& path, int flags) {
  // O_DIRECTORY matters for the entry case too: combined with O_NOFOLLOW and O_PATH, a link would
  // otherwise be opened as itself instead of failing.
  const int fd = ::openat(at, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
  // Opening with O_PATH needs no read permission on the directory, only search permission on the
  // way to it. When this second open fails as well, its errno is the one the caller sees.
  if (fd < 0 && errno == EACCES) return ::openat(at, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | flags);
  return fd;
}

}  // namespace

int FileOps::Fault(FileCall) { return 0; }

int FileOps::OpenDirectory(int at, const std::string& path) {
  if (const int error = Fault(FileCall::OpenDirectory)) return Fail(error);
  return OpenDirectoryAt(at, path, 0);
}

int FileOps::OpenDirectoryEntry(int dir, const std::string& name) {
  if (const int error = Fault(FileCall::OpenDirectoryEntry)) return Fail(error);
  return OpenDirectoryAt(dir, name, O_NOFOLLOW);
}

int FileOps::CreateExclusive(int dir, const std::string& name, mode_t mode) {
  if (const int error = Fault(FileCall::CreateExclusive)) return Fail(error);
  // The process's umask still takes bits away from mode here; ChangeMode sets them exactly.
  return ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}

int FileOps::OpenForReading(int dir, const std::string& name) {
  if (const int error = Fault(FileCall::OpenForReading)) return Fail(error);
  return ::openat(dir, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

int FileOps::OpenForWriting(int dir, const std::string& name) {
  if (const int error = Fault(FileCall::OpenForWriting)) return Fail(error);
  // With neither O_CREAT nor O_TRUNC, a missing file fails with ENOENT and an existing one keeps
  // its contents until WriteAt or Truncate changes them.
  return ::openat(dir, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

ssize_t FileOps::WriteAt(int fd, std::span<const std::uint8_t> bytes, off_t offset) {
  if (const int error = Fault(FileCall::WriteAt)) return Fail(error);
  // May store fewer bytes than asked; FileHandle::WriteAllAt carries on from there. The
  // descriptor's own file position is neither used nor moved.
  return ::pwrite(fd, bytes.data(), bytes.size(), offset);
}

ssize_t FileOps::ReadAt(int fd, std::span<std::uint8_t> buffer, off_t offset) {
  if (const int error = Fault(FileCall::ReadAt)) return Fail(error);
  return ::pread(fd, buffer.data(), buffer.size(), offset);
}

int FileOps::ChangeMode(int fd, mode_t mode) {
  if (const int error = Fault(FileCall::ChangeMode)) return Fail(error);
  return ::fchmod(fd, mode);
}

int FileOps::ChangeOwner(int fd, uid_t owner, gid_t group) {
  if (const int error = Fault(FileCall::ChangeOwner)) return Fail(error);
  // An id of -1 leaves that owner or group as it is. Changing the owner can clear the set-user-ID
  // and set-group-ID bits, so a mode that has them must be set afterwards.
  return ::fchown(fd, owner, group);
}

int FileOps::Truncate(int fd, off_t length) {
  if (const int error = Fault(FileCall::Truncate)) return Fail(error);
  return ::ftruncate(fd, length);
}

int FileOps::SyncFile(int fd) {
  if (const int error = Fault(FileCall::SyncFile)) return Fail(error);
  // Covers the file's data and metadata but not the name that leads to it; a new or renamed entry
  // needs SyncDirectory too.
  return ::fsync(fd);
}

int FileOps::SyncFileSystem(int fd) {
  if (const int error = Fault(FileCall::SyncFileSystem)) return Fail(error);
  return ::syncfs(fd);
}

int FileOps::Close(int fd) {
  // Closing comes before the hook, so an injected failure leaves no descriptor open, and its errno
  // replaces the outcome of the real close.
  const int closed = ::close(fd);
  if (const int error = Fault(FileCall::Close)) return Fail(error);
  return closed;
}

int FileOps::Rename(int dir, const std::string& from, const std::string& to) {
  if (const int error = Fault(FileCall::Rename)) return Fail(error);
  return ::renameat(dir, from.c_str(), dir, to.c_str());
}

int FileOps::RenameNoReplace(int dir, const std::string& from, const std::string& to) {
  if (const int error = Fault(FileCall::RenameNoReplace)) return Fail(error);
  // The kernel checks for the target and renames in one step, so no other process can create the
  // name in between.
  return ::renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE);
}

int FileOps::Link(int dir, const std::string& from, const std::string& to) {
  if (const int error = Fault(FileCall::Link)) return Fail(error);
  return ::linkat(dir, from.c_str(), dir, to.c_str(), 0);
}

int FileOps::SyncDirectory(int dir) {
  if (const int error = Fault(FileCall::SyncDirectory)) return Fail(error);
  return ::fsync(dir);
}

int FileOps::StatAt(int dir, const std::string& name, struct stat& info, bool followLink) {
  if (const int error = Fault(FileCall::StatAt)) return Fail(error);
  return ::fstatat(dir, name.c_str(), &info, followLink ? 0 : AT_SYMLINK_NOFOLLOW);
}

int FileOps::StatOpen(int fd, struct stat& info) {
  if (const int error = Fault(FileCall::StatOpen)) return Fail(error);
  return ::fstat(fd, &info);
}

int FileOps::StatFileSystem(int fd, struct statfs& info) {
  if (const int error = Fault(FileCall::StatFileSystem)) return Fail(error);
  return ::fstatfs(fd, &info);
}

int FileOps::ReadLink(int dir, const std::string& name, std::string& target) {
  if (const int error = Fault(FileCall::ReadLink)) return Fail(error);
  // A link's size is what lstat says, but it can change under us: grow until the target fits.
  for (std::size_t size = 256;; size *= 2) {
    target.resize(size);
    const ssize_t got = ::readlinkat(dir, name.c_str(), target.data(), size);
    if (got < 0) return -1;
    // readlinkat cuts a long target silently, so a full buffer counts as perhaps cut. A target of
    // 300 bytes fills 256, then fits in 512; one of exactly 256 bytes also takes the second round.
    if (std::size_t(got) < size) {
      target.resize(std::size_t(got));
      return 0;
    }
    // Bounds the doubling: a target that still fills 1048576 bytes is given up as too long.
    if (size >= (1u << 20)) return Fail(ENAMETOOLONG);
  }
}

int FileOps::Remove(int dir, const std::string& name) {
  if (const int error = Fault(FileCall::Remove)) return Fail(error);
  return ::unlinkat(dir, name.c_str(), 0);
}

bool FileOps::MayWrite(int dir, const std::string& name) {
  if (const int error = Fault(FileCall::MayWrite)) {
    errno = error;
    return false;
  }
  return ::faccessat(dir, name.c_str(), W_OK, 0) == 0;
}

int FileOps::Lock(int fd, bool exclusive) {
  if (const int error = Fault(FileCall::Lock)) return Fail(error);
  // The zeroed fields count: l_len 0 means up to the end of the file, and open-file-description
  // locks require l_pid to be 0.
  struct flock lock {};
  lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;  // from 0 to the end, however far the file grows
  return ::fcntl(fd, F_OFD_SETLK, &lock);
}

int FileOps::LockWhole(int fd) {
  if (const int error = Fault(FileCall::LockWhole)) return Fail(error);
  int result;
  do result = ::flock(fd, LOCK_EX | LOCK_NB);
  while (result != 0 && errno == EINTR);
  return result;
}

int FileOps::LockedByOthers(int fd) {
  if (const int error = Fault(FileCall::LockedByOthers)) return Fail(error);
  // An exclusive lock would conflict with any lock at all, except one held
  // through fd itself.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // The kernel overwrites lock with a conflicting lock, or sets only l_type to F_UNLCK when there
  // is none. Nothing is acquired by asking.
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return -1;
  return lock.l_type == F_UNLCK ? 0 : 1;
}

ssize_t FileOps::Random(std::span<std::uint8_t> bytes) {
  if (const int error = Fault(FileCall::Random)) return Fail(error);
  ssize_t got;
  do got = ::getrandom(bytes.data(), bytes.size(), 0);
  while (got < 0 && errno == EINTR);
  // Can be less than the size asked for when a signal interrupts a request above 256 bytes, so the
  // caller must compare the count.
  return got;
}

bool FileOps::ListDirectory(int dir, const std::function<bool(const char* name, unsigned char type)>& onEntry) {
  if (const int error = Fault(FileCall::ListDirectory)) {
    errno = error;
    return false;
  }
  // A copy of the descriptor, not a new open of the directory: the listing
  // must not be one more open of it, and it starts from the top whatever an
  // earlier listing through the same descriptor left behind.
  const int copy = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return false;
  // From here the stream owns copy, and closedir releases it on each way out; dir stays open for
  // the caller. Both share one read position, so onEntry must not list the same descriptor again.
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(copy), &::closedir);
  if (!listing) {
    ::close(copy);
    return false;
  }
  ::rewinddir(listing.get());
  for (;;) {
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared on each round because onEntry may have set it.
    errno = 0;
    const dirent* entry = ::readdir(listing.get());
    if (entry == nullptr) return errno == 0;
    // Stopping early at the callback's wish still counts as a successful listing. The "." and ".."
    // entries are passed on like the others.
    if (!onEntry(entry->d_name, entry->d_type)) return true;
  }
}

FileOps& Files() { return *installed; }

ScopedFileOps::ScopedFileOps(FileOps& ops) : previous_(installed) { installed = &ops; }

ScopedFileOps::~ScopedFileOps() { installed = previous_; }

bool IsSameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

FileHandle::FileHandle(FileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  // Without this test a self-move would close the descriptor and leave the handle empty.
  if (this != &other) {
    (void)Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileHandle::~FileHandle() { (void)Close(); }

bool FileHandle::WriteAllAt(std::span<const std::uint8_t> bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t written = Files().WriteAt(fd_, bytes, offset);
    if (written < 0 && errno == EINTR) continue;
    // A write that stores nothing ends the loop as a failure, since repeating it might never
    // finish. After a failure, earlier parts may already be in the file.
    if (written <= 0) return false;
    // Writing 10 bytes at offset 100 when the first call takes 4 leaves 6 bytes to go at offset
    // 104.
    bytes = bytes.subspan(std::size_t(written));
    offset += written;
  }
  return true;
}

bool FileHandle::ReadAllAt(std::span<std::uint8_t> buffer, off_t offset) {
  while (!buffer.empty()) {
    const ssize_t got = Files().ReadAt(fd_, buffer, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    buffer = buffer.subspan(std::size_t(got));
    offset += got;
  }
  return true;
}

bool FileHandle::Close() {
  // An empty, moved-from or already closed handle counts as success, so the destructor after an
  // explicit Close does nothing.
  if (fd_ < 0) return true;
  const int fd = fd_;
  fd_ = -1;  // Linux releases the descriptor even when close fails; never retry it
  return Files().Close(fd) == 0;
}

bool IsRegularEntry(int dir, const std::string& name, unsigned char type) {
  if (type == DT_REG) return true;
  if (type != DT_LNK && type != DT_UNKNOWN) return false;
  struct stat info;
  // The stat follows the link, so a dangling link or one to a directory gives false.
  return Files().StatAt(dir, name, info, /*followLink=*/true) == 0 && S_ISREG(info.st_mode);
}
