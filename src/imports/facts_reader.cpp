/*
 * Picks the wanted facts out of a facts file as its JSON streams by, without building a document
 * in memory. A stack of places follows the nesting, and the index of a wanted tag is handed down
 * from its concept through units and list to each fact. A fact's fields are gathered in whatever
 * order they come and judged by Keep at its closing brace. A handler that returns false ends the
 * parse, with the reason left in the FactsFound that the caller gets back.
 */
#include "imports/facts_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>

#include "record/real6.h"

namespace {

using Json = nlohmann::json;

// Where the reader is in the file:
// {"cik", "entityName", "facts": {TAXONOMY: {TAG: {"units": {UNIT: [FACT, ...]}}}}}.
enum class Place : std::uint8_t { Top, Facts, Taxonomy, Concept, Units, FactList, Fact, Ignored };

// The fields of a fact read so far.
struct FactFields {
  // A field that the fact lacks stays empty: without a form the fact is passed over, and without
  // an end or filing date it is refused.
  std::string Start, End, Form, Filed, Accn;
  // Tells a fact without a start, which is an instant, from one whose start is there but is no
  // date, which is refused.
  bool HasStart = false;
  std::optional<double> Value;
  // Set when "val" is text, even text made of digits. A null or boolean leaves Value unset
  // instead, and Keep refuses both alike.
  bool ValueNotANumber = false;
};

// Drops each event as it comes, but for the facts of the tags read.
class FactsEvents : public nlohmann::json_sax<Json> {
 public:
  FactsEvents(std::span<const TagRule> tags, FactsFound& found) : tags_(tags), found_(found) {
    // Deeper lets the stack grow no further than this, so no push reallocates it while a handler
    // holds a reference to its top frame.
    stack_.reserve(MaxFactsDepth);
  }

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t value) override { return Number(double(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Number(double(value)); }
  bool number_float(number_float_t value, const string_t&) override { return Number(value); }
  bool binary(binary_t&) override { return Value(); }

  bool string(string_t& text) override {
    if (At(Place::Top) && key_ == "entityName") found_.EntityName = text;
    // The number may come as text of digits, so "0000320193" counts and "" or "-5" does not;
    // Number takes the numeric form.
    if (At(Place::Top) && key_ == "cik")
      cikSeen_ = !text.empty() && text.find_first_not_of("0123456789") == string_t::npos;
    if (At(Place::Fact)) {
      if (key_ == "start") {
        fact_.Start = text;
        fact_.HasStart = true;
      } else if (key_ == "end") {
        fact_.End = text;
      } else if (key_ == "form") {
        fact_.Form = text;
      } else if (key_ == "filed") {
        fact_.Filed = text;
      } else if (key_ == "accn") {
        fact_.Accn = text;
      } else if (key_ == "val") {
        fact_.ValueNotANumber = true;
      }
    }
    return true;
  }

  bool key(string_t& name) override {
    if (stack_.empty()) return true;
    const Place at = stack_.back().Is;
    // Only the keys that say what comes next are kept.
    if (at == Place::Top || at == Place::Concept || at == Place::Fact || at == Place::Facts || at == Place::Units) {
      key_ = name;
    } else if (at == Place::Taxonomy) {
      if (stack_.back().Tag == UsGaap) found_.UsGaapSeen = true;
      // Looked up once per concept; the facts below then carry the index and need no search by
      // name.
      keyTag_ = TagNamed(taxonomy_, name);
    }
    return true;
  }

  bool start_object(std::size_t) override {
    if (!Deeper()) return false;
    if (stack_.empty()) return Push(Place::Top);
    const Frame& at = stack_.back();
    switch (at.Is) {
      case Place::Top:
        if (key_ == "facts") {
          factsSeen_ = true;
          return Push(Place::Facts);
        }
        break;
      case Place::Facts:
        taxonomy_ = key_;
        if (key_ == "ifrs-full") found_.IfrsSeen = true;
        // The frame's tag is borrowed here as a mark, so that key() can tell us-gaap from other
        // taxonomies without comparing text.
        return Push(Place::Taxonomy, key_ == "us-gaap" ? UsGaap : NoTag);
      case Place::Taxonomy:
        return Push(Place::Concept, keyTag_);
      case Place::Concept:
        // A concept not read has NoTag, so its units fall to Ignored along with all they hold.
        // Frames from Units down therefore have a tag that is a valid index into tags_.
        if (key_ == "units" && at.Tag != NoTag) return Push(Place::Units, at.Tag);
        break;
      case Place::FactList:
        fact_ = FactFields{};
        return Push(Place::Fact, at.Tag);
      default:
        break;
    }
    return Push(Place::Ignored);
  }

  bool start_array(std::size_t) override {
    if (!Deeper()) return false;
    if (stack_.empty()) return NotFacts();
    const Frame& at = stack_.back();
    if (at.Is == Place::Units && key_ == tags_[at.Tag].Unit) return Push(Place::FactList, at.Tag);
    return Push(Place::Ignored);
  }

  bool end_object() override {
    // Copied, as the frame is gone after the pop and its tag is still needed to judge the fact.
    const Frame done = stack_.back();
    stack_.pop_back();
    return done.Is != Place::Fact || Keep(done.Tag);
  }

  bool end_array() override {
    stack_.pop_back();
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
    found_.ParseErrorAt = position;
    return false;
  }

  bool IsFactsFile() const { return cikSeen_ && factsSeen_; }

 private:
  // Both lie above the index of any rule, which holds while there are fewer than 65,534 rules.
  static constexpr std::uint16_t NoTag = 0xFFFF, UsGaap = 0xFFFE;

  struct Frame {
    Place Is;
    std::uint16_t Tag;  // of a concept read, and of what is within it
  };

  bool At(Place place) const { return !stack_.empty() && stack_.back().Is == place; }

  bool Push(Place place, std::uint16_t tag = NoTag) {
    stack_.push_back({place, tag});
    return true;
  }

  bool Deeper() {
    if (stack_.size() < MaxFactsDepth) return true;
    return Stop("nested deeper than " + std::to_string(MaxFactsDepth) + " levels");
  }

  bool Value() { return !stack_.empty() || NotFacts(); }

  bool Number(double value) {
    if (stack_.empty()) return NotFacts();
    if (At(Place::Top) && key_ == "cik") cikSeen_ = value >= 0;
    if (At(Place::Fact) && key_ == "val") fact_.Value = value;
    return true;
  }

  bool NotFacts() { return Stop(std::string(NotAFactsFile)); }

  bool Stop(std::string what) {
    found_.Stopped = {.Kind = Failure::BadData, .What = std::move(what)};
    return false;
  }

  std::uint16_t TagNamed(std::string_view taxonomy, std::string_view name) const {
    for (std::size_t i = 0; i < tags_.size(); ++i)
      if (tags_[i].Concept == name && tags_[i].Taxonomy == taxonomy) return std::uint16_t(i);
    return NoTag;
  }

  bool Bad(std::uint16_t tag, std::string_view what) {
    return Stop(std::string(tags_[tag].Name) + ": a " + fact_.Form + " fact " + std::string(what));
  }

  // A fact of a report read must say when it was filed, where, for what
  // time and how much; one of another kind than its tag's can never give a
  // figure.
  bool Keep(std::uint16_t tag) {
    // The form must match exactly. A fact of another form is dropped before its fields are
    // checked, so a bad date in it does not stop the reading.
    const auto form = std::find(std::begin(ReportForms), std::end(ReportForms), fact_.Form);
    if (form == std::end(ReportForms)) return true;
    const std::optional<std::int32_t> end = DayOf(fact_.End), filed = DayOf(fact_.Filed);
    const std::optional<std::int32_t> start = fact_.HasStart ? DayOf(fact_.Start) : std::nullopt;
    if (!end) return Bad(tag, "whose \"end\" is not a date (YYYY-MM-DD)");
    if (fact_.HasStart && !start) return Bad(tag, "whose \"start\" is not a date (YYYY-MM-DD)");
    if (!filed) return Bad(tag, "whose \"filed\" is not a date (YYYY-MM-DD)");
    if (fact_.Accn.empty() || fact_.Accn.size() > 32) return Bad(tag, "without an accession number (\"accn\")");
    if (!fact_.Value || fact_.ValueNotANumber || !std::isfinite(*fact_.Value))
      return Bad(tag, "whose \"val\" is not a number");
    const double magnitude = std::fabs(*fact_.Value);
    // Zero has no smallest magnitude to meet and passes; other values must fit the six-byte real
    // in size, whatever their sign.
    if (magnitude > Real6Max || (magnitude != 0 && magnitude < Real6Min))
      return Bad(tag, "whose \"val\" is outside the six-byte range");
    const bool instant = !fact_.HasStart;
    // An instant gets its end as its start too, so that both days are set in what is kept.
    const std::int32_t from = start.value_or(*end);
    if (from > *end) return true;
    const Match by = tags_[tag].By;
    // For a Year rule the right side is false, so an instant is dropped and a span kept. For the
    // other rules but AnyDate it is true, so a span is dropped and an instant kept. AnyDate takes
    // both.
    if (by != Match::AnyDate && instant != (by != Match::Year)) return true;
    // Checked before the push, so the 100,000th fact is kept and the next one stops the reading.
    if (found_.Kept.size() == MaxFactsKept)
      return Stop("more than " + std::to_string(MaxFactsKept) +
                  " facts of annual and quarterly reports under the tags read");
    // The form is stored as its position in ReportForms, so the order of that list gives the
    // number its meaning.
    found_.Kept.push_back({tag, std::uint8_t(form - std::begin(ReportForms)), instant, from, *end, *filed, *fact_.Value,
                           std::move(fact_.Accn)});
    return true;
  }

  std::span<const TagRule> tags_;
  FactsFound& found_;
  std::vector<Frame> stack_;
  std::string key_;  // the last key of an object whose keys matter
  std::string taxonomy_;
  std::uint16_t keyTag_ = NoTag;
  FactFields fact_;
  bool cikSeen_ = false, factsSeen_ = false;
};

}  // namespace

FactsFound FindFacts(JsonInput& json, std::span<const TagRule> tags) {
  FactsFound found;
  FactsEvents events(tags, found);
  found.Unreadable = !json.Read(events);
  found.IsFactsFile = events.IsFactsFile();
  return found;
}
