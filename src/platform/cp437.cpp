#include "platform/cp437.h"

#include <locale.h>
#include <wchar.h>

#include <algorithm>
#include <array>

namespace {

// Code 0 shows as a blank, as it does on the console hardware.
constexpr std::array<char32_t, 256> Table = {
    // 0x00: the glyphs of the control codes
    U' ',
    U'☺',
    U'☻',
    U'♥',
    U'♦',
    U'♣',
    U'♠',
    U'•',
    U'◘',
    U'○',
    U'◙',
    U'♂',
    U'♀',
    U'♪',
    U'♫',
    U'☼',
    U'►',
    U'◄',
    U'↕',
    U'‼',
    U'¶',
    U'§',
    U'▬',
    U'↨',
    U'↑',
    U'↓',
    U'→',
    U'←',
    U'∟',
    U'↔',
    U'▲',
    U'▼',
    // 0x20-0x7E: ASCII
    U' ',
    U'!',
    U'"',
    U'#',
    U'$',
    U'%',
    U'&',
    U'\'',
    U'(',
    U')',
    U'*',
    U'+',
    U',',
    U'-',
    U'.',
    U'/',
    U'0',
    U'1',
    U'2',
    U'3',
    U'4',
    U'5',
    U'6',
    U'7',
    U'8',
    U'9',
    U':',
    U';',
    U'<',
    U'=',
    U'>',
    U'?',
    U'@',
    U'A',
    U'B',
    U'C',
    U'D',
    U'E',
    U'F',
    U'G',
    U'H',
    U'I',
    U'J',
    U'K',
    U'L',
    U'M',
    U'N',
    U'O',
    U'P',
    U'Q',
    U'R',
    U'S',
    U'T',
    U'U',
    U'V',
    U'W',
    U'X',
    U'Y',
    U'Z',
    U'[',
    U'\\',
    U']',
    U'^',
    U'_',
    U'`',
    U'a',
    U'b',
    U'c',
    U'd',
    U'e',
    U'f',
    U'g',
    U'h',
    U'i',
    U'j',
    U'k',
    U'l',
    U'm',
    U'n',
    U'o',
    U'p',
    U'q',
    U'r',
    U's',
    U't',
    U'u',
    U'v',
    U'w',
    U'x',
    U'y',
    U'z',
    U'{',
    U'|',
    U'}',
    U'~',
    U'⌂',
    // 0x80: accented letters and currency
    U'Ç',
    U'ü',
    U'é',
    U'â',
    U'ä',
    U'à',
    U'å',
    U'ç',
    U'ê',
    U'ë',
    U'è',
    U'ï',
    U'î',
    U'ì',
    U'Ä',
    U'Å',
    U'É',
    U'æ',
    U'Æ',
    U'ô',
    U'ö',
    U'ò',
    U'û',
    U'ù',
    U'ÿ',
    U'Ö',
    U'Ü',
    U'¢',
    U'£',
    U'¥',
    U'₧',
    U'ƒ',
    U'á',
    U'í',
    U'ó',
    U'ú',
    U'ñ',
    U'Ñ',
    U'ª',
    U'º',
    U'¿',
    U'⌐',
    U'¬',
    U'½',
    U'¼',
    U'¡',
    U'«',
    U'»',
    // 0xB0: shades, then single, double and mixed box drawing
    U'░',
    U'▒',
    U'▓',
    U'│',
    U'┤',
    U'╡',
    U'╢',
    U'╖',
    U'╕',
    U'╣',
    U'║',
    U'╗',
    U'╝',
    U'╜',
    U'╛',
    U'┐',
    U'└',
    U'┴',
    U'┬',
    U'├',
    U'─',
    U'┼',
    U'╞',
    U'╟',
    U'╚',
    U'╔',
    U'╩',
    U'╦',
    U'╠',
    U'═',
    U'╬',
    U'╧',
    U'╨',
    U'╤',
    U'╥',
    U'╙',
    U'╘',
    U'╒',
    U'╓',
    U'╫',
    U'╪',
    U'┘',
    U'┌',
    U'█',
    U'▄',
    U'▌',
    U'▐',
    U'▀',
    // 0xE0: Greek and mathematics; 0xFF is the no-break space
    U'α',
    U'ß',
    U'Γ',
    U'π',
    U'Σ',
    U'σ',
    U'µ',
    U'τ',
    U'Φ',
    U'Θ',
    U'Ω',
    U'δ',
    U'∞',
    U'φ',
    U'ε',
    U'∩',
    U'≡',
    U'±',
    U'≥',
    U'≤',
    U'⌠',
    U'⌡',
    U'÷',
    U'≈',
    U'°',
    U'∙',
    U'·',
    U'√',
    U'ⁿ',
    U'²',
    U'■',
    U'\u00A0',
};

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t code) { return Table[code]; }

namespace {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

constexpr bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

struct Range {
  char32_t First, Last;
};
// The format characters (general category Cf): invisible, yet they reorder
// the text after them (U+202E writes it right to left) or hide in it
// (U+200B, U+FEFF), so a name holding one could pass for another.
constexpr Range FormatCharacters[] = {
    {0xAD, 0xAD},       {0x600, 0x605},     {0x61C, 0x61C},     {0x6DD, 0x6DD},     {0x70F, 0x70F},
    {0x890, 0x891},     {0x8E2, 0x8E2},     {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

bool IsFormat(char32_t c) {
  return std::any_of(std::begin(FormatCharacters), std::end(FormatCharacters),
                     [c](const Range& r) { return c >= r.First && c <= r.Last; });
}

// Columns are counted by the C library's width table for UTF-8, which is what
// the output is, whatever locale the process runs in: the command line sets
// none, and in the C locale every character outside ASCII would count as
// unprintable. Meanwhile the thread runs in that locale, and only for this.
class Utf8Widths {
 public:
  Utf8Widths() : previous_(Locale() != locale_t(0) ? uselocale(Locale()) : locale_t(0)) {}
  ~Utf8Widths() {
    if (previous_ != locale_t(0)) uselocale(previous_);
  }
  Utf8Widths(const Utf8Widths&) = delete;
  Utf8Widths& operator=(const Utf8Widths&) = delete;

  // A character the table does not know (unassigned, a control character)
  // still takes the one column of the glyph a terminal shows for it; without
  // the table, as on a system lacking the UTF-8 locale, every one does.
  std::size_t Of(char32_t c) const {
    if (previous_ == locale_t(0) || c < 0x80) return 1;
    const int width = wcwidth(static_cast<wchar_t>(c));
    return width < 0 ? 1 : static_cast<std::size_t>(width);
  }

 private:
  static locale_t Locale() {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return utf8;
  }
  locale_t previous_;
};

}  // namespace

std::string Cp437ToUtf8(std::uint8_t code) {
  std::string out;
  AppendUtf8(out, Table[code]);
  return out;
}

std::string Cp437TextToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) AppendUtf8(out, Table[static_cast<std::uint8_t>(c)]);
  return out;
}

std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& pos) {
  const auto byteAt = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byteAt(pos);
  int length = 0;
  char32_t c = 0, least = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, least = 0x10000;
  }
  if (length == 0 || text.size() - pos < std::size_t(length)) {
    ++pos;
    return std::nullopt;
  }
  for (int i = 1; i < length; ++i) {
    const std::uint8_t next = byteAt(pos + i);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return std::nullopt;
    }
    c = (c << 6) | (next & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++pos;
    return std::nullopt;
  }
  pos += std::size_t(length);
  return c;
}

std::size_t Utf8Length(std::string_view utf8) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < utf8.size(); ++count) (void)NextUtf8(utf8, pos);
  return count;
}

std::optional<std::uint8_t> UnicodeToCp437(char32_t c) {
  if (IsControl(c)) return std::nullopt;
  if (c < 0x7F) return static_cast<std::uint8_t>(c);
  // Code 0 shares the blank's glyph; searching from 1 keeps a blank at 32.
  const auto found = std::find(Table.begin() + 1, Table.end(), c);
  if (found == Table.end()) return std::nullopt;
  return static_cast<std::uint8_t>(found - Table.begin());
}

std::optional<std::string> Utf8ToCp437(std::string_view utf8) {
  std::string codes;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::optional<char32_t> c = NextUtf8(utf8, pos);
    const std::optional<std::uint8_t> code = c ? UnicodeToCp437(*c) : std::nullopt;
    if (!code) return std::nullopt;
    codes += static_cast<char>(*code);
  }
  return codes;
}

std::string Utf8ToCp437Lossy(std::string_view bytes) {
  std::string codes;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::optional<char32_t> c = NextUtf8(bytes, pos);
    std::optional<std::uint8_t> code;
    if (c && *c < 0x80)
      code = static_cast<std::uint8_t>(*c);
    else if (c)
      code = UnicodeToCp437(*c);
    codes += code ? static_cast<char>(*code) : '?';
  }
  return codes;
}

std::string PrintableUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::optional<char32_t> c = NextUtf8(bytes, pos);
    AppendUtf8(out, c && !IsControl(*c) && !IsFormat(*c) ? *c : U'?');
  }
  return out;
}

std::size_t DisplayWidth(std::string_view utf8) {
  const Utf8Widths widths;
  std::size_t columns = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::optional<char32_t> c = NextUtf8(utf8, pos);
    columns += c ? widths.Of(*c) : 1;
  }
  return columns;
}

std::string CutToWidth(std::string_view utf8, std::size_t columns, std::string_view mark) {
  if (DisplayWidth(utf8) <= columns) return std::string(utf8);
  const std::size_t room = columns - std::min(columns, DisplayWidth(mark));
  const Utf8Widths widths;
  std::size_t used = 0, pos = 0;
  // A combining mark takes no column and stays with the character before it.
  while (pos < utf8.size()) {
    std::size_t next = pos;
    const std::optional<char32_t> c = NextUtf8(utf8, next);
    const std::size_t width = c ? widths.Of(*c) : 1;
    if (used + width > room) break;
    used += width;
    pos = next;
  }
  return std::string(utf8.substr(0, pos)) + std::string(mark);
}
