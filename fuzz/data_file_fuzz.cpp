// The reader of a data file, on bytes of any length: damaged exactly when the
// length is not a whole number of records, else the last record, field by
// field as the format lays it out. libFuzzer hands over a buffer of exactly
// the input's size, so a read past the data is an AddressSanitizer crash.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "fuzz_check.h"
#include "real6_reference.h"
#include "record/company_record.h"
#include "record/data_file_reader.h"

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
  const Result<std::optional<std::uint64_t>> last = LastRecordOffset(size);
  if (size % RecordSize != 0) {
    Require(last.Error.Kind == Failure::BadData, "a partial record is damage");
    return 0;
  }
  Require(last.Ok(), "whole records read");
  if (size == 0) {
    Require(!last.Value, "an empty file holds no record");
    return 0;
  }
  Require(last.Value == size - RecordSize, "the last record takes effect");
  const std::uint8_t* record = data + *last.Value;
  const CompanyRecord decoded = DecodeRecord(std::span<const std::uint8_t, RecordSize>(record, RecordSize));
  CheckLastRecord(decoded, record);
  return 0;
}
