#include "shell/command_line.h"

#include <fcntl.h>
#include <getopt.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sstream>
#include <string_view>

#include "analysis/report_export.h"
#include "analysis/report_table.h"
#include "company/data_file.h"
#include "company/import_files.h"
#include "company/record_exchange.h"
#include "company/record_import.h"
#include "screen/cp437.h"
#include "screen/file_ops.h"

namespace {

constexpr std::string_view Version = "kestrova " KESTROVA_VERSION "\n";

constexpr std::string_view Help =
    "Usage: kestrova\n"
    "  or:  kestrova --report [--format=FORMAT] [--columns=KEY,...] [--sort=[-]KEY]\n"
    "                FILE...\n"
    "  or:  kestrova --export [--format=csv|json] FILE...\n"
    "  or:  kestrova --import [--replace] FILE\n"
    "Basic fundamental analysis of stocks on a full-screen 80x25 terminal.\n"
    "\n"
    "Started without arguments, Kestrova runs its full-screen program in the\n"
    "current directory, where it keeps one data file NAME.KV per company.\n"
    "\n"
    "      --report           print the report of each data FILE on standard\n"
    "                           output and exit, without using the terminal\n"
    "      --format=FORMAT    the report as text (the default), csv, json or\n"
    "                           table; the export as csv (the default) or json\n"
    "      --columns=KEY,...  the table's columns (default: file, name, price,\n"
    "                           P/E, dividend yield, P/BV, ROE, current ratio,\n"
    "                           debt to equity)\n"
    "      --sort=[-]KEY      order the companies by KEY, descending with -;\n"
    "                           figures that cannot be computed come last\n"
    "      --export           print the stored record of each data FILE whole,\n"
    "                           in a form --import reads back\n"
    "      --import           write a data file into the current directory for\n"
    "                           each row of FILE (CSV or JSON; - reads standard\n"
    "                           input); nothing is written if any row is wrong\n"
    "      --replace          let --import replace data files that exist\n"
    "      --help             display this help and exit\n"
    "      --version          output version information and exit\n"
    "\n"
    "A FILE names a data file: ACME, acme.kv and ACME.KV are the same file,\n"
    "found without regard to letter case in the current directory or in the\n"
    "directory that FILE names. A KEY is file, name, ticker, date or a column\n"
    "name of --report --format=csv. In csv and json a figure is an empty field\n"
    "or null only where it divides by zero; the text shows 0.00 wherever the\n"
    "report screen does, the table shows -.\n"
    "\n"
    "Examples:\n"
    "  kestrova --export *.KV *.kv > companies.csv\n"
    "      back up every company of this directory into one file\n"
    "  kestrova --import companies.csv\n"
    "      a data file for each row of a spreadsheet saved as CSV\n"
    "  kestrova --export ACME > acme.csv\n"
    "  kestrova --import --replace acme.csv\n"
    "      correct a stored company: export it, edit acme.csv, import it back\n"
    "  kestrova --report --format=table --sort=-dividend_yield_pct *.KV *.kv\n"
    "      compare the companies, the highest dividend yield first\n"
    "\n"
    "Exit status: 0 if all went well; 1 if a FILE could not be reported or\n"
    "exported, an import was refused, the output could not be written, or\n"
    "there is no usable terminal; 2 if the command line is wrong. The manual\n"
    "page kestrova(1) tells more: the screens, their keys, the data files and\n"
    "what --import takes.\n";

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

enum class Delivery { Done, Stopped };

// Writes all of text to fd. A reader that went away (a closed pipe) stops
// the run quietly, as it would any filter; any other failure is told.
Delivery WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      if (errno != EPIPE && fd != STDERR_FILENO) {
        const std::string message = std::string("kestrova: write error: ") + std::strerror(errno) + "\n";
        (void)WriteAll(STDERR_FILENO, message);
      }
      return Delivery::Stopped;
    }
    text.remove_prefix(std::size_t(written));
  }
  return Delivery::Done;
}

// Sends what the writer has put into buffer so far, and empties it.
Delivery Flush(std::ostringstream& buffer) {
  const Delivery delivery = WriteAll(STDOUT_FILENO, buffer.view());
  buffer.str({});
  return delivery;
}

void Tell(std::string_view line) { (void)WriteAll(STDERR_FILENO, "kestrova: " + std::string(line) + "\n"); }

void Complain(std::string_view problem) { Tell(PrintableUtf8(problem)); }

std::string_view Reason(Failure failure) { return failure == Failure::NotFound ? "not found" : "damaged"; }

// Reads each FILE in turn; a failed one is named on standard error at once
// and the rest are still read. False when any failed.
template <typename Use>
bool ForEachRecord(const std::vector<std::string>& files, Use use) {
  bool allRead = true;
  for (const std::string& file : files) {
    const auto [directory, baseName] = DataFileLocation(file);
    const Result<CompanyRecord> read = ReadCompanyFile(directory, baseName);
    if (!read.Ok()) {
      Complain(file + ": " + std::string(Reason(read.Error)));
      allRead = false;
      continue;
    }
    if (!use(file, read.Value)) break;
  }
  return allRead;
}

ReportFormat WriterFormat(OutputFormat format) {
  switch (format) {
    case OutputFormat::Csv:
      return ReportFormat::Csv;
    case OutputFormat::Json:
      return ReportFormat::Json;
    default:
      return ReportFormat::Text;
  }
}

// The width a table must keep to: the terminal's when it is one, else any.
std::size_t TableWidth() {
  winsize size{};
  if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
    return size.ws_col;
  return 0;
}

// A cut name ends in an ellipsis where the user's locale is UTF-8; a
// terminal set to another character set would show its bytes as junk.
std::string_view CutMark() {
  const locale_t user = newlocale(LC_CTYPE_MASK, "", locale_t(0));
  if (user == locale_t(0)) return "~";
  const bool utf8 = std::string_view(nl_langinfo_l(CODESET, user)) == "UTF-8";
  freelocale(user);
  return utf8 ? "…" : "~";
}

// A sorted report or a table needs every company before its first line; the
// others go out company by company, each before the next file is read, so
// that a failure in between shows where it happened.
int RunReport(const CommandLine& command) {
  std::ostringstream buffer;
  if (command.SortKey.empty() && command.Format != OutputFormat::Table) {
    ReportWriter writer(buffer, WriterFormat(command.Format));
    if (Flush(buffer) == Delivery::Stopped) return 1;
    bool stopped = false;
    const bool allRead = ForEachRecord(command.Files, [&](const std::string& file, const CompanyRecord& record) {
      writer.Add(file, record);
      stopped = Flush(buffer) == Delivery::Stopped;
      return !stopped;
    });
    if (stopped) return 1;
    writer.Finish();
    if (Flush(buffer) == Delivery::Stopped) return 1;
    return allRead ? 0 : 1;
  }

  std::vector<ReportedCompany> companies;
  const bool allRead = ForEachRecord(command.Files, [&](const std::string& file, const CompanyRecord& record) {
    companies.push_back({file, record});
    return true;
  });
  if (!command.SortKey.empty()) SortReported(companies, command.SortKey, command.Descending);
  if (command.Format == OutputFormat::Table) {
    const std::size_t width = TableWidth();
    const ReportTable table =
        FormatReportTable(companies, command.Columns.empty() ? DefaultTableColumns : command.Columns, width,
                          command.SortKey, CutMark());
    if (!table.LeftOut.empty()) {
      std::string leftOut;
      for (const std::string& key : table.LeftOut) leftOut += (leftOut.empty() ? "" : ", ") + key;
      Tell("the terminal's " + std::to_string(width) + " columns leave out " + leftOut +
           " (a pipe or a file gets them all)");
    }
    if (WriteAll(STDOUT_FILENO, table.Text) == Delivery::Stopped) return 1;
    return allRead ? 0 : 1;
  }
  ReportWriter writer(buffer, WriterFormat(command.Format));
  for (const ReportedCompany& company : companies) {
    writer.Add(company.File, company.Record);
    // A pipe takes the output as it comes; the buffer stays small.
    if (buffer.view().size() >= 64 * 1024 && Flush(buffer) == Delivery::Stopped) return 1;
  }
  writer.Finish();
  if (Flush(buffer) == Delivery::Stopped) return 1;
  return allRead ? 0 : 1;
}

int RunExport(const CommandLine& command) {
  std::ostringstream buffer;
  RecordWriter writer(buffer, command.Format == OutputFormat::Json ? ExportFormat::Json : ExportFormat::Csv);
  if (Flush(buffer) == Delivery::Stopped) return 1;
  bool stopped = false;
  const bool allRead = ForEachRecord(command.Files, [&](const std::string& file, const CompanyRecord& record) {
    // The file's own name, so that the column imports as it stands.
    writer.Add(std::string_view(file).substr(file.rfind('/') + 1), record);
    if (buffer.view().size() >= 64 * 1024) stopped = Flush(buffer) == Delivery::Stopped;
    return !stopped;
  });
  if (stopped) return 1;
  writer.Finish();
  if (Flush(buffer) == Delivery::Stopped) return 1;
  return allRead ? 0 : 1;
}

void TellProblems(const CheckedRows& checked) {
  for (const std::string& problem : checked.Problems) Tell(problem);
  if (checked.ProblemCount > checked.Problems.size())
    Tell("and " + std::to_string(checked.ProblemCount - checked.Problems.size()) + " more problems");
  Tell("nothing was imported");
}

// Every row is read and checked, and the files it would replace looked for,
// before the first data file is written.
int RunImport(const CommandLine& command) {
  const std::string& file = command.Files.front();
  const bool standardInput = file == "-";
  const std::string source = standardInput ? "(standard input)" : PrintableUtf8(file);
  FileHandle opened(standardInput ? -1 : ::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!standardInput && !opened.IsOpen()) {
    Tell(source + ": " + std::strerror(errno));
    return 1;
  }
  const int fd = standardInput ? STDIN_FILENO : opened.Fd();
  int readError = 0;
  CheckedRows checked = ReadImport(source, [&](std::span<char> buffer) -> std::optional<std::size_t> {
    for (;;) {
      const ssize_t got = ::read(fd, buffer.data(), buffer.size());
      if (got >= 0) return std::size_t(got);
      if (errno != EINTR) {
        readError = errno;
        return std::nullopt;
      }
    }
  });
  if (readError != 0) Tell(source + ": " + std::strerror(readError));
  if (checked.Ok() && !command.Replace) CheckNoneExist(source, checked.Rows, checked);
  if (!checked.Ok()) {
    TellProblems(checked);
    return 1;
  }
  const std::vector<std::string> failure = SaveImportedRows(source, checked.Rows, command.Replace);
  for (const std::string& line : failure) Complain(line);
  return failure.empty() ? 0 : 1;
}

// The options, each told apart by a value no short option has.
enum OptionId { ReportId = 256, ExportId, ImportId, ReplaceId, FormatId, ColumnsId, SortId, HelpId, VersionId };

constexpr option Options[] = {
    {"report", no_argument, nullptr, ReportId},       {"export", no_argument, nullptr, ExportId},
    {"import", no_argument, nullptr, ImportId},       {"replace", no_argument, nullptr, ReplaceId},
    {"format", required_argument, nullptr, FormatId}, {"columns", required_argument, nullptr, ColumnsId},
    {"sort", required_argument, nullptr, SortId},     {"help", no_argument, nullptr, HelpId},
    {"version", no_argument, nullptr, VersionId},     {nullptr, 0, nullptr, 0},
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

std::string JoinedNames(const std::vector<int>& ids) {
  std::string names;
  for (std::size_t i = 0; i < ids.size(); ++i)
    names += (i == 0 ? "" : i + 1 == ids.size() ? " and " : ", ") + OptionName(ids[i]);
  return names;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  std::vector<std::string> words = {"kestrova"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  CommandLine command;
  std::vector<int> actions;
  std::optional<std::string> format, columns, sort;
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
        if (std::find(actions.begin(), actions.end(), id) == actions.end()) actions.push_back(id);
        break;
      case ReplaceId:
        command.Replace = true;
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
        return Misuse(WrongOption(argv[std::size_t(optind) - 1], optopt, id == ':'));
    }
  }
  for (std::size_t i = std::size_t(optind); i + 1 < argv.size(); ++i) command.Files.emplace_back(argv[i]);

  if (actions.size() > 1) return Misuse(JoinedNames(actions) + " cannot go together");
  const int action = actions.empty() ? 0 : actions.front();
  if (format && action != ReportId && action != ExportId) return Misuse("--format goes only with --report or --export");
  if (command.Replace && action != ImportId) return Misuse("--replace goes only with --import");
  if (sort && action != ReportId) return Misuse("--sort goes only with --report");
  if (action == ReportId) {
    const std::optional<OutputFormat> named = FormatNamed(format.value_or("text"));
    if (!named) return Misuse("invalid format '" + *format + "' (use text, csv, json or table)");
    command.Format = *named;
    if (columns && command.Format != OutputFormat::Table)
      return Misuse("--columns goes only with --report --format=table");
    if (columns) {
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
      command.Descending = sort->starts_with('-');
      command.SortKey = sort->substr(command.Descending ? 1 : 0);
      if (!IsReportKey(command.SortKey)) return Misuse("unknown key '" + command.SortKey + "' in --sort");
    }
    if (command.Files.empty()) return Misuse("--report needs at least one FILE");
    command.Do = Action::Report;
    return command;
  }
  if (columns) return Misuse("--columns goes only with --report --format=table");
  if (action == ExportId) {
    const std::optional<OutputFormat> named = FormatNamed(format.value_or("csv"));
    if (named != OutputFormat::Csv && named != OutputFormat::Json)
      return Misuse("invalid format '" + *format + "' for --export (use csv or json)");
    command.Format = *named;
    if (command.Files.empty()) return Misuse("--export needs at least one FILE");
    command.Do = Action::Export;
    return command;
  }
  if (action == ImportId) {
    if (command.Files.size() != 1) return Misuse("--import takes one FILE (- for standard input)");
    command.Do = Action::Import;
    return command;
  }
  if (!command.Files.empty()) return Misuse("unexpected argument '" + command.Files.front() + "'");
  return command;
}

std::pair<std::string, std::string> DataFileLocation(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  std::string baseName = slash == std::string::npos ? file : file.substr(slash + 1);
  if (baseName.size() >= 3 && EqualIgnoringCase(std::string_view(baseName).substr(baseName.size() - 3), ".kv"))
    baseName.resize(baseName.size() - 3);
  return {std::move(directory), std::move(baseName)};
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
    case Action::Misuse:
      Complain(command.Problem);
      (void)WriteAll(STDERR_FILENO, "Try 'kestrova --help' for more information.\n");
      return 2;
  }
  return 0;
}
