/*
 * Evaluates formulas over a company record. Value reads each operand, a stored field directly or a
 * derived one by evaluating its formula under the same rule, and hands them to Apply, which runs
 * the zero tests before the arithmetic.
 */
#include "analysis/ratios.h"

#include <cassert>
#include <cmath>

std::optional<double> PercentChange(std::optional<double> before, std::optional<double> last) {
  if (!before || !last || *before == 0) return std::nullopt;
  // From -4 to -3 this is 1 / 4 * 100 = 25, a rise.
  return (*last - *before) / std::fabs(*before) * 100;
}

std::size_t Formula::Arity() const {
  // Counting stops at the first operand without a source, so used operands must come first,
  // without gaps.
  std::size_t arity = 0;
  while (arity < Operands.size() && (Operands[arity].Stored != nullptr || Operands[arity].Derived != nullptr)) ++arity;
  return arity;
}

std::optional<double> Formula::Apply(Rule rule, std::span<const std::optional<double>> operands) const {
  assert(operands.size() == Arity());
  OperandValues values{};
  for (std::size_t i = 0; i < operands.size(); ++i) {
    // A missing operand outranks a zero one, even under Rule::Report.
    if (!operands[i]) return std::nullopt;
    values[i] = *operands[i];
  }
  // Only an exact zero counts, and the test comes before any arithmetic, so
  // neither rule ever divides by zero.
  for (std::size_t i = 0; i < operands.size(); ++i) {
    if (values[i] != 0) continue;
    if (rule == Rule::Report && Operands[i].Role != OperandRole::Kept) return 0.0;
    if (rule == Rule::Export && Operands[i].Role == OperandRole::Divisor) return std::nullopt;
  }
  return Arithmetic(values);
}

namespace {

// Under Rule::Report a derived 0 can zero the outer formula too. A formula must not reach itself
// through Derived, or this recursion would not end.
std::optional<double> OperandValue(const FormulaOperand& operand, const CompanyRecord& record, Rule rule) {
  return operand.Stored != nullptr ? record.*operand.Stored : operand.Derived->Value(record, rule);
}

}  // namespace

std::optional<double> Formula::Value(const CompanyRecord& record, Rule rule) const {
  // Nothing derived is kept: a per-share figure is computed again for each
  // figure built on it.
  std::array<std::optional<double>, MaxOperands> values;
  const std::size_t arity = Arity();
  for (std::size_t i = 0; i < arity; ++i) values[i] = OperandValue(Operands[i], record, rule);
  return Apply(rule, std::span(values).first(arity));
}

std::optional<double> Formula::DivisorValue(const CompanyRecord& record, Rule rule) const {
  // The first divisor in operand order is the one returned.
  for (std::size_t i = 0; i < Arity(); ++i)
    if (Operands[i].Role == OperandRole::Divisor) return OperandValue(Operands[i], record, rule);
  return std::nullopt;
}
