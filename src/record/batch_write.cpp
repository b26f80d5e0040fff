#include "record/batch_write.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <utility>

#include "record/temporary_files.h"

namespace {

// The pieces a file's earlier content is copied in.
constexpr std::size_t CopyPiece = 64 * 1024;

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

class Write {
 public:
  Write(BatchPlan& plan, BatchSave& saved) : plan_(plan), saved_(saved) {}

  bool Run() {
    ChooseFlushes();
    LockDirectories();
    for (std::size_t d = 0; d < plan_.Directories.size(); ++d)
      if (std::any_of(plan_.Files.begin(), plan_.Files.end(),
                      [d](const PlannedFile& file) { return file.Directory == d; }))
        RemoveLeftovers(plan_.Fd(d));
    for (std::size_t i = 0; i < plan_.Files.size(); ++i)
      if (plan_.Stopped() || !WriteTemporary(i)) return Abandon();
    // The last moment to stop: from here on the batch goes through whole.
    if (!FlushTemporaries() || plan_.Stopped()) return Abandon();
    return CommitAll();
  }

 private:
  // Before the commit: nothing of the batch stays behind.
  bool Abandon() {
    if (plan_.Failure.Step == SaveStep::None) plan_.Fail(std::nullopt, SaveStep::Interrupted, 0);
    RemoveTemporaries();
    return false;
  }

  // One flush of a whole file system costs about what one file's does, so it
  // pays where the batch puts more than one file.
  void ChooseFlushes() {
    std::map<dev_t, int> onDevice;
    for (const PlannedFile& file : plan_.Files) ++onDevice[plan_.Directories[file.Directory].Device];
    for (PlannedFile& file : plan_.Files) file.FlushAlone = onDevice[plan_.Directories[file.Directory].Device] == 1;
  }

  // A shared lock on each directory while the batch writes into it tells
  // every other save that the temporary files there may be this one's, even
  // those it has closed and not yet renamed, however long the batch takes.
  // A directory that cannot be locked is written into all the same.
  void LockDirectories() {
    for (TargetDirectory& directory : plan_.Directories) (void)Files().Lock(directory.Handle.Fd(), /*exclusive=*/false);
  }

  // Created exclusively: a name that exists, whoever made it and whatever it
  // is, is never reused.
  FileHandle CreateTemporary(std::size_t request, mode_t mode) {
    PlannedFile& file = plan_.Files[request];
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::optional<std::string> name = names_.Next(plan_.Files.size() - request);
      if (!name) return FileHandle();
      FileHandle handle(Files().CreateExclusive(plan_.Fd(file.Directory), *name, mode));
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
    PlannedFile& file = plan_.Files[request];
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
      (void)Files().Remove(plan_.Fd(file.Directory), file.Temporary);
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
    const TargetDirectory& directory = plan_.Directories[file.Directory];
    const gid_t group = (directory.Mode & S_ISGID) != 0 ? directory.Group : group_;
    return file.Earlier->st_uid == user_ && file.Earlier->st_gid == group;
  }

  bool WriteTemporary(std::size_t request) {
    PlannedFile& file = plan_.Files[request];
    FileHandle handle;
    const auto failed = [&](SaveStep step) {
      const int error = errno;
      (void)handle.Close();
      return plan_.Fail(request, step, error);
    };
    if (const SaveStep step = CreateFor(request, handle); step != SaveStep::None) return failed(step);
    // Locked while it is written, so that no other save takes it for a
    // leftover, wherever that save runs; a file system without locks still saves.
    (void)Files().Lock(handle.Fd(), /*exclusive=*/true);
    if (!(file.InPlace ? BackUp(file, handle) : handle.WriteAllAt(file.Content, 0))) return failed(SaveStep::Write);
    if (file.FlushAlone && Files().SyncFile(handle.Fd()) != 0) return failed(SaveStep::Flush);
    if (!handle.Close()) return plan_.Fail(request, SaveStep::Write, errno);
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
    FileHandle earlier(Files().OpenForReading(plan_.Fd(file.Directory), file.Name));
    struct stat info;
    if (!earlier.IsOpen() || Files().StatOpen(earlier.Fd(), info) != 0) return false;
    if (!IsSameFile(info, *file.Earlier)) {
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
    for (std::size_t i = 0; i < plan_.Files.size(); ++i) {
      const PlannedFile& file = plan_.Files[i];
      const TargetDirectory& directory = plan_.Directories[file.Directory];
      if (file.FlushAlone || flushed.contains(directory.Device)) continue;
      if (Files().SyncFileSystem(directory.Handle.Fd()) == 0) {
        flushed.insert(directory.Device);
        continue;
      }
      for (std::size_t j = i; j < plan_.Files.size(); ++j) {
        const PlannedFile& each = plan_.Files[j];
        if (plan_.Directories[each.Directory].Device != directory.Device) continue;
        FileHandle handle(Files().OpenForReading(plan_.Fd(each.Directory), each.Temporary));
        if (!handle.IsOpen() || Files().SyncFile(handle.Fd()) != 0) return plan_.Fail(j, SaveStep::Flush, errno);
        if (!handle.Close()) return plan_.Fail(j, SaveStep::Flush, errno);
      }
      flushed.insert(directory.Device);
    }
    return true;
  }

  // The commit, in request order: each file's rename, or its write in place.
  // A directory flush that fails afterwards cannot undo the renames, and the
  // files are whole either way.
  bool CommitAll() {
    std::set<std::size_t> renamedInto;
    bool whole = true;
    for (std::size_t i = 0; i < plan_.Files.size(); ++i) {
      PlannedFile& file = plan_.Files[i];
      whole = file.InPlace ? WriteInPlace(i) : PutInPlace(i);
      if (!whole) {
        RemoveTemporaries();
        break;
      }
      if (!file.InPlace) renamedInto.insert(file.Directory);
      saved_.Saved.push_back({.Name = file.Shown,
                              .Replaced = file.Earlier.has_value() || file.ReplacesLink,
                              .Changes = std::move(file.Changes)});
    }
    for (const std::size_t directory : renamedInto) (void)Files().SyncDirectory(plan_.Fd(directory));
    return whole;
  }

  bool PutInPlace(std::size_t request) {
    PlannedFile& file = plan_.Files[request];
    const int dir = plan_.Fd(file.Directory);
    if (file.Earlier || file.ReplacesLink) {
      if (const SaveStep step = Unchanged(file); step != SaveStep::None) return plan_.Fail(request, step, errno);
      if (Files().Rename(dir, file.Temporary, file.Name) != 0) return plan_.Fail(request, SaveStep::Rename, errno);
    } else if (!PutNewInPlace(dir, file)) {
      // A file that appeared meanwhile holds periods to add to, where the
      // request adds; it is never replaced.
      const bool adding = plan_.Requests[request].Mode == SaveMode::Add;
      return errno != EEXIST ? plan_.Fail(request, SaveStep::Rename, errno)
                             : plan_.Fail(request, adding ? SaveStep::Changed : SaveStep::Exists, 0);
    }
    file.Temporary.clear();
    return true;
  }

  // None where the file whose periods were read is still the one under its
  // name, as it was; Changed where it is not (errno 0), Rename where that
  // cannot be told (errno the stat's). The lock keeps other saves out, and
  // this finds a program that writes without it, unless it comes in the
  // moment between this look and the rename.
  SaveStep Unchanged(const PlannedFile& file) const {
    errno = 0;
    if (!file.AsRead) return SaveStep::None;
    struct stat now;
    if (Files().StatAt(plan_.Fd(file.Directory), file.Name, now, /*followLink=*/false) != 0) {
      if (errno != ENOENT) return SaveStep::Rename;
      errno = 0;
      return SaveStep::Changed;
    }
    const struct stat& read = *file.AsRead;
    const bool same = IsSameFile(now, read) && now.st_size == read.st_size &&
                      now.st_mtim.tv_sec == read.st_mtim.tv_sec && now.st_mtim.tv_nsec == read.st_mtim.tv_nsec;
    return same ? SaveStep::None : SaveStep::Changed;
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
    PlannedFile& file = plan_.Files[request];
    FileHandle target(Files().OpenForWriting(plan_.Fd(file.Directory), file.Name));
    struct stat info;
    if (!target.IsOpen() || Files().StatOpen(target.Fd(), info) != 0)
      return plan_.Fail(request, SaveStep::Rename, errno);
    if (!IsSameFile(info, *file.Earlier)) return plan_.Fail(request, SaveStep::Rename, ESTALE);
    if (const SaveStep changed = Unchanged(file); changed != SaveStep::None) return plan_.Fail(request, changed, errno);
    SaveStep step = SaveStep::None;
    if (!target.WriteAllAt(file.Content, 0) || Files().Truncate(target.Fd(), off_t(file.Content.size())) != 0)
      step = SaveStep::Write;
    else if (Files().SyncFile(target.Fd()) != 0)
      step = SaveStep::Flush;
    else if (!target.Close())
      step = SaveStep::Write;
    if (step == SaveStep::None) {
      (void)Files().Remove(plan_.Fd(file.Directory), file.Temporary);
      file.Temporary.clear();
      return true;
    }
    const int error = errno;
    (void)target.Close();
    if (!WriteBack(file)) Keep(file);
    return plan_.Fail(request, step, error);
  }

  bool WriteBack(const PlannedFile& file) {
    FileHandle backup(Files().OpenForReading(plan_.Fd(file.Directory), file.Temporary));
    FileHandle target(Files().OpenForWriting(plan_.Fd(file.Directory), file.Name));
    if (!backup.IsOpen() || !target.IsOpen()) return false;
    const std::optional<std::uint64_t> copied = CopyContent(backup, target);
    return copied == file.BackupLength && Files().Truncate(target.Fd(), off_t(*copied)) == 0 &&
           Files().SyncFile(target.Fd()) == 0 && target.Close();
  }

  // Not even the earlier content could be written back: the temporary file
  // holds the only copy of it now, and leaves the clean-up's reach.
  void Keep(PlannedFile& file) {
    std::string kept = KeptName(file.Temporary);
    if (Files().RenameNoReplace(plan_.Fd(file.Directory), file.Temporary, kept) != 0) kept = file.Temporary;
    saved_.KeptEarlier = std::move(kept);
    file.Temporary.clear();
  }

  void RemoveTemporaries() {
    for (PlannedFile& file : plan_.Files)
      if (!file.Temporary.empty()) {
        (void)Files().Remove(plan_.Fd(file.Directory), file.Temporary);
        file.Temporary.clear();
      }
  }

  BatchPlan& plan_;
  BatchSave& saved_;
  TemporaryNames names_;
  const uid_t user_ = ::geteuid();  // asked once: each is a call
  const gid_t group_ = ::getegid();
};

}  // namespace

bool WriteBatch(BatchPlan& plan, BatchSave& saved) { return Write(plan, saved).Run(); }
