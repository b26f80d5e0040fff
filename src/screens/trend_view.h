#pragma once
// The trend of a company: its 26 figures across its periods in the report's
// window, with each figure's change, compound annual growth and sparkline.

#include <cstddef>
#include <span>

#include "record/company_record.h"

// Draws the trend of periods (two or more, oldest first) in the console
// window, the interior of the report's full-screen window, with as many
// periods as fit, at least four: the latest, or from periods[from] on when
// that is older. PgUp and PgDn shift the periods shown by one, Up and Down
// the figures; T or F7 returns, leaving the window to the report to redraw.
void ShowTrend(std::span<const CompanyRecord> periods, std::size_t from);
