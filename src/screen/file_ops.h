#pragma once
// The file-system seam: data files are read and written through one installed
// FileOps, so that a test can make any step fail. Also the open-file handle and
// the case-blind name lookup of the current directory.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Each call returns what its POSIX counterpart returns and sets errno alike.
class FileOps {
 public:
  virtual ~FileOps() = default;
  // Creates a new file for writing only; fails when the name exists (a link included).
  virtual int CreateExclusive(const std::string& path, mode_t mode) = 0;
  // Opens for reading only, without blocking on a pipe or device that has no writer.
  virtual int OpenForReading(const std::string& path) = 0;
  virtual ssize_t Write(int fd, std::span<const std::uint8_t> bytes) = 0;
  virtual ssize_t Read(int fd, std::span<std::uint8_t> buffer) = 0;
  virtual int ChangeMode(int fd, mode_t mode) = 0;
  virtual int SyncFile(int fd) = 0;
  // The descriptor is released even when this fails.
  virtual int Close(int fd) = 0;
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  // Makes the directory's entries (a rename into it) durable.
  virtual int SyncDirectory(const std::string& path) = 0;
  virtual int Stat(const std::string& path, struct stat& info) = 0;  // follows links
  virtual int StatOpen(int fd, struct stat& info) = 0;
  virtual int Remove(const std::string& path) = 0;
  // Whether this process may write the file. Root passes whatever the mode
  // bits say, so callers that mean "read-only" test the bits as well.
  virtual bool MayWrite(const std::string& path) = 0;
};

class PosixFileOps : public FileOps {
 public:
  int CreateExclusive(const std::string& path, mode_t mode) override;
  int OpenForReading(const std::string& path) override;
  ssize_t Write(int fd, std::span<const std::uint8_t> bytes) override;
  ssize_t Read(int fd, std::span<std::uint8_t> buffer) override;
  int ChangeMode(int fd, mode_t mode) override;
  int SyncFile(int fd) override;
  int Close(int fd) override;
  int Rename(const std::string& from, const std::string& to) override;
  int SyncDirectory(const std::string& path) override;
  int Stat(const std::string& path, struct stat& info) override;
  int StatOpen(int fd, struct stat& info) override;
  int Remove(const std::string& path) override;
  bool MayWrite(const std::string& path) override;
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

enum class FileStep { Create, ChangeMode, Write, ShortWrite, SyncFile, Close, Rename, SyncDirectory, Open, Read, Stat };

// For tests: POSIX, except that one step fails the way a failing or full disk
// makes it fail. ShortWrite stores half of the first write's bytes and then
// refuses the rest with ENOSPC; Close releases the descriptor and reports EIO.
class FailingFileOps : public PosixFileOps {
 public:
  explicit FailingFileOps(FileStep failing) : failing_(failing) {}
  int CreateExclusive(const std::string& path, mode_t mode) override;
  int OpenForReading(const std::string& path) override;
  ssize_t Write(int fd, std::span<const std::uint8_t> bytes) override;
  ssize_t Read(int fd, std::span<std::uint8_t> buffer) override;
  int ChangeMode(int fd, mode_t mode) override;
  int SyncFile(int fd) override;
  int Close(int fd) override;
  int Rename(const std::string& from, const std::string& to) override;
  int SyncDirectory(const std::string& path) override;
  int Stat(const std::string& path, struct stat& info) override;
  int StatOpen(int fd, struct stat& info) override;

 private:
  FileStep failing_;
  bool wroteShort_ = false;
};

// An open file descriptor, closed through Files() when the handle ends.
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

  // False when any write fails; a short write is continued until all is stored.
  [[nodiscard]] bool WriteAll(std::span<const std::uint8_t> bytes);
  // Everything from the current position to the end; nullopt when a read fails.
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> ReadToEnd();
  // Releases the descriptor; false when the close reported an error, such
  // as a write-back that failed.
  [[nodiscard]] bool Close();

 private:
  int fd_ = -1;
};

// Compares ASCII letters without regard to case and every other byte exactly.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// The name of the entry in the current directory that matches name without
// regard to ASCII letter case: name itself when it exists, otherwise the first
// match in directory order; nullopt when nothing matches.
std::optional<std::string> FindNameIgnoringCase(std::string_view name);
// The same inside directory; the name found, without the directory.
std::optional<std::string> FindNameIgnoringCase(const std::string& directory, std::string_view name);
