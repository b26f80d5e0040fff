#pragma once
// The characters of code page 437, which the cells and the record texts hold,
// as Unicode, and UTF-8 text back to them. Pure: no state, no screen.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

char32_t Cp437ToUnicode(std::uint8_t code);
// The same character as UTF-8 bytes.
std::string Cp437ToUtf8(std::uint8_t code);
// Every byte of text as the UTF-8 of the glyph the screen shows for it, so the
// result is valid UTF-8 without a single control character.
std::string Cp437TextToUtf8(std::string_view text);

// The character of strict UTF-8 (no overlong form, no surrogate, nothing past
// U+10FFFF) that starts at pos, moving pos past it; nullopt for an invalid
// byte, moving pos past that one byte only.
std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& pos);

// The characters of utf8, an invalid byte counting as one: the terminal
// columns it takes where each glyph is one cell.
std::size_t Utf8Length(std::string_view utf8);

// The code whose glyph is c: a blank is 32, never 0. Nothing for a character
// the code page lacks, and nothing for a control character (C0, DEL, C1),
// which no code shows as itself.
std::optional<std::uint8_t> UnicodeToCp437(char32_t c);
// utf8 as the codes of its characters; nothing when any character is invalid
// or lacking in the code page.
std::optional<std::string> Utf8ToCp437(std::string_view utf8);
// For showing bytes that should be UTF-8, such as a file name: one code per
// character, '?' for an invalid byte or a character the code page lacks.
// Bytes below 128 stay as they are.
std::string Utf8ToCp437Lossy(std::string_view bytes);

// bytes for writing where a terminal may read them: valid UTF-8 is kept, and
// each control character (C0, DEL, C1), format character (bidi overrides,
// zero-width characters, the soft hyphen) and invalid byte becomes '?'.
std::string PrintableUtf8(std::string_view bytes);

// The terminal columns text as PrintableUtf8 gives it takes: a combining mark
// none, a wide or fullwidth character (CJK, most emoji) two, any other
// character or invalid byte one. The same whatever the process's locale.
std::size_t DisplayWidth(std::string_view utf8);
// utf8 whole when it fits columns; else as much of it as fits with mark
// after it, which may leave a column short of a wide character.
std::string CutToWidth(std::string_view utf8, std::size_t columns, std::string_view mark);
