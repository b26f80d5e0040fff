#include "imports/facts_chains.h"

#include <iterator>

namespace {

constexpr FactsStep GrossIncomeSteps[] = {
    {"Revenues", Match::Year},
    {"RevenueFromContractWithCustomerExcludingAssessedTax", Match::Year},
    {"SalesRevenueNet", Match::Year},
    {"RevenueFromContractWithCustomerIncludingAssessedTax", Match::Year},
    {"SalesRevenueGoodsNet", Match::Year},
};
constexpr FactsStep NetIncomeSteps[] = {
    {"NetIncomeLoss", Match::Year},
    {"ProfitLoss", Match::Year},
    {"NetIncomeLossAvailableToCommonStockholdersBasic", Match::Year},
};
constexpr FactsStep TotalAssetsSteps[] = {{"Assets", Match::YearEnd}};
constexpr FactsStep CurrentAssetsSteps[] = {{"AssetsCurrent", Match::YearEnd}};
constexpr FactsStep CurrentLiabilitiesSteps[] = {{"LiabilitiesCurrent", Match::YearEnd}};
constexpr FactsStep StockholderEquitySteps[] = {
    {"StockholdersEquity", Match::YearEnd},
    {"StockholdersEquityIncludingPortionAttributableToNoncontrollingInterest", Match::YearEnd},
};
constexpr FactsStep FixedAssetsSteps[] = {
    {"PropertyPlantAndEquipmentNet", Match::YearEnd},
    {"PropertyPlantAndEquipmentAndFinanceLeaseRightOfUseAssetAfterAccumulatedDepreciationAndAmortization",
     Match::YearEnd},
};
constexpr FactsStep AccountsReceivableSteps[] = {
    {"AccountsReceivableNetCurrent", Match::YearEnd},
    {"ReceivablesNetCurrent", Match::YearEnd},
};
constexpr FactsStep InventorySteps[] = {
    {"InventoryNet", Match::YearEnd},
    {"InventoryFinishedGoodsAndWorkInProcess", Match::YearEnd},
};
// Total debt is what the company owes for money it borrowed: loans, notes,
// bonds, convertible notes and commercial paper, but no lease, finance leases
// included; a tag that counts leases with debt is not read. It is the sum of
// the part due within a year and the part due later, each the first step of
// its own chain with a value, so that no amount is counted twice: a
// LongTermDebt that a filing also splits into its parts gives only what they
// do not, and what is due within a year is DebtCurrent or the current
// maturities plus short-term borrowings.
constexpr std::string_view ShortTermBorrowingsTags[] = {"ShortTermBorrowings", "CommercialPaper"};
constexpr FactsStep DebtDueWithinAYearSteps[] = {
    {"DebtCurrent", Match::YearEnd},
    {"LongTermDebtCurrent", Match::YearEnd, ShortTermBorrowingsTags},
    {"LongTermDebt", Match::YearEnd, ShortTermBorrowingsTags, "LongTermDebtNoncurrent"},
    {"ShortTermBorrowings", Match::YearEnd},
    {"CommercialPaper", Match::YearEnd},
    {"ConvertibleDebtCurrent", Match::YearEnd},
    {"ConvertibleNotesPayableCurrent", Match::YearEnd},
    {"NotesPayableCurrent", Match::YearEnd},
};
// LongTermDebt includes its current maturities; where a filing gives no part
// of it, it is taken whole as the part due later.
constexpr FactsStep DebtDueLaterSteps[] = {
    {"LongTermDebtNoncurrent", Match::YearEnd},
    {"LongTermDebt", Match::YearEnd, {}, "LongTermDebtCurrent"},
    {"LongTermDebt", Match::YearEnd},
    {"ConvertibleDebtNoncurrent", Match::YearEnd},
    {"ConvertibleLongTermNotesPayable", Match::YearEnd},
    {"LongTermNotesPayable", Match::YearEnd},
};
constexpr FactsPart TotalDebtParts[] = {
    {"due within a year", DebtDueWithinAYearSteps},
    {"due later", DebtDueLaterSteps},
};
constexpr FactsStep InterestExpenseSteps[] = {
    {"InterestExpense", Match::Year},
    {"InterestExpenseNonoperating", Match::Year},
    {"InterestAndDebtExpense", Match::Year},
    {"InterestExpenseDebt", Match::Year},
};
// Operating income, else the income before taxes with the interest paid added back.
constexpr FactsStep IncomeBeforeInterestAndTaxesSteps[] = {
    {"OperatingIncomeLoss", Match::Year},
    {"IncomeLossFromContinuingOperationsBeforeIncomeTaxesExtraordinaryItemsNoncontrollingInterest",
     Match::Year,
     {},
     {},
     &CompanyRecord::InterestExpense},
};
// The balance sheet's count, else the one on the cover of the annual report,
// which gives it as of a day shortly after the year's end.
constexpr FactsStep SharesOutstandingSteps[] = {
    {"CommonStockSharesOutstanding", Match::YearEnd},
    {"dei:EntityCommonStockSharesOutstanding", Match::AfterYear},
};
constexpr FactsStep DividendSteps[] = {
    {"CommonStockDividendsPerShareDeclared", Match::Year},
    {"CommonStockDividendsPerShareCashPaid", Match::Year},
};
constexpr FactsStep PreferredStockSteps[] = {{"PreferredStockValue", Match::YearEnd}};

constexpr FactsChain Chains[] = {
    {&CompanyRecord::Dividend, "USD/shares", DividendSteps},
    {&CompanyRecord::SharesOutstanding, "shares", SharesOutstandingSteps},
    {&CompanyRecord::GrossIncome, "USD", GrossIncomeSteps},
    {&CompanyRecord::NetIncome, "USD", NetIncomeSteps},
    {&CompanyRecord::TotalAssets, "USD", TotalAssetsSteps},
    {&CompanyRecord::CurrentAssets, "USD", CurrentAssetsSteps},
    {&CompanyRecord::CurrentLiabilities, "USD", CurrentLiabilitiesSteps},
    {&CompanyRecord::StockholderEquity, "USD", StockholderEquitySteps},
    {&CompanyRecord::FixedAssets, "USD", FixedAssetsSteps},
    {&CompanyRecord::AccountsReceivable, "USD", AccountsReceivableSteps},
    {&CompanyRecord::Inventory, "USD", InventorySteps},
    {&CompanyRecord::TotalDebt, "USD", {}, TotalDebtParts},
    {&CompanyRecord::InterestExpense, "USD", InterestExpenseSteps},
    {&CompanyRecord::IncomeBeforeInterestAndTaxes, "USD", IncomeBeforeInterestAndTaxesSteps},
    {&CompanyRecord::PreferredStockObligation, "USD", PreferredStockSteps},
};

// The tags read for the share basis rather than for a figure, with what
// their facts must be; a tag a chain names as well asks the same of them.
struct ShareTag {
  std::string_view Name, Unit;
  Match By;
};
constexpr ShareTag ShareBasisTags[] = {
    {SplitRatioTag, "pure", Match::AnyDate},
    {"CommonStockSharesOutstanding", "shares", Match::YearEnd},
    {"dei:EntityCommonStockSharesOutstanding", "shares", Match::AfterYear},
    {"WeightedAverageNumberOfSharesOutstandingBasic", "shares", Match::Year},
};

template <typename Visit>
constexpr bool EveryStep(const FactsChain& chain, Visit visit) {
  for (const FactsStep& step : chain.Steps)
    if (!visit(step)) return false;
  for (const FactsPart& part : chain.Parts)
    for (const FactsStep& step : part.Steps)
      if (!visit(step)) return false;
  return true;
}

// Each tag a step names, with the unit and match its facts must have.
template <typename Visit>
constexpr bool EveryTag(Visit visit) {
  for (const FactsChain& chain : Chains)
    if (!EveryStep(chain, [&](const FactsStep& step) {
          if (!visit(step.Tag, chain.Unit, step.By)) return false;
          for (std::string_view plus : step.Plus)
            if (!visit(plus, chain.Unit, step.By)) return false;
          return step.Minus.empty() || visit(step.Minus, chain.Unit, step.By);
        }))
      return false;
  for (const ShareTag& tag : ShareBasisTags)
    if (!visit(tag.Name, tag.Unit, tag.By)) return false;
  return true;
}

// What the tables must hold to be read as they are written: one chain a
// figure, of steps or of parts, a figure another one adds before it, a tag
// named twice asking the same of its facts both times, and every tag the
// share basis reads among its own.
constexpr bool ChainsHoldTogether() {
  for (std::size_t i = 0; i < std::size(Chains); ++i) {
    if (Chains[i].Steps.empty() == Chains[i].Parts.empty()) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (Chains[j].Figure == Chains[i].Figure) return false;
    const bool addsEarlier = EveryStep(Chains[i], [i](const FactsStep& step) {
      bool earlier = step.PlusFigure == nullptr;
      for (std::size_t j = 0; j < i; ++j) earlier = earlier || Chains[j].Figure == step.PlusFigure;
      return earlier;
    });
    if (!addsEarlier) return false;
  }
  const bool sameRules = EveryTag([](std::string_view tag, std::string_view unit, Match by) {
    return EveryTag([&](std::string_view other, std::string_view otherUnit, Match otherBy) {
      return other != tag || (otherUnit == unit && otherBy == by);
    });
  });
  if (!sameRules) return false;
  const auto shareTag = [](std::string_view name) {
    for (const ShareTag& tag : ShareBasisTags)
      if (tag.Name == name) return true;
    return false;
  };
  for (std::string_view name : SplitEvidenceTags)
    if (!shareTag(name)) return false;
  return shareTag(SplitRatioTag);
}
static_assert(ChainsHoldTogether());

}  // namespace

std::span<const FactsChain> FactsChains() { return Chains; }

std::vector<FactsPart> PartsOf(const FactsChain& chain) {
  if (chain.Parts.empty()) return {FactsPart{"", chain.Steps}};
  return {chain.Parts.begin(), chain.Parts.end()};
}

std::vector<TagRule> TagsRead() {
  std::vector<TagRule> tags;
  EveryTag([&tags](std::string_view name, std::string_view unit, Match by) {
    for (const TagRule& tag : tags)
      if (tag.Name == name) return true;
    const std::size_t colon = name.find(':');
    const bool named = colon != std::string_view::npos;
    tags.push_back({name, named ? name.substr(0, colon) : "us-gaap", named ? name.substr(colon + 1) : name, unit, by});
    return true;
  });
  return tags;
}

ShareBasisOf BasisOfUnit(std::string_view unit) {
  if (unit == "shares") return ShareBasisOf::Count;
  if (unit == "USD/shares") return ShareBasisOf::PerShare;
  return ShareBasisOf::None;
}
