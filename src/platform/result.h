#pragma once
// The one vocabulary of failures: the module that fails names the problem
// (its kind, where, what, and the system's reason), and the face above it
// decides what the user sees: a window on the screens, a line on stderr.

#include <string>

enum class Failure { None, NotFound, BadData, NotSaved, Refused, Interrupted };

struct Problem {
  Failure Kind = Failure::None;
  std::string Where{};  // "acme.csv:12", "ACME.KV", "--where column 9"; empty when the caller knows
  std::string What{};   // "68501 bytes: 500 whole periods and 1 byte more"; empty for the kind alone
  int Errno = 0;        // the system's reason, when there is one

  bool operator==(const Problem&) const = default;
};

template <typename T>
struct [[nodiscard]] Result {
  T Value{};
  Problem Error{};
  bool Ok() const { return Error.Kind == Failure::None; }
};

// The same for an operation that gives nothing back but its success.
struct [[nodiscard]] Status {
  Problem Error{};
  bool Ok() const { return Error.Kind == Failure::None; }
};
