/*
 * Turns the words typed after the program's name into one CommandLine and then carries it out.
 * ParseCommandLine first lets getopt_long gather actions, saving modes and option values, and
 * judges how they combine only after the scan, so their order on the line does not matter for
 * those checks. A mistake is returned as a command whose action is Misuse, with its message, and
 * nothing is printed while parsing. RunCommandLine then prints or hands the command on, and turns
 * the outcome into an exit status. The scan works through getopt's global variables, so two
 * threads must not parse at the same time.
 */
#include "shell/command_line.h"

#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "analysis/report_table.h"
#include "shell/command_output.h"
#include "shell/commands.h"

namespace {

// KESTROVA_VERSION must be a macro for a string literal, because the compiler joins it to its
// neighbours here.
constexpr std::string_view Version = "kestrova " KESTROVA_VERSION "\n";

// The defaults stated here are set separately in ParseCommandLine (text for --report, csv for
// --export), so a change to one needs the other.
constexpr std::string_view Help =
    "Usage: kestrova\n"
    "  or:  kestrova --report [--format=FORMAT] [--columns=KEY,...] [--sort=[-]KEY]\n"
    "                [FILE...]\n"
    "  or:  kestrova --export [--format=csv|json] [FILE...]\n"
    "  or:  kestrova --import [--replace|--add] FILE\n"
    "Basic fundamental analysis of stocks on a full-screen 80x25 terminal.\n"
    "\n"
    "Started without arguments, Kestrova runs its full-screen program in the\n"
    "current directory, where it keeps one data file NAME.KV per company,\n"
    "holding the company's periods, oldest first.\n"
    "\n"
    "      --report           print the report of each data FILE (its latest\n"
    "                           period) on standard output and exit, without\n"
    "                           using the terminal\n"
    "      --format=FORMAT    the report as text (the default), csv, json or\n"
    "                           table; the export as csv (the default) or json\n"
    "      --columns=KEY,...  the table's columns (default: file, name, price,\n"
    "                           P/E, dividend yield, P/BV, ROE, current ratio,\n"
    "                           debt to equity)\n"
    "      --sort=[-]KEY      order the companies by KEY, descending with -;\n"
    "                           figures that cannot be computed come last\n"
    "      --export           print every period of each data FILE whole, a\n"
    "                           row each, in a form --import reads back\n"
    "      --import           write the rows of FILE (CSV or JSON; - reads\n"
    "                           standard input) into the data files they name\n"
    "                           in the current directory, a file's rows as its\n"
    "                           periods; nothing is written if any row is wrong\n"
    "      --replace          let --import replace data files that exist\n"
    "      --add              let --import add each row to its data file as a\n"
    "                           save does: a period of the same date is\n"
    "                           corrected, a new one goes in date order, and a\n"
    "                           missing file is made\n"
    "      --help             display this help and exit\n"
    "      --version          output version information and exit\n"
    "\n"
    "A FILE names a data file: ACME, acme.kv and ACME.KV are the same file,\n"
    "found without regard to letter case in the current directory or in the\n"
    "directory that FILE names; a FILE that exists as typed is that very file.\n"
    "With no FILE, --report and --export take every data file of the current\n"
    "directory, in the order of the File Directory. A KEY is file, name,\n"
    "ticker, date or a column name of --report --format=csv. In csv and json a\n"
    "figure is an empty field or null only where it divides by zero; the text\n"
    "shows 0.00 wherever the report screen does, the table shows -.\n"
    "\n"
    "The columns of --export and --import: file, name, ticker, date,\n"
    "stock_price, dividend, shares_outstanding, gross_income, net_income,\n"
    "total_assets, current_assets, current_liabilities, stockholder_equity,\n"
    "fixed_assets, accounts_receivable, inventory, total_debt,\n"
    "income_before_interest_and_taxes, interest_expense,\n"
    "preferred_stock_obligation.\n"
    "\n"
    "Examples:\n"
    "  kestrova --export > companies.csv\n"
    "      back up every company of this directory, every period, in one file\n"
    "  kestrova --import companies.csv\n"
    "      restore them, each file under its own name, or make a data file for\n"
    "      each company of a spreadsheet saved as CSV\n"
    "  kestrova --import --add figures2024.csv\n"
    "      add this year's figures to each company's file\n"
    "  kestrova --export ACME > acme.csv\n"
    "  kestrova --import --replace acme.csv\n"
    "      correct a stored company: export it, edit acme.csv (deleting a row\n"
    "      drops that period), import it back\n"
    "  kestrova --report --format=table --sort=-dividend_yield_pct\n"
    "      compare the companies, the highest dividend yield first\n"
    "\n"
    "Exit status: 0 if all went well; 1 if a FILE could not be reported or\n"
    "exported, an import was refused, the output could not be written, or\n"
    "there is no usable terminal; 2 if the command line is wrong. The manual\n"
    "page kestrova(1) tells more: the screens, their keys, the data files and\n"
    "what --import takes.\n";

// Every other field keeps its default, so whatever was gathered before --help or --version is
// dropped.
CommandLine Asking(Action action) {
  CommandLine command;
  command.Do = action;
  return command;
}

CommandLine Misuse(std::string problem) {
  CommandLine command = Asking(Action::Misuse);
  command.Problem = std::move(problem);
  return command;
}

// The match is exact and minds letter case, so "CSV" or an empty name gives nullopt. It knows all
// four names whatever the action; ParseCommandLine narrows them for --export.
std::optional<OutputFormat> FormatNamed(std::string_view name) {
  if (name == "text") return OutputFormat::Text;
  if (name == "csv") return OutputFormat::Csv;
  if (name == "json") return OutputFormat::Json;
  if (name == "table") return OutputFormat::Table;
  return std::nullopt;
}

// The options, each told apart by a value no short option has.
enum OptionId { ReportId = 256, ExportId, ImportId, ReplaceId, AddId, FormatId, ColumnsId, SortId, HelpId, VersionId };

// The null flag pointers make getopt_long return the id itself. The closing entry of zeros ends
// the table for getopt_long, while the range loops below also visit it and must allow for its null
// name.
constexpr option Options[] = {
    {"report", no_argument, nullptr, ReportId},       {"export", no_argument, nullptr, ExportId},
    {"import", no_argument, nullptr, ImportId},       {"replace", no_argument, nullptr, ReplaceId},
    {"add", no_argument, nullptr, AddId},             {"format", required_argument, nullptr, FormatId},
    {"columns", required_argument, nullptr, ColumnsId}, {"sort", required_argument, nullptr, SortId},
    {"help", no_argument, nullptr, HelpId},           {"version", no_argument, nullptr, VersionId},
    {nullptr, 0, nullptr, 0},
};

// id must not be 0: that would match the closing entry, which has no name to append. An id that is
// not in the table gives an empty string.
std::string OptionName(int id) {
  for (const option& o : Options)
    if (o.val == id) return std::string("--") + o.name;
  return "";
}

// What getopt_long found wrong with arg, in the words GNU tools use.
std::string WrongOption(const std::string& arg, int optionId, bool missingArgument) {
  if (missingArgument) return "option '" + OptionName(optionId) + "' requires an argument";
  // getopt_long leaves the option's id in optopt when a value was given to an option that takes
  // none, as in --report=x. Ids start at 256, so they cannot be mistaken for a character.
  if (optionId >= ReportId) return "option '" + OptionName(optionId) + "' doesn't allow an argument";
  // Any other value but 0 is the letter of an unknown short option; 0 is left for a long name that
  // matched nothing or too much.
  if (optionId != 0) return std::string("invalid option -- '") + char(optionId) + "'";
  // Cuts off a value, so "--re=x" becomes "--re"; without '=' the whole word is kept.
  const std::string typed = arg.substr(0, arg.find('='));
  // getopt_long accepts an unambiguous beginning of a name, so the table is searched again to tell
  // the two failures apart. "--re" begins both report and replace, which makes 2 and is ambiguous;
  // "--bogus" makes 0 and is unrecognized. The length test keeps a bare "--", left from a word
  // like "--=x", from matching every name.
  int matches = 0;
  for (const option& o : Options)
    if (o.name != nullptr && typed.size() > 2 && std::string_view(o.name).starts_with(typed.substr(2))) ++matches;
  if (matches > 1) return "option '" + typed + "' is ambiguous";
  return "unrecognized option '" + arg + "'";
}

// One id gives its name alone, two give "--report and --export", and three give "--report,
// --export and --import".
std::string JoinedNames(const std::vector<int>& ids) {
  std::string names;
  for (std::size_t i = 0; i < ids.size(); ++i)
    names += (i == 0 ? "" : i + 1 == ids.size() ? " and " : ", ") + OptionName(ids[i]);
  return names;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  // getopt_long wants writable char pointers and skips the first word as the program's name. argv
  // points into these copies, so words must not grow or change once argv is filled.
  std::vector<std::string> words = {"kestrova"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  // Ends the array as main's argv ends; the count passed to getopt_long and the loop over the
  // files both leave it out.
  argv.push_back(nullptr);

  CommandLine command;
  std::vector<int> actions, savings;  // the actions asked for, and --replace and --add
  // Unset means not given, which differs from empty: --sort= still counts as given and its empty
  // key is checked. A repeated option keeps its last value.
  std::optional<std::string> format, columns, sort;
  // 0 makes glibc start a new scan, forgetting the state of any earlier one;
  // its own messages are off, ours name the program alike.
  optind = 0;
  opterr = 0;
  // The leading ':' makes a missing argument come back as ':' instead of '?', and no short options
  // follow it. By default glibc moves words that are not options to the end of argv, so a FILE may
  // stand between options.
  for (int id; (id = ::getopt_long(int(argv.size() - 1), argv.data(), ":", Options, nullptr)) != -1;) {
    switch (id) {
      case HelpId:
        return Asking(Action::ShowHelp);
      case VersionId:
        return Asking(Action::ShowVersion);
      case ReportId:
      case ExportId:
      case ImportId:
        // A repeated action is kept once, so more than one entry means a real conflict, and the
        // message names them in the order typed.
        if (std::find(actions.begin(), actions.end(), id) == actions.end()) actions.push_back(id);
        break;
      case ReplaceId:
      case AddId:
        if (std::find(savings.begin(), savings.end(), id) == savings.end()) savings.push_back(id);
        break;
      case FormatId:
        format = optarg;
        break;
      case ColumnsId:
        columns = optarg;
        break;
      case SortId:
        sort = optarg;
        break;
      default:
        // After a faulty long option optind has moved past it, so the word before is the one
        // typed. In a cluster such as -xy it may not have moved yet, but WrongOption then uses
        // only the letter in optopt.
        return Misuse(WrongOption(argv[std::size_t(optind) - 1], optopt, id == ':'));
    }
  }
  // The scan leaves optind at the first word that is not an option; the bound stops short of the
  // closing null.
  for (std::size_t i = std::size_t(optind); i + 1 < argv.size(); ++i) command.Files.emplace_back(argv[i]);

  if (actions.size() > 1) return Misuse(JoinedNames(actions) + " cannot go together");
  // 0 stands for no action, which no option id can equal.
  const int action = actions.empty() ? 0 : actions.front();
  if (format && action != ReportId && action != ExportId) return Misuse("--format goes only with --report or --export");
  // Past this check savings holds one id at most, so its front is the whole choice.
  if (savings.size() > 1) return Misuse(JoinedNames(savings) + " cannot go together");
  if (!savings.empty() && action != ImportId) return Misuse(OptionName(savings.front()) + " goes only with --import");
  if (sort && action != ReportId) return Misuse("--sort goes only with --report");
  if (action == ReportId) {
    const std::optional<OutputFormat> named = FormatNamed(format.value_or("text"));
    // format is surely set here, since the default "text" is a known name and cannot fail.
    if (!named) return Misuse("invalid format '" + *format + "' (use text, csv, json or table)");
    command.Format = *named;
    if (columns && command.Format != OutputFormat::Table)
      return Misuse("--columns goes only with --report --format=table");
    if (columns) {
      // Splits at the commas and stops at the first unknown key. For "file,name" the comma is at
      // 4, giving "file"; the next search starts at 5 and finds none, so substr takes the rest,
      // "name". An empty piece, as after a trailing comma, is checked like any other key.
      for (std::size_t from = 0;; ) {
        const std::size_t comma = columns->find(',', from);
        command.Columns.push_back(columns->substr(from, comma - from));
        if (!IsReportKey(command.Columns.back()))
          return Misuse("unknown key '" + command.Columns.back() + "' in --columns");
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
    }
    if (sort) {
      // Only one leading '-' is taken off: "-name" sorts by "name" descending, while "--name"
      // leaves "-name" to be checked as the key.
      command.Descending = sort->starts_with('-');
      command.SortKey = sort->substr(command.Descending ? 1 : 0);
      if (!IsReportKey(command.SortKey)) return Misuse("unknown key '" + command.SortKey + "' in --sort");
    }
    command.Do = Action::Report;
    return command;
  }
  // The report has returned by now, so --columns is refused here for any other action and for
  // none.
  if (columns) return Misuse("--columns goes only with --report --format=table");
  if (action == ExportId) {
    const std::optional<OutputFormat> named = FormatNamed(format.value_or("csv"));
    // An empty optional equals neither value, so an unknown name and a known but unsuited one,
    // such as table, fail alike. The default passes, so format is set whenever the message quotes
    // it.
    if (named != OutputFormat::Csv && named != OutputFormat::Json)
      return Misuse("invalid format '" + *format + "' for --export (use csv or json)");
    command.Format = *named;
    command.Do = Action::Export;
    return command;
  }
  if (action == ImportId) {
    // getopt_long treats a lone "-" as an ordinary word, so it arrives here as the one FILE.
    if (command.Files.size() != 1) return Misuse("--import takes one FILE (- for standard input)");
    // With neither --replace nor --add, Saving keeps its default.
    if (!savings.empty()) command.Saving = savings.front() == ReplaceId ? SaveMode::Replace : SaveMode::Add;
    command.Do = Action::Import;
    return command;
  }
  // Without an action a bare word is an error; with no words at all the untouched command still
  // says RunProgram.
  if (!command.Files.empty()) return Misuse("unexpected argument '" + command.Files.front() + "'");
  return command;
}

// RunProgram does nothing here and gives 0, so the caller has to look for it and start the
// full-screen program itself.
int RunCommandLine(const CommandLine& command) {
  switch (command.Do) {
    case Action::RunProgram:
      break;
    case Action::ShowHelp:
      // A closed pipe also counts as Stopped, so it gives 1 even though WriteAll prints nothing
      // about it.
      return WriteAll(STDOUT_FILENO, Help) == Delivery::Done ? 0 : 1;
    case Action::ShowVersion:
      return WriteAll(STDOUT_FILENO, Version) == Delivery::Done ? 0 : 1;
    case Action::Report:
      return RunReport(command);
    case Action::Export:
      return RunExport(command);
    case Action::Import:
      return RunImport(command);
    case Action::Misuse:
      // The problem may quote words as typed, so it goes through Complain, which makes them
      // printable, rather than Tell.
      Complain(command.Problem);
      (void)WriteAll(STDERR_FILENO, "Try 'kestrova --help' for more information.\n");
      return 2;
  }
  return 0;
}
