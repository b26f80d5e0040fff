// The pure number work and the report, without a terminal: the display rule,
// the six-byte reals of the data file, the text to number rule, the 26
// figures of the report and the report screen drawn on the headless backend.

#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "analysis/format_real.h"
#include "analysis/report_figures.h"
#include "record/number_text.h"
#include "record/real6.h"
#include "screen/console.h"
#include "screen/headless_backend.h"
#include "screen/window_stack.h"
#include "screens/report_screen.h"
#include "worked_example.h"

namespace {

// Figures as a report shows them: small ratios, money, shares, tiny and huge
// magnitudes, negatives and halves that round away from zero.
constexpr std::array<double, 10> Values = {50.0,       0.125, -5.25,  1234567890.12, 1e15,
                                           3.14159e-5, 12.5,  -0.001, 333.333333333, 0.0};

constexpr std::array<std::string_view, 8> Texts = {"12.5",          "-3",    "1E3",     "+.5",
                                                   "   1234567.89", "1,000", "6.02e23", "0.000123456789"};

void BM_FormatReal(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatReal(Values[i], 3, 2));
    i = (i + 1) % Values.size();
  }
}
BENCHMARK(BM_FormatReal);

void BM_EncodeReal6(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(EncodeReal6(Values[i]));
    i = (i + 1) % Values.size();
  }
}
BENCHMARK(BM_EncodeReal6);

void BM_DecodeReal6(benchmark::State& state) {
  std::array<Real6Bytes, Values.size()> encoded;
  for (std::size_t i = 0; i < Values.size(); ++i) encoded[i] = EncodeReal6(Values[i]);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(DecodeReal6(encoded[i]));
    i = (i + 1) % encoded.size();
  }
}
BENCHMARK(BM_DecodeReal6);

void BM_TextToReal(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(TextToReal(Texts[i]));
    i = (i + 1) % Texts.size();
  }
}
BENCHMARK(BM_TextToReal);

// The 26 figures of one record, as numbers, under each rule.
void BM_ReportFigures(benchmark::State& state) {
  const CompanyRecord record = WorkedRecord();
  const Rule rule = state.range(0) == 0 ? Rule::Report : Rule::Export;
  for (auto _ : state)
    for (const ReportFigure& f : ReportFigures) benchmark::DoNotOptimize(f.Value(record, rule));
}
BENCHMARK(BM_ReportFigures)->ArgName("export")->Arg(0)->Arg(1);

// The 26 figures as the texts the report shows.
void BM_ReportTexts(benchmark::State& state) {
  const CompanyRecord record = WorkedRecord();
  for (auto _ : state)
    for (const ReportFigure& f : ReportFigures)
      benchmark::DoNotOptimize(FormatReal(*f.Value(record, Rule::Report), f.Width, 2));
}
BENCHMARK(BM_ReportTexts);

// The whole report screen into the console grid, left with F7 each time.
void BM_ShowReport(benchmark::State& state) {
  HeadlessBackend device;
  Console console(device);
  StartConsole(console);
  InitWindows();
  OpenWindow(1, 1, 25, 80, MakeAttr(15, 0), MakeAttr(15, 0), 0, 0, 0, 0);
  const CompanyRecord company = WorkedRecord();
  for (auto _ : state) {
    device.Keys.push_back(Key::F7);
    ShowReport(company);
  }
  benchmark::DoNotOptimize(device.Presented);
}
BENCHMARK(BM_ShowReport);

}  // namespace

BENCHMARK_MAIN();
