#include "record/batch_check.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <set>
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
    if (file.Free)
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
      const std::optional<std::size_t> added = AddDirectory(std::move(resolved.Directory));
      if (!added) return plan_.Fail(request, SaveStep::Directory, errno);
      file.Directory = *added;
    }
    file.Name = std::move(resolved.Name);
    file.Earlier = resolved.Earlier;
    file.ReplacesLink = resolved.ReplacesLink;
    return true;
  }

  // The records the file is to hold. Periods already in the file keep their
  // bytes as they are; only the ones the request brings are encoded.
  bool Compose(std::size_t request, PlannedFile& file) {
    const SaveRequest& wanted = plan_.Requests[request];
    std::vector<RecordBytes> records;
    if (wanted.Mode == SaveMode::Add && file.Earlier && !ReadPeriodsToAddTo(request, file, records)) return false;
    std::vector<CountedString<8>> dates;
    for (const RecordBytes& bytes : records) dates.push_back(DecodeRecord(bytes).DataDate);
    std::vector<std::string_view> views;
    for (const CompanyRecord& period : wanted.Periods) {
      std::size_t index = records.size();
      bool replaces = false;
      if (wanted.Mode == SaveMode::Add) {
        views.assign(dates.size(), {});
        for (std::size_t i = 0; i < dates.size(); ++i) views[i] = dates[i].View();
        const PeriodPlace place = PlaceOfPeriod(views, period.DataDate.View());
        index = place.Index;
        replaces = place.Replaces;
      }
      if (replaces) {
        records[index] = EncodeRecord(period);
        dates[index] = period.DataDate;
      } else {
        records.insert(records.begin() + std::ptrdiff_t(index), EncodeRecord(period));
        dates.insert(dates.begin() + std::ptrdiff_t(index), period.DataDate);
      }
    }
    file.Content.reserve(records.size() * RecordSize);
    for (const RecordBytes& bytes : records) file.Content.insert(file.Content.end(), bytes.begin(), bytes.end());
    return true;
  }

  // A damaged file (its length not a whole number of records) holds no
  // period worth keeping and is replaced, as a save always replaced it; one
  // that cannot be read is left alone, since its periods would be lost.
  bool ReadPeriodsToAddTo(std::size_t request, const PlannedFile& file, std::vector<RecordBytes>& records) {
    FileHandle handle(Files().OpenForReading(plan_.Fd(file.Directory), file.Name));
    struct stat info;
    if (!handle.IsOpen() || Files().StatOpen(handle.Fd(), info) != 0) return plan_.Fail(request, SaveStep::Read, errno);
    const auto length = std::uint64_t(info.st_size);
    if (!LastRecordOffset(length).Ok()) return true;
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
