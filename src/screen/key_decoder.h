#pragma once
// Our share of keyboard decoding, with no terminal and no clock: which terminfo
// key capabilities become which keys, and the bytes the terminal library could
// not match, from single characters to whole escape sequences to be dropped.

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>

#include "screen/keys.h"

// A terminfo key capability and the key it gives. Keys whose capability is
// not listed are read whole and ignored.
struct KeyBinding {
  const char* Capability;
  KeyPress Key;
};
std::span<const KeyBinding> KeyBindings();

// How long input must pause before a lone Esc is Esc: escDelay (the value of
// ESCDELAY, in milliseconds, as the terminal library reads it) when it is a
// whole number of at most a minute, else KeyDecoder::QuietMs.
int EscapeWaitMs(const char* escDelay);

// Feed it what the terminal delivers, in order, and take the keys it yields.
// An escape sequence is either a key we know or dropped whole; what is still
// pending when input pauses for the wait is settled then (a lone Esc is Esc).
class KeyDecoder {
 public:
  // The wait unless ESCDELAY says otherwise: a local terminal delivers every
  // byte of an arrow key's sequence well within it.
  static constexpr int QuietMs = 25;

  explicit KeyDecoder(int waitMs = QuietMs) : waitMs_(waitMs) {}
  int WaitMs() const { return waitMs_; }

  void FeedByte(std::uint8_t byte);
  // A key the terminal library matched whole; nullopt for one we ignore.
  void FeedKey(std::optional<KeyPress> key);
  // No input has come for quietMs since the last byte or key; settles what is
  // pending once that is the wait or longer.
  void Quiet(int quietMs);

  // Something begun waits for more input or for quiet.
  bool Pending() const { return state_ != State::Ground; }
  std::optional<KeyPress> Take();

 private:
  enum class State { Ground, Escape, EscapeIntermediate, Csi, Ss3, LinuxFunction, String, Utf8 };

  void Ground(std::uint8_t byte);
  void Sequence(std::uint8_t byte);
  void BeginSequence(State state);
  void Finish(std::uint8_t final);

  int waitMs_;
  State state_ = State::Ground;
  std::string params_;    // the parameter bytes of the sequence, if few enough to know it
  bool unknown_ = false;  // intermediates or too many parameters: no key of ours
  int utf8Left_ = 0;      // continuation bytes still to skip
  std::deque<KeyPress> out_;
};
