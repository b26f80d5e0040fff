// The screening expression a person types: any text is read without a
// crash, a fault stands at a column of the text (or one past its end), and
// a filter that reads evaluates on any company, twice alike.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analysis/screening.h"
#include "fuzz_check.h"
#include "platform/cp437.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first bytes pick a company's figures, the rest is the expression.
  CompanyRecord record;
  for (double CompanyRecord::*field : {&CompanyRecord::StockPrice, &CompanyRecord::NetIncome,
                                       &CompanyRecord::SharesOutstanding, &CompanyRecord::CurrentLiabilities})
    record.*field = double(TakeBytes<std::int8_t>(data, size));
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ParsedFilter parsed = ParseFilter(text);
  if (!parsed.Ok()) {
    Require(!parsed.Fault.What.empty(), "a fault says what is wrong");
    Require(parsed.Fault.Column >= 1 && parsed.Fault.Column <= Utf8Length(text) + 1,
            "a fault stands within the text or just past it");
    return 0;
  }
  const ReportedCompany company{"F", record, record};
  const bool once = parsed.Filter->Passes(company);
  Require(parsed.Filter->Passes(company) == once, "a company is judged alike each time");
  return 0;
}
