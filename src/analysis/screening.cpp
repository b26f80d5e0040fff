#include "analysis/screening.h"

#include <muParserDLL.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

#include "platform/cp437.h"
#include "platform/shared_library.h"
#include "platform/text.h"

namespace {

// The few calls of muparser's C interface this module makes. The library is
// opened on first use rather than linked: it brings the shared C++ runtime
// along, megabytes of memory that every run of the program would otherwise
// carry, screening or not. Its C interface keeps muparser's exceptions on
// its side.
struct MuParser {
  decltype(&mupCreate) Create;
  decltype(&mupRelease) Release;
  decltype(&mupSetExpr) SetExpr;
  decltype(&mupEval) Eval;
  decltype(&mupDefineVar) DefineVar;
  decltype(&mupDefineOprt) DefineOprt;
  decltype(&mupDefineInfixOprt) DefineInfixOprt;
  decltype(&mupError) Error;
  decltype(&mupErrorReset) ErrorReset;
  decltype(&mupGetErrorCode) ErrorCode;
  decltype(&mupGetErrorPos) ErrorPos;
  decltype(&mupGetErrorToken) ErrorToken;
};

struct LoadedLibrary {
  const MuParser* Calls = nullptr;
  std::string Why;  // when there are none
};

LoadedLibrary Load() {
  const SharedLibrary library(KESTROVA_MUPARSER);
  if (!library.IsOpen()) return {nullptr, library.Why()};
  static MuParser calls;
  std::string missing;
  const auto take = [&](auto& call, const char* name) {
    if (!library.Bind(name, call) && missing.empty()) missing = std::string(KESTROVA_MUPARSER ": no ") + name;
  };
  take(calls.Create, "mupCreate");
  take(calls.Release, "mupRelease");
  take(calls.SetExpr, "mupSetExpr");
  take(calls.Eval, "mupEval");
  take(calls.DefineVar, "mupDefineVar");
  take(calls.DefineOprt, "mupDefineOprt");
  take(calls.DefineInfixOprt, "mupDefineInfixOprt");
  take(calls.Error, "mupError");
  take(calls.ErrorReset, "mupErrorReset");
  take(calls.ErrorCode, "mupGetErrorCode");
  take(calls.ErrorPos, "mupGetErrorPos");
  take(calls.ErrorToken, "mupGetErrorToken");
  if (!missing.empty()) return {nullptr, missing};
  return {&calls, ""};
}

// Loaded once and never closed: a filter may live until the program ends.
const LoadedLibrary& MuParserLibrary() {
  static const LoadedLibrary loaded = Load();
  return loaded;
}

// A division the expression itself makes by zero has no value, as a figure
// that divides by zero has none. muparser's operators take no context, so
// the evaluation that is running notes it here.
thread_local bool dividedByZero = false;

double Divide(double a, double b) {
  if (b == 0) {
    dividedByZero = true;
    return 0;
  }
  return a / b;
}

double Negate(double a) { return a == 0 ? 1 : 0; }

// muparser's own / cannot be replaced, so ours goes by a character the
// reading of the text never lets through.
constexpr const char* DivideOperator = "#";
// Multiplication's, so that a / b * c is (a / b) * c.
constexpr int DividePrecedence = 6;

enum class Kind { Number, Figure, Not, And, Or, Compare, Arithmetic, Open, Close };

struct Token {
  Kind Is;
  std::size_t Begin, End;  // bytes of the text as typed
  std::string Emitted;     // what muparser reads for it
  std::size_t Column = 0;  // the filter's, for a figure
};

// What muparser reads, and for each piece of it the bytes of the text as
// typed it stands for.
struct Piece {
  std::size_t At;  // in the translation
  std::string Text;
  std::size_t Begin, End;
};

struct Reading {
  std::vector<Token> Tokens;
  std::vector<ReportColumn> Columns;
  std::optional<FilterFault> Fault;
};

bool StartsName(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool InName(char c) { return StartsName(c) || (c >= '0' && c <= '9'); }
bool InNumber(char c) { return (c >= '0' && c <= '9') || c == '.'; }

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // The column of a byte of the text, 1 for the first character.
  std::size_t ColumnAt(std::size_t at) const { return Utf8Length(text_.substr(0, at)) + 1; }

  FilterFault FaultAt(std::size_t at, std::string what) const { return {ColumnAt(at), std::move(what)}; }

  Reading Read() const {
    Reading reading;
    for (std::size_t at = 0; at < text_.size() && !reading.Fault;) {
      const char c = text_[at];
      if (c == ' ' || c == '\t') {
        ++at;
      } else if (InNumber(c)) {
        at = ReadNumber(at, reading);
      } else if (StartsName(c)) {
        at = ReadName(at, reading);
      } else {
        at = ReadOperator(at, reading);
      }
    }
    return reading;
  }

 private:
  std::size_t ReadNumber(std::size_t at, Reading& reading) const {
    std::size_t end = at;
    while (end < text_.size() && InNumber(text_[end])) ++end;
    if (end < text_.size() && (text_[end] == 'e' || text_[end] == 'E')) {
      std::size_t exponent = end + 1;
      if (exponent < text_.size() && (text_[exponent] == '+' || text_[exponent] == '-')) ++exponent;
      const std::size_t digits = exponent;
      while (exponent < text_.size() && text_[exponent] >= '0' && text_[exponent] <= '9') ++exponent;
      if (exponent > digits) end = exponent;
    }
    const std::string_view number = text_.substr(at, end - at);
    double value = 0;
    const auto [stop, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || stop != number.data() + number.size() || !std::isfinite(value))
      reading.Fault = FaultAt(at, "'" + std::string(number) + "' is not a number");
    else
      reading.Tokens.push_back({Kind::Number, at, end, std::string(number)});
    return end;
  }

  // The longest name of a column that the text spells from at, letter case
  // ignored; a name that ends in a letter or digit must end where the word
  // of the text does, so that "de" is not read in "dew".
  std::optional<std::pair<std::size_t, const ReportColumn*>> ColumnNameAt(std::size_t at) const {
    std::optional<std::pair<std::size_t, const ReportColumn*>> longest;
    for (const ColumnName& called : ReportColumnNames()) {
      const std::size_t length = called.Name.size();
      if (text_.size() - at < length || !EqualIgnoringCase(text_.substr(at, length), called.Name)) continue;
      if (InName(called.Name.back()) && at + length < text_.size() && InName(text_[at + length])) continue;
      if (!longest || length > longest->first) longest = {{length, called.Column}};
    }
    return longest;
  }

  std::size_t ReadName(std::size_t at, Reading& reading) const {
    std::size_t end = at;
    while (end < text_.size() && InName(text_[end])) ++end;
    const std::string_view word = text_.substr(at, end - at);
    const auto column = ColumnNameAt(at);
    if (!column || column->first < word.size()) {
      struct Word {
        std::string_view Name;
        Kind Is;
        const char* Emitted;
      };
      constexpr std::array<Word, 3> Words = {
          {{"and", Kind::And, "&&"}, {"or", Kind::Or, "||"}, {"not", Kind::Not, "!"}}};
      for (const Word& w : Words)
        if (EqualIgnoringCase(word, w.Name)) {
          reading.Tokens.push_back({w.Is, at, end, w.Emitted});
          return end;
        }
      reading.Fault = FaultAt(at, "unknown key '" + std::string(word) + "'");
      reading.Fault->Nearest = NearestName(word);
      return end;
    }
    end = at + column->first;
    const ReportColumn& is = *column->second;
    if (!is.Figure) {
      reading.Fault = FaultAt(at, "'" + std::string(text_.substr(at, end - at)) + "' is a text, not a figure");
      return end;
    }
    const auto known = std::find_if(reading.Columns.begin(), reading.Columns.end(),
                                    [&](const ReportColumn& c) { return c.Key() == is.Key(); });
    Token token{Kind::Figure, at, end, std::string(is.Key()), std::size_t(known - reading.Columns.begin())};
    if (known == reading.Columns.end()) reading.Columns.push_back(is);
    reading.Tokens.push_back(std::move(token));
    return end;
  }

  std::size_t ReadOperator(std::size_t at, Reading& reading) const {
    struct Operator {
      std::string_view Text;
      Kind Is;
    };
    // The longer first, so that <= is not read as < and =.
    constexpr std::array<Operator, 15> Operators = {{
        {"&&", Kind::And},
        {"||", Kind::Or},
        {"<=", Kind::Compare},
        {">=", Kind::Compare},
        {"==", Kind::Compare},
        {"!=", Kind::Compare},
        {"<", Kind::Compare},
        {">", Kind::Compare},
        {"!", Kind::Not},
        {"+", Kind::Arithmetic},
        {"-", Kind::Arithmetic},
        {"*", Kind::Arithmetic},
        {"/", Kind::Arithmetic},
        {"(", Kind::Open},
        {")", Kind::Close},
    }};
    for (const Operator& o : Operators) {
      if (!text_.substr(at).starts_with(o.Text)) continue;
      const std::size_t end = at + o.Text.size();
      std::string emitted(o.Text);
      if (o.Is == Kind::And) emitted = "&&";
      if (o.Is == Kind::Or) emitted = "||";
      if (o.Text == "/") emitted = DivideOperator;
      reading.Tokens.push_back({o.Is, at, end, std::move(emitted)});
      return end;
    }
    // A character the grammar does not have, told whole even when it takes
    // several bytes.
    std::size_t end = at;
    (void)NextUtf8(text_, end);
    end = std::max(end, at + 1);
    const std::string shown = PrintableUtf8(text_.substr(at, end - at));
    const std::string_view hints[][2] = {
        {"=", " (== compares)"}, {"&", " (&& or and joins)"}, {"|", " (|| or or joins)"}};
    std::string what = "unexpected '" + shown + "'";
    for (const auto& [character, hint] : hints)
      if (shown == character) what += hint;
    reading.Fault = FaultAt(at, std::move(what));
    return end;
  }

  std::string_view text_;
};

// The faults of the token order that muparser would take or tell in words
// of its own translation: parentheses that do not match, a not without
// anything to negate, comparisons in a chain.
std::optional<FilterFault> OrderFault(const Reader& reader, const std::vector<Token>& tokens, std::size_t textEnd) {
  std::vector<std::size_t> opened;       // the bytes of the unclosed parentheses
  std::vector<bool> compared = {false};  // per depth: a comparison since the last and, or, not or (
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    switch (t.Is) {
      case Kind::Open:
        opened.push_back(t.Begin);
        compared.push_back(false);
        break;
      case Kind::Close:
        if (opened.empty()) return reader.FaultAt(t.Begin, "')' closes nothing");
        opened.pop_back();
        compared.pop_back();
        break;
      case Kind::And:
      case Kind::Or:
        compared.back() = false;
        break;
      case Kind::Not: {
        compared.back() = false;
        const Token* next = i + 1 < tokens.size() ? &tokens[i + 1] : nullptr;
        const bool operand =
            next != nullptr && (next->Is == Kind::Number || next->Is == Kind::Figure || next->Is == Kind::Not ||
                                next->Is == Kind::Open || next->Emitted == "-" || next->Emitted == "+");
        if (!operand) return reader.FaultAt(next != nullptr ? next->Begin : textEnd, "nothing to negate");
        break;
      }
      case Kind::Compare: {
        // After an operand: two operators in a row are muparser's to tell.
        const bool afterOperand = i > 0 && (tokens[i - 1].Is == Kind::Number || tokens[i - 1].Is == Kind::Figure ||
                                            tokens[i - 1].Is == Kind::Close);
        if (compared.back() && afterOperand)
          return reader.FaultAt(t.Begin, "comparisons do not chain (join them with and)");
        compared.back() = true;
        break;
      }
      default:
        break;
    }
  }
  if (!opened.empty()) return reader.FaultAt(opened.back(), "'(' is never closed");
  return std::nullopt;
}

// Where a not ends: before the and or or at its own depth, or the ) that
// closes the parenthesis it stands in, or at the end; so that it negates a
// whole comparison, as the word reads.
std::size_t NegatedEnd(const std::vector<Token>& tokens, std::size_t notAt) {
  int depth = 0;
  for (std::size_t j = notAt + 1; j < tokens.size(); ++j) {
    const Kind is = tokens[j].Is;
    if (is == Kind::Open) ++depth;
    if (is == Kind::Close && depth-- == 0) return j;
    if ((is == Kind::And || is == Kind::Or) && depth == 0) return j;
  }
  return tokens.size();
}

// What muparser reads: the tokens a blank apart, each not and its operand
// in parentheses of their own, since muparser's own ! takes less than the
// and after it.
std::vector<Piece> Translated(const std::vector<Token>& tokens, std::size_t textEnd) {
  std::vector<std::size_t> closesBefore(tokens.size() + 1, 0);
  std::vector<Piece> pieces;
  std::size_t at = 0;
  const auto add = [&](std::string text, std::size_t begin, std::size_t end) {
    pieces.push_back({at, text, begin, end});
    at += text.size() + 1;
  };
  for (std::size_t i = 0; i <= tokens.size(); ++i) {
    const std::size_t begin = i < tokens.size() ? tokens[i].Begin : textEnd;
    for (std::size_t n = 0; n < closesBefore[i]; ++n) add(")", begin, begin);
    if (i == tokens.size()) break;
    if (tokens[i].Is == Kind::Not) {
      closesBefore[NegatedEnd(tokens, i)] += 2;
      add("(", tokens[i].Begin, tokens[i].Begin);
      add(tokens[i].Emitted, tokens[i].Begin, tokens[i].End);
      add("(", tokens[i + 1].Begin, tokens[i + 1].Begin);
    } else {
      add(tokens[i].Emitted, tokens[i].Begin, tokens[i].End);
    }
  }
  return pieces;
}

std::string Joined(const std::vector<Piece>& pieces) {
  std::string text;
  for (const Piece& p : pieces) text.append(p.Text).append(" ");
  return text;
}

// muparser's error codes (muParserDef.h), the few our translation can meet.
constexpr int UnexpectedOperator = 0, UnassignableToken = 1, UnexpectedEnd = 2, UnexpectedValue = 5,
              UnexpectedVariable = 6, UnexpectedParenthesis = 7, TooLong = 37;

FilterFault MuParserFault(const Reader& reader, std::string_view text, const std::vector<Piece>& pieces, int code,
                          std::size_t pos, std::string_view token) {
  // muparser places some faults at the start of their token and some at its
  // end; the piece is the one the token begins or ends at.
  const Piece* piece = nullptr;
  for (const Piece& p : pieces)
    if (p.At == pos || (!token.empty() && p.At + p.Text.size() == pos && p.Text == token)) {
      piece = &p;
      if (p.At == pos) break;
    }
  if (piece == nullptr)
    for (const Piece& p : pieces)
      if (p.At + p.Text.size() >= pos) {
        piece = &p;
        break;
      }
  if (code == UnexpectedEnd || piece == nullptr) return reader.FaultAt(text.size(), "the expression ends too soon");
  const std::string typed = "'" + std::string(text.substr(piece->Begin, piece->End - piece->Begin)) + "'";
  switch (code) {
    case UnexpectedValue:
    case UnexpectedVariable:
      return reader.FaultAt(piece->Begin, "unexpected " + typed + ": an operator is missing before it");
    case UnexpectedParenthesis:
      return reader.FaultAt(piece->Begin, piece->Text == "(" ? "unexpected '(': an operator is missing before it"
                                                             : "unexpected ')': a value is missing before it");
    case TooLong:
      return reader.FaultAt(0, "the expression is too long");
    case UnexpectedOperator:
    case UnassignableToken:
    default:
      return reader.FaultAt(piece->Begin, "unexpected " + typed);
  }
}

}  // namespace

struct CompanyFilter::Compiled {
  const MuParser* Calls = nullptr;
  muParserHandle_t Handle = nullptr;
  std::vector<ReportColumn> Columns;
  // The figures' values as muparser reads them, at addresses that never move.
  std::unique_ptr<double[]> Values;

  ~Compiled() {
    if (Handle != nullptr) Calls->Release(Handle);
  }
};

CompanyFilter::CompanyFilter(std::unique_ptr<Compiled> compiled) : compiled_(std::move(compiled)) {}
CompanyFilter::CompanyFilter(CompanyFilter&&) noexcept = default;
CompanyFilter& CompanyFilter::operator=(CompanyFilter&&) noexcept = default;
CompanyFilter::~CompanyFilter() = default;

std::span<const ReportColumn> CompanyFilter::Columns() const { return compiled_->Columns; }

bool CompanyFilter::Passes(const ReportedCompany& company) const {
  Compiled& c = *compiled_;
  for (std::size_t i = 0; i < c.Columns.size(); ++i) {
    const std::optional<double> value = c.Columns[i].Value(company);
    if (!value || !c.Columns[i].Figure->Meaningful(company.Record)) return false;
    c.Values[i] = *value;
  }
  dividedByZero = false;
  const double result = c.Calls->Eval(c.Handle);
  if (c.Calls->Error(c.Handle)) {
    c.Calls->ErrorReset(c.Handle);
    return false;
  }
  return !dividedByZero && !std::isnan(result) && result != 0;
}

ParsedFilter ParseFilter(std::string_view text) {
  const Reader reader(text);
  if (Trimmed(text).empty()) return {.Fault = {1, "the expression is empty"}};
  Reading reading = reader.Read();
  if (reading.Fault) return {.Fault = *reading.Fault};
  if (std::optional<FilterFault> fault = OrderFault(reader, reading.Tokens, text.size())) return {.Fault = *fault};

  const LoadedLibrary& library = MuParserLibrary();
  const MuParser* calls = library.Calls;
  if (calls == nullptr) return {.Fault = {0, "the expression library cannot be loaded: " + library.Why}};
  auto compiled = std::make_unique<CompanyFilter::Compiled>();
  compiled->Calls = calls;
  compiled->Columns = std::move(reading.Columns);
  compiled->Values = std::make_unique<double[]>(std::max<std::size_t>(1, compiled->Columns.size()));
  compiled->Handle = calls->Create(muBASETYPE_FLOAT);
  muParserHandle_t h = compiled->Handle;
  calls->DefineOprt(h, DivideOperator, Divide, DividePrecedence, muOPRT_ASCT_LEFT, /*optimize=*/0);
  calls->DefineInfixOprt(h, "!", Negate, /*optimize=*/0);
  for (std::size_t i = 0; i < compiled->Columns.size(); ++i) {
    const std::string name(compiled->Columns[i].Key());
    compiled->Values[i] = 1;
    calls->DefineVar(h, name.c_str(), &compiled->Values[i]);
  }
  const std::vector<Piece> pieces = Translated(reading.Tokens, text.size());
  const std::string translation = Joined(pieces);
  calls->SetExpr(h, translation.c_str());
  // muparser reads the expression on its first evaluation.
  dividedByZero = false;
  (void)calls->Eval(h);
  if (calls->Error(h)) {
    const int code = calls->ErrorCode(h);
    const int pos = calls->ErrorPos(h);
    const char* token = calls->ErrorToken(h);
    FilterFault fault =
        MuParserFault(reader, text, pieces, code, pos < 0 ? 0 : std::size_t(pos), token != nullptr ? token : "");
    calls->ErrorReset(h);
    return {.Fault = std::move(fault)};
  }
  return {.Filter = CompanyFilter(std::move(compiled))};
}
