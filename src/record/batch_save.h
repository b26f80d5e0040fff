#pragma once
// The one safe save of data files: a batch of requests, each file checked
// before any is written, every file written beside its target and put in
// place by a rename, all or nothing up to the renames. What the user is told
// about a failure is left to the callers.

#include <csignal>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/result.h"
#include "record/company_record.h"

// What a save does with the periods of the file it saves into.
enum class SaveMode {
  New,      // the file may not exist yet; the request's periods become its records
  Replace,  // the request's periods become the file's records, whatever it held
  // Each of the request's periods is added to the file's own by the save rule
  // (PlaceOfPeriod): the same period is corrected in place, in the fields the
  // period gives, a new one goes in date order. A file that is missing or
  // empty starts with none; a damaged one is refused (Damaged).
  Add,
};

// One file of a save: BASENAME.KV, the base name upper-cased, or the regular
// file whose name matches that without regard to case, under its own name.
struct SaveRequest {
  std::string BaseName;                // 1 or more characters, no '/' (no ".KV": it is added)
  std::vector<CompanyRecord> Periods;  // oldest first; one or more
  SaveMode Mode = SaveMode::Add;
  // Where the file's name is known to the letter (a backup restored): BaseName
  // is then the whole name, extension included, and no other name matches it.
  bool ExactName = false;
  // With ExactName: the caller listed the directory just before and no
  // entry matched BaseName, letter case ignored (NameMatch::Free). The file
  // is then made without another look, and one that appears meanwhile ends
  // the save at its rename as Exists, never replaced.
  bool Free = false;
  // For Add, the fields each of Periods gives, by its index: a period that
  // corrects one of the file's keeps the stored value of every other field.
  // Empty where every period gives every field.
  std::vector<RecordFields> Given = {};
};

// What stopped a save. The refusals (Name to SameFile) are found before
// anything is written; the others are calls that failed.
enum class SaveStep {
  None,
  Name,  // empty, or holds '/' or a NUL
  // The file exists and the request may not replace it; or a new file's name
  // was taken by another file while the batch was written.
  Exists,
  ReadOnly,  // the file has no write bit for anyone, or this user may not write it
  NotAFile,  // a directory or other non-regular file has the name
  // A link on the way to the file is one the kernel's rule for shared
  // directories would not follow (in a sticky, world-writable directory, and
  // neither this user's nor the directory owner's), or lies in or leads
  // through /proc or /sys.
  Link,
  SameFile,   // an earlier request of the batch names the same file
  TooLong,    // the file would hold more than MaxPeriods periods, or holds more to add to
  Damaged,    // the file to add to is not a whole number of records
  Directory,  // the directory (or one a link leads to) cannot be opened or looked into
  // Another save held the lock of a directory written into for longer than
  // the batch waits for it.
  Busy,
  Read,  // the periods of the file to add to cannot be read
  // The file to add to changed after its periods were read, by a program
  // that saves without the lock, again and again, or once the batch had put
  // an earlier file in place.
  Changed,
  Create,       // the temporary file cannot be created
  Write,        // writing or closing it, or giving it the earlier file's mode, owner and group
  Flush,        // it could not be flushed to disk
  Rename,       // the rename over the data file (or the write in place) failed
  Interrupted,  // stopped by the caller before the first rename
};

// A few words for the step, to follow a file name: "exists", "is read-only".
std::string SaveStepText(SaveStep step);

// What an Add did to one period of a file that held periods.
struct PeriodChange {
  std::size_t Period = 0;   // in the request's Periods
  CountedString<8> Date{};  // as the file holds it
  bool Added = false;       // a new period; false: one the file held, corrected
  RecordFields Changed{};   // of a correction: the fields whose stored value it changed
  CompanyRecord Stored{};   // of a correction: the period as the file held it
};

struct SavedFile {
  std::string Name;  // as it stands in the directory: "ACME.KV", or the case-blind match "acme.kv"
  bool Replaced;     // an earlier file was replaced (false: created)
  // For Add into a file that held periods: each period of the request that
  // it added or changed, in request order; one that changed nothing is not
  // among them. Empty otherwise.
  std::vector<PeriodChange> Changes = {};
};

struct [[nodiscard]] BatchSave {
  // Kind None, or NotSaved with Where the failed request's file as its name
  // stands (the base name given, where it is no usable one; the directory,
  // where no request failed), What the step's words (SaveStepText) and Errno
  // that of the call that failed (0 for a refusal).
  Problem Error{};
  // On None, every request's file, in request order. On NotSaved, the files
  // already renamed into place when the failure came (empty for every failure
  // before the renames, which leaves the directory as it was).
  std::vector<SavedFile> Saved{};
  std::optional<std::size_t> FailedRequest{};  // the request that failed, when one did
  SaveStep FailedStep = SaveStep::None;
  // Where a file written in place whose new content could not be stored, nor
  // its earlier content written back, keeps that earlier content: a hidden
  // file beside it, which no save removes. Empty otherwise.
  std::string KeptEarlier{};

  bool Ok() const { return Error.Kind == Failure::None; }
};

// Saves every request into directory (relative to the current directory, or
// absolute), all or nothing up to the renames:
//  0. the directories written into are locked, each with an exclusive lock
//     (LockWhole) that every save holds from here to its last rename, so
//     that two saves of one file never both merge into the same periods;
//     a save waits for another's at most SaveLockWaitSeconds, and writes all the
//     same where a directory takes no lock;
//  1. every request is checked (name, existing file, links followed to the
//     file they lead to where they are safe to follow, no two requests naming
//     one file), and the periods of each file a request adds to are read
//     and merged with its own: none may hold more than MaxPeriods;
//  2. leftover temporary files in the directories written into are removed:
//     this user's, older than a minute, locked by nobody;
//  3. each file's records are written to a hidden temporary file of a random
//     name beside it, created exclusively, under a lock (the directory's, or
//     where that cannot be had its own) that tells other saves it is no
//     leftover, with the mode, owner and group of the file it replaces and
//     never more open than it; where those cannot be given, the temporary
//     file takes a copy of the earlier file, which is then written in place;
//  4. all of them are flushed: once per file system holding more than one of
//     them (a per-file flush where that fails), a lone file by itself;
//  5. they are renamed over their targets in request order (a new file never
//     over one that appeared meanwhile), or written in place; just before
//     each, a file added to is checked to be the one read (device, inode,
//     size and modification time): where it is not, before the first
//     rename, the whole batch is checked and written again, up to
//     MaxSaveTries times, and otherwise it fails as Changed;
//  6. each directory renamed into is flushed once.
// A failure before step 5 removes every temporary file and leaves the
// directories as they were; so does stop, set (by a signal handler) at any
// moment before step 5, with Interrupted. A failed rename stops there: Saved
// names the files replaced before it, and the others are untouched; a failed
// write in place puts the earlier content back. The renames are the commit:
// a failed directory flush after them is still None.
// A link to a missing file is replaced by the new file; a read-only file is
// never replaced.
BatchSave SaveCompanyFiles(const std::string& directory, std::span<const SaveRequest> requests,
                           const volatile std::sig_atomic_t* stop = nullptr);

// What SaveCompanyFiles would do, writing nothing: its refusals, and in
// Saved each file with the changes its periods would make.
BatchSave CheckCompanyFiles(const std::string& directory, std::span<const SaveRequest> requests);

// How long a save waits for another's lock of a directory, and how many
// times it reads and merges a file that changes under it.
constexpr int SaveLockWaitSeconds = 60;
constexpr int MaxSaveTries = 3;
