#pragma once
// For the tests of the facts import: company facts files made by hand, in
// the layout the SEC writes, the fixtures cut from real filings, and what a
// year says of where its figures came from.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "imports/facts_import.h"
#include "record/record_exchange.h"

inline std::string Fixture(const char* name) {
  std::ifstream in(std::string(KESTROVA_FACTS_DIR) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  EXPECT_FALSE(bytes.str().empty()) << name;
  return bytes.str();
}

inline FactsRead Read(std::string_view json) { return ReadFacts("in.json", ContentSource(json)); }

inline std::string_view KeyOf(std::size_t figure) { return RecordColumns[4 + figure].Key; }

inline const FigureOrigin* OriginOf(const FiscalYear& year, double CompanyRecord::*field) {
  for (const FigureOrigin& found : year.Found)
    if (found.Figure == FigureIndex(field)) return &found;
  return nullptr;
}

// The tags a figure was read from, "A + B - C" for a sum; "A; B" for the
// parts of a figure of parts, "none" for a part without one; "" when the
// figure was not found.
inline std::string TagsOf(const std::vector<FactOrigin>& facts) {
  std::string tags;
  for (const FactOrigin& fact : facts)
    tags += (tags.empty() ? fact.Subtracted ? "-" : "" : fact.Subtracted ? " - " : " + ") + fact.Tag;
  return tags;
}
inline std::string TagsOf(const FiscalYear& year, double CompanyRecord::*field) {
  const FigureOrigin* origin = OriginOf(year, field);
  if (origin == nullptr) return "";
  if (origin->Parts.empty()) return TagsOf(origin->Facts);
  std::string parts;
  for (const PartOrigin& part : origin->Parts)
    parts += (parts.empty() ? "" : "; ") + (part.Facts.empty() ? std::string("none") : TagsOf(part.Facts));
  return parts;
}

inline std::string MissingOf(const FiscalYear& year) {
  std::string keys;
  for (std::size_t figure : year.Missing) keys += (keys.empty() ? "" : " ") + std::string(KeyOf(figure));
  return keys;
}

// One fact of a hand-made facts file.
struct F {
  std::string_view tag;  // "dei:..." outside us-gaap
  std::string_view start;
  std::string_view end;
  double val = 0;
  std::string_view unit = "USD";
  std::string_view form = "10-K";
  std::string_view filed = "2024-02-20";
  std::string_view accn = "0000000001-24-000001";
};

// The net income of the fiscal year 2023, which makes it a year of the file.
constexpr F Year2023{"NetIncomeLoss", "2023-01-01", "2023-12-31", 7};

inline std::string Number(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A company facts file of facts, in the layout the SEC writes: by taxonomy,
// tag and unit, each in the order of its first fact, the facts in the order given.
inline std::string FactsFile(const std::vector<F>& facts) {
  using Units = std::vector<std::pair<std::string, std::vector<const F*>>>;
  using Tags = std::vector<std::pair<std::string, Units>>;
  std::vector<std::pair<std::string, Tags>> taxonomies;
  const auto in = [](auto& list, const std::string& key) -> auto& {
    auto at = std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.first == key; });
    if (at == list.end()) at = list.insert(list.end(), {key, {}});
    return at->second;
  };
  for (const F& f : facts) {
    const std::size_t colon = f.tag.find(':');
    const bool named = colon != std::string_view::npos;
    Tags& tags = in(taxonomies, std::string(named ? f.tag.substr(0, colon) : "us-gaap"));
    Units& units = in(tags, std::string(named ? f.tag.substr(colon + 1) : f.tag));
    in(units, std::string(f.unit)).push_back(&f);
  }
  const auto joined = [](const auto& list, const auto& write) {
    std::string text;
    for (const auto& entry : list) text += (text.empty() ? "" : ",") + write(entry);
    return text;
  };
  const auto fact = [](const F* f) {
    return "\n  {" + (f->start.empty() ? "" : "\"start\": \"" + std::string(f->start) + "\", ") + "\"end\": \"" +
           std::string(f->end) + "\", \"val\": " + Number(f->val) + ", \"accn\": \"" + std::string(f->accn) +
           "\", \"fy\": 2023, \"fp\": \"FY\", \"form\": \"" + std::string(f->form) + "\", \"filed\": \"" +
           std::string(f->filed) + "\"}";
  };
  return "{\"cik\": 1234, \"entityName\": \"Test Co\", \"facts\": {" +
         joined(taxonomies,
                [&](const auto& taxonomy) {
                  return "\n\"" + taxonomy.first + "\": {" +
                         joined(taxonomy.second,
                                [&](const auto& tag) {
                                  return "\n \"" + tag.first + "\": {\"label\": \"x\", \"units\": {" +
                                         joined(tag.second,
                                                [&](const auto& unit) {
                                                  return "\"" + unit.first + "\": [" + joined(unit.second, fact) + "]";
                                                }) +
                                         "}}";
                                }) +
                         "}";
                }) +
         "}}\n";
}
