#include "record/data_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <deque>
#include <map>
#include <set>
#include <utility>

#include "platform/case_blind_lookup.h"
#include "platform/dir_search.h"
#include "platform/file_ops.h"
#include "platform/text.h"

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

// Temporary files are hidden, so that one left behind by a killed save is
// never listed or read, and their names are random and of one length: nobody
// can take them in advance, and a file of any name's length can be saved.
constexpr std::string_view TemporaryPrefix = ".kv-";
constexpr std::string_view TemporarySuffix = ".tmp";
// Letters that a case-blind file system keeps apart; 256 is a multiple of
// their count, so a random byte picks each alike.
constexpr std::string_view TemporaryLetters = "abcdefghijklmnopqrstuvwxyz234567";
constexpr std::size_t TemporaryLength = 8;
// Where an earlier content that could not be written back stays: a name the
// clean-up passes over.
constexpr std::string_view KeptSuffix = ".kept";
// A leftover this young may be a live save's, between its write and its rename.
constexpr std::time_t LeftoverAge = 60;
// The pieces a file's earlier content is copied in.
constexpr std::size_t CopyPiece = 64 * 1024;

bool IsTemporaryName(std::string_view name) {
  if (!name.starts_with(TemporaryPrefix) || !name.ends_with(TemporarySuffix)) return false;
  const std::string_view random =
      name.substr(TemporaryPrefix.size(), name.size() - TemporaryPrefix.size() - TemporarySuffix.size());
  return random.size() == TemporaryLength && random.find_first_not_of(TemporaryLetters) == std::string_view::npos;
}

// The most names one draw of random bytes is for.
constexpr std::size_t NamesADraw = 8192;

// The random part of a batch's temporary names, drawn from the kernel for
// the names still to come at once: one call for thousands of files, not one
// for each, and no more drawn than a lone save needs.
class TemporaryNames {
 public:
  // wanted: how many names are still to come, the one asked for included.
  std::optional<std::string> Next(std::size_t wanted) {
    if (used_ == bytes_.size()) {
      bytes_.resize(std::min(wanted, NamesADraw) * TemporaryLength);
      const ssize_t got = Files().Random(bytes_);
      // A long draw cut short by a signal still holds whole names.
      bytes_.resize(got < 0 ? 0 : std::size_t(got) / TemporaryLength * TemporaryLength);
      used_ = 0;
      if (bytes_.empty()) return std::nullopt;
    }
    std::string name(TemporaryPrefix);
    for (std::size_t i = 0; i < TemporaryLength; ++i)
      name += TemporaryLetters[bytes_[used_ + i] % TemporaryLetters.size()];
    used_ += TemporaryLength;
    return name + std::string(TemporarySuffix);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t used_ = 0;
};

// The names of a path in order, empty ones included: "/a//b/" gives "", "a",
// "", "b" and "".
std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t slash = path.find('/', start);
    parts.emplace_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) return parts;
    start = slash + 1;
  }
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The kernel's rule for links in a shared directory such as /tmp: a link in
// a sticky, world-writable directory is followed only when it is the user's
// own or the directory owner's, so that nobody else can plant one there that
// chooses what a save replaces.
bool MayFollow(const struct stat& link, const struct stat& directory) {
  if (link.st_uid == ::geteuid()) return true;
  if ((directory.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  return link.st_uid == directory.st_uid;
}

// /proc and /sys hold links to whatever a process has open: through
// /proc/self/fd/1 a save would replace the file the user's own redirection
// opened. No link is followed in or through them.
bool IsKernelFileSystem(const struct statfs& info) {
  return info.f_type == PROC_SUPER_MAGIC || info.f_type == SYSFS_MAGIC;
}

// Copies the content of from into to, from their starts, in pieces of a
// bounded size: the length copied, or nullopt when a read or a write fails.
std::optional<std::uint64_t> CopyContent(FileHandle& from, FileHandle& to) {
  std::vector<std::uint8_t> piece(CopyPiece);
  off_t offset = 0;
  for (;;) {
    const ssize_t got = Files().ReadAt(from.Fd(), piece, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return std::uint64_t(offset);
    if (!to.WriteAllAt(std::span(piece).first(std::size_t(got)), offset)) return std::nullopt;
    offset += got;
  }
}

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
  bool Free = false;                   // no entry matched its name just before: nothing to locate
  bool ReplacesLink = false;           // a link that leads to no file
  bool FlushAlone = false;             // the only file of the batch on its file system
  // The earlier file is written over where it is, since a new file could
  // not take its owner and group; the temporary file then holds its earlier
  // content, BackupLength bytes, until the new content is flushed.
  bool InPlace = false;
  std::uint64_t BackupLength = 0;
  std::string Temporary;              // while one exists
  std::vector<std::uint8_t> Content;  // the records it is to hold
};

class BatchWriter {
 public:
  BatchWriter(std::span<const SaveRequest> requests, const volatile std::sig_atomic_t* stop)
      : requests_(requests), stop_(stop) {}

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
        files_[i].Free = request.Free;
        continue;
      }
      names.push_back(DataFileName(request.BaseName));
      matched.push_back(i);
    }
    const std::vector<NameMatch> matches = FindNamesIgnoringCase(Fd(0), names);
    for (std::size_t m = 0; m < matched.size(); ++m) {
      files_[matched[m]].Shown = matches[m].File.value_or(names[m]);
      files_[matched[m]].Free = matches[m].Free;
    }
    for (std::size_t i = 0; i < requests_.size(); ++i)
      if (Stopped() || !Plan(i)) return Abandon();
    ChooseFlushes();
    LockDirectories();
    RemoveLeftovers();
    for (std::size_t i = 0; i < requests_.size(); ++i)
      if (Stopped() || !WriteTemporary(i)) return Abandon();
    // The last moment to stop: from here on the batch goes through whole.
    if (!FlushTemporaries() || Stopped()) return Abandon();
    CommitAll();
    return std::move(result_);
  }

 private:
  int Fd(std::size_t directory) const { return directories_[directory].Handle.Fd(); }

  bool Stopped() const { return stop_ != nullptr && *stop_ != 0; }

  bool Fail(std::optional<std::size_t> request, SaveStep step, int error) {
    result_.Error = Failure::NotSaved;
    result_.FailedRequest = request;
    result_.FailedStep = step;
    result_.SystemError = error;
    return false;
  }

  // Before the commit: nothing of the batch stays behind.
  BatchSave Abandon() {
    if (result_.Error == Failure::None) Fail(std::nullopt, SaveStep::Interrupted, 0);
    RemoveTemporaries();
    return std::move(result_);
  }

  // The index of the directory, one of the batch's already when it is the same.
  std::optional<std::size_t> AddDirectory(FileHandle handle) {
    struct stat info;
    if (Files().StatOpen(handle.Fd(), info) != 0) return std::nullopt;
    for (std::size_t i = 0; i < directories_.size(); ++i)
      if (directories_[i].Device == info.st_dev && directories_[i].Inode == info.st_ino) return i;
    directories_.push_back({.Handle = std::move(handle),
                            .Device = info.st_dev,
                            .Inode = info.st_ino,
                            .Mode = info.st_mode,
                            .Group = info.st_gid});
    return directories_.size() - 1;
  }

  // Checks one request whose name in the batch's directory is already found.
  bool Plan(std::size_t request) {
    const SaveRequest& wanted = requests_[request];
    if (!UsableBaseName(wanted.BaseName)) return Fail(request, SaveStep::Name, 0);
    PlannedFile& file = files_[request];
    // A name nothing matched a moment ago leads nowhere: the new file is put
    // in place only where still nothing is.
    if (file.Free)
      file.Name = file.Shown;
    else if (!Locate(request, file))
      return false;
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
  // leads to is the one renamed over, from within its own directory. The
  // links are followed here, one name at a time from the directory reached
  // so far, so that each link on the way is checked before it is followed
  // and no path ever grows with the depth of the directories.
  bool Locate(std::size_t request, PlannedFile& file) {
    file.Name = file.Shown;
    FileHandle passing;  // the directory reached, while it is not the batch's own
    int at = Fd(0);
    std::deque<std::string> names = {file.Shown};  // still to walk; the last names the file
    int links = 0;
    for (;;) {
      std::string name = std::move(names.front());
      names.pop_front();
      const bool last = names.empty();
      if (!last && (name.empty() || name == ".")) continue;
      if (last && (name.empty() || name == "." || name == "..")) return Fail(request, SaveStep::NotAFile, 0);
      struct stat info;
      if (Files().StatAt(at, name, info, /*followLink=*/false) != 0) {
        if (errno != ENOENT) return Fail(request, SaveStep::Directory, errno);
        file.ReplacesLink = links > 0;  // the new file then takes the link's place
        return true;
      }
      if (S_ISLNK(info.st_mode)) {
        if (++links > MaxLinks) return Fail(request, SaveStep::Directory, ELOOP);
        std::string target;
        if (!MayFollowAt(request, at, info) || !ReadTarget(request, at, name, target)) return false;
        const std::vector<std::string> parts = SplitPath(target);
        names.insert(names.begin(), parts.begin(), parts.end());
        if (target.starts_with('/') && !Enter(request, FileHandle(Files().OpenDirectory(AT_FDCWD, "/")), passing, at))
          return false;
        continue;
      }
      if (last) {
        if (passing.IsOpen()) {
          const std::optional<std::size_t> added = AddDirectory(std::move(passing));
          if (!added) return Fail(request, SaveStep::Directory, errno);
          file.Directory = *added;
        }
        file.Name = std::move(name);
        file.Earlier = info;
        return true;
      }
      // A link led here, to a name that is not a directory: it leads nowhere.
      if (!S_ISDIR(info.st_mode)) {
        file.ReplacesLink = true;
        return true;
      }
      FileHandle next(Files().OpenDirectoryEntry(at, name));
      if (!next.IsOpen() && (errno == ENOENT || errno == ENOTDIR)) {
        file.ReplacesLink = true;
        return true;
      }
      if (!Enter(request, std::move(next), passing, at)) return false;
    }
  }

  bool MayFollowAt(std::size_t request, int at, const struct stat& link) {
    struct stat directory;
    struct statfs fileSystem;
    if (Files().StatOpen(at, directory) != 0 || Files().StatFileSystem(at, fileSystem) != 0)
      return Fail(request, SaveStep::Directory, errno);
    if (!MayFollow(link, directory) || IsKernelFileSystem(fileSystem)) return Fail(request, SaveStep::Link, 0);
    return true;
  }

  bool ReadTarget(std::size_t request, int at, const std::string& name, std::string& target) {
    if (Files().ReadLink(at, name, target) != 0) return Fail(request, SaveStep::Directory, errno);
    if (target.empty()) return Fail(request, SaveStep::NotAFile, 0);
    return true;
  }

  // Steps into the directory opened, which a link led to.
  bool Enter(std::size_t request, FileHandle opened, FileHandle& passing, int& at) {
    struct statfs fileSystem;
    if (!opened.IsOpen() || Files().StatFileSystem(opened.Fd(), fileSystem) != 0)
      return Fail(request, SaveStep::Directory, errno);
    if (IsKernelFileSystem(fileSystem)) return Fail(request, SaveStep::Link, 0);
    passing = std::move(opened);
    at = passing.Fd();
    return true;
  }

  // One flush of a whole file system costs about what one file's does, so it
  // pays where the batch puts more than one file.
  void ChooseFlushes() {
    std::map<dev_t, int> onDevice;
    for (const PlannedFile& file : files_) ++onDevice[directories_[file.Directory].Device];
    for (PlannedFile& file : files_) file.FlushAlone = onDevice[directories_[file.Directory].Device] == 1;
  }

  // A shared lock on each directory while the batch writes into it tells
  // every other save that the temporary files there may be this one's, even
  // those it has closed and not yet renamed, however long the batch takes.
  // A directory that cannot be locked is written into all the same.
  void LockDirectories() {
    for (TargetDirectory& directory : directories_) (void)Files().Lock(directory.Handle.Fd(), /*exclusive=*/false);
  }

  // Every killed save would otherwise leave its temporary file for good.
  // Whether a writer is alive cannot be asked of its process id (it may be in
  // another PID namespace, or on another host sharing the directory), but its
  // locks show: only this user's regular files of a temporary name, older
  // than a minute, that nobody holds a lock on, in a directory no other save
  // is writing into, are removed. One listing per directory.
  void RemoveLeftovers() {
    const std::time_t now = std::time(nullptr);
    for (std::size_t d = 0; d < directories_.size(); ++d) {
      const bool written =
          std::any_of(files_.begin(), files_.end(), [d](const PlannedFile& file) { return file.Directory == d; });
      if (!written || Files().LockedByOthers(Fd(d)) != 0) continue;
      std::vector<std::string> leftovers;
      (void)ForEachName(Fd(d), [&](const char* entry) {
        if (IsTemporaryName(entry)) leftovers.emplace_back(entry);
        return true;
      });
      for (const std::string& leftover : leftovers)
        if (IsAbandoned(Fd(d), leftover, now)) (void)Files().Remove(Fd(d), leftover);
    }
  }

  static bool IsAbandoned(int dir, const std::string& name, std::time_t now) {
    struct stat info;
    if (Files().StatAt(dir, name, info, /*followLink=*/false) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || now - info.st_mtime < LeftoverAge)
      return false;
    FileHandle file(Files().OpenForReading(dir, name));
    struct stat opened;
    return file.IsOpen() && Files().StatOpen(file.Fd(), opened) == 0 && SameFile(opened, info) &&
           Files().LockedByOthers(file.Fd()) == 0;
  }

  // Created exclusively: a name that exists, whoever made it and whatever it
  // is, is never reused.
  FileHandle CreateTemporary(std::size_t request, mode_t mode) {
    PlannedFile& file = files_[request];
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::optional<std::string> name = names_.Next(files_.size() - request);
      if (!name) return FileHandle();
      FileHandle handle(Files().CreateExclusive(Fd(file.Directory), *name, mode));
      if (handle.IsOpen()) file.Temporary = std::move(*name);
      if (handle.IsOpen() || errno != EEXIST) return handle;
    }
    return FileHandle();
  }

  // The temporary file of a request, with the mode, owner and group of the
  // file it replaces (or marked to be written in place). A replacement must
  // at no moment let anyone open it for more than that file allows, since a
  // descriptor opened meanwhile stays open: it is created with the earlier
  // file's permission bits only where it is born with its owner and group,
  // and otherwise for its own owner alone until it has taken them.
  SaveStep CreateFor(std::size_t request, FileHandle& handle) {
    PlannedFile& file = files_[request];
    if (!file.Earlier) {
      handle = CreateTemporary(request, 0666);
      return handle.IsOpen() ? SaveStep::None : SaveStep::Create;
    }
    const struct stat& earlier = *file.Earlier;
    const mode_t mode = earlier.st_mode & 0777;
    if (BornWithOwnerAndGroup(file)) {
      handle = CreateTemporary(request, mode);
      if (!handle.IsOpen()) return SaveStep::Create;
      struct stat made;
      if (Files().StatOpen(handle.Fd(), made) != 0) return SaveStep::Write;
      if (made.st_uid == earlier.st_uid && made.st_gid == earlier.st_gid) {
        // Only the bits the umask took away are to be given back.
        if ((made.st_mode & 0777) == mode || Files().ChangeMode(handle.Fd(), mode) == 0) return SaveStep::None;
        return SaveStep::Write;
      }
      // The file system gave it another owner or group (a mount option, a
      // server's mapping of users), so it may be open to others already:
      // it is never used.
      (void)Files().Remove(Fd(file.Directory), file.Temporary);
      file.Temporary.clear();
      (void)handle.Close();
    }
    handle = CreateTemporary(request, 0600);
    if (!handle.IsOpen()) return SaveStep::Create;
    return TakeOwnerAndMode(file, handle) ? SaveStep::None : SaveStep::Write;
  }

  // A new file of the directory is this process's, in its group or, where
  // the directory passes its own on (set-group-ID), in the directory's.
  bool BornWithOwnerAndGroup(const PlannedFile& file) const {
    const TargetDirectory& directory = directories_[file.Directory];
    const gid_t group = (directory.Mode & S_ISGID) != 0 ? directory.Group : group_;
    return file.Earlier->st_uid == user_ && file.Earlier->st_gid == group;
  }

  bool WriteTemporary(std::size_t request) {
    PlannedFile& file = files_[request];
    FileHandle handle;
    const auto failed = [&](SaveStep step) {
      const int error = errno;
      (void)handle.Close();
      return Fail(request, step, error);
    };
    if (const SaveStep step = CreateFor(request, handle); step != SaveStep::None) return failed(step);
    // Locked while it is written, so that no other save takes it for a
    // leftover, wherever that save runs; a file system without locks still saves.
    (void)Files().Lock(handle.Fd(), /*exclusive=*/true);
    if (!(file.InPlace ? BackUp(file, handle) : handle.WriteAllAt(file.Content, 0))) return failed(SaveStep::Write);
    if (file.FlushAlone && Files().SyncFile(handle.Fd()) != 0) return failed(SaveStep::Flush);
    if (!handle.Close()) return Fail(request, SaveStep::Write, errno);
    return true;
  }

  // The owner first: a change of owner may clear mode bits. Where the owner
  // and group cannot be given (a file of another user that this one may
  // write, or one whose group this user is not in), the earlier file is to
  // be written in place, as it is, and the temporary file keeps its content.
  static bool TakeOwnerAndMode(PlannedFile& file, FileHandle& handle) {
    if (Files().ChangeOwner(handle.Fd(), file.Earlier->st_uid, file.Earlier->st_gid) == 0)
      return Files().ChangeMode(handle.Fd(), file.Earlier->st_mode & 0777) == 0;
    file.InPlace = errno == EPERM;
    return file.InPlace;
  }

  bool BackUp(PlannedFile& file, FileHandle& backup) {
    FileHandle earlier(Files().OpenForReading(Fd(file.Directory), file.Name));
    struct stat info;
    if (!earlier.IsOpen() || Files().StatOpen(earlier.Fd(), info) != 0) return false;
    if (!SameFile(info, *file.Earlier)) {
      errno = ESTALE;  // replaced since the batch looked: not the file to back up
      return false;
    }
    const std::optional<std::uint64_t> copied = CopyContent(earlier, backup);
    if (!copied) return false;
    file.BackupLength = *copied;
    return earlier.Close();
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

  // The commit, in request order: each file's rename, or its write in place.
  // A directory flush that fails afterwards cannot undo the renames, and the
  // files are whole either way.
  void CommitAll() {
    std::set<std::size_t> renamedInto;
    for (std::size_t i = 0; i < files_.size(); ++i) {
      PlannedFile& file = files_[i];
      if (!(file.InPlace ? WriteInPlace(i) : PutInPlace(i))) {
        RemoveTemporaries();
        break;
      }
      if (!file.InPlace) renamedInto.insert(file.Directory);
      result_.Saved.push_back({.Name = file.Shown, .Replaced = file.Earlier.has_value() || file.ReplacesLink});
    }
    for (const std::size_t directory : renamedInto) (void)Files().SyncDirectory(Fd(directory));
  }

  bool PutInPlace(std::size_t request) {
    PlannedFile& file = files_[request];
    const int dir = Fd(file.Directory);
    if (file.Earlier || file.ReplacesLink) {
      if (Files().Rename(dir, file.Temporary, file.Name) != 0) return Fail(request, SaveStep::Rename, errno);
    } else if (!PutNewInPlace(dir, file)) {
      return errno == EEXIST ? Fail(request, SaveStep::Exists, 0) : Fail(request, SaveStep::Rename, errno);
    }
    file.Temporary.clear();
    return true;
  }

  // A new file never replaces one that appeared since the batch looked, such
  // as another save's made meanwhile. Where the file system cannot rename
  // so, a second name and the removal of the first do the same.
  static bool PutNewInPlace(int dir, const PlannedFile& file) {
    if (Files().RenameNoReplace(dir, file.Temporary, file.Name) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (Files().Link(dir, file.Temporary, file.Name) != 0) return false;
    (void)Files().Remove(dir, file.Temporary);  // the file is in place; a name left over is a mere leftover
    return true;
  }

  // The earlier file, written over where it stands, keeps its owner, group
  // and mode. Its earlier content, flushed to disk in the temporary file
  // already, is written back when the new content cannot be stored whole.
  bool WriteInPlace(std::size_t request) {
    PlannedFile& file = files_[request];
    FileHandle target(Files().OpenForWriting(Fd(file.Directory), file.Name));
    struct stat info;
    if (!target.IsOpen() || Files().StatOpen(target.Fd(), info) != 0) return Fail(request, SaveStep::Rename, errno);
    if (!SameFile(info, *file.Earlier)) return Fail(request, SaveStep::Rename, ESTALE);
    SaveStep step = SaveStep::None;
    if (!target.WriteAllAt(file.Content, 0) || Files().Truncate(target.Fd(), off_t(file.Content.size())) != 0)
      step = SaveStep::Write;
    else if (Files().SyncFile(target.Fd()) != 0)
      step = SaveStep::Flush;
    else if (!target.Close())
      step = SaveStep::Write;
    if (step == SaveStep::None) {
      (void)Files().Remove(Fd(file.Directory), file.Temporary);
      file.Temporary.clear();
      return true;
    }
    const int error = errno;
    (void)target.Close();
    if (!WriteBack(file)) Keep(file);
    return Fail(request, step, error);
  }

  bool WriteBack(const PlannedFile& file) {
    FileHandle backup(Files().OpenForReading(Fd(file.Directory), file.Temporary));
    FileHandle target(Files().OpenForWriting(Fd(file.Directory), file.Name));
    if (!backup.IsOpen() || !target.IsOpen()) return false;
    const std::optional<std::uint64_t> copied = CopyContent(backup, target);
    return copied == file.BackupLength && Files().Truncate(target.Fd(), off_t(*copied)) == 0 &&
           Files().SyncFile(target.Fd()) == 0 && target.Close();
  }

  // Not even the earlier content could be written back: the temporary file
  // holds the only copy of it now, and leaves the clean-up's reach.
  void Keep(PlannedFile& file) {
    std::string kept = file.Temporary.substr(0, file.Temporary.size() - TemporarySuffix.size());
    kept += KeptSuffix;
    if (Files().RenameNoReplace(Fd(file.Directory), file.Temporary, kept) != 0) kept = file.Temporary;
    result_.KeptEarlier = std::move(kept);
    file.Temporary.clear();
  }

  void RemoveTemporaries() {
    for (PlannedFile& file : files_)
      if (!file.Temporary.empty()) {
        (void)Files().Remove(Fd(file.Directory), file.Temporary);
        file.Temporary.clear();
      }
  }

  std::span<const SaveRequest> requests_;
  const volatile std::sig_atomic_t* stop_;
  std::vector<TargetDirectory> directories_;  // the batch's own first
  std::vector<PlannedFile> files_;            // one for each request
  TemporaryNames names_;
  const uid_t user_ = ::geteuid();  // asked once: each is a call
  const gid_t group_ = ::getegid();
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
  if (!file.IsOpen()) return {.Error = {Failure::NotFound}};
  struct stat info;
  if (Files().StatOpen(file.Fd(), info) != 0) return {.Error = {Failure::BadData}};
  if (!S_ISREG(info.st_mode)) return {.Error = {Failure::NotFound}};
  // The length the file claims decides, not what reading it would give: a
  // kernel file that says 0 is empty however much it would produce.
  return {.Value = {.File = std::move(file), .Name = name, .Length = std::uint64_t(info.st_size)}};
}

// The count records that begin at offset, in one read.
Result<std::vector<CompanyRecord>> ReadRecords(FileHandle& file, std::uint64_t offset, std::size_t count) {
  std::vector<RecordBytes> bytes(count);
  if (count > 0 && !file.ReadAllAt(std::span(bytes.front().data(), count * RecordSize), off_t(offset)))
    return {.Error = {Failure::BadData}};
  if (!file.Close()) return {.Error = {Failure::BadData}};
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

bool EndsWithExtension(std::string_view name) { return EndsWithIgnoringCase(name, ".kv"); }

// A command of many files in many directories keeps this many open; it
// could otherwise run out of descriptors.
constexpr std::size_t MaxOpenDirectories = 16;

}  // namespace

struct DataFileReader::Directory {
  explicit Directory(FileHandle handle)
      : Handle(std::move(handle)), Names(Handle.Fd(), [](std::string_view entry, unsigned char type) {
          return type != DT_DIR && EndsWithExtension(entry);
        }) {}

  // The file opened is the one checked: each candidate is opened, and a
  // stat of the open file says whether it is a regular one.
  Result<OpenedDataFile> Open(std::string_view name) {
    Result<OpenedDataFile> opened{.Error = {Failure::NotFound}};
    if (!Handle.IsOpen()) return opened;
    (void)Names.Find(
        name,
        [&](const std::string& candidate, unsigned char) {
          opened = OpenRegularFile(Handle.Fd(), candidate);
          return opened.Error.Kind != Failure::NotFound;
        },
        /*tryFirst=*/true);
    return opened;
  }

  FileHandle Handle;
  CaseBlindLookup Names;
};

DataFileReader::DataFileReader() = default;
DataFileReader::~DataFileReader() = default;

DataFileReader::Directory& DataFileReader::DirectoryAt(const std::string& path) {
  for (auto& [openedAs, directory] : directories_)
    if (openedAs == path) return *directory;
  if (directories_.size() == MaxOpenDirectories) directories_.erase(directories_.begin());
  directories_.emplace_back(path, std::make_unique<Directory>(FileHandle(Files().OpenDirectory(AT_FDCWD, path))));
  return *directories_.back().second;
}

Result<DataFileRead> DataFileReader::Read(const std::string& file, PeriodsRead which) {
  const std::size_t slash = file.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  const std::string_view name = std::string_view(file).substr(slash == std::string::npos ? 0 : slash + 1);
  if (EndsWithExtension(name)) {
    if (name.size() == 3) return {.Error = {Failure::NotFound}};
    return Read(directory, name, which);
  }
  if (!UsableBaseName(name)) return {.Error = {Failure::NotFound}};
  return Read(directory, DataFileName(name), which);
}

Result<DataFileRead> DataFileReader::Read(const std::string& directory, std::string_view name, PeriodsRead which) {
  if (!UsableBaseName(name)) return {.Error = {Failure::NotFound}};
  Result<OpenedDataFile> opened = DirectoryAt(directory).Open(name);
  if (!opened.Ok()) return {.Error = opened.Error};
  return ReadPeriods(opened.Value, which);
}

Result<std::vector<std::string>> DataFileNames(const std::string& directory) {
  FileHandle dir(Files().OpenDirectory(AT_FDCWD, directory));
  if (!dir.IsOpen()) return {.Error = {Failure::NotFound}};
  std::vector<std::string> names;
  const bool listed = ForEachEntry(dir.Fd(), [&](const char* entry, unsigned char type) {
    // The names File Directory lists.
    if (!MatchesSearch(entry, ".kv")) return true;
    // Only a link, or an entry of a file system that does not give the
    // type, costs a stat.
    struct stat info;
    if (type == DT_REG || ((type == DT_LNK || type == DT_UNKNOWN) &&
                           Files().StatAt(dir.Fd(), entry, info, /*followLink=*/true) == 0 && S_ISREG(info.st_mode)))
      names.emplace_back(entry);
    return true;
  });
  if (!listed) return {.Error = {Failure::NotFound}};
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return LessIgnoringCase(a, b); });
  return {.Value = std::move(names)};
}

namespace {

// The periods of BASENAME.kv in directory, found as Retrieve finds it.
Result<std::vector<CompanyRecord>> ReadBaseName(const std::string& directory, std::string_view baseName,
                                                PeriodsRead which) {
  if (!UsableBaseName(baseName)) return {.Error = {Failure::NotFound}};
  Result<DataFileRead> read = DataFileReader().Read(directory, DataFileName(baseName), which);
  if (!read.Ok()) return {.Error = read.Error};
  return {.Value = std::move(read.Value.Periods)};
}

}  // namespace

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
  return BatchWriter(requests, stop).Run(directory);
}

Failure SaveCompanyFile(std::string_view baseName, const CompanyRecord& company) {
  const SaveRequest request{.BaseName = std::string(baseName), .Periods = {company}, .Mode = SaveMode::Add};
  return SaveCompanyFiles(".", std::span(&request, 1)).Error;
}

Result<CompanyRecord> ReadCompanyFile(const std::string& directory, std::string_view baseName) {
  const Result<std::vector<CompanyRecord>> read = ReadBaseName(directory, baseName, PeriodsRead::Current);
  if (!read.Ok()) return {.Error = read.Error};
  if (read.Value.empty()) return {.Error = {Failure::BadData}};
  return {.Value = read.Value.back()};
}

Result<std::vector<CompanyRecord>> ReadCompanyPeriods(const std::string& directory, std::string_view baseName) {
  return ReadBaseName(directory, baseName, PeriodsRead::All);
}

Result<std::optional<std::uint64_t>> LastRecordOffset(std::uint64_t length) {
  if (length % RecordSize != 0) return {.Error = {Failure::BadData}};
  if (length == 0) return {};
  return {.Value = length - RecordSize};
}
