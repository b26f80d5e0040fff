/*
 * Checks how a file handle owns its descriptor and carries reads and writes through to the end,
 * including when a system call fails or does part of the work. A test installs its own FileOps
 * with ScopedFileOps, and Files() and the handles go through it until that scope ends. The
 * replacement is declared before the scope and the scope before the handle, so the handle,
 * destroyed first, still closes through operations that exist.
 */
#include "platform/file_ops.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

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

// fcntl fails with EBADF for a number that is not open; another error still means an open
// descriptor.
bool DescriptorIsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// Stores at most one byte per call, as a write interrupted by a signal may.
struct OneByteWrites : FileOps {
  // The min keeps first() within an empty span. The return value is the real count, so the caller
  // has to see that bytes are left and go on from there.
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
    // A close that reports an error has still given up the number, which the next open may get
    // again; closing it a second time could hit another file.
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
    // Ten bytes take ten writes, at offsets 0 to 9.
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
  // The five bytes stored before the failure stay in the file; a false result undoes nothing.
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
  // From offset 8 of ten bytes two are left for a request of four, so the call fails instead of
  // giving a short result. At offset 20 the first read gives nothing, which has to end the loop.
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
    // After a failure the buffer may be partly filled, so its content is compared on success
    // alone.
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
