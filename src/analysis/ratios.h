#pragma once
// How a figure is computed from a company record: its operands, the ones the
// report tests for zero, the ones it divides by, and its arithmetic; and the
// two rules for a figure that cannot be computed. Pure; which figures there
// are is the figures table's (report_figures.h).

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "record/company_record.h"

// What a figure that cannot be computed comes out as.
enum class Rule {
  // The screen and the text report: 0 wherever an operand the formula tests
  // is exactly 0 (negative and tiny values pass), with no arithmetic done.
  Report,
  // CSV and JSON: no value only where the formula would divide by zero; a
  // zero numerator gives 0.
  Export,
};

// What a formula does with one of its operands before any arithmetic.
enum class OperandRole : unsigned char {
  Kept,     // used as it is, even when 0
  Tested,   // the report's rule gives 0 when it is 0
  Divisor,  // tested, and the formula divides by it
};

struct Formula;

// The change from before to last in percent of before's size, so that a loss
// that shrinks is a rise; none without both, or where before is 0.
std::optional<double> PercentChange(std::optional<double> before, std::optional<double> last);

// Where an operand comes from: a number the record stores, or another
// formula, which brings its own tests along (a figure built on earnings per
// share is 0 on the report wherever they are).
struct FormulaOperand {
  double CompanyRecord::*Stored = nullptr;
  const Formula* Derived = nullptr;
  OperandRole Role = OperandRole::Kept;
};

constexpr FormulaOperand In(double CompanyRecord::*stored, OperandRole role) { return {stored, nullptr, role}; }
constexpr FormulaOperand In(const Formula& derived, OperandRole role) { return {nullptr, &derived, role}; }

constexpr std::size_t MaxOperands = 3;
using OperandValues = std::array<double, MaxOperands>;

// One formula: its operands in order, and the arithmetic one step at a time
// in its documented order, the constant second; a regrouped formula would
// differ in the last bits.
struct Formula {
  std::array<FormulaOperand, MaxOperands> Operands{};  // the unused ones have no source
  double (*Arithmetic)(const OperandValues&) = nullptr;

  std::size_t Arity() const;
  // The formula under rule from its operands' values, Arity() of them in
  // order. One without a value (a figure it is built on that has none)
  // leaves the formula without one too.
  std::optional<double> Apply(Rule rule, std::span<const std::optional<double>> operands) const;
  // The same with each operand taken from record.
  std::optional<double> Value(const CompanyRecord& record, Rule rule) const;
  // The value of the operand the formula divides by, under rule; none for a
  // formula that divides by none.
  std::optional<double> DivisorValue(const CompanyRecord& record, Rule rule) const;
};
