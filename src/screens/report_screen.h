#pragma once
// The report screen: a company's identification and its 26 figures, drawn
// into the full-screen window, left with F7 only; for a company of several
// periods PgUp and PgDn step through them and T shows their trend.

#include <cstddef>
#include <cstdint>
#include <span>

#include "record/company_record.h"
#include "screen/keys.h"

// Draws the report of periods[shown] in the console window (the interior of
// a full-screen window) and returns once F7 has been pressed. periods are a
// company's periods, oldest first: with more than one, PgUp shows the one
// before and PgDn the one after (nothing at either end), T shows their trend
// until T or F7, and the window's bottom frame row says which of them is
// shown. The cursor is left hidden.
void ShowReport(std::span<const CompanyRecord> periods, std::size_t shown);
// The report of a company of one period.
void ShowReport(const CompanyRecord& company);

// Reads one key press whole: its character code, or for an extended key 0
// and its scan code.
KeyPress ReadKeyPress();
// Reads one key press: the scan code of an extended key, 0 for any other.
std::uint8_t ReadScanCode();
