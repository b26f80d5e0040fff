#pragma once
// The file-system seam: data files are read and written through one installed
// FileOps, so that a test can make any call fail. Also the open-file handle and
// the test of a listed entry.

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/vfs.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

// Every call of the seam, so that a test's hook can tell them apart.
enum class FileCall {
  OpenDirectory,
  OpenDirectoryEntry,
  CreateExclusive,
  OpenForReading,
  OpenForWriting,
  WriteAt,
  ReadAt,
  ChangeMode,
  ChangeOwner,
  Truncate,
  SyncFile,
  SyncFileSystem,
  Close,
  Rename,
  RenameNoReplace,
  Link,
  SyncDirectory,
  StatAt,
  StatOpen,
  StatFileSystem,
  ListDirectory,
  ReadLink,
  Remove,
  MayWrite,
  Lock,
  LockWhole,
  LockedByOthers,
  Random,
};
constexpr std::size_t FileCallCount = std::size_t(FileCall::Random) + 1;

// The file operations over POSIX. Each call returns what its POSIX
// counterpart returns and sets errno alike. Names are taken relative to an
// open directory, never as absolute paths, so that nothing depends on how
// deep that directory lies.
//
// A test's double derives from it and states only what it changes: Fault to
// fail or count calls, or one call where the double changes what it does.
class FileOps {
 public:
  virtual ~FileOps() = default;
  // Opens a directory for the calls below; path is relative to the directory
  // at (AT_FDCWD: the current one).
  virtual int OpenDirectory(int at, const std::string& path);
  // The same for one entry of dir, which must itself be a directory, not a
  // link to one.
  virtual int OpenDirectoryEntry(int dir, const std::string& name);
  // Creates a new file for writing only; fails when the name exists (a link included).
  virtual int CreateExclusive(int dir, const std::string& name, mode_t mode);
  // Opens for reading only, without blocking on a pipe or device that has no writer.
  virtual int OpenForReading(int dir, const std::string& name);
  // Opens an existing file for writing only, in place; never through a link,
  // and without blocking as OpenForReading.
  virtual int OpenForWriting(int dir, const std::string& name);
  virtual ssize_t WriteAt(int fd, std::span<const std::uint8_t> bytes, off_t offset);
  virtual ssize_t ReadAt(int fd, std::span<std::uint8_t> buffer, off_t offset);
  virtual int ChangeMode(int fd, mode_t mode);
  virtual int ChangeOwner(int fd, uid_t owner, gid_t group);
  virtual int Truncate(int fd, off_t length);
  virtual int SyncFile(int fd);
  // Flushes every file of the file system that holds fd, in one call.
  virtual int SyncFileSystem(int fd);
  // The descriptor is released even when this fails.
  virtual int Close(int fd);
  virtual int Rename(int dir, const std::string& from, const std::string& to);
  // A rename that fails with EEXIST where to exists; EINVAL or ENOSYS where
  // the file system or the kernel cannot tell.
  virtual int RenameNoReplace(int dir, const std::string& from, const std::string& to);
  // A second name for the file from; fails with EEXIST where to exists.
  virtual int Link(int dir, const std::string& from, const std::string& to);
  // Makes the directory's entries (a rename into it) durable.
  virtual int SyncDirectory(int dir);
  virtual int StatAt(int dir, const std::string& name, struct stat& info, bool followLink);
  virtual int StatOpen(int fd, struct stat& info);
  virtual int StatFileSystem(int fd, struct statfs& info);
  // Calls onEntry with each entry's name and type in the open directory dir,
  // in directory order, until it returns false; false when the directory
  // cannot be listed. The type is the listing's (DT_REG, DT_LNK, DT_UNKNOWN
  // where the file system does not say, ...), so that a caller stats only
  // the entries whose type it must learn.
  virtual bool ListDirectory(int dir, const std::function<bool(const char* name, unsigned char type)>& onEntry);
  // The target of the symbolic link name, whatever its length.
  virtual int ReadLink(int dir, const std::string& name, std::string& target);
  virtual int Remove(int dir, const std::string& name);
  // Whether this process may write the file. Root passes whatever the mode
  // bits say, so callers that mean "read-only" test the bits as well.
  virtual bool MayWrite(int dir, const std::string& name);
  // An advisory lock of the whole open file (exclusive, or shared), held by
  // the open file itself, so that it ends with its last descriptor whatever
  // process or namespace holds it; never waits.
  virtual int Lock(int fd, bool exclusive);
  // An exclusive lock of the open file or directory as a whole (flock),
  // held by the open file as Lock's is; never waits: EWOULDBLOCK while
  // another open file holds it. A directory takes it, where Lock's
  // exclusive lock needs a file open for writing.
  virtual int LockWhole(int fd);
  // 1 when an open file other than fd's holds a lock on its file, 0 when none does.
  virtual int LockedByOthers(int fd);
  // Fills bytes from the kernel's random source; the count, or -1.
  virtual ssize_t Random(std::span<std::uint8_t> bytes);

 protected:
  // The fault hook, asked before each call: an errno makes the call fail
  // with it (false, for MayWrite), 0 lets it go through. Close asks after
  // releasing the descriptor, as a failed close has released it too.
  virtual int Fault(FileCall call);
};

// The installed file operations: POSIX unless a ScopedFileOps is alive.
FileOps& Files();

// Installs ops for its scope; the ones installed before come back at its end.
class ScopedFileOps {
 public:
  explicit ScopedFileOps(FileOps& ops);
  ~ScopedFileOps();
  ScopedFileOps(const ScopedFileOps&) = delete;
  ScopedFileOps& operator=(const ScopedFileOps&) = delete;

 private:
  FileOps* previous_;
};

// Two stats of the same file: the same device and inode.
bool IsSameFile(const struct stat& a, const struct stat& b);

// An open file or directory descriptor, closed through Files() when the handle ends.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();  // closes, ignoring the result: call Close() to learn it

  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }

  // Stores bytes from offset on; false when any write fails. A short write
  // is continued until all is stored.
  [[nodiscard]] bool WriteAllAt(std::span<const std::uint8_t> bytes, off_t offset);
  // Fills buffer from offset on; false when a read fails or the file ends first.
  [[nodiscard]] bool ReadAllAt(std::span<std::uint8_t> buffer, off_t offset);
  // Releases the descriptor; false when the close reported an error, such
  // as a write-back that failed.
  [[nodiscard]] bool Close();

 private:
  int fd_ = -1;
};

// Whether the entry name of the open directory dir is a regular file or a
// link that leads to one. type is the listing's (DT_REG, DT_LNK, ...), so
// that only an entry whose type the listing does not give costs a stat;
// DT_UNKNOWN always does.
bool IsRegularEntry(int dir, const std::string& name, unsigned char type);
