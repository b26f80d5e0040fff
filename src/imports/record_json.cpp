#include "imports/record_json.h"

#include <bitset>
#include <optional>
#include <string>

#include "imports/json_input.h"
#include "record/record_exchange.h"

namespace {

using Json = nlohmann::json;

class JsonImport : public nlohmann::json_sax<Json> {
 public:
  JsonImport(RowChecker& checker, const JsonInput& json) : checker_(checker), json_(json) {}

  bool null() override {
    return Value([&](std::size_t c) { checker_.SetNothing(c); });
  }
  bool boolean(bool value) override {
    return Value([&](std::size_t c) { checker_.SetOther(c, value ? "true" : "false"); });
  }
  bool number_integer(number_integer_t value) override { return Number(std::to_string(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Number(std::to_string(value)); }
  bool number_float(number_float_t, const string_t& text) override { return Number(text); }
  bool string(string_t& text) override {
    return Value([&](std::size_t c) { checker_.SetText(c, text); });
  }
  bool binary(binary_t&) override { return Misplaced("a value JSON text cannot hold"); }

  bool start_object(std::size_t) override {
    if (depth_ != 1) return Misplaced("an object");
    depth_ = 2;
    seen_.reset();
    column_.reset();
    afterKey_ = false;
    return checker_.BeginRow(json_.Line());
  }
  bool key(string_t& name) override {
    keyLine_ = json_.Line();
    checker_.AtLine(keyLine_);
    afterKey_ = true;
    column_ = ColumnNamed(name);
    if (!column_) {
      checker_.AddProblem(keyLine_, name, UnknownColumn(name));
    } else if (seen_[*column_]) {
      checker_.AddProblem(keyLine_, name, "given twice");
      column_.reset();
    } else {
      seen_[*column_] = true;
    }
    return true;
  }
  bool end_object() override {
    checker_.EndRow();
    depth_ = 1;
    return true;
  }
  bool start_array(std::size_t) override {
    if (depth_ != 0) return Misplaced("a list");
    depth_ = 1;
    return true;
  }
  bool end_array() override {
    depth_ = 0;
    return true;
  }
  // A number beyond a double's range is a number too large, as it is in CSV,
  // though the reader stops there.
  bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& error) override {
    constexpr int NumberOverflow = 406;
    if (error.id == NumberOverflow && !Cut()) {
      (void)Number(token);
      return false;
    }
    parseFailed_ = !Cut();
    return false;
  }

  // Where the input was ended for a token too long, what it was.
  void TellTooLong() {
    const bool key = depth_ == 2 && !afterKey_;
    const std::string_view column = depth_ == 2 && afterKey_ && column_ ? RecordColumns[*column_].Key : "";
    checker_.AddProblem(
        json_.Line(), column,
        std::string(key ? "a key" : "a cell") + " longer than " + std::to_string(MaxCellBytes) + " bytes");
  }

  bool ParseFailed() const { return parseFailed_; }

 private:
  bool Cut() const { return json_.Cut() != JsonTokens::Token::None; }

  template <typename Set>
  bool Value(Set set) {
    if (Cut()) return false;  // the value is cut short
    if (depth_ != 2) return Misplaced("a single value");
    afterKey_ = false;
    if (column_) set(*column_);  // an unknown key's value is told with the key
    return true;
  }

  bool Number(const std::string& text) {
    return Value([&](std::size_t c) { checker_.SetNumber(c, text); });
  }

  // Anything but an array of objects of plain values: reading stops there.
  bool Misplaced(std::string_view what) {
    const bool inObject = depth_ == 2 && column_;
    checker_.AddProblem(
        inObject ? keyLine_ : json_.Line(), inObject ? RecordColumns[*column_].Key : "",
        std::string(what) + (inObject ? " where a number or text belongs" : " where the array's next object belongs"));
    return false;
  }

  RowChecker& checker_;
  const JsonInput& json_;
  int depth_ = 0;  // 1 in the array, 2 in one of its objects
  std::bitset<RecordColumns.size()> seen_;
  std::optional<std::size_t> column_;  // of the key whose value comes next
  long keyLine_ = 0;
  bool afterKey_ = false;  // a key was read and its value not yet
  bool parseFailed_ = false;
};

}  // namespace

void ReadJsonRecords(InputBytes& input, RowChecker& checker) {
  JsonInput json(input, {.String = MaxCellBytes, .Number = MaxCellBytes, .Word = MaxCellBytes});
  JsonImport events(checker, json);
  if (!json.Read(events)) checker.AddProblem(0, "", "cannot be read as JSON");
  if (json.Cut() != JsonTokens::Token::None)
    events.TellTooLong();
  else if (events.ParseFailed() && !input.TooLarge() && !input.Failed())
    checker.AddProblem(json.Line(), "", "not valid JSON here");
}
