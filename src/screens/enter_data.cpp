#include "screens/enter_data.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "platform/text.h"
#include "record/company_file.h"
#include "record/exported_text.h"
#include "record/number_text.h"
#include "record/periods.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/window_stack.h"
#include "screens/field_editor.h"
#include "screens/file_prompt.h"
#include "screens/report_screen.h"

namespace {

// What a field's text becomes in the record, and so what it must be.
enum class FieldKind {
  Text,    // stored as typed
  Date,    // the Data Date: see StoredDataDate
  Figure,  // a number, as ReadFieldNumber reads it
};

struct InputField {
  const char* Label;
  int Row;
  int Width;
  FieldKind Kind = FieldKind::Figure;
};

struct InputScreen {
  const char* Title;
  int FieldColumn;
  int FirstText;  // index into InputTexts of the screen's first field
  std::span<const InputField> Fields;
};

// Texts 1-3 are the record's texts; the sixteen after them its figures.
constexpr std::size_t FirstFigureText = 3;

// The Data Date has two cells more than the record holds, so that a year
// typed in four digits is not cut to another year.
constexpr InputField ScreenOneFields[] = {
    {"Name of Company", 3, 25, FieldKind::Text},
    {"Ticker Symbol ", 5, 5, FieldKind::Text},
    {"Data Date", 7, 10, FieldKind::Date},
    {"Stock Price", 9, 8},
    {"Dividend", 11, 8},
    {"Shares Outstanding", 13, 20},
    {"Gross Income", 15, 20},
    {"Net Income", 17, 20},
    {"Total Assets", 19, 20},
    {"Current Assets", 21, 20},
};

constexpr InputField ScreenTwoFields[] = {
    {"Current Liabilities", 3, 20},
    {"Stockholder Equity ", 5, 20},
    {"Fixed Assets(plants, equip)", 7, 20},
    {"Accounts Recievable", 9, 20},
    {"Inventory", 11, 20},
    {"Total Debt", 13, 20},
    {"Income Before Interest & Taxes", 15, 20},
    {"Interest Expense", 17, 20},
    {"Prefered Stock Obligation", 19, 20},
};

const InputScreen ScreenOne{"Kestrova Version " KESTROVA_VERSION " Input Screen One", 20, 0, ScreenOneFields};
const InputScreen ScreenTwo{"Kestrova Version " KESTROVA_VERSION " Input Screen Two", 32, 10, ScreenTwoFields};

// Both screens pass 3, so PgDn lands on field 4.
constexpr std::int16_t PageDownBase = 3;

// The figures of the company the fields started from, and the texts they were
// shown as. A text left as it was gives back its figure exactly, even where
// the text had to be rounded to fit its field.
struct StartingFigures {
  std::array<double, FigureCount> Values{};
  std::array<std::string, FigureCount> Texts;
};

// The notice for a field whose text cannot be stored as it stands, naming
// the field; nothing for one that can.
std::optional<std::string> RefusalOf(const InputField& field, std::string_view text) {
  const std::string name(Trimmed(field.Label, " "));
  switch (field.Kind) {
    case FieldKind::Figure:
      if (!ReadFieldNumber(text)) return " Not A Number: " + name + " ";
      break;
    case FieldKind::Date:
      // A date of a year beyond the short form's, or a text too long.
      if (!StoredDataDate(text))
        return (DataDateDay(text) ? " Year Outside 1969-2068: " : " Over 8 Characters: ") + name + " ";
      break;
    case FieldKind::Text:
      break;
  }
  return std::nullopt;
}

int FieldWidth(std::size_t text) {
  const std::size_t screenOne = std::size(ScreenOneFields);
  return text < screenOne ? ScreenOneFields[text].Width : ScreenTwoFields[text - screenOne].Width;
}

// The fields start from the current period of the file typed when it has
// one, and empty (the preferred stock's preset 1 aside) when it has none.
std::optional<StartingFigures> StartFields(InputTextList& texts, const CompanyRecord* current) {
  for (auto& text : texts) text.Assign("");
  if (current == nullptr) {
    texts[18].Assign("1");
    return std::nullopt;
  }
  const CompanyRecord& record = *current;
  texts[0].Assign(record.CompanyName.View());
  texts[1].Assign(record.TickerSymbol.View());
  texts[2].Assign(record.DataDate.View());
  StartingFigures figures;
  const auto values = Figures(record);
  for (std::size_t i = 0; i < FigureCount; ++i) {
    const std::size_t text = FirstFigureText + i;
    figures.Values[i] = *values[i];
    figures.Texts[i] = FittedReal6(*values[i], static_cast<std::size_t>(FieldWidth(text)));
    texts[text].Assign(figures.Texts[i]);
  }
  return figures;
}

struct RefusedField {
  std::int16_t Field;  // of the screen, counted from 1
  std::string Notice;
};

// The first of the screen's fields whose text cannot be stored, if any.
std::optional<RefusedField> FirstRefusedField(const InputScreen& screen, const InputTextList& texts) {
  for (std::size_t i = 0; i < screen.Fields.size(); ++i) {
    const std::string_view text = texts[static_cast<std::size_t>(screen.FirstText) + i].View();
    if (std::optional<std::string> notice = RefusalOf(screen.Fields[i], text))
      return RefusedField{static_cast<std::int16_t>(i + 1), std::move(*notice)};
  }
  return std::nullopt;
}

void DrawScreen(const InputScreen& screen, const InputTextList& texts) {
  MoveTo(15, 1);
  SetForeground(15);
  PutText(screen.Title);
  for (std::size_t i = 0; i < screen.Fields.size(); ++i) {
    const InputField& f = screen.Fields[i];
    MoveTo(1, f.Row);
    SetForeground(15);
    SetBackground(0);
    PutText(f.Label);
    const CountedString<25>& text = texts[static_cast<std::size_t>(screen.FirstText) + i];
    // A field that holds a text (the preset one, or a stored company's) is
    // drawn yellow, like a field being edited, so that the text shows.
    WriteField(screen.FieldColumn, f.Row, f.Width, text.Empty() ? 0 : 14, 1, text.View());
  }
}

enum class ScreenEnd { Confirmed, Left };

// Edits the screen's fields until the user confirms it with Y while every
// field's text can be stored; Y with one that cannot shows so and edits it
// again. Esc at the question leaves the screen unconfirmed.
ScreenEnd EditScreen(const InputScreen& screen, ScreenState& state) {
  const int fieldCount = static_cast<int>(screen.Fields.size());
  std::int16_t& currentField = state.Navigation.CurrentField;
  currentField = 1;
  for (bool confirmed = false; !confirmed;) {
    if (currentField <= 0) {
      currentField = 1;
    } else if (currentField <= fieldCount) {
      const InputField& f = screen.Fields[static_cast<std::size_t>(currentField - 1)];
      CountedString<25>& text = state.InputTexts[static_cast<std::size_t>(screen.FirstText + currentField - 1)];
      text.Assign(EditField(state.Navigation, PageDownBase, screen.FieldColumn, f.Row, f.Width, 14, 1, text.View()));
    } else {
      MoveTo(1, 23);
      PutText("Is Everything OK ? (y/n) ");
      const std::uint8_t answer = WaitKeyPress();
      if (answer == Key::Esc.Code) return ScreenEnd::Left;
      confirmed = answer == 'Y' || answer == 'y';
      currentField = 1;
      if (const std::optional<RefusedField> refused =
              confirmed ? FirstRefusedField(screen, state.InputTexts) : std::nullopt) {
        ShowTimedNotice(refused->Notice, NoticeEnd::OnKey);
        confirmed = false;
        currentField = refused->Field;
      }
    }
  }
  return ScreenEnd::Confirmed;
}

void FillCompany(CompanyRecord& company, const InputTextList& texts, const std::optional<StartingFigures>& starting) {
  company.CompanyName.Assign(texts[0].View());
  company.TickerSymbol.Assign(texts[1].View());
  // Screen One is confirmed only with a Data Date that has a stored form.
  company.DataDate.Assign(StoredDataDate(texts[2].View()).value_or(""));
  const auto figures = Figures(company);
  for (std::size_t i = 0; i < FigureCount; ++i) {
    const std::string_view text = texts[FirstFigureText + i].View();
    *figures[i] = starting && text == starting->Texts[i] ? starting->Values[i] : TextToReal(text);
  }
}

// The report of the company just typed. Once it is saved, it steps through
// the file's periods from the place the save gave it, which is the last only
// when its date is the newest.
void ReportTypedCompany(const CompanyRecord& company, const std::string& baseName, bool saved) {
  if (saved) {
    const Result<std::vector<CompanyRecord>> periods = ReadCompanyPeriods(".", baseName);
    const std::vector<CompanyRecord>& p = periods.Value;
    if (const auto at = std::find(p.rbegin(), p.rend(), company); periods.Ok() && at != p.rend())
      return ShowReport(p, static_cast<std::size_t>(p.rend() - at) - 1);
  }
  ShowReport(company);
}

// Screen One, then Screen Two once the first is confirmed: whether both were.
bool EditBothScreens(ScreenState& state) {
  DrawScreen(ScreenOne, state.InputTexts);
  if (EditScreen(ScreenOne, state) == ScreenEnd::Left) return false;
  ClearWindow();
  state.Navigation.EscapeSeen = false;
  DrawScreen(ScreenTwo, state.InputTexts);
  return EditScreen(ScreenTwo, state) == ScreenEnd::Confirmed;
}

}  // namespace

void EnterData(ScreenState& state) {
  const std::string baseName = PromptFileName("Noname", NameFor::Saving);
  const Result<std::vector<CompanyRecord>> stored = ReadCompanyPeriods(".", baseName);
  // Told over the prompt as Retrieve File tells it, for a damaged file is
  // not replaced by the save either: what is typed is then only reported.
  if (stored.Error.Kind == Failure::BadData) ShowFileProblem(stored.Error, NameFor::Reading);
  ClearWindow();
  OpenWindow(1, 1, 25, 80, MakeAttr(15, 0), MakeAttr(15, 0), 0, 0, 0, 0);

  const bool hasPeriod = stored.Ok() && !stored.Value.empty();
  const std::optional<StartingFigures> starting =
      StartFields(state.InputTexts, hasPeriod ? &stored.Value.back() : nullptr);
  // Left unconfirmed, Enter Data saves nothing and the company held stays.
  if (EditBothScreens(state)) {
    FillCompany(state.CurrentCompany, state.InputTexts, starting);
    // A failed save is told, and the typed company is still reported: nothing
    // typed is lost, and an earlier file of that name is left as it was.
    const Status saved = SaveCompanyFile(baseName, state.CurrentCompany);
    if (!saved.Ok()) ShowFileProblem(saved.Error, NameFor::Saving);
    if (!state.Navigation.EscapeSeen) ReportTypedCompany(state.CurrentCompany, baseName, saved.Ok());
  }

  CloseWindow();
  HideCursor();
  CloseWindow();
}
