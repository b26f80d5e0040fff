#include "screen/terminal_glyphs.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <utility>

#include "platform/cp437.h"

const char* TerminfoString(const char* name) {
  const char* s = tigetstr(name);
  return s == nullptr || s == reinterpret_cast<const char*>(-1) ? nullptr : s;
}

namespace {

// The ANSI colour of each DOS colour number: blue and red trade places, and
// so do cyan and brown.
constexpr short Ansi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                           COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Eight-colour terminals offer exactly 64 pairs and curses fixes pair 0 as
// white on black, so white on black must be pair 0 for all 64 to fit.
constexpr short EightColourPair(int fg, int bg) { return static_cast<short>((7 - fg) * 8 + bg); }
constexpr short SixteenColourPair(int fg, int bg) { return static_cast<short>(1 + fg * 8 + bg); }

// Curses ends every update by going back to pair 0 and normal attributes: the
// terminal's own colours ("op"), then "sgr0". Where sgr0 is the ECMA-48 SGR 0,
// which puts the colours back as well, op only adds its 8 bytes to every key
// press (a typed character cost 25), so curses' copy of it is emptied in place.
// With the sixteen-colour pairs no cell is in pair 0, so curses only goes to
// pair 0 on its way back to normal, and sgr0 always follows.
void DropColourResetBeforeSgr0() {
  const char* sgr0 = TerminfoString("sgr0");
  char* op = tigetstr("op");
  if (sgr0 == nullptr || op == nullptr || op == reinterpret_cast<char*>(-1)) return;
  if (std::strstr(sgr0, "\x1b[m") != nullptr || std::strstr(sgr0, "\x1b[0m") != nullptr) op[0] = '\0';
}

enum class Palette { Mono, EightBold, Sixteen };

struct Look {
  attr_t Attrs = A_NORMAL;
  short Pair = 0;
  bool Blank = false;
};

Look LookOf(Attr a, Palette palette) {
  const int fg = a & 0x0F;
  const int bg = (a >> 4) & 0x07;
  Look look;
  switch (palette) {
    case Palette::Sixteen:
      look.Pair = SixteenColourPair(fg, bg);
      break;
    case Palette::EightBold:
      look.Pair = EightColourPair(Ansi[fg & 7], Ansi[bg]);
      if (fg >= 8) look.Attrs = A_BOLD;
      break;
    case Palette::Mono:
      // Light grey behind the text, or black text on a colour, reads as
      // reverse video; a bright foreground as bold.
      look.Blank = fg == bg;
      if (bg == 7 || (fg == 0 && bg != 0)) look.Attrs |= A_REVERSE;
      if (fg >= 8) look.Attrs |= A_BOLD;
      break;
  }
  return look;
}

Palette palette = Palette::Mono;
int colours = 0;
bool utf8 = false;
std::array<wchar_t, 256> wide{};
std::array<chtype, 256> narrow{};

void SetUpColours() {
  const char* noColour = std::getenv("NO_COLOR");
  if (!has_colors() || (noColour != nullptr && *noColour != '\0') || start_color() != OK) return;
  // Direct-colour terminals take numbers from 8 up as RGB values, so only
  // their first eight are the ANSI colours.
  if (COLORS >= 16 && COLOR_PAIRS > 128 && tigetflag("RGB") <= 0) {
    palette = Palette::Sixteen;
    // Every cell names its pair, so pair 0 only serves curses' reset after each
    // update; as the terminal's own colours that reset is a few bytes shorter.
    use_default_colors();
    DropColourResetBeforeSgr0();
    for (int fg = 0; fg < 16; ++fg)
      for (int bg = 0; bg < 8; ++bg)
        init_pair(SixteenColourPair(fg, bg), static_cast<short>(Ansi[fg & 7] + (fg & 8)), Ansi[bg]);
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    palette = Palette::EightBold;
    for (short fg = 0; fg < 8; ++fg)
      for (short bg = 0; bg < 8; ++bg)
        if (EightColourPair(fg, bg) != 0) init_pair(EightColourPair(fg, bg), fg, bg);
  } else {
    return;
  }
  colours = COLORS;
}

void SetUpGlyphs() {
  utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<wchar_t>(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
    wide[code] = wcwidth(c) == 1 ? c : L'?';
    narrow[code] = code >= ' ' && code < 127 ? static_cast<chtype>(code) : '?';
  }
  // Without UTF-8 the line-drawing set stands in; double and mixed lines
  // take the single line of the same shape. The triangles that mark a sort order
  // are ^ and v, the same on every terminal, whatever its set's arrows look like.
  const std::pair<int, chtype> lines[] = {
      {179, ACS_VLINE},    {180, ACS_RTEE},     {181, ACS_RTEE},
      {182, ACS_RTEE},     {183, ACS_URCORNER}, {184, ACS_URCORNER},
      {185, ACS_RTEE},     {186, ACS_VLINE},    {187, ACS_URCORNER},
      {188, ACS_LRCORNER}, {189, ACS_LRCORNER}, {190, ACS_LRCORNER},
      {191, ACS_URCORNER}, {192, ACS_LLCORNER}, {193, ACS_BTEE},
      {194, ACS_TTEE},     {195, ACS_LTEE},     {196, ACS_HLINE},
      {197, ACS_PLUS},     {198, ACS_LTEE},     {199, ACS_LTEE},
      {200, ACS_LLCORNER}, {201, ACS_ULCORNER}, {202, ACS_BTEE},
      {203, ACS_TTEE},     {204, ACS_LTEE},     {205, ACS_HLINE},
      {206, ACS_PLUS},     {207, ACS_BTEE},     {208, ACS_BTEE},
      {209, ACS_TTEE},     {210, ACS_TTEE},     {211, ACS_LLCORNER},
      {212, ACS_LLCORNER}, {213, ACS_ULCORNER}, {214, ACS_ULCORNER},
      {215, ACS_PLUS},     {216, ACS_PLUS},     {217, ACS_LRCORNER},
      {218, ACS_ULCORNER}, {176, ACS_CKBOARD},  {177, ACS_CKBOARD},
      {178, ACS_CKBOARD},  {219, ACS_BLOCK},    {248, ACS_DEGREE},
      {241, ACS_PLMINUS},  {249, ACS_BULLET},   {250, ACS_BULLET},
      {7, ACS_BULLET},     {4, ACS_DIAMOND},    {24, ACS_UARROW},
      {25, ACS_DARROW},    {26, ACS_RARROW},    {27, ACS_LARROW},
      {30, '^'},           {31, 'v'},           {16, ACS_RARROW},
      {17, ACS_LARROW},    {242, ACS_GEQUAL},   {243, ACS_LEQUAL},
      {227, ACS_PI},       {156, ACS_STERLING}, {0, ' '},
      {255, ' '},
  };
  for (const auto& [code, glyph] : lines) narrow[code] = glyph;
}

}  // namespace

void SetUpColoursAndGlyphs() {
  SetUpColours();
  SetUpGlyphs();
}

int ColourCount() { return colours; }

void PutCellAt(int x, int y, Cell cell) {
  const Look look = LookOf(cell.A, palette);
  const std::uint8_t ch = look.Blank ? ' ' : cell.Ch;
  if (utf8) {
    const wchar_t text[2] = {wide[ch], L'\0'};
    cchar_t glyph;
    setcchar(&glyph, text, look.Attrs, look.Pair, nullptr);
    mvwadd_wch(stdscr, y, x, &glyph);
  } else {
    // The bottom right cell reports an error, since the cursor cannot move
    // past it; the character is in place all the same.
    mvwaddch(stdscr, y, x, narrow[ch] | look.Attrs | COLOR_PAIR(look.Pair));
  }
}
