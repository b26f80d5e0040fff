/*
 * Keeps the problems found in an input, listing the first of them while counting them all, and
 * cuts what they quote of it to a short printable text.
 */
#include "imports/checked_rows.h"

#include <utility>

#include "platform/cp437.h"

void CheckedRows::Add(Problem problem) {
  if (Problems.size() < MaxProblemsListed) Problems.push_back(std::move(problem));
  ++ProblemCount;
}

Problem ImportProblem(std::string_view source, long line, std::string_view column, std::string_view what) {
  Problem problem{.Kind = Failure::BadData, .Where = std::string(source)};
  if (line > 0) (problem.Where += ':') += std::to_string(line);
  if (!column.empty()) problem.What = Cut(column) + ": ";
  problem.What += what;
  return problem;
}

std::string Cut(std::string_view text) {
  // NextUtf8 moves end on by a whole character, so 41 ASCII letters give 40 and "...", while
  // exactly 40 come back unmarked.
  std::size_t end = 0;
  for (std::size_t n = 0; n < MaxQuotedCharacters && end < text.size(); ++n) (void)NextUtf8(text, end);
  return PrintableUtf8(text.substr(0, end)) + (end < text.size() ? "..." : "");
}

std::string Shown(std::string_view text) {
  std::string shown(1, '"');
  shown += Cut(text);
  return shown + '"';
}
