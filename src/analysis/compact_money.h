#pragma once
// Money and counts that are stored whole, in the short form a person reads
// at a glance: 3.63B, -1.29B, 922.81M. Pure; which figures take it is the
// figures table's (FigureKind).

#include <string>

// Two decimals of the smallest of ones, thousands (K), millions (M),
// billions (B) and trillions (T) in which the value, rounded, stays below
// 1000 (trillions beyond), halves away from zero; never a negative zero.
std::string CompactMoney(double value);
