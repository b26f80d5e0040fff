#pragma once
// The bottom of the imports: the bytes of an input, a buffer at a time and up
// to a cap, what one input may hold, and where a byte stands in it. What the
// bytes mean is the readers'.

#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// What one input may hold. Beyond these the input is refused with a problem
// instead of costing ever more memory and time; each leaves ample room for
// what the program writes (an exported row takes about 300 bytes).
constexpr std::size_t MaxImportBytes = std::size_t(64) << 20;
constexpr std::size_t MaxImportRows = 100'000;
constexpr std::size_t MaxCellBytes = 4096;

// The blanks an input may have around its content, and JSON between its tokens.
constexpr std::string_view InputBlanks = " \t\r\n";
inline bool IsInputBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Fills buffer with the input's next bytes and returns how many; 0 at the
// end, nullopt when the input cannot be read.
using ByteSource = std::function<std::optional<std::size_t>(std::span<char> buffer)>;

// The bytes of content, which must outlive the source.
ByteSource ContentSource(std::string_view content);

// Where a byte stands in an input, both from 1: a line ends at CR, LF or CR
// LF, as editors and spreadsheets of every system end them; a column counts
// bytes.
class InputPlace {
 public:
  long Line() const { return line_; }
  std::size_t Column() const { return column_; }
  // The place of the byte after c, c standing here.
  void Pass(char c) {
    if (c == '\r' || (c == '\n' && !afterCr_)) ++line_;
    if (c == '\r' || c == '\n')
      column_ = 1;
    else
      ++column_;
    afterCr_ = c == '\r';
  }
  // The same for each byte of bytes, in one step where none ends a line.
  void PassAll(std::string_view bytes) {
    if (std::memchr(bytes.data(), '\n', bytes.size()) != nullptr ||
        std::memchr(bytes.data(), '\r', bytes.size()) != nullptr) {
      for (const char c : bytes) Pass(c);
    } else if (!bytes.empty()) {
      column_ += bytes.size();
      afterCr_ = false;
    }
  }

 private:
  long line_ = 1;
  std::size_t column_ = 1;
  bool afterCr_ = false;
};

// The input's bytes a buffer at a time, up to maxBytes.
class InputBytes {
 public:
  explicit InputBytes(const ByteSource& source, std::size_t maxBytes = MaxImportBytes)
      : source_(source), maxBytes_(maxBytes) {}
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;

  // Sees that the buffer holds the start of the content, past a byte order
  // mark and blanks, unless the input ends first; returns that first byte.
  std::optional<char> FirstContent();
  // What is held and not yet taken, reading more when nothing is; empty at
  // the end. It stays valid until the next call.
  std::string_view Next();

  bool TooLarge() const { return tooLarge_; }
  bool Failed() const { return failed_; }
  // Why the input was not read to its end, as a problem says it: "cannot be
  // read", "larger than 64 MiB"; empty when it was.
  std::string Shortfall() const;

 private:
  std::string_view Held() const { return {buffer_.data() + start_, end_ - start_}; }
  void Read();

  const ByteSource& source_;
  std::size_t maxBytes_;
  std::array<char, 64 * 1024> buffer_;
  std::size_t start_ = 0, end_ = 0, total_ = 0;
  bool ended_ = false, tooLarge_ = false, failed_ = false;
};
