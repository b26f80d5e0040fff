/*
 * Turns the list of period changes a save or a check returns into lines on standard error and a
 * one-line count. Both tellers walk file.Changes in order and pass each line to Tell, which puts
 * the file name and the period's date in front. The explained form also sets the stored record
 * beside the given one, field by field.
 */
#include "cli/period_changes.h"

#include <string>
#include <utility>

#include "platform/cp437.h"
#include "record/exported_text.h"
#include "record/record_exchange.h"

namespace {

// How a field reads in a line: a figure as --export writes it, a text quoted.
std::string FieldValue(const CompanyRecord& record, std::size_t field) {
  if (field == NameField) return '"' + Cp437TextToUtf8(record.CompanyName.View()) + '"';
  if (field == TickerField) return '"' + Cp437TextToUtf8(record.TickerSymbol.View()) + '"';
  return ShortestReal6(*Figures(record)[field]);
}

// Its key, as --export and --import name its column.
std::string_view FieldKey(std::size_t field) {
  if (field == NameField) return "name";
  if (field == TickerField) return "ticker";
  // Figure 0 has its key in RecordColumns[4], figure 3 in RecordColumns[7], so the figures must
  // stay together there in the order Figures gives them.
  return RecordColumns[4 + field].Key;
}

void Tell(CommandStreams& io, const SavedFile& file, const PeriodChange& change, std::string what) {
  io.Tell({.Where = file.Name + ": " + Cp437TextToUtf8(change.Date.View()), .What = std::move(what)});
}

}  // namespace

void TellPeriodChanges(CommandStreams& io, const SavedFile& file) {
  for (const PeriodChange& change : file.Changes) Tell(io, file, change, change.Added ? "added" : "corrected");
}

void TellPeriodChangesExplained(CommandStreams& io, const SavedFile& file, std::span<const CompanyRecord> periods) {
  for (const PeriodChange& change : file.Changes) {
    if (change.Added) {
      Tell(io, file, change, "would be added");
      continue;
    }
    std::string fields;
    for (std::size_t field = 0; field < change.Changed.size(); ++field) {
      if (!change.Changed[field]) continue;
      if (!fields.empty()) fields += ", ";
      // Period indexes the request's periods unchecked, so periods in another order would show the
      // wrong new value.
      fields += std::string(FieldKey(field)) + " " + FieldValue(change.Stored, field) + " to " +
                FieldValue(periods[change.Period], field);
    }
    Tell(io, file, change, "would be corrected: " + fields);
  }
}

std::string ChangeCounts(const SavedFile& file, std::size_t count) {
  std::size_t added = 0;
  for (const PeriodChange& change : file.Changes) added += change.Added;
  // With 7 periods given and 3 changes, 2 of them added, this makes 2 added, 1 corrected, 4
  // unchanged. count must not be below the number of changes, or the unsigned subtraction wraps.
  const std::pair<std::size_t, const char*> parts[] = {
      {added, "added"}, {file.Changes.size() - added, "corrected"}, {count - file.Changes.size(), "unchanged"}};
  std::string counts;
  for (const auto& [n, what] : parts) {
    if (n == 0) continue;
    // Only the first part shown carries the noun, in its own number: "1 period corrected, 4
    // unchanged".
    counts += counts.empty() ? std::to_string(n) + (n == 1 ? " period " : " periods ") : ", " + std::to_string(n) + " ";
    counts += what;
  }
  return counts;
}
