#pragma once
// One key press as the console hands it on: a character code, or 0 and the
// scan code of an extended key. Both backends produce these.

#include <cstdint>

namespace Scan {
constexpr std::uint8_t F1 = 59;  // F1..F10 are 59..68
constexpr std::uint8_t F7 = 65;
constexpr std::uint8_t F10 = 68;
constexpr std::uint8_t Home = 71;
constexpr std::uint8_t Up = 72;
constexpr std::uint8_t PgUp = 73;
constexpr std::uint8_t Left = 75;
constexpr std::uint8_t Right = 77;
constexpr std::uint8_t End = 79;
constexpr std::uint8_t Down = 80;
constexpr std::uint8_t PgDn = 81;
constexpr std::uint8_t Ins = 82;
constexpr std::uint8_t Del = 83;
constexpr std::uint8_t CtrlDel = 147;
}  // namespace Scan

struct KeyPress {
  std::uint8_t Code = 0;  // 0 for an extended key
  std::uint8_t Scan = 0;  // the extended key's scan code, else 0
  bool Break = false;     // Ctrl-Break: the program ends at the key wait

  constexpr KeyPress() = default;
  constexpr KeyPress(int code) : Code(static_cast<std::uint8_t>(code)) {}  // NOLINT: 'a', 13
  static constexpr KeyPress Ext(std::uint8_t scan) {
    KeyPress k;
    k.Scan = scan;
    return k;
  }
  static constexpr KeyPress CtrlBreak() {
    KeyPress k;
    k.Break = true;
    return k;
  }
  friend constexpr bool operator==(const KeyPress&, const KeyPress&) = default;
};

constexpr KeyPress Ext(std::uint8_t scan) { return KeyPress::Ext(scan); }

namespace Key {
constexpr KeyPress Backspace{8};
constexpr KeyPress Enter{13};
constexpr KeyPress Esc{27};
constexpr KeyPress F7 = Ext(Scan::F7);
constexpr KeyPress Home = Ext(Scan::Home);
constexpr KeyPress Up = Ext(Scan::Up);
constexpr KeyPress PgUp = Ext(Scan::PgUp);
constexpr KeyPress Left = Ext(Scan::Left);
constexpr KeyPress Right = Ext(Scan::Right);
constexpr KeyPress End = Ext(Scan::End);
constexpr KeyPress Down = Ext(Scan::Down);
constexpr KeyPress PgDn = Ext(Scan::PgDn);
constexpr KeyPress Ins = Ext(Scan::Ins);
constexpr KeyPress Del = Ext(Scan::Del);
constexpr KeyPress CtrlDel = Ext(Scan::CtrlDel);
constexpr KeyPress CtrlBreak = KeyPress::CtrlBreak();
}  // namespace Key
