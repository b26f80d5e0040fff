#pragma once
// Enter Data: a new company typed on two input screens, confirmed, stored
// as its data file and reported.

#include <array>

#include "platform/counted_string.h"

// The texts of the nineteen fields of both screens, in record order.
extern std::array<CountedString<25>, 19> InputTexts;

void EnterData();
