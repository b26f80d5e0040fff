#pragma once
// What every command of the command line shares: writing to standard output
// and standard error as a filter does, and reading the data files it names.

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "imports/import_batch.h"
#include "imports/input_bytes.h"
#include "platform/file_ops.h"
#include "platform/result.h"
#include "record/data_file_reader.h"

enum class Delivery { Done, Stopped };

// Writes all of text to fd. A reader that went away (a closed pipe) stops
// the run quietly, as it would any filter; any other failure is told.
Delivery WriteAll(int fd, std::string_view text);

// Where a command writes what goes to standard output. It is held and sent
// in blocks, so that many small companies cost few writes.
std::ostream& Output();
// Sends what Output() holds once it fills a block of 64 KiB, or all of it
// when whole. Stopped once any write of the run has failed.
Delivery SendOutput(bool whole = false);

// One line on standard error: "kestrova: " and line, which must be printable.
// What Output() holds goes out first, so that the line stands where it happened.
void Tell(std::string_view line);
// The same for a line that may hold anything a file or an input gave.
void Complain(std::string_view problem);

// Whether the user's locale (LC_ALL, LC_CTYPE, LANG) is UTF-8, which decides
// between drawing characters and plain ASCII in what goes to a terminal.
bool UserLocaleIsUtf8();

// The columns of the terminal standard output goes to; 0 when it is no
// terminal (a pipe or a file), which takes lines of any length.
std::size_t TerminalColumns();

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

// A problem as the line that tells it: "WHERE: WHAT", and the system's
// reason when it has one.
std::string ProblemLine(const Problem& problem);

// What went wrong with an import's batch, a line each, and what was imported
// or not: for Refused the problems, capped with a count of the rest; for
// NotSaved what failed and the files already in place. Nothing for Saved.
void TellProblems(const ImportBatch& batch);

// What a failed read of a data file is called.
std::string_view Reason(Failure failure);

// Reads each FILE in turn, or with none every data file of the current
// directory in File Directory's order; one that cannot be read, or holds no
// period, is named on standard error at once and the rest are still read.
// label is the FILE as given, or the data file's name. use returns false to
// stop. False when any failed, the current directory's listing included.
bool ForEachDataFile(const std::vector<std::string>& files, PeriodsRead which,
                     const std::function<bool(const std::string& label, DataFileRead& read)>& use);
