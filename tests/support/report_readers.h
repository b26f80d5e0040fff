/*
 * Parses CSV and JSON text into plain strings and vectors, and gives nullopt instead of a partial
 * result when the text breaks a rule. ReadCsv is a single pass with one index. JsonReader is a
 * recursive descent parser whose methods share the position at_: each moves it past what it has
 * accepted, and Read finally checks that nothing but white space is left. Numbers stay as text, so
 * a test can compare the exact digits written.
 */
#pragma once
// Strict little readers for the report's CSV (RFC 4180, CRLF line ends) and
// JSON, so that tests check what a spreadsheet or a script would read rather
// than how the text happens to look. Header-only: the end-to-end tests use
// them too.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using CsvRows = std::vector<std::vector<std::string>>;

// nullopt for anything RFC 4180 does not allow: a quote inside an unquoted
// field, text after a closing quote, an unclosed quote, a record not ended
// by CRLF.
inline std::optional<CsvRows> ReadCsv(std::string_view text) {
  // Empty text gives zero rows, while a lone CRLF gives one row with one empty field.
  CsvRows rows;
  std::size_t i = 0;
  while (i < text.size()) {
    std::vector<std::string> row;
    for (;;) {
      std::string field;
      if (i < text.size() && text[i] == '"') {
        // Ends with i just past the closing quote. A doubled quote stands for one, so "a""b" in
        // quotes reads as a"b.
        for (++i;; ++i) {
          if (i >= text.size()) return std::nullopt;
          if (text[i] != '"') {
            field += text[i];
          } else if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            ++i;
          } else {
            ++i;
            break;
          }
        }
      } else {
        // Also stops at a bare CR or LF, which the line end check below then refuses.
        while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
          if (text[i] == '"') return std::nullopt;
          field += text[i++];
        }
      }
      row.push_back(std::move(field));
      // Going round again after a comma means that a comma right before the line end still yields
      // a last, empty field.
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      // Text after a closing quote and a missing final line end both fail here. i is never past
      // the end, so substr cannot throw.
      if (text.substr(i, 2) != "\r\n") return std::nullopt;
      i += 2;
      break;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

struct JsonValue {
  // There is no kind for true or false, so the reader gives nullopt for them.
  enum class Kind { Null, Number, String, Array, Object };
  Kind Type = Kind::Null;
  std::string Text;               // a string's bytes (\u00XX as the byte XX), or a number as written
  std::vector<JsonValue> Items;   // an array's items, or an object's values in the order written
  std::vector<std::string> Keys;  // an object's keys, one per item

  // Gives the first match if a key is repeated, and nullptr if it is absent or this is not an
  // object. The pointer is good only while Items stays unchanged.
  const JsonValue* Member(std::string_view key) const {
    for (std::size_t i = 0; i < Keys.size(); ++i)
      if (Keys[i] == key) return &Items[i];
    return nullptr;
  }
};

// RFC 8259, except that \u escapes above U+00FF are refused: the report
// writes none. nullopt for anything else that is not JSON.
class JsonReader {
 public:
  static std::optional<JsonValue> Read(std::string_view text) {
    JsonReader reader(text);
    std::optional<JsonValue> value = reader.Value();
    reader.SkipSpace();
    // Anything after the first value is refused: "1 2" reads 1 and stops short of the end.
    if (!value || reader.at_ != text.size()) return std::nullopt;
    return value;
  }

 private:
  explicit JsonReader(std::string_view text) : text_(text) {}

  void SkipSpace() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
      ++at_;
  }
  // White space is skipped even when the answer is false, so a failed Take can still move at_.
  bool Take(char c) {
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool Digit() const { return at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; }

  std::optional<JsonValue> Value() {
    SkipSpace();
    if (at_ >= text_.size()) return std::nullopt;
    JsonValue value;
    const char c = text_[at_];
    // Only the four letters are checked here; in "nullx" the x is left over and makes the caller
    // fail.
    if (text_.substr(at_, 4) == "null") {
      at_ += 4;
    } else if (c == '"') {
      std::optional<std::string> s = String();
      if (!s) return std::nullopt;
      value.Type = JsonValue::Kind::String;
      value.Text = std::move(*s);
    } else if (c == '[') {
      ++at_;
      value.Type = JsonValue::Kind::Array;
      // The empty array is handled before the loop, so after a comma a value must follow and
      // "[1,]" is refused.
      if (Take(']')) return value;
      do {
        std::optional<JsonValue> item = Value();
        if (!item) return std::nullopt;
        value.Items.push_back(std::move(*item));
      } while (Take(','));
      if (!Take(']')) return std::nullopt;
    } else if (c == '{') {
      ++at_;
      value.Type = JsonValue::Kind::Object;
      if (Take('}')) return value;
      do {
        // String expects the quote right at at_, so the space before a key has to be skipped
        // first.
        SkipSpace();
        std::optional<std::string> key = String();
        if (!key || !Take(':')) return std::nullopt;
        std::optional<JsonValue> member = Value();
        if (!member) return std::nullopt;
        // Key and value are added together, only once both are read, so that Keys[i] always
        // belongs to Items[i].
        value.Keys.push_back(std::move(*key));
        value.Items.push_back(std::move(*member));
      } while (Take(','));
      if (!Take('}')) return std::nullopt;
    } else {
      std::optional<std::string> number = Number();
      if (!number) return std::nullopt;
      value.Type = JsonValue::Kind::Number;
      value.Text = std::move(*number);
    }
    return value;
  }

  std::optional<std::string> Number() {
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    if (!Digit()) return std::nullopt;
    // A leading 0 ends the whole part: "012" reads as 0, and the leftover 12 then fails in the
    // caller.
    if (text_[at_] == '0')
      ++at_;
    else
      while (Digit()) ++at_;
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!Digit()) return std::nullopt;
      while (Digit()) ++at_;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!Digit()) return std::nullopt;
      while (Digit()) ++at_;
    }
    return std::string(text_.substr(start, at_ - start));
  }

  std::optional<std::string> String() {
    if (at_ >= text_.size() || text_[at_] != '"') return std::nullopt;
    std::string s;
    for (++at_; at_ < text_.size(); ++at_) {
      const auto byte = static_cast<std::uint8_t>(text_[at_]);
      if (byte == '"') {
        ++at_;
        return s;
      }
      // Control characters must be escaped in JSON, so a raw line break inside a string is
      // refused.
      if (byte < 0x20) return std::nullopt;
      if (byte != '\\') {
        s += char(byte);
        continue;
      }
      if (++at_ >= text_.size()) return std::nullopt;
      switch (text_[at_]) {
        case '"':
          s += '"';
          break;
        case '\\':
          s += '\\';
          break;
        case '/':
          s += '/';
          break;
        case 'b':
          s += '\b';
          break;
        case 'f':
          s += '\f';
          break;
        case 'n':
          s += '\n';
          break;
        case 'r':
          s += '\r';
          break;
        case 't':
          s += '\t';
          break;
        case 'u': {
          // at_ is on the u, so the last hex digit is at at_ + 4 and must lie inside the text.
          if (at_ + 4 >= text_.size()) return std::nullopt;
          unsigned code = 0;
          for (int k = 1; k <= 4; ++k) {
            const char h = text_[at_ + k];
            const int digit = h >= '0' && h <= '9'   ? h - '0'
                              : h >= 'a' && h <= 'f' ? h - 'a' + 10
                              : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                     : -1;
            if (digit < 0) return std::nullopt;
            code = code * 16 + unsigned(digit);
          }
          if (code > 0xFF) return std::nullopt;
          s += char(code);
          // Stops on the last hex digit; the loop's own step moves past it.
          at_ += 4;
          break;
        }
        default:
          return std::nullopt;
      }
    }
    // The text ended before a closing quote.
    return std::nullopt;
  }

  // Only a view, so the text must outlive the reader; the values returned hold their own copies.
  std::string_view text_;
  std::size_t at_ = 0;
};
