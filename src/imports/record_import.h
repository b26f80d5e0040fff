#pragma once
// Reading records back from CSV (a header row, then one row per period) or
// JSON (an array of objects), as --export writes them and as a spreadsheet
// saves them, and checking every row. Pure: bytes in, checked rows or every
// problem out; writing the data files is import_files'.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "record/company_record.h"

// What one input may hold. Beyond these the input is refused with a problem
// instead of costing ever more memory and time; each leaves ample room for
// what the program writes (an exported row takes about 300 bytes).
constexpr std::size_t MaxImportBytes = std::size_t(64) << 20;
constexpr std::size_t MaxImportRows = 100'000;
constexpr std::size_t MaxCellBytes = 4096;
// Problems told one by one; the rest are counted.
constexpr std::size_t MaxProblemsListed = 20;
// What a problem quotes of a cell or a name, at most.
constexpr std::size_t MaxQuotedCharacters = 40;

struct ImportedRow {
  // The data file's whole name: as the row gives it when it ends in ".kv" in
  // any case (WholeName), so that a file comes back under its own name;
  // otherwise the name upper-cased with ".KV" added, as a save names a new file.
  std::string Name;
  bool WholeName = false;
  CompanyRecord Record;
  long Line = 0;  // where the row begins in the input, from 1
};

struct CheckedRows {
  // Every row whose file cell names a file, the others' problems told; the
  // rows are whole only when there is no problem at all.
  std::vector<ImportedRow> Rows;
  // The first MaxProblemsListed problems, each "SOURCE:LINE: column: what",
  // printable as it stands; ProblemCount counts them all.
  std::vector<std::string> Problems;
  std::size_t ProblemCount = 0;
  bool Ok() const { return ProblemCount == 0; }
  void Add(std::string problem);
};

// "SOURCE:LINE: column: what", without the line when it is 0 and without
// the column when it is empty; the column made printable and cut short.
std::string ImportProblem(std::string_view source, long line, std::string_view column, std::string_view what);

// Fills buffer with the input's next bytes and returns how many; 0 at the
// end, nullopt when the input cannot be read.
using ByteSource = std::function<std::optional<std::size_t>(std::span<char> buffer)>;

// Reads the whole input, CSV or JSON by its first character, and checks each
// row: its columns, texts, numbers and file name. source names the input in
// the problems.
CheckedRows ReadImport(std::string_view source, const ByteSource& input);
CheckedRows ReadImport(std::string_view source, std::string_view content);

// The rows of one data file: its periods, in input order.
struct ImportedFile {
  std::string Name;
  std::vector<std::size_t> Rows;  // in CheckedRows::Rows
};

// The files of checked's rows, fileOfRow giving each row's, in the order of
// their first rows. Adds to checked a file of more rows than a data file
// holds periods and, where the rows are added by the save rule, a period
// given twice for one file: the later row would silently take the earlier
// one's place.
std::vector<ImportedFile> GroupRowsByFile(std::string_view source, std::span<const std::string> fileOfRow, bool adding,
                                          CheckedRows& checked);

// A cell of a number column as the input fields read it, rounded to a six-byte
// real; nullopt with why when it is not a plain decimal in range.
struct NumberCell {
  std::optional<double> Value{};
  std::string_view Problem{};
};
NumberCell ReadNumberCell(std::string_view text);
