#pragma once
// A fresh, empty directory that is the current directory for one test's scope;
// the earlier current directory comes back and the directory is removed with
// everything in it at the end.

#include <string>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};
