#include "record/batch_check.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <set>
#include <thread>
#include <utility>

#include "platform/case_blind_lookup.h"
#include "platform/counted_string.h"
#include "record/data_file_name.h"
#include "record/data_file_reader.h"
#include "record/link_resolver.h"
#include "record/periods.h"

// The periods of a file are read into, and written from, records laid end to end.
static_assert(sizeof(RecordBytes) == RecordSize);

namespace {

class Check {
 public:
  explicit Check(BatchPlan& plan) : plan_(plan) {}

  bool Run(const std::string& directory) {
    FileHandle own(Files().OpenDirectory(AT_FDCWD, directory));
    if (!own.IsOpen() || !AddDirectory(std::move(own))) return plan_.Fail(std::nullopt, SaveStep::Directory, errno);
    if (!TakeSaveLock(std::nullopt, 0)) return false;
    plan_.Files.resize(plan_.Requests.size());
    MatchNames();
    for (std::size_t i = 0; i < plan_.Requests.size(); ++i) {
      if (plan_.Stopped()) return plan_.Fail(std::nullopt, SaveStep::Interrupted, 0);
      if (!Plan(i)) return false;
    }
    return true;
  }

 private:
  // The names matched without regard to case, in one listing for the batch.
  void MatchNames() {
    std::vector<std::string> names;
    std::vector<std::size_t> matched;
    for (std::size_t i = 0; i < plan_.Requests.size(); ++i) {
      const SaveRequest& request = plan_.Requests[i];
      if (!UsableBaseName(request.BaseName)) continue;
      if (request.ExactName) {
        plan_.Files[i].Shown = request.BaseName;
        plan_.Files[i].Free = request.Free;
        continue;
      }
      names.push_back(DataFileName(request.BaseName));
      matched.push_back(i);
    }
    const std::vector<NameMatch> matches = FindNamesIgnoringCase(plan_.Fd(0), names);
    for (std::size_t m = 0; m < matched.size(); ++m) {
      plan_.Files[matched[m]].Shown = matches[m].File.value_or(names[m]);
      plan_.Files[matched[m]].Free = matches[m].Free;
    }
  }

  // Every save holds the lock of each directory it writes into from before
  // it reads a file's periods until it has put the file in place, so that
  // no other save reads them meanwhile and puts a file without this one's
  // periods in place after it. The directory is locked, not the file: the
  // rename replaces the file, and with it any lock on it. flock cannot wait
  // with a limit, so the wait is a try every few milliseconds, which also
  // lets a stop end it. A directory that takes no lock at all (a file system
  // without locks, one this user may not list) is saved into all the same,
  // and the check of each file before its rename still finds a change.
  bool TakeSaveLock(std::optional<std::size_t> request, std::size_t directory) {
    if (!plan_.Locking) return true;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(SaveLockWaitSeconds);
    std::chrono::microseconds pause(500);
    while (Files().LockWhole(plan_.Fd(directory)) != 0) {
      if (errno != EWOULDBLOCK) return true;
      if (plan_.Stopped()) return plan_.Fail(std::nullopt, SaveStep::Interrupted, 0);
      if (Clock::now() >= deadline) return plan_.Fail(request, SaveStep::Busy, 0);
      std::this_thread::sleep_for(pause);
      pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(10));
    }
    return true;
  }

  // The index of the directory, one of the batch's already when it is the same.
  std::optional<std::size_t> AddDirectory(FileHandle handle) {
    struct stat info;
    if (Files().StatOpen(handle.Fd(), info) != 0) return std::nullopt;
    std::vector<TargetDirectory>& directories = plan_.Directories;
    for (std::size_t i = 0; i < directories.size(); ++i)
      if (directories[i].Device == info.st_dev && directories[i].Inode == info.st_ino) return i;
    directories.push_back({.Handle = std::move(handle),
                           .Device = info.st_dev,
                           .Inode = info.st_ino,
                           .Mode = info.st_mode,
                           .Group = info.st_gid});
    return directories.size() - 1;
  }

  // Checks one request whose name in the batch's directory is already found.
  bool Plan(std::size_t request) {
    const SaveRequest& wanted = plan_.Requests[request];
    if (!UsableBaseName(wanted.BaseName)) return plan_.Fail(request, SaveStep::Name, 0);
    PlannedFile& file = plan_.Files[request];
    // A name nothing matched a moment ago leads nowhere: the new file is put
    // in place only where still nothing is.
    if (file.Free && !plan_.Again)
      file.Name = file.Shown;
    else if (!Locate(request, file))
      return false;
    if (file.Earlier) {
      if (!S_ISREG(file.Earlier->st_mode)) return plan_.Fail(request, SaveStep::NotAFile, 0);
      if (wanted.Mode == SaveMode::New) return plan_.Fail(request, SaveStep::Exists, 0);
      // Root may write any file, so a file without a write bit for anyone
      // counts as read-only whoever runs the program.
      if ((file.Earlier->st_mode & 0222) == 0 || !Files().MayWrite(plan_.Fd(file.Directory), file.Name))
        return plan_.Fail(request, SaveStep::ReadOnly, 0);
    } else if (file.ReplacesLink && wanted.Mode == SaveMode::New) {
      return plan_.Fail(request, SaveStep::Exists, 0);
    }
    if (!targets_.emplace(file.Directory, file.Name).second) return plan_.Fail(request, SaveStep::SameFile, 0);
    return Compose(request, file);
  }

  // A rename over a symbolic link would replace the link, so the file it
  // leads to is the one renamed over, from within its own directory.
  bool Locate(std::size_t request, PlannedFile& file) {
    ResolvedName resolved = ResolveLinks(plan_.Fd(0), file.Shown);
    if (resolved.Failed != SaveStep::None) return plan_.Fail(request, resolved.Failed, resolved.Errno);
    if (resolved.Directory.IsOpen()) {
      const std::size_t known = plan_.Directories.size();
      const std::optional<std::size_t> added = AddDirectory(std::move(resolved.Directory));
      if (!added) return plan_.Fail(request, SaveStep::Directory, errno);
      if (*added == known && !TakeSaveLock(request, *added)) return false;
      file.Directory = *added;
    }
    file.Name = std::move(resolved.Name);
    file.Earlier = resolved.Earlier;
    file.ReplacesLink = resolved.ReplacesLink;
    return true;
  }

  // The records the file is to hold. Periods already in the file keep their
  // bytes as they are; only the ones the request brings or changes are
  // encoded. A period that corrects one of the file's takes only the fields
  // it gives, and one that changes none of them leaves the period as it is.
  bool Compose(std::size_t request, PlannedFile& file) {
    const SaveRequest& wanted = plan_.Requests[request];
    const bool adding = wanted.Mode == SaveMode::Add;
    std::vector<RecordBytes> records;
    if (adding && file.Earlier && !ReadPeriodsToAddTo(request, file, records)) return false;
    const bool told = adding && file.Earlier.has_value();
    std::vector<CountedString<8>> dates;
    for (const RecordBytes& bytes : records) dates.push_back(DecodeRecord(bytes).DataDate);
    std::vector<std::string_view> views;
    for (std::size_t p = 0; p < wanted.Periods.size(); ++p) {
      const CompanyRecord& period = wanted.Periods[p];
      std::size_t index = records.size();
      bool replaces = false;
      if (adding) {
        views.assign(dates.size(), {});
        for (std::size_t i = 0; i < dates.size(); ++i) views[i] = dates[i].View();
        const PeriodPlace place = PlaceOfPeriod(views, period.DataDate.View());
        index = place.Index;
        replaces = place.Replaces;
      }
      if (replaces) {
        const CompanyRecord stored = DecodeRecord(records[index]);
        const CompanyRecord merged = Merged(stored, period, p < wanted.Given.size() ? wanted.Given[p] : AllFields());
        const RecordFields changed = ChangedFields(stored, merged);
        if (changed.none()) continue;
        records[index] = EncodeRecord(merged);
        dates[index] = merged.DataDate;
        file.Changes.push_back(
            {.Period = p, .Date = merged.DataDate, .Added = false, .Changed = changed, .Stored = stored});
      } else {
        records.insert(records.begin() + std::ptrdiff_t(index), EncodeRecord(period));
        dates.insert(dates.begin() + std::ptrdiff_t(index), period.DataDate);
        if (told) file.Changes.push_back({.Period = p, .Date = period.DataDate, .Added = true});
      }
    }
    // Such a file could not be read whole, exported or saved to again.
    if (records.size() > MaxPeriods) return plan_.Fail(request, SaveStep::TooLong, 0);
    file.Content.reserve(records.size() * RecordSize);
    for (const RecordBytes& bytes : records) file.Content.insert(file.Content.end(), bytes.begin(), bytes.end());
    return true;
  }

  // A damaged file (its length not a whole number of records) is left as it
  // is, since its periods would be lost with it: --export gives its whole
  // periods and --import --replace writes them back. So is one that cannot
  // be read. An empty one holds no period to lose.
  bool ReadPeriodsToAddTo(std::size_t request, PlannedFile& file, std::vector<RecordBytes>& records) {
    FileHandle handle(Files().OpenForReading(plan_.Fd(file.Directory), file.Name));
    struct stat info;
    if (!handle.IsOpen() || Files().StatOpen(handle.Fd(), info) != 0) return plan_.Fail(request, SaveStep::Read, errno);
    // Replaced since it was looked up: the file it is now is read on the next try.
    if (!IsSameFile(info, *file.Earlier)) return plan_.Fail(request, SaveStep::Changed, 0);
    file.AsRead = info;
    const auto length = std::uint64_t(info.st_size);
    if (const auto last = LastRecordOffset(length); !last.Ok())
      return plan_.Fail(request, SaveStep::Damaged, 0, last.Error.What);
    if (length / RecordSize > MaxPeriods) return plan_.Fail(request, SaveStep::TooLong, 0);
    records.resize(length / RecordSize);
    const std::span<std::uint8_t> bytes(records.empty() ? nullptr : records.front().data(), length);
    if ((!bytes.empty() && !handle.ReadAllAt(bytes, 0)) || !handle.Close())
      return plan_.Fail(request, SaveStep::Read, errno);
    return true;
  }

  BatchPlan& plan_;
  std::set<std::pair<std::size_t, std::string>> targets_;  // each file once
};

}  // namespace

bool CheckBatch(const std::string& directory, BatchPlan& plan) { return Check(plan).Run(directory); }
