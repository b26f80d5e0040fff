#pragma once
// The real binary's command line run without a terminal: its standard
// output and standard error read whole, how it ended, and the files it left.

#include <sys/wait.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "record/company_record.h"

struct RunOptions {
  // Closes the reading end of standard output once this many bytes arrived.
  std::optional<std::size_t> stopReadingAfter;
  bool ignoreSigpipe = false;
  // Standard output goes to this file instead of a pipe.
  std::string stdoutFile;
  // Standard input comes from this file instead of /dev/null.
  std::string stdinFile = "/dev/null";
  // NAME=value entries added to the environment.
  std::vector<std::string> env;
};

struct Finished {
  int status = -1;  // as waitpid gives it
  std::string out;
  std::string err;
  bool Exited(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

// Runs the binary in the current directory with an environment that has no
// TERM, so that any use of the terminal would show as a failure.
Finished RunKestrova(const std::vector<std::string>& args, const RunOptions& options = {});

// The bytes of a file; empty when it cannot be read.
std::string Contents(const std::string& path);

// The periods of a data file, oldest first.
std::vector<CompanyRecord> PeriodsOf(const std::string& path);
