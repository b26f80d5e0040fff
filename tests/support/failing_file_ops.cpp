/*
 * Fails the calls of one chosen step while their count lies in a given range. Fault looks up the
 * step and call in a table, and Fails counts the match and decides. A short write has no row
 * there, so WriteAt counts and handles it itself.
 */
#include "support/failing_file_ops.h"

#include <cerrno>

namespace {

// Which call each step fails, and with what.
struct Way {
  FileStep Step;
  FileCall Call;
  int Errno;
};
constexpr Way Ways[] = {
    {FileStep::OpenDirectory, FileCall::OpenDirectory, EACCES},
    {FileStep::Create, FileCall::CreateExclusive, ENOSPC},
    {FileStep::Open, FileCall::OpenForReading, EACCES},
    {FileStep::Open, FileCall::OpenForWriting, EACCES},
    {FileStep::Write, FileCall::WriteAt, EIO},
    {FileStep::Read, FileCall::ReadAt, EIO},
    {FileStep::ChangeMode, FileCall::ChangeMode, EPERM},
    {FileStep::ChangeOwner, FileCall::ChangeOwner, EPERM},
    {FileStep::Truncate, FileCall::Truncate, EIO},
    {FileStep::SyncFile, FileCall::SyncFile, EIO},
    {FileStep::SyncFileSystem, FileCall::SyncFileSystem, EIO},
    {FileStep::Close, FileCall::Close, EIO},
    {FileStep::Rename, FileCall::Rename, EIO},
    {FileStep::Rename, FileCall::RenameNoReplace, EIO},
    {FileStep::RenameNoReplace, FileCall::RenameNoReplace, EINVAL},
    {FileStep::Link, FileCall::Link, EIO},
    {FileStep::SyncDirectory, FileCall::SyncDirectory, EIO},
    {FileStep::Stat, FileCall::StatAt, EIO},
    {FileStep::Stat, FileCall::StatOpen, EIO},
    {FileStep::ReadLink, FileCall::ReadLink, EIO},
    {FileStep::Lock, FileCall::Lock, ENOLCK},
    {FileStep::Random, FileCall::Random, ENOSYS},
};

}  // namespace

bool FailingFileOps::Fails() {
  ++calls_;
  // Both ends are included: with fromCall 2 and lastCall 3, call 1 passes, 2 and 3 fail, and 4
  // passes.
  return calls_ >= fromCall_ && calls_ <= lastCall_;
}

int FailingFileOps::Fault(FileCall call) {
  // Calls under the same step share one count, so for Open a reading open and then a writing open
  // are calls 1 and 2.
  for (const Way& way : Ways)
    if (way.Step == failing_ && way.Call == call) return Fails() ? way.Errno : 0;
  return 0;
}

ssize_t FailingFileOps::WriteAt(int fd, std::span<const std::uint8_t> bytes, off_t offset) {
  // The step is tested first, so that writes under another step do not move the count here.
  if (failing_ != FileStep::ShortWrite || !Fails()) return FileOps::WriteAt(fd, bytes, offset);
  if (wroteShort_) {
    errno = ENOSPC;
    return -1;
  }
  wroteShort_ = true;
  // Half rounds down: of 7 bytes, 3 are passed on.
  return FileOps::WriteAt(fd, bytes.first(bytes.size() / 2), offset);
}
