#pragma once
// What every reader of records ends in: the rows it checked and every
// problem it found, each named where it lies, with what a problem quotes of
// an input. The rows' files and their save are import_batch's.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "record/company_record.h"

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
  long Line = 0;  // where the row begins in the input, from 1; 0 for no line of it
  // The fields the row gives a value for: --add keeps the stored value of
  // every other field of a period the row corrects.
  RecordFields Given = AllFields();
  // The date as the input writes it, where the record holds it otherwise
  // (1990-01-01 as 1/1/90); empty where they are the same.
  std::string DateWritten{};
};

struct CheckedRows {
  // Every row whose file cell names a file, the others' problems told; the
  // rows are whole only when there is no problem at all.
  std::vector<ImportedRow> Rows;
  // The first MaxProblemsListed problems, each printable as it stands;
  // ProblemCount counts them all.
  std::vector<Problem> Problems;
  std::size_t ProblemCount = 0;
  bool Ok() const { return ProblemCount == 0; }
  void Add(Problem problem);
};

// A problem of the input source, BadData: where it is "SOURCE:LINE", or
// "SOURCE" when line is 0; what it is "column: what", or what alone when
// column is empty, the column made printable and cut short.
Problem ImportProblem(std::string_view source, long line, std::string_view column, std::string_view what);

// The first MaxQuotedCharacters characters of text, printable, and "..."
// when there is more.
std::string Cut(std::string_view text);
// How a cell appears in a problem: quoted, printable, cut when long.
std::string Shown(std::string_view text);
