#include "imports/json_input.h"

#include <cstdint>
#include <exception>
#include <iterator>

// The input as nlohmann's reader takes it: a pair of iterators, the end one
// without an input.
struct JsonInput::Iterator {
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  JsonInput* input = nullptr;

  char operator*() const { return input->Current(); }
  Iterator& operator++() {
    input->Advance();
    return *this;
  }
  Iterator operator++(int) {
    Iterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const Iterator& other) const { return AtEnd() == other.AtEnd(); }
  bool AtEnd() const { return input == nullptr || input->AtEnd(); }
};

bool JsonInput::Read(nlohmann::json_sax<nlohmann::json>& events) {
  try {
    (void)nlohmann::json::sax_parse(Iterator{this}, Iterator{}, &events);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

InputPlace JsonInput::PlaceOf(std::size_t position) const {
  if (position == 0) return InputPlace{};
  if (position > handedCount_) return next_;
  return position == handedCount_ ? handed_[0] : handed_[1];
}

inline bool JsonInput::AtEnd() { return !Admit(); }

inline bool JsonInput::Admit() {
  if (cut_ != JsonTokens::Token::None) return false;
  if (held_.empty()) {
    held_ = input_.Next();
    if (held_.empty()) return false;
  }
  if (admitted_) return true;
  const char c = held_.front();
  token_ = tokens_.Take(c);
  const std::size_t cap = token_ == JsonTokens::Token::String   ? caps_.String
                          : token_ == JsonTokens::Token::Number ? caps_.Number
                          : token_ == JsonTokens::Token::Word   ? caps_.Word
                                                                : SIZE_MAX;
  if (tokens_.Length() > cap) {
    cut_ = token_;
    return false;
  }
  if (!IsInputBlank(c) && !(taken_ < ByteOrderMark.size() && c == ByteOrderMark[taken_])) heldContent_ = true;
  ++taken_;
  admitted_ = true;
  return true;
}

inline void JsonInput::Consume() {
  const char c = held_.front();
  held_.remove_prefix(1);
  admitted_ = false;
  if (!IsInputBlank(c)) contentLine_ = next_.Line();
  next_.Pass(c);
}

inline void JsonInput::Advance() {
  const bool betweenTokens = token_ == JsonTokens::Token::None && IsInputBlank(Current());
  handed_[1] = handed_[0];
  handed_[0] = next_;
  ++handedCount_;
  Consume();
  if (betweenTokens) SkipBlanks();
}

// The reader has had one blank of the run; the others are only counted, a
// buffer at a time, so that a gigabyte of them costs neither memory nor
// much time. Between tokens a blank belongs to none, as Admit would find.
inline void JsonInput::SkipBlanks() {
  while (cut_ == JsonTokens::Token::None && !admitted_) {
    if (held_.empty()) held_ = input_.Next();
    std::size_t blanks = 0;
    while (blanks < held_.size() && IsInputBlank(held_[blanks])) ++blanks;
    next_.PassAll(held_.substr(0, blanks));
    taken_ += blanks;
    held_.remove_prefix(blanks);
    if (!held_.empty() || blanks == 0) return;
  }
}
