// The real binary on an 80x25 pseudo-terminal as xterm-256color: what it
// writes for the everyday actions, how fast, what it costs at rest and how it
// lists big directories; and its command line beside the tools that do the
// same reading (cat, unzip, python3). It prints one table and never fails on
// a figure: a benchmark measures, the reader judges.
//
// Usage: terminal_bench [path to kestrova [group...]], the groups by the
// names in Groups below; without any, every group runs.
// KESTROVA_BENCH_FACTS=DIR builds the bulk import's archive of DIR's
// snow_facts.json and lpa_facts.json instead of the tests' cut-down ones.

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "pty_program.h"
#include "record/company_record.h"
#include "worked_example.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Millis = std::chrono::duration<double, std::milli>;

// xterm-256color in keypad-transmit mode, which the program turns on.
constexpr const char* DownKey = "\x1bOB";
constexpr const char* F7Key = "\x1b[18~";
constexpr const char* RightKey = "\x1bOC";

// Quiet long enough to prove an action's output is over: the steps of an
// opening window come every 10 ms, the key decoder settles within 25.
constexpr auto Settled = 150ms;
// Between keys whose output comes in one burst.
constexpr auto BurstGap = 40ms;

constexpr int Starts = 5;
constexpr int BarMoves = 40;
constexpr int NamesPerPage = 105;

// Targets. A typed character may cost the character, one colour change and
// one cursor move. On xterm-256color curses changes a colour below 16 with
// setaf and setab, "ESC[93m" and "ESC[44m", 5 bytes each, and moves with cup,
// at most "ESC[25;80H", 8 bytes: 1 + 10 + 8.
constexpr double BarMoveBytes = 110;
constexpr double TypedCharacterBytes = 1 + 2 * 5 + 8;
constexpr double FirstOutputMs = 10;
constexpr double PeakRssKiB = 4 * 1024;
constexpr double FirstPageMs = 50;
constexpr double CompareFirstPageMs = 200;
constexpr int CompareFiles = 10000;
constexpr int ListBarMoves = 20;  // within the first page: no scrolling
// A lone Esc acts after the key decoder's one wait of 25 ms.
constexpr double EscQuitMs = 30;
constexpr int Quits = 9;

struct Row {
  std::string Measure;
  std::string Value;
  std::string Target;
  std::optional<bool> Holds;  // nullopt: no target
};

std::vector<Row> table;

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

void Add(std::string measure, std::string value, std::string target = "-", std::optional<bool> holds = {}) {
  table.push_back({std::move(measure), std::move(value), std::move(target), holds});
}

// At most: the target holds when the value does not exceed it.
void AddAtMost(std::string measure, double value, const char* format, double target) {
  Add(std::move(measure), Format(format, value), "<= " + Format(format, target), value <= target);
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

double Mean(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

double Max(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

double Since(BenchClock::time_point from, const Burst& burst) {
  return burst.Bytes.empty() ? 0 : Millis(burst.Last - from).count();
}

// What one key brought: bytes, and milliseconds from the key to the last byte.
struct Cost {
  double Bytes = 0;
  double Ms = 0;
};

// Sends key and reads its output until quiet, or until text has come and then quiet.
Cost Press(PtyProgram& program, const std::string& key, std::chrono::milliseconds quiet, std::string_view text = {}) {
  const BenchClock::time_point sent = program.Send(key);
  const Burst burst = program.ReadPastText(text, quiet);
  if (burst.Bytes.empty() || burst.Bytes.find(text) == std::string::npos)
    std::fprintf(stderr, "terminal_bench: no output for key \"%s\", or not the expected one\n",
                 key.c_str() + (key[0] == '\x1b'));
  return {static_cast<double>(burst.Bytes.size()), Since(sent, burst)};
}

struct Costs {
  std::vector<double> Bytes;
  std::vector<double> Ms;
  void Add(Cost cost) {
    Bytes.push_back(cost.Bytes);
    Ms.push_back(cost.Ms);
  }
};

void WriteDataFile(const fs::path& path) {
  const RecordBytes bytes = EncodeRecord(WorkedRecord());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// files in all, every dataEvery-th a data file; the others are what a
// working directory also holds. The data files are made in the reverse of
// their name order, so that the listing has all of its sorting to do.
void FillDirectory(const fs::path& dir, int files, int dataEvery) {
  fs::create_directory(dir);
  for (int i = files - 1; i >= 0; --i) {
    char name[32];
    if (i % dataEvery == 0) {
      std::snprintf(name, sizeof name, i % 2 == 0 ? "K%07d.KV" : "k%07d.kv", i / dataEvery);
      WriteDataFile(dir / name);
    } else {
      std::snprintf(name, sizeof name, "note%06d.txt", i);
      std::ofstream(dir / name).put('\n');
    }
  }
}

long peakRssKiB = 0;

void NotePeak(const PtyProgram& program) { peakRssKiB = std::max(peakRssKiB, program.Figures().PeakRssKiB); }

// Waits for the start-up notice and passes it: at the main menu.
void ToMainMenu(PtyProgram& program) {
  program.ReadPastText("Continue", Settled);
  Press(program, " ", Settled);
}

void MeasureStarts(const std::string& binary, const fs::path& dir) {
  std::vector<double> firstByte, settled;
  for (int i = 0; i < Starts; ++i) {
    PtyProgram program(binary, dir.string());
    const Burst startup = program.ReadPastText("Continue", Settled);
    firstByte.push_back(startup.Bytes.empty() ? 0 : Millis(startup.First - program.Started()).count());
    settled.push_back(Since(program.Started(), startup));
    NotePeak(program);
  }
  const std::string starts = " of " + std::to_string(Starts) + " starts";
  AddAtMost("start: first output byte (ms, median" + starts + ")", Percentile(firstByte, 0.5), "%.1f", FirstOutputMs);
  Add("start: first output byte (ms, slowest" + starts + ")", Format("%.1f", Max(firstByte)));
  Add("start: notice settled (ms, median, with its opening steps)", Format("%.1f", Percentile(settled, 0.5)));
}

void MeasureMainSession(const std::string& binary, const fs::path& dir) {
  WriteDataFile(dir / "BENCH.KV");
  PtyProgram program(binary, dir.string());
  ToMainMenu(program);

  Costs bar;
  for (int i = 0; i < BarMoves; ++i) bar.Add(Press(program, DownKey, BurstGap));
  AddAtMost("main-menu bar move (bytes, max of " + std::to_string(BarMoves) + ")", Max(bar.Bytes), "%.0f",
            BarMoveBytes);
  Add("main-menu bar move (bytes, mean)", Format("%.1f", Mean(bar.Bytes)));
  Add("bar move key to last byte, median (ms)", Format("%.2f", Percentile(bar.Ms, 0.5)));
  Add("bar move key to last byte, p95 (ms)", Format("%.2f", Percentile(bar.Ms, 0.95)));

  const ProcessFigures before = program.Figures();
  const Burst idle = program.ReadUntilQuiet(5s, 5s);
  const ProcessFigures after = program.Figures();
  AddAtMost("idle 5 s at the main menu: CPU ticks", static_cast<double>(after.CpuTicks - before.CpuTicks), "%.0f", 0);
  AddAtMost("idle 5 s at the main menu: context switches",
            static_cast<double>(after.ContextSwitches - before.ContextSwitches), "%.0f", 0);
  AddAtMost("idle 5 s at the main menu: bytes written", static_cast<double>(idle.Bytes.size()), "%.0f", 0);

  // From the first item, where forty moves round the five items have left the bar.
  const Cost infoOpen = Press(program, "p", Settled, "Press Any Key");
  Add("Program Info: open (bytes, with its opening steps)", Format("%.0f", infoOpen.Bytes));
  Add("Program Info: open, key to last byte (ms)", Format("%.1f", infoOpen.Ms));
  Add("Program Info: close (bytes)", Format("%.0f", Press(program, " ", Settled).Bytes));

  Press(program, "r", Settled, "Enter File Name");
  Press(program, "BENCH", Settled);
  const Cost report = Press(program, "\r", Settled, "F7 To Return");
  Add("report: drawn after Retrieve (bytes)", Format("%.0f", report.Bytes));
  Add("report: Enter to last byte (ms)", Format("%.2f", report.Ms));
  Add("report: F7 back to the menu (bytes)", Format("%.0f", Press(program, F7Key, Settled).Bytes));

  Press(program, "e", Settled, "Enter File Name");
  Press(program, "TYPED\r", Settled, "Input Screen One");
  Costs typed;
  for (char ch : std::string("AcmeWidgetsInternational")) typed.Add(Press(program, std::string(1, ch), BurstGap));
  AddAtMost("typed character in a field (bytes, max)", Max(typed.Bytes), "%.0f", TypedCharacterBytes);
  Add("typed character in a field (bytes, mean)", Format("%.1f", Mean(typed.Bytes)));
  Add("typed character key to last byte, median (ms)", Format("%.2f", Percentile(typed.Ms, 0.5)));
  NotePeak(program);
}

// From the key to the program's end at the main menu: Q acts at once, a lone
// Esc once the wait for the rest of a sequence has passed.
void MeasureQuits(const std::string& binary, const fs::path& dir) {
  for (const char* key : {"q", "\x1b"}) {
    std::vector<double> ms;
    for (int i = 0; i < Quits; ++i) {
      PtyProgram program(binary, dir.string());
      ToMainMenu(program);
      const BenchClock::time_point sent = program.Send(key);
      if (const std::optional<BenchClock::time_point> closed = program.ReadUntilClosed(std::chrono::seconds(5)))
        ms.push_back(Millis(*closed - sent).count());
      else
        std::fprintf(stderr, "terminal_bench: the program did not end after a quit key\n");
    }
    const std::string name = std::string(key[0] == 'q' ? "quit with Q" : "quit with a lone Esc") +
                             ", key to the end (ms, median of " + std::to_string(Quits) + ")";
    if (key[0] == 'q')
      Add(name, Format("%.1f", Percentile(ms, 0.5)));
    else
      AddAtMost(name, Percentile(ms, 0.5), "%.1f", EscQuitMs);
  }
}

struct Listing {
  double FirstPageMs = 0;
  double EndMs = 0;  // the program's own time: the benchmark's waits for quiet left out
  long Pages = 0;
};

// Without toTheEnd only the first page is measured, and the program is ended there.
Listing MeasureListing(const std::string& binary, const fs::path& dir, int dataFiles, bool toTheEnd = true) {
  PtyProgram program(binary, dir.string());
  ToMainMenu(program);
  Listing listing;
  listing.FirstPageMs = listing.EndMs = Press(program, "f", Settled, "any key").Ms;
  listing.Pages = (dataFiles + NamesPerPage - 1) / NamesPerPage;
  if (toTheEnd) {
    for (long page = 1; page < listing.Pages; ++page) listing.EndMs += Press(program, " ", BurstGap).Ms;
    listing.EndMs += Press(program, " ", Settled).Ms;  // the last page's key: back at the menu
  }
  NotePeak(program);
  return listing;
}

void MeasureListings(const std::string& binary, const fs::path& root) {
  // A directory holding only a few data files shows what the window's
  // opening steps cost; what goes beyond that is the listing's own.
  const fs::path few = root / "few";
  fs::create_directory(few);
  for (int i = 0; i < 10; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%d.KV", i);
    WriteDataFile(few / name);
  }
  const double opening = MeasureListing(binary, few, 10).FirstPageMs;
  Add("File Directory of 10 data files: first page (ms)", Format("%.1f", opening));

  // Every tenth file a data file, paged to the end; then a directory of
  // nothing but data files, whose first page is the one to wait for.
  struct Directory {
    int Files, DataEvery;
    bool ToTheEnd;
  };
  for (const Directory d : {Directory{1000, 10, true}, {10000, 10, true}, {100000, 10, true}, {100000, 1, false}}) {
    const fs::path dir = root / ("files" + std::to_string(d.Files) + "-" + std::to_string(d.DataEvery));
    const auto made = BenchClock::now();
    FillDirectory(dir, d.Files, d.DataEvery);
    std::fprintf(stderr, "terminal_bench: %d files made in %.1f s\n", d.Files,
                 std::chrono::duration<double>(BenchClock::now() - made).count());
    const Listing listing = MeasureListing(binary, dir, d.Files / d.DataEvery, d.ToTheEnd);
    const std::string name =
        "File Directory of " + std::to_string(d.Files) + (d.DataEvery == 1 ? " data files: " : " files: ");
    Add(name + "first page (ms)", Format("%.1f", listing.FirstPageMs));
    AddAtMost(name + "first page beyond the opening (ms)", std::max(0.0, listing.FirstPageMs - opening), "%.1f",
              FirstPageMs);
    if (d.ToTheEnd)
      Add(name + "to the end, " + std::to_string(listing.Pages) + " pages (ms)", Format("%.1f", listing.EndMs));
  }
}

// Compare Companies over a directory of 10,000 data files: the key to its
// first page, read from every file; then what a move of its bar costs the
// terminal against a move of the main menu's, row for row. A menu move
// changes two rows, a list move three: the two the bar leaves and reaches,
// and the bottom frame's count.
void MeasureCompare(const std::string& binary, const fs::path& root) {
  const fs::path dir = root / "compare";
  FillDirectory(dir, CompareFiles, 1);
  PtyProgram program(binary, dir.string());
  ToMainMenu(program);
  Costs menu, list;
  for (int i = 0; i < BarMoves; ++i) menu.Add(Press(program, DownKey, BurstGap));
  const std::string files = std::to_string(CompareFiles);
  const Cost opened = Press(program, "c", Settled, "Company 1 of " + files);
  for (int i = 0; i < ListBarMoves; ++i) list.Add(Press(program, DownKey, BurstGap));
  const Cost sorted = Press(program, RightKey, Settled);

  AddAtMost("Compare Companies of " + files + " data files: first page (ms)", opened.Ms, "%.1f", CompareFirstPageMs);
  Add("Compare Companies: first page (bytes)", Format("%.0f", opened.Bytes));
  const double menuPerRow = Max(menu.Bytes) / 2, listPerRow = Max(list.Bytes) / 3;
  Add("Compare Companies: bar move (bytes, max of " + std::to_string(ListBarMoves) + ")",
      Format("%.0f", Max(list.Bytes)));
  Add("main-menu bar move, per changed row (bytes, max / 2)", Format("%.1f", menuPerRow));
  AddAtMost("Compare Companies bar move, per changed row (bytes, max / 3)", listPerRow, "%.1f", menuPerRow);
  Add("Compare Companies bar move key to last byte, median (ms)", Format("%.2f", Percentile(list.Ms, 0.5)));
  Add("Compare Companies: sorted by the next column, key to last byte (ms)", Format("%.1f", sorted.Ms));
  // The list holds the latest period of every company, so its memory grows
  // with the directory, as no other screen's does: it has a row of its own.
  Add("Compare Companies of " + files + " data files: peak RSS (KiB)",
      Format("%.0f", static_cast<double>(program.Figures().PeakRssKiB)));
}

// One run of a command (the program, or another to compare it with) with its
// output thrown away: wall time and the peak resident memory of the child.
struct CommandRun {
  double Ms = 0;
  long PeakRssKiB = 0;
};

CommandRun RunCommand(const std::string& binary, const fs::path& dir, const std::vector<std::string>& args) {
  std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const auto started = BenchClock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // Room for the arguments of a hundred thousand files: the kernel gives
    // them a quarter of the stack's limit.
    rlimit stack{};
    if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY) {
      stack.rlim_cur = stack.rlim_max == RLIM_INFINITY ? std::max(stack.rlim_cur, rlim_t(256) << 20) : stack.rlim_max;
      (void)setrlimit(RLIMIT_STACK, &stack);
    }
    const int null = open("/dev/null", O_RDWR);
    if (chdir(dir.c_str()) != 0 || null < 0) _exit(126);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    execvp(binary.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  CommandRun run{Millis(BenchClock::now() - started).count(), usage.ru_maxrss};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    std::fprintf(stderr, "terminal_bench: %s %s failed (status %d)\n", binary.c_str(), args.front().c_str(), status);
  return run;
}

// The median of a few runs: the page cache is warm after the first.
CommandRun Median(const std::function<CommandRun()>& run, int runs = 5) {
  std::vector<double> ms;
  long peak = 0;
  for (int i = 0; i < runs; ++i) {
    const CommandRun one = run();
    ms.push_back(one.Ms);
    peak = std::max(peak, one.PeakRssKiB);
  }
  return {Percentile(ms, 0.5), peak};
}

// Import of 10,000 rows into an empty directory, then the export and the
// sorted table of those files, each beside the csv report of the same files.
void MeasureCommandLine(const std::string& binary, const fs::path& root) {
  constexpr int Rows = 10000;
  const fs::path csv = root / "companies.csv";
  {
    std::ofstream out(csv, std::ios::binary);
    out << "file,name,ticker,date,stock_price,dividend,shares_outstanding,gross_income,net_income,total_assets,"
           "current_assets,current_liabilities,stockholder_equity,fixed_assets,accounts_receivable,inventory,"
           "total_debt,income_before_interest_and_taxes,interest_expense,preferred_stock_obligation\r\n";
    for (int i = 0; i < Rows; ++i)
      out << "C" << i << ",\"Company " << i << ", Inc\",T" << i % 1000 << ",12/31/89," << 10 + i % 97 << ".25," << i % 7
          << ".5,10,200,25,400,120,60,100,160,30,40,150,50,10,1\r\n";
  }
  std::vector<std::string> files;
  for (int i = 0; i < Rows; ++i) files.push_back("C" + std::to_string(i) + ".KV");
  const auto with = [&files](std::vector<std::string> args) {
    args.insert(args.end(), files.begin(), files.end());
    return args;
  };

  int attempt = 0;
  const CommandRun import = Median([&] {
    const fs::path dir = root / ("import" + std::to_string(attempt++));
    fs::create_directory(dir);
    return RunCommand(binary, dir, {"--import", csv.string()});
  });
  const fs::path dir = root / "import0";
  const CommandRun report = Median([&] { return RunCommand(binary, dir, with({"--report", "--format=csv"})); });
  const CommandRun exported = Median([&] { return RunCommand(binary, dir, with({"--export"})); });
  const CommandRun table = Median([&] {
    return RunCommand(binary, dir, with({"--report", "--format=table", "--sort=-dividend_yield_pct"}));
  });

  const std::string rows = std::to_string(Rows);
  Add("--report --format=csv of " + rows + " files (ms, median)", Format("%.1f", report.Ms));
  Add("--import of " + rows + " rows into an empty directory (ms)", Format("%.1f", import.Ms));
  AddAtMost("  import / csv report", import.Ms / report.Ms, "%.2f", 5);
  Add("--export of " + rows + " files (ms)", Format("%.1f", exported.Ms));
  AddAtMost("  export / csv report", exported.Ms / report.Ms, "%.2f", 1);
  Add("--report --format=table --sort of " + rows + " files (ms)", Format("%.1f", table.Ms));
  AddAtMost("  sorted table / csv report", table.Ms / report.Ms, "%.2f", 1.5);
  const double peak = double(std::max({import.PeakRssKiB, exported.PeakRssKiB, table.PeakRssKiB, report.PeakRssKiB}));
  AddAtMost("command line, " + rows + " rows: peak RSS (KiB)", peak, "%.0f", 16 * 1024);
}

// A screen of 10,000 companies of two periods each, figures varied so that
// the expression passes some and the sort has all its work to do: the
// table with --where and --sort beside the plain csv report of the same
// files, both measured in this run.
void MeasureScreening(const std::string& binary, const fs::path& root) {
  constexpr int Companies = 10000;
  const fs::path dir = root / "screen";
  fs::create_directory(dir);
  std::vector<std::string> files;
  for (int i = 0; i < Companies; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "S%05d.KV", i);
    files.push_back(name);
    std::ofstream out(dir / name, std::ios::binary);
    for (int year = 0; year < 2; ++year) {
      CompanyRecord r = WorkedRecord();
      r.DataDate = year == 0 ? "12/31/22" : "12/31/23";
      r.StockPrice = 5 + i % 97;
      r.NetIncome = (i % 11 == 0 ? -10 : 10) + i % 23 + year * (i % 5);
      r.GrossIncome = 150 + i % 101 + year * (i % 7) * 10;
      r.CurrentAssets = 60 + i % 131;
      const RecordBytes bytes = EncodeRecord(r);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
  }
  const auto with = [&files](std::vector<std::string> args) {
    args.insert(args.end(), files.begin(), files.end());
    return args;
  };
  const CommandRun report = Median([&] { return RunCommand(binary, dir, with({"--report", "--format=csv"})); });
  const std::vector<std::string> screen = {"--report", "--format=table",
                                           "--where=pe < 15 and current > 1.5 or revenue_growth_pct > 10",
                                           "--sort=-f_score_6"};
  const CommandRun screened = Median([&] { return RunCommand(binary, dir, with(screen)); });
  const std::string companies = std::to_string(Companies);
  Add("--report --format=csv of " + companies + " files of 2 periods (ms, median)", Format("%.1f", report.Ms));
  Add("--report --format=table --where --sort of the same (ms, median)", Format("%.1f", screened.Ms));
  AddAtMost("  screened table / csv report", screened.Ms / report.Ms, "%.2f", 1.5);
}

// The history of a file of 1,000 monthly periods in every format, each run
// with its output thrown away: to a file the table is whole.
void MeasureHistory(const std::string& binary, const fs::path& root) {
  constexpr int Periods = 1000;
  constexpr double HistoryMs = 50;
  constexpr double HistoryRssKiB = 8 * 1024;
  const fs::path dir = root / "history";
  fs::create_directory(dir);
  {
    std::ofstream out(dir / "LONG.KV", std::ios::binary);
    for (int month = 0; month < Periods; ++month) {
      CompanyRecord r = WorkedRecord();
      char date[16];
      // From 1/1/69 on, every date in the years two digits name.
      std::snprintf(date, sizeof date, "%d/1/%02d", month % 12 + 1, (69 + month / 12) % 100);
      r.DataDate = date;
      r.StockPrice = 10 + month % 97;
      r.NetIncome = month % 5 == 0 ? 0 : 20 + month % 11;
      const RecordBytes bytes = EncodeRecord(r);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
  }
  const std::string periods = std::to_string(Periods);
  long peak = 0;
  for (const char* format : {"text", "csv", "json"}) {
    const CommandRun run = Median([&] {
      return RunCommand(binary, dir, {"--history", std::string("--format=") + format, "LONG"});
    });
    AddAtMost(std::string("--history --format=").append(format) + " of " + periods + " periods (ms, median)", run.Ms,
              "%.1f", HistoryMs);
    peak = std::max(peak, run.PeakRssKiB);
  }
  const CommandRun chart = Median([&] {
    return RunCommand(binary, dir, {"--history", "--chart=current_price", "LONG"});
  });
  AddAtMost("--history --chart of " + periods + " periods (ms, median)", chart.Ms, "%.1f", HistoryMs);
  peak = std::max(peak, chart.PeakRssKiB);
  AddAtMost("--history of " + periods + " periods: peak RSS (KiB)", double(peak), "%.0f", HistoryRssKiB);
}

// A company facts file of at least bytes: the fixture's, with its us-gaap
// tags repeated under other names, as a large filer's file holds thousands
// of tags the import does not read beside the few it does. Written as it is
// made, so that this process stays small: a child it starts would count
// what it holds in its own peak memory.
void WriteLargeFacts(std::ostream& out, const nlohmann::json& fixture, std::size_t bytes) {
  out << "{\"cik\":" << fixture["cik"].dump() << ",\"entityName\":" << fixture["entityName"].dump() << ",\"facts\":{";
  std::size_t written = 0;
  const char* taxonomySeparator = "";
  for (const auto& [taxonomy, tags] : fixture["facts"].items()) {
    out << taxonomySeparator << nlohmann::json(taxonomy).dump() << ":{";
    taxonomySeparator = ",";
    const char* tagSeparator = "";
    for (int copy = 0; copy == 0 || (taxonomy == "us-gaap" && written < bytes); ++copy)
      for (const auto& [tag, content] : tags.items()) {
        const std::string text =
            nlohmann::json(copy == 0 ? tag : tag + "Copy" + std::to_string(copy)).dump() + ":" + content.dump();
        out << tagSeparator << text;
        tagSeparator = ",";
        written += text.size();
      }
    out << "}";
  }
  out << "}}";
}

void WriteLargeFacts(const fs::path& path, std::size_t bytes) {
  std::ifstream in(KESTROVA_FACTS_FIXTURE, std::ios::binary);
  std::ofstream out(path, std::ios::binary);
  WriteLargeFacts(out, nlohmann::json::parse(in), bytes);
}

// The fixtures the bulk import's archive is made of: the tests' cut-down
// company facts files, or those of the directory KESTROVA_BENCH_FACTS names
// (the SEC's files whole, say): snow_facts.json and lpa_facts.json.
std::string BenchFacts(const std::string& name) {
  const char* dir = std::getenv("KESTROVA_BENCH_FACTS");
  std::ifstream in(std::string(dir != nullptr && *dir != '\0' ? dir : KESTROVA_FACTS_DIR) + "/" + name,
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A copy of a company facts file under another CIK, every value multiplied
// by scale, the text otherwise as the SEC writes it.
std::string Renumbered(std::string_view facts, long cik, double scale) {
  std::string out;
  out.reserve(facts.size() + facts.size() / 8);
  const std::size_t cikAt = facts.find("\"cik\"");
  const std::size_t cikValue = facts.find_first_of("0123456789\"", facts.find(':', cikAt) + 1);
  out.append(facts.substr(0, cikValue)).append(std::to_string(cik));
  for (std::size_t at = facts.find_first_of(",}", cikValue);;) {
    const std::size_t val = facts.find("\"val\"", at);
    if (val == std::string_view::npos) return out.append(facts.substr(at));
    const std::size_t number = facts.find_first_not_of(" :", val + 5);
    out.append(facts.substr(at, number - at));
    const std::string digits(facts.substr(number, 40));
    char* end = nullptr;
    const double scaled = std::strtod(digits.c_str(), &end) * scale;
    char text[40];
    std::snprintf(text, sizeof text, scaled == double(static_cast<long long>(scaled)) ? "%.0f" : "%.6g", scaled);
    out.append(text);
    at = number + std::size_t(end - digits.c_str());
  }
}

// Writes an archive of count members, each made only when libzip deflates
// it, so that this process never holds the archive: a child it starts would
// count what it holds in its own peak memory.
bool WriteMadeZip(const fs::path& path, std::size_t count, const std::function<std::string(std::size_t)>& name,
                  const std::function<std::string(std::size_t)>& bytes) {
  struct Made {
    const std::function<std::string(std::size_t)>* Make;
    std::size_t Index;
    std::string Bytes;
    std::size_t Offset = 0;
    zip_error_t Error;
  };
  const auto callback = [](void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) -> zip_int64_t {
    Made& made = *static_cast<Made*>(state);
    switch (command) {
      case ZIP_SOURCE_OPEN:
        made.Bytes = (*made.Make)(made.Index);
        made.Offset = 0;
        return 0;
      case ZIP_SOURCE_READ: {
        const std::size_t n = std::min<std::size_t>(length, made.Bytes.size() - made.Offset);
        std::memcpy(data, made.Bytes.data() + made.Offset, n);
        made.Offset += n;
        return zip_int64_t(n);
      }
      case ZIP_SOURCE_CLOSE:
        std::string().swap(made.Bytes);
        return 0;
      case ZIP_SOURCE_STAT:
        zip_stat_init(static_cast<zip_stat_t*>(data));  // the size is known once made
        return sizeof(zip_stat_t);
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&made.Error, data, length);
      case ZIP_SOURCE_FREE:
        zip_error_fini(&made.Error);
        delete &made;
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_READABLE;
      default:
        return -1;
    }
  };
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (zip == nullptr) return false;
  for (std::size_t i = 0; i < count; ++i) {
    Made* made = new Made{&bytes, i, {}, 0, {}};
    zip_error_init(&made->Error);
    zip_source_t* source = zip_source_function(zip, callback, made);
    if (source == nullptr || zip_file_add(zip, name(i).c_str(), source, 0) < 0) {
      if (source != nullptr) zip_source_free(source);
      zip_discard(zip);
      return false;
    }
  }
  return zip_close(zip) == 0;
}

// The load of the machine over the last minute, which the other users of a
// shared machine add to.
std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string load;
  in >> load;
  return load.empty() ? "?" : load;
}

// The threads the program may run on, as its pool counts them.
int Cores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
}

// The bytes of JSON in an average member of the SEC's companyfacts.zip:
// about 18 GB in 20,440 members.
constexpr std::size_t SecMemberBytes = 880'000;

// The import of many companies from an archive of 2,000 members, nine in ten
// a US GAAP filer and one an IFRS one, beside reading the same archive alone
// with unzip (one core) and with Python's zipfile and json: once of the
// fixtures as they are, where writing the files weighs most, and once grown
// to the SEC's average member, where reading them does, as in the real
// archive. Into an empty directory, and again with --replace over those files.
void MeasureBulkFactsImport(const std::string& binary, const fs::path& root) {
  constexpr int Members = 2000;
  const std::string gaapFixture = BenchFacts("snow_facts.json"), ifrs = BenchFacts("lpa_facts.json");
  if (gaapFixture.empty() || ifrs.empty()) {
    std::fprintf(stderr, "terminal_bench: no snow_facts.json and lpa_facts.json to build the archive of\n");
    return;
  }
  const fs::path tickerFile = root / "company_tickers_exchange.json";
  {
    std::ofstream tickers(tickerFile, std::ios::binary);
    tickers << "{\"fields\":[\"cik\",\"name\",\"ticker\",\"exchange\"],\"data\":[";
    for (int i = 0; i < Members; ++i)
      tickers << (i == 0 ? "" : ",") << "[" << 2'000'000 + i << ",\"Co\",\"B" << i << "\",\"NYSE\"]";
    tickers << "]}";
  }
  for (const bool grown : {false, true}) {
    // Fixtures of that size already need no growing.
    if (grown && gaapFixture.size() >= SecMemberBytes) break;
    std::ostringstream large;
    if (grown) WriteLargeFacts(large, nlohmann::json::parse(gaapFixture), SecMemberBytes);
    const std::string gaap = grown ? large.str() : gaapFixture;
    const auto member = [&](std::size_t i) {
      return Renumbered(i % 10 == 9 ? ifrs : gaap, long(2'000'000 + i), double(1 + i % 9));
    };
    const fs::path archive = root / "companyfacts.zip";
    if (!WriteMadeZip(
            archive, Members,
            [](std::size_t i) {
              char name[32];
              std::snprintf(name, sizeof name, "CIK%010zu.json", 2'000'000 + i);
              return std::string(name);
            },
            member)) {
      std::fprintf(stderr, "terminal_bench: the archive could not be written\n");
      return;
    }
    const double bytes = double(gaap.size()) * 0.9 * Members + double(ifrs.size()) * 0.1 * Members;
    const int runs = grown ? 3 : 5;
    const fs::path dir = root / "bulk";
    const std::vector<std::string> args = {"--import-facts", "--tickers=" + tickerFile.string(), archive.string()};
    const CommandRun fresh = Median(
        [&] {
          fs::remove_all(dir);
          fs::create_directory(dir);
          return RunCommand(binary, dir, args);
        },
        runs);
    std::vector<std::string> replacing = args;
    replacing.insert(replacing.begin() + 1, "--replace");
    const CommandRun replaced = Median([&] { return RunCommand(binary, dir, replacing); }, runs);
    const CommandRun unzip = Median([&] { return RunCommand("unzip", root, {"-p", archive.string()}); }, runs);
    const CommandRun python = Median(
        [&] {
          return RunCommand("python3", root,
                            {"-c",
                             "import json, sys, zipfile\n"
                             "archive = zipfile.ZipFile(sys.argv[1])\n"
                             "for name in archive.namelist(): json.load(archive.open(name))\n",
                             archive.string()});
        },
        runs);
    fs::remove_all(dir);
    const std::string size =
        std::to_string(Members) + " members, " + Format("%.0f", bytes / 1e6) + " MB" + (grown ? " (SEC-sized)" : "");
    Add("bulk --import-facts of " + size + ", new files (ms, median)", Format("%.1f", fresh.Ms));
    Add("  the same, --replace (ms, median)", Format("%.1f", replaced.Ms));
    Add("  on cores / load average now", std::to_string(Cores()) + " / " + LoadAverage());
    Add("unzip -p of the archive, one core (ms, median)", Format("%.1f", unzip.Ms));
    Add("python3 zipfile + json.load of each member (ms, median)", Format("%.1f", python.Ms));
    AddAtMost("  bulk import, new files / unzip -p", fresh.Ms / unzip.Ms, "%.2f", 1.0);
    AddAtMost("  bulk import, --replace / unzip -p", replaced.Ms / unzip.Ms, "%.2f", 1.0);
    Add("  bulk import, new files / python3", Format("%.2f", fresh.Ms / python.Ms));
    AddAtMost("  bulk import: peak RSS (KiB)", double(std::max(fresh.PeakRssKiB, replaced.PeakRssKiB)), "%.0f",
              256 * 1024);
  }
}

// The facts import of a 30 MB file beside Python's reading of the same JSON.
void MeasureFactsImport(const std::string& binary, const fs::path& root) {
  const fs::path facts = root / "large_facts.json";
  WriteLargeFacts(facts, 30'000'000);
  // --explain: the whole reading and checking, with the few records it
  // gives shown instead of saved.
  const CommandRun imported = Median([&] {
    return RunCommand(binary, root, {"--import-facts", "--ticker=BIG", "--explain", facts.string()});
  });
  const CommandRun python = Median([&] {
    return RunCommand("python3", root, {"-c", "import json,sys; json.load(open(sys.argv[1]))", facts.string()});
  });
  const std::string size = Format("%.0f", double(fs::file_size(facts)) / 1e6) + " MB";
  Add("--import-facts of a " + size + " facts file (ms, median)", Format("%.1f", imported.Ms));
  Add("python3 json.load of the same file (ms, median)", Format("%.1f", python.Ms));
  AddAtMost("  facts import / python json.load", imported.Ms / python.Ms, "%.2f", 3);
  AddAtMost("--import-facts of " + size + ": peak RSS (KiB)", double(imported.PeakRssKiB), "%.0f", 64 * 1024);
  Add("python3 json.load of " + size + ": peak RSS (KiB)", Format("%.0f", double(python.PeakRssKiB)));
}

// A data file of each name in dir, the worked example in each.
void WriteDataFiles(const fs::path& dir, const std::vector<std::string>& names) {
  fs::create_directory(dir);
  for (const std::string& name : names) WriteDataFile(dir / name);
}

// The lookup of a name in another letter case costs one listing of the
// directory for the whole command, not one for each name.
void MeasureLetterCase(const std::string& binary, const fs::path& root) {
  constexpr int Files = 20000;
  std::vector<std::string> lower, upper, lowerAsUpper;
  for (int i = 0; i < Files; ++i) {
    std::string base;
    for (int n = i, letters = 0; letters < 4; ++letters, n /= 26) base += char('a' + n % 26);
    lower.push_back(base + ".kv");
    std::string big = base;
    for (char& c : big) c = char(c - 'a' + 'A');
    upper.push_back(big + ".KV");
    lowerAsUpper.push_back(big);
  }
  WriteDataFiles(root / "lower", lower);
  WriteDataFiles(root / "upper", upper);
  const auto report = [&](const fs::path& dir, const std::vector<std::string>& names) {
    std::vector<std::string> args = {"--report", "--format=csv"};
    args.insert(args.end(), names.begin(), names.end());
    return Median([&] { return RunCommand(binary, dir, args); });
  };
  const CommandRun upperCase = report(root / "upper", upper);
  const CommandRun lowerCase = report(root / "lower", lower);
  const CommandRun otherCase = report(root / "lower", lowerAsUpper);
  const std::string files = std::to_string(Files);
  Add("--report --format=csv of " + files + " upper-case names (ms)", Format("%.1f", upperCase.Ms));
  AddAtMost("  of " + files + " lower-case names / upper-case", lowerCase.Ms / upperCase.Ms, "%.2f", 2);
  AddAtMost("  of lower-case files named in upper case / upper-case", otherCase.Ms / upperCase.Ms, "%.2f", 2);
}

// The csv report of many small files beside cat of the same files: both
// open, read and close each, and the report writes in blocks.
void MeasureReportAgainstCat(const std::string& binary, const fs::path& root) {
  constexpr int Files = 100000;
  std::vector<std::string> names;
  for (int i = 0; i < Files; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "R%05d.KV", i);
    names.push_back(name);
  }
  const fs::path dir = root / "report";
  WriteDataFiles(dir, names);
  std::vector<std::string> args = {"--report", "--format=csv"};
  args.insert(args.end(), names.begin(), names.end());
  const CommandRun report = Median([&] { return RunCommand(binary, dir, args); });
  const CommandRun cat = Median([&] { return RunCommand("/bin/cat", dir, names); });
  const std::string files = std::to_string(Files);
  Add("--report --format=csv of " + files + " files (ms, median)", Format("%.1f", report.Ms));
  Add("cat of the same " + files + " files (ms, median)", Format("%.1f", cat.Ms));
  AddAtMost("  csv report / cat", report.Ms / cat.Ms, "%.2f", 0.6);
}

// This year's figures for every company: 10,000 rows added to 1,000 files of
// 10 periods each, beside the csv report of the same files.
void MeasureImportAdd(const std::string& binary, const fs::path& root) {
  constexpr int Companies = 1000, Periods = 10;
  const auto rows = [](const fs::path& path, int firstYear) {
    std::ofstream out(path, std::ios::binary);
    out << "file,name,date,stock_price,dividend,net_income,total_assets\r\n";
    for (int company = 0; company < Companies; ++company)
      for (int year = firstYear; year < firstYear + Periods; ++year)
        out << "C" << company << ",Company " << company << ",12/31/" << year << "," << 10 + company % 97 << ",1,25,"
            << 400 + year << "\r\n";
  };
  rows(root / "history.csv", 1970);
  rows(root / "added.csv", 1980);
  const fs::path dir = root / "periods";
  fs::create_directory(dir);
  std::vector<std::string> files;
  for (int company = 0; company < Companies; ++company) {
    char name[16];
    std::snprintf(name, sizeof name, "C%d.KV", company);
    files.push_back(name);
  }
  const CommandRun added = Median([&] {
    (void)RunCommand(binary, dir, {"--import", "--replace", (root / "history.csv").string()});
    return RunCommand(binary, dir, {"--import", "--add", (root / "added.csv").string()});
  });
  std::vector<std::string> args = {"--report", "--format=csv"};
  args.insert(args.end(), files.begin(), files.end());
  const CommandRun report = Median([&] { return RunCommand(binary, dir, args); });
  Add("--import --add of 10000 rows into 1000 files of 10 periods (ms)", Format("%.1f", added.Ms));
  AddAtMost("  import --add / csv report of the files", added.Ms / report.Ms, "%.2f", 5);
}

void PrintTable() {
  std::size_t width = 0;
  for (const Row& row : table) width = std::max(width, row.Measure.size());
  const int w = static_cast<int>(width);
  std::printf("\n%-*s  %12s  %12s  %s\n", w, "measure", "measured", "target", "holds");
  std::printf("%s\n", std::string(width + 36, '-').c_str());
  for (const Row& row : table)
    std::printf("%-*s  %12s  %12s  %s\n", w, row.Measure.c_str(), row.Value.c_str(), row.Target.c_str(),
                !row.Holds   ? ""
                : *row.Holds ? "yes"
                             : "NO");
}

// The groups of measures, by the names that choose some of them to run.
struct Group {
  const char* Name;
  void (*Measure)(const std::string& binary, const fs::path& root);
};
const Group Groups[] = {
    {"session",
     [](const std::string& binary, const fs::path& root) {
       fs::create_directory(root / "session");
       MeasureStarts(binary, root / "session");
       MeasureMainSession(binary, root / "session");
       MeasureQuits(binary, root / "session");
     }},
    {"listings", MeasureListings},
    {"compare", MeasureCompare},
    {"command-line", MeasureCommandLine},
    {"screening", MeasureScreening},
    {"history", MeasureHistory},
    {"facts", MeasureFactsImport},
    {"bulk-facts", MeasureBulkFactsImport},
    {"letter-case", MeasureLetterCase},
    {"report", MeasureReportAgainstCat},
    {"import-add", MeasureImportAdd},
};

}  // namespace

int main(int argc, char* argv[]) {
  const std::string binary = argc > 1 ? argv[1] : KESTROVA_BINARY;
  if (access(binary.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "terminal_bench: cannot run %s\n", binary.c_str());
    return 1;
  }
  // After the binary, the names of the groups to run; none runs them all.
  const std::vector<std::string> chosen(argv + std::min(argc, 2), argv + argc);
  for (const std::string& name : chosen)
    if (std::none_of(std::begin(Groups), std::end(Groups), [&](const Group& g) { return name == g.Name; })) {
      std::fprintf(stderr, "terminal_bench: no group of measures is called %s\n", name.c_str());
      return 1;
    }
  // On the local disk, as a user's working directory would be.
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kestrova-bench-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("terminal_bench: mkdtemp");
    return 1;
  }
  const fs::path root = pattern;
  for (const Group& group : Groups)
    if (chosen.empty() || std::find(chosen.begin(), chosen.end(), group.Name) != chosen.end())
      group.Measure(binary, root);
  Add("peak RSS, largest of every run (KiB)", Format("%.0f", static_cast<double>(peakRssKiB)),
      "<= " + Format("%.0f", PeakRssKiB), static_cast<double>(peakRssKiB) <= PeakRssKiB);
  fs::remove_all(root);
  PrintTable();
  return 0;
}
