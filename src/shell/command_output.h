#pragma once
// What every command of the command line shares: writing to standard output
// and standard error as a filter does, and reading the data files it names.

#include <cstddef>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "company/company_record.h"
#include "company/record_import.h"
#include "screen/file_ops.h"
#include "screen/result.h"

enum class Delivery { Done, Stopped };

// Writes all of text to fd. A reader that went away (a closed pipe) stops
// the run quietly, as it would any filter; any other failure is told.
Delivery WriteAll(int fd, std::string_view text);

// Sends what a writer has put into buffer so far to standard output, and empties it.
Delivery Flush(std::ostringstream& buffer);

// One line on standard error: "kestrova: " and line, which must be printable.
void Tell(std::string_view line);
// The same for a line that may hold anything a file or an input gave.
void Complain(std::string_view problem);

// Whether the user's locale (LC_ALL, LC_CTYPE, LANG) is UTF-8, which decides
// between drawing characters and plain ASCII in what goes to a terminal.
bool UserLocaleIsUtf8();

// An input file a command reads, or standard input for "-", open for its scope.
class CommandInput {
 public:
  // A file that cannot be opened is told at once.
  explicit CommandInput(const std::string& file);
  bool IsOpen() const { return standardInput_ || opened_.IsOpen(); }
  // How a problem names the input: the file, printable, or "(standard input)".
  const std::string& Source() const { return source_; }
  // The input's bytes for a reader; a failed read ends them.
  ByteSource Bytes();
  // Tells the failed read that ended the bytes, if one did; true when it did.
  bool TellReadError() const;

 private:
  bool standardInput_;
  std::string source_;
  FileHandle opened_;
  int readError_ = 0;
};

// What a failed read of a data file is called.
std::string_view Reason(Failure failure);

// Reads the current period of each FILE in turn; a failed one is named on
// standard error at once and the rest are still read. use returns false to
// stop. False when any failed.
bool ForEachRecord(const std::vector<std::string>& files,
                   const std::function<bool(const std::string& file, const CompanyRecord& record)>& use);

// The columns of the terminal standard output goes to; 0 when it is no
// terminal (a pipe or a file), which takes lines of any length.
std::size_t TerminalColumns();
