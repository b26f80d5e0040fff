#include "platform/cp437.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <optional>
#include <set>
#include <string>

TEST(Cp437Test, MapsFramesShadesAndLettersToTheirGlyphs) {
  struct Case {
    std::uint8_t code;
    char32_t unicode;
    const char* utf8;
  };
  const Case cases[] = {
      {0, U' ', " "},   {' ', U' ', " "}, {'A', U'A', "A"},
      {'~', U'~', "~"}, {1, U'☺', "☺"},   {31, U'▼', "▼"},
      {127, U'⌂', "⌂"}, {128, U'Ç', "Ç"}, {130, U'é', "é"},
      {155, U'¢', "¢"}, {158, U'₧', "₧"}, {176, U'░', "░"},
      {177, U'▒', "▒"}, {178, U'▓', "▓"}, {179, U'│', "│"},
      {196, U'─', "─"}, {218, U'┌', "┌"}, {191, U'┐', "┐"},
      {192, U'└', "└"}, {217, U'┘', "┘"}, {186, U'║', "║"},
      {205, U'═', "═"}, {201, U'╔', "╔"}, {187, U'╗', "╗"},
      {200, U'╚', "╚"}, {188, U'╝', "╝"}, {197, U'┼', "┼"},
      {206, U'╬', "╬"}, {181, U'╡', "╡"}, {216, U'╪', "╪"},
      {219, U'█', "█"}, {223, U'▀', "▀"}, {224, U'α', "α"},
      {225, U'ß', "ß"}, {230, U'µ', "µ"}, {248, U'°', "°"},
      {250, U'·', "·"}, {254, U'■', "■"}, {255, U'\u00A0', "\xC2\xA0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    EXPECT_EQ(Cp437ToUnicode(c.code), c.unicode);
    EXPECT_EQ(Cp437ToUtf8(c.code), c.utf8);
  }
}

// A dropped or doubled entry shifts every glyph after it; this catches that
// anywhere in the table, not only at the rows checked above.
TEST(Cp437Test, EveryCodeIsADistinctPrintableCharacter) {
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) {
    SCOPED_TRACE(code);
    const char32_t c = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_GE(c, U' ');
    EXPECT_FALSE(c >= 0x7F && c < 0xA0) << "a control code, not a glyph";
    EXPECT_TRUE(seen.insert(c).second) << "shown twice";
    if (code >= ' ' && code < 127) {
      EXPECT_EQ(c, static_cast<char32_t>(code));
    }
  }
}

TEST(Cp437Test, EveryGlyphReadsBackAsItsCode) {
  for (int code = 1; code < 256; ++code) {
    SCOPED_TRACE(code);
    const auto byte = static_cast<std::uint8_t>(code);
    EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(byte)), std::string(1, static_cast<char>(byte)));
  }
  std::string all;
  for (int code = 1; code < 256; ++code) all += static_cast<char>(code);
  EXPECT_EQ(Utf8ToCp437(Cp437TextToUtf8(all)), all);
  EXPECT_EQ(Cp437TextToUtf8(std::string("\0\x1B"
                                        "A\x82",
                                        4)),
            " ←Aé");
}

// Each row: bytes, then what strict decoding, the lossy listing and the
// printable form make of them (nullopt: refused).
TEST(Cp437Test, Utf8IsReadStrictly) {
  struct Case {
    std::string bytes;
    std::optional<std::string> strict;
    std::string lossy;
    std::string printable;
  };
  const Case cases[] = {
      {"ACME", "ACME", "ACME", "ACME"},
      {"café", "caf\x82", "caf\x82", "café"},
      {"═░", "\xCD\xB0", "\xCD\xB0", "═░"},
      {"\xC2\xA0", "\xFF", "\xFF", "\xC2\xA0"},
      {"日本", std::nullopt, "??", "日本"},          // not in the code page
      {"😀", std::nullopt, "?", "😀"},                 // four bytes, one character
      {"\x1B[2J", std::nullopt, "\x1B[2J", "?[2J"},  // a control character
      {"a\x7F"
       "b",
       std::nullopt,
       "a\x7F"
       "b",
       "a?b"},
      {"\xC2\x9B", std::nullopt, "?", "?"},                // C1 control
      {"caf\xE9", std::nullopt, "caf?", "caf?"},           // Latin-1, not UTF-8
      {"\xC0\xAF", std::nullopt, "??", "??"},              // overlong '/'
      {"\xE0\x80\xAF", std::nullopt, "???", "???"},        // overlong, three bytes
      {"\xED\xA0\x80", std::nullopt, "???", "???"},        // a surrogate
      {"\xF4\x90\x80\x80", std::nullopt, "????", "????"},  // past U+10FFFF
      {"\xE2\x94", std::nullopt, "??", "??"},              // cut short at the end
      {"\xE2(x", std::nullopt, "?(x", "?(x"},              // cut short before ASCII
      // Format characters: invisible, they turn what follows around or hide in it.
      {"ACME\u202Evk.txt", std::nullopt, "ACME?vk.txt", "ACME?vk.txt"},  // right-to-left override
      {"\u2066A\u2069", std::nullopt, "?A?", "?A?"},                     // bidi isolates
      {"A\u200BB\u2060C\uFEFF", std::nullopt, "A?B?C?", "A?B?C?"},       // zero-width characters
      {"AC\u00ADME", std::nullopt, "AC?ME", "AC?ME"},                    // soft hyphen
      {"\U000E0041", std::nullopt, "?", "?"},                            // a tag character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(Utf8ToCp437(c.bytes), c.strict);
    EXPECT_EQ(Utf8ToCp437Lossy(c.bytes), c.lossy);
    EXPECT_EQ(PrintableUtf8(c.bytes), c.printable);
  }
}

// Columns as a UTF-8 terminal shows them, the same in the C locale the
// command line runs in as in a UTF-8 one.
TEST(Cp437Test, DisplayWidthCountsTerminalColumnsInAnyLocale) {
  struct Case {
    const char* text;
    std::size_t width;
    const char* cutToFive;  // CutToWidth(text, 5, "…")
  };
  const Case cases[] = {
      {"ACME", 4, "ACME"},       {"ACME.KV", 7, "ACME…"},
      {"café", 4, "café"},       {"Cafe\u0301s.KV", 8, "Cafe\u0301…"},  // the combining accent stays with its e
      {"日本語.KV", 9, "日本…"}, {"A日本語", 7, "A日…"},                // 本 would not fit: a column short
      {"😀😀", 4, "😀😀"},           {"caf\xE9", 4, "caf\xE9"},             // an invalid byte is shown as one '?'
  };
  for (const char* locale : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    const std::string previous = setlocale(LC_CTYPE, nullptr);
    if (setlocale(LC_CTYPE, locale) == nullptr) continue;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      EXPECT_EQ(DisplayWidth(c.text), c.width);
      EXPECT_EQ(CutToWidth(c.text, 5, "…"), c.cutToFive);
    }
    setlocale(LC_CTYPE, previous.c_str());
  }
}
