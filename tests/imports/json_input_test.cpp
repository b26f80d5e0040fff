#include "imports/json_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Token = JsonTokens::Token;

// Every event the reader gives, as text, and where it found bad JSON.
class Recorder : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::vector<std::string> Events;
  std::optional<std::size_t> ErrorAt;

  bool null() override { return Add("null"); }
  bool boolean(bool value) override { return Add(value ? "true" : "false"); }
  bool number_integer(number_integer_t value) override { return Add("int " + std::to_string(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Add("uint " + std::to_string(value)); }
  bool number_float(number_float_t, const string_t& text) override { return Add("float " + text); }
  bool string(string_t& text) override { return Add("string " + text); }
  bool binary(binary_t&) override { return Add("binary"); }
  bool start_object(std::size_t) override { return Add("{"); }
  bool key(string_t& name) override { return Add("key " + name); }
  bool end_object() override { return Add("}"); }
  bool start_array(std::size_t) override { return Add("["); }
  bool end_array() override { return Add("]"); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
    ErrorAt = position;
    return false;
  }

 private:
  bool Add(std::string event) {
    Events.push_back(std::move(event));
    return true;
  }
};

constexpr JsonInput::Caps Wide{.String = 4096, .Number = 4096, .Word = 4096};

struct Read {
  std::vector<std::string> events;
  std::string errorAt;  // "L:C", empty when the JSON was good
  Token cut;
  std::string cutAt;
  bool content;
};

std::string At(const InputPlace& place) { return std::to_string(place.Line()) + ":" + std::to_string(place.Column()); }

Read ReadAll(std::string_view text, JsonInput::Caps caps = Wide) {
  const ByteSource source = ContentSource(text);
  InputBytes bytes(source);
  JsonInput json(bytes, caps);
  Recorder events;
  EXPECT_TRUE(json.Read(events));
  return {events.Events, events.ErrorAt ? At(json.PlaceOf(*events.ErrorAt)) : "", json.Cut(), At(json.CutAt()),
          json.HeldContent()};
}

}  // namespace

// A run of blanks goes to the reader as one blank, but blanks within a
// string stay the string's own: the events are those of the text as written.
TEST(JsonInputTest, GivesTheReaderTheEventsOfTheTextAsWritten) {
  const std::vector<std::string> want = {"[", "uint 1", "string a  \t b", "{", "key k", "null", "}", "]"};
  for (std::string_view text :
       {"[1,\"a  \\t b\",{\"k\":null}]", " \r\n [ 1 ,\n\n\t\t \"a  \\t b\" , {  \"k\" :   null } ] \n",
        "\xEF\xBB\xBF[1,\"a  \\t b\",{\"k\":null}]"}) {
    SCOPED_TRACE(text);
    const Read read = ReadAll(text);
    EXPECT_EQ(read.events, want);
    EXPECT_EQ(read.errorAt, "");
    EXPECT_EQ(read.cut, Token::None);
  }
}

// Bad JSON is placed at the byte the reader stopped on, lines ended as any
// system ends them, columns counted in bytes; past the end, just after it.
TEST(JsonInputTest, PlacesBadJsonWhereTheReaderStopped) {
  // Runs of blanks that the input's buffers of 64 KiB cut in two, one at a CR LF.
  const std::string longRun = "[1," + std::string(200000, ' ') + "\n\t x]";
  const std::string cutCrLf = "[1," + std::string(65532, ' ') + "\r\n  ]";
  struct Case {
    const char* name;
    std::string_view text;
    const char* at;
  };
  const Case cases[] = {
      {"first byte", "x", "1:1"},
      {"after a line feed", "[1,\n  ]", "2:3"},
      {"after a carriage return alone", "[1,\r  ]", "2:3"},
      {"after CR LF", "[1,\r\n  ]", "2:3"},
      {"after a run of blanks", "[1,      \n\n\n     x]", "4:6"},
      {"after a run longer than a buffer", longRun, "2:3"},
      {"after a CR LF cut by a buffer's end", cutCrLf, "2:3"},
      {"a number the reader read one byte past", "{1 }", "1:2"},
      {"a number at a line's end", "{\n12\n}", "2:2"},
      {"past the end", "[1,\n  ", "2:3"},
      {"a byte order mark takes its columns", "\xEF\xBB\xBF]", "1:4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadAll(c.text).errorAt, c.at);
  }
}

// A token longer than its kind's cap ends the input before the byte past
// the cap, so the reader never holds more; one of exactly the cap is read.
TEST(JsonInputTest, EndsTheInputAtATokenLongerThanItsCap) {
  constexpr JsonInput::Caps Caps{.String = 4, .Number = 3, .Word = 5};
  struct Case {
    const char* name;
    std::string_view text;
    Token cut;
    const char* at;  // of the first byte past the cap
  };
  const Case cases[] = {
      {"string of the cap", "[\"abcd\"]", Token::None, ""},
      {"string past it", "[\n \"abcde\"]", Token::String, "2:7"},
      {"escapes count as written", "[\"a\\\"bc\"]", Token::String, "1:7"},
      {"number of the cap", "[123]", Token::None, ""},
      {"number past it", "[-123]", Token::Number, "1:5"},
      {"word past it", "[falsey]", Token::Word, "1:7"},
      {"a key is a string", "{\"abcdef\": 1}", Token::String, "1:7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Read read = ReadAll(c.text, Caps);
    EXPECT_EQ(read.cut, c.cut);
    if (c.cut != Token::None) {
      EXPECT_EQ(read.cutAt, c.at);
    }
    EXPECT_EQ(read.errorAt.empty(), c.cut == Token::None);  // a cut input ends short of its JSON
  }
}

TEST(JsonInputTest, HoldsContentOnlyPastBlanksAndTheByteOrderMark) {
  const std::pair<std::string_view, bool> cases[] = {
      {"", false}, {" \r\n\t", false}, {"\xEF\xBB\xBF  \n", false}, {"\xEF\xBB\xBF\xEF", true}, {"  0", true},
  };
  for (const auto& [text, content] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ReadAll(text).content, content);
  }
}

// The line of an event is that of the last byte read that is not a blank,
// though the reader reads one byte past a number before it gives it.
TEST(JsonInputTest, TheLineOfAnEventIsThatOfItsLastByte) {
  class Lines : public Recorder {
   public:
    explicit Lines(const JsonInput& json) : json_(json) {}
    std::vector<long> Seen;
    bool number_unsigned(number_unsigned_t) override {
      Seen.push_back(json_.Line());
      return true;
    }

   private:
    const JsonInput& json_;
  };
  const ByteSource source = ContentSource("[1,\n2\n\n,\r\n3\r\r]");
  InputBytes bytes(source);
  JsonInput json(bytes, Wide);
  Lines events(json);
  EXPECT_TRUE(json.Read(events));
  EXPECT_EQ(events.Seen, (std::vector<long>{1, 2, 5}));
}
