#include "company/data_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "screen/file_ops.h"

CompanyRecord CurrentCompany;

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

struct SaveTarget {
  std::string Path;
  std::string Directory;           // where the temporary file goes, and what to flush after the rename
  std::optional<mode_t> KeepMode;  // the permission bits of the file being replaced
};

Result<SaveTarget> FindSaveTarget(const std::string& name) {
  struct stat info;
  if (Files().Stat(name, info) != 0) {
    if (errno != ENOENT) return {.Error = Failure::NotSaved};
    return {.Value = {.Path = name, .Directory = ".", .KeepMode = std::nullopt}};
  }
  // Root may write any file, so a file without a write bit for anyone counts
  // as read-only whoever runs the program.
  if (!S_ISREG(info.st_mode) || (info.st_mode & 0222) == 0 || !Files().MayWrite(name))
    return {.Error = Failure::NotSaved};
  // A rename over a symbolic link would replace the link, so the file it
  // leads to is the one renamed over, from within its own directory.
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(name.c_str(), nullptr), &std::free);
  if (!resolved) return {.Error = Failure::NotSaved};
  std::string path(resolved.get());
  const std::size_t slash = path.rfind('/');
  std::string directory = slash == 0 ? "/" : path.substr(0, slash);
  return {.Value = {.Path = std::move(path), .Directory = std::move(directory), .KeepMode = info.st_mode & 0777}};
}

// Hidden and ending in ".tmp", so that one left behind by a killed save is
// never listed or read. Created exclusively: an existing name is never reused.
FileHandle CreateTemporary(const std::string& targetPath, std::string& tempPath) {
  static unsigned serial = 0;
  const std::size_t nameStart = targetPath.rfind('/') + 1;  // 0 when there is no '/'
  const std::string prefix = targetPath.substr(0, nameStart) + "." + targetPath.substr(nameStart) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = prefix + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".tmp";
    FileHandle file(Files().CreateExclusive(tempPath, 0666));
    if (file.IsOpen() || errno != EEXIST) return file;
  }
  return FileHandle();
}

// The whole content of the regular file BASENAME.kv in directory, matched
// without regard to case.
Result<std::vector<std::uint8_t>> ReadDataFile(const std::string& directory, std::string_view baseName) {
  if (!UsableBaseName(baseName)) return {.Error = Failure::NotFound};
  const std::optional<std::string> name = FindNameIgnoringCase(directory, DataFileName(baseName));
  if (!name) return {.Error = Failure::NotFound};
  FileHandle file(Files().OpenForReading(directory == "." ? *name : directory + "/" + *name));
  if (!file.IsOpen()) return {.Error = Failure::NotFound};
  struct stat info;
  if (Files().StatOpen(file.Fd(), info) != 0) return {.Error = Failure::BadData};
  if (!S_ISREG(info.st_mode)) return {.Error = Failure::NotFound};

  std::optional<std::vector<std::uint8_t>> bytes = file.ReadToEnd();
  if (!bytes || !file.Close()) return {.Error = Failure::BadData};
  return {.Value = std::move(*bytes)};
}

}  // namespace

Failure SaveCompanyFile(std::string_view baseName) {
  if (!UsableBaseName(baseName)) return Failure::NotSaved;
  const std::string wanted = DataFileName(baseName);
  const Result<SaveTarget> target = FindSaveTarget(FindNameIgnoringCase(wanted).value_or(wanted));
  if (!target.Ok()) return target.Error;

  std::string tempPath;
  FileHandle file = CreateTemporary(target.Value.Path, tempPath);
  if (!file.IsOpen()) return Failure::NotSaved;
  const std::optional<mode_t> keepMode = target.Value.KeepMode;
  const bool inPlace = (!keepMode || Files().ChangeMode(file.Fd(), *keepMode) == 0) &&
                       file.WriteAll(EncodeRecord(CurrentCompany)) && Files().SyncFile(file.Fd()) == 0 &&
                       file.Close() && Files().Rename(tempPath, target.Value.Path) == 0;
  if (!inPlace) {
    (void)file.Close();
    Files().Remove(tempPath);
    return Failure::NotSaved;
  }
  // The new file is in place, but after a failed flush nobody can promise
  // that it survives a crash.
  return Files().SyncDirectory(target.Value.Directory) == 0 ? Failure::None : Failure::NotSaved;
}

Failure ReadCompanyFile(std::string_view baseName) {
  const Result<std::vector<std::uint8_t>> bytes = ReadDataFile(".", baseName);
  if (!bytes.Ok()) return bytes.Error;
  const Result<CompanyRecord> parsed = ParseDataFile(bytes.Value, CurrentCompany);
  if (!parsed.Ok()) return parsed.Error;
  CurrentCompany = parsed.Value;
  return Failure::None;
}

Result<CompanyRecord> ReadCompanyFile(const std::string& directory, std::string_view baseName) {
  const Result<std::vector<std::uint8_t>> bytes = ReadDataFile(directory, baseName);
  if (!bytes.Ok()) return {.Error = bytes.Error};
  if (bytes.Value.empty()) return {.Error = Failure::BadData};
  return ParseDataFile(bytes.Value, {});
}

Result<CompanyRecord> ParseDataFile(std::span<const std::uint8_t> bytes, const CompanyRecord& previous) {
  if (bytes.size() % RecordSize != 0) return {.Error = Failure::BadData};
  if (bytes.empty()) return {.Value = previous};
  return {.Value = DecodeRecord(bytes.last<RecordSize>())};
}
