#pragma once
// The --explain writer: where every figure of every fiscal year came from,
// for a person to check against the filings.

#include <ostream>
#include <span>

#include "imports/fiscal_years.h"

// A row per year and figure with its value and the form, filing date,
// accession number and tag of its fact; below a sum, a row for each of its
// facts. Every text is printable.
void ExplainYears(std::ostream& out, std::span<const FiscalYear> years);
