#include "imports/facts_explain.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "record/exported_text.h"
#include "record/record_exchange.h"

namespace {

// A value as filed: every digit, never an exponent.
std::string FiledValue(double value) {
  char text[400];
  return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr);
}

// The columns of the explanation and their widths; the value's is at the
// right, the tag's last and as long as it is.
enum ExplainColumn { DateCell, FigureCell, ValueCell, FormCell, FiledCell, AccnCell, TagCell, ExplainCells };
constexpr std::size_t ExplainWidths[ExplainCells] = {8, 32, 16, 6, 10, 20, 0};

// A row of the explanation; a fact's field it lacks shows as "-".
void ExplainRow(std::ostream& out, const std::array<std::string_view, ExplainCells>& cells) {
  for (std::size_t i = 0; i < ExplainCells; ++i) {
    const std::string text = cells[i].empty() && i >= FormCell ? "-" : PrintableUtf8(cells[i]);
    const std::string pad(std::max(ExplainWidths[i], Utf8Length(text)) - Utf8Length(text), ' ');
    out << (i == 0 ? "" : "  ") << (i == ValueCell ? pad + text : i == TagCell ? text : text + pad);
  }
  out << '\n';
}

}  // namespace

void ExplainYears(std::ostream& out, std::span<const FiscalYear> years) {
  ExplainRow(out, {"date", "figure", "value", "form", "filed", "accn", "tag"});
  for (const FiscalYear& year : years) {
    const auto figures = Figures(year.Record);
    const std::string date = Cp437TextToUtf8(year.Record.DataDate.View());
    for (std::size_t figure = 0; figure < FigureCount; ++figure) {
      const std::string_view key = RecordColumns[4 + figure].Key;
      const std::string value = ShortestReal6(*figures[figure]);
      const FigureOrigin* found = FoundFigure(year, figure);
      if (found == nullptr) {
        const bool price = figure == FigureIndex(&CompanyRecord::StockPrice);
        ExplainRow(out, {date, key, value, "", "", "", price ? "no price given" : "not in the file"});
        continue;
      }
      const bool sum = found->Facts.size() > 1;
      if (sum) ExplainRow(out, {date, key, value, "", "", "", "the sum of the facts below"});
      for (const FactOrigin& fact : found->Facts) {
        const std::string filed = FiledValue(fact.Value);
        // A six-byte real holds about twelve digits: a longer value is stored rounded.
        const std::string tag =
            sum || fact.Value == *figures[figure] ? fact.Tag : fact.Tag + " (filed as " + filed + ")";
        ExplainRow(out, {sum ? "" : date, sum ? "" : key, sum ? filed : value, fact.Form, fact.Filed, fact.Accn, tag});
      }
    }
  }
}
