/*
 * Builds the text of --help as one string and supplies the line of --version; RunCommand does the
 * writing. HelpText joins a fixed opening, a block for each entry of CommandOptions(), a line for
 * each report column and fixed closing notes, in that order. The two middle parts follow their
 * tables by themselves, while the synopsis, explanations and examples are prose to be kept in step
 * by hand. Nothing here wraps a line: breaks come from the literals and from the options' Help
 * texts.
 */
#include "cli/help.h"

#include "analysis/report_columns.h"
#include "cli/options.h"

namespace {

// KESTROVA_VERSION has to be a macro that expands to a string literal, as the three pieces are
// joined at compile time. The spaces around it matter: a name directly after a closing quote would
// be read as a literal's suffix.
constexpr std::string_view Version = "kestrova " KESTROVA_VERSION "\n";

// Adjacent literals join with nothing between them, so each line carries its own \n. The empty
// line at the end sets the option list apart. A new option gets its description from
// CommandOptions(), but its place in this synopsis has to be written here.
constexpr std::string_view Usage =
    "Usage: kestrova\n"
    "  or:  kestrova --report [--format=FORMAT] [--columns=KEY,...] [--sort=[-]KEY]\n"
    "                [--where=EXPR] [FILE...]\n"
    "  or:  kestrova --export [--format=csv|json] [--where=EXPR] [FILE...]\n"
    "  or:  kestrova --import [--replace|--add] FILE\n"
    "  or:  kestrova --history [--format=text|csv|json] [--figures=KEY,...]\n"
    "                [--chart=KEY] FILE\n"
    "  or:  kestrova --import-facts --ticker=T [--price=P | --prices=FILE]\n"
    "                [--ttm] [--replace | --add] [--explain] FILE\n"
    "  or:  kestrova --import-facts --tickers=FILE [--prices=FILE] [--ttm]\n"
    "                [--replace | --add] [--jobs=N] [--explain --ticker=T]\n"
    "                SOURCE...\n"
    "Basic fundamental analysis of stocks on a full-screen 80x25 terminal.\n"
    "\n"
    "Started without arguments, Kestrova runs its full-screen program in the\n"
    "current directory, where it keeps one data file NAME.KV per company,\n"
    "holding the company's periods, oldest first.\n"
    "\n"
    "Its Compare Companies lists every company of the directory with the\n"
    "table's figures: Up, Down, PgUp, PgDn, Home and End move the bar, Left and\n"
    "Right choose the column to sort by and Space reverses the order, letters\n"
    "and digits find a file by its name, / asks for a filter as --where takes\n"
    "it, Enter shows the company's report and Esc or F7 goes back to the menu.\n"
    "On a report, F7 goes back; when the file holds more than one period, PgUp\n"
    "and PgDn step through them and T shows their trend, where PgUp and PgDn\n"
    "shift the periods, Up and Down the figures, and T or F7 goes back.\n"
    "\n";

// Opens with an empty line to part it from the key list, which it calls "listed above", so it has
// to come after AppendKeys. The column names of --export and the exit codes are spelled out here
// rather than taken from the code, and a change to either needs the same change in this text.
constexpr std::string_view Notes =
    "\n"
    "A FILE names a data file: ACME, acme.kv and ACME.KV are the same file,\n"
    "found without regard to letter case in the current directory or in the\n"
    "directory that FILE names; a FILE that exists as typed is that very file.\n"
    "With no FILE, --report and --export take every data file of the current\n"
    "directory, in the order of the File Directory. A KEY is file, name,\n"
    "ticker, date or a column name of --report --format=csv, or another name\n"
    "of one (listed above), letter case ignored; --sort=date goes by the day a\n"
    "date names. A price multiple of a negative base (a loss-maker's P/E) has\n"
    "no meaning: the text and the table show n/m, and --sort puts it after the\n"
    "others.\n"
    "The figures of --history are those of --report --format=csv and the\n"
    "numbers of --export (total_assets, ...). In csv and json a figure is an\n"
    "empty field or null only where it divides by zero; the text shows 0.00\n"
    "wherever the report screen does, the table and the history show -.\n"
    "\n"
    "Screening: --where=EXPR keeps the companies whose latest period satisfies\n"
    "EXPR: figures by any of their names, numbers, + - * / and parentheses,\n"
    "the comparisons < <= > >= == !=, and and, or, not (or &&, ||, !). not\n"
    "takes the whole comparison after it, and binds closer than and, which\n"
    "binds closer than or; comparisons do not chain. A company whose figure in\n"
    "EXPR cannot be computed or has no meaning does not pass. The growth keys\n"
    "compare the latest period with the one before in the file; f_score_6 is\n"
    "six of Piotroski's nine tests, 0 to 6 (kestrova(1) tells which).\n"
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
    "  kestrova --report --format=table --where='pe < 15 and current > 2' --sort=pe\n"
    "      the companies with a P/E under 15 and a current ratio over 2, the\n"
    "      cheapest first\n"
    "  kestrova --history ACME\n"
    "      every figure of ACME across its periods, with its trend\n"
    "  kestrova --history --chart=earnings_per_share ACME\n"
    "      the earnings per share of each period as bars\n"
    "  kestrova --import-facts --ticker=SNOW --prices=snow.csv CIK0001640147.json\n"
    "  kestrova --history SNOW\n"
    "      a company's years as it filed them with the SEC, and their trend; the\n"
    "      figures it files under other tags than the ones read, and the price\n"
    "      when not given, stay 0 and are named on stderr\n"
    "  kestrova --import-facts --tickers=company_tickers.json --prices=closes.csv \\\n"
    "      --replace companyfacts.zip\n"
    "      every listed company of the SEC's nightly archive, a data file each;\n"
    "      those without a ticker, us-gaap facts or a fiscal year are counted\n"
    "\n"
    "\n"
    "Exit status: 0 if all went well; 1 if a FILE could not be reported,\n"
    "exported or shown as a history, an import was refused or passed over a\n"
    "damaged company, the output could not be written, or there is no usable\n"
    "terminal; 2 if the command line is wrong. The manual page kestrova(1)\n"
    "tells more: the screens, their keys, the data files and what --import\n"
    "and --import-facts take.\n";

// An option's lines: its name and value, then its help from column 25, the
// lines after the first below it.
void AppendOption(std::string& text, const CommandOption& option) {
  constexpr std::size_t HelpColumn = 25;
  // Widths in both tables are counted in bytes, which equal screen columns only while names and
  // values are ASCII.
  std::string head = "      " + OptionName(option);
  if (!option.Value.empty()) head += "=" + std::string(option.Value);
  // At least two blanks always part the name from its help: a head of 20 gets 5, one of 23 gets 2,
  // and one of 24 also gets 2, which pushes its help to column 26. The test comes first because
  // the unsigned subtraction would wrap for a head longer than HelpColumn.
  head.append(head.size() + 2 > HelpColumn ? 2 : HelpColumn - head.size(), ' ');
  text += head;
  // Runs once for each line of Help, and once for an empty Help, so the head is ended by a newline
  // in either case. For "ab\ncd" the first pass has from 0 and end 2, the second from 3 and no
  // further newline.
  for (std::size_t from = 0;;) {
    const std::size_t end = option.Help.find('\n', from);
    // On the last line end is npos, and substr cuts the huge count down to what remains.
    text.append(option.Help.substr(from, end - from)).append("\n");
    if (end == std::string_view::npos) return;
    // Two columns deeper than the first line, so that a continuation stands out. A Help that ended
    // in a newline would leave a line of blanks here.
    text.append(HelpColumn + 2, ' ');
    // At most the size of Help, since end is the index of a character in it, so the next substr
    // cannot throw.
    from = end + 1;
  }
}

// Every key of the report's csv and the other names it goes by, from the
// figures tables.
void AppendKeys(std::string& text) {
  constexpr std::size_t NamesColumn = 29;
  // The leading newline makes an empty line, because AppendOption has already ended the last
  // option's line.
  text += "\nThe keys of --columns, --sort, --where and --figures, and their other names:\n";
  for (const ReportColumn& column : ReportColumns()) {
    std::string line = "  " + std::string(column.Key());
    std::string names;
    // Goes through the whole name table for each column, which lets that table be in any order;
    // the other names appear in the order it has them. Columns are matched by key, and an entry
    // that merely repeats the key is left out.
    for (const ColumnName& called : ReportColumnNames())
      if (called.Column->Key() == column.Key() && called.Name != column.Key())
        names += (names.empty() ? "" : ", ") + std::string(called.Name);
    // append returns line itself, so += adds the names to it. A line of 20 gets 9 blanks and one
    // of 28 gets 2, by the same rule as in AppendOption. A key without other names gets no
    // padding, hence no trailing blanks.
    if (!names.empty()) line.append(line.size() + 2 > NamesColumn ? 2 : NamesColumn - line.size(), ' ') += names;
    text += line + "\n";
  }
}

}  // namespace

std::string HelpText() {
  std::string text(Usage);
  // Options appear in the order of their table, so rearranging that table rearranges the help.
  for (const CommandOption& option : CommandOptions()) AppendOption(text, option);
  AppendKeys(text);
  return text.append(Notes);
}

// The view points at a literal, which lives as long as the process, so a caller may keep it. The
// newline is already part of it.
std::string_view VersionText() { return Version; }
