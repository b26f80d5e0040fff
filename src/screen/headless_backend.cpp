/*
 * Plays the screen and keyboard from memory: it keeps what was presented and takes keys from a
 * script.
 */
#include "screen/headless_backend.h"

#include <cstdlib>

void HeadlessBackend::Present(const Grid& grid, CursorView cursor) {
  ++Presents;
  Presented = grid;
  PresentedCursor = cursor;
}

KeyPress HeadlessBackend::ReadKey() {
  while (!Keys.empty() && Keys.front() == Quiet) Keys.pop_front();
  if (Keys.empty()) throw OutOfScriptedKeys();
  const KeyPress key = Keys.front();
  Keys.pop_front();
  return key;
}

void HeadlessBackend::PauseMs(int ms) {
  Pauses.push_back(ms);
  PresentedAtPause = Presented;
}

bool HeadlessBackend::WaitForKey(int ms) {
  PresentedAtPause = Presented;
  if (!Keys.empty() && Keys.front() != Quiet) return true;
  // Each wait uses up one Quiet: with Quiet, Quiet, Enter scripted, two waits find nothing and the
  // third returns true, leaving Enter to be read.
  if (!Keys.empty()) Keys.pop_front();
  Pauses.push_back(ms);
  return false;
}

// Tests see the exit code through a death test.
void HeadlessBackend::Exit(int code) { std::exit(code); }
