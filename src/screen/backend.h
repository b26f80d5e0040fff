#pragma once
// What the console needs of the device it is shown on. The terminal backend
// drives a real terminal through ncursesw; the headless backend serves tests.

#include "screen/grid.h"
#include "screen/keys.h"

struct SystemDate {
  int Year = 0;     // full year, 1989 or 2026
  int Month = 0;    // 1-12
  int Day = 0;      // 1-31
  int Weekday = 0;  // 0 = Sunday
};

// Where the cursor is (0-based screen cell) and whether it shows.
struct CursorView {
  int X = 0;
  int Y = 0;
  bool Visible = true;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Colours the device can show: 0 for none (monochrome), 8, 16, 256 ...
  virtual int Colours() const = 0;

  // Makes the device show this grid and cursor. Called just before every wait,
  // never in between, so only the last state of the grid is ever sent.
  virtual void Present(const Grid& grid, CursorView cursor) = 0;

  // Blocks until a key press arrives; never spins.
  virtual KeyPress ReadKey() = 0;
  // True when a key press can be read without waiting.
  virtual bool KeyWaiting() = 0;

  // Waits ms milliseconds; keys typed meanwhile stay queued.
  virtual void PauseMs(int ms) = 0;
  // Waits until a key press can be read or ms milliseconds have passed, and
  // says whether one can; the key stays queued for the next read.
  virtual bool WaitForKey(int ms) = 0;
  // Waits between two growth steps of an exploding window (passes of the delay loop).
  virtual void ExplodeStep(int passes) = 0;

  virtual SystemDate Today() = 0;

  // Puts the device back as the program found it (idempotent), so that what
  // follows on standard error stays visible.
  virtual void Restore() = 0;
  // Restore, then end the process with this exit code.
  [[noreturn]] virtual void Exit(int code) = 0;
};
