// The parser of the command line: getopt_long over the options table, then
// the table's cross-checks, each option's value, and the action's FILEs.

#include "cli/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "cli/options.h"

namespace {

// getopt_long tells the options apart by a value no short option has.
constexpr int FirstOptionId = 256;

CommandLine Asking(Action action) {
  CommandLine command;
  command.Do = action;
  return command;
}

CommandLine Misuse(std::string problem) {
  CommandLine command = Asking(Action::Misuse);
  command.Error = {.Kind = Failure::Refused, .What = std::move(problem)};
  return command;
}

// getopt_long's list, made from the table once.
const std::vector<option>& LongOptions() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const CommandOption& o : CommandOptions()) all.emplace_back(o.Name);
    return all;
  }();
  static const std::vector<option> options = [] {
    std::vector<option> all;
    for (std::size_t i = 0; i < names.size(); ++i)
      all.push_back({names[i].c_str(), CommandOptions()[i].Value.empty() ? no_argument : required_argument, nullptr,
                     FirstOptionId + int(i)});
    all.push_back({nullptr, 0, nullptr, 0});
    return all;
  }();
  return options;
}

// What getopt_long found wrong with arg, in the words GNU tools use.
std::string WrongOption(const std::string& arg, int optionId, bool missingArgument) {
  const std::span<const CommandOption> options = CommandOptions();
  if (optionId >= FirstOptionId) {
    const std::string name = OptionName(options[std::size_t(optionId - FirstOptionId)]);
    return "option '" + name + (missingArgument ? "' requires an argument" : "' doesn't allow an argument");
  }
  if (optionId != 0) return std::string("invalid option -- '") + char(optionId) + "'";
  const std::string typed = arg.substr(0, arg.find('='));
  const auto begins = [&](const CommandOption& o) { return typed.size() > 2 && o.Name.starts_with(typed.substr(2)); };
  if (std::count_if(options.begin(), options.end(), begins) > 1) return "option '" + typed + "' is ambiguous";
  return "unrecognized option '" + arg + "'";
}

// "--a", "--a and --b", "--a, --b and --c".
std::string Joined(const std::vector<std::string>& names, std::string_view last) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " " + std::string(last) + " " : ", ";
    text += names[i];
  }
  return text;
}

// The options given, each with its last value, and the order they came in.
struct Given {
  std::vector<std::optional<std::string>> Values;  // by row
  std::vector<std::size_t> Order;                  // rows, each once, in the order first given

  bool Has(std::size_t row) const { return Values[row].has_value(); }
};

std::optional<std::size_t> RowNamed(std::string_view name) {
  const std::span<const CommandOption> options = CommandOptions();
  for (std::size_t row = 0; row < options.size(); ++row)
    if (options[row].Name == name) return row;
  return std::nullopt;
}

// Options of one group given together: an action and another, or two ways
// to save, named in the order they were given.
std::optional<std::string> GroupProblem(const Given& given) {
  const std::span<const CommandOption> options = CommandOptions();
  for (OptionGroup group : {OptionGroup::Action, OptionGroup::Saving}) {
    std::vector<std::string> names;
    for (std::size_t row : given.Order)
      if (options[row].Group == group) names.push_back(OptionName(options[row]));
    if (names.size() > 1) return Joined(names, "and") + " cannot go together";
  }
  return std::nullopt;
}

// "goes only with --report, --export or --history", and the format it needs.
std::string OnlyWith(const CommandOption& option) {
  std::vector<std::string> actions;
  for (const CommandOption& o : CommandOptions())
    if (o.Group == OptionGroup::Action && option.With.Has(o.Asks)) actions.push_back(OptionName(o));
  std::string text = OptionName(option) + " goes only with " + Joined(actions, "or");
  if (option.Needs) text += " --format=" + std::string(FormatName(*option.Needs));
  return text;
}

std::string OneFile(const CommandOption& action) {
  return OptionName(action) + " takes one FILE" +
         (action.Files == FileCount::OneOrStandard ? " (- for standard input)" : "");
}

// What is wrong with the FILEs given as the SOURCEs an option asks its action for.
std::optional<std::string> SourcesProblem(const CommandOption& action, const CommandOption& option,
                                          const std::vector<std::string>& files) {
  if (files.empty()) return OptionName(action) + " " + OptionName(option) + " takes one SOURCE or more";
  if (std::find(files.begin(), files.end(), "-") != files.end())
    return "a SOURCE of " + OptionName(option) + " cannot be standard input";
  return std::nullopt;
}

// An option given without the one it goes only with: "--jobs goes only with
// --tickers", "--ticker with --tickers goes only with --explain".
std::optional<std::string> NeedProblem(const Given& given) {
  const std::span<const CommandOption> options = CommandOptions();
  for (std::size_t row = 0; row < options.size(); ++row) {
    const OptionNeed& need = options[row].Needing;
    if (!given.Has(row) || need.Needs.empty()) continue;
    std::string text = OptionName(options[row]);
    if (!need.With.empty()) {
      const std::optional<std::size_t> with = RowNamed(need.With);
      if (!with || !given.Has(*with)) continue;
      text += " with " + OptionName(options[*with]);
    }
    const std::optional<std::size_t> needed = RowNamed(need.Needs);
    if (needed && !given.Has(*needed)) return text + " goes only with " + OptionName(options[*needed]);
  }
  return std::nullopt;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  std::vector<std::string> words = {"kestrova"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const std::span<const CommandOption> options = CommandOptions();
  Given given{std::vector<std::optional<std::string>>(options.size()), {}};
  // 0 makes glibc start a new scan, forgetting the state of any earlier one;
  // its own messages are off, ours name the program alike.
  optind = 0;
  opterr = 0;
  for (int id; (id = ::getopt_long(int(argv.size() - 1), argv.data(), ":", LongOptions().data(), nullptr)) != -1;) {
    if (id < FirstOptionId) return Misuse(WrongOption(argv[std::size_t(optind) - 1], optopt, id == ':'));
    const std::size_t row = std::size_t(id - FirstOptionId);
    if (options[row].AtOnce) return Asking(options[row].Asks);
    if (!given.Has(row)) given.Order.push_back(row);
    given.Values[row] = optarg != nullptr ? optarg : "";
  }
  CommandLine command;
  for (std::size_t i = std::size_t(optind); i + 1 < argv.size(); ++i) command.Files.emplace_back(argv[i]);

  if (const std::optional<std::string> problem = GroupProblem(given)) return Misuse(*problem);
  const CommandOption* action = nullptr;
  for (std::size_t row : given.Order)
    if (options[row].Group == OptionGroup::Action) action = &options[row];
  const Action asked = action != nullptr ? action->Asks : Action::RunProgram;
  for (std::size_t row = 0; row < options.size(); ++row)
    if (given.Has(row) && options[row].Group != OptionGroup::Action && !options[row].With.Has(asked))
      return Misuse(OnlyWith(options[row]));
  if (action == nullptr) {
    if (!command.Files.empty()) return Misuse("unexpected argument '" + command.Files.front() + "'");
    return command;
  }

  // The FILEs the action takes: its own, or the SOURCEs an option given asks for.
  const CommandOption* sources = nullptr;
  for (std::size_t row = 0; row < options.size(); ++row)
    if (given.Has(row) && options[row].FilesInstead == FileCount::Sources) sources = &options[row];
  const FileCount files = sources != nullptr ? FileCount::Sources : action->Files;
  // An action that may read standard input checks its FILE first: an
  // option's value may name standard input too.
  if (files == FileCount::OneOrStandard && command.Files.size() != 1) return Misuse(OneFile(*action));
  if (files == FileCount::Sources)
    if (const std::optional<std::string> problem = SourcesProblem(*action, *sources, command.Files))
      return Misuse(*problem);
  for (std::size_t row = 0; row < options.size(); ++row) {
    if (!given.Has(row)) continue;
    for (std::string_view excluded : options[row].Excludes) {
      const std::optional<std::size_t> other = excluded.empty() ? std::nullopt : RowNamed(excluded);
      if (other && given.Has(*other))
        return Misuse(OptionName(options[row]) + " and " + OptionName(options[*other]) + " cannot go together");
    }
  }
  if (const std::optional<std::string> problem = NeedProblem(given)) return Misuse(*problem);
  for (OutputFormat format : {OutputFormat::Table, OutputFormat::Json, OutputFormat::Csv, OutputFormat::Text})
    if (action->Formats.Has(format)) command.Format = format;  // the first it takes
  for (std::size_t row = 0; row < options.size(); ++row) {
    const CommandOption& option = options[row];
    if (!given.Has(row) || option.Take == nullptr) continue;
    if (option.Needs && command.Format != *option.Needs) return Misuse(OnlyWith(option));
    if (std::string problem = option.Take(command, *given.Values[row], *action); !problem.empty())
      return Misuse(std::move(problem));
  }
  if (files == FileCount::One && command.Files.size() != 1) return Misuse(OneFile(*action));
  command.Do = action->Asks;
  return command;
}
