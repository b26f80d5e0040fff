#include "imports/facts_explain.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "record/exported_text.h"
#include "record/real6.h"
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

// The parts of a figure of several; none for a figure of one, or for one no
// chain gives.
std::span<const FactsPart> PartsOfFigure(std::size_t figure) {
  for (const FactsChain& chain : FactsChains())
    if (FigureIndex(chain.Figure) == figure) return chain.Parts;
  return {};
}

// How a split changes a fact: "x4" for a count after a 4-for-1 split, "/4"
// for an amount per share.
std::string Factor(const AppliedSplit& split) {
  const bool multiplies = split.Divides == (split.Ratio < 1);
  return (multiplies ? "x" : "/") + ShortestReal6(RoundToReal6(split.Ratio < 1 ? 1 / split.Ratio : split.Ratio));
}

// The rows of a figure or of one of its parts: its one fact beside it, or a
// row saying it is a sum and a row for each fact; below a fact, a row for
// each split applied to it.
void ExplainFacts(std::ostream& out, std::string_view date, std::string_view label, const std::string& shown,
                  double value, const std::vector<FactOrigin>& facts, bool trailing) {
  if (facts.empty()) {
    ExplainRow(out, {date, label, shown, "", "", "", "no tag of the chain"});
    return;
  }
  const bool sum = facts.size() > 1;
  if (sum) ExplainRow(out, {date, label, shown, "", "", "", "the sum of the facts below"});
  for (const FactOrigin& fact : facts) {
    const double basis = fact.Basis();
    std::string tag = (fact.Subtracted ? "minus " : "") + fact.Tag + (trailing ? ", " + fact.Span : "");
    // A six-byte real holds about twelve digits: a longer value is stored rounded.
    if ((sum ? basis : value) != fact.Value) tag += " (filed as " + FiledValue(fact.Value) + ")";
    ExplainRow(out, {sum ? "" : date, sum ? "" : label, sum ? FiledValue(basis) : shown, fact.Form, fact.Filed,
                     fact.Accn, tag});
    for (const AppliedSplit& split : fact.Splits)
      ExplainRow(out, {"", "", Factor(split), split.Form, split.Filed, split.Accn, split.Seen});
  }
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
      const std::vector<FactOrigin> none;
      if (found == nullptr && figure == FigureIndex(&CompanyRecord::StockPrice)) {
        ExplainRow(out, {date, key, value, "", "", "", "no price given"});
      } else if (const std::span<const FactsPart> parts = PartsOfFigure(figure); parts.empty()) {
        ExplainFacts(out, date, key, value, *figures[figure], found ? found->Facts : none, year.Trailing);
      } else {
        ExplainRow(out, {date, key, value, "", "", "", "the sum of its parts below"});
        for (std::size_t i = 0; i < parts.size(); ++i) {
          const PartOrigin* part = found ? &found->Parts[i] : nullptr;
          ExplainFacts(out, "", "  " + std::string(parts[i].Name), FiledValue(part ? part->Value : 0),
                       part ? part->Value : 0, part ? part->Facts : none, year.Trailing);
        }
      }
    }
  }
}
