#pragma once
// The result of an operation that can fail in a way the user is told about.
// The module that fails names the failure; the screen above decides what to show.

enum class Failure { None, NotFound, BadData, NotSaved };

template <typename T>
struct [[nodiscard]] Result {
  T Value{};
  Failure Error = Failure::None;
  bool Ok() const { return Error == Failure::None; }
};
