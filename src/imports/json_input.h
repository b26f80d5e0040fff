#pragma once
// The one way the readers of this layer take JSON: the bytes of an input fed
// to nlohmann-json's event (SAX) reader, bounded by caps on each kind of
// token, with where each byte stands. What the events mean is the reader's.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

#include "imports/input_bytes.h"

// What each byte of a JSON text belongs to, taken one at a time, so that a
// reader can end a token that grows past a cap before nlohmann's reader
// holds all of it.
class JsonTokens {
 public:
  enum class Token { None, String, Number, Word };  // Word: true, false, null or junk
  // The token c belongs to: a string's quotes belong to the string; a blank
  // or punctuation to none.
  Token Take(char c);
  // The bytes of the token being taken, a string's without its quotes; 0
  // between tokens and once a string has ended.
  std::size_t Length() const { return length_; }

 private:
  Token token_ = Token::None;
  bool escaped_ = false;
  std::size_t length_ = 0;
};

// The bytes of InputBytes one by one, as nlohmann's reader takes its input.
// The reader keeps every byte of a token, and every byte since its last one
// for its messages, so a run of blanks goes to it as one blank, and a token
// that grows past its cap ends the input before that byte: any input costs
// the reader the same bounded memory.
class JsonInput {
 public:
  // The most bytes a token of each kind may have, a string's without its quotes.
  struct Caps {
    std::size_t String, Number, Word;
  };

  JsonInput(InputBytes& input, Caps caps) : input_(input), caps_(caps) {}
  JsonInput(const JsonInput&) = delete;
  JsonInput& operator=(const JsonInput&) = delete;

  // Gives the whole input to events, which hear of bad JSON by parse_error;
  // false when the reader threw instead (memory), which is the same kind of
  // failure to the user.
  bool Read(nlohmann::json_sax<nlohmann::json>& events);

  // The line of the last byte taken that is not a blank: the reader takes
  // one byte past a number before it hands the number on.
  long Line() const { return contentLine_; }
  // The place of the byte at the reader's position (the count of bytes it
  // has taken, as parse_error gives it), or of the end when it is past them.
  InputPlace PlaceOf(std::size_t position) const;
  // The kind of the token that was longer than its cap, where the input was
  // ended; None when it was not.
  JsonTokens::Token Cut() const { return cut_; }
  // Where that token's first byte past its cap stands.
  InputPlace CutAt() const { return next_; }
  // Whether any byte was other than a blank or the byte order mark.
  bool HeldContent() const { return heldContent_; }

 private:
  struct Iterator;

  bool AtEnd();
  char Current() const { return held_.front(); }
  void Advance();
  // Sees that the next byte is taken into account as a token's, unless it
  // would make its token too long; false at the end of the input.
  bool Admit();
  void Consume();
  void SkipBlanks();

  InputBytes& input_;
  Caps caps_;
  std::string_view held_;
  bool admitted_ = false;                              // the first byte of held_ has been through tokens_
  JsonTokens::Token token_ = JsonTokens::Token::None;  // the admitted byte's
  JsonTokens tokens_;
  InputPlace next_;              // of the first byte of held_
  InputPlace handed_[2];         // of the last byte given to the reader, and of the one before
  std::size_t handedCount_ = 0;  // bytes given to the reader
  std::size_t taken_ = 0;        // bytes admitted, the blanks not given included
  long contentLine_ = 1;
  JsonTokens::Token cut_ = JsonTokens::Token::None;
  bool heldContent_ = false;
};

// Taken for every byte of an input: kept where the compiler can inline it.
inline bool IsJsonPunctuation(char c) {
  switch (c) {
    case '[':
    case ']':
    case '{':
    case '}':
    case ':':
    case ',':
      return true;
    default:
      return false;
  }
}

inline JsonTokens::Token JsonTokens::Take(char c) {
  if (token_ == Token::String) {
    if (escaped_) {
      escaped_ = false;
    } else if (c == '\\') {
      escaped_ = true;
    } else if (c == '"') {
      token_ = Token::None;
      length_ = 0;
      return Token::String;
    }
    ++length_;
    return Token::String;
  }
  if (c == '"') {
    token_ = Token::String;
    length_ = 0;
    return token_;
  }
  if (IsInputBlank(c) || IsJsonPunctuation(c)) {
    token_ = Token::None;
    length_ = 0;
    return token_;
  }
  if (token_ == Token::None) token_ = (c >= '0' && c <= '9') || c == '-' ? Token::Number : Token::Word;
  ++length_;
  return token_;
}
