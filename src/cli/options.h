#pragma once
// The options of the command line, one row each: its name and value, the
// action it asks for or the actions it goes with, what it cannot go with,
// how its value is read, and its lines in --help. The parser, getopt_long's
// list of options, the cross-checks and --help all read this table, and a
// test holds the manual page and the completion to it.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/command_line.h"

// A few enumerators of E, as a row names them.
template <typename E>
class EnumSet {
 public:
  constexpr EnumSet() = default;
  constexpr EnumSet(std::initializer_list<E> members) {
    for (E e : members) bits_ |= Bit(e);
  }
  constexpr bool Has(E e) const { return (bits_ & Bit(e)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }

 private:
  static constexpr std::uint32_t Bit(E e) { return std::uint32_t(1) << static_cast<unsigned>(e); }
  std::uint32_t bits_ = 0;
};

// The FILEs an action takes.
enum class FileCount {
  Any,            // none for every data file of the current directory
  One,            // exactly one
  OneOrStandard,  // exactly one, "-" for standard input
  Sources,        // one or more, none of them standard input: each is read in place
};

// Options of which at most one may be given.
enum class OptionGroup { None, Action, Saving };

// Another option an option goes only with: Needs, whenever it is given or
// only when With is given too.
struct OptionNeed {
  std::string_view Needs = {};
  std::string_view With = {};
};

struct CommandOption {
  std::string_view Name = {};   // without its "--"
  std::string_view Value = {};  // what --help calls its value; empty for an option that takes none

  // An option that asks for an action: the action, the formats it writes (in
  // OutputFormat's order; the first is the default) and the FILEs it takes.
  Action Asks = Action::RunProgram;
  EnumSet<OutputFormat> Formats = {};
  FileCount Files = FileCount::Any;
  bool AtOnce = false;  // done as soon as it is read, whatever else is given

  // Any other option: the actions it goes with, and the format it needs.
  EnumSet<Action> With = {};
  std::optional<OutputFormat> Needs = std::nullopt;
  OptionGroup Group = OptionGroup::None;  // Action for the options of the actions but AtOnce
  // The options it cannot go with, named after it in the message.
  std::array<std::string_view, 2> Excludes = {};
  OptionNeed Needing = {};
  // The FILEs its action takes instead of its own, when it is given.
  std::optional<FileCount> FilesInstead = std::nullopt;

  // Reads the option's value into command, which already holds its action
  // and that action's default format, given the row of that action: the
  // problem, or empty. nullptr for an option that is read by being given.
  std::string (*Take)(CommandLine& command, const std::string& value, const CommandOption& action) = nullptr;

  std::string_view Help = {};  // its lines in --help, a '\n' between them
};

// In the order --help lists them.
std::span<const CommandOption> CommandOptions();

// "--name", as messages and --help write it.
std::string OptionName(const CommandOption& option);
// The row of the option that asks for action; nullptr for none.
const CommandOption* OptionAsking(Action action);

// What --format calls each format.
std::string_view FormatName(OutputFormat format);
std::optional<OutputFormat> FormatNamed(std::string_view name);
