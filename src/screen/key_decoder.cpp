#include "screen/key_decoder.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

namespace {

constexpr std::uint8_t Esc = 0x1B;
constexpr std::uint8_t Del = 0x7F;
// Keys no screen uses keep the scan codes a PC keyboard gives them, so that
// they are read as one key and ignored like any other unused key.
constexpr std::uint8_t ScanF11 = 133;
constexpr std::uint8_t ScanF12 = 134;
constexpr std::uint8_t ScanBackTab = 15;

constexpr KeyPress F(int n) { return Ext(static_cast<std::uint8_t>(Scan::F1 + n - 1)); }

// The keypad's corner keys are Home, PgUp, End and PgDn when Num Lock is off.
constexpr std::array<KeyBinding, 30> Bindings = {{
    {"kcuu1", Key::Up},    {"kcud1", Key::Down},    {"kcub1", Key::Left},
    {"kcuf1", Key::Right}, {"khome", Key::Home},    {"kend", Key::End},
    {"kpp", Key::PgUp},    {"knp", Key::PgDn},      {"kich1", Key::Ins},
    {"kdch1", Key::Del},   {"kDC5", Key::CtrlDel},  {"ka1", Key::Home},
    {"ka3", Key::PgUp},    {"kc1", Key::End},       {"kc3", Key::PgDn},
    {"kent", Key::Enter},  {"kbs", Key::Backspace}, {"kcbt", Ext(ScanBackTab)},
    {"kf1", F(1)},         {"kf2", F(2)},           {"kf3", F(3)},
    {"kf4", F(4)},         {"kf5", F(5)},           {"kf6", F(6)},
    {"kf7", F(7)},         {"kf8", F(8)},           {"kf9", F(9)},
    {"kf10", F(10)},       {"kf11", Ext(ScanF11)},  {"kf12", Ext(ScanF12)},
}};

struct SequenceKey {
  std::string_view Params;
  char Final;
  KeyPress Key;
};

// The common xterm, VT220 and rxvt forms, for when the terminal's description
// lacks a key its terminal sends. ESC O and ESC [ share the cursor keys.
constexpr SequenceKey CsiKeys[] = {
    {"1", '~', Key::Home},      {"2", '~', Key::Ins},     {"3", '~', Key::Del},        {"4", '~', Key::End},
    {"5", '~', Key::PgUp},      {"6", '~', Key::PgDn},    {"7", '~', Key::Home},       {"8", '~', Key::End},
    {"11", '~', F(1)},          {"12", '~', F(2)},        {"13", '~', F(3)},           {"14", '~', F(4)},
    {"15", '~', F(5)},          {"17", '~', F(6)},        {"18", '~', F(7)},           {"19", '~', F(8)},
    {"20", '~', F(9)},          {"21", '~', F(10)},       {"23", '~', Ext(ScanF11)},   {"24", '~', Ext(ScanF12)},
    {"3;5", '~', Key::CtrlDel}, {"3", '^', Key::CtrlDel}, {"", 'Z', Ext(ScanBackTab)},
};
constexpr SequenceKey CursorKeys[] = {
    {"", 'A', Key::Up},   {"", 'B', Key::Down}, {"", 'C', Key::Right},
    {"", 'D', Key::Left}, {"", 'H', Key::Home}, {"", 'F', Key::End},
};
constexpr SequenceKey Ss3Keys[] = {
    {"", 'P', F(1)}, {"", 'Q', F(2)}, {"", 'R', F(3)}, {"", 'S', F(4)}, {"", 'M', Key::Enter},
};

template <std::size_t N>
std::optional<KeyPress> Find(const SequenceKey (&table)[N], std::string_view params, char final) {
  for (const SequenceKey& k : table)
    if (k.Final == final && k.Params == params) return k.Key;
  return std::nullopt;
}

// Enough for every parameter string we know; longer ones are someone else's.
constexpr std::size_t MaxParams = 8;

}  // namespace

std::span<const KeyBinding> KeyBindings() { return Bindings; }

int EscapeWaitMs(const char* escDelay) {
  // Longer than a minute is no wait for a key but a typing mistake.
  constexpr int Longest = 60000;
  if (escDelay == nullptr || *escDelay == '\0') return KeyDecoder::QuietMs;
  const char* end = escDelay + std::strlen(escDelay);
  int ms = 0;
  const auto [stop, error] = std::from_chars(escDelay, end, ms);
  if (error != std::errc() || stop != end || ms < 0 || ms > Longest) return KeyDecoder::QuietMs;
  return ms;
}

std::optional<KeyPress> KeyDecoder::Take() {
  if (out_.empty()) return std::nullopt;
  const KeyPress key = out_.front();
  out_.pop_front();
  return key;
}

void KeyDecoder::FeedByte(std::uint8_t byte) {
  if (state_ == State::Ground)
    Ground(byte);
  else
    Sequence(byte);
}

// A key matched whole ends whatever was pending: an Esc straight before it is
// its Alt prefix, and a broken sequence is dropped.
void KeyDecoder::FeedKey(std::optional<KeyPress> key) {
  state_ = State::Ground;
  if (key) out_.push_back(*key);
}

void KeyDecoder::Quiet(int quietMs) {
  if (state_ == State::Ground || quietMs < waitMs_) return;
  if (state_ == State::Escape) out_.push_back(Key::Esc);
  state_ = State::Ground;
}

void KeyDecoder::BeginSequence(State state) {
  state_ = state;
  params_.clear();
  unknown_ = false;
}

void KeyDecoder::Ground(std::uint8_t byte) {
  switch (byte) {
    case Esc:
      state_ = State::Escape;
      return;
    case 0:  // Ctrl-@ would read as an extended key with no scan code
      return;
    case 3:
      out_.push_back(Key::CtrlBreak);
      return;
    case '\r':
    case '\n':
      out_.push_back(Key::Enter);
      return;
    case 8:
    case Del:
      out_.push_back(Key::Backspace);
      return;
    default:
      break;
  }
  if (byte < 0x80) {
    out_.push_back(KeyPress(byte));
    return;
  }
  // The 8-bit forms of the sequence introducers; other bytes from 0x80 up are
  // dropped, a UTF-8 character whole, so that no program text ever sees them.
  if (byte == 0x9B) return BeginSequence(State::Csi);
  if (byte == 0x8F) return BeginSequence(State::Ss3);
  if (byte == 0x90 || byte == 0x98 || byte == 0x9D || byte == 0x9E || byte == 0x9F) {
    state_ = State::String;
    return;
  }
  if (byte >= 0xC2 && byte <= 0xF4) {
    utf8Left_ = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
    state_ = State::Utf8;
  }
}

void KeyDecoder::Sequence(std::uint8_t byte) {
  if (state_ == State::Utf8) {
    if (byte >= 0x80 && byte <= 0xBF) {
      if (--utf8Left_ == 0) state_ = State::Ground;
      return;
    }
    state_ = State::Ground;
    return Ground(byte);
  }
  if (byte == Esc) {  // starts a sequence of its own; the unfinished one is dropped
    state_ = State::Escape;
    return;
  }
  if (state_ == State::String) {
    // Strings end at BEL or ST; control codes in between are keys again, so
    // that Ctrl-C always gets through.
    if (byte == 0x07 || byte == 0x9C) {
      state_ = State::Ground;
    } else if (byte < 0x20) {
      state_ = State::Ground;
      Ground(byte);
    }
    return;
  }
  if (byte == Del) {
    if (state_ == State::Escape) state_ = State::Ground;  // Alt+Backspace
    return;                                               // DEL is no part of a sequence and is ignored inside one
  }
  if (byte < 0x20 || byte >= 0x80) {  // not a sequence byte: the sequence is broken off
    state_ = State::Ground;
    return Ground(byte);
  }
  switch (state_) {
    case State::Escape:
      if (byte == '[') return BeginSequence(State::Csi);
      if (byte == 'O') return BeginSequence(State::Ss3);
      if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
        state_ = State::String;
        return;
      }
      state_ = byte < 0x30 ? State::EscapeIntermediate : State::Ground;  // else Alt and a key: dropped
      return;
    case State::EscapeIntermediate:
      if (byte >= 0x30) state_ = State::Ground;
      return;
    case State::LinuxFunction:
      if (byte >= 'A' && byte <= 'E') out_.push_back(F(byte - 'A' + 1));
      state_ = State::Ground;
      return;
    default:  // Csi, Ss3
      break;
  }
  if (byte < 0x30) {
    unknown_ = true;  // an intermediate byte: none of our keys has one
  } else if (byte < 0x40) {
    if (params_.size() == MaxParams)
      unknown_ = true;
    else
      params_ += static_cast<char>(byte);
  } else {
    Finish(byte);
  }
}

void KeyDecoder::Finish(std::uint8_t final) {
  const bool csi = state_ == State::Csi;
  state_ = State::Ground;
  if (unknown_) return;
  const char f = static_cast<char>(final);
  if (csi && f == '[' && params_.empty()) {  // the Linux console's F1-F5: ESC [ [ A .. E
    state_ = State::LinuxFunction;
    return;
  }
  std::optional<KeyPress> key = csi ? Find(CsiKeys, params_, f) : Find(Ss3Keys, params_, f);
  if (!key) key = Find(CursorKeys, params_ == "1" ? std::string_view() : std::string_view(params_), f);
  if (key) out_.push_back(*key);
}
