#include "support/temp_dir.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// A test that cannot get a directory of its own must not go on writing files
// wherever it happens to run.
[[noreturn]] void GiveUp(const char* what) {
  std::perror(what);
  std::abort();
}

}  // namespace

TempDir::TempDir() {
  std::error_code error;
  previous_ = std::filesystem::current_path(error).string();
  if (error) GiveUp("TempDir: getcwd");
  std::string pattern = (std::filesystem::temp_directory_path(error) / "kestrova-test-XXXXXX").string();
  if (error || ::mkdtemp(pattern.data()) == nullptr) GiveUp("TempDir: mkdtemp");
  path_ = pattern;
  if (::chdir(path_.c_str()) != 0) GiveUp("TempDir: chdir");
}

TempDir::~TempDir() {
  if (::chdir(previous_.c_str()) != 0) (void)!::chdir("/");
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
