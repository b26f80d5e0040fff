#pragma once
// For tests: the POSIX file operations, except that one step fails the way a
// failing or full disk makes it fail.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "platform/file_ops.h"

// A step is one call or a few alike: Open is both opens of a file, Stat both
// stats, Rename both renames.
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

// Fails step from its fromCall-th call on (the first by default), so that a
// later file of a batch can fail after earlier ones went through; with
// lastCall, only up to that call, so that a second try (a write-back) can go
// through. ShortWrite stores half of the first write's bytes and then refuses
// the rest with ENOSPC; Close releases the descriptor and reports EIO.
class FailingFileOps : public FileOps {
 public:
  explicit FailingFileOps(FileStep failing, int fromCall = 1, int lastCall = std::numeric_limits<int>::max())
      : failing_(failing), fromCall_(fromCall), lastCall_(lastCall) {}

  ssize_t WriteAt(int fd, std::span<const std::uint8_t> bytes, off_t offset) override;

 protected:
  int Fault(FileCall call) override;

 private:
  // Counts a call of the failing step and says whether it is to fail.
  bool Fails();

  FileStep failing_;
  int fromCall_;
  int lastCall_;
  int calls_ = 0;
  bool wroteShort_ = false;
};
