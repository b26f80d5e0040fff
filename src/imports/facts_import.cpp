/*
 * Turns the bytes of one facts file into fiscal years, or into one problem with the gap it counts
 * as. ReadFacts pulls the input through a byte cap and the JSON reader in a single pass, and
 * WhyNoYears then judges what that pass left behind. Only when it finds nothing wrong are the kept
 * facts indexed and put on one share basis, which the fiscal years and the optional trailing year
 * both use.
 */
#include "imports/facts_import.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "imports/checked_rows.h"
#include "imports/facts_reader.h"
#include "imports/json_input.h"
#include "imports/share_splits.h"
#include "imports/trailing_year.h"
#include "platform/cp437.h"

namespace {

// "line L, column C", as a person finds a place in a text editor.
std::string Where(const InputPlace& place) {
  return "line " + std::to_string(place.Line()) + ", column " + std::to_string(place.Column());
}

// Gap None means that nothing stands in the way and ReadFacts goes on; Why is then empty.
struct NoYears {
  FactsGap Gap = FactsGap::None;
  std::string Why;
};

// Why the file gives no years, in the order a person mends them: the input
// itself, then its JSON, then what it holds.
NoYears WhyNoYears(const InputBytes& bytes, const JsonInput& json, const FactsFound& found) {
  const auto damaged = [](std::string why) { return NoYears{FactsGap::Damaged, std::move(why)}; };
  // An input that ends early can also break the JSON, so the shortfall is asked first; otherwise
  // the problem could name a syntax error instead of the real cause.
  if (const std::string shortfall = bytes.Shortfall(); !shortfall.empty()) return damaged(shortfall);
  if (!json.HeldContent()) return {FactsGap::Empty, "is empty"};
  if (json.Cut() == JsonTokens::Token::String)
    return damaged("a string longer than " + std::to_string(MaxFactsStringBytes) + " bytes at " + Where(json.CutAt()));
  if (json.Cut() == JsonTokens::Token::Number)
    return damaged("a number longer than " + std::to_string(MaxFactsNumberBytes) + " characters at " +
                   Where(json.CutAt()));
  if (found.Stopped.Kind != Failure::None) return damaged(found.Stopped.What);
  if (found.ParseErrorAt) return damaged("not valid JSON at " + Where(json.PlaceOf(*found.ParseErrorAt)));
  if (!found.IsFactsFile) return damaged(std::string(NotAFactsFile));
  // UsGaapSeen takes at least one concept under "us-gaap", so an empty taxonomy counts as none.
  if (!found.UsGaapSeen)
    return {FactsGap::NotUsGaap,
            found.IfrsSeen
                ? "no us-gaap facts: the company reports under IFRS (ifrs-full), which this import does not read"
                : "no us-gaap facts"};
  return {};
}

}  // namespace

FactsRead ReadFacts(std::string_view source, const ByteSource& input, FactsOptions options) {
  const std::string named = PrintableUtf8(source);
  const std::vector<TagRule> tags = TagsRead();
  InputBytes bytes(input, MaxFactsBytes);
  JsonInput json(bytes, {.String = MaxFactsStringBytes, .Number = MaxFactsNumberBytes, .Word = SIZE_MAX});
  FactsFound found = FindFacts(json, tags);
  if (found.Unreadable)
    return {.Error = ImportProblem(named, 0, "", "cannot be read as JSON"), .Gap = FactsGap::Damaged};
  if (const NoYears none = WhyNoYears(bytes, json, found); none.Gap != FactsGap::None)
    return {.Error = ImportProblem(named, 0, "", none.Why), .Gap = none.Gap};
  const FactIndex facts(tags, std::move(found.Kept));
  const ShareBasis basis(facts);
  Result<std::vector<FiscalYear>> years = FiscalYears(facts, basis, found.EntityName);
  // NotFound is the one failure here that counts as a file without figures; any other counts as
  // damage.
  if (!years.Ok())
    return {.Error = ImportProblem(named, 0, "", years.Error.What),
            .Gap = years.Error.Kind == Failure::NotFound ? FactsGap::NoFiscalYear : FactsGap::Damaged};
  FactsRead read{.Years = std::move(years.Value)};
  if (!options.Trailing) return read;
  Result<std::optional<FiscalYear>> trailing = TrailingYear(facts, basis, read.Years.back(), found.EntityName);
  // A trailing year that fails takes the fiscal years already read with it: the result holds the
  // error alone.
  if (!trailing.Ok()) return {.Error = ImportProblem(named, 0, "", trailing.Error.What), .Gap = FactsGap::Damaged};
  if (trailing.Value)
    read.Years.push_back(std::move(*trailing.Value));
  else
    read.NoTrailing = "no quarterly report ends after the last fiscal year, " + read.Years.back().Record.DataDate.Str();
  return read;
}
