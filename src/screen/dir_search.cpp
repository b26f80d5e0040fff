/*
 * Steps through the current directory entry by entry and stops at each ordinary file whose name
 * fits the pattern. One search record, shared by the whole program, holds the open directory, the
 * last name and the status. A caller starts with FindFirstFile, then checks SearchStatus before
 * using FoundName and before each FindNextFile. Each way a search ends goes through Finish, which
 * closes the directory.
 */
#include "screen/dir_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "screen/file_ops.h"

namespace {

constexpr std::size_t MaxBaseLength = 8;

struct Search {
  DIR* Dir = nullptr;
  std::string Extension;  // with its dot, as the pattern spells it
  std::string Name;
  int Status = NoMoreFiles;
};

Search search;

// With ".DAT" as extension, names of 5 to 12 characters pass the length tests; ".DAT" alone has no
// base and fails.
bool NameFits(std::string_view name) {
  const std::size_t ext = search.Extension.size();
  return name.size() > ext && name.size() <= MaxBaseLength + ext && name.front() != '.' &&
         EqualIgnoringCase(name.substr(name.size() - ext), search.Extension);
}

// Only names that already fit get a stat, so a step costs little more than
// reading the entries between one data file and the next.
bool IsOrdinaryFile(const dirent& entry) {
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat info;
  return ::fstatat(::dirfd(search.Dir), entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

void Finish(int status) {
  if (search.Dir != nullptr) ::closedir(search.Dir);
  search.Dir = nullptr;
  search.Name.clear();
  search.Status = status;
}

}  // namespace

void FindFirstFile(std::string_view pattern, int /*attr*/) {
  EndSearch();
  if (!pattern.starts_with("*.")) return;
  search.Extension = pattern.substr(1);
  search.Dir = ::opendir(".");
  if (search.Dir == nullptr) return Finish(errno);
  FindNextFile();
}

void FindNextFile() {
  if (search.Dir == nullptr) return Finish(NoMoreFiles);
  for (;;) {
    // readdir returns null both at the end and on an error, and only an error sets errno, so it
    // must be cleared first.
    errno = 0;
    const dirent* entry = ::readdir(search.Dir);
    if (entry == nullptr) return Finish(errno != 0 ? errno : NoMoreFiles);
    if (NameFits(entry->d_name) && IsOrdinaryFile(*entry)) {
      search.Name = entry->d_name;
      search.Status = 0;
      return;
    }
  }
}

int SearchStatus() { return search.Status; }

const std::string& FoundName() { return search.Name; }

void EndSearch() { Finish(NoMoreFiles); }
