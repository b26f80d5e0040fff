#pragma once
// Where imported rows become data files: the current directory, looked at
// once for the files the rows name, then written in one batch save. The
// sequence of the two is import_batch's.

#include <csignal>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "imports/checked_rows.h"
#include "imports/rows_by_file.h"
#include "platform/result.h"
#include "record/batch_save.h"

struct ImportTargets {
  std::vector<std::string> OfRow;  // the file each row goes to
  // Of those, the names no entry of the directory matched, of any kind,
  // letter case ignored: new files, which the save need not look for again.
  std::unordered_set<std::string> Free;
};

// The data file in the current directory that each of checked's rows goes
// to, one for each row: the regular file of exactly its name; or else one
// whose name matches it without regard to case, unless a row gives that very
// name with its extension (a backup of ACME.KV and acme.kv restores two
// files); or else a new file of its name. A link counts as the file it leads
// to. For New, adds "SOURCE:LINE", "file: NAME exists" to checked for each
// that exists, at its first row. All the rows cost one listing of the
// directory at most.
ImportTargets FindImportTargets(std::string_view source, SaveMode mode, CheckedRows& checked);

// What the save of an import's files did.
struct ImportedFiles {
  // When all were saved, each file in the order of files, with the periods
  // an Add changed in it; otherwise those already in place when the save
  // failed.
  std::vector<SavedFile> Saved{};
  // None when all were saved. Interrupted: stopped before the first file was
  // put in place, so none was. NotSaved: where the first row of the file
  // that failed is and "file: NAME" with what stopped it (the current
  // directory when no file was to blame), and the system's reason.
  Problem Failure{};
  // For a file written in place whose new content could not be stored, nor
  // its earlier content written back: that file, printable, and the hidden
  // file beside it that keeps the earlier content; empty otherwise.
  std::string FailedFile{}, KeptEarlier{};
};

// Saves each of files, whose rows must have no problem, in the current
// directory, where targets found them: its rows become its periods in their
// order, or for Add each is added by the save rule. The rows are taken:
// checked holds none afterwards. stop, once set, ends the save before the
// first file is put in place, as SaveCompanyFiles does.
ImportedFiles SaveImportedFiles(std::string_view source, CheckedRows& checked, std::span<const ImportedFile> files,
                                const ImportTargets& targets, SaveMode mode,
                                const volatile std::sig_atomic_t* stop = nullptr);

// What SaveImportedFiles would do, writing nothing: its Failure, or in Saved
// each file with the changes its rows would make. checked keeps its rows.
ImportedFiles CheckImportedFiles(std::string_view source, CheckedRows& checked, std::span<const ImportedFile> files,
                                 const ImportTargets& targets, SaveMode mode);
