#pragma once
// Where an import of many companies finds their facts files: the SEC's bulk
// companyfacts.zip, read in place (never extracted), a directory of
// CIK##########.json files, or such files named one by one. Each file is a
// member, read as a stream by whichever thread takes it; what it holds is
// the facts reader's.

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imports/input_bytes.h"
#include "platform/result.h"

struct FactsMember {
  // How problems name it: "companyfacts.zip/CIK0000320193.json",
  // "facts/CIK0000320193.json", or the file as given. Printable.
  std::string Name;
  // From a name of EDGAR's form CIK##########.json; none for another name,
  // whose company only its content says.
  std::optional<std::uint64_t> Cik;
  std::uint64_t Size = 0;   // its bytes of JSON, as the archive or the file system lists them
  std::size_t Source = 0;   // of the sources opened
  std::uint64_t Entry = 0;  // in its archive
  std::string Path;         // a file's, to open; empty for a member of an archive
};

// One member's bytes, read by one thread; several may be read at once.
class MemberReading {
 public:
  virtual ~MemberReading() = default;
  // Fills buffer as a ByteSource does: the count, 0 at the end, nullopt
  // when the member cannot be read on (Fault() says why).
  virtual std::optional<std::size_t> Read(std::span<char> buffer) = 0;
  // Why it could not be read to its end, as a problem says it ("cannot be
  // read: ...", "damaged: ..."); empty while it can.
  const std::string& Fault() const { return fault_; }
  // The whole member has been read, and checked where its archive can check it.
  bool Ended() const { return ended_; }

 protected:
  std::nullopt_t Failed(std::string why) {
    if (fault_.empty()) fault_ = std::move(why);
    return std::nullopt;
  }
  std::string fault_;
  bool ended_ = false;
};

// The members of a company facts file's name: CIK and ten digits, ".json",
// letter case ignored.
std::optional<std::uint64_t> CikOfFileName(std::string_view name);

class FactsSources {
 public:
  // Opens each of paths (an archive, told by its first bytes, a directory,
  // or a facts file) and lists its members: an archive's in its own order, a
  // directory's files in name order. A path that cannot be opened or listed
  // is a problem; the others are listed all the same.
  explicit FactsSources(std::span<const std::string> paths);
  ~FactsSources();
  FactsSources(const FactsSources&) = delete;
  FactsSources& operator=(const FactsSources&) = delete;

  // NotFound or BadData at each path that failed, printable.
  const std::vector<Problem>& Problems() const { return problems_; }
  std::span<const FactsMember> Members() const { return members_; }
  // The bytes of every member.
  std::uint64_t TotalSize() const { return totalSize_; }
  // Files of an archive or a directory that are not named as a facts file
  // is, and so were not read.
  std::size_t PassedOver() const { return passedOver_; }

  // A reading of member, from any thread; one that is to stop (stop set)
  // fails at its next read.
  std::unique_ptr<MemberReading> Open(const FactsMember& member,
                                      const volatile std::sig_atomic_t* stop = nullptr) const;

 private:
  struct Archive;
  void AddPath(const std::string& path);
  void AddArchive(const std::string& path, const std::string& shown);
  void AddDirectory(const std::string& path, const std::string& shown);
  void AddMember(FactsMember member);

  std::vector<std::unique_ptr<Archive>> archives_;  // by Source; nullptr for other sources
  std::vector<FactsMember> members_;
  std::vector<Problem> problems_;
  std::uint64_t totalSize_ = 0;
  std::size_t passedOver_ = 0;
};

// A member's bytes, as the facts reader takes them; reading must outlive it.
ByteSource BytesOf(MemberReading& reading);
