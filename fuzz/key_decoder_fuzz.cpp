// Our part of key decoding on arbitrary byte streams with pauses between
// them: a model of where escape sequences begin and end says what each byte
// may give; no byte of a sequence ever comes out as a character, control
// codes always get through, and a pause long enough settles everything.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz_check.h"
#include "screen/key_decoder.h"
#include "screen/keys.h"

namespace {

constexpr std::uint8_t Esc = 0x1B;
constexpr std::uint8_t Del = 0x7F;

// What a byte is, seen from the outside.
enum class Role {
  Text,     // a character typed: comes out as itself
  Control,  // a control code: comes out as one key that is no character
  Final,    // ends a sequence: one known key or nothing, never a character
  Silent,   // inside a sequence or a character we drop: gives nothing
};

// Where the input stands: the ECMA-48 sequence forms a terminal sends, and
// UTF-8 characters, whose continuation bytes may look like 8-bit introducers.
enum class Where { Ground, Utf8, Escape, EscapeIntermediate, Csi, Ss3, LinuxKey, String };

struct Model {
  Where At = Where::Ground;
  int Utf8Left = 0;
  bool CsiBody = false;  // a parameter or intermediate byte came after the introducer

  Role Feed(std::uint8_t b) {
    if (At == Where::Utf8) {
      if (b >= 0x80 && b <= 0xBF) {
        if (--Utf8Left == 0) At = Where::Ground;
        return Role::Silent;
      }
      At = Where::Ground;  // a broken character; b stands for itself
    }
    if (b == Esc) return Enter(Where::Escape);
    if (b < 0x20) {
      const bool endsString = At == Where::String && b == 0x07;
      At = Where::Ground;
      return endsString ? Role::Silent : Role::Control;
    }
    if (b == Del) {
      if (At == Where::Ground) return Role::Control;
      if (At == Where::Escape) At = Where::Ground;  // Alt and Backspace, dropped
      return Role::Silent;
    }
    if (b >= 0x80) {
      if (At == Where::String) {
        if (b == 0x9C) At = Where::Ground;
        return Role::Silent;
      }
      At = Where::Ground;  // a sequence broken off, or none going
      if (b == 0x9B) return Enter(Where::Csi);
      if (b == 0x8F) return Enter(Where::Ss3);
      if (b == 0x90 || b == 0x98 || b == 0x9D || b == 0x9E || b == 0x9F) return Enter(Where::String);
      if (b >= 0xC2 && b <= 0xF4) {
        Utf8Left = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        At = Where::Utf8;
      }
      return Role::Silent;
    }
    switch (At) {
      case Where::Ground:
        return Role::Text;
      case Where::Escape:
        if (b == '[') return Enter(Where::Csi);
        if (b == 'O') return Enter(Where::Ss3);
        if (b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_') return Enter(Where::String);
        At = b < 0x30 ? Where::EscapeIntermediate : Where::Ground;
        return Role::Silent;
      case Where::EscapeIntermediate:
        if (b >= 0x30) At = Where::Ground;
        return Role::Silent;
      case Where::Csi:
      case Where::Ss3:
        if (b < 0x40) {
          CsiBody = true;
          return Role::Silent;
        }
        if (At == Where::Csi && b == '[' && !CsiBody) return Enter(Where::LinuxKey);
        At = Where::Ground;
        return Role::Final;
      case Where::LinuxKey:
        At = Where::Ground;
        return Role::Final;
      case Where::String:
      case Where::Utf8:  // settled at the top
        break;
    }
    return Role::Silent;
  }

  Role Enter(Where where) {
    At = where;
    CsiBody = false;
    return Role::Silent;
  }
};

bool IsBoundKey(const KeyPress& key) {
  const auto bindings = KeyBindings();
  return std::any_of(bindings.begin(), bindings.end(), [&](const KeyBinding& b) { return b.Key == key; });
}

// Whatever one step gave, which is never more than one key.
std::optional<KeyPress> TakeOne(KeyDecoder& decoder) {
  const std::optional<KeyPress> key = decoder.Take();
  Require(!decoder.Take(), "at most one key for a byte, a pause or a matched key");
  return key;
}

void CheckByte(KeyDecoder& decoder, Model& model, std::uint8_t b) {
  const Role role = model.Feed(b);
  decoder.FeedByte(b);
  const std::optional<KeyPress> key = TakeOne(decoder);
  switch (role) {
    case Role::Text:
      Require(key == KeyPress(b), "a typed character comes out as itself");
      break;
    case Role::Control:
      if (b == 0) {
        Require(!key, "NUL gives nothing");
      } else {
        Require(key && key->Scan == 0 && (key->Code < 0x20 || key->Break), "a control code gets through as one key");
        if (b == 3) Require(key->Break, "Ctrl-C is Ctrl-Break, inside a sequence too");
      }
      break;
    case Role::Final:
      Require(!key || IsBoundKey(*key), "a sequence gives one of the keys we know or nothing");
      break;
    case Role::Silent:
      Require(!key, "a byte inside a sequence or a dropped character gives nothing");
      break;
  }
  Require(decoder.Pending() == (model.At != Where::Ground), "pending exactly while a sequence or character is open");
}

void CheckQuiet(KeyDecoder& decoder, Model& model, int ms) {
  const bool loneEsc = model.At == Where::Escape;
  const bool wasPending = decoder.Pending();
  decoder.Quiet(ms);
  const std::optional<KeyPress> key = TakeOne(decoder);
  if (ms < KeyDecoder::QuietMs) {
    Require(!key && decoder.Pending() == wasPending, "a short pause changes nothing");
    return;
  }
  Require(!decoder.Pending(), "a long enough pause leaves nothing pending");
  Require(key == (loneEsc ? std::optional(Key::Esc) : std::nullopt),
          "a pause gives Esc after a lone Esc and nothing else");
  model.At = Where::Ground;
}

void CheckKey(KeyDecoder& decoder, Model& model, std::optional<KeyPress> key) {
  decoder.FeedKey(key);
  Require(TakeOne(decoder) == key, "a matched key comes out as it is");
  Require(!decoder.Pending(), "a matched key ends what was pending");
  model.At = Where::Ground;
}

// 0xFE marks an event: 0xFE 0xFE is the byte 0xFE itself, 0xFE and t below
// 0x80 a pause of t ms, 0xFE and a higher byte a key the terminal library
// matched (a binding by index, or one it does not know).
constexpr std::uint8_t Mark = 0xFE;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeyDecoder decoder;
  Model model;
  const auto bindings = KeyBindings();
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != Mark) {
      CheckByte(decoder, model, data[i]);
      continue;
    }
    if (++i == size) break;
    const std::uint8_t event = data[i];
    if (event == Mark) {
      CheckByte(decoder, model, Mark);
    } else if (event < 0x80) {
      CheckQuiet(decoder, model, event);
    } else {
      const std::size_t index = event - 0x80;
      CheckKey(decoder, model, index < bindings.size() ? std::optional(bindings[index].Key) : std::nullopt);
    }
  }
  CheckQuiet(decoder, model, KeyDecoder::QuietMs);
  return 0;
}
