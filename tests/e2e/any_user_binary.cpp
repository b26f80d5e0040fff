/*
 * Copies the built program into a new temporary directory once per process, opens both to other
 * users and hands out the copy's path; the static object that owns the directory deletes it at
 * exit.
 */
#include "any_user_binary.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

class CopiedBinary {
 public:
  CopiedBinary() {
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "kestrova-bin-XXXXXX").string();
    if (error || ::mkdtemp(pattern.data()) == nullptr) return;
    directory_ = pattern;
    const std::string copy = directory_ + "/kestrova";
    // mkdtemp gives the directory mode 0700, so it is widened first; path_ is set last and stays
    // empty if a step fails.
    if (::chmod(directory_.c_str(), 0755) == 0 && fs::copy_file(KESTROVA_BINARY, copy, error) &&
        ::chmod(copy.c_str(), 0755) == 0)
      path_ = copy;
  }
  ~CopiedBinary() {
    std::error_code ignored;
    if (!directory_.empty()) fs::remove_all(directory_, ignored);
  }
  CopiedBinary(const CopiedBinary&) = delete;
  CopiedBinary& operator=(const CopiedBinary&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string directory_;
  std::string path_;
};

}  // namespace

const std::string& BinaryForAnyUser() {
  static const CopiedBinary copied;
  return copied.Path();
}
