/*
 * Holds the command line's options as one constant table, and the functions that check an option's
 * value and store it in the CommandLine. A row either asks for an action or modifies some actions,
 * and a modifying row points to the function that takes its value. Those functions share one
 * contract: an empty string means the value was taken, and other text is the problem to show.
 * Names of columns and figures are resolved here and kept as their keys, so the commands can look
 * them up again without checking. Row order matters where one value is checked against an earlier
 * one, as --prices is against --tickers.
 */
#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "analysis/report_columns.h"
#include "analysis/report_figures.h"
#include "analysis/screening.h"
#include "imports/number_cell.h"

namespace {

// Read in both directions, by FormatName and FormatNamed. TakeFormat also compares its size with
// the number of formats an action takes, so a new format has to be listed here to be accepted,
// named in a problem and counted.
constexpr std::array<std::pair<OutputFormat, std::string_view>, 4> FormatNames = {{
    {OutputFormat::Text, "text"},
    {OutputFormat::Csv, "csv"},
    {OutputFormat::Json, "json"},
    {OutputFormat::Table, "table"},
}};

// The keys of a comma-separated list, empty ones included.
std::vector<std::string> CommaList(const std::string& list) {
  std::vector<std::string> keys;
  for (std::size_t from = 0;;) {
    const std::size_t comma = list.find(',', from);
    // At the last key comma is npos, and the huge count that npos - from gives makes substr take
    // the rest. "a,,b" gives "a", "" and "b"; "a," gives "a" and ""; an empty list gives one empty
    // key, which the callers then look up like any other.
    keys.push_back(list.substr(from, comma - from));
    if (comma == std::string::npos) return keys;
    from = comma + 1;
  }
}

// Here action is the row of the action the format is for, and its Formats decide what is accepted:
// "table" is a known name, yet it is refused for --history. The command's format changes only when
// the value is accepted.
std::string TakeFormat(CommandLine& command, const std::string& value, const CommandOption& action) {
  const std::optional<OutputFormat> format = FormatNamed(value);
  if (format && action.Formats.Has(*format)) {
    command.Format = *format;
    return "";
  }
  std::vector<std::string_view> names;
  for (const auto& [f, name] : FormatNames)
    if (action.Formats.Has(f)) names.push_back(name);
  std::string problem = "invalid format '" + value + "'";
  // An action that takes every format needs no naming: no other takes the value.
  if (names.size() < FormatNames.size()) problem += " for " + OptionName(action);
  problem += " (use ";
  // The last name is joined by "or" and those between by commas: for --history this reads "text,
  // csv or json", for --export "csv or json".
  for (std::size_t i = 0; i < names.size(); ++i)
    problem.append(i == 0 ? "" : i + 1 == names.size() ? " or " : ", ").append(names[i]);
  return problem + ")";
}

// A name that calls no column or figure: the nearest that does, since a
// misspelt key is the likely mistake, and where to find them all.
std::string Unknown(std::string_view what, const std::string& name, std::string_view option, bool storedNumbers) {
  std::string problem = "unknown " + std::string(what) + " '" + name + "' in " + std::string(option) + " (";
  // An empty name, as from "a,,b", has nothing to be near to, so only the pointer to --help is
  // given. The callers pass storedNumbers as true for figures and false for column keys.
  if (!name.empty()) problem += "nearest: " + std::string(NearestName(name, storedNumbers)) + "; ";
  return problem + "--help lists them all)";
}

// Clearing first makes this list replace the columns the command held, rather than extend them.
// Order and repeats are kept as given, and each name is stored as the key of the column it calls.
// An unknown name stops at once, with the columns before it already stored, so the command is
// usable only when the result is empty.
std::string TakeColumns(CommandLine& command, const std::string& value, const CommandOption&) {
  command.Columns.clear();
  for (const std::string& name : CommaList(value)) {
    const std::optional<ReportColumn> column = ReportColumnCalled(name);
    if (!column) return Unknown("key", name, "--columns", false);
    command.Columns.emplace_back(column->Key());
  }
  return "";
}

// One leading '-' asks for descending order and is cut off before the lookup: "-pe" looks up "pe"
// in descending order. A lone "-" leaves an empty name, which is refused unless a column is called
// by it.
std::string TakeSort(CommandLine& command, const std::string& value, const CommandOption&) {
  command.Descending = value.starts_with('-');
  const std::string name = value.substr(command.Descending ? 1 : 0);
  const std::optional<ReportColumn> column = ReportColumnCalled(name);
  if (!column) return Unknown("key", name, "--sort", false);
  command.SortKey = column->Key();
  return "";
}

// The expression is read here, so that a wrong one is a wrong command line;
// the command reads it again from the same text.
std::string TakeWhere(CommandLine& command, const std::string& value, const CommandOption&) {
  // Only the text is stored, and only once it has parsed; the parsed filter is dropped. A fault's
  // Column of 0 stands for no position, so the problem then names --where without a column.
  const ParsedFilter parsed = ParseFilter(value);
  if (!parsed.Ok()) {
    const FilterFault& fault = parsed.Fault;
    std::string problem = "--where";
    if (fault.Column > 0) problem += " column " + std::to_string(fault.Column);
    problem += ": " + fault.What;
    if (!fault.Nearest.empty()) problem += " (nearest: " + fault.Nearest + "; --help lists them all)";
    return problem;
  }
  command.Where = value;
  return "";
}

// A missing ticker is the import's to tell, naming the file it was to be read from.
std::string TakeTicker(CommandLine& command, const std::string& value, const CommandOption&) {
  // Kept as typed, even when empty. RunImportFacts checks it through StoredTicker, while
  // ExplainCompany looks it up among the companies of the ticker file.
  command.Ticker = value;
  return "";
}

std::string TakePrice(CommandLine& command, const std::string& value, const CommandOption&) {
  // Text that is not a number leaves Price empty, and 0 or a negative number is refused too, so a
  // price that passes can be told apart from the option not being given.
  command.Price = ReadNumberCell(value).Value;
  if (!command.Price || *command.Price <= 0) return "invalid price '" + value + "' for --price (a number above 0)";
  return "";
}

// The most threads --jobs may ask for.
constexpr unsigned MaxJobs = 1024;

// Only the name is checked here; the file is opened when the import runs. TakePrices later
// compares this name with "-", so it is stored exactly as given.
std::string TakeTickers(CommandLine& command, const std::string& value, const CommandOption&) {
  if (value.empty()) return "--tickers needs a FILE";
  command.TickersFile = value;
  return "";
}

std::string TakeJobs(CommandLine& command, const std::string& value, const CommandOption&) {
  unsigned count = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), count);
  // The whole value has to be digits: "8x" stops before its end, "-1" and " 8" do not parse, and a
  // number too large for unsigned gives an error. Zero is refused because Jobs at 0 means the
  // option was not given, for which RunImportBulkFacts uses MachineJobs().
  if (value.empty() || error != std::errc() || end != value.data() + value.size() || count == 0 || count > MaxJobs)
    return "invalid --jobs '" + value + "' (a number of threads from 1 to " + std::to_string(MaxJobs) + ")";
  command.Jobs = count;
  return "";
}

// The ticker file's row comes first, so that its value is taken by now.
std::string TakePrices(CommandLine& command, const std::string& value, const CommandOption&) {
  if (value.empty()) return "--prices needs a FILE";
  // Standard input may already be claimed by the first data file or by the ticker file, and a
  // second reader would find it used up. The check needs both to be stored before this runs; Files
  // is tested for being empty because front() on an empty vector is undefined.
  if (value == "-" && ((!command.Files.empty() && command.Files.front() == "-") || command.TickersFile == "-"))
    return "standard input can be read only once";
  command.PricesFile = value;
  return "";
}

// TakeAdd and TakeReplace write the same field, so a command holds a single way of saving. If
// neither runs, the field keeps the value CommandLine starts with.
std::string TakeAdd(CommandLine& command, const std::string&, const CommandOption&) {
  command.Saving = SaveMode::Add;
  return "";
}

std::string TakeReplace(CommandLine& command, const std::string&, const CommandOption&) {
  command.Saving = SaveMode::Replace;
  return "";
}

// Both facts imports test this flag before they reach ImportRows, which is what keeps --explain
// from writing a data file.
std::string TakeExplain(CommandLine& command, const std::string&, const CommandOption&) {
  command.Explain = true;
  return "";
}

// The facts readers get this as an option. Where no trailing year can be made, the imports say so
// and carry on with the fiscal years.
std::string TakeTrailing(CommandLine& command, const std::string&, const CommandOption&) {
  command.Trailing = true;
  return "";
}

// Keys are appended in the order given, without clearing the list first, so the search for repeats
// also covers keys stored earlier. It compares the key of the figure found and not the typed text,
// so two names that call the same figure count as a repeat.
std::string TakeFigures(CommandLine& command, const std::string& value, const CommandOption&) {
  for (const std::string& name : CommaList(value)) {
    const std::optional<ExportedFigure> figure = ExportedFigureCalled(name);
    if (!figure) return Unknown("figure", name, "--figures", true);
    // A key twice would give a JSON object the same member twice.
    const std::string key(figure->Key);
    if (std::find(command.Figures.begin(), command.Figures.end(), key) != command.Figures.end())
      return "figure '" + key + "' twice in --figures";
    command.Figures.push_back(key);
  }
  return "";
}

// RunHistory draws a chart whenever ChartKey is not empty, and dereferences the figure looked up
// by it without a check. Storing the key of a figure that was found keeps that lookup valid.
std::string TakeChart(CommandLine& command, const std::string& value, const CommandOption&) {
  const std::optional<ExportedFigure> figure = ExportedFigureCalled(value);
  if (!figure) return Unknown("figure", value, "--chart", true);
  command.ChartKey = figure->Key;
  return "";
}

using enum OutputFormat;
using A = Action;

// Rows with Asks start an action and have no Take; rows with With modify the actions listed there
// and have one. Names are written without dashes, which OptionName adds, and Needing and Excludes
// refer to other rows by these same bare names, so renaming a row means changing them too. The
// tickers row has to stay above the prices row, whose Take reads the ticker file's name. Help is
// broken into lines by hand and repeats limits as plain text: the 1024 under jobs has to follow
// MaxJobs.
constexpr CommandOption Options[] = {
    {.Name = "report",
     .Asks = A::Report,
     .Formats = {Text, Csv, Json, Table},
     .Group = OptionGroup::Action,
     .Help = "print the report of each data FILE (its latest\n"
             "period) on standard output and exit, without\n"
             "using the terminal"},
    {.Name = "format",
     .Value = "FORMAT",
     .With = {A::Report, A::Export, A::History},
     .Take = TakeFormat,
     .Help = "the report as text (the default), csv, json or\n"
             "table; the history as text (the default), csv\n"
             "or json; the export as csv (the default) or json"},
    {.Name = "columns",
     .Value = "KEY,...",
     .With = {A::Report},
     .Needs = Table,
     .Take = TakeColumns,
     .Help = "the table's columns (default: file, name, price,\n"
             "P/E, dividend yield, P/BV, ROE, current ratio,\n"
             "debt to equity)"},
    {.Name = "sort",
     .Value = "[-]KEY",
     .With = {A::Report},
     .Take = TakeSort,
     .Help = "order the companies by KEY, descending with -;\n"
             "a price multiple of a negative base (n/m) comes\n"
             "after the others, figures that cannot be\n"
             "computed last"},
    {.Name = "where",
     .Value = "EXPR",
     .With = {A::Report, A::Export},
     .Take = TakeWhere,
     .Help = "keep only the companies whose latest period\n"
             "satisfies EXPR, such as 'pe < 15 and current > 2'\n"
             "(see Screening below)"},
    {.Name = "export",
     .Asks = A::Export,
     .Formats = {Csv, Json},
     .Group = OptionGroup::Action,
     .Help = "print every period of each data FILE whole, a\n"
             "row each, in a form --import reads back"},
    {.Name = "import",
     .Asks = A::Import,
     .Files = FileCount::OneOrStandard,
     .Group = OptionGroup::Action,
     .Help = "write the rows of FILE (CSV or JSON; - reads\n"
             "standard input) into the data files they name\n"
             "in the current directory, a file's rows as its\n"
             "periods; nothing is written if any row is wrong"},
    {.Name = "import-facts",
     .Asks = A::ImportFacts,
     .Files = FileCount::OneOrStandard,
     .Group = OptionGroup::Action,
     .Help = "write the data file T.KV of a company, a period for\n"
             "each fiscal year, from FILE: the SEC's company\n"
             "facts file of the company (EDGAR's\n"
             "CIK##########.json)"},
    // Many companies' facts are read in place, and in parallel, so never
    // from standard input.
    {.Name = "tickers",
     .Value = "FILE",
     .With = {A::ImportFacts},
     .FilesInstead = FileCount::Sources,
     .Take = TakeTickers,
     .Help = "import many companies, a data file each, named by\n"
             "the first ticker the SEC's FILE lists for it\n"
             "(company_tickers.json or\n"
             "company_tickers_exchange.json), from each\n"
             "SOURCE: the SEC's companyfacts.zip, read in\n"
             "place, a directory of CIK##########.json files,\n"
             "or such files"},
    {.Name = "jobs",
     .Value = "N",
     .With = {A::ImportFacts},
     .Needing = {.Needs = "tickers"},
     .Take = TakeJobs,
     .Help = "read the SOURCEs of --tickers on N threads, 1 to\n"
             "1024 (default: one for each core)"},
    // Of many companies, the ticker picks the one to explain.
    {.Name = "ticker",
     .Value = "T",
     .With = {A::ImportFacts},
     .Needing = {.Needs = "explain", .With = "tickers"},
     .Take = TakeTicker,
     .Help = "the company's ticker, 1 to 8 letters, digits, . or -;\n"
             "with --tickers, the company --explain explains"},
    // One price is one company's.
    {.Name = "price",
     .Value = "P",
     .With = {A::ImportFacts},
     .Excludes = {"prices", "tickers"},
     .Take = TakePrice,
     .Help = "the stock price of the latest period"},
    {.Name = "prices",
     .Value = "FILE",
     .With = {A::ImportFacts},
     .Take = TakePrices,
     .Help = "each period's stock price: the close on or up to 10\n"
             "days before its end, from a CSV of daily closes\n"
             "as downloads give them, split-adjusted, with Date\n"
             "(YYYY-MM-DD or M/D/YYYY) and Close columns, and a\n"
             "Ticker or Symbol column where it holds many\n"
             "companies' closes"},
    {.Name = "ttm",
     .With = {A::ImportFacts},
     .Take = TakeTrailing,
     .Help = "add a period of the trailing twelve months after the\n"
             "last fiscal year, from the quarterly reports"},
    {.Name = "add",
     .With = {A::Import, A::ImportFacts},
     .Group = OptionGroup::Saving,
     .Take = TakeAdd,
     .Help = "let --import or --import-facts add each row or\n"
             "year to its data file as a save does: a period\n"
             "of the same date is corrected in what the row\n"
             "gives (an absent column or empty cell keeps the\n"
             "stored figure), a new one goes in date order,\n"
             "and a missing file is made"},
    {.Name = "explain",
     .With = {A::ImportFacts},
     .Needing = {.Needs = "ticker", .With = "tickers"},
     .Take = TakeExplain,
     .Help = "show where each figure of each year comes from\n"
             "(tag, form, date filed, accession number) and\n"
             "write nothing; with --add, also what it would\n"
             "change in the data file"},
    {.Name = "replace",
     .With = {A::Import, A::ImportFacts},
     .Group = OptionGroup::Saving,
     .Take = TakeReplace,
     .Help = "let --import or --import-facts replace data files\n"
             "that exist"},
    {.Name = "history",
     .Asks = A::History,
     .Formats = {Text, Csv, Json},
     .Files = FileCount::One,
     .Group = OptionGroup::Action,
     .Help = "print every period of one data FILE: a row per\n"
             "figure and a column per period, then the change\n"
             "from the period before, the compound annual\n"
             "growth (CAGR) and a sparkline; in csv and json a\n"
             "row per period"},
    {.Name = "figures",
     .Value = "KEY,...",
     .With = {A::History},
     .Take = TakeFigures,
     .Help = "the figures of --history (default: the report's)"},
    // A chart draws one figure, so there is nothing to format or choose.
    {.Name = "chart",
     .Value = "KEY",
     .With = {A::History},
     .Excludes = {"format", "figures"},
     .Take = TakeChart,
     .Help = "draw one figure of --history as a bar per period"},
    {.Name = "help", .Asks = A::ShowHelp, .AtOnce = true, .Help = "display this help and exit"},
    {.Name = "version", .Asks = A::ShowVersion, .AtOnce = true, .Help = "output version information and exit"},
};

}  // namespace

// The span views a constant with static storage, so it and pointers to its rows stay valid for the
// whole run.
std::span<const CommandOption> CommandOptions() { return Options; }

std::string OptionName(const CommandOption& option) { return "--" + std::string(option.Name); }

// The pointer leads into the table and is not the caller's to free. The first matching row wins,
// and null means that no row asks for the action, so callers have to allow for it.
const CommandOption* OptionAsking(Action action) {
  for (const CommandOption& option : Options)
    if (option.Asks == action) return &option;
  return nullptr;
}

// A format without an entry gives an empty view rather than an error. The names are string
// literals, so the view never dangles.
std::string_view FormatName(OutputFormat format) {
  for (const auto& [f, name] : FormatNames)
    if (f == format) return name;
  return "";
}

// The match is exact, case included: "csv" is found but "CSV" gives nullopt, which TakeFormat
// reports as an invalid format.
std::optional<OutputFormat> FormatNamed(std::string_view name) {
  for (const auto& [format, itsName] : FormatNames)
    if (itsName == name) return format;
  return std::nullopt;
}
