#pragma once
// For the tests of the imports: problems as the lines the command line
// tells, so that a table of cases reads as what the user sees.

#include <string>

#include "imports/checked_rows.h"
#include "platform/result.h"

inline std::string Line(const Problem& problem) {
  return problem.Where.empty() ? problem.What : problem.Where + ": " + problem.What;
}

// Every listed problem, one a line.
inline std::string Lines(const CheckedRows& checked) {
  std::string all;
  for (const Problem& problem : checked.Problems) all += Line(problem) + "\n";
  return all;
}
