#include "company/data_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <unordered_set>
#include <utility>

#include "screen/file_ops.h"

CompanyRecord CurrentCompany;

// The periods of a file are read into, and written from, records laid end to end.
static_assert(sizeof(RecordBytes) == RecordSize);

namespace {

// Every name the prompt gives goes into the file name unchanged, except that
// the program works in the current directory only, and an empty base would
// name a hidden file that no listing shows. A NUL would cut the name short.
bool UsableBaseName(std::string_view baseName) {
  return !baseName.empty() && baseName.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::string DataFileName(std::string_view baseName) {
  std::string name(baseName);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return name + ".KV";
}

// A longer chain of links is taken for a loop, as the kernel takes it.
constexpr int MaxLinks = 40;

constexpr std::string_view TemporarySuffix = ".tmp";

// Hidden and ending in ".tmp", so that one left behind by a killed save is
// never listed or read; the writer's process id in it tells a later save
// whether its writer is gone.
std::string TemporaryName(const std::string& name, pid_t writer, unsigned serial) {
  return "." + name + "." + std::to_string(writer) + "-" + std::to_string(serial) + std::string(TemporarySuffix);
}

// The writer of entry when it is a temporary file of one of names, as
// TemporaryName makes them.
std::optional<pid_t> TemporaryWriter(std::string_view entry, const std::unordered_set<std::string_view>& names) {
  if (!entry.starts_with('.') || !entry.ends_with(TemporarySuffix)) return std::nullopt;
  entry = entry.substr(1, entry.size() - 1 - TemporarySuffix.size());
  const std::size_t dot = entry.rfind('.');
  const std::size_t dash = entry.rfind('-');
  if (dot == std::string_view::npos || dash == std::string_view::npos || dash < dot) return std::nullopt;
  if (!names.contains(entry.substr(0, dot))) return std::nullopt;
  const auto isNumber = [](std::string_view digits) {
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const std::string_view pid = entry.substr(dot + 1, dash - dot - 1);
  if (!isNumber(pid) || !isNumber(entry.substr(dash + 1))) return std::nullopt;
  pid_t writer = 0;
  if (std::from_chars(pid.data(), pid.data() + pid.size(), writer).ec != std::errc() || writer <= 0)
    return std::nullopt;
  return writer;
}

// Only a process that surely no longer exists: one that belongs to another
// user still answers, with EPERM.
bool ProcessIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// A directory the batch writes into: its own, or one a link leads to.
struct TargetDirectory {
  FileHandle Handle;
  dev_t Device;
  ino_t Inode;
};

// One request, checked, on its way to disk.
struct PlannedFile {
  std::size_t Directory = 0;           // of the batch's directories
  std::string Name;                    // the file's name in it
  std::string Shown;                   // its name in the batch's own directory
  std::optional<struct stat> Earlier;  // the file it replaces
  bool ReplacesLink = false;           // a link that leads to no file
  bool FlushAlone = false;             // the only file of the batch on its file system
  std::string Temporary;               // while one exists
  std::vector<std::uint8_t> Content;   // the records it is to hold
};

class BatchWriter {
 public:
  explicit BatchWriter(std::span<const SaveRequest> requests) : requests_(requests) {}

  BatchSave Run(const std::string& directory) {
    FileHandle own(Files().OpenDirectory(AT_FDCWD, directory));
    if (!own.IsOpen() || !AddDirectory(std::move(own))) {
      Fail(std::nullopt, SaveStep::Directory, errno);
      return std::move(result_);
    }
    files_.resize(requests_.size());
    // The names matched without regard to case, in one listing for the batch.
    std::vector<std::string> names;
    std::vector<std::size_t> matched;
    for (std::size_t i = 0; i < requests_.size(); ++i) {
      const SaveRequest& request = requests_[i];
      if (!UsableBaseName(request.BaseName)) continue;
      if (request.ExactName) {
        files_[i].Shown = request.BaseName;
        continue;
      }
      names.push_back(DataFileName(request.BaseName));
      matched.push_back(i);
    }
    const std::vector<std::optional<std::string>> matches = FindNamesIgnoringCase(Fd(0), names);
    for (std::size_t m = 0; m < matched.size(); ++m) files_[matched[m]].Shown = matches[m].value_or(names[m]);
    for (std::size_t i = 0; i < requests_.size(); ++i)
      if (!Plan(i)) return std::move(result_);
    ChooseFlushes();
    RemoveLeftovers();
    bool written = true;
    for (std::size_t i = 0; written && i < requests_.size(); ++i) written = WriteTemporary(i);
    if (!written || !FlushTemporaries()) {
      RemoveTemporaries();
      return std::move(result_);
    }
    RenameAll();
    return std::move(result_);
  }

 private:
  int Fd(std::size_t directory) const { return directories_[directory].Handle.Fd(); }

  bool Fail(std::optional<std::size_t> request, SaveStep step, int error) {
    result_.Error = Failure::NotSaved;
    result_.FailedRequest = request;
    result_.FailedStep = step;
    result_.SystemError = error;
    return false;
  }

  // The index of the directory, one of the batch's already when it is the same.
  std::optional<std::size_t> AddDirectory(FileHandle handle) {
    struct stat info;
    if (Files().StatOpen(handle.Fd(), info) != 0) return std::nullopt;
    for (std::size_t i = 0; i < directories_.size(); ++i)
      if (directories_[i].Device == info.st_dev && directories_[i].Inode == info.st_ino) return i;
    directories_.push_back({.Handle = std::move(handle), .Device = info.st_dev, .Inode = info.st_ino});
    return directories_.size() - 1;
  }

  // Checks one request whose name in the batch's directory is already found.
  bool Plan(std::size_t request) {
    const SaveRequest& wanted = requests_[request];
    if (!UsableBaseName(wanted.BaseName)) return Fail(request, SaveStep::Name, 0);
    PlannedFile& file = files_[request];
    if (!Locate(request, file)) return false;
    if (file.Earlier) {
      if (!S_ISREG(file.Earlier->st_mode)) return Fail(request, SaveStep::NotAFile, 0);
      if (wanted.Mode == SaveMode::New) return Fail(request, SaveStep::Exists, 0);
      // Root may write any file, so a file without a write bit for anyone
      // counts as read-only whoever runs the program.
      if ((file.Earlier->st_mode & 0222) == 0 || !Files().MayWrite(Fd(file.Directory), file.Name))
        return Fail(request, SaveStep::ReadOnly, 0);
    } else if (file.ReplacesLink && wanted.Mode == SaveMode::New) {
      return Fail(request, SaveStep::Exists, 0);
    }
    if (!targets_.emplace(file.Directory, file.Name).second) return Fail(request, SaveStep::SameFile, 0);
    return Compose(request, file);
  }

  // The records the file is to hold. Periods already in the file keep their
  // bytes as they are; only the ones the request brings are encoded.
  bool Compose(std::size_t request, PlannedFile& file) {
    const SaveRequest& wanted = requests_[request];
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
    FileHandle handle(Files().OpenForReading(Fd(file.Directory), file.Name));
    struct stat info;
    if (!handle.IsOpen() || Files().StatOpen(handle.Fd(), info) != 0) return Fail(request, SaveStep::Read, errno);
    const auto length = std::uint64_t(info.st_size);
    if (length % RecordSize != 0) return true;
    if (length / RecordSize > MaxPeriods) return Fail(request, SaveStep::TooLong, 0);
    records.resize(length / RecordSize);
    const std::span<std::uint8_t> bytes(records.empty() ? nullptr : records.front().data(), length);
    if ((!bytes.empty() && !handle.ReadAllAt(bytes, 0)) || !handle.Close()) return Fail(request, SaveStep::Read, errno);
    return true;
  }

  // A rename over a symbolic link would replace the link, so the file it
  // leads to is the one renamed over, from within its own directory. Each
  // link is read and its directory opened relative to the one it lies in, so
  // no path ever grows with the depth of the directories.
  bool Locate(std::size_t request, PlannedFile& file) {
    std::size_t directory = 0;
    std::string name = file.Shown;
    file.Name = file.Shown;
    for (int links = 0; links <= MaxLinks; ++links) {
      struct stat info;
      if (Files().StatAt(Fd(directory), name, info, /*followLink=*/false) != 0) {
        if (errno != ENOENT) return Fail(request, SaveStep::Directory, errno);
        file.ReplacesLink = links > 0;  // the new file then takes the link's place
        return true;
      }
      if (!S_ISLNK(info.st_mode)) {
        file.Directory = directory;
        file.Name = std::move(name);
        file.Earlier = info;
        return true;
      }
      std::string target;
      if (Files().ReadLink(Fd(directory), name, target) != 0) return Fail(request, SaveStep::Directory, errno);
      const std::size_t slash = target.rfind('/');
      name = slash == std::string::npos ? target : target.substr(slash + 1);
      if (name.empty() || name == "." || name == "..") return Fail(request, SaveStep::NotAFile, 0);
      if (slash == std::string::npos) continue;
      FileHandle opened(Files().OpenDirectory(Fd(directory), slash == 0 ? "/" : target.substr(0, slash)));
      if (!opened.IsOpen()) {
        if (errno != ENOENT && errno != ENOTDIR) return Fail(request, SaveStep::Directory, errno);
        file.ReplacesLink = true;
        return true;
      }
      const std::optional<std::size_t> added = AddDirectory(std::move(opened));
      if (!added) return Fail(request, SaveStep::Directory, errno);
      directory = *added;
    }
    return Fail(request, SaveStep::Directory, ELOOP);
  }

  // One flush of a whole file system costs about what one file's does, so it
  // pays where the batch puts more than one file.
  void ChooseFlushes() {
    std::map<dev_t, int> onDevice;
    for (const PlannedFile& file : files_) ++onDevice[directories_[file.Directory].Device];
    for (PlannedFile& file : files_) file.FlushAlone = onDevice[directories_[file.Directory].Device] == 1;
  }

  // Every killed save would otherwise leave its temporary file for good. Only
  // this user's regular files of the batch's targets, and only where the
  // writer is gone: a live one is still saving. One listing per directory.
  void RemoveLeftovers() {
    for (std::size_t d = 0; d < directories_.size(); ++d) {
      std::unordered_set<std::string_view> names;
      for (const PlannedFile& file : files_)
        if (file.Directory == d) names.insert(file.Name);
      if (names.empty()) continue;
      std::vector<std::string> leftovers;
      (void)ForEachName(Fd(d), [&](const char* entry) {
        const std::optional<pid_t> writer = TemporaryWriter(entry, names);
        if (writer && ProcessIsGone(*writer)) leftovers.emplace_back(entry);
        return true;
      });
      for (const std::string& leftover : leftovers) {
        struct stat info;
        if (Files().StatAt(Fd(d), leftover, info, /*followLink=*/false) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == ::geteuid())
          (void)Files().Remove(Fd(d), leftover);
      }
    }
  }

  // Created exclusively: an existing name is never reused.
  FileHandle CreateTemporary(PlannedFile& file) {
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = TemporaryName(file.Name, ::getpid(), serial++);
      FileHandle handle(Files().CreateExclusive(Fd(file.Directory), name, 0666));
      if (handle.IsOpen()) file.Temporary = std::move(name);
      if (handle.IsOpen() || errno != EEXIST) return handle;
    }
    return FileHandle();
  }

  bool WriteTemporary(std::size_t request) {
    PlannedFile& file = files_[request];
    FileHandle handle = CreateTemporary(file);
    if (!handle.IsOpen()) return Fail(request, SaveStep::Create, errno);
    const auto failed = [&](SaveStep step) {
      const int error = errno;
      (void)handle.Close();
      return Fail(request, step, error);
    };
    // The owner first: a change of owner may clear mode bits.
    if (file.Earlier && (Files().ChangeOwner(handle.Fd(), file.Earlier->st_uid, file.Earlier->st_gid) != 0 ||
                         Files().ChangeMode(handle.Fd(), file.Earlier->st_mode & 0777) != 0))
      return failed(SaveStep::Write);
    if (!handle.WriteAll(file.Content)) return failed(SaveStep::Write);
    if (file.FlushAlone && Files().SyncFile(handle.Fd()) != 0) return failed(SaveStep::Flush);
    if (!handle.Close()) return Fail(request, SaveStep::Write, errno);
    return true;
  }

  // Where one flush of a file system fails, each of its files is flushed by
  // itself, so that the failure names the file it concerns.
  bool FlushTemporaries() {
    std::set<dev_t> flushed;
    for (std::size_t i = 0; i < files_.size(); ++i) {
      const PlannedFile& file = files_[i];
      const TargetDirectory& directory = directories_[file.Directory];
      if (file.FlushAlone || flushed.contains(directory.Device)) continue;
      if (Files().SyncFileSystem(directory.Handle.Fd()) == 0) {
        flushed.insert(directory.Device);
        continue;
      }
      for (std::size_t j = i; j < files_.size(); ++j) {
        const PlannedFile& each = files_[j];
        if (directories_[each.Directory].Device != directory.Device) continue;
        FileHandle handle(Files().OpenForReading(Fd(each.Directory), each.Temporary));
        if (!handle.IsOpen() || Files().SyncFile(handle.Fd()) != 0) return Fail(j, SaveStep::Flush, errno);
        if (!handle.Close()) return Fail(j, SaveStep::Flush, errno);
      }
      flushed.insert(directory.Device);
    }
    return true;
  }

  // The renames are the commit. A directory flush that fails afterwards
  // cannot undo them, and the files are whole either way.
  void RenameAll() {
    std::set<std::size_t> renamedInto;
    for (std::size_t i = 0; i < files_.size(); ++i) {
      PlannedFile& file = files_[i];
      if (Files().Rename(Fd(file.Directory), file.Temporary, file.Name) != 0) {
        Fail(i, SaveStep::Rename, errno);
        RemoveTemporaries();
        break;
      }
      file.Temporary.clear();
      renamedInto.insert(file.Directory);
      result_.Saved.push_back({.Name = file.Shown, .Replaced = file.Earlier.has_value() || file.ReplacesLink});
    }
    for (const std::size_t directory : renamedInto) (void)Files().SyncDirectory(Fd(directory));
  }

  void RemoveTemporaries() {
    for (PlannedFile& file : files_)
      if (!file.Temporary.empty()) {
        (void)Files().Remove(Fd(file.Directory), file.Temporary);
        file.Temporary.clear();
      }
  }

  std::span<const SaveRequest> requests_;
  std::vector<TargetDirectory> directories_;  // the batch's own first
  std::vector<PlannedFile> files_;            // one for each request
  std::set<std::pair<std::size_t, std::string>> targets_;
  BatchSave result_;
};

// A file of a directory, open for reading, with the length it claims.
struct OpenedDataFile {
  FileHandle File;
  std::string Name;
  std::uint64_t Length = 0;
};

// The regular file name in the open directory dir, opened for reading only.
// NotFound for anything else of that name, or none.
Result<OpenedDataFile> OpenRegularFile(int dir, const std::string& name) {
  FileHandle file(Files().OpenForReading(dir, name));
  if (!file.IsOpen()) return {.Error = Failure::NotFound};
  struct stat info;
  if (Files().StatOpen(file.Fd(), info) != 0) return {.Error = Failure::BadData};
  if (!S_ISREG(info.st_mode)) return {.Error = Failure::NotFound};
  // The length the file claims decides, not what reading it would give: a
  // kernel file that says 0 is empty however much it would produce.
  return {.Value = {.File = std::move(file), .Name = name, .Length = std::uint64_t(info.st_size)}};
}

// The count records that begin at offset, in one read.
Result<std::vector<CompanyRecord>> ReadRecords(FileHandle& file, std::uint64_t offset, std::size_t count) {
  std::vector<RecordBytes> bytes(count);
  if (count > 0 && !file.ReadAllAt(std::span(bytes.front().data(), count * RecordSize), off_t(offset)))
    return {.Error = Failure::BadData};
  if (!file.Close()) return {.Error = Failure::BadData};
  std::vector<CompanyRecord> records;
  records.reserve(count);
  for (const RecordBytes& record : bytes) records.push_back(DecodeRecord(record));
  return {.Value = std::move(records)};
}

Result<DataFileRead> ReadPeriods(OpenedDataFile& opened, PeriodsRead which) {
  const Result<std::optional<std::uint64_t>> last = LastRecordOffset(opened.Length);
  if (!last.Ok()) return {.Error = last.Error};
  const std::uint64_t count = opened.Length / RecordSize;
  const std::uint64_t wanted = std::min<std::uint64_t>(count, which == PeriodsRead::Current ? 1 : MaxPeriods);
  Result<std::vector<CompanyRecord>> read =
      ReadRecords(opened.File, opened.Length - wanted * RecordSize, std::size_t(wanted));
  if (!read.Ok()) return {.Error = read.Error};
  return {.Value = {.Name = std::move(opened.Name), .Periods = std::move(read.Value), .PeriodCount = count}};
}

char FoldedCase(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string UpperCased(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return upper;
}

// Negative, 0 or positive as a comes before, with or after b, ASCII letter
// case ignored.
int CompareIgnoringCase(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const auto x = static_cast<unsigned char>(FoldedCase(a[i])), y = static_cast<unsigned char>(FoldedCase(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool EndsWithExtension(std::string_view name) {
  return name.size() >= 3 && EqualIgnoringCase(name.substr(name.size() - 3), ".kv");
}

// A name File Directory lists: a base of 1 to 8 characters, the extension,
// and not hidden.
bool IsListedName(std::string_view name) {
  return EndsWithExtension(name) && name.size() > 3 && name.size() <= 8 + 3 && !name.starts_with('.');
}

// A command of many files in many directories keeps this many open; it
// could otherwise run out of descriptors.
constexpr std::size_t MaxOpenDirectories = 16;

}  // namespace

struct DataFileReader::Directory {
  FileHandle Handle;
  bool Listed = false;
  // Once listed: every name with the extension, by name with case ignored,
  // names equal but for case in directory order.
  std::vector<std::string> Names;

  // The name itself first, then its upper-case form, then any other that
  // matches it without regard to case, in directory order.
  Result<OpenedDataFile> Open(std::string_view name) {
    if (!Handle.IsOpen()) return {.Error = Failure::NotFound};
    const std::string exact(name), upper = UpperCased(name);
    for (const std::string* candidate : {&exact, &upper}) {
      if (candidate == &upper && upper == exact) break;
      Result<OpenedDataFile> opened = OpenRegularFile(Handle.Fd(), *candidate);
      if (opened.Error != Failure::NotFound) return opened;
    }
    if (!Listed) List();
    const auto before = [](std::string_view a, std::string_view b) { return CompareIgnoringCase(a, b) < 0; };
    const auto [from, to] = std::equal_range(Names.begin(), Names.end(), exact, before);
    for (auto each = from; each != to; ++each) {
      if (*each == exact || *each == upper) continue;
      Result<OpenedDataFile> opened = OpenRegularFile(Handle.Fd(), *each);
      if (opened.Error != Failure::NotFound) return opened;
    }
    return {.Error = Failure::NotFound};
  }

  void List() {
    Listed = true;
    (void)ForEachEntry(Handle.Fd(), [this](const char* entry, unsigned char type) {
      if (type != DT_DIR && EndsWithExtension(entry)) Names.emplace_back(entry);
      return true;
    });
    std::stable_sort(Names.begin(), Names.end(),
                     [](const std::string& a, const std::string& b) { return CompareIgnoringCase(a, b) < 0; });
  }
};

DataFileReader::DataFileReader() = default;
DataFileReader::~DataFileReader() = default;

DataFileReader::Directory& DataFileReader::DirectoryAt(const std::string& path) {
  for (auto& [openedAs, directory] : directories_)
    if (openedAs == path) return *directory;
  if (directories_.size() == MaxOpenDirectories) directories_.erase(directories_.begin());
  auto directory = std::make_unique<Directory>();
  directory->Handle = FileHandle(Files().OpenDirectory(AT_FDCWD, path));
  directories_.emplace_back(path, std::move(directory));
  return *directories_.back().second;
}

Result<DataFileRead> DataFileReader::Read(const std::string& file, PeriodsRead which) {
  const std::size_t slash = file.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  const std::string_view name = std::string_view(file).substr(slash == std::string::npos ? 0 : slash + 1);
  if (EndsWithExtension(name)) {
    if (name.size() == 3) return {.Error = Failure::NotFound};
    return Read(directory, name, which);
  }
  if (!UsableBaseName(name)) return {.Error = Failure::NotFound};
  return Read(directory, DataFileName(name), which);
}

Result<DataFileRead> DataFileReader::Read(const std::string& directory, std::string_view name, PeriodsRead which) {
  if (!UsableBaseName(name)) return {.Error = Failure::NotFound};
  Result<OpenedDataFile> opened = DirectoryAt(directory).Open(name);
  if (!opened.Ok()) return {.Error = opened.Error};
  return ReadPeriods(opened.Value, which);
}

bool DataFileNameBefore(std::string_view a, std::string_view b) {
  const int order = CompareIgnoringCase(a, b);
  return order != 0 ? order < 0 : a < b;
}

Result<std::vector<std::string>> DataFileNames(const std::string& directory) {
  FileHandle dir(Files().OpenDirectory(AT_FDCWD, directory));
  if (!dir.IsOpen()) return {.Error = Failure::NotFound};
  std::vector<std::string> names;
  const bool listed = ForEachEntry(dir.Fd(), [&](const char* entry, unsigned char type) {
    if (!IsListedName(entry)) return true;
    // Only a link, or an entry of a file system that does not give the
    // type, costs a stat.
    struct stat info;
    if (type == DT_REG || ((type == DT_LNK || type == DT_UNKNOWN) &&
                           Files().StatAt(dir.Fd(), entry, info, /*followLink=*/true) == 0 && S_ISREG(info.st_mode)))
      names.emplace_back(entry);
    return true;
  });
  if (!listed) return {.Error = Failure::NotFound};
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return DataFileNameBefore(a, b); });
  return {.Value = std::move(names)};
}

namespace {

// The periods of BASENAME.kv in directory, found as Retrieve finds it.
Result<std::vector<CompanyRecord>> ReadBaseName(const std::string& directory, std::string_view baseName,
                                                PeriodsRead which) {
  if (!UsableBaseName(baseName)) return {.Error = Failure::NotFound};
  Result<DataFileRead> read = DataFileReader().Read(directory, DataFileName(baseName), which);
  if (!read.Ok()) return {.Error = read.Error};
  return {.Value = std::move(read.Value.Periods)};
}

}  // namespace

std::string SaveStepText(SaveStep step) {
  switch (step) {
    case SaveStep::None: return "";
    case SaveStep::Name: return "is not a usable name";
    case SaveStep::Exists: return "exists";
    case SaveStep::ReadOnly: return "is read-only";
    case SaveStep::NotAFile: return "is not a regular file";
    case SaveStep::SameFile: return "is named twice";
    case SaveStep::TooLong: return "holds more than " + std::to_string(MaxPeriods) + " periods";
    case SaveStep::Directory: return "cannot be looked up";
    case SaveStep::Read: return "cannot be read";
    case SaveStep::Create: return "cannot be created";
    case SaveStep::Write: return "cannot be written";
    case SaveStep::Flush: return "cannot be flushed to disk";
    case SaveStep::Rename: return "cannot be put in place";
  }
  return "";
}

BatchSave SaveCompanyFiles(const std::string& directory, std::span<const SaveRequest> requests) {
  return BatchWriter(requests).Run(directory);
}

Failure SaveCompanyFile(std::string_view baseName) {
  const SaveRequest request{.BaseName = std::string(baseName), .Periods = {CurrentCompany}, .Mode = SaveMode::Add};
  return SaveCompanyFiles(".", std::span(&request, 1)).Error;
}

Failure ReadCompanyFile(std::string_view baseName) {
  const Result<std::vector<CompanyRecord>> read = ReadBaseName(".", baseName, PeriodsRead::Current);
  if (!read.Ok()) return read.Error;
  if (!read.Value.empty()) CurrentCompany = read.Value.back();
  return Failure::None;
}

Result<CompanyRecord> ReadCompanyFile(const std::string& directory, std::string_view baseName) {
  const Result<std::vector<CompanyRecord>> read = ReadBaseName(directory, baseName, PeriodsRead::Current);
  if (!read.Ok()) return {.Error = read.Error};
  if (read.Value.empty()) return {.Error = Failure::BadData};
  return {.Value = read.Value.back()};
}

Result<std::vector<CompanyRecord>> ReadCompanyPeriods(const std::string& directory, std::string_view baseName) {
  return ReadBaseName(directory, baseName, PeriodsRead::All);
}

Result<std::optional<std::uint64_t>> LastRecordOffset(std::uint64_t length) {
  if (length % RecordSize != 0) return {.Error = Failure::BadData};
  if (length == 0) return {};
  return {.Value = length - RecordSize};
}
