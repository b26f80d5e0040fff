#pragma once
// For tests: the POSIX file operations with a count of the calls of each,
// by its name ("StatAt", "CreateExclusive", ...), so that a test sees what a
// save or a read costs, and a call repeated for each file shows.

#include <sys/stat.h>
#include <sys/statfs.h>

#include <map>
#include <string>

#include "platform/file_ops.h"

class CountingFileOps : public PosixFileOps {
 public:
  int OpenDirectory(int at, const std::string& path) override {
    ++Calls["OpenDirectory"];
    return PosixFileOps::OpenDirectory(at, path);
  }
  int OpenDirectoryEntry(int dir, const std::string& name) override {
    ++Calls["OpenDirectoryEntry"];
    return PosixFileOps::OpenDirectoryEntry(dir, name);
  }
  int CreateExclusive(int dir, const std::string& name, mode_t mode) override {
    ++Calls["CreateExclusive"];
    return PosixFileOps::CreateExclusive(dir, name, mode);
  }
  int OpenForReading(int dir, const std::string& name) override {
    ++Calls["OpenForReading"];
    return PosixFileOps::OpenForReading(dir, name);
  }
  int OpenForWriting(int dir, const std::string& name) override {
    ++Calls["OpenForWriting"];
    return PosixFileOps::OpenForWriting(dir, name);
  }
  ssize_t WriteAt(int fd, std::span<const std::uint8_t> bytes, off_t offset) override {
    ++Calls["WriteAt"];
    return PosixFileOps::WriteAt(fd, bytes, offset);
  }
  ssize_t ReadAt(int fd, std::span<std::uint8_t> buffer, off_t offset) override {
    ++Calls["ReadAt"];
    return PosixFileOps::ReadAt(fd, buffer, offset);
  }
  int ChangeMode(int fd, mode_t mode) override {
    ++Calls["ChangeMode"];
    return PosixFileOps::ChangeMode(fd, mode);
  }
  int ChangeOwner(int fd, uid_t owner, gid_t group) override {
    ++Calls["ChangeOwner"];
    return PosixFileOps::ChangeOwner(fd, owner, group);
  }
  int Truncate(int fd, off_t length) override {
    ++Calls["Truncate"];
    return PosixFileOps::Truncate(fd, length);
  }
  int SyncFile(int fd) override {
    ++Calls["SyncFile"];
    return PosixFileOps::SyncFile(fd);
  }
  int SyncFileSystem(int fd) override {
    ++Calls["SyncFileSystem"];
    return PosixFileOps::SyncFileSystem(fd);
  }
  int Close(int fd) override {
    ++Calls["Close"];
    return PosixFileOps::Close(fd);
  }
  int Rename(int dir, const std::string& from, const std::string& to) override {
    ++Calls["Rename"];
    return PosixFileOps::Rename(dir, from, to);
  }
  int RenameNoReplace(int dir, const std::string& from, const std::string& to) override {
    ++Calls["RenameNoReplace"];
    return PosixFileOps::RenameNoReplace(dir, from, to);
  }
  int Link(int dir, const std::string& from, const std::string& to) override {
    ++Calls["Link"];
    return PosixFileOps::Link(dir, from, to);
  }
  int SyncDirectory(int dir) override {
    ++Calls["SyncDirectory"];
    return PosixFileOps::SyncDirectory(dir);
  }
  int StatAt(int dir, const std::string& name, struct stat& info, bool followLink) override {
    ++Calls["StatAt"];
    return PosixFileOps::StatAt(dir, name, info, followLink);
  }
  int StatOpen(int fd, struct stat& info) override {
    ++Calls["StatOpen"];
    return PosixFileOps::StatOpen(fd, info);
  }
  int StatFileSystem(int fd, struct statfs& info) override {
    ++Calls["StatFileSystem"];
    return PosixFileOps::StatFileSystem(fd, info);
  }
  int ReadLink(int dir, const std::string& name, std::string& target) override {
    ++Calls["ReadLink"];
    return PosixFileOps::ReadLink(dir, name, target);
  }
  int Remove(int dir, const std::string& name) override {
    ++Calls["Remove"];
    return PosixFileOps::Remove(dir, name);
  }
  bool MayWrite(int dir, const std::string& name) override {
    ++Calls["MayWrite"];
    return PosixFileOps::MayWrite(dir, name);
  }
  int Lock(int fd, bool exclusive) override {
    ++Calls["Lock"];
    return PosixFileOps::Lock(fd, exclusive);
  }
  int LockedByOthers(int fd) override {
    ++Calls["LockedByOthers"];
    return PosixFileOps::LockedByOthers(fd);
  }
  ssize_t Random(std::span<std::uint8_t> bytes) override {
    ++Calls["Random"];
    return PosixFileOps::Random(bytes);
  }

  std::map<std::string, int> Calls;
};
