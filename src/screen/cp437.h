#pragma once
// The characters of code page 437, which the cells hold, as Unicode.

#include <cstdint>
#include <string>

char32_t Cp437ToUnicode(std::uint8_t code);
// The same character as UTF-8 bytes.
std::string Cp437ToUtf8(std::uint8_t code);
