#pragma once
// An input file a command reads, or standard input for "-": open for its
// scope, its bytes for a reader, and the failures told on the command's
// streams.

#include <string>

#include "cli/command_output.h"
#include "imports/record_import.h"
#include "platform/file_ops.h"

class CommandInput {
 public:
  // A file that cannot be opened is told at once.
  CommandInput(const std::string& file, CommandStreams& io);
  CommandInput(const CommandInput&) = delete;
  CommandInput& operator=(const CommandInput&) = delete;

  bool IsOpen() const { return standardInput_ || opened_.IsOpen(); }
  // How a problem names the input: the file, printable, or "(standard input)".
  const std::string& Source() const { return source_; }
  // The input's bytes for a reader; a failed read ends them, and so does a
  // signal that asks the command to end (interruption.h).
  ByteSource Bytes();
  // Tells the failed read that ended the bytes, if one did; true when it did.
  bool TellReadError() const;

 private:
  CommandStreams& io_;
  bool standardInput_;
  std::string source_;
  FileHandle opened_;
  int readError_ = 0;
};
