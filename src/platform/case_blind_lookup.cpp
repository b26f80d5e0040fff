/*
 * Finds directory entries by name without regard to letter case, for one name or a batch. The
 * first lookup that needs it reads the directory into a vector sorted by case-blind order, and
 * later lookups search that vector by halving. The batch function keeps only entries that match a
 * wanted name, and uses one lookup for all names so that they share the listing.
 */
#include "platform/case_blind_lookup.h"

#include <dirent.h>

#include <algorithm>
#include <unordered_set>

#include "platform/file_ops.h"
#include "platform/text.h"

namespace {

// Names up to this many are looked for by a stat of each before any listing;
// more go to the listing at once, which the names not found would cost anyway.
constexpr std::size_t StatFirstNames = 4;

bool BeforeIgnoringCase(std::string_view a, std::string_view b) { return CompareIgnoringCase(a, b) < 0; }

}  // namespace

CaseBlindLookup::CaseBlindLookup(int dir, Keep keep) : dir_(dir), keep_(std::move(keep)) {}

std::optional<std::string> CaseBlindLookup::Find(std::string_view name, const Accept& accept, bool tryFirst) {
  const std::string exact(name), upper = UpperCased(name);
  std::vector<const std::string*> direct = {&exact};
  // A name already in upper case is listed once, so accept isn't asked about it twice.
  if (upper != exact) direct.push_back(&upper);
  if (tryFirst)
    for (const std::string* each : direct)
      if (accept(*each, DT_UNKNOWN)) return *each;
  if (!tried_) List();
  // With tryFirst both names have been refused above, so they are tried here only without it.
  if (!listed_) {
    if (!tryFirst)
      for (const std::string* each : direct)
        if (accept(*each, DT_UNKNOWN)) return *each;
    return std::nullopt;
  }
  const auto [from, to] = Matching(name);
  if (!tryFirst)
    for (const std::string* each : direct)
      for (auto entry = from; entry != to; ++entry)
        if (entry->Name == *each && accept(entry->Name, entry->Type)) return entry->Name;
  // The exact and upper-case names were already offered to accept, so they are skipped here.
  for (auto entry = from; entry != to; ++entry)
    if (entry->Name != exact && entry->Name != upper && accept(entry->Name, entry->Type)) return entry->Name;
  return std::nullopt;
}

bool CaseBlindLookup::Free(std::string_view name) const {
  if (!listed_) return false;
  const auto [from, to] = Matching(name);
  return from == to;
}

void CaseBlindLookup::List() {
  // Set before the outcome is known, so a directory that can't be listed isn't read again for each
  // name.
  tried_ = true;
  listed_ = Files().ListDirectory(dir_, [this](const char* entry, unsigned char type) {
    if (keep_(entry, type)) entries_.push_back({entry, type});
    return true;
  });
  // Must be stable: names equal but for case, such as "Abc" and "aBC", stay in directory order,
  // which decides which one Find returns.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return BeforeIgnoringCase(a.Name, b.Name); });
}

// Both searches rely on the order made by List; the range is empty when nothing matches.
std::pair<CaseBlindLookup::Entries::const_iterator, CaseBlindLookup::Entries::const_iterator> CaseBlindLookup::Matching(
    std::string_view name) const {
  const auto from = std::partition_point(entries_.begin(), entries_.end(),
                                         [name](const Entry& e) { return BeforeIgnoringCase(e.Name, name); });
  const auto to =
      std::partition_point(from, entries_.end(), [name](const Entry& e) { return !BeforeIgnoringCase(name, e.Name); });
  return {from, to};
}

std::vector<NameMatch> FindNamesIgnoringCase(int dir, std::span<const std::string> names) {
  // Declared before the lookup, whose filter holds a reference to it.
  std::unordered_set<std::string> wanted;  // by the folded name
  for (const std::string& name : names) wanted.insert(UpperCased(name));
  CaseBlindLookup lookup(
      dir, [&wanted](std::string_view entry, unsigned char) { return wanted.contains(UpperCased(entry)); });
  const auto regular = [dir](const std::string& name, unsigned char type) { return IsRegularEntry(dir, name, type); };
  const bool statFirst = names.size() <= StatFirstNames;
  std::vector<NameMatch> found(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    found[i].File = lookup.Find(names[i], regular, statFirst);
    // When Find returns nothing it has already tried to list the directory, so Free has an answer
    // unless the listing failed, and then it stays false.
    found[i].Free = !found[i].File && lookup.Free(names[i]);
  }
  return found;
}
