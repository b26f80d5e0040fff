// The reader of a data file's bytes, on bytes of any length: damaged exactly
// when the length is not a whole number of records, else the last record,
// field by field as the format lays it out. libFuzzer hands over a buffer of
// exactly the input's size, so a read past the data is an AddressSanitizer crash.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "company/company_record.h"
#include "company/data_file.h"
#include "fuzz_check.h"
#include "real6_reference.h"

namespace {

template <std::size_t Capacity>
bool TextIs(const CountedString<Capacity>& text, const std::uint8_t* field) {
  const std::size_t length = std::min<std::size_t>(field[0], Capacity);
  return text.Length == length && std::memcmp(text.Chars.data(), field + 1, length) == 0;
}

// The offsets are the file format's, read here without the record code.
void CheckLastRecord(const CompanyRecord& record, const std::uint8_t* last) {
  Require(TextIs(record.CompanyName, last + 0), "the company name: its length cut to 25, then its characters");
  Require(TextIs(record.TickerSymbol, last + 26), "the ticker symbol: its length cut to 5, then its characters");
  Require(TextIs(record.DataDate, last + 32), "the data date: its length cut to 8, then its characters");
  const auto figures = Figures(record);
  for (std::size_t i = 0; i < FigureCount; ++i) {
    Real6Bytes bytes;
    std::memcpy(bytes.data(), last + 41 + 6 * i, bytes.size());
    Require(*figures[i] == ReferenceReal6(bytes), "each figure is the Real6 at its offset");
  }
  Require(DecodeRecord(EncodeRecord(record)) == record, "a record read is written and read back the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const CompanyRecord previous = [] {
    CompanyRecord r;
    r.CompanyName = "Previous";
    r.StockPrice = 12.75;
    return r;
  }();
  const Result<CompanyRecord> parsed = ParseDataFile(std::span(data, size), previous);
  if (size % RecordSize != 0) {
    Require(parsed.Error == Failure::BadData, "a partial record is damage");
    return 0;
  }
  Require(parsed.Ok(), "whole records read");
  if (size == 0) {
    Require(parsed.Value == previous, "an empty file leaves the previous record");
    return 0;
  }
  const std::uint8_t* last = data + size - RecordSize;
  Require(parsed.Value == DecodeRecord(std::span<const std::uint8_t, RecordSize>(last, RecordSize)),
          "the last record takes effect");
  CheckLastRecord(parsed.Value, last);
  return 0;
}
