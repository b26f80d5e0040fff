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
  return "";
}

BatchSave SaveCompanyFiles(const std::string& directory, std::span<const SaveRequest> requests,
                           const volatile std::sig_atomic_t* stop) {
  BatchPlan plan{.Requests = requests, .Stop = stop};
  BatchSave saved;
  if (CheckBatch(directory, plan) && WriteBatch(plan, saved)) return saved;
  const SaveFailure& failure = plan.Failure;
  std::string where = directory;
  if (failure.Request) {
    const std::string& shown = plan.Files[*failure.Request].Shown;
    where = shown.empty() ? requests[*failure.Request].BaseName : shown;
  }
  saved.Error = {.Kind = Failure::NotSaved, .Where = where, .What = SaveStepText(failure.Step), .Errno = failure.Errno};
  saved.FailedRequest = failure.Request;
  saved.FailedStep = failure.Step;
  return saved;
}
