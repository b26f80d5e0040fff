#include "platform/dir_search.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/file_ops.h"
#include "platform/text.h"

namespace {

constexpr std::size_t MaxBaseLength = 8;
constexpr std::size_t MaxExtensionLength = 4;  // with its dot
constexpr std::size_t MaxNameLength = MaxBaseLength + MaxExtensionLength;

struct ShortName {
  std::array<char, MaxNameLength> Bytes;
  std::uint8_t Size;
  std::string_view View() const { return {Bytes.data(), Size}; }
};

bool Before(const ShortName& a, const ShortName& b) { return LessIgnoringCase(a.View(), b.View()); }

// The names are read a batch at a time: each batch is one pass over the
// directory that keeps the first names in order after the last one found.
// So memory stays the same however many data files a directory holds, the
// first page shows after one pass, and a later page costs at most one more.
constexpr std::size_t BatchSize = 1024;

struct Search {
  std::string Extension;         // with its dot, as the pattern spells it
  std::vector<ShortName> Batch;  // in order
  std::size_t Next = 0;          // the name of the batch the next step finds
  bool MoreBeyond = false;       // the directory held names after the batch's last
  std::string Name;
  int Status = NoMoreFiles;
};

Search search;

// Fills the batch with the first names after `after` (from the first name
// when there is none); errno of a failure to open or read the directory,
// which leaves what was read before it.
int ReadBatch(const std::optional<ShortName>& after) {
  std::vector<ShortName>& heap = search.Batch;  // its largest name on top while the directory is read
  heap.clear();
  search.Next = 0;
  search.MoreBeyond = false;
  const FileHandle dir(Files().OpenDirectory(AT_FDCWD, "."));
  if (!dir.IsOpen()) return errno;
  const bool listed = Files().ListDirectory(dir.Fd(), [&](const char* entry, unsigned char type) {
    const std::string_view name = entry;
    if (!MatchesSearch(name, search.Extension)) return true;
    ShortName candidate{};
    std::memcpy(candidate.Bytes.data(), name.data(), name.size());
    candidate.Size = static_cast<std::uint8_t>(name.size());
    if (after && !Before(*after, candidate)) return true;
    const bool full = heap.size() == BatchSize;
    if (full && !Before(candidate, heap.front())) {
      search.MoreBeyond = true;
      return true;
    }
    // Only names that would enter the batch get a stat, so a pass costs little
    // more than reading the directory's entries.
    if (!IsRegularEntry(dir.Fd(), entry, type)) return true;
    if (full) {
      std::pop_heap(heap.begin(), heap.end(), Before);
      heap.pop_back();
      search.MoreBeyond = true;
    }
    heap.push_back(candidate);
    std::push_heap(heap.begin(), heap.end(), Before);
    return true;
  });
  const int error = listed ? 0 : errno != 0 ? errno : EIO;
  std::sort_heap(heap.begin(), heap.end(), Before);
  return error;
}

void Finish(int status) {
  search.Batch = {};
  search.Next = 0;
  search.MoreBeyond = false;
  search.Name.clear();
  search.Status = status;
}

}  // namespace

bool MatchesSearch(std::string_view name, std::string_view extension) {
  const std::size_t ext = extension.size();
  return name.size() > ext && name.size() <= MaxBaseLength + ext && name.front() != '.' &&
         EqualIgnoringCase(name.substr(name.size() - ext), extension);
}

void FindFirstFile(std::string_view pattern, int /*attr*/) {
  EndSearch();
  if (!pattern.starts_with("*.") || pattern.size() - 1 > MaxExtensionLength) return;
  search.Extension = pattern.substr(1);
  const int error = ReadBatch(std::nullopt);
  if (search.Batch.empty()) return Finish(error != 0 ? error : NoMoreFiles);
  FindNextFile();
}

void FindNextFile() {
  if (search.Next == search.Batch.size()) {
    if (!search.MoreBeyond) return Finish(NoMoreFiles);
    // Names made or removed since the last pass are seen as they now stand.
    const ShortName last = search.Batch.back();
    (void)ReadBatch(last);
    if (search.Batch.empty()) return Finish(NoMoreFiles);
  }
  search.Name = search.Batch[search.Next++].View();
  search.Status = 0;
}

int SearchStatus() { return search.Status; }

const std::string& FoundName() { return search.Name; }

void EndSearch() { Finish(NoMoreFiles); }
