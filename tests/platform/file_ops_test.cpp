#include "platform/file_ops.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"
#include "support/failing_file_ops.h"
#include "support/temp_dir.h"

namespace {

void WriteFile(const std::string& name, const std::string& content) {
  std::ofstream(name, std::ios::binary) << content;
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool DescriptorIsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// Stores at most one byte per call, as a write interrupted by a signal may.
struct OneByteWrites : FileOps {
  ssize_t WriteAt(int fd, std::span<const std::uint8_t> bytes, off_t offset) override {
    return FileOps::WriteAt(fd, bytes.first(std::min<std::size_t>(bytes.size(), 1)), offset);
  }
};

// Gives at most one byte per call, as a read interrupted by a signal may.
struct OneByteReads : FileOps {
  ssize_t ReadAt(int fd, std::span<std::uint8_t> buffer, off_t offset) override {
    return FileOps::ReadAt(fd, buffer.first(std::min<std::size_t>(buffer.size(), 1)), offset);
  }
};

const std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

TEST(FileHandleTest, FailedCloseIsReportedAndTheDescriptorIsReleasedOnce) {
  TempDir dir;
  FailingFileOps failing(FileStep::Close);
  int fd = -1;
  {
    ScopedFileOps installed(failing);
    FileHandle file(Files().CreateExclusive(AT_FDCWD, "A.KV", 0666));
    ASSERT_TRUE(file.IsOpen());
    fd = file.Fd();
    EXPECT_FALSE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(DescriptorIsOpen(fd));
    EXPECT_TRUE(file.Close());  // nothing left to close, so no second close of a reused number
  }
  EXPECT_NE(&Files(), &failing);  // the scope put the real operations back
}

TEST(FileHandleTest, MovesHandOverTheDescriptorAndEveryEndClosesIt) {
  TempDir dir;
  WriteFile("A", "a");
  WriteFile("B", "b");
  const int a = Files().OpenForReading(AT_FDCWD, "A");
  const int b = Files().OpenForReading(AT_FDCWD, "B");
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  {
    FileHandle first(a);
    FileHandle second(std::move(first));
    EXPECT_FALSE(first.IsOpen());
    EXPECT_EQ(second.Fd(), a);
    FileHandle third(b);
    third = std::move(second);  // the descriptor third held is closed, not leaked
    EXPECT_FALSE(DescriptorIsOpen(b));
    EXPECT_TRUE(DescriptorIsOpen(a));
  }
  EXPECT_FALSE(DescriptorIsOpen(a));
}

TEST(FileHandleTest, WriteAllAtContinuesShortWritesAndStopsAtAFullDisk) {
  TempDir dir;
  const std::vector<std::uint8_t> content = Bytes("0123456789");
  {
    OneByteWrites ops;
    ScopedFileOps installed(ops);
    FileHandle file(Files().CreateExclusive(AT_FDCWD, "SLOW", 0666));
    ASSERT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.WriteAllAt(content, 0));
    EXPECT_TRUE(file.Close());
  }
  EXPECT_EQ(ReadFile("SLOW"), "0123456789");

  FailingFileOps full(FileStep::ShortWrite);
  ScopedFileOps installed(full);
  FileHandle file(Files().CreateExclusive(AT_FDCWD, "FULL", 0666));
  ASSERT_TRUE(file.IsOpen());
  EXPECT_FALSE(file.WriteAllAt(content, 0));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(ReadFile("FULL"), "01234");
}

TEST(FileHandleTest, ReadAllAtFillsTheBufferFromItsOffsetOrSaysWhyNot) {
  TempDir dir;
  WriteFile("DATA", "0123456789");
  struct Case {
    const char* name;
    off_t offset;
    std::size_t size;
    bool ok;
    std::string want;
    bool oneByteReads = false;
  };
  const Case cases[] = {
      {"the last bytes", 6, 4, true, "6789"},
      {"reads that store a byte each are continued", 2, 5, true, "23456", true},
      {"the file ends first", 8, 4, false, ""},
      {"past the end", 20, 1, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OneByteReads slow;
    FileOps posix;
    ScopedFileOps installed(c.oneByteReads ? static_cast<FileOps&>(slow) : posix);
    FileHandle file(Files().OpenForReading(AT_FDCWD, "DATA"));
    std::string got(c.size, '\0');
    const bool ok = file.ReadAllAt(std::span(reinterpret_cast<std::uint8_t*>(got.data()), got.size()), c.offset);
    EXPECT_EQ(ok, c.ok);
    if (ok) {
      EXPECT_EQ(got, c.want);
    }
  }
  FailingFileOps failing(FileStep::Read);
  ScopedFileOps installed(failing);
  FileHandle file(Files().OpenForReading(AT_FDCWD, "DATA"));
  std::uint8_t byte = 0;
  EXPECT_FALSE(file.ReadAllAt(std::span(&byte, 1), 0));
}

TEST(FindNameIgnoringCaseTest, PrefersTheExactNameThenAnyLetterCaseAndOnlyARegularFile) {
  struct Case {
    const char* name;
    std::vector<std::string> files;  // "NAME/" a directory, "NAME>TARGET" a symbolic link
    const char* wanted;
    std::optional<std::string> found;
    bool free = false;  // nothing at all matches
  };
  const Case cases[] = {
      {"exact name", {"ACME.KV"}, "ACME.KV", "ACME.KV"},
      {"lower case on disk", {"acme.kv"}, "ACME.KV", "acme.kv"},
      {"mixed case on disk", {"Acme.kV"}, "ACME.KV", "Acme.kV"},
      // Several other cases, so that the listing most likely meets one before the exact name.
      {"exact wins over an earlier entry",
       {"acme.kv", "Acme.Kv", "aCME.kv", "ACMe.kV", "ACME.KV"},
       "ACME.KV",
       "ACME.KV"},
      {"lower-case query", {"ACME.KV"}, "acme.kv", "ACME.KV"},
      {"digits and blanks compare exactly", {"MY CO 1.KV"}, "my co 1.kv", "MY CO 1.KV"},
      {"longer or shorter names do not match", {"ACME.KVX", "XACME.KV", "ACME.K"}, "ACME.KV", std::nullopt, true},
      {"letters only fold among themselves", {"[.KV"}, "{.KV", std::nullopt, true},
      {"empty directory", {}, "ACME.KV", std::nullopt, true},
      {"a directory of the exact name does not hide the file", {"ACME.KV/", "acme.kv"}, "ACME.KV", "acme.kv"},
      {"nor does a dangling link", {"ACME.KV>gone", "acme.kv"}, "ACME.KV", "acme.kv"},
      {"a directory alone is no match, nor free", {"acme.kv/"}, "ACME.KV", std::nullopt},
      {"a dangling link alone is not free either", {"acme.kv>gone"}, "ACME.KV", std::nullopt},
      {"a link to a regular file counts", {"real", "acme.kv>real"}, "ACME.KV", "acme.kv"},
      {"a link to a directory does not", {"sub/", "ACME.KV>sub"}, "ACME.KV", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const std::string& file : c.files) {
      if (file.ends_with('/')) {
        ASSERT_EQ(::mkdir(file.c_str(), 0755), 0);
      } else if (const std::size_t arrow = file.find('>'); arrow != std::string::npos) {
        ASSERT_EQ(::symlink(file.substr(arrow + 1).c_str(), file.substr(0, arrow).c_str()), 0);
      } else {
        WriteFile(file, "x");
      }
    }
    const int here = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(here, 0);
    const NameMatch want{.File = c.found, .Free = c.free};
    // Alone, a name is looked for by a stat first; among many, in the listing.
    const std::vector<std::string> alone = {c.wanted};
    const std::vector<std::string> many = {"B.KV", "C.KV", "D.KV", "E.KV", "F.KV", c.wanted};
    EXPECT_EQ(FindNamesIgnoringCase(here, alone).back(), want);
    EXPECT_EQ(FindNamesIgnoringCase(here, many).back(), want);
    ::close(here);
  }
}

TEST(FindNameIgnoringCaseTest, ManyNamesAtOnceFindWhatEachWouldFindAlone) {
  TempDir dir;
  for (const char* file : {"acme.kv", "Bolt.kv", "BOLT.KV", "crane.KV"}) WriteFile(file, "x");
  ASSERT_EQ(::mkdir("DRILL.KV", 0755), 0);
  const std::vector<std::string> names = {"ACME.KV", "BOLT.KV", "Acme.kv", "DRILL.KV", "EAGLE.KV", "CRANE.KV"};
  const int here = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(here, 0);
  const std::vector<NameMatch> found = FindNamesIgnoringCase(here, names);
  ASSERT_EQ(found.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(found[i], FindNamesIgnoringCase(here, std::span(&names[i], 1)).front());
  }
  EXPECT_EQ(found,
            (std::vector<NameMatch>{
                {"acme.kv"}, {"BOLT.KV"}, {"acme.kv"}, {std::nullopt}, {std::nullopt, /*Free=*/true}, {"crane.KV"}}));
  ::close(here);
}
