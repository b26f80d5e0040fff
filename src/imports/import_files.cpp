/*
 * Settles which file in the current directory each imported row goes to, then turns the grouped
 * rows into one batch of save requests. FindImportTargets comes first, and its names and free list
 * feed Requests. SaveImportedFiles and CheckImportedFiles build the same requests and differ in
 * the call they hand them to and in whether the rows are given up. Outcome translates the result
 * of either into terms of the input, with the line of a file's first row. Files, requests and
 * first lines share one order, so a failed request's index fits all three.
 */
#include "imports/import_files.h"

#include <fcntl.h>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/case_blind_lookup.h"
#include "platform/cp437.h"
#include "platform/file_ops.h"

// What a refusal of a file that exists says to do about it.
constexpr char ExistsMend[] = " (--replace replaces it, --add adds to its periods)";

ImportTargets FindImportTargets(std::string_view source, SaveMode mode, CheckedRows& checked) {
  // Each name once, however many rows give it.
  std::vector<std::string> names;
  std::vector<std::size_t> nameOfRow;
  // The keys view the names inside checked.Rows, which stay put here; views into names would break
  // when that vector grows. Rows for A, B and A give two names and nameOfRow 0, 1, 0.
  std::unordered_map<std::string_view, std::size_t> indexOf;
  std::unordered_set<std::string_view> wholeNames;
  nameOfRow.reserve(checked.Rows.size());
  for (const ImportedRow& row : checked.Rows) {
    const auto [known, added] = indexOf.try_emplace(row.Name, names.size());
    if (added) names.push_back(row.Name);
    nameOfRow.push_back(known->second);
    if (row.WholeName) wholeNames.insert(row.Name);
  }
  // A name without a usable match keeps its own spelling, and so becomes a new file.
  std::vector<std::string> targets = names;
  ImportTargets found;
  FileHandle dir(Files().OpenDirectory(AT_FDCWD, "."));
  if (dir.IsOpen()) {  // else the save finds the directory unusable and says so
    const std::vector<NameMatch> matches = FindNamesIgnoringCase(dir.Fd(), names);
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::optional<std::string>& file = matches[i].File;
      // With acme.kv in the directory and rows giving both ACME.KV and acme.kv as whole names,
      // ACME.KV may not take the existing file, because another row names it exactly; it stays a
      // file of its own.
      if (file && (*file == names[i] || !wholeNames.contains(*file))) targets[i] = *file;
      if (matches[i].Free) found.Free.insert(targets[i]);
    }
    if (mode == SaveMode::New) {
      std::unordered_set<std::string_view> told;
      for (std::size_t row = 0; row < checked.Rows.size(); ++row) {
        const std::size_t name = nameOfRow[row];
        const std::optional<std::string>& file = matches[name].File;
        // The first test passes over a name whose match was turned down above, as it goes to a new
        // file. told holds targets rather than names, because two spellings can lead to one file,
        // which is reported once.
        if (file && targets[name] == *file && told.insert(targets[name]).second)
          checked.Add(ImportProblem(source, checked.Rows[row].Line, "file",
                                    PrintableUtf8(targets[name]) + " exists" + ExistsMend));
      }
    }
  }
  found.OfRow.reserve(checked.Rows.size());
  for (const std::size_t name : nameOfRow) found.OfRow.push_back(targets[name]);
  return found;
}

namespace {

// The batch of files, the rows taken out of checked into its requests.
std::vector<SaveRequest> Requests(CheckedRows& checked, std::span<const ImportedFile> files,
                                  const ImportTargets& targets, SaveMode mode) {
  std::vector<SaveRequest> requests;
  requests.reserve(files.size());
  for (const ImportedFile& file : files) {
    // FindImportTargets has already settled the spelling, so the name goes to the save as an exact
    // one.
    SaveRequest& request = requests.emplace_back(SaveRequest{.BaseName = file.Name,
                                                             .Periods = {},
                                                             .Mode = mode,
                                                             .ExactName = true,
                                                             .Free = targets.Free.contains(file.Name)});
    request.Periods.reserve(file.Rows.size());
    for (const std::size_t row : file.Rows) request.Periods.push_back(checked.Rows[row].Record);
    // Only a correction asks what a row gives; a file whose rows give every
    // field needs no list of them.
    const bool whole =
        std::all_of(file.Rows.begin(), file.Rows.end(), [&](std::size_t row) { return checked.Rows[row].Given.all(); });
    // Given is either empty or in step with Periods, one entry per row in the same order.
    if (mode == SaveMode::Add && !whole)
      for (const std::size_t row : file.Rows) request.Given.push_back(checked.Rows[row].Given);
  }
  return requests;
}

// What the batch's save, or its check, found.
ImportedFiles Outcome(std::string_view source, std::span<const ImportedFile> files, const std::vector<long>& firstLine,
                      BatchSave saved) {
  // Taken over before the result is looked at, because after a failure it still tells which files
  // are already in place.
  ImportedFiles done{.Saved = std::move(saved.Saved)};
  if (saved.Ok()) return done;
  if (saved.FailedStep == SaveStep::Interrupted) {
    done.Failure = {.Kind = Failure::Interrupted};
    return done;
  }
  // Stands when no single file was to blame; otherwise the block below replaces the whole problem,
  // which is why Kind is set again there and Errno after both.
  done.Failure = {.Kind = Failure::NotSaved, .Where = "current directory", .What = saved.Error.What};
  if (saved.FailedRequest) {
    const std::size_t failed = *saved.FailedRequest;
    done.Failure =
        ImportProblem(source, firstLine[failed], "file", PrintableUtf8(files[failed].Name) + " " + saved.Error.What);
    done.Failure.Kind = Failure::NotSaved;
    if (!saved.KeptEarlier.empty()) {
      done.FailedFile = PrintableUtf8(files[failed].Name);
      done.KeptEarlier = PrintableUtf8(saved.KeptEarlier);
    }
  }
  done.Failure.Errno = saved.Error.Errno;
  return done;
}

// Needs at least one row in each file, since front() of an empty list is undefined.
std::vector<long> FirstLines(const CheckedRows& checked, std::span<const ImportedFile> files) {
  std::vector<long> firstLine;  // of each file, for what is told of it
  firstLine.reserve(files.size());
  for (const ImportedFile& file : files) firstLine.push_back(checked.Rows[file.Rows.front()].Line);
  return firstLine;
}

}  // namespace

ImportedFiles SaveImportedFiles(std::string_view source, CheckedRows& checked, std::span<const ImportedFile> files,
                                const ImportTargets& targets, SaveMode mode, const volatile std::sig_atomic_t* stop) {
  // Read before the rows are given up below; Outcome has no other source for the line numbers.
  const std::vector<long> firstLine = FirstLines(checked, files);
  const std::vector<SaveRequest> requests = Requests(checked, files, targets, mode);
  // The rows are in the requests now; a large import would otherwise hold
  // every record twice while its files are written.
  std::vector<ImportedRow>().swap(checked.Rows);
  return Outcome(source, files, firstLine, SaveCompanyFiles(".", requests, stop));
}

ImportedFiles CheckImportedFiles(std::string_view source, CheckedRows& checked, std::span<const ImportedFile> files,
                                 const ImportTargets& targets, SaveMode mode) {
  const std::vector<long> firstLine = FirstLines(checked, files);
  // The records are copied into the requests and checked.Rows is left alone, so the caller can
  // still show the rows after a check.
  const std::vector<SaveRequest> requests = Requests(checked, files, targets, mode);
  return Outcome(source, files, firstLine, CheckCompanyFiles(".", requests));
}
