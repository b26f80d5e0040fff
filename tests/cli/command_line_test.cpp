/*
 * Runs ParseCommandLine on argument lists held in memory and compares the CommandLine it returns
 * with what is expected. A first table covers the action, format, files and error text of many
 * lines; the later tests look at fields that table has no room for, such as the columns, sort key,
 * figures, price and job count. Wrong lines come back as Action::Misuse with a message in
 * Error.What, so a test reads that message only where it expects a misuse or to explain a failure.
 * The last test parses nothing and instead checks the table of options against itself and against
 * the help text.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "cli/help.h"
#include "cli/options.h"

// Many command lines in one process: each parse starts afresh.
TEST(CommandLineTest, ReadsTheOptionsInOrderAndNamesWhatIsWrong) {
  using Args = std::vector<std::string>;
  // Rows fill these fields by position, and the ones left out at the end keep their defaults. The
  // order of the fields is therefore part of every row: a new one belongs at the end, with a
  // default, or the rows below change meaning.
  struct Case {
    Args args;
    Action want;
    // Compared only for Report, Export and History. In the rows for other actions the value just
    // fills the place before files and problem.
    OutputFormat format = OutputFormat::Text;
    // The expected operands, in the order typed. They are not compared for a misuse, so those rows
    // leave the list empty even where a file was given.
    Args files = {};
    // The start of the expected message, read only for a misuse. An empty text would match any
    // message, so a misuse row has to fill it in.
    const char* problem = "";
  };
  // Some rows are here for the order of things. With --version and --help the first one wins, and
  // --help wins over an earlier --report, but an unknown option before --help is still a misuse. A
  // repeated --format takes the last value, and after -- even --odd is a file. A name may be
  // shortened while it stays unique: --repo reads as --report, but --rep also begins --replace and
  // is ambiguous. Without --format, --export gives Csv where --report gives Text.
  const Case cases[] = {
      {{}, Action::RunProgram},
      {{"--help"}, Action::ShowHelp},
      {{"--version"}, Action::ShowVersion},
      {{"--version", "--help"}, Action::ShowVersion},
      {{"--report", "A", "--help"}, Action::ShowHelp},
      {{"--report", "ACME"}, Action::Report, OutputFormat::Text, {"ACME"}},
      {{"--report", "--format=csv", "a", "b.kv"}, Action::Report, OutputFormat::Csv, {"a", "b.kv"}},
      {{"a", "--format", "json", "--report"}, Action::Report, OutputFormat::Json, {"a"}},
      {{"--report", "--format=csv", "--format=text", "a"}, Action::Report, OutputFormat::Text, {"a"}},
      {{"--report", "--", "--odd", "-"}, Action::Report, OutputFormat::Text, {"--odd", "-"}},
      {{"--report"}, Action::Report, OutputFormat::Text, {}},  // every data file here
      {{"--report", "--format=table"}, Action::Report, OutputFormat::Table, {}},
      {{"--export"}, Action::Export, OutputFormat::Csv, {}},
      {{"--repo", "--form=table", "a"}, Action::Report, OutputFormat::Table, {"a"}},
      {{"--export", "a", "b"}, Action::Export, OutputFormat::Csv, {"a", "b"}},
      {{"--export", "--format=json", "a"}, Action::Export, OutputFormat::Json, {"a"}},
      {{"--import", "-"}, Action::Import, OutputFormat::Text, {"-"}},
      {{"--bogus", "--help"}, Action::Misuse, OutputFormat::Text, {}, "unrecognized option '--bogus'"},
      {{"--bogus=1"}, Action::Misuse, OutputFormat::Text, {}, "unrecognized option '--bogus=1'"},
      {{"-r"}, Action::Misuse, OutputFormat::Text, {}, "invalid option -- 'r'"},
      {{"--rep", "a"}, Action::Misuse, OutputFormat::Text, {}, "option '--rep' is ambiguous"},
      {{"--report", "--format"}, Action::Misuse, OutputFormat::Text, {}, "option '--format' requires an argument"},
      {{"--report", "--form"}, Action::Misuse, OutputFormat::Text, {}, "option '--format' requires an argument"},
      {{"--report", "--format=xml", "a"}, Action::Misuse, OutputFormat::Text, {}, "invalid format 'xml'"},
      {{"--report", "--format=", "a"}, Action::Misuse, OutputFormat::Text, {}, "invalid format ''"},
      {{"--report=csv", "a"}, Action::Misuse, OutputFormat::Text, {}, "option '--report' doesn't allow an argument"},
      {{"--format=csv"}, Action::Misuse, OutputFormat::Text, {}, "--format goes only with --report"},
      {{"ACME"}, Action::Misuse, OutputFormat::Text, {}, "unexpected argument 'ACME'"},
      {{"--export", "--format=table", "a"},
       Action::Misuse,
       OutputFormat::Text,
       {},
       "invalid format 'table' for --export (use csv or json)"},
      {{"--import"}, Action::Misuse, OutputFormat::Text, {}, "--import takes one FILE"},
      {{"--import", "a", "b"}, Action::Misuse, OutputFormat::Text, {}, "--import takes one FILE"},
      {{"--report", "--import", "--export", "a"},
       Action::Misuse,
       OutputFormat::Text,
       {},
       "--report, --import and --export cannot go together"},
      {{"--replace", "--report", "a"},
       Action::Misuse,
       OutputFormat::Text,
       {},
       "--replace goes only with --import or --import-facts"},
      {{"--add", "--export"},
       Action::Misuse,
       OutputFormat::Text,
       {},
       "--add goes only with --import or --import-facts"},
      {{"--import", "--add", "--replace", "a"},
       Action::Misuse,
       OutputFormat::Text,
       {},
       "--add and --replace cannot go together"},
      {{"--import", "--add"}, Action::Misuse, OutputFormat::Text, {}, "--import takes one FILE"},
      {{"--export", "--sort=name", "a"}, Action::Misuse, OutputFormat::Text, {}, "--sort goes only with --report"},
      {{"--report", "--sort=-colour", "a"}, Action::Misuse, OutputFormat::Text, {}, "unknown key 'colour' in --sort"},
      {{"--report", "--sort=pee", "a"},
       Action::Misuse,
       OutputFormat::Text,
       {},
       "unknown key 'pee' in --sort (nearest: pe; --help lists them all)"},
      {{"--report", "--where=pe < 15", "a"}, Action::Report, OutputFormat::Text, {"a"}},
      {{"--export", "--where", "pe < 15"}, Action::Export, OutputFormat::Csv, {}},
      {{"--report", "--where=pe <", "a"},
       Action::Misuse,
       OutputFormat::Text,
       {},
       "--where column 5: the expression ends too soon"},
      {{"--report", "--where=pe < 15 and curent > 2", "a"},
       Action::Misuse,
       OutputFormat::Text,
       {},
       "--where column 13: unknown key 'curent' (nearest: Current; --help lists them all)"},
      {{"--report", "--where=", "a"},
       Action::Misuse,
       OutputFormat::Text,
       {},
       "--where column 1: the expression is empty"},
      {{"--history", "--where=pe < 15", "a"},
       Action::Misuse,
       OutputFormat::Text,
       {},
       "--where goes only with --report or --export"},
      {{"--report", "--columns=name", "a"},
       Action::Misuse,
       OutputFormat::Text,
       {},
       "--columns goes only with --report --format=table"},
      {{"--report", "--format=table", "--columns=name,,file", "a"},
       Action::Misuse,
       OutputFormat::Text,
       {},
       "unknown key '' in --columns (--help lists them all)"},
      {{"--history", "ACME"}, Action::History, OutputFormat::Text, {"ACME"}},
      {{"--hist", "--format", "json", "a.kv"}, Action::History, OutputFormat::Json, {"a.kv"}},
      {{"--history", "--format=csv", "--figures=total_assets,net_income", "a"},
       Action::History,
       OutputFormat::Csv,
       {"a"}},
      {{"--history", "--chart=earnings_per_share", "a"}, Action::History, OutputFormat::Text, {"a"}},
      {{"--history"}, Action::Misuse, OutputFormat::Text, {}, "--history takes one FILE"},
      {{"--history", "a", "b"}, Action::Misuse, OutputFormat::Text, {}, "--history takes one FILE"},
      {{"--history", "--format=table", "a"},
       Action::Misuse,
       OutputFormat::Text,
       {},
       "invalid format 'table' for --history (use text, csv or json)"},
      {{"--history", "--chart=net_income", "--format=text", "a"},
       Action::Misuse,
       OutputFormat::Text,
       {},
       "--chart and --format cannot go together"},
      {{"--history", "--chart=net_income", "--figures=net_income", "a"},
       Action::Misuse,
       OutputFormat::Text,
       {},
       "--chart and --figures cannot go together"},
      {{"--history", "--chart=colour", "a"},
       Action::Misuse,
       OutputFormat::Text,
       {},
       "unknown figure 'colour' in --chart (nearest: Collect; --help lists them all)"},
      {{"--history", "--figures=total_assets,name", "a"},
       Action::Misuse,
       OutputFormat::Text,
       {},
       "unknown figure 'name' in --figures (nearest: "},
      {{"--history", "--figures=net_income,", "a"},
       Action::Misuse,
       OutputFormat::Text,
       {},
       "unknown figure '' in --figures"},
      {{"--history", "--figures=net_income,current_price,net_income", "a"},
       Action::Misuse,
       OutputFormat::Text,
       {},
       "figure 'net_income' twice in --figures"},
      {{"--report", "--figures=net_income", "a"},
       Action::Misuse,
       OutputFormat::Text,
       {},
       "--figures goes only with --history"},
      {{"--export", "--chart=net_income", "a"},
       Action::Misuse,
       OutputFormat::Text,
       {},
       "--chart goes only with --history"},
      {{"--import", "--format=csv", "a"},
       Action::Misuse,
       OutputFormat::Text,
       {},
       "--format goes only with --report, --export or --history"},
      {{"--history", "--report", "a"},
       Action::Misuse,
       OutputFormat::Text,
       {},
       "--history and --report cannot go together"},
      {{"--history", "--sort=date", "a"}, Action::Misuse, OutputFormat::Text, {}, "--sort goes only with --report"},
      {{"--history", "--columns=name", "a"}, Action::Misuse, OutputFormat::Text, {}, "--columns goes only with"},
  };
  for (const Case& c : cases) {
    std::string name;
    // Joins the arguments with spaces so that a failure shows which command line it came from; the
    // result is never parsed.
    for (const std::string& arg : c.args) name += arg + " ";
    SCOPED_TRACE(name);
    const CommandLine got = ParseCommandLine(c.args);
    EXPECT_EQ(got.Do, c.want);
    // Only these three actions have their format compared, so a change to the format left behind
    // by an import, the help or a misuse would not be noticed here.
    if (c.want == Action::Report || c.want == Action::Export || c.want == Action::History) {
      EXPECT_EQ(got.Format, c.format);
    }
    if (c.want != Action::Misuse) {
      EXPECT_EQ(got.Files, c.files);
    } else {
      // Compares only as many characters as the row gives, which lets a row stop early: the one
      // for the figure 'name' ends at "(nearest: " and accepts whichever suggestion follows. A
      // message shorter than the expected start is taken whole by substr and so fails the
      // comparison.
      EXPECT_EQ(got.Error.What.substr(0, std::string(c.problem).size()), c.problem);
    }
  }
}

// These fields are not in the table above. Names typed for columns and figures come back as keys,
// and the order typed is kept.
TEST(CommandLineTest, TakesTheTableColumnsTheSortTheFiguresAndHowTheImportSaves) {
  // The minus before the sort key is not part of the key. It is taken off and kept as Descending,
  // so -dividend_yield_pct becomes the key dividend_yield_pct with Descending true.
  const CommandLine table = ParseCommandLine(
      {"--report", "--format", "table", "--columns", "name,return_on_equity_pct", "--sort=-dividend_yield_pct", "a"});
  ASSERT_EQ(table.Do, Action::Report);
  EXPECT_EQ(table.Columns, (std::vector<std::string>{"name", "return_on_equity_pct"}));
  EXPECT_EQ(table.SortKey, "dividend_yield_pct");
  EXPECT_TRUE(table.Descending);

  const CommandLine sorted = ParseCommandLine({"--report", "--format=csv", "--sort=file", "a"});
  EXPECT_EQ(sorted.SortKey, "file");
  EXPECT_FALSE(sorted.Descending);

  const CommandLine history = ParseCommandLine({"--history", "--figures", "total_assets,price_to_earnings", "a"});
  EXPECT_EQ(history.Figures, (std::vector<std::string>{"total_assets", "price_to_earnings"}));
  // Without --figures the list stays empty, so a caller can tell that none were chosen.
  EXPECT_EQ(ParseCommandLine({"--history", "a"}).Figures, std::vector<std::string>{});
  EXPECT_EQ(ParseCommandLine({"--history", "--chart", "net_income", "a"}).ChartKey, "net_income");

  // Any name of a column or figure, letter case ignored, stands for its key.
  const CommandLine named = ParseCommandLine(
      {"--report", "--format=table", "--columns=Name,P/E,yield,DE,f-score", "--sort=-roe", "--where=PE < 15", "a"});
  // Stops here on a misuse and prints the message, since the comparisons below would otherwise
  // fail one after another without telling why.
  ASSERT_EQ(named.Do, Action::Report) << named.Error.What;
  EXPECT_EQ(named.Columns, (std::vector<std::string>{"name", "price_to_earnings", "dividend_yield_pct",
                                                     "debt_to_equity_pct", "f_score_6"}));
  // The minus comes off before the name is looked up: -roe is split into a descending sort and
  // roe, which then stands for return_on_equity_pct.
  EXPECT_EQ(named.SortKey, "return_on_equity_pct");
  EXPECT_TRUE(named.Descending);
  // The expression is kept as typed, with PE not turned into its key, although a faulty one is
  // already refused during the parse, as the --where rows of the table show.
  EXPECT_EQ(named.Where, "PE < 15");
  const CommandLine figures = ParseCommandLine({"--history", "--figures=pe,Total_Assets,EPS Gr%", "a"});
  EXPECT_EQ(figures.Figures, (std::vector<std::string>{"price_to_earnings", "total_assets", "eps_growth_pct"}));
  // Repeats are looked for after names become keys. Here pe and P/E differ as typed but both stand
  // for price_to_earnings, and the message names that key.
  EXPECT_EQ(ParseCommandLine({"--history", "--figures=pe,P/E", "a"}).Error.What,
            "figure 'price_to_earnings' twice in --figures");
  EXPECT_EQ(ParseCommandLine({"--history", "--chart=graham", "a"}).ChartKey, "graham_number");

  EXPECT_EQ(ParseCommandLine({"--import", "x.csv"}).Saving, SaveMode::New);
  EXPECT_EQ(ParseCommandLine({"--import", "--replace", "x.csv"}).Saving, SaveMode::Replace);
  // Options may follow a file, and giving --add twice is no conflict; only --add together with
  // --replace is refused.
  EXPECT_EQ(ParseCommandLine({"x.csv", "--add", "--import", "--add"}).Saving, SaveMode::Add);
}

// Covers the import of one company's facts: first two good command lines that set most of the
// fields between them, then the refused ones with their messages.
TEST(CommandLineTest, TakesTheOptionsOfTheFactsImportOnlyWithIt) {
  const CommandLine all = ParseCommandLine(
      {"--import-facts", "--ticker", "snow", "--price=171.5", "--add", "--explain", "CIK0001640147.json"});
  ASSERT_EQ(all.Do, Action::ImportFacts) << all.Error.What;
  EXPECT_EQ(all.Files, std::vector<std::string>{"CIK0001640147.json"});
  EXPECT_EQ(all.Ticker, "snow");  // checked, and upper-cased, by the import
  // An exact comparison is enough, because 171.5 has an exact binary value and needs no rounding.
  EXPECT_EQ(all.Price, 171.5);
  EXPECT_EQ(all.Saving, SaveMode::Add);
  EXPECT_TRUE(all.Explain);
  const CommandLine priced = ParseCommandLine({"--import-facts", "--prices=p.csv", "--replace", "-"});
  ASSERT_EQ(priced.Do, Action::ImportFacts) << priced.Error.What;
  EXPECT_EQ(priced.PricesFile, "p.csv");
  EXPECT_EQ(priced.Ticker, "");  // a missing ticker is the import's to tell, naming the file
  EXPECT_EQ(priced.Saving, SaveMode::Replace);
  // With --prices given and no --price, Price must still test as false, so that a price never
  // typed is not mistaken for one.
  EXPECT_FALSE(priced.Price);
  EXPECT_FALSE(priced.Trailing);
  EXPECT_TRUE(ParseCommandLine({"--import-facts", "--ttm", "--ticker=A", "a.json"}).Trailing);

  // Conflicts between --add and --replace are named in the order typed: this list has --replace
  // first, the table above has --add first. Among the prices, 0 is refused because it must be
  // above 0, and 1,5 because a decimal comma does not make a number.
  const std::pair<std::vector<std::string>, const char*> wrong[] = {
      {{"--import-facts"}, "--import-facts takes one FILE (- for standard input)"},
      {{"--import-facts", "a.json", "b.json"}, "--import-facts takes one FILE (- for standard input)"},
      {{"--import-facts", "--replace", "--add", "a.json"}, "--replace and --add cannot go together"},
      {{"--import-facts", "--price=1", "--prices=p.csv", "a.json"}, "--price and --prices cannot go together"},
      {{"--import-facts", "--price=0", "a.json"}, "invalid price '0' for --price (a number above 0)"},
      {{"--import-facts", "--price=1,5", "a.json"}, "invalid price '1,5' for --price (a number above 0)"},
      {{"--import-facts", "--prices=", "a.json"}, "--prices needs a FILE"},
      {{"--import-facts", "--prices=-", "-"}, "standard input can be read only once"},
      {{"--import-facts", "--import", "a.json"}, "--import-facts and --import cannot go together"},
      {{"--report", "--ticker=A", "a"}, "--ticker goes only with --import-facts"},
      {{"--export", "--explain", "a"}, "--explain goes only with --import-facts"},
      {{"--price=2"}, "--price goes only with --import-facts"},
      {{"--prices=p.csv"}, "--prices goes only with --import-facts"},
      {{"--history", "--ttm", "a"}, "--ttm goes only with --import-facts"},
      {{"--replace", "a"}, "--replace goes only with --import or --import-facts"},
      {{"--report", "--tickers=t.json"}, "--tickers goes only with --import-facts"},
      {{"--jobs=2", "--export"}, "--jobs goes only with --import-facts"},
  };
  for (const auto& [args, problem] : wrong) {
    SCOPED_TRACE(problem);
    const CommandLine got = ParseCommandLine(args);
    EXPECT_EQ(got.Do, Action::Misuse);
    // The whole message must match here, unlike in the first table where its start is enough, so
    // any change of wording has to be made in these rows too.
    EXPECT_EQ(got.Error.What, problem);
  }
}

// With a ticker file the import takes many companies from one SOURCE or
// more; --ticker then picks the one company --explain explains.
TEST(CommandLineTest, TakesTheSourcesOfManyCompaniesWithATickerFile) {
  // With --tickers several operands are accepted, where the import of a single company refuses a
  // second one. The test creates none of these files; only their names and order are checked.
  const CommandLine bulk = ParseCommandLine({"--import-facts", "--tickers=company_tickers.json", "--prices", "p.csv",
                                             "--replace", "--jobs=8", "companyfacts.zip", "more", "CIK1.json"});
  ASSERT_EQ(bulk.Do, Action::ImportFacts) << bulk.Error.What;
  EXPECT_EQ(bulk.TickersFile, "company_tickers.json");
  EXPECT_EQ(bulk.Files, (std::vector<std::string>{"companyfacts.zip", "more", "CIK1.json"}));
  EXPECT_EQ(bulk.PricesFile, "p.csv");
  EXPECT_EQ(bulk.Jobs, 8u);
  EXPECT_EQ(bulk.Saving, SaveMode::Replace);
  // 0 can only mean that --jobs was not given, because --jobs=0 is itself refused in the list
  // below.
  EXPECT_EQ(ParseCommandLine({"--import-facts", "--tickers=t.json", "a.zip"}).Jobs, 0u);  // one per core
  // Naming one company beside --tickers is accepted only when --ticker and --explain come
  // together. The list below drops each of them in turn and expects a message asking for the
  // other.
  const CommandLine explain =
      ParseCommandLine({"--import-facts", "--tickers=-", "--explain", "--ticker=goog", "a.zip"});
  ASSERT_EQ(explain.Do, Action::ImportFacts) << explain.Error.What;
  EXPECT_EQ(explain.Ticker, "goog");
  EXPECT_EQ(explain.TickersFile, "-");
  EXPECT_TRUE(ParseCommandLine({"--import-facts", "--tickers=t.json", "--ttm", "a.zip"}).Trailing);

  // The --jobs values 0 and 1025 lie just outside the range 1 to 1024, while 2x and the empty text
  // check that the whole value must be a number. The row with --price shows that a conflict is not
  // always named in the order typed: --tickers comes first on the line but second in the message.
  const std::pair<std::vector<std::string>, const char*> wrong[] = {
      {{"--import-facts", "--tickers=t.json"}, "--import-facts --tickers takes one SOURCE or more"},
      {{"--import-facts", "--tickers=", "a.zip"}, "--tickers needs a FILE"},
      {{"--import-facts", "--tickers=t.json", "a.zip", "-"}, "a SOURCE of --tickers cannot be standard input"},
      {{"--import-facts", "--tickers=t.json", "--price=5", "a.zip"}, "--price and --tickers cannot go together"},
      {{"--import-facts", "--tickers=t.json", "--ticker=A", "a.zip"},
       "--ticker with --tickers goes only with --explain"},
      {{"--import-facts", "--tickers=t.json", "--explain", "a.zip"},
       "--explain with --tickers goes only with --ticker"},
      {{"--import-facts", "--tickers=-", "--prices=-", "a.zip"}, "standard input can be read only once"},
      {{"--import-facts", "--tickers=t", "--jobs=0", "a.zip"},
       "invalid --jobs '0' (a number of threads from 1 to 1024)"},
      {{"--import-facts", "--tickers=t", "--jobs=1025", "a.zip"},
       "invalid --jobs '1025' (a number of threads from 1 to 1024)"},
      {{"--import-facts", "--tickers=t", "--jobs=2x", "a.zip"},
       "invalid --jobs '2x' (a number of threads from 1 to 1024)"},
      {{"--import-facts", "--tickers=t", "--jobs=", "a.zip"}, "invalid --jobs '' (a number of threads from 1 to 1024)"},
      {{"--import-facts", "--jobs=2", "a.json"}, "--jobs goes only with --tickers"},
  };
  for (const auto& [args, problem] : wrong) {
    SCOPED_TRACE(problem);
    const CommandLine got = ParseCommandLine(args);
    EXPECT_EQ(got.Do, Action::Misuse);
    EXPECT_EQ(got.Error.What, problem);
  }
}

// A row that names an option it cannot go with, but misspells it, would
// check nothing; an option that goes with no action could never be given;
// an option missing from --help would be found by nobody.
TEST(CommandLineTest, EveryRowOfTheOptionsTableIsCheckedAndShown) {
  const std::string help = HelpText();
  // Collects the action of each row that asks for one, to find two rows asking for the same action
  // and, after the loop, an action no row asks for.
  std::vector<Action> asked;
  for (const CommandOption& option : CommandOptions()) {
    SCOPED_TRACE(option.Name);
    // The line break and six spaces tie the name to the start of its own help line, not a mention
    // elsewhere. The space or = after it matters as well: without it --import would be found in
    // the line of --import-facts.
    EXPECT_NE(
        help.find("\n      " + OptionName(option) + (option.Value.empty() ? " " : "=" + std::string(option.Value))),
        std::string::npos);
    if (option.Group == OptionGroup::Action || option.AtOnce) {
      EXPECT_NE(option.Asks, Action::RunProgram);
      // Counted before this row's action is added, so any hit comes from an earlier row.
      EXPECT_EQ(std::count(asked.begin(), asked.end(), option.Asks), 0);
      asked.push_back(option.Asks);
      // Compares addresses, not contents: OptionAsking must return the row inside the table
      // itself. The loop variable has to stay a reference, since a copy would have another
      // address.
      EXPECT_EQ(OptionAsking(option.Asks), &option);
      // The checks below are for options that modify an action, so rows that ask for one stop
      // here.
      continue;
    }
    // RunProgram stands for no action in these rows; any other value would make a modifier look
    // like an option that chooses one.
    EXPECT_EQ(option.Asks, Action::RunProgram);
    EXPECT_NE(option.Take, nullptr);
    EXPECT_FALSE(option.With.Empty());
    // Gathers every option name this row refers to, those it excludes and the two in Needing, so
    // that one loop can look them all up.
    std::vector<std::string_view> others(option.Excludes.begin(), option.Excludes.end());
    others.insert(others.end(), {option.Needing.Needs, option.Needing.With});
    for (std::string_view other : others) {
      // An empty name means the row makes no use of that part of Needing, so there is nothing to
      // look up.
      if (other.empty()) continue;
      const auto named = [&](const CommandOption& o) { return o.Name == other; };
      // Exactly one row must bear the name: a count of 0 means it is misspelled here, and 2 that
      // two rows share a name.
      EXPECT_EQ(std::count_if(CommandOptions().begin(), CommandOptions().end(), named), 1) << other;
    }
    // Needing.With has a meaning only beside Needing.Needs, so a row may leave both empty or fill
    // in Needs alone, but not With alone.
    EXPECT_TRUE(option.Needing.With.empty() || !option.Needing.Needs.empty());
  }
  // The loop above cannot notice an action that has no option, so each is counted here and must be
  // found once. RunProgram and Misuse are left out because they are results no option asks for. A
  // new action has to be added to this list by hand to be checked.
  for (Action action : {Action::Report, Action::Export, Action::Import, Action::ImportFacts, Action::History,
                        Action::ShowHelp, Action::ShowVersion})
    EXPECT_EQ(std::count(asked.begin(), asked.end(), action), 1);
}
