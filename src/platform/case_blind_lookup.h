#pragma once
// The one case-blind lookup of names in an open directory, as the case-blind
// file systems the data files come from had it: the name as given, then its
// upper-case form, then the first other entry that matches it with ASCII
// letter case ignored, in directory order, each only where the caller takes
// it. What a name found is opened for is left to the callers.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CaseBlindLookup {
 public:
  // Takes or passes over a candidate: its name, and its type as the listing
  // gives it (DT_UNKNOWN for a name tried before any listing). true ends the
  // lookup with that name.
  using Accept = std::function<bool(const std::string& name, unsigned char type)>;
  // Which entries of the listing are kept, by name and type: only those a
  // lookup may ask for, so that memory goes with them, not with the directory.
  using Keep = std::function<bool(std::string_view name, unsigned char type)>;

  // dir stays the caller's, open for as long as the lookup is used.
  CaseBlindLookup(int dir, Keep keep);

  // The first candidate for name that accept takes. With tryFirst the name
  // as given and its upper-case form are tried before any listing, so that
  // a file of either name costs none; without, they are taken from the
  // listing like the others. The directory is listed on the first lookup
  // that needs it, once for the lookup's life. One that cannot be listed
  // still gives the name as given and upper-cased.
  std::optional<std::string> Find(std::string_view name, const Accept& accept, bool tryFirst);

  // Once listed: no entry that the listing kept matches name, of any kind.
  // False before a listing and where the directory could not be listed.
  bool Free(std::string_view name) const;

 private:
  struct Entry {
    std::string Name;
    unsigned char Type;
  };
  using Entries = std::vector<Entry>;

  void List();
  std::pair<Entries::const_iterator, Entries::const_iterator> Matching(std::string_view name) const;

  int dir_;
  Keep keep_;
  bool tried_ = false;
  bool listed_ = false;
  Entries entries_;  // by name with letter case ignored, names equal so in directory order
};

// What an open directory holds under a name, ASCII letter case ignored.
struct NameMatch {
  // The regular file that matches, in the lookup's order: the name itself,
  // its upper-case form, or the first other match in directory order.
  // Anything else of a matching name (a directory, a dangling link) is
  // passed over; a link counts by what it leads to. nullopt where no regular
  // file matches.
  std::optional<std::string> File;
  // The directory was listed, and no entry of it matches the name, of any
  // kind: a file made under the name is new.
  bool Free = false;

  bool operator==(const NameMatch&) const = default;
};

// The match in the open directory dir of each of names. At most one listing
// of the directory however many names there are, and a stat only of the
// entries that match one whose type the listing does not give.
std::vector<NameMatch> FindNamesIgnoringCase(int dir, std::span<const std::string> names);
