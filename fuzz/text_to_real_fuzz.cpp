// The conversion of a typed text to a number, on arbitrary bytes: the result
// is 0 or a Real6 value in range, and it agrees with a separate reading of
// the grammar and with the C library's own conversion.

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "company/number_text.h"
#include "company/real6.h"
#include "fuzz_check.h"

namespace {

// The grammar as a transition table over character classes, a different
// shape from the hand-written parser on purpose.
enum class Class { Blank, Sign, Digit, Point, Exp, Other, Count };
enum class State {
  Start,
  Signed,
  IntDigits,
  LonePoint,
  IntPoint,
  FracDigits,
  ExpMark,
  ExpSigned,
  ExpDigits,
  Reject,
  Count
};
using enum State;

// clang-format off
constexpr State Next[int(State::Count)][int(Class::Count)] = {
    //                Blank   Sign       Digit       Point      Exp      Other
    /* Start */      {Start,  Signed,    IntDigits,  LonePoint, Reject,  Reject},
    /* Signed */     {Reject, Reject,    IntDigits,  LonePoint, Reject,  Reject},
    /* IntDigits */  {Reject, Reject,    IntDigits,  IntPoint,  ExpMark, Reject},
    /* LonePoint */  {Reject, Reject,    FracDigits, Reject,    ExpMark, Reject},
    /* IntPoint */   {Reject, Reject,    FracDigits, Reject,    ExpMark, Reject},
    /* FracDigits */ {Reject, Reject,    FracDigits, Reject,    ExpMark, Reject},
    /* ExpMark */    {Reject, ExpSigned, ExpDigits,  Reject,    Reject,  Reject},
    /* ExpSigned */  {Reject, Reject,    ExpDigits,  Reject,    Reject,  Reject},
    /* ExpDigits */  {Reject, Reject,    ExpDigits,  Reject,    Reject,  Reject},
    /* Reject */     {Reject, Reject,    Reject,     Reject,    Reject,  Reject},
};
// clang-format on

Class ClassOf(char c) {
  switch (c) {
    case ' ':
      return Class::Blank;
    case '+':
    case '-':
      return Class::Sign;
    case '.':
      return Class::Point;
    case 'e':
    case 'E':
      return Class::Exp;
    default:
      return c >= '0' && c <= '9' ? Class::Digit : Class::Other;
  }
}

struct Reading {
  bool Accepted = false;
  bool HasDigits = false;    // a lone point (with or without an exponent) reads 0
  std::size_t NumberAt = 0;  // where the sign or the first digit or point is
};

Reading ReadGrammar(std::string_view text) {
  Reading reading;
  State state = Start;
  int exponent = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Class c = ClassOf(text[i]);
    if (state == Start && c != Class::Blank) reading.NumberAt = i;
    state = Next[int(state)][int(c)];
    if (state == IntDigits || state == FracDigits) reading.HasDigits = true;
    if (state == ExpDigits) exponent = std::min(exponent * 10 + (text[i] - '0'), 1000);
  }
  reading.Accepted = state == IntDigits || state == IntPoint || state == FracDigits || state == LonePoint ||
                     (state == ExpDigits && exponent <= 63);
  return reading;
}

// What the text must give: the C library's conversion (the program never
// sets a locale, so strtod reads a point), rounded to Real6, or 0 outside
// the range. A zero of either sign is the one zero of the format.
double Expected(std::string_view text, const Reading& reading) {
  if (!reading.Accepted || !reading.HasDigits) return 0;
  const std::string number(text.substr(reading.NumberAt));
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(number.c_str(), &end);
  Require(end == number.c_str() + number.size(), "strtod takes the whole of what the grammar accepts");
  const double magnitude = std::fabs(value);
  if (magnitude < Real6Min || magnitude > Real6Max) return 0;
  return RoundToReal6(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double result = TextToReal(text);
  Require(result == 0 || (std::fabs(result) >= Real6Min && std::fabs(result) <= Real6Max),
          "the result is 0 or within the Real6 range");
  Require(RoundToReal6(result) == result, "the result is a Real6 value");
  Require(std::bit_cast<std::uint64_t>(result) == std::bit_cast<std::uint64_t>(Expected(text, ReadGrammar(text))),
          "the result is the grammar's value, or 0 where the grammar rejects");
  return 0;
}
