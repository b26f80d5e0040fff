/*
 * Drives the file layer against real files in a temporary directory, with descriptor ownership,
 * short writes, failed steps and case-blind name lookup as the things checked. Replacement
 * operations are installed for a scope, so the file handle runs its normal code while one step
 * misbehaves underneath. Results are then checked from outside the handle, through plain streams
 * and the descriptor table.
 */
#include "screen/file_ops.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

void WriteFile(const std::string& name, const std::string& content) {
  std::ofstream(name, std::ios::binary) << content;
}

// Reads through a plain stream rather than Files(), so installed failing operations cannot affect
// the check.
std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Only EBADF proves that the number is free; another fcntl error still counts as open.
bool DescriptorIsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// Stores at most one byte per call, as a write interrupted by a signal may.
struct OneByteWrites : PosixFileOps {
  ssize_t Write(int fd, std::span<const std::uint8_t> bytes) override {
    // The min keeps an empty span valid, since first(1) on one would reach past its end.
    return PosixFileOps::Write(fd, bytes.first(std::min<std::size_t>(bytes.size(), 1)));
  }
};

const std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

TEST(FileHandleTest, FailedCloseIsReportedAndTheDescriptorIsReleasedOnce) {
  TempDir dir;
  FailingFileOps failing(FileStep::Close);
  int fd = -1;
  {
    // Declared before the handle, so it is destroyed after it and the handle never outlives the
    // operations it was opened with.
    ScopedFileOps installed(failing);
    FileHandle file(Files().CreateExclusive("A.KV", 0666));
    ASSERT_TRUE(file.IsOpen());
    // The number is saved now because the handle no longer holds it after Close, even a failed
    // one.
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
  // The raw numbers are kept beside the handles so the checks can still ask about them once
  // ownership has moved on.
  const int a = Files().OpenForReading("A");
  const int b = Files().OpenForReading("B");
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  {
    FileHandle first(a);
    FileHandle second(std::move(first));
    EXPECT_FALSE(first.IsOpen());
    EXPECT_EQ(second.Fd(), a);
    FileHandle third(b);
    third = std::move(second);  // the descriptor third held is closed, not leaked
    // Nothing is opened between the move and this check, so the number cannot have been reused and
    // look open.
    EXPECT_FALSE(DescriptorIsOpen(b));
    EXPECT_TRUE(DescriptorIsOpen(a));
  }
  // Only third still owned a descriptor when the scope ended, so this shows that its destructor
  // closed it.
  EXPECT_FALSE(DescriptorIsOpen(a));
}

TEST(FileHandleTest, WriteAllContinuesShortWritesAndStopsAtAFullDisk) {
  TempDir dir;
  const std::vector<std::uint8_t> content = Bytes("0123456789");
  {
    OneByteWrites ops;
    ScopedFileOps installed(ops);
    FileHandle file(Files().CreateExclusive("SLOW", 0666));
    ASSERT_TRUE(file.IsOpen());
    // Ten bytes at one per call need ten writes, each going on where the last one stopped.
    EXPECT_TRUE(file.WriteAll(content));
    EXPECT_TRUE(file.Close());
  }
  EXPECT_EQ(ReadFile("SLOW"), "0123456789");

  FailingFileOps full(FileStep::ShortWrite);
  ScopedFileOps installed(full);
  FileHandle file(Files().CreateExclusive("FULL", 0666));
  ASSERT_TRUE(file.IsOpen());
  EXPECT_FALSE(file.WriteAll(content));
  EXPECT_TRUE(file.Close());
  // The bytes stored before the failure stay in the file: five of the ten here. WriteAll reports
  // the failure but does not undo the partial write.
  EXPECT_EQ(ReadFile("FULL"), "01234");
}

TEST(FileHandleTest, ReadToEndReadsEveryChunkOrReportsTheFailedRead) {
  TempDir dir;
  std::string content;
  // The pattern repeats every 26 bytes, so a chunk of, say, 4096 bytes that is lost or repeated
  // shifts the letters by 14 and the comparison fails.
  for (int i = 0; i < 10000; ++i) content += char('a' + i % 26);  // more than one read's buffer
  WriteFile("BIG", content);
  {
    FileHandle file(Files().OpenForReading("BIG"));
    const std::optional<std::vector<std::uint8_t>> got = file.ReadToEnd();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(std::string(got->begin(), got->end()), content);
  }
  FailingFileOps failing(FileStep::Read);
  ScopedFileOps installed(failing);
  FileHandle file(Files().OpenForReading("BIG"));
  // A failed read gives no value at all, so it cannot be mistaken for an empty or shorter file.
  EXPECT_EQ(file.ReadToEnd(), std::nullopt);
}

TEST(FindNameIgnoringCaseTest, PrefersTheExactNameThenAnyLetterCase) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    const char* wanted;
    std::optional<std::string> found;
  };
  // The bracket row guards the folding rule: '[' is 0x5B and '{' is 0x7B, 0x20 apart just like 'A'
  // and 'a', so flipping that bit without checking for a letter would match them.
  const Case cases[] = {
      {"exact name", {"ACME.KV"}, "ACME.KV", "ACME.KV"},
      {"lower case on disk", {"acme.kv"}, "ACME.KV", "acme.kv"},
      {"mixed case on disk", {"Acme.kV"}, "ACME.KV", "Acme.kV"},
      {"exact wins over an earlier entry", {"acme.kv", "Acme.Kv", "ACME.KV"}, "ACME.KV", "ACME.KV"},
      {"lower-case query", {"ACME.KV"}, "acme.kv", "ACME.KV"},
      {"digits and blanks compare exactly", {"MY CO 1.KV"}, "my co 1.kv", "MY CO 1.KV"},
      {"longer or shorter names do not match", {"ACME.KVX", "XACME.KV", "ACME.K"}, "ACME.KV", std::nullopt},
      {"letters only fold among themselves", {"[.KV"}, "{.KV", std::nullopt},
      {"empty directory", {}, "ACME.KV", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each row, or files from earlier rows could satisfy a later lookup.
    TempDir dir;
    for (const std::string& file : c.files) WriteFile(file, "x");
    // The result is the spelling on disk, not the one asked for, so a caller can open the file
    // with it.
    EXPECT_EQ(FindNameIgnoringCase(c.wanted), c.found);
  }
}
