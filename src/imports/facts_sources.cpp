/*
 * Lists the facts files found at the given paths and opens each as a stream of bytes. Every path
 * gets a slot in archives_, filled for a zip archive and null otherwise, and a member's Source
 * points at that slot, by which Open picks the kind of reading. Readings of one archive share its
 * handle and take turns under its lock for libzip calls, while inflating and checking run outside
 * it. Faults at a path go to the list of problems, and faults of a member stay with its reading.
 */
#include "imports/facts_sources.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <utility>

#include "imports/zip_library.h"
#include "platform/cp437.h"
#include "platform/text.h"

namespace {

// What a reading of a member takes from its archive at a time.
constexpr std::size_t CompressedPiece = 64 * 1024;

std::string SystemText(int error) { return std::strerror(error); }

// The open file of a path, closed at the end of its scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time, perhaps after its number had gone to
  // another file.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

// The first bytes of every zip archive: a local file header, or the end of
// the central directory of an archive with no members.
bool StartsAsZip(int fd) {
  std::array<char, 4> magic{};
  ssize_t got;
  // pread leaves the file offset alone. A file shorter than four bytes, or one that cannot be
  // read, compares as empty text and so is no archive.
  do got = ::pread(fd, magic.data(), magic.size(), 0);
  while (got < 0 && errno == EINTR);
  const std::string_view start(magic.data(), got == 4 ? 4 : 0);
  return start == std::string_view("PK\3\4", 4) || start == std::string_view("PK\5\6", 4);
}

// A file of a directory or named by itself, read from its descriptor.
class FileReading : public MemberReading {
 public:
  FileReading(const std::string& path, const volatile std::sig_atomic_t* stop)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)), stop_(stop) {
    // The constructor does not throw for this: the fault is kept, and Read gives nullopt from the
    // first call on.
    if (fd_ < 0) {
      Failed("cannot be opened: " + SystemText(errno));
      return;
    }
    // Only the open was not to block, on a pipe without a writer.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  }
  ~FileReading() override {
    if (fd_ >= 0) ::close(fd_);
  }

  std::optional<std::size_t> Read(std::span<char> buffer) override {
    if (fd_ < 0) return std::nullopt;
    for (;;) {
      // Asked again after each EINTR, so a signal that breaks off a waiting read and sets the stop
      // flag ends the reading instead of restarting it.
      if (stop_ != nullptr && *stop_ != 0) return Failed("interrupted");
      const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
      if (got == 0) ended_ = true;
      if (got >= 0) return std::size_t(got);
      if (errno != EINTR) return Failed("cannot be read: " + SystemText(errno));
    }
  }

 private:
  int fd_;
  const volatile std::sig_atomic_t* stop_;
};

}  // namespace

// One archive, open once for all the threads that read its members: libzip
// gives each reading the member's stored bytes in turn, under the archive's
// lock, and each reading inflates its own, so that the threads inflate at
// once.
struct FactsSources::Archive {
  const ZipLibrary* Library = nullptr;
  zip_t* Zip = nullptr;
  std::mutex Lock;  // over every call of libzip on Zip
  // Discard closes the archive without writing anything back. Zip may still be null here, so it is
  // tested first.
  ~Archive() {
    if (Zip != nullptr) Library->Discard(Zip);
  }
};

namespace {

// A member of an archive: stored or deflated members are inflated here and
// checked against the archive's length and CRC-32; any other method is
// left to libzip, one reading at a time.
class ZipReading : public MemberReading {
 public:
  ZipReading(const ZipLibrary& library, zip_t* zip, std::mutex& lock, std::uint64_t entry,
             const volatile std::sig_atomic_t* stop)
      : z_(library), lock_(lock), stop_(stop) {
    zip_stat_t stat;
    z_.StatInit(&stat);
    // Held to the end of the constructor, since the error text belongs to the shared archive and
    // another thread's call could replace it.
    const std::lock_guard held(lock_);
    if (z_.StatIndex(zip, entry, 0, &stat) != 0) {
      Failed("cannot be read: " + std::string(z_.ArchiveError(zip)));
      return;
    }
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE) {
      Failed("cannot be read: it is encrypted");
      return;
    }
    size_ = stat.size;
    crc_ = std::uint32_t(stat.crc);
    method_ = stat.comp_method;
    own_ = method_ == ZIP_CM_STORE || method_ == ZIP_CM_DEFLATE;
    // With ZIP_FL_COMPRESSED libzip hands over the bytes as they are stored; without it, libzip
    // decompresses them itself.
    file_ = z_.OpenIndex(zip, entry, own_ ? ZIP_FL_COMPRESSED : 0);
    if (file_ == nullptr) {
      Failed("cannot be read: " + std::string(z_.ArchiveError(zip)));
      return;
    }
    if (method_ == ZIP_CM_DEFLATE) {
      // Negative window bits mean raw deflate data, as a zip archive holds it, without zlib's
      // header and trailer. The version and struct size are what zlib's inflateInit2 macro would
      // pass by itself. inflating_ records whether there is a state for the destructor to free.
      inflating_ = z_.InflateInit2(&stream_, -MAX_WBITS, ZLIB_VERSION, int(sizeof(z_stream))) == Z_OK;
      if (!inflating_) Failed("cannot be read: out of memory");
    }
  }
  ~ZipReading() override {
    if (inflating_) z_.InflateEnd(&stream_);
    if (file_ != nullptr) {
      // Closing is a libzip call on the shared archive too, so it takes the lock; freeing the
      // inflate state touches this reading alone and does not.
      const std::lock_guard held(lock_);
      z_.Close(file_);
    }
  }

  std::optional<std::size_t> Read(std::span<char> buffer) override {
    if (!fault_.empty() || file_ == nullptr) return std::nullopt;
    // An empty buffer must return before anything is read: for a stored member a count of 0 means
    // the end and would set off the final checks.
    if (ended_ || buffer.empty()) return 0;
    if (stop_ != nullptr && *stop_ != 0) return Failed("interrupted");
    if (!own_) return ReadByLibzip(buffer);
    if (method_ == ZIP_CM_STORE) {
      const std::optional<std::size_t> got = Take(buffer);
      if (!got) return std::nullopt;
      // The last stored bytes go out like any others; the read after them gets 0, and only then
      // are length and CRC-32 compared.
      return Produced(buffer.first(*got), /*last=*/*got == 0);
    }
    return Inflate(buffer);
  }

 private:
  // The archive's next stored bytes of the member.
  std::optional<std::size_t> Take(std::span<char> into) {
    // Held until the error text has been copied as well. The caller inflates after this returns,
    // so the lock covers no decompression.
    const std::lock_guard held(lock_);
    const zip_int64_t got = z_.Read(file_, into.data(), into.size());
    if (got >= 0) return std::size_t(got);
    // A failed read or seek is the file system's; anything else libzip
    // finds wrong is in the member's bytes.
    const int code = z_.ErrorCode(z_.FileError(file_));
    if (code == ZIP_ER_CRC) return Failed("damaged: its CRC-32 does not match");
    const std::string why = z_.FileErrorText(file_);
    return Failed((code == ZIP_ER_READ || code == ZIP_ER_SEEK ? "cannot be read: " : "damaged: ") + why);
  }

  std::optional<std::size_t> Inflate(std::span<char> buffer) {
    stream_.next_out = reinterpret_cast<Bytef*>(buffer.data());
    // zlib counts in uInt, so one call fills at most 1 GiB of a larger buffer and the caller reads
    // again for the rest.
    stream_.avail_out = uInt(std::min<std::size_t>(buffer.size(), 1u << 30));
    for (;;) {
      // More is taken only when the last piece is used up, because next_in still points into
      // compressed_ and a refill would overwrite bytes not yet inflated.
      if (stream_.avail_in == 0 && !inputEnded_) {
        const std::optional<std::size_t> got = Take(compressed_);
        if (!got) return std::nullopt;
        inputEnded_ = *got == 0;
        stream_.next_in = reinterpret_cast<Bytef*>(compressed_.data());
        stream_.avail_in = uInt(*got);
      }
      const int status = z_.Inflate(&stream_, Z_NO_FLUSH);
      const std::size_t produced = std::size_t(reinterpret_cast<char*>(stream_.next_out) - buffer.data());
      if (status == Z_STREAM_END) return Produced(buffer.first(produced), /*last=*/true);
      if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_STREAM_ERROR)
        return Failed("damaged: its compressed data cannot be inflated");
      if (status == Z_MEM_ERROR) return Failed("cannot be read: out of memory");
      // Z_BUF_ERROR only says that no progress was possible. With input still to come the loop
      // fetches more; once it has ended, the stream lacks its final block.
      if (status == Z_BUF_ERROR && inputEnded_) return Failed("damaged: its compressed data ends early");
      // A partly filled buffer is given out at once. With nothing produced the loop goes on, since
      // a count of 0 would tell the caller that the member has ended.
      if (produced > 0) return Produced(buffer.first(produced), /*last=*/false);
    }
  }

  // Bytes given out, counted and checked; at the last, the member whole.
  std::optional<std::size_t> Produced(std::span<char> bytes, bool last) {
    read_ += bytes.size();
    crcRead_ = std::uint32_t(z_.Crc32(crcRead_, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
    // Tested on every piece, so a member that inflates past its listed size is stopped early.
    // Listed as 100 bytes and read 64 at a time, it fails at the second piece, when read_ is 128.
    if (read_ > size_) return Failed("damaged: it holds more than the " + std::to_string(size_) + " bytes listed");
    if (last) {
      // Earlier pieces are already with the caller when these last checks fail, so only Ended()
      // tells that the whole member passed.
      if (read_ != size_) return Failed("damaged: it holds fewer than the " + std::to_string(size_) + " bytes listed");
      if (crcRead_ != crc_) return Failed("damaged: its CRC-32 does not match");
      ended_ = true;
    }
    return bytes.size();
  }

  std::optional<std::size_t> ReadByLibzip(std::span<char> buffer) {
    const std::optional<std::size_t> got = Take(buffer);
    // There is no count or CRC-32 of our own on this path; a mismatch that libzip finds comes back
    // through Take as a fault.
    if (got && *got == 0) ended_ = true;
    return got;
  }

  const ZipLibrary& z_;
  std::mutex& lock_;
  const volatile std::sig_atomic_t* stop_;
  zip_file_t* file_ = nullptr;
  std::uint64_t size_ = 0, read_ = 0;
  std::uint32_t crc_ = 0, crcRead_ = 0;
  std::uint16_t method_ = 0;
  bool own_ = false;
  // zlib's state points back to this struct, and next_in points into compressed_, so a reading
  // must stay where it was built.
  z_stream stream_{};
  bool inflating_ = false, inputEnded_ = false;
  std::array<char, CompressedPiece> compressed_;
};

}  // namespace

std::optional<std::uint64_t> CikOfFileName(std::string_view name) {
  constexpr std::size_t Digits = 10;
  // The length is fixed at 3 + 10 + 5 = 18 characters, so the substr below always gives ten.
  // "CIK0000320193.json" gives 320193.
  if (name.size() != 3 + Digits + 5 || !EqualIgnoringCase(name.substr(0, 3), "CIK") ||
      !EndsWithIgnoringCase(name, ".json"))
    return std::nullopt;
  const std::string_view digits = name.substr(3, Digits);
  std::uint64_t cik = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), cik);
  // from_chars stops at the first character that is no digit, so without the test of end
  // "12345abcde" would pass as 12345.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return cik;
}

FactsSources::FactsSources(std::span<const std::string> paths) {
  for (const std::string& path : paths) AddPath(path);
}

// Defined here because destroying archives_ needs the whole of Archive, which the header only
// declares.
FactsSources::~FactsSources() = default;

void FactsSources::AddPath(const std::string& path) {
  const std::string shown = PrintableUtf8(path);
  // Comes before anything can fail, so that slots stay in step with paths and archives_.size() - 1
  // is the Source of whatever this path adds.
  archives_.emplace_back();
  const auto fail = [&](Failure kind, std::string what) {
    problems_.push_back({.Kind = kind, .Where = shown, .What = std::move(what)});
  };
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info;
  if (file.Fd() < 0 || ::fstat(file.Fd(), &info) != 0) return fail(Failure::NotFound, SystemText(errno));
  if (S_ISDIR(info.st_mode)) return AddDirectory(path, shown);
  if (!S_ISREG(info.st_mode)) return fail(Failure::BadData, "neither a file nor a directory");
  if (StartsAsZip(file.Fd())) return AddArchive(path, shown);
  const std::size_t slash = path.rfind('/');
  // A file named by itself is taken whatever its name; one not of EDGAR's form just has no Cik and
  // is not counted as passed over.
  AddMember({.Name = shown,
             .Cik = CikOfFileName(slash == std::string::npos ? path : path.substr(slash + 1)),
             .Size = std::uint64_t(info.st_size),
             .Source = archives_.size() - 1,
             .Path = path});
}

void FactsSources::AddArchive(const std::string& path, const std::string& shown) {
  std::string unloaded;
  const ZipLibrary* z = LoadZipLibrary(unloaded);
  if (z == nullptr) {
    problems_.push_back({.Kind = Failure::BadData, .Where = shown, .What = "an archive cannot be read: " + unloaded});
    return;
  }
  int error = 0;
  zip_t* zip = z->Open(path.c_str(), ZIP_RDONLY, &error);
  if (zip == nullptr) {
    zip_error_t why;
    z->ErrorInit(&why, error);
    // The text belongs to the zip_error_t, so it is copied into the problem before ErrorFini frees
    // it.
    problems_.push_back({.Kind = Failure::BadData, .Where = shown, .What = z->ErrorText(&why)});
    z->ErrorFini(&why);
    return;
  }
  // Owns the handle from here on, so a return in the middle of the listing closes it too.
  auto archive = std::make_unique<Archive>();
  archive->Library = z;
  archive->Zip = zip;
  const zip_int64_t count = z->EntryCount(zip, 0);
  for (zip_int64_t entry = 0; entry < count; ++entry) {
    zip_stat_t stat;
    z->StatInit(&stat);
    if (z->StatIndex(zip, zip_uint64_t(entry), 0, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0) {
      problems_.push_back({.Kind = Failure::BadData, .Where = shown, .What = z->ArchiveError(zip)});
      return;
    }
    const std::string_view name = stat.name;
    if (name.ends_with('/')) continue;  // a folder
    // Only the last part of the name is judged, so a member inside a folder of the archive is
    // found as well.
    const std::size_t slash = name.rfind('/');
    const std::optional<std::uint64_t> cik =
        CikOfFileName(slash == std::string_view::npos ? name : name.substr(slash + 1));
    if (!cik) {
      ++passedOver_;
      continue;
    }
    AddMember({.Name = shown + "/" + PrintableUtf8(name),
               .Cik = cik,
               .Size = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0,
               .Source = archives_.size() - 1,
               .Entry = zip_uint64_t(entry),
               .Path = {}});
  }
  archives_.back() = std::move(archive);
}

void FactsSources::AddDirectory(const std::string& path, const std::string& shown) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) {
    problems_.push_back({.Kind = Failure::NotFound, .Where = shown, .What = SystemText(errno)});
    return;
  }
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    // Leaves out "." and ".." together with hidden files, none of which count as passed over.
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    // readdir gives null both at the end and on failure, and only errno tells them apart, so it is
    // cleared again before each call.
    errno = 0;
  }
  // Saved at once, as the calls that follow may change errno.
  const int listed = errno;
  const int fd = ::dirfd(dir);
  // readdir gives names in no set order; sorting makes the order of members the same from run to
  // run.
  std::sort(names.begin(), names.end());
  const std::string prefix = path.ends_with('/') ? path : path + "/";
  for (const std::string& name : names) {
    if (listed != 0) break;
    struct stat info;
    // With no flags fstatat follows symbolic links, so a link to a regular file is taken. It works
    // on the open directory, which must not be closed before the loop ends.
    if (::fstatat(fd, name.c_str(), &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
    const std::optional<std::uint64_t> cik = CikOfFileName(name);
    if (!cik) {
      ++passedOver_;
      continue;
    }
    AddMember({.Name = PrintableUtf8(prefix + name),
               .Cik = cik,
               .Size = std::uint64_t(info.st_size),
               .Source = archives_.size() - 1,
               .Path = prefix + name});
  }
  ::closedir(dir);
  if (listed != 0) problems_.push_back({.Kind = Failure::NotFound, .Where = shown, .What = SystemText(listed)});
}

void FactsSources::AddMember(FactsMember member) {
  totalSize_ += member.Size;
  members_.push_back(std::move(member));
}

std::unique_ptr<MemberReading> FactsSources::Open(const FactsMember& member,
                                                  const volatile std::sig_atomic_t* stop) const {
  // The reading keeps references to the archive's lock and handle, so it must be destroyed before
  // this FactsSources is.
  if (Archive* archive = archives_[member.Source].get(); archive != nullptr)
    return std::make_unique<ZipReading>(*archive->Library, archive->Zip, archive->Lock, member.Entry, stop);
  return std::make_unique<FileReading>(member.Path, stop);
}

ByteSource BytesOf(MemberReading& reading) {
  return [&reading](std::span<char> buffer) { return reading.Read(buffer); };
}
