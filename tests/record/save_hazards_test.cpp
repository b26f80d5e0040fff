// A save in a directory that others share, or cut short: links another user
// planted, temporary names taken in advance, what live and dead writers left
// behind, a file that appears while a batch is written, a file this user may
// write but not own, and a batch stopped before its commit.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "record/batch_save.h"
#include "support/counting_file_ops.h"
#include "support/failing_file_ops.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

constexpr uid_t Nobody = 65534;

CompanyRecord Company(std::string_view name, std::string_view date = "12/31/89") {
  CompanyRecord record;
  record.CompanyName = name;
  record.DataDate = date;
  record.StockPrice = 12.5;
  record.PreferredStockObligation = 1;
  return record;
}

const CompanyRecord First = Company("Acme Anvils");
const CompanyRecord Second = Company("Bolt Brothers");
const CompanyRecord Other = Company("Made Meanwhile");

bool Root() { return ::geteuid() == 0; }

BatchSave SaveOne(const std::string& directory, const std::string& baseName, SaveMode mode) {
  const SaveRequest request{.BaseName = baseName, .Periods = {Second}, .Mode = mode};
  return SaveCompanyFiles(directory, std::span(&request, 1));
}

struct stat Stat(const std::string& name) {
  struct stat info {};
  EXPECT_EQ(::lstat(name.c_str(), &info), 0) << name;
  return info;
}

// Moves the modification time of name (of a link itself, not what it leads
// to) seconds into the past; a negative count into the future.
void Age(const std::string& name, int seconds) {
  timespec times[2];
  ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &times[0]), 0);
  times[0].tv_sec -= seconds;
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << name;
}

// An open file holding an advisory lock on name, as another save's writer
// holds one on its temporary file, and every save on the directory it writes into.
class HeldLock {
 public:
  explicit HeldLock(const std::string& name, bool directory = false)
      : fd_(::open(name.c_str(), directory ? O_RDONLY | O_DIRECTORY : O_RDWR)) {
    struct flock lock {};
    lock.l_type = directory ? F_RDLCK : F_WRLCK;
    lock.l_whence = SEEK_SET;
    EXPECT_EQ(::fcntl(fd_, F_OFD_SETLK, &lock), 0) << name;
  }
  ~HeldLock() { ::close(fd_); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int fd_;
};

}  // namespace

TEST(SaveHazardsTest, LinkIsFollowedOnlyWhereTheKernelsRuleForSharedDirectoriesWould) {
  TempDir dir;
  // The file a link would make the save replace, and a descriptor of this
  // process open on it, as a shell's redirection would be.
  ASSERT_EQ(::mkdir("victim", 0755), 0);
  WriteBytes("victim/VICTIM.KV", Encoded({First}));
  const int held = ::open("victim/VICTIM.KV", O_RDONLY);
  ASSERT_GE(held, 0);
  const std::string heldFd = "/proc/self/fd/" + std::to_string(held);
  std::string upToTheRoot;
  for (std::size_t depth = std::count(dir.Path().begin(), dir.Path().end(), '/') + 1; depth > 0; --depth)
    upToTheRoot += "../";

  struct Link {
    std::string Name;  // relative to the test's directory
    std::string Target;
    bool Nobodys;  // the link is another user's
  };
  struct Case {
    const char* name;
    mode_t mode;              // of the directory the save is made in, "shared"
    bool directoryNobodys;    // it is another user's
    std::vector<Link> links;  // the first is shared/ACME.KV
    bool followed;
  };
  const std::string victim = "../victim/VICTIM.KV";
  const Case cases[] = {
      {"another user's link in a sticky, world-writable directory",
       01777,
       false,
       {{"shared/ACME.KV", victim, true}},
       false},
      {"the user's own link there", 01777, false, {{"shared/ACME.KV", victim, false}}, true},
      {"a link of the directory's owner", 01777, true, {{"shared/ACME.KV", victim, true}}, true},
      {"another user's link in a directory that is not sticky", 0777, false, {{"shared/ACME.KV", victim, true}}, true},
      {"nor world-writable", 01775, false, {{"shared/ACME.KV", victim, true}}, true},
      {"another user's link further on the way",
       01777,
       false,
       {{"shared/ACME.KV", "HOP.KV", false}, {"shared/HOP.KV", victim, true}},
       false},
      {"another user's link to a directory on the way",
       01777,
       false,
       {{"shared/ACME.KV", "hop/VICTIM.KV", false}, {"shared/hop", "../victim", true}},
       false},
      {"a link to a file the process has open", 0755, false, {{"shared/ACME.KV", heldFd, false}}, false},
      {"the same by a relative path",
       0755,
       false,
       {{"shared/ACME.KV", "../" + upToTheRoot + heldFd.substr(1), false}},
       false},
      {"a link through /proc to an ordinary directory",
       0755,
       false,
       {{"shared/ACME.KV", "/proc/self/cwd/victim/VICTIM.KV", false}},
       false},
      {"a link into /sys", 0755, false, {{"shared/ACME.KV", "/sys/kernel/ACME.KV", false}}, false},
      {"an ordinary absolute link", 0755, false, {{"shared/ACME.KV", dir.Path() + "/victim/VICTIM.KV", false}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool othersNeeded = c.directoryNobodys;
    for (const Link& link : c.links) othersNeeded |= link.Nobodys;
    if (othersNeeded && !Root()) continue;  // only root can give a link to another user
    WriteBytes("victim/VICTIM.KV", Encoded({First}));
    ASSERT_EQ(::mkdir("shared", 0755), 0);
    for (const Link& link : c.links) {
      ASSERT_EQ(::symlink(link.Target.c_str(), link.Name.c_str()), 0) << link.Name;
      if (link.Nobodys) {
        ASSERT_EQ(::lchown(link.Name.c_str(), Nobody, Nobody), 0);
      }
    }
    if (c.directoryNobodys) {
      ASSERT_EQ(::chown("shared", Nobody, Nobody), 0);
    }
    ASSERT_EQ(::chmod("shared", c.mode), 0);

    const BatchSave saved = SaveOne("shared", "ACME", SaveMode::Replace);
    if (c.followed) {
      EXPECT_EQ(saved.Error.Kind, Failure::None);
      EXPECT_EQ(ReadBytes("victim/VICTIM.KV"), Encoded({Second}));
    } else {
      EXPECT_EQ(saved.Error.Kind, Failure::NotSaved);
      EXPECT_EQ(saved.FailedStep, SaveStep::Link);
      EXPECT_EQ(ReadBytes("victim/VICTIM.KV"), Encoded({First}));
    }
    EXPECT_TRUE(S_ISLNK(Stat("shared/ACME.KV").st_mode));
    EXPECT_EQ(Entries("victim"), std::vector<std::string>{"VICTIM.KV"});  // no temporary file left there
    std::error_code ignored;
    std::filesystem::remove_all("shared", ignored);
  }
  ::close(held);
}

namespace {

// Random bytes as scripted, one byte value for a whole name at each call:
// 0 makes .kv-aaaaaaaa.tmp, 1 .kv-bbbbbbbb.tmp. Past the script, the kernel's,
// unless every call is to repeat the last.
struct ScriptedRandom : FileOps {
  std::vector<std::uint8_t> script;
  bool repeatLast = false;
  std::size_t calls = 0;
  ssize_t Random(std::span<std::uint8_t> bytes) override {
    if (calls >= script.size() && !repeatLast) return FileOps::Random(bytes);
    const std::uint8_t value = script[std::min(calls++, script.size() - 1)];
    std::fill(bytes.begin(), bytes.end(), value);
    return ssize_t(bytes.size());
  }
};

}  // namespace

TEST(SaveHazardsTest, TemporaryNamesTakenInAdvanceArePassedOverAndLeftAlone) {
  TempDir dir;
  WriteBytes("ACME.KV", Encoded({First}));
  WriteBytes("VICTIM.KV", Encoded({First}));
  // What another user may have put where this save's first names would go.
  ASSERT_EQ(::symlink("VICTIM.KV", ".kv-aaaaaaaa.tmp"), 0);
  ASSERT_EQ(::mkfifo(".kv-bbbbbbbb.tmp", 0666), 0);
  WriteBytes(".kv-cccccccc.tmp", Encoded({Other}));
  if (Root()) {
    ASSERT_EQ(::lchown(".kv-aaaaaaaa.tmp", Nobody, Nobody), 0);
    ASSERT_EQ(::chown(".kv-bbbbbbbb.tmp", Nobody, Nobody), 0);
    ASSERT_EQ(::chown(".kv-cccccccc.tmp", Nobody, Nobody), 0);
  }
  const std::vector<std::string> planted = Entries();

  ScriptedRandom taken;
  taken.script = {0, 1, 2};
  {
    ScopedFileOps installed(taken);
    const BatchSave saved = SaveOne(".", "ACME", SaveMode::Replace);
    EXPECT_EQ(saved.Error.Kind, Failure::None);
  }
  EXPECT_EQ(taken.calls, 3u);  // and the fourth name, the kernel's, was free
  EXPECT_EQ(Entries(), planted);
  EXPECT_EQ(ReadBytes("ACME.KV"), Encoded({Second}));
  EXPECT_EQ(ReadBytes("VICTIM.KV"), Encoded({First}));
  EXPECT_TRUE(S_ISFIFO(Stat(".kv-bbbbbbbb.tmp").st_mode));
  EXPECT_EQ(ReadBytes(".kv-cccccccc.tmp"), Encoded({Other}));

  // Names that are all taken end the save after a bounded number of tries.
  ScriptedRandom always;
  always.script = {0};
  always.repeatLast = true;
  ScopedFileOps installed(always);
  const BatchSave saved = SaveOne(".", "ACME", SaveMode::Replace);
  EXPECT_EQ(saved.Error.Kind, Failure::NotSaved);
  EXPECT_EQ(saved.FailedStep, SaveStep::Create);
  EXPECT_EQ(saved.Error.Errno, EEXIST);
  EXPECT_EQ(Entries(), planted);
  EXPECT_EQ(ReadBytes("ACME.KV"), Encoded({Second}));
}

TEST(SaveHazardsTest, NameOfAnyLengthIsSavedSinceTheTemporaryNameIsShort) {
  TempDir dir;
  const std::string longest(NAME_MAX - 3, 'L');
  const SaveRequest request{.BaseName = longest, .Periods = {Second}, .Mode = SaveMode::New};
  const BatchSave saved = SaveCompanyFiles(".", std::span(&request, 1));
  ASSERT_EQ(saved.Error.Kind, Failure::None);
  EXPECT_EQ(Entries(), std::vector<std::string>{longest + ".KV"});
}

TEST(SaveHazardsTest, OnlyAbandonedLeftoversAreRemoved) {
  TempDir dir;
  struct Leftover {
    const char* why;
    std::string name;
    char kind = 'f';  // f a file, d a directory, l a link, p a pipe
    int ageSeconds = 120;
    bool nobodys = false;
    bool locked = false;
    bool removed = false;
  };
  const Leftover leftovers[] = {
      {"unlocked, this user's, older than a minute", ".kv-abcdefgh.tmp", 'f', 120, false, false, true},
      {"and another", ".kv-234567ab.tmp", 'f', 3600, false, false, true},
      {"locked by a writer still at work", ".kv-lockedaa.tmp", 'f', 120, false, true},
      {"younger than a minute", ".kv-youngaaa.tmp", 'f', 30},
      {"dated in the future", ".kv-futureaa.tmp", 'f', -600},
      {"another user's", ".kv-nobodyaa.tmp", 'f', 120, true},
      {"a directory", ".kv-dirrrrrr.tmp", 'd'},
      {"a link", ".kv-linkkkkk.tmp", 'l'},
      {"a pipe", ".kv-pipeeeee.tmp", 'p'},
      {"a name too short", ".kv-abcdefg.tmp"},
      {"letters not of the name's kind", ".kv-ABCDEFGH.tmp"},
      {"not hidden", "kv-abcdefgh.tmp"},
      {"another ending", ".kv-abcdefgh.tmp~"},
      {"a name of other programs", ".ACME.KV.99-0.tmp"},
  };
  std::vector<std::unique_ptr<HeldLock>> locks;
  std::vector<std::string> kept = {"ACME.KV"};
  for (const Leftover& leftover : leftovers) {
    if (leftover.nobodys && !Root()) continue;
    switch (leftover.kind) {
      case 'f':
        WriteBytes(leftover.name, Encoded({Other}));
        break;
      case 'd':
        ASSERT_EQ(::mkdir(leftover.name.c_str(), 0755), 0);
        break;
      case 'l':
        ASSERT_EQ(::symlink("ACME.KV", leftover.name.c_str()), 0);
        break;
      case 'p':
        ASSERT_EQ(::mkfifo(leftover.name.c_str(), 0644), 0);
        break;
    }
    if (leftover.nobodys) {
      ASSERT_EQ(::chown(leftover.name.c_str(), Nobody, Nobody), 0);
    }
    if (leftover.locked) locks.push_back(std::make_unique<HeldLock>(leftover.name));
    Age(leftover.name, leftover.ageSeconds);
    if (!leftover.removed) kept.push_back(leftover.name);
  }
  std::sort(kept.begin(), kept.end());

  {
    // While another save writes into the directory, none of its files is a leftover.
    const HeldLock anotherSave(".", /*directory=*/true);
    ASSERT_EQ(SaveOne(".", "ACME", SaveMode::Replace).Error.Kind, Failure::None);
    EXPECT_TRUE(std::filesystem::exists(".kv-abcdefgh.tmp"));
  }
  ASSERT_EQ(SaveOne(".", "ACME", SaveMode::Replace).Error.Kind, Failure::None);
  EXPECT_EQ(Entries(), kept);
  EXPECT_EQ(ReadBytes(".kv-lockedaa.tmp"), Encoded({Other}));
}

namespace {

// At each write of a temporary file, looks as another save's clean-up would
// for a lock that keeps it from taking the file for a leftover: on the
// directory written into, or on the file itself.
struct LockSeenByOthers : FailingFileOps {
  using FailingFileOps::FailingFileOps;
  std::vector<std::string> seen;
  int CreateExclusive(int dir, const std::string& name, mode_t mode) override {
    temporary_ = name;
    return FailingFileOps::CreateExclusive(dir, name, mode);
  }
  ssize_t WriteAt(int fd, std::span<const std::uint8_t> bytes, off_t offset) override {
    const bool directory = Locked(".", O_RDONLY | O_DIRECTORY), file = Locked(temporary_, O_RDONLY);
    seen.push_back(directory && file ? "both" : directory ? "directory" : file ? "file" : "none");
    return FailingFileOps::WriteAt(fd, bytes, offset);
  }

 private:
  static bool Locked(const std::string& name, int flags) {
    const int fd = ::open(name.c_str(), flags | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool locked = fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return locked;
  }
  std::string temporary_;
};

}  // namespace

TEST(SaveHazardsTest, TemporaryFileIsNoLeftoverToAnotherSaveWhileItIsWritten) {
  struct Case {
    const char* name;
    FileStep failing;
    const char* seen;
  };
  const Case cases[] = {
      {"the locks of the directory and of the file tell it", FileStep::ReadLink, "both"},  // nothing fails
      {"where the directory cannot be locked, the file's own", FileStep::Lock, "file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    LockSeenByOthers ops(c.failing, /*fromCall=*/1, /*lastCall=*/1);
    {
      ScopedFileOps installed(ops);
      const SaveRequest requests[] = {{.BaseName = "A", .Periods = {Second}, .Mode = SaveMode::New},
                                      {.BaseName = "B", .Periods = {Second}, .Mode = SaveMode::New}};
      ASSERT_EQ(SaveCompanyFiles(".", requests).Error.Kind, Failure::None);
    }
    EXPECT_EQ(ops.seen, std::vector<std::string>(2, c.seen));
  }
}

TEST(SaveHazardsTest, LeftoverOfAWriterInAnotherPidNamespaceStaysWhileItsLockIsHeld) {
  TempDir dir;
  const std::string leftover = ".kv-writeraa.tmp";
  WriteBytes(leftover, Encoded({Other}));
  Age(leftover, 3600);
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // The writer is process 1 of a namespace of its own, so its process id
    // means nothing here; without the privilege for one, it says so.
    ::close(ready[0]);
    ::close(release[1]);
    if (::unshare(CLONE_NEWPID) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) {
      (void)!::write(ready[1], "n", 1);
      ::_exit(0);
    }
    const pid_t writer = ::fork();
    if (writer == 0) {
      const int fd = ::open(leftover.c_str(), O_RDWR);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      const bool locked = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
      (void)!::write(ready[1], locked ? "y" : "n", 1);
      char byte;
      while (::read(release[0], &byte, 1) > 0) {
      }
      ::_exit(0);
    }
    // Only the writer may hold the pipes, so that it sees the release.
    ::close(ready[1]);
    ::close(release[0]);
    ::_exit(writer > 0 && ::waitpid(writer, nullptr, 0) == writer ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  ::close(ready[1]);
  ::close(release[0]);
  char answer = 'n';
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ::close(ready[0]);
  const auto finish = [&] {
    ::close(release[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
  };
  if (answer != 'y') {
    finish();
    GTEST_SKIP() << "no PID namespace can be made here";
  }

  ASSERT_EQ(SaveOne(".", "ACME", SaveMode::New).Error.Kind, Failure::None);
  EXPECT_EQ(Entries(), (std::vector<std::string>{".kv-writeraa.tmp", "ACME.KV"}));
  EXPECT_EQ(finish(), 0);
  ASSERT_EQ(SaveOne(".", "ACME", SaveMode::Replace).Error.Kind, Failure::None);
  EXPECT_EQ(Entries(), std::vector<std::string>{"ACME.KV"});
}

namespace {

// Another save puts a file of the name in place just before this one would,
// and the file system can refuse to replace it by a rename, or cannot.
struct AppearsMeanwhile : FailingFileOps {
  AppearsMeanwhile(std::string name, bool noReplaceRename)
      : FailingFileOps(noReplaceRename ? FileStep::ReadLink : FileStep::RenameNoReplace), name_(std::move(name)) {}
  int RenameNoReplace(int dir, const std::string& from, const std::string& to) override {
    Appear(dir, to);
    return FailingFileOps::RenameNoReplace(dir, from, to);
  }
  int Link(int dir, const std::string& from, const std::string& to) override {
    Appear(dir, to);
    return FailingFileOps::Link(dir, from, to);
  }

 private:
  void Appear(int dir, const std::string& to) {
    if (to != name_ || appeared_) return;
    appeared_ = true;
    const Bytes other = Encoded({Other});
    const int fd = ::openat(dir, to.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    EXPECT_EQ(::write(fd, other.data(), other.size()), ssize_t(other.size()));
    ::close(fd);
  }
  std::string name_;
  bool appeared_ = false;
};

}  // namespace

TEST(SaveHazardsTest, NewFileNeverReplacesOneThatAppearedMeanwhile) {
  struct Case {
    const char* name;
    std::vector<SaveRequest> requests;
    std::string appearing;  // empty: none
    bool noReplaceRename;
    std::vector<std::string> saved;
  };
  const Case cases[] = {
      {"the second file of an import",
       {{"A", {Second}, SaveMode::New}, {"B", {Second}, SaveMode::New}},
       "B.KV",
       true,
       {"A.KV created"}},
      {"the same where the file system cannot refuse to replace",
       {{"A", {Second}, SaveMode::New}, {"B", {Second}, SaveMode::New}},
       "B.KV",
       false,
       {"A.KV created"}},
      {"a file an import found nothing of, restored with --replace",
       {{.BaseName = "B.KV", .Periods = {Second}, .Mode = SaveMode::Replace, .ExactName = true, .Free = true}},
       "B.KV",
       true,
       {}},
      {"without a file appearing, a second name and a removal do it",
       {{"B", {Second}, SaveMode::New}},
       "",
       false,
       {"B.KV created"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    AppearsMeanwhile ops(c.appearing, c.noReplaceRename);
    ScopedFileOps installed(ops);
    const BatchSave saved = SaveCompanyFiles(".", c.requests);
    EXPECT_EQ(SavedNames(saved), c.saved);
    if (c.appearing.empty()) {
      EXPECT_EQ(saved.Error.Kind, Failure::None);
      EXPECT_EQ(Entries(), std::vector<std::string>{"B.KV"});
      EXPECT_EQ(ReadBytes("B.KV"), Encoded({Second}));
      continue;
    }
    EXPECT_EQ(saved.Error.Kind, Failure::NotSaved);
    EXPECT_EQ(saved.FailedRequest, c.requests.size() - 1);
    EXPECT_EQ(saved.FailedStep, SaveStep::Exists);
    EXPECT_EQ(ReadBytes("B.KV"), Encoded({Other}));
    std::vector<std::string> want = {"B.KV"};
    if (!c.saved.empty()) want.insert(want.begin(), "A.KV");
    EXPECT_EQ(Entries(), want);  // no temporary file left
  }
}

namespace {

// A user who may write the file but could not give a new one its owner and
// group, as for another user's file of mode 0666: the file is another
// user's, the change of owner is refused, and one other step may fail as well.
struct NotTheOwner : FailingFileOps {
  using FailingFileOps::FailingFileOps;
  int StatAt(int dir, const std::string& name, struct stat& info, bool followLink) override {
    const int got = FailingFileOps::StatAt(dir, name, info, followLink);
    if (got == 0 && name == "ACME.KV") info.st_uid = ::geteuid() + 1;
    return got;
  }
  int ChangeOwner(int, uid_t, gid_t) override {
    errno = EPERM;
    return -1;
  }
};

}  // namespace

namespace {

// Records the mode each temporary file is created with. With otherGroup the
// file system gives the first one a group other than a new file's usual
// one, as a mount option or a file server can.
struct CreationModes : CountingFileOps {
  bool otherGroup = false;
  std::vector<mode_t> modes;
  int CreateExclusive(int dir, const std::string& name, mode_t mode) override {
    modes.push_back(mode);
    const int fd = CountingFileOps::CreateExclusive(dir, name, mode);
    if (modes.size() == 1) first_ = fd;
    return fd;
  }
  int StatOpen(int fd, struct stat& info) override {
    const int got = CountingFileOps::StatOpen(fd, info);
    if (got == 0 && otherGroup && fd == first_) info.st_gid += 1;
    return got;
  }
  int Close(int fd) override {
    if (fd == first_) first_ = -1;
    return CountingFileOps::Close(fd);
  }

 private:
  int first_ = -1;
};

}  // namespace

// A descriptor opened on the temporary file stays open once it is the data
// file, so at no moment may anyone open it for more than the file it replaces
// allows; and the owner and mode are changed only where they must be.
TEST(SaveHazardsTest, ReplacementIsNeverMoreOpenThanTheFileItReplaces) {
  struct Case {
    const char* name;
    mode_t mode;
    bool nobodys;  // root saving another user's file
    bool otherGroup;
    std::vector<mode_t> created;
    int ownerChanges, modeChanges;
  };
  const Case cases[] = {
      {"the user's own file: created with its bits", 0640, false, false, {0640}, 0, 0},
      {"bits the umask takes away are given back", 0666, false, false, {0666}, 0, 1},
      {"another user's file: the owner's bits alone until it has the owner", 0644, true, false, {0600}, 1, 1},
      {"a file given another group is not used", 0664, false, true, {0664, 0600}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.nobodys && !Root()) continue;
    TempDir dir;
    WriteBytes("ACME.KV", Encoded({First}));
    ASSERT_EQ(::chmod("ACME.KV", c.mode), 0);
    if (c.nobodys) {
      ASSERT_EQ(::chown("ACME.KV", Nobody, Nobody), 0);
    }
    const struct stat before = Stat("ACME.KV");
    CreationModes ops;
    ops.otherGroup = c.otherGroup;
    const mode_t oldMask = ::umask(022);
    BatchSave saved;
    {
      ScopedFileOps installed(ops);
      saved = SaveOne(".", "ACME", SaveMode::Replace);
    }
    ::umask(oldMask);
    EXPECT_EQ(saved.Error.Kind, Failure::None);
    EXPECT_EQ(ops.modes, c.created);
    EXPECT_EQ(ops.Calls["ChangeOwner"], c.ownerChanges);
    EXPECT_EQ(ops.Calls["ChangeMode"], c.modeChanges);
    const struct stat after = Stat("ACME.KV");
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not written in place";
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(ReadBytes("ACME.KV"), Encoded({Second}));
    EXPECT_EQ(Entries(), std::vector<std::string>{"ACME.KV"});  // the file not used is gone too
  }
}

TEST(SaveHazardsTest, FileWhoseOwnerCannotBeKeptIsWrittenInPlaceAndPutBackWhenThatFails) {
  const CompanyRecord y21 = Company("Acme", "12/31/21"), y22 = Company("Acme", "12/31/22"),
                      y23 = Company("Acme", "12/31/23"), y24 = Company("Acme", "12/31/24");
  const Bytes earlier = Encoded({y21, y22, y23});
  struct Case {
    const char* name;
    SaveMode mode;
    FileStep failing = FileStep::ReadLink;  // a step no save here takes: nothing else fails
    int fromCall = 1, lastCall = INT_MAX;
    SaveStep step = SaveStep::None;
    Bytes after;
  };
  const Case cases[] = {
      {"replaced by a shorter content", SaveMode::Replace, FileStep::ReadLink, 1, INT_MAX, SaveStep::None,
       Encoded({Second})},
      {"a period added", SaveMode::Add, FileStep::ReadLink, 1, INT_MAX, SaveStep::None, Encoded({y21, y22, y23, y24})},
      {"the new content cannot be written", SaveMode::Replace, FileStep::Write, 2, 2, SaveStep::Write, earlier},
      {"its length cannot be set", SaveMode::Replace, FileStep::Truncate, 1, 1, SaveStep::Write, earlier},
      {"it cannot be flushed", SaveMode::Replace, FileStep::SyncFile, 2, 2, SaveStep::Flush, earlier},
      {"the earlier file cannot be read to keep it", SaveMode::Replace, FileStep::Open, 1, 1, SaveStep::Write, earlier},
      {"the copy of it cannot be written", SaveMode::Replace, FileStep::Write, 1, 1, SaveStep::Write, earlier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteBytes("ACME.KV", earlier);
    ASSERT_EQ(::chmod("ACME.KV", 0664), 0);
    const struct stat before = Stat("ACME.KV");
    NotTheOwner ops(c.failing, c.fromCall, c.lastCall);
    ScopedFileOps installed(ops);
    const SaveRequest request{.BaseName = "ACME", .Periods = {c.mode == SaveMode::Add ? y24 : Second}, .Mode = c.mode};
    const BatchSave saved = SaveCompanyFiles(".", std::span(&request, 1));
    EXPECT_EQ(saved.Error.Kind, c.step == SaveStep::None ? Failure::None : Failure::NotSaved);
    EXPECT_EQ(saved.FailedStep, c.step);
    EXPECT_EQ(saved.KeptEarlier, "");
    EXPECT_EQ(ReadBytes("ACME.KV"), c.after);
    const struct stat after = Stat("ACME.KV");
    EXPECT_EQ(after.st_ino, before.st_ino) << "written in place, not replaced";
    EXPECT_EQ(after.st_mode & 07777, 0664u);
    EXPECT_EQ(Entries(), std::vector<std::string>{"ACME.KV"});
  }
}

TEST(SaveHazardsTest, EarlierContentThatCannotBeWrittenBackIsKeptAndNamed) {
  TempDir dir;
  WriteBytes("ACME.KV", Encoded({First}));
  std::string kept;
  {
    NotTheOwner ops(FileStep::Write, 2);  // the copy is written, then nothing more
    ScopedFileOps installed(ops);
    const BatchSave saved = SaveOne(".", "ACME", SaveMode::Replace);
    EXPECT_EQ(saved.Error.Kind, Failure::NotSaved);
    EXPECT_EQ(saved.FailedStep, SaveStep::Write);
    kept = saved.KeptEarlier;
  }
  ASSERT_TRUE(kept.starts_with(".kv-") && kept.ends_with(".kept")) << kept;
  EXPECT_EQ(ReadBytes(kept), Encoded({First}));
  EXPECT_EQ(Entries(), (std::vector<std::string>{kept, "ACME.KV"}));
  // A later save leaves it where it is, whatever its age.
  Age(kept, 3600);
  ASSERT_EQ(SaveOne(".", "ACME", SaveMode::Replace).Error.Kind, Failure::None);
  EXPECT_EQ(ReadBytes(kept), Encoded({First}));
}

namespace {

// Sets the stop flag where a signal would land: at the count-th call of one
// of the batch's steps.
struct StopsAt : FileOps {
  enum class Where { Start, Create, FlushOfAll, Rename } where;
  int count;
  volatile std::sig_atomic_t stop = 0;
  int calls = 0;
  StopsAt(Where at, int atCall) : where(at), count(atCall) {
    if (where == Where::Start) stop = SIGINT;
  }
  int Fault(FileCall call) override {
    const bool at = (where == Where::Create && call == FileCall::CreateExclusive) ||
                    (where == Where::FlushOfAll && call == FileCall::SyncFileSystem) ||
                    (where == Where::Rename && (call == FileCall::Rename || call == FileCall::RenameNoReplace));
    if (at && ++calls == count) stop = SIGTERM;
    return 0;
  }
};

}  // namespace

TEST(SaveHazardsTest, StopBeforeTheFirstRenameLeavesTheDirectoryAsItWasAndAfterItNothingHalfDone) {
  using Where = StopsAt::Where;
  struct Case {
    const char* name;
    Where where;
    int count;
    bool committed;
  };
  const Case cases[] = {
      {"before the batch begins", Where::Start, 0, false},
      {"at the second temporary file", Where::Create, 2, false},
      {"at the flush of them all", Where::FlushOfAll, 1, false},
      {"at the first rename: every file goes in place", Where::Rename, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteBytes("A.KV", Encoded({First}));
    const SaveRequest requests[] = {
        {"A", {Second}, SaveMode::Replace}, {"B", {Second}, SaveMode::New}, {"C", {Second}, SaveMode::New}};
    StopsAt ops(c.where, c.count);
    ScopedFileOps installed(ops);
    const BatchSave saved = SaveCompanyFiles(".", requests, &ops.stop);
    if (c.committed) {
      EXPECT_EQ(saved.Error.Kind, Failure::None);
      EXPECT_EQ(Entries(), (std::vector<std::string>{"A.KV", "B.KV", "C.KV"}));
      EXPECT_EQ(ReadBytes("A.KV"), Encoded({Second}));
      continue;
    }
    EXPECT_EQ(saved.Error.Kind, Failure::NotSaved);
    EXPECT_EQ(saved.FailedStep, SaveStep::Interrupted);
    EXPECT_EQ(saved.FailedRequest, std::nullopt);
    EXPECT_TRUE(saved.Saved.empty());
    EXPECT_EQ(Entries(), std::vector<std::string>{"A.KV"});
    EXPECT_EQ(ReadBytes("A.KV"), Encoded({First}));
  }
}
