#include "cli/command_line.h"

#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "analysis/report_figures.h"
#include "analysis/report_table.h"
#include "cli/command_output.h"
#include "cli/commands.h"
#include "imports/number_cell.h"

namespace {

constexpr std::string_view Version = "kestrova " KESTROVA_VERSION "\n";

constexpr std::string_view Help =
    "Usage: kestrova\n"
    "  or:  kestrova --report [--format=FORMAT] [--columns=KEY,...] [--sort=[-]KEY]\n"
    "                [FILE...]\n"
    "  or:  kestrova --export [--format=csv|json] [FILE...]\n"
    "  or:  kestrova --import [--replace|--add] FILE\n"
    "  or:  kestrova --history [--format=text|csv|json] [--figures=KEY,...]\n"
    "                [--chart=KEY] FILE\n"
    "  or:  kestrova --import-facts --ticker=T [--price=P | --prices=FILE]\n"
    "                [--ttm] [--replace | --add] [--explain] FILE\n"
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
    "                           table; the history as text (the default), csv\n"
    "                           or json; the export as csv (the default) or json\n"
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
    "      --import-facts     write the data file T.KV of a company, a period for\n"
    "                           each fiscal year, from FILE: the SEC's company\n"
    "                           facts file of the company (EDGAR's\n"
    "                           CIK##########.json)\n"
    "      --ticker=T         the company's ticker, 1 to 8 letters, digits, . or -\n"
    "      --price=P          the stock price of the latest period\n"
    "      --prices=FILE      each period's stock price: the close on or up to 10\n"
    "                           days before its end, from a CSV of daily closes\n"
    "                           as downloads give them, split-adjusted, with Date\n"
    "                           (YYYY-MM-DD or M/D/YYYY) and Close columns\n"
    "      --ttm              add a period of the trailing twelve months after the\n"
    "                           last fiscal year, from the quarterly reports\n"
    "      --add              let --import or --import-facts add each row or\n"
    "                           year to its data file as a save does: a period\n"
    "                           of the same date is corrected, a new one goes\n"
    "                           in date order, and a missing file is made\n"
    "      --explain          show where each figure of each year comes from\n"
    "                           (tag, form, date filed, accession number) and\n"
    "                           write nothing\n"
    "      --replace          let --import or --import-facts replace data files\n"
    "                           that exist\n"
    "      --history          print every period of one data FILE: a row per\n"
    "                           figure and a column per period, then the change\n"
    "                           from the period before, the compound annual\n"
    "                           growth (CAGR) and a sparkline; in csv and json a\n"
    "                           row per period\n"
    "      --figures=KEY,...  the figures of --history (default: the report's)\n"
    "      --chart=KEY        draw one figure of --history as a bar per period\n"
    "      --help             display this help and exit\n"
    "      --version          output version information and exit\n"
    "\n"
    "A FILE names a data file: ACME, acme.kv and ACME.KV are the same file,\n"
    "found without regard to letter case in the current directory or in the\n"
    "directory that FILE names; a FILE that exists as typed is that very file.\n"
    "With no FILE, --report and --export take every data file of the current\n"
    "directory, in the order of the File Directory. A KEY is file, name,\n"
    "ticker, date or a column name of --report --format=csv; --sort=date goes\n"
    "by the day a date names.\n"
    "The figures of --history are those of --report --format=csv and the\n"
    "numbers of --export (total_assets, ...). In csv and json a figure is an\n"
    "empty field or null only where it divides by zero; the text shows 0.00\n"
    "wherever the report screen does, the table and the history show -.\n"
    "\n"
    "A data file keeps every period of its company, oldest first: a save with\n"
    "a new Data Date adds a period, one with the same date corrects it. The\n"
    "screens, --report and the table show the latest period.\n"
    "\n"
    "Figures carry no unit. Money is in one scale for the whole record; shares\n"
    "are a plain count, so that market_value_millions (price x shares /\n"
    "1,000,000) is in millions of dollars, and the figures per share need net\n"
    "income, equity and gross income (the company's sales) in the scale of the\n"
    "shares. The date is free text; as M/D/YY it puts periods in order.\n"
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
    "      correct a stored company, or drop one of its periods: export it,\n"
    "      edit acme.csv (delete the period's row), import it back\n"
    "  kestrova --report --format=table --sort=-dividend_yield_pct\n"
    "      compare the companies, the highest dividend yield first\n"
    "  kestrova --history ACME\n"
    "      every figure of ACME across its periods, with its trend\n"
    "  kestrova --history --chart=earnings_per_share ACME\n"
    "      the earnings per share of each period as bars\n"
    "  kestrova --import-facts --ticker=SNOW --prices=snow.csv CIK0001640147.json\n"
    "  kestrova --history SNOW\n"
    "      a company's years as it filed them with the SEC, and their trend; the\n"
    "      figures it files under other tags than the ones read, and the price\n"
    "      when not given, stay 0 and are named on stderr\n"
    "\n"
    "Exit status: 0 if all went well; 1 if a FILE could not be reported,\n"
    "exported or shown as a history, an import was refused, the output could\n"
    "not be written, or there is no usable terminal; 2 if the command line is\n"
    "wrong. The manual page kestrova(1) tells more: the screens, their keys,\n"
    "the data files and what --import and --import-facts take.\n";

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

std::optional<OutputFormat> FormatNamed(std::string_view name) {
  if (name == "text") return OutputFormat::Text;
  if (name == "csv") return OutputFormat::Csv;
  if (name == "json") return OutputFormat::Json;
  if (name == "table") return OutputFormat::Table;
  return std::nullopt;
}

// The options, each told apart by a value no short option has.
enum OptionId {
  ReportId = 256,
  ExportId,
  ImportId,
  ImportFactsId,
  ReplaceId,
  AddId,
  FormatId,
  ColumnsId,
  SortId,
  TickerId,
  PriceId,
  PricesId,
  ExplainId,
  TtmId,
  HelpId,
  VersionId,
  HistoryId,
  FiguresId,
  ChartId,
};

constexpr option Options[] = {
    {"report", no_argument, nullptr, ReportId},       {"export", no_argument, nullptr, ExportId},
    {"import", no_argument, nullptr, ImportId},       {"import-facts", no_argument, nullptr, ImportFactsId},
    {"replace", no_argument, nullptr, ReplaceId},     {"add", no_argument, nullptr, AddId},
    {"format", required_argument, nullptr, FormatId}, {"columns", required_argument, nullptr, ColumnsId},
    {"sort", required_argument, nullptr, SortId},     {"ticker", required_argument, nullptr, TickerId},
    {"price", required_argument, nullptr, PriceId},   {"prices", required_argument, nullptr, PricesId},
    {"explain", no_argument, nullptr, ExplainId},     {"ttm", no_argument, nullptr, TtmId},
    {"help", no_argument, nullptr, HelpId},           {"version", no_argument, nullptr, VersionId},
    {"history", no_argument, nullptr, HistoryId},     {"figures", required_argument, nullptr, FiguresId},
    {"chart", required_argument, nullptr, ChartId},   {nullptr, 0, nullptr, 0},
};

std::string OptionName(int id) {
  for (const option& o : Options)
    if (o.val == id) return std::string("--") + o.name;
  return "";
}

// What getopt_long found wrong with arg, in the words GNU tools use.
std::string WrongOption(const std::string& arg, int optionId, bool missingArgument) {
  if (missingArgument) return "option '" + OptionName(optionId) + "' requires an argument";
  if (optionId >= ReportId) return "option '" + OptionName(optionId) + "' doesn't allow an argument";
  if (optionId != 0) return std::string("invalid option -- '") + char(optionId) + "'";
  const std::string typed = arg.substr(0, arg.find('='));
  int matches = 0;
  for (const option& o : Options)
    if (o.name != nullptr && typed.size() > 2 && std::string_view(o.name).starts_with(typed.substr(2))) ++matches;
  if (matches > 1) return "option '" + typed + "' is ambiguous";
  return "unrecognized option '" + arg + "'";
}

// The keys of a comma-separated list, empty ones included.
std::vector<std::string> CommaList(const std::string& list) {
  std::vector<std::string> keys;
  for (std::size_t from = 0;;) {
    const std::size_t comma = list.find(',', from);
    keys.push_back(list.substr(from, comma - from));
    if (comma == std::string::npos) return keys;
    from = comma + 1;
  }
}

// --history's options: its format, its figures or its chart, and its one FILE.
CommandLine HistoryCommand(CommandLine command, const std::optional<std::string>& format,
                           const std::optional<std::string>& figures, const std::optional<std::string>& chart) {
  if (chart && format) return Misuse("--chart and --format cannot go together");
  if (chart && figures) return Misuse("--chart and --figures cannot go together");
  const std::optional<OutputFormat> named = FormatNamed(format.value_or("text"));
  if (named != OutputFormat::Text && named != OutputFormat::Csv && named != OutputFormat::Json)
    return Misuse("invalid format '" + *format + "' for --history (use text, csv or json)");
  command.Format = *named;
  if (figures) {
    for (std::string& key : CommaList(*figures)) {
      if (!ExportedFigureNamed(key)) return Misuse("unknown figure '" + key + "' in --figures");
      // A key twice would give a JSON object the same member twice.
      if (std::find(command.Figures.begin(), command.Figures.end(), key) != command.Figures.end())
        return Misuse("figure '" + key + "' twice in --figures");
      command.Figures.push_back(std::move(key));
    }
  }
  if (chart) {
    if (!ExportedFigureNamed(*chart)) return Misuse("unknown figure '" + *chart + "' in --chart");
    command.ChartKey = *chart;
  }
  if (command.Files.size() != 1) return Misuse("--history takes one FILE");
  command.Do = Action::History;
  return command;
}

std::string JoinedNames(const std::vector<int>& ids) {
  std::string names;
  for (std::size_t i = 0; i < ids.size(); ++i)
    names += (i == 0 ? "" : i + 1 == ids.size() ? " and " : ", ") + OptionName(ids[i]);
  return names;
}

CommandLine ImportFactsCommand(CommandLine command, const std::optional<std::string>& ticker,
                               const std::optional<std::string>& price, const std::optional<std::string>& prices) {
  if (command.Files.size() != 1) return Misuse("--import-facts takes one FILE (- for standard input)");
  if (price && prices) return Misuse("--price and --prices cannot go together");
  if (price) {
    command.Price = ReadNumberCell(*price).Value;
    if (!command.Price || *command.Price <= 0)
      return Misuse("invalid price '" + *price + "' for --price (a number above 0)");
  }
  if (prices && prices->empty()) return Misuse("--prices needs a FILE");
  if (prices == "-" && command.Files.front() == "-") return Misuse("standard input can be read only once");
  // A missing ticker is the import's to tell, naming the file it was to be read from.
  command.Ticker = ticker.value_or("");
  command.PricesFile = prices.value_or("");
  command.Do = Action::ImportFacts;
  return command;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  std::vector<std::string> words = {"kestrova"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  CommandLine command;
  std::vector<int> actions, savings;  // the actions asked for, and --replace and --add
  std::optional<std::string> format, columns, sort, figures, chart, ticker, price, prices;
  // 0 makes glibc start a new scan, forgetting the state of any earlier one;
  // its own messages are off, ours name the program alike.
  optind = 0;
  opterr = 0;
  for (int id; (id = ::getopt_long(int(argv.size() - 1), argv.data(), ":", Options, nullptr)) != -1;) {
    switch (id) {
      case HelpId:
        return Asking(Action::ShowHelp);
      case VersionId:
        return Asking(Action::ShowVersion);
      case ReportId:
      case ExportId:
      case ImportId:
      case HistoryId:
      case ImportFactsId:
        if (std::find(actions.begin(), actions.end(), id) == actions.end()) actions.push_back(id);
        break;
      case ReplaceId:
      case AddId:
        if (std::find(savings.begin(), savings.end(), id) == savings.end()) savings.push_back(id);
        break;
      case ExplainId:
        command.Explain = true;
        break;
      case TtmId:
        command.Trailing = true;
        break;
      case TickerId:
        ticker = optarg;
        break;
      case PriceId:
        price = optarg;
        break;
      case PricesId:
        prices = optarg;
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
      case FiguresId:
        figures = optarg;
        break;
      case ChartId:
        chart = optarg;
        break;
      default:
        return Misuse(WrongOption(argv[std::size_t(optind) - 1], optopt, id == ':'));
    }
  }
  for (std::size_t i = std::size_t(optind); i + 1 < argv.size(); ++i) command.Files.emplace_back(argv[i]);

  if (actions.size() > 1) return Misuse(JoinedNames(actions) + " cannot go together");
  const int action = actions.empty() ? 0 : actions.front();
  if (format && action != ReportId && action != ExportId && action != HistoryId)
    return Misuse("--format goes only with --report, --export or --history");
  if (figures && action != HistoryId) return Misuse("--figures goes only with --history");
  if (chart && action != HistoryId) return Misuse("--chart goes only with --history");
  if (savings.size() > 1) return Misuse(JoinedNames(savings) + " cannot go together");
  if (!savings.empty() && action != ImportId && action != ImportFactsId)
    return Misuse(OptionName(savings.front()) + " goes only with --import or --import-facts");
  if (!savings.empty()) command.Saving = savings.front() == ReplaceId ? SaveMode::Replace : SaveMode::Add;
  const std::pair<bool, OptionId> factsOnly[] = {{command.Explain, ExplainId},
                                                 {command.Trailing, TtmId},
                                                 {ticker.has_value(), TickerId},
                                                 {price.has_value(), PriceId},
                                                 {prices.has_value(), PricesId}};
  for (const auto& [given, id] : factsOnly)
    if (given && action != ImportFactsId) return Misuse(OptionName(id) + " goes only with --import-facts");
  if (sort && action != ReportId) return Misuse("--sort goes only with --report");
  if (action == ReportId) {
    const std::optional<OutputFormat> named = FormatNamed(format.value_or("text"));
    if (!named) return Misuse("invalid format '" + *format + "' (use text, csv, json or table)");
    command.Format = *named;
    if (columns && command.Format != OutputFormat::Table)
      return Misuse("--columns goes only with --report --format=table");
    if (columns) {
      command.Columns = CommaList(*columns);
      for (const std::string& key : command.Columns)
        if (!IsReportKey(key)) return Misuse("unknown key '" + key + "' in --columns");
    }
    if (sort) {
      command.Descending = sort->starts_with('-');
      command.SortKey = sort->substr(command.Descending ? 1 : 0);
      if (!IsReportKey(command.SortKey)) return Misuse("unknown key '" + command.SortKey + "' in --sort");
    }
    command.Do = Action::Report;
    return command;
  }
  if (columns) return Misuse("--columns goes only with --report --format=table");
  if (action == ExportId) {
    const std::optional<OutputFormat> named = FormatNamed(format.value_or("csv"));
    if (named != OutputFormat::Csv && named != OutputFormat::Json)
      return Misuse("invalid format '" + *format + "' for --export (use csv or json)");
    command.Format = *named;
    command.Do = Action::Export;
    return command;
  }
  if (action == HistoryId) return HistoryCommand(std::move(command), format, figures, chart);
  if (action == ImportId) {
    if (command.Files.size() != 1) return Misuse("--import takes one FILE (- for standard input)");
    command.Do = Action::Import;
    return command;
  }
  if (action == ImportFactsId) return ImportFactsCommand(std::move(command), ticker, price, prices);
  if (!command.Files.empty()) return Misuse("unexpected argument '" + command.Files.front() + "'");
  return command;
}

int RunCommandLine(const CommandLine& command) {
  switch (command.Do) {
    case Action::RunProgram:
      break;
    case Action::ShowHelp:
      return WriteAll(STDOUT_FILENO, Help) == Delivery::Done ? 0 : 1;
    case Action::ShowVersion:
      return WriteAll(STDOUT_FILENO, Version) == Delivery::Done ? 0 : 1;
    case Action::Report:
      return RunReport(command);
    case Action::Export:
      return RunExport(command);
    case Action::Import:
      return RunImport(command);
    case Action::History:
      return RunHistory(command);
    case Action::ImportFacts:
      return RunImportFacts(command);
    case Action::Misuse:
      Complain(command.Problem);
      (void)WriteAll(STDERR_FILENO, "Try 'kestrova --help' for more information.\n");
      return 2;
  }
  return 0;
}
