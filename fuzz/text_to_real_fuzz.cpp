// The conversion of a typed text to a number, on arbitrary bytes: the result
// is none, 0 or a Real6 value in range, and it agrees with a separate reading
// of the grammar and with the C library's own conversion of the same number
// written plainly.

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "record/number_text.h"
#include "record/real6.h"

namespace {

// The grammar as a transition table over character classes, a different
// shape from the hand-written parser on purpose. Lead1-3 count the digits of
// a first group that may take thousands separators; Group1-3 those of a group
// after a comma.
enum class Class { Blank, Sign, Zero, Digit, Point, Exp, Comma, Scale, Other, Count };
enum class State {
  Start,
  Signed,
  Lead1,
  Lead2,
  Lead3,
  IntDigits,
  Comma,
  Group1,
  Group2,
  Group3,
  LonePoint,
  IntPoint,
  FracDigits,
  ExpMark,
  ExpSigned,
  ExpDigits,
  Scaled,
  Trailing,
  Reject,
  Count
};
using enum State;

// clang-format off
constexpr State Next[int(State::Count)][int(Class::Count)] = {
    //                Blank     Sign       Zero        Digit       Point      Exp      Comma   Scale    Other
    /* Start */      {Start,    Signed,    IntDigits,  Lead1,      LonePoint, Reject,  Reject, Reject,  Reject},
    /* Signed */     {Reject,   Reject,    IntDigits,  Lead1,      LonePoint, Reject,  Reject, Reject,  Reject},
    /* Lead1 */      {Trailing, Reject,    Lead2,      Lead2,      IntPoint,  ExpMark, Comma,  Scaled,  Reject},
    /* Lead2 */      {Trailing, Reject,    Lead3,      Lead3,      IntPoint,  ExpMark, Comma,  Scaled,  Reject},
    /* Lead3 */      {Trailing, Reject,    IntDigits,  IntDigits,  IntPoint,  ExpMark, Comma,  Scaled,  Reject},
    /* IntDigits */  {Trailing, Reject,    IntDigits,  IntDigits,  IntPoint,  ExpMark, Reject, Scaled,  Reject},
    /* Comma */      {Reject,   Reject,    Group1,     Group1,     Reject,    Reject,  Reject, Reject,  Reject},
    /* Group1 */     {Reject,   Reject,    Group2,     Group2,     Reject,    Reject,  Reject, Reject,  Reject},
    /* Group2 */     {Reject,   Reject,    Group3,     Group3,     Reject,    Reject,  Reject, Reject,  Reject},
    /* Group3 */     {Trailing, Reject,    Reject,     Reject,     IntPoint,  ExpMark, Comma,  Scaled,  Reject},
    /* LonePoint */  {Trailing, Reject,    FracDigits, FracDigits, Reject,    ExpMark, Reject, Reject,  Reject},
    /* IntPoint */   {Trailing, Reject,    FracDigits, FracDigits, Reject,    ExpMark, Reject, Scaled,  Reject},
    /* FracDigits */ {Trailing, Reject,    FracDigits, FracDigits, Reject,    ExpMark, Reject, Scaled,  Reject},
    /* ExpMark */    {Reject,   ExpSigned, ExpDigits,  ExpDigits,  Reject,    Reject,  Reject, Reject,  Reject},
    /* ExpSigned */  {Reject,   Reject,    ExpDigits,  ExpDigits,  Reject,    Reject,  Reject, Reject,  Reject},
    /* ExpDigits */  {Trailing, Reject,    ExpDigits,  ExpDigits,  Reject,    Reject,  Reject, Reject,  Reject},
    /* Scaled */     {Trailing, Reject,    Reject,     Reject,     Reject,    Reject,  Reject, Reject,  Reject},
    /* Trailing */   {Trailing, Reject,    Reject,     Reject,     Reject,    Reject,  Reject, Reject,  Reject},
    /* Reject */     {Reject,   Reject,    Reject,     Reject,     Reject,    Reject,  Reject, Reject,  Reject},
};
// clang-format on

Class ClassOf(char c) {
  switch (c) {
    case ' ':
      return Class::Blank;
    case '+':
    case '-':
      return Class::Sign;
    case '0':
      return Class::Zero;
    case '.':
      return Class::Point;
    case 'e':
    case 'E':
      return Class::Exp;
    case ',':
      return Class::Comma;
    case 'K':
    case 'M':
    case 'B':
      return Class::Scale;
    default:
      return c >= '1' && c <= '9' ? Class::Digit : Class::Other;
  }
}

bool IsDigitState(State state) {
  return state == Lead1 || state == Lead2 || state == Lead3 || state == IntDigits || state == Group1 ||
         state == Group2 || state == Group3 || state == FracDigits;
}

struct Reading {
  bool Blank = false;  // empty, or blanks only: the empty field
  bool Accepted = false;
  bool HasDigits = false;     // a lone point (with or without an exponent) reads 0
  bool HasNonzero = false;    // a digit other than 0 before the exponent
  std::size_t NumberAt = 0;   // where the sign or the first digit or point is
  std::size_t NumberEnd = 0;  // where the blanks after it begin
};

Reading ReadGrammar(std::string_view text) {
  Reading reading;
  State state = Start, last = Start;  // last: the state before the trailing blanks
  int exponent = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Class c = ClassOf(text[i]);
    if (state == Start && c != Class::Blank) reading.NumberAt = i;
    state = Next[int(state)][int(c)];
    if (state != Trailing) {
      last = state;
      reading.NumberEnd = i + 1;
    }
    if (IsDigitState(state)) reading.HasDigits = true;
    if (IsDigitState(state) && text[i] != '0') reading.HasNonzero = true;
    if (state == ExpDigits) exponent = std::min(exponent * 10 + (text[i] - '0'), 1000);
  }
  reading.Blank = state == Start;
  reading.Accepted = state != Reject && (last == Lead1 || last == Lead2 || last == Lead3 || last == IntDigits ||
                                         last == Group3 || last == IntPoint || last == FracDigits ||
                                         last == LonePoint || last == Scaled || (last == ExpDigits && exponent <= 63));
  return reading;
}

// The number for the C library: without its separators, a scale as the
// exponent it stands for.
std::string ForStrtod(std::string_view number) {
  std::string plain;
  for (char c : number) {
    if (c == ',') continue;
    if (c == 'K' || c == 'M' || c == 'B') {
      plain += c == 'K' ? "e3" : c == 'M' ? "e6" : "e9";
      continue;
    }
    plain += c;
  }
  return plain;
}

// What the text must give: nothing outside the grammar; else the C library's
// conversion (the program never sets a locale, so strtod reads a point),
// rounded to Real6, or nothing when a number that is not 0 lies outside the
// range. A zero of either sign is the one zero of the format.
std::optional<double> Expected(std::string_view text, const Reading& reading) {
  if (reading.Blank) return 0.0;
  if (!reading.Accepted) return std::nullopt;
  if (!reading.HasDigits || !reading.HasNonzero) return 0.0;
  const std::string number = ForStrtod(text.substr(reading.NumberAt, reading.NumberEnd - reading.NumberAt));
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(number.c_str(), &end);
  Require(end == number.c_str() + number.size(), "strtod takes the whole of what the grammar accepts");
  const double magnitude = std::fabs(value);
  if (magnitude < Real6Min || magnitude > Real6Max) return std::nullopt;
  return RoundToReal6(value);
}

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<double> read = ReadFieldNumber(text);
  const std::optional<double> expected = Expected(text, ReadGrammar(text));
  Require(read.has_value() == expected.has_value(), "a number exactly where the grammar and the range allow one");
  if (read) {
    Require(*read == 0 || (std::fabs(*read) >= Real6Min && std::fabs(*read) <= Real6Max),
            "the number is 0 or within the Real6 range");
    Require(RoundToReal6(*read) == *read, "the number is a Real6 value");
    Require(Bits(*read) == Bits(*expected), "the number is the grammar's value");
  }
  Require(Bits(TextToReal(text)) == Bits(read.value_or(0)), "TextToReal is the number, or 0 where there is none");
  return 0;
}
