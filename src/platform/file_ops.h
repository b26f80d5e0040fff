#pragma once
// The file-system seam: data files are read and written through one installed
// FileOps, so that a test can make any step fail. Also the open-file handle and
// the case-blind name lookup inside an open directory.

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/vfs.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Each call returns what its POSIX counterpart returns and sets errno alike.
// Names are taken relative to an open directory, never as absolute paths, so
// that nothing depends on how deep that directory lies.
class FileOps {
 public:
  virtual ~FileOps() = default;
  // Opens a directory for the calls below; path is relative to the directory
  // at (AT_FDCWD: the current one).
  virtual int OpenDirectory(int at, const std::string& path) = 0;
  // The same for one entry of dir, which must itself be a directory, not a
  // link to one.
  virtual int OpenDirectoryEntry(int dir, const std::string& name) = 0;
  // Creates a new file for writing only; fails when the name exists (a link included).
  virtual int CreateExclusive(int dir, const std::string& name, mode_t mode) = 0;
  // Opens for reading only, without blocking on a pipe or device that has no writer.
  virtual int OpenForReading(int dir, const std::string& name) = 0;
  // Opens an existing file for writing only, in place; never through a link,
  // and without blocking as OpenForReading.
  virtual int OpenForWriting(int dir, const std::string& name) = 0;
  virtual ssize_t WriteAt(int fd, std::span<const std::uint8_t> bytes, off_t offset) = 0;
  virtual ssize_t ReadAt(int fd, std::span<std::uint8_t> buffer, off_t offset) = 0;
  virtual int ChangeMode(int fd, mode_t mode) = 0;
  virtual int ChangeOwner(int fd, uid_t owner, gid_t group) = 0;
  virtual int Truncate(int fd, off_t length) = 0;
  virtual int SyncFile(int fd) = 0;
  // Flushes every file of the file system that holds fd, in one call.
  virtual int SyncFileSystem(int fd) = 0;
  // The descriptor is released even when this fails.
  virtual int Close(int fd) = 0;
  virtual int Rename(int dir, const std::string& from, const std::string& to) = 0;
  // A rename that fails with EEXIST where to exists; EINVAL or ENOSYS where
  // the file system or the kernel cannot tell.
  virtual int RenameNoReplace(int dir, const std::string& from, const std::string& to) = 0;
  // A second name for the file from; fails with EEXIST where to exists.
  virtual int Link(int dir, const std::string& from, const std::string& to) = 0;
  // Makes the directory's entries (a rename into it) durable.
  virtual int SyncDirectory(int dir) = 0;
  virtual int StatAt(int dir, const std::string& name, struct stat& info, bool followLink) = 0;
  virtual int StatOpen(int fd, struct stat& info) = 0;
  virtual int StatFileSystem(int fd, struct statfs& info) = 0;
  // The target of the symbolic link name, whatever its length.
  virtual int ReadLink(int dir, const std::string& name, std::string& target) = 0;
  virtual int Remove(int dir, const std::string& name) = 0;
  // Whether this process may write the file. Root passes whatever the mode
  // bits say, so callers that mean "read-only" test the bits as well.
  virtual bool MayWrite(int dir, const std::string& name) = 0;
  // An advisory lock of the whole open file (exclusive, or shared), held by
  // the open file itself, so that it ends with its last descriptor whatever
  // process or namespace holds it; never waits.
  virtual int Lock(int fd, bool exclusive) = 0;
  // 1 when an open file other than fd's holds a lock on its file, 0 when none does.
  virtual int LockedByOthers(int fd) = 0;
  // Fills bytes from the kernel's random source; the count, or -1.
  virtual ssize_t Random(std::span<std::uint8_t> bytes) = 0;
};

class PosixFileOps : public FileOps {
 public:
  int OpenDirectory(int at, const std::string& path) override;
  int OpenDirectoryEntry(int dir, const std::string& name) override;
  int CreateExclusive(int dir, const std::string& name, mode_t mode) override;
  int OpenForReading(int dir, const std::string& name) override;
  int OpenForWriting(int dir, const std::string& name) override;
  ssize_t WriteAt(int fd, std::span<const std::uint8_t> bytes, off_t offset) override;
  ssize_t ReadAt(int fd, std::span<std::uint8_t> buffer, off_t offset) override;
  int ChangeMode(int fd, mode_t mode) override;
  int ChangeOwner(int fd, uid_t owner, gid_t group) override;
  int Truncate(int fd, off_t length) override;
  int SyncFile(int fd) override;
  int SyncFileSystem(int fd) override;
  int Close(int fd) override;
  int Rename(int dir, const std::string& from, const std::string& to) override;
  int RenameNoReplace(int dir, const std::string& from, const std::string& to) override;
  int Link(int dir, const std::string& from, const std::string& to) override;
  int SyncDirectory(int dir) override;
  int StatAt(int dir, const std::string& name, struct stat& info, bool followLink) override;
  int StatOpen(int fd, struct stat& info) override;
  int StatFileSystem(int fd, struct statfs& info) override;
  int ReadLink(int dir, const std::string& name, std::string& target) override;
  int Remove(int dir, const std::string& name) override;
  bool MayWrite(int dir, const std::string& name) override;
  int Lock(int fd, bool exclusive) override;
  int LockedByOthers(int fd) override;
  ssize_t Random(std::span<std::uint8_t> bytes) override;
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

enum class FileStep {
  OpenDirectory,
  Create,
  ChangeMode,
  ChangeOwner,
  Write,
  ShortWrite,
  SyncFile,
  SyncFileSystem,
  Close,
  Rename,
  SyncDirectory,
  Open,
  Read,
  Stat,
  ReadLink,
  Truncate,
  RenameNoReplace,  // EINVAL, as from a file system that cannot refuse to replace
  Link,
  Lock,
  Random,
};

// For tests: POSIX, except that one step fails the way a failing or full disk
// makes it fail, from its fromCall-th call on (the first by default), so that
// a later file of a batch can fail after earlier ones went through; with
// lastCall, only up to that call, so that a second try (a write-back) can go
// through. Open fails both opens of a file, Rename both renames. ShortWrite
// stores half of the first write's bytes and then refuses the rest with
// ENOSPC; Close releases the descriptor and reports EIO.
class FailingFileOps : public PosixFileOps {
 public:
  explicit FailingFileOps(FileStep failing, int fromCall = 1, int lastCall = std::numeric_limits<int>::max())
      : failing_(failing), fromCall_(fromCall), lastCall_(lastCall) {}
  int OpenDirectory(int at, const std::string& path) override;
  int CreateExclusive(int dir, const std::string& name, mode_t mode) override;
  int OpenForReading(int dir, const std::string& name) override;
  int OpenForWriting(int dir, const std::string& name) override;
  ssize_t WriteAt(int fd, std::span<const std::uint8_t> bytes, off_t offset) override;
  ssize_t ReadAt(int fd, std::span<std::uint8_t> buffer, off_t offset) override;
  int ChangeMode(int fd, mode_t mode) override;
  int ChangeOwner(int fd, uid_t owner, gid_t group) override;
  int Truncate(int fd, off_t length) override;
  int SyncFile(int fd) override;
  int SyncFileSystem(int fd) override;
  int Close(int fd) override;
  int Rename(int dir, const std::string& from, const std::string& to) override;
  int RenameNoReplace(int dir, const std::string& from, const std::string& to) override;
  int Link(int dir, const std::string& from, const std::string& to) override;
  int SyncDirectory(int dir) override;
  int StatAt(int dir, const std::string& name, struct stat& info, bool followLink) override;
  int StatOpen(int fd, struct stat& info) override;
  int ReadLink(int dir, const std::string& name, std::string& target) override;
  int Lock(int fd, bool exclusive) override;
  ssize_t Random(std::span<std::uint8_t> bytes) override;

 private:
  // Counts a call of step and says whether it is to fail.
  bool Fails(FileStep step);

  FileStep failing_;
  int fromCall_;
  int lastCall_;
  int calls_ = 0;
  bool wroteShort_ = false;
};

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

// Calls onName with each entry's name in the open directory dir, in directory
// order, until it returns false; false when the directory cannot be listed.
// It does not go through Files(): a listing has no step worth failing.
bool ForEachName(int dir, const std::function<bool(const char* name)>& onName);
// The same with each entry's type as the listing gives it (DT_REG, DT_LNK,
// DT_UNKNOWN where the file system does not say, ...), so that a caller
// stats only the entries whose type it must learn.
bool ForEachEntry(int dir, const std::function<bool(const char* name, unsigned char type)>& onEntry);

// What an open directory holds under a name, ASCII letter case ignored.
struct NameMatch {
  // The regular file that matches: the name itself when it is one,
  // otherwise the first match in directory order. Anything else of a
  // matching name (a directory, a dangling link) is passed over; a link
  // counts by what it leads to. nullopt where no regular file matches.
  std::optional<std::string> File;
  // The directory was listed, and no entry of it matches the name, of any
  // kind: a file made under the name is new.
  bool Free = false;

  bool operator==(const NameMatch&) const = default;
};

// The match in the open directory dir of each of names. At most one listing
// of the directory however many names there are, and a stat only of the
// entries that match one whose type the listing does not give.
std::vector<NameMatch> FindNamesIgnoringCase(int dir, std::span<const std::string> names);
