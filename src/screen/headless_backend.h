#pragma once
// The backend of the unit tests: keys come from a script, pauses only record
// how long they were asked for, and the grid stays readable. A key wait with
// no scripted key left throws at once, so a test can never hang.

#include <deque>
#include <stdexcept>
#include <vector>

#include "screen/backend.h"

struct OutOfScriptedKeys : std::runtime_error {
  OutOfScriptedKeys() : std::runtime_error("a key was awaited but no scripted key is left") {}
};

class HeadlessBackend : public Backend {
 public:
  // A scripted stretch of time without a key: a wait for a key that meets it
  // passes whole and finds none; a read of a key waits through it.
  static constexpr KeyPress Quiet = KeyPress::Ext(0);

  int ColourCount = 16;
  SystemDate Date{2026, 12, 22, 2};
  std::deque<KeyPress> Keys;
  std::vector<int> Pauses;        // milliseconds, one entry per PauseMs or WaitForKey that found no key
  std::vector<int> ExplodeSteps;  // passes, one entry per growth step
  int Presents = 0;
  Grid Presented;         // the grid as last presented
  Grid PresentedAtPause;  // the grid as it stood at the last pause or wait for a key
  CursorView PresentedCursor;

  int Colours() const override { return ColourCount; }
  void Present(const Grid& grid, CursorView cursor) override;
  KeyPress ReadKey() override;
  bool KeyWaiting() override { return !Keys.empty() && Keys.front() != Quiet; }
  void PauseMs(int ms) override;
  // A scripted key is there at once; without one the whole wait passes.
  bool WaitForKey(int ms) override;
  void ExplodeStep(int passes) override { ExplodeSteps.push_back(passes); }
  SystemDate Today() override { return Date; }
  void Restore() override {}
  [[noreturn]] void Exit(int code) override;
};
