#pragma once
// The data files a command reads: those it names, or every data file of the
// current directory, each read in turn, and the ones that fail told.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/report_columns.h"
#include "analysis/screening.h"
#include "cli/command_line.h"
#include "cli/command_output.h"
#include "record/data_file_reader.h"

// What a failed read of a data file is called.
std::string_view Reason(Failure failure);

// Reads each FILE in turn, or with none every data file of the current
// directory in File Directory's order; one that cannot be read, or holds no
// period (unless it is damaged and read for its whole periods), is told at
// once and the rest are still read. label is the FILE as
// given, or the data file's name. use returns false to stop. False when any
// failed, the current directory's listing included.
bool ForEachDataFile(CommandStreams& io, const std::vector<std::string>& files, PeriodsRead which,
                     const std::function<bool(const std::string& label, DataFileRead& read)>& use);

// The company of a data file read, as reports take it: its current period
// and the one before it, when read.
ReportedCompany ReportedFrom(const std::string& label, const DataFileRead& read);

// The companies a command keeps: those that pass its --where, or all.
class CompanyScreen {
 public:
  // False, with the problem told, when the expression cannot be used (the
  // parser has checked it: only its library can be missing).
  bool Start(const CommandLine& command, CommandStreams& io);
  bool Keeps(const ReportedCompany& company) const { return !filter_ || filter_->Passes(company); }

 private:
  std::optional<CompanyFilter> filter_;
};
