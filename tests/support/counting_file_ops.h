#pragma once
// For tests: the POSIX file operations with a count of the calls of each,
// by its name ("StatAt", "CreateExclusive", ...), so that a test sees what a
// save or a read costs, and a call repeated for each file shows.

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "platform/file_ops.h"

// The name of each call, in the order of FileCall.
constexpr std::array<std::string_view, FileCallCount> FileCallNames = {
    "OpenDirectory",
    "OpenDirectoryEntry",
    "CreateExclusive",
    "OpenForReading",
    "OpenForWriting",
    "WriteAt",
    "ReadAt",
    "ChangeMode",
    "ChangeOwner",
    "Truncate",
    "SyncFile",
    "SyncFileSystem",
    "Close",
    "Rename",
    "RenameNoReplace",
    "Link",
    "SyncDirectory",
    "StatAt",
    "StatOpen",
    "StatFileSystem",
    "ListDirectory",
    "ReadLink",
    "Remove",
    "MayWrite",
    "Lock",
    "LockWhole",
    "LockedByOthers",
    "Random",
};
static_assert(!FileCallNames.back().empty(), "a name for every call");

class CountingFileOps : public FileOps {
 public:
  // An operation that was not called has no entry, and looking it up with [] adds one holding 0.
  // The counts grow for the object's whole life, so measuring a single step needs a clear() or a
  // difference. Nothing here locks the map.
  std::map<std::string, int> Calls;

 protected:
  int Fault(FileCall call) override {
    ++Calls[std::string(FileCallNames[std::size_t(call)])];
    return 0;
  }
};
