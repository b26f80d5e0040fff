#include "record/data_file_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <span>

#include "platform/case_blind_lookup.h"
#include "platform/file_ops.h"
#include "record/data_file_name.h"
#include "record/periods.h"

// The periods of a file are read into records laid end to end.
static_assert(sizeof(RecordBytes) == RecordSize);

namespace {

// A file of a directory, open for reading, with the length it claims.
struct OpenedDataFile {
  FileHandle File;
  std::string Name;
  std::uint64_t Length = 0;
};

// What a read that failed says: the file, and why, with errno.
Problem Unreadable(const std::string& name) {
  return {.Kind = Failure::BadData, .Where = name, .What = "cannot be read", .Errno = errno};
}

// n and the noun, one or many.
std::string Counted(std::uint64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// The regular file name in the open directory dir, opened for reading only.
// NotFound for anything else of that name, or none.
Result<OpenedDataFile> OpenRegularFile(int dir, const std::string& name) {
  FileHandle file(Files().OpenForReading(dir, name));
  if (!file.IsOpen()) return {.Error = {Failure::NotFound}};
  struct stat info;
  if (Files().StatOpen(file.Fd(), info) != 0) return {.Error = Unreadable(name)};
  if (!S_ISREG(info.st_mode)) return {.Error = {Failure::NotFound}};
  // The length the file claims decides, not what reading it would give: a
  // kernel file that says 0 is empty however much it would produce.
  return {.Value = {.File = std::move(file), .Name = name, .Length = std::uint64_t(info.st_size)}};
}

// The count records that begin at offset, in one read.
Result<std::vector<CompanyRecord>> ReadRecords(OpenedDataFile& opened, std::uint64_t offset, std::size_t count) {
  std::vector<RecordBytes> bytes(count);
  if (count > 0 && !opened.File.ReadAllAt(std::span(bytes.front().data(), count * RecordSize), off_t(offset)))
    return {.Error = Unreadable(opened.Name)};
  if (!opened.File.Close()) return {.Error = Unreadable(opened.Name)};
  std::vector<CompanyRecord> records;
  records.reserve(count);
  for (const RecordBytes& record : bytes) records.push_back(DecodeRecord(record));
  return {.Value = std::move(records)};
}

Result<DataFileRead> ReadPeriods(OpenedDataFile& opened, PeriodsRead which) {
  Result<std::optional<std::uint64_t>> last = LastRecordOffset(opened.Length);
  if (!last.Ok() && which != PeriodsRead::AllOfDamaged) {
    last.Error.Where = opened.Name;
    return {.Error = last.Error};
  }
  const std::uint64_t count = opened.Length / RecordSize;
  const std::uint64_t most = which == PeriodsRead::Current            ? 1
                             : which == PeriodsRead::CurrentAndBefore ? 2
                                                                      : MaxPeriods;
  const std::uint64_t wanted = std::min<std::uint64_t>(count, most);
  Result<std::vector<CompanyRecord>> read = ReadRecords(opened, (count - wanted) * RecordSize, std::size_t(wanted));
  if (!read.Ok()) return {.Error = read.Error};
  return {.Value = {.Name = std::move(opened.Name),
                    .Periods = std::move(read.Value),
                    .PeriodCount = count,
                    .Damage = std::move(last.Error.What)}};
}

// A command of many files in many directories keeps this many open; it
// could otherwise run out of descriptors.
constexpr std::size_t MaxOpenDirectories = 16;

}  // namespace

struct DataFileReader::Directory {
  explicit Directory(FileHandle handle)
      : Handle(std::move(handle)), Names(Handle.Fd(), [](std::string_view entry, unsigned char type) {
          return type != DT_DIR && HasDataFileExtension(entry);
        }) {}

  // The file opened is the one checked: each candidate is opened, and a
  // stat of the open file says whether it is a regular one.
  Result<OpenedDataFile> Open(std::string_view name) {
    Result<OpenedDataFile> opened{.Error = {Failure::NotFound}};
    if (!Handle.IsOpen()) return opened;
    (void)Names.Find(
        name,
        [&](const std::string& candidate, unsigned char) {
          opened = OpenRegularFile(Handle.Fd(), candidate);
          return opened.Error.Kind != Failure::NotFound;
        },
        /*tryFirst=*/true);
    return opened;
  }

  FileHandle Handle;
  CaseBlindLookup Names;
};

DataFileReader::DataFileReader() = default;
DataFileReader::~DataFileReader() = default;

DataFileReader::Directory& DataFileReader::DirectoryAt(const std::string& path) {
  for (auto& [openedAs, directory] : directories_)
    if (openedAs == path) return *directory;
  if (directories_.size() == MaxOpenDirectories) directories_.erase(directories_.begin());
  directories_.emplace_back(path, std::make_unique<Directory>(FileHandle(Files().OpenDirectory(AT_FDCWD, path))));
  return *directories_.back().second;
}

Result<DataFileRead> DataFileReader::Read(const std::string& file, PeriodsRead which) {
  const std::size_t slash = file.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  const std::string_view name = std::string_view(file).substr(slash == std::string::npos ? 0 : slash + 1);
  const Problem notFound{.Kind = Failure::NotFound, .Where = file};
  Result<DataFileRead> read{.Error = notFound};
  if (HasDataFileExtension(name) && name.size() > 3)
    read = Read(directory, name, which);
  else if (!HasDataFileExtension(name) && UsableBaseName(name))
    read = Read(directory, DataFileName(name), which);
  if (read.Error.Kind == Failure::NotFound) read.Error = notFound;
  // The file found, in the directory as the FILE names it.
  if (read.Error.Kind == Failure::BadData)
    read.Error.Where.insert(0, file.substr(0, slash == std::string::npos ? 0 : slash + 1));
  return read;
}

Result<DataFileRead> DataFileReader::Read(const std::string& directory, std::string_view name, PeriodsRead which) {
  if (!UsableBaseName(name)) return {.Error = {.Kind = Failure::NotFound, .Where = std::string(name)}};
  Result<OpenedDataFile> opened = DirectoryAt(directory).Open(name);
  if (opened.Error.Kind == Failure::NotFound) opened.Error.Where = name;
  if (!opened.Ok()) return {.Error = opened.Error};
  return ReadPeriods(opened.Value, which);
}

Result<std::optional<std::uint64_t>> LastRecordOffset(std::uint64_t length) {
  if (length % RecordSize != 0)
    return {.Error = {.Kind = Failure::BadData,
                      .What = Counted(length, "byte", "bytes") + ": " +
                              Counted(length / RecordSize, "whole period", "whole periods") + " and " +
                              Counted(length % RecordSize, "byte", "bytes") + " more"}};
  if (length == 0) return {};
  return {.Value = length - RecordSize};
}
