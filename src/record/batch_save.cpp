/*
 * Runs a batch save as a check and then a write, both working on one BatchPlan. A step that fails
 * records itself in plan.Failure, which Tell turns into the caller's BatchSave. SaveCompanyFiles
 * starts over with a new plan when a file changed before anything was put in place;
 * CheckCompanyFiles stops after the check and reports what the plan holds.
 */
#include "record/batch_save.h"

#include "record/batch_check.h"
#include "record/batch_write.h"
#include "record/periods.h"

std::string SaveStepText(SaveStep step) {
  switch (step) {
    case SaveStep::None:
      return "";
    case SaveStep::Name:
      return "is not a usable name";
    case SaveStep::Exists:
      return "exists";
    case SaveStep::ReadOnly:
      return "is read-only";
    case SaveStep::NotAFile:
      return "is not a regular file";
    case SaveStep::Link:
      return "is a link that is not safe to follow";
    case SaveStep::SameFile:
      return "is named twice";
    case SaveStep::TooLong:
      return "holds more than " + std::to_string(MaxPeriods) + " periods";
    case SaveStep::Damaged:
      return "is damaged";
    case SaveStep::Busy:
      return "is locked by another save, which has not ended in " + std::to_string(SaveLockWaitSeconds) + " seconds";
    case SaveStep::Changed:
      return "was changed by another program while it was saved";
    case SaveStep::Directory:
      return "cannot be looked up";
    case SaveStep::Read:
      return "cannot be read";
    case SaveStep::Create:
      return "cannot be created";
    case SaveStep::Write:
      return "cannot be written";
    case SaveStep::Flush:
      return "cannot be flushed to disk";
    case SaveStep::Rename:
      return "cannot be put in place";
    case SaveStep::Interrupted:
      return "was interrupted";
  }
  // Reached only by a value that is none of the named steps.
  return "";
}

namespace {

// The failure plan met, for the callers: where, what and which step.
void Tell(const std::string& directory, const BatchPlan& plan, BatchSave& saved) {
  const SaveFailure& failure = plan.Failure;
  std::string where = directory;
  if (failure.Request) {
    // Shown stays empty for an unusable base name, which is never matched against the directory.
    const std::string& shown = plan.Files[*failure.Request].Shown;
    where = shown.empty() ? plan.Requests[*failure.Request].BaseName : shown;
  }
  std::string what = SaveStepText(failure.Step);
  if (!failure.Detail.empty()) what += ": " + failure.Detail;
  // saved.Saved is left alone, so files already in place stay listed beside the error.
  saved.Error = {.Kind = Failure::NotSaved, .Where = where, .What = what, .Errno = failure.Errno};
  saved.FailedRequest = failure.Request;
  saved.FailedStep = failure.Step;
}

}  // namespace

BatchSave SaveCompanyFiles(const std::string& directory, std::span<const SaveRequest> requests,
                           const volatile std::sig_atomic_t* stop) {
  // Again makes the check look up even names the caller gave as Free, since one may have been
  // taken since. With MaxSaveTries at 3, a third Changed falls through to Tell.
  for (int attempt = 1;; ++attempt) {
    // A plan of its own for each try: its end releases the locks it took.
    BatchPlan plan{.Requests = requests, .Stop = stop, .Again = attempt > 1};
    BatchSave saved;
    if (CheckBatch(directory, plan) && WriteBatch(plan, saved)) return saved;
    // Nothing is in place yet, so the batch can start over from the files as they are now.
    if (plan.Failure.Step == SaveStep::Changed && saved.Saved.empty() && attempt < MaxSaveTries) continue;
    Tell(directory, plan, saved);
    return saved;
  }
}

BatchSave CheckCompanyFiles(const std::string& directory, std::span<const SaveRequest> requests) {
  // Without the locks another save may run meanwhile, so the answer holds only for the files as
  // they were read.
  BatchPlan plan{.Requests = requests, .Locking = false};
  BatchSave checked;
  if (!CheckBatch(directory, plan)) {
    Tell(directory, plan, checked);
    return checked;
  }
  // Files has one entry for each request, in the same order. A link to a missing file counts as
  // replaced although there is no earlier file.
  for (PlannedFile& file : plan.Files)
    checked.Saved.push_back({.Name = file.Shown,
                             .Replaced = file.Earlier.has_value() || file.ReplacesLink,
                             .Changes = std::move(file.Changes)});
  return checked;
}
