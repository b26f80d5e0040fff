#pragma once
// What every command of the command line shares: writing to standard output
// and standard error as a filter does, and reading the data files it names.

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "company/data_file.h"
#include "screen/result.h"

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

// What a failed read of a data file is called.
std::string_view Reason(Failure failure);

// Reads each FILE in turn, or with none every data file of the current
// directory in File Directory's order; one that cannot be read, or holds no
// period, is named on standard error at once and the rest are still read.
// label is the FILE as given, or the data file's name. use returns false to
// stop. False when any failed, the current directory's listing included.
bool ForEachDataFile(const std::vector<std::string>& files, PeriodsRead which,
                     const std::function<bool(const std::string& label, DataFileRead& read)>& use);
