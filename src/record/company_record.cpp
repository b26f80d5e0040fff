/*
 * Turns a company record into its fixed-size stored form and back, and merges and compares records
 * field by field. One list of pointers to the figures drives all of this, so its order is both the
 * order in the file and the meaning of each index. Texts are handled apart, as a length byte
 * followed by characters.
 */
#include "record/company_record.h"

#include <algorithm>

#include "record/real6.h"

namespace {

// A text takes its length byte and its capacity in characters.
constexpr std::size_t NameSize = 1 + 25, TickerSize = 1 + 5, DateSize = 1 + 8;
constexpr std::size_t NameOffset = 0;
constexpr std::size_t TickerOffset = NameOffset + NameSize;
constexpr std::size_t DateOffset = TickerOffset + TickerSize;
// The texts take 26, 6 and 9 bytes, so the figures begin at 41; sixteen of six bytes each then end
// at 137, which the assertion below checks.
constexpr std::size_t FiguresOffset = DateOffset + DateSize;
constexpr std::size_t Real6Size = std::tuple_size_v<Real6Bytes>;
static_assert(FiguresOffset + FigureCount * Real6Size == RecordSize);

// A template, so that one list serves const and non-const records. Reordering it would make
// existing files decode into the wrong fields. The pointers lead into r and are valid only while
// it lives.
template <typename Record>
auto FiguresOf(Record& r) {
  return std::array{&r.StockPrice,         &r.Dividend,
                    &r.SharesOutstanding,  &r.GrossIncome,
                    &r.NetIncome,          &r.TotalAssets,
                    &r.CurrentAssets,      &r.CurrentLiabilities,
                    &r.StockholderEquity,  &r.FixedAssets,
                    &r.AccountsReceivable, &r.Inventory,
                    &r.TotalDebt,          &r.IncomeBeforeInterestAndTaxes,
                    &r.InterestExpense,    &r.PreferredStockObligation};
}

// The bytes past the length stay zero: what an earlier, longer text left in
// memory is not written out.
template <std::size_t Capacity>
void PutText(const CountedString<Capacity>& text, std::span<std::uint8_t, 1 + Capacity> out) {
  // Cut to the capacity, so that the copy cannot run past the span into the next field.
  const std::string_view chars = text.View().substr(0, Capacity);
  out[0] = std::uint8_t(chars.size());
  std::copy(chars.begin(), chars.end(), out.begin() + 1);
}

// A length byte above the capacity can only come from a damaged file; it is
// cut to the capacity so that no byte of the next field joins the text.
template <std::size_t Capacity>
void TakeText(std::span<const std::uint8_t, 1 + Capacity> in, CountedString<Capacity>& text) {
  // For a ticker, a length byte of 200 becomes 5.
  text.Length = std::min<std::uint8_t>(in[0], Capacity);
  std::copy_n(in.begin() + 1, text.Length, text.Chars.begin());
}

}  // namespace

std::array<double*, FigureCount> Figures(CompanyRecord& record) { return FiguresOf(record); }
std::array<const double*, FigureCount> Figures(const CompanyRecord& record) { return FiguresOf(record); }

// A member pointer has no index of its own, so it is applied to a probe record and the resulting
// address is looked up in the list. A field left out of the list would give FigureCount, which is
// also NameField.
std::size_t FigureIndex(double CompanyRecord::*field) {
  CompanyRecord probe;
  const auto figures = Figures(probe);
  return std::size_t(std::find(figures.begin(), figures.end(), &(probe.*field)) - figures.begin());
}

CompanyRecord Merged(const CompanyRecord& stored, const CompanyRecord& update, const RecordFields& given) {
  CompanyRecord merged = stored;
  merged.DataDate = update.DataDate;
  if (given[NameField]) merged.CompanyName = update.CompanyName;
  if (given[TickerField]) merged.TickerSymbol = update.TickerSymbol;
  const auto from = Figures(update);
  // These pointers lead into the copy, so stored itself stays as it was.
  const auto to = Figures(merged);
  for (std::size_t i = 0; i < FigureCount; ++i)
    if (given[i]) *to[i] = *from[i];
  return merged;
}

RecordFields ChangedFields(const CompanyRecord& a, const CompanyRecord& b) {
  RecordFields changed;
  changed[NameField] = a.CompanyName != b.CompanyName;
  changed[TickerField] = a.TickerSymbol != b.TickerSymbol;
  // Figures whose difference is lost in the stored form also count as unchanged.
  const auto figuresA = Figures(a), figuresB = Figures(b);
  // As the six bytes a figure is stored in, so that 0 and -0 are one value.
  for (std::size_t i = 0; i < FigureCount; ++i) changed[i] = EncodeReal6(*figuresA[i]) != EncodeReal6(*figuresB[i]);
  return changed;
}

RecordBytes EncodeRecord(const CompanyRecord& record) {
  // The zeros matter: PutText writes only the length and the characters, and leaves the rest of
  // each field as it finds it.
  RecordBytes bytes{};
  const std::span all(bytes);
  PutText(record.CompanyName, all.subspan<NameOffset, NameSize>());
  PutText(record.TickerSymbol, all.subspan<TickerOffset, TickerSize>());
  PutText(record.DataDate, all.subspan<DateOffset, DateSize>());
  // The first figure goes to bytes 41 to 46, the second to 47 to 52, and the last ends at byte
  // 136.
  std::size_t offset = FiguresOffset;
  for (const double* figure : Figures(record)) {
    const Real6Bytes real = EncodeReal6(*figure);
    std::copy(real.begin(), real.end(), bytes.begin() + offset);
    offset += Real6Size;
  }
  return bytes;
}

CompanyRecord DecodeRecord(std::span<const std::uint8_t, RecordSize> bytes) {
  CompanyRecord record;
  TakeText(bytes.subspan<NameOffset, NameSize>(), record.CompanyName);
  TakeText(bytes.subspan<TickerOffset, TickerSize>(), record.TickerSymbol);
  TakeText(bytes.subspan<DateOffset, DateSize>(), record.DataDate);
  std::size_t offset = FiguresOffset;
  // Must walk the figures in the same order and steps as EncodeRecord, since nothing in the bytes
  // says which figure is which.
  for (double* figure : Figures(record)) {
    Real6Bytes real;
    std::copy_n(bytes.begin() + offset, Real6Size, real.begin());
    *figure = DecodeReal6(real);
    offset += Real6Size;
  }
  return record;
}
