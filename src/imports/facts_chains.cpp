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
// Long-term debt, else its noncurrent and current parts (either alone when
// only one is filed); short-term borrowings are added wherever filed.
constexpr std::string_view ShortTermDebt[] = {"ShortTermBorrowings"};
constexpr std::string_view CurrentAndShortTermDebt[] = {"LongTermDebtCurrent", "ShortTermBorrowings"};
constexpr FactsStep TotalDebtSteps[] = {
    {"LongTermDebt", Match::YearEnd, ShortTermDebt},
    {"LongTermDebtNoncurrent", Match::YearEnd, CurrentAndShortTermDebt},
    {"LongTermDebtCurrent", Match::YearEnd, ShortTermDebt},
    {"ShortTermBorrowings", Match::YearEnd},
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
    {&CompanyRecord::TotalDebt, "USD", TotalDebtSteps},
    {&CompanyRecord::InterestExpense, "USD", InterestExpenseSteps},
    {&CompanyRecord::IncomeBeforeInterestAndTaxes, "USD", IncomeBeforeInterestAndTaxesSteps},
    {&CompanyRecord::PreferredStockObligation, "USD", PreferredStockSteps},
};

// What the table must hold to be read as it is written: one chain a
// figure, a figure another one adds before it, and a tag named twice asking
// the same of its facts both times.
constexpr bool ChainsHoldTogether() {
  for (std::size_t i = 0; i < std::size(Chains); ++i)
    for (const FactsStep& step : Chains[i].Steps) {
      bool addedEarlier = step.PlusFigure == nullptr;
      for (std::size_t j = 0; j < i; ++j) {
        if (Chains[j].Figure == Chains[i].Figure) return false;
        addedEarlier = addedEarlier || Chains[j].Figure == step.PlusFigure;
      }
      if (!addedEarlier) return false;
    }
  const auto sameRule = [](std::string_view tag, std::string_view unit, Match by) {
    for (const FactsChain& chain : Chains)
      for (const FactsStep& step : chain.Steps) {
        bool named = step.Tag == tag;
        for (std::string_view plus : step.Plus) named = named || plus == tag;
        if (named && (chain.Unit != unit || step.By != by)) return false;
      }
    return true;
  };
  for (const FactsChain& chain : Chains)
    for (const FactsStep& step : chain.Steps) {
      if (!sameRule(step.Tag, chain.Unit, step.By)) return false;
      for (std::string_view plus : step.Plus)
        if (!sameRule(plus, chain.Unit, step.By)) return false;
    }
  return true;
}
static_assert(ChainsHoldTogether());

}  // namespace

std::span<const FactsChain> FactsChains() { return Chains; }

std::vector<TagRule> TagsRead() {
  std::vector<TagRule> tags;
  const auto add = [&tags](std::string_view name, std::string_view unit, Match by) {
    for (const TagRule& tag : tags)
      if (tag.Name == name) return;
    const std::size_t colon = name.find(':');
    const bool named = colon != std::string_view::npos;
    tags.push_back({name, named ? name.substr(0, colon) : "us-gaap", named ? name.substr(colon + 1) : name, unit, by});
  };
  for (const FactsChain& chain : Chains)
    for (const FactsStep& step : chain.Steps) {
      add(step.Tag, chain.Unit, step.By);
      for (std::string_view plus : step.Plus) add(plus, chain.Unit, step.By);
    }
  return tags;
}
