/*
 * Pins the byte form of a company record against EncodeRecord and DecodeRecord: three texts, each
 * a length byte and a fixed run of characters, then sixteen figures of six bytes, 137 bytes in
 * all. Distinct builds a record in which no two figures are alike, and the tests encode it, look
 * at raw offsets, overwrite chosen bytes or decode it again. The offsets are written out as
 * literals, so a change of layout fails here instead of moving both sides together.
 */
#include "record/company_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "record/real6.h"
#include "support/worked_example.h"

namespace {

// Every figure different and exact as a Real6, so that a figure written at
// another field's offset shows.
CompanyRecord Distinct() {
  CompanyRecord r;
  r.CompanyName = "Acme Widgets";
  r.TickerSymbol = "ACME";
  r.DataDate = "12/31/89";
  // Doubling and flipping the sign gives 1.5, -3, 6, -12 and so on; the significant bits stay the
  // same, so no figure is rounded on its way to six bytes.
  double value = 1.5;
  for (double* figure : Figures(r)) {
    *figure = value;
    value = -(value * 2);
  }
  return r;
}

}  // namespace

TEST(CompanyRecordTest, EveryFieldAtItsOffset) {
  const CompanyRecord record = Distinct();
  const RecordBytes bytes = EncodeRecord(record);

  // The offset is that of the length byte, so the characters start at offset + 1 and the field
  // ends capacity bytes later: 26 + 1 + 5 = 32, where DataDate begins.
  struct Text {
    const char* name;
    std::size_t offset, capacity;
    std::string text;
  };
  const Text texts[] = {
      {"CompanyName", 0, 25, "Acme Widgets"},
      {"TickerSymbol", 26, 5, "ACME"},
      {"DataDate", 32, 8, "12/31/89"},
  };
  for (const Text& t : texts) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(bytes[t.offset], t.text.size());
    const std::string chars(bytes.begin() + t.offset + 1, bytes.begin() + t.offset + 1 + t.text.size());
    EXPECT_EQ(chars, t.text);
    // What lies past the length is written as zeros.
    EXPECT_TRUE(std::all_of(bytes.begin() + t.offset + 1 + t.text.size(), bytes.begin() + t.offset + 1 + t.capacity,
                            [](std::uint8_t b) { return b == 0; }));
  }

  struct Figure {
    const char* name;
    std::size_t offset;
    // A pointer to member lets one loop compare each offset with the field expected there.
    double CompanyRecord::*field;
  };
  const Figure figures[] = {
      {"StockPrice", 41, &CompanyRecord::StockPrice},
      {"Dividend", 47, &CompanyRecord::Dividend},
      {"SharesOutstanding", 53, &CompanyRecord::SharesOutstanding},
      {"GrossIncome", 59, &CompanyRecord::GrossIncome},
      {"NetIncome", 65, &CompanyRecord::NetIncome},
      {"TotalAssets", 71, &CompanyRecord::TotalAssets},
      {"CurrentAssets", 77, &CompanyRecord::CurrentAssets},
      {"CurrentLiabilities", 83, &CompanyRecord::CurrentLiabilities},
      {"StockholderEquity", 89, &CompanyRecord::StockholderEquity},
      {"FixedAssets", 95, &CompanyRecord::FixedAssets},
      {"AccountsReceivable", 101, &CompanyRecord::AccountsReceivable},
      {"Inventory", 107, &CompanyRecord::Inventory},
      {"TotalDebt", 113, &CompanyRecord::TotalDebt},
      {"IncomeBeforeInterestAndTaxes", 119, &CompanyRecord::IncomeBeforeInterestAndTaxes},
      {"InterestExpense", 125, &CompanyRecord::InterestExpense},
      {"PreferredStockObligation", 131, &CompanyRecord::PreferredStockObligation},
  };
  for (const Figure& f : figures) {
    SCOPED_TRACE(f.name);
    Real6Bytes real;
    // The six raw bytes are compared, not a decoded number, so their order counts too; the offsets
    // step by 6 from 41 up to 131.
    std::copy_n(bytes.begin() + f.offset, real.size(), real.begin());
    EXPECT_EQ(real, EncodeReal6(record.*f.field));
  }
}

TEST(CompanyRecordTest, FullTextsStayInTheirFields) {
  CompanyRecord record;
  record.CompanyName = std::string(25, 'N');
  record.TickerSymbol = std::string(5, 'T');
  record.DataDate = std::string(8, 'D');
  record.StockPrice = 1;
  const RecordBytes bytes = EncodeRecord(record);
  // 41 is (1 + 25) + (1 + 5) + (1 + 8). With no room to spare in the texts, one character too many
  // would spoil the next length byte or the figure at 41.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 41),
            "\x19" + std::string(25, 'N') + "\x05" + std::string(5, 'T') + "\x08" + std::string(8, 'D'));
  EXPECT_EQ(bytes[41], 0x81);
  EXPECT_EQ(DecodeRecord(bytes), record);
}

TEST(CompanyRecordTest, BytesPastATextsLengthAreIgnored) {
  CompanyRecord record = Distinct();
  // What a longer text left in memory belongs to no text and is not written.
  record.TickerSymbol = "ABCDE";
  record.TickerSymbol = "XY";
  const RecordBytes clean = EncodeRecord(record);
  // 26 + 1 + 2 = 29 is the first byte after XY, where the C of the earlier text would stand had it
  // been written.
  EXPECT_EQ(clean[26 + 1 + 2], 0);

  RecordBytes dirty = clean;
  std::fill(dirty.begin() + 1 + 12, dirty.begin() + 26, 'Z');  // after "Acme Widgets"
  std::fill(dirty.begin() + 26 + 1 + 2, dirty.begin() + 32, 'Z');
  const CompanyRecord read = DecodeRecord(dirty);
  EXPECT_EQ(read, DecodeRecord(clean));
  EXPECT_EQ(read.CompanyName.View(), "Acme Widgets");
  EXPECT_EQ(read.TickerSymbol.View(), "XY");
  EXPECT_EQ(read.CompanyName.Chars[12], 0);  // the tail is not carried into memory either
  EXPECT_EQ(EncodeRecord(read), clean);
}

TEST(CompanyRecordTest, LengthBeyondTheCapacityIsCut) {
  // Only a damaged file holds such a length; the text must not take in the
  // next field's bytes.
  RecordBytes bytes = EncodeRecord(Distinct());
  bytes[0] = 200;
  // One over the capacity of 5 is the tightest case: a sixth character would be byte 32, the
  // length of DataDate.
  bytes[26] = 6;
  bytes[32] = 255;
  const CompanyRecord read = DecodeRecord(bytes);
  EXPECT_EQ(read.CompanyName.Length, 25);
  EXPECT_EQ(read.TickerSymbol.Length, 5);
  EXPECT_EQ(read.DataDate.Length, 8);
  EXPECT_EQ(read.StockPrice, Distinct().StockPrice);
}

TEST(CompanyRecordTest, RoundTripKeepsEverything) {
  CompanyRecord negative = WorkedRecord();
  negative.CompanyName = "Loss Maker";
  negative.NetIncome = -25;
  negative.PreferredStockObligation = 0.1;  // not a Real6: the round trip rounds it
  const CompanyRecord cases[] = {CompanyRecord{}, WorkedRecord(), Distinct(), negative};
  for (const CompanyRecord& record : cases) {
    SCOPED_TRACE(record.CompanyName.Str());
    const CompanyRecord read = DecodeRecord(EncodeRecord(record));
    EXPECT_EQ(read.CompanyName, record.CompanyName);
    EXPECT_EQ(read.TickerSymbol, record.TickerSymbol);
    EXPECT_EQ(read.DataDate, record.DataDate);
    const auto want = Figures(record);
    const auto got = Figures(read);
    // The wanted figure is rounded first because 0.1 has no exact binary form; figures that are
    // exact as Real6 pass through RoundToReal6 unchanged.
    for (std::size_t i = 0; i < FigureCount; ++i) EXPECT_EQ(*got[i], RoundToReal6(*want[i])) << "figure " << i;
  }
}
