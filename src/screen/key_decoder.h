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

// Feed it what the terminal delivers, in order, and take the keys it yields.
// An escape sequence is either a key we know or dropped whole; what is still
// pending when input pauses for QuietMs is settled then (a lone Esc is Esc).
class KeyDecoder {
 public:
  static constexpr int QuietMs = 25;

  void FeedByte(std::uint8_t byte);
  // A key the terminal library matched whole; nullopt for one we ignore.
  void FeedKey(std::optional<KeyPress> key);
  // No input has come for quietMs since the last byte or key.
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

  State state_ = State::Ground;
  std::string params_;      // the parameter bytes of the sequence, if few enough to know it
  bool unknown_ = false;    // intermediates or too many parameters: no key of ours
  int utf8Left_ = 0;        // continuation bytes still to skip
  std::deque<KeyPress> out_;
};
