#pragma once
// Inside the batch save: the plan its check makes and its write carries out,
// shared by batch_save, batch_check and batch_write and by no other module.

#include <sys/stat.h>
#include <sys/types.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_ops.h"
#include "record/batch_save.h"

// A directory the batch writes into: its own, or one a link leads to.
struct TargetDirectory {
  FileHandle Handle;
  dev_t Device;
  ino_t Inode;
  mode_t Mode;
  gid_t Group;
};

// One request, checked, on its way to disk.
struct PlannedFile {
  std::size_t Directory = 0;           // of the batch's directories
  std::string Name;                    // the file's name in it
  std::string Shown;                   // its name in the batch's own directory
  std::optional<struct stat> Earlier;  // the file it replaces
  // The file whose periods were read to add to, as it was then: the file
  // renamed over must still be that one, unchanged.
  std::optional<struct stat> AsRead;
  bool Free = false;          // no entry matched its name just before: nothing to locate
  bool ReplacesLink = false;  // a link that leads to no file
  bool FlushAlone = false;    // the only file of the batch on its file system
  // The earlier file is written over where it is, since a new file could
  // not take its owner and group; the temporary file then holds its earlier
  // content, BackupLength bytes, until the new content is flushed.
  bool InPlace = false;
  std::uint64_t BackupLength = 0;
  std::string Temporary;              // while one exists
  std::vector<std::uint8_t> Content;  // the records it is to hold
  std::vector<PeriodChange> Changes;  // SavedFile's
};

// What stopped the batch: the request (none for the batch as a whole), the
// step, and errno of the call that failed (0 for a refusal).
struct SaveFailure {
  std::optional<std::size_t> Request;
  SaveStep Step = SaveStep::None;
  int Errno = 0;
  std::string Detail{};  // what the step found, where it says more: the damage of a Damaged file
};

struct BatchPlan {
  std::span<const SaveRequest> Requests;
  const volatile std::sig_atomic_t* Stop = nullptr;
  bool Locking = true;  // false for a check that writes nothing
  bool Again = false;   // a try after one that met a changed file: no name is taken as free unseen
  std::vector<TargetDirectory> Directories{};  // the batch's own first
  std::vector<PlannedFile> Files{};            // one for each request
  SaveFailure Failure{};                       // Step None while nothing failed

  int Fd(std::size_t directory) const { return Directories[directory].Handle.Fd(); }
  bool Stopped() const { return Stop != nullptr && *Stop != 0; }
  // Notes what failed; false, for the step that failed to return.
  bool Fail(std::optional<std::size_t> request, SaveStep step, int error, std::string detail = {}) {
    Failure = {.Request = request, .Step = step, .Errno = error, .Detail = std::move(detail)};
    return false;
  }
};
