// Writes the seed corpus of every fuzz target into DIR/<target>/, the files
// kept in fuzz/corpus: a few inputs of each kind the targets take, at the
// edges the properties care about. Run it again after changing an input format:
//   build/fuzz/fuzz/fuzz_seed_corpus fuzz/corpus

#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "record/company_record.h"
#include "record/real6.h"
#include "worked_example.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every writer below finds its directory through this one value, so main sets it before the first
// of them runs. Files are replaced by name and nothing is deleted: a seed that is renamed here
// leaves its old file behind in the corpus.
std::filesystem::path root;

// Gives true only when all the bytes reached the file. Callers join the results with && or return
// at the first false, so one failure ends the whole run and the seeds after it are not written.
bool Write(const char* target, const char* name, const Bytes& bytes) {
  const std::filesystem::path dir = root / target;
  // A directory that is already there is no error, which lets a later run write over an existing
  // corpus.
  std::filesystem::create_directories(dir);
  // Binary mode keeps the \r\n and control bytes of the seeds as they are on every platform; trunc
  // keeps the tail of a longer old file from surviving.
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Closing flushes what is still buffered, and a failure there sets the stream's state. Tested
  // before the close, a full disk could pass unnoticed.
  out.close();
  if (!out) std::fprintf(stderr, "seed_corpus: cannot write %s/%s\n", target, name);
  return bool(out);
}

// The conversion to unsigned bytes makes \376 come out as 0xFE whether or not char is signed. A
// view made from a plain literal ends at its first NUL, so a seed that needs a zero byte must give
// its length.
Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The source must not be the destination itself, since insert may not take a range from the vector
// it grows.
void Append(Bytes& to, const auto& more) { to.insert(to.end(), std::begin(more), std::end(more)); }

// Lowest byte first, whatever the order of the host: 1.0 is 0x3FF0000000000000 and gives six zero
// bytes, then 0xF0 and 0x3F.
Bytes DoubleBytes(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  Bytes out;
  for (int i = 0; i < 8; ++i) out.push_back(std::uint8_t(bits >> (8 * i)));
  return out;
}

bool DataFile() {
  const RecordBytes worked = EncodeRecord(WorkedRecord());
  CompanyRecord other;
  other.CompanyName = "Other";
  other.StockPrice = -2.5;
  Bytes two;
  Append(two, EncodeRecord(other));
  Append(two, worked);
  Bytes partial(worked.begin(), worked.end());
  Append(partial, Text("xyz"));
  // Length bytes beyond each capacity and a figure whose exponent is zero.
  RecordBytes damaged = worked;
  // These are fixed offsets into the encoded record, so they have to move with its layout.
  damaged[0] = 255;
  damaged[26] = 6;
  damaged[32] = 200;
  // With this byte zero a Real6 reads as 0 whatever its other five bytes hold.
  damaged[41] = 0;
  return Write("data_file", "empty", {}) && Write("data_file", "worked_example", Bytes(worked.begin(), worked.end())) &&
         Write("data_file", "two_records", two) && Write("data_file", "partial_record", partial) &&
         Write("data_file", "long_lengths", Bytes(damaged.begin(), damaged.end()));
}

// Six bytes of a Real6, then a double.
bool Real6() {
  // The six bytes and the double are checked separately by the target, so a seed may pair two
  // unrelated values; together they fill its fourteen bytes of input.
  const auto seed = [](const char* name, const Real6Bytes& real, double value) {
    Bytes bytes(real.begin(), real.end());
    Append(bytes, DoubleBytes(value));
    return Write("real6", name, bytes);
  };
  // The two ties lie halfway between neighbours 2^-39 apart, and each comes with the bytes of the
  // lower one. 1 + 2^-40 goes down to 1, whose fraction is 0; 1 + 3 * 2^-40 goes up, because the
  // fraction below it is 1 and the one above is 2.
  return seed("one", EncodeReal6(1.0), 1.0) && seed("half", EncodeReal6(0.5), 0.5) &&
         seed("hundred", EncodeReal6(100), 100) && seed("twelve_75", EncodeReal6(12.75), 12.75) &&
         seed("minus_2_5", EncodeReal6(-2.5), -2.5) && seed("zero_exponent", {0, 1, 2, 3, 4, 0x85}, 0x1p-128) &&
         seed("beyond_largest", EncodeReal6(Real6Max), 0x1.fffffffffefp126) &&
         seed("tie_even_below", {0x81, 0, 0, 0, 0, 0}, 1 + 0x1p-40) &&
         seed("tie_odd_below", {0x81, 1, 0, 0, 0, 0}, 1 + 0x3p-40);
}

bool TextToReal() {
  // Two separate limits are probed. 1e64 fails on its exponent, which may not pass 63; 1e-63 keeps
  // to that but is too small for a Real6. 1.8e38 and 2e-39 lie just outside the range, which runs
  // from about 2.9e-39 to 1.7e38. All four must give no number, while a lone point and a negative
  // zero must give 0.
  const char* texts[][2] = {
      {"decimal", "12.5"},
      {"negative", "-3"},
      {"exponent", "1E3"},
      {"plus_point", "+.5"},
      {"blank_point", " 7."},
      {"thousands", "1,000"},
      {"groups", "-1,234,567.89"},
      {"group_out_of_place", "12,5"},
      {"scale", "2.5B"},
      {"grouped_scale", "211,915M"},
      {"lone_point", "."},
      {"largest_exponent", "1e-63"},
      {"beyond_exponent", "1e64"},
      {"beyond_range", "1.8e38"},
      {"below_range", "2e-39"},
      {"trailing_blank", "1 "},
      {"minus_zero", "  -0"},
      {"currency", "$5"},
      {"percent", "5%"},
      // Exponents at the edge that only a long mantissa brings into range.
      {"long_mantissa", "1000000000000000000000000000000e-63"},
      {"long_fraction", "-0.0000000000000000000000000000001E+63"},
  };
  for (const auto& [name, text] : texts)
    if (!Write("text_to_real", name, Text(text))) return false;
  // No bytes at all count as the blank field, which reads as 0 and not as a refused text.
  return Write("text_to_real", "empty", {});
}

// A double, then the decimals (the bit 0x10 rounds to a Real6 first), then the width.
bool FormatReal() {
  const auto seed = [](const char* name, double value, std::uint8_t how, std::uint8_t width) {
    Bytes bytes = DoubleBytes(value);
    bytes.push_back(how);
    bytes.push_back(width);
    return Write("format_real", name, bytes);
  };
  // 0.125 is exact in binary and so a true tie at two decimals, while 0.005 is only the double
  // nearest to it. 0x12 is two decimals with the rounding bit set. 99.996 gains a digit when it
  // rounds to 100.00.
  return seed("half_up", 0.125, 2, 0) && seed("half_cent", 0.005, 2, 0) && seed("under_half_cent", 0.004, 2, 0) &&
         seed("negative_zero_shown", -0.001, 2, 4) && seed("eleven_digits", 1234567890.12, 0x12, 0) &&
         seed("large", 1e15, 2, 0) && seed("carry", 99.996, 2, 12) && seed("largest", Real6Max, 11, 0) &&
         seed("zero", 0, 0, 3) && seed("too_many_decimals", 5.25, 15, 12);
}

// Terminal bytes; 0xFE and t < 0x80 is a pause of t ms, 0xFE and 0x80 + i the
// i-th key binding matched by the terminal library.
bool KeyDecoder() {
  // An octal escape takes at most three digits, so \2350 is the byte 0x9D and then the character
  // 0. \376\031 is a pause of 25 ms and \376\100 one of 64; a pause settles an open sequence only
  // from KeyDecoder::QuietMs up. In utf8 the byte \233 ends a character, so the A after it is
  // typed text, whereas in eight_bit the same byte opens a sequence that A ends.
  const std::pair<const char*, std::string_view> streams[] = {
      {"cursor_keys", "\033[A\033OD\033[1C"},
      {"function_keys", "\033OP\033[18~\033[21~"},
      {"ctrl_del", "\033[3;5~\033[3^"},
      {"linux_console", "\033[[E"},
      {"lone_esc", "\033\376\031a"},
      {"unknown_sequences", "\033[1;2;3;4;5;6;7;8;9A\033[?1049h\033(B"},
      {"strings", "\033]0;title\007x\033Pq\033\\y"},
      {"eight_bit", "\233A\217P\2350;t\234z"},
      {"utf8", "a\303\251b\342\200\233A\360\237\230\200"},
      {"broken_by_pause", "a\033[\376\100B"},
      {"controls_inside", "\033[1\003\033[2\r"},
      {"matched_keys", "\033\376\200\033[\376\377q\376\376"},
  };

  for (const auto& [name, bytes] : streams)
    if (!Write("key_decoder", name, Text(bytes))) return false;
  return true;
}

// What --import reads: exports in both formats, periods of files whose names
// differ only in case, spreadsheets' CSV, and rows that are refused.
bool Import() {
  const std::pair<const char*, std::string_view> inputs[] = {
      {"export_csv",
       "file,name,ticker,date,stock_price,dividend,shares_outstanding,gross_income,net_income,total_assets,"
       "current_assets,current_liabilities,stockholder_equity,fixed_assets,accounts_receivable,inventory,"
       "total_debt,income_before_interest_and_taxes,interest_expense,preferred_stock_obligation\r\n"
       "ACME.KV,\"Acme, \"\"The\"\" Corp\",ACME,12/31/88,50,1.2,1000000,40000000,2500000,30000000,8000000,"
       "4000000,20000000,0,0,0,5000000,0,0,1\r\n"},
      {"export_json",
       "[\n  {\n    \"file\": \"BETA.KV\",\n    \"name\": \"B\\u00e9ta \u2190\",\n    \"ticker\": \"B\",\n"
       "    \"stock_price\": -0.000000000001,\n    \"dividend\": 170141183460000000000000000000000000000\n  }\n]\n"},
      {"spreadsheet_csv", "\xEF\xBB\xBFticker,file,dividend,name\r\nAB,one,\"1e2\",\"x, y\"\r\n,two,,\r\n,,,\r\n"},
      {"periods_csv", "file,date,dividend\r\nACME.KV,12/31/22,1\r\nACME.KV,12/31/23,2\r\nacme.kv,,3\r\n"},
      {"semicolon_csv", "File;Total Assets;Date;;\r\nacme;1,5;12/31/2023;;\r\nacme;2;2024-01-05;\r\n"},
      {"refused_rows", "file,name,bogus\nthis/is,far too long a company name for its field,1\nok,,\nOK,,\n"},
  };
  for (const auto& [name, bytes] : inputs)
    if (!Write("import", name, Text(bytes))) return false;
  return true;
}

// What --import-facts reads: a small facts file of two years and a few of
// the chains' steps, one of an IFRS filer, and a price history.
bool Facts() {
  // Two net incomes end on 2024-01-31, 7.5 for the year and 2 for the last quarter, so only their
  // start tells them apart. The cik is a number in one file and a string with leading zeros in
  // another. The byte order mark of prices is a literal of its own because a hex escape has no
  // length limit and would swallow the D and a of Date.
  const std::pair<const char*, std::string_view> inputs[] = {
      {"two_years",
       "{\"cik\": 1640147, \"entityName\": \"Soci\\u00e9t\\u00e9 Test\", \"facts\": {\"dei\": {"
       "\"EntityCommonStockSharesOutstanding\": {\"units\": {\"shares\": [{\"end\": \"2024-03-01\", \"val\": 300, "
       "\"accn\": \"0000000001-24-000001\", \"form\": \"10-K\", \"filed\": \"2024-03-20\"}]}}}, \"us-gaap\": {"
       "\"NetIncomeLoss\": {\"label\": \"Net Income\", \"units\": {\"USD\": ["
       "{\"start\": \"2022-02-01\", \"end\": \"2023-01-31\", \"val\": -5, \"accn\": \"0000000001-23-000001\", "
       "\"fy\": 2023, \"fp\": \"FY\", \"form\": \"10-K\", \"filed\": \"2023-03-20\"},"
       "{\"start\": \"2023-02-01\", \"end\": \"2024-01-31\", \"val\": 7.5, \"accn\": \"0000000001-24-000001\", "
       "\"fy\": 2024, \"fp\": \"FY\", \"form\": \"10-K\", \"filed\": \"2024-03-20\", \"frame\": \"CY2023\"},"
       "{\"start\": \"2023-11-01\", \"end\": \"2024-01-31\", \"val\": 2, \"accn\": \"0000000001-24-000001\", "
       "\"form\": \"10-K\", \"filed\": \"2024-03-20\"}]}},"
       "\"LongTermDebtNoncurrent\": {\"units\": {\"USD\": [{\"end\": \"2024-01-31\", \"val\": 40, "
       "\"accn\": \"0000000001-24-000001\", \"form\": \"10-K/A\", \"filed\": \"2024-05-01\"}]}},"
       "\"LongTermDebtCurrent\": {\"units\": {\"USD\": [{\"end\": \"2024-01-31\", \"val\": 4, "
       "\"accn\": \"0000000001-24-000001\", \"form\": \"10-K\", \"filed\": \"2024-03-20\"}]}},"
       "\"Assets\": {\"units\": {\"EUR\": [], \"USD\": [{\"end\": \"2024-01-31\", \"val\": 1e12, "
       "\"accn\": \"0000000001-24-000001\", \"form\": \"10-Q\", \"filed\": \"2024-03-20\"}]}}}}}\n"},
      {"ifrs", "{\"cik\": \"0001997711\", \"entityName\": \"X\", \"facts\": {\"ifrs-full\": {\"ProfitLoss\": {}}}}"},
      {"prices",
       "\xEF\xBB\xBF"
       "Date,Open,High,Low,Close,Adj Close,Volume\r\n2024-01-31,1,2,1,1.5,1.5,100\r\n"
       "2024-01-30,1,2,1,1.25,1.25,100\r\n"},
  };
  for (const auto& [name, bytes] : inputs)
    if (!Write("facts", name, Text(bytes))) return false;
  return true;
}

}  // namespace

// Exits with 0 when every seed was written, 1 when a write failed and 2 when the arguments are
// wrong.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  root = argv[1];
  // The && chain stops at the first writer that fails; files written before it stay.
  return DataFile() && Real6() && TextToReal() && FormatReal() && KeyDecoder() && Import() && Facts() ? 0 : 1;
}
