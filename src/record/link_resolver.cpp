#include "record/link_resolver.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string_view>
#include <vector>

namespace {

// A longer chain of links is taken for a loop, as the kernel takes it.
constexpr int MaxLinks = 40;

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

class Walk {
 public:
  Walk(int dir, const std::string& name) : at_(dir), names_{name} { found_.Name = name; }

  ResolvedName Run() {
    for (;;) {
      std::string name = std::move(names_.front());
      names_.pop_front();
      const bool last = names_.empty();
      if (!last && (name.empty() || name == ".")) continue;
      if (last && (name.empty() || name == "." || name == "..")) return Fail(SaveStep::NotAFile, 0);
      struct stat info;
      if (Files().StatAt(at_, name, info, /*followLink=*/false) != 0) {
        if (errno != ENOENT) return Fail(SaveStep::Directory, errno);
        return LeadsNowhere(links_ > 0);
      }
      if (S_ISLNK(info.st_mode)) {
        if (!Follow(name, info)) return std::move(found_);
        continue;
      }
      if (last) {
        found_.Directory = std::move(passing_);
        found_.Name = std::move(name);
        found_.Earlier = info;
        return std::move(found_);
      }
      // A link led here, to a name that is not a directory: it leads nowhere.
      if (!S_ISDIR(info.st_mode)) return LeadsNowhere(true);
      FileHandle next(Files().OpenDirectoryEntry(at_, name));
      if (!next.IsOpen() && (errno == ENOENT || errno == ENOTDIR)) return LeadsNowhere(true);
      if (!Enter(std::move(next))) return std::move(found_);
    }
  }

 private:
  ResolvedName Fail(SaveStep step, int error) {
    found_.Failed = step;
    found_.Errno = error;
    return std::move(found_);
  }

  // The name as the walk began, to be replaced by the new file.
  ResolvedName LeadsNowhere(bool throughLink) {
    found_.ReplacesLink = throughLink;
    return std::move(found_);
  }

  bool Follow(const std::string& name, const struct stat& link) {
    if (++links_ > MaxLinks) return Refuse(SaveStep::Directory, ELOOP);
    struct stat directory;
    struct statfs fileSystem;
    if (Files().StatOpen(at_, directory) != 0 || Files().StatFileSystem(at_, fileSystem) != 0)
      return Refuse(SaveStep::Directory, errno);
    if (!MayFollow(link, directory) || IsKernelFileSystem(fileSystem)) return Refuse(SaveStep::Link, 0);
    std::string target;
    if (Files().ReadLink(at_, name, target) != 0) return Refuse(SaveStep::Directory, errno);
    if (target.empty()) return Refuse(SaveStep::NotAFile, 0);
    const std::vector<std::string> parts = SplitPath(target);
    names_.insert(names_.begin(), parts.begin(), parts.end());
    return !target.starts_with('/') || Enter(FileHandle(Files().OpenDirectory(AT_FDCWD, "/")));
  }

  // Steps into the directory opened, which a link led to.
  bool Enter(FileHandle opened) {
    struct statfs fileSystem;
    if (!opened.IsOpen() || Files().StatFileSystem(opened.Fd(), fileSystem) != 0)
      return Refuse(SaveStep::Directory, errno);
    if (IsKernelFileSystem(fileSystem)) return Refuse(SaveStep::Link, 0);
    passing_ = std::move(opened);
    at_ = passing_.Fd();
    return true;
  }

  bool Refuse(SaveStep step, int error) {
    (void)Fail(step, error);
    return false;
  }

  int at_;                         // the directory reached so far
  FileHandle passing_;             // the one a link led to, while it is not the walk's first
  std::deque<std::string> names_;  // still to walk; the last names the file
  int links_ = 0;
  ResolvedName found_;
};

}  // namespace

ResolvedName ResolveLinks(int dir, const std::string& name) { return Walk(dir, name).Run(); }
