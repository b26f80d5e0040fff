#pragma once
// The --explain writer: where every figure of every fiscal year came from,
// for a person to check against the filings.

#include <ostream>
#include <span>

#include "imports/fiscal_years.h"

// A row per period and figure with its value and the form, filing date,
// accession number and tag of its fact; below a figure of parts, a row for
// each part; below a sum, a row for each of its facts, and below a fact one
// for each split applied to it. The facts of a trailing year name their
// spans. Every text is printable.
void ExplainYears(std::ostream& out, std::span<const FiscalYear> years);
