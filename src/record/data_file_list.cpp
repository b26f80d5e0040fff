/*
 * Filters a directory's entries by name and then by type, through one open descriptor, and returns
 * the remaining names sorted without regard to case.
 */
#include "record/data_file_list.h"

#include <fcntl.h>

#include <algorithm>

#include "platform/dir_search.h"
#include "platform/file_ops.h"
#include "platform/text.h"

Result<std::vector<std::string>> DataFileNames(const std::string& directory) {
  FileHandle dir(Files().OpenDirectory(AT_FDCWD, directory));
  if (!dir.IsOpen()) return {.Error = {.Kind = Failure::NotFound, .Where = directory, .Errno = errno}};
  std::vector<std::string> names;
  const bool listed = Files().ListDirectory(dir.Fd(), [&](const char* entry, unsigned char type) {
    // The names File Directory lists.
    if (!MatchesSearch(entry, ".kv")) return true;
    if (IsRegularEntry(dir.Fd(), entry, type)) names.emplace_back(entry);
    return true;
  });
  // A failed listing drops any names already gathered, so the caller gets an error rather than a
  // partial list.
  if (!listed) return {.Error = {.Kind = Failure::NotFound, .Where = directory, .Errno = errno}};
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return LessIgnoringCase(a, b); });
  return {.Value = std::move(names)};
}
