#include "screens/compare_companies.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "analysis/report_columns.h"
#include "analysis/report_table.h"
#include "analysis/screening.h"
#include "platform/cp437.h"
#include "platform/text.h"
#include "record/data_file_list.h"
#include "record/data_file_reader.h"
#include "screen/console.h"
#include "screen/window_stack.h"
#include "screens/field_editor.h"
#include "screens/file_prompt.h"
#include "screens/fitted_number.h"
#include "screens/report_screen.h"

namespace {

const Attr Text = 0x0F, Title = 0x0E;  // white and yellow on black, as the report
constexpr char HorizontalLine = '\xC4';
constexpr std::uint8_t Ascending = 30, Descending = 31;  // the triangles up and down
constexpr int Cells = 78;                                // the window's interior
constexpr int TitlesRow = 2, FirstRow = 3;               // screen rows
constexpr std::size_t PageRows = 22;
constexpr int FileCells = 11;      // a base of eight, ".kv"
constexpr int FigureCells = 6;     // 123.45, -12.34, n/m
constexpr int NameCut = 1;         // the last cell of a cut name holds '~'
constexpr int TypeAheadMs = 1000;  // typed letters are forgotten after this long without a key
constexpr int NoticeMs = 3500;

// The filter's prompt, in the file prompt's colours and wide enough for a
// filter that the title row still shows whole.
constexpr int PromptRow = 11, PromptCol = 10, PromptWidth = 61;
constexpr int FilterCells = 55;
constexpr std::string_view ListTitle = " Compare Companies ";

struct Column {
  ReportColumn Is;
  int X;  // the first screen column
  int Width;
  bool Figure;
};

// Each column and a blank after it, which a figure's sort mark takes; the
// company's name has what the others leave.
std::vector<Column> LayOutColumns() {
  std::vector<Column> columns;
  int fixed = 0;
  for (const std::string& key : DefaultTableColumns) {
    const ReportColumn is = *ReportColumnNamed(key);
    const bool figure = is.Figure.has_value();
    const int width = figure                                       ? std::max(FigureCells, int(is.Short().size()))
                      : is.Text->Is == ReportText::Bytes::FileName ? FileCells
                                                                   : 0;
    columns.push_back({is, 0, width, figure});
    fixed += width + 1;
  }
  int x = 2;
  for (Column& column : columns) {
    if (column.Width == 0) column.Width = Cells - fixed;
    column.X = x;
    x += column.Width + 1;
  }
  return columns;
}

std::string CutName(std::string_view name, int width) {
  if (static_cast<int>(name.size()) <= width) return std::string(name);
  return std::string(name.substr(0, static_cast<std::size_t>(width - NameCut))) + '~';
}

// The text of a cell in the screen's code page. A figure is the table's
// cell, "-" and "n/m" as it decides them, but a number in the column's few
// cells rather than always with two decimals.
std::string CellText(const Column& column, const ReportedCompany& company, bool read) {
  if (column.Figure) {
    if (!read) return "";
    const std::string cell = column.Is.Cell(company);
    const std::optional<double> value = column.Is.Value(company);
    return cell == NotMeaningful || !value ? cell : FittedNumber(*value, 0, column.Width);
  }
  const ReportText& text = *column.Is.Text;
  if (text.Is == ReportText::Bytes::FileName) return CutName(Utf8ToCp437Lossy(company.File), column.Width);
  if (!read) return column.Is.Key() == "name" ? "bad file" : "";
  return CutName(text.Stored(company.File, company.Record), column.Width);
}

int BarWidth(const std::vector<Column>& columns) {
  int cells = 0;
  for (const Column& column : columns)
    if (!column.Figure) cells = std::max(cells, column.X + column.Width - 2);
  return cells;
}

// Text in its column: a figure's right-aligned, a text's from the left. A
// figure too large for its cells even in exponent form (-1E+114) takes the
// blank before them, which no other text uses, rather than show as another
// number.
void Place(std::string& line, const Column& column, std::string_view text) {
  const int length = static_cast<int>(text.size());
  const int at = column.X - 2 + (column.Figure ? column.Width - length : 0);
  line.replace(static_cast<std::size_t>(at), text.size(), text);
}

struct List {
  std::vector<Column> Columns = LayOutColumns();
  // In the order of the sort column, each with its latest period and the one
  // before; a file that could not be read with an empty record, its name in
  // Unread.
  std::vector<ReportedCompany> All;
  std::unordered_set<std::string> Unread;
  std::optional<CompanyFilter> Filter;
  std::vector<std::size_t> Shown;  // those of All the filter passes
  std::size_t Current = 0;         // in Shown
  std::size_t Top = 0;             // the first of Shown on the screen
  std::string Typed;               // the letters typed so far to find a name
  // The bar covers what names the company, its file and its name: a bar as
  // wide as the menu's costs the terminal as few bytes when it moves.
  int BarCells = BarWidth(Columns);
};

// Every data file in File Directory's order, each with its latest period and
// the one before, which the figures comparing two periods need. A file that
// cannot be read is listed without them, and a directory that cannot be
// listed lists nothing, as File Directory shows it.
void ReadCompanies(List& list) {
  Result<std::vector<std::string>> names = DataFileNames(".");
  if (!names.Ok()) return;
  DataFileReader reader;
  list.All.reserve(names.Value.size());
  for (std::string& name : names.Value) {
    Result<DataFileRead> read = reader.Read(".", name, PeriodsRead::CurrentAndBefore);
    std::vector<CompanyRecord>& periods = read.Value.Periods;
    ReportedCompany company{std::move(name), {}};
    if (!read.Ok() || periods.empty()) {
      list.Unread.insert(company.File);
    } else {
      company.Record = periods.back();
      if (periods.size() > 1) company.Before = periods[periods.size() - 2];
    }
    list.All.push_back(std::move(company));
  }
}

// In --sort's order. By the file's name every file has its name to go by;
// by anything else a file that could not be read follows the companies, as
// having nothing to compare, the files among themselves by name.
void SortListed(List& list, const ReportColumn& column, bool descending) {
  const std::string_view key = column.Key();
  if (list.Unread.empty() || (column.Text != nullptr && column.Text->Is == ReportText::Bytes::FileName)) {
    SortReported(list.All, key, descending);
    return;
  }
  std::vector<ReportedCompany> read, unread;
  read.reserve(list.All.size() - list.Unread.size());
  unread.reserve(list.Unread.size());
  for (ReportedCompany& c : list.All) (list.Unread.contains(c.File) ? unread : read).push_back(std::move(c));
  // Every company is in the two lists now; the list they came in goes before
  // the sort makes its own copy of them.
  std::vector<ReportedCompany>().swap(list.All);
  SortReported(read, key, descending);
  SortReported(unread, "file", false);
  list.All = std::move(read);
  list.All.insert(list.All.end(), std::make_move_iterator(unread.begin()), std::make_move_iterator(unread.end()));
}

void KeepVisible(List& list) {
  const std::size_t count = list.Shown.size();
  list.Top = std::min(list.Top, count > PageRows ? count - PageRows : 0);
  if (list.Current < list.Top) list.Top = list.Current;
  if (list.Current >= list.Top + PageRows) list.Top = list.Current - PageRows + 1;
}

// Sorted and filtered anew, with the bar on the company it was on, or on the
// first one when that one no longer passes.
void Arrange(List& list, const CompareView& view) {
  const std::optional<std::string> current =
      list.Current < list.Shown.size() ? std::optional(list.All[list.Shown[list.Current]].File) : std::nullopt;
  SortListed(list, list.Columns[view.SortColumn].Is, view.Descending);
  list.Shown.clear();
  list.Current = 0;
  for (std::size_t i = 0; i < list.All.size(); ++i) {
    const ReportedCompany& company = list.All[i];
    if (list.Filter && (list.Unread.contains(company.File) || !list.Filter->Passes(company))) continue;
    if (current && company.File == *current) list.Current = list.Shown.size();
    list.Shown.push_back(i);
  }
  KeepVisible(list);
}

// A frame row's line drawn again under its words, which may be shorter than the last.
void FrameRow(int row, int position, std::string_view words, Attr attr) {
  const WindowRecord& window = TopWindow();
  FillArea(row, window.Col + 1, 1, window.Width - 2, HorizontalLine, window.FrameAttr);
  WriteWindowTitle(position, attr, words);
}

void DrawList(const List& list, const CompareView& view, Attr bar) {
  if (view.Filter.empty())
    FrameRow(1, 2, ListTitle, Title);
  else
    FrameRow(1, 1, " Compare Companies: " + view.Filter + " ", Title);

  std::string titles(Cells, ' ');
  for (std::size_t c = 0; c < list.Columns.size(); ++c) {
    const Column& column = list.Columns[c];
    const std::string_view title = column.Is.Short();
    Place(titles, column, title);
    if (c == view.SortColumn) {
      const std::size_t mark =
          static_cast<std::size_t>(column.X - 2 + (column.Figure ? column.Width : int(title.size())));
      titles[mark] = static_cast<char>(view.Descending ? Descending : Ascending);
    }
  }
  WriteAt(TitlesRow, 2, titles, Title);

  for (std::size_t r = 0; r < PageRows; ++r) {
    std::string line(Cells, ' ');
    const std::size_t at = list.Top + r;
    if (at < list.Shown.size()) {
      const ReportedCompany& company = list.All[list.Shown[at]];
      const bool read = !list.Unread.contains(company.File);
      for (const Column& column : list.Columns) Place(line, column, CellText(column, company, read));
    } else if (at == 0) {
      const std::string_view none =
          list.All.empty() ? "No data file in this directory" : "No company passes the filter";
      line.replace(0, none.size(), none);
    }
    const int row = FirstRow + static_cast<int>(r);
    WriteAt(row, 2, line, Text);
    if (at == list.Current && at < list.Shown.size()) SetAreaAttr(row, 2, 1, list.BarCells, bar);
  }

  const WindowRecord& window = TopWindow();
  const std::string which = list.Shown.empty() ? " No company "
                                               : " Company " + std::to_string(list.Current + 1) + " of " +
                                                     std::to_string(list.Shown.size()) + " ";
  FrameRow(window.Row + window.Height - 1, 4, which, window.FrameAttr);
  WriteWindowTitle(6, window.FrameAttr, " Enter: report   /: filter   Esc: menu ");
}

// The report of the company on its own window over the list, every period
// read afresh; a file that cannot be read now gets its notice instead.
void OpenReport(ScreenState& state, const ReportedCompany& company) {
  DataFileReader reader;
  Result<DataFileRead> read = reader.Read(".", company.File, PeriodsRead::All);
  // An empty file holds no company to show.
  if (read.Ok() && read.Value.Periods.empty()) read.Error = {Failure::BadData};
  if (!read.Ok()) {
    ShowFileProblem(read.Error, NameFor::Reading);
    return;
  }
  const std::vector<CompanyRecord>& periods = read.Value.Periods;
  state.CurrentCompany = periods.back();
  OpenWindow(1, 1, 25, 80, MakeAttr(15, 0), MakeAttr(15, 0), 0, 0, 0, 0);
  ShowReport(periods, periods.size() - 1);
  HideCursor();
  CloseWindow();
}

// The filter as typed, in the screen's code page: a character a cell, so
// that a fault's column is the cell it stands in.
ParsedFilter ParseTyped(std::string_view typed) { return ParseFilter(Cp437TextToUtf8(typed)); }

// Why the filter was refused, in the prompt's place, until a key or a while:
// the command line's words without its option's name and its pointer to
// --help, which the screen has no use for.
void ShowFilterFault(const FilterFault& fault) {
  OpenWindow(PromptRow, PromptCol, 3, PromptWidth, MakeAttr(15, 4), MakeAttr(14, 4), 2, MakeAttr(0, 7), 6, 1);
  HideCursor();
  std::string reason = " ";
  if (fault.Column > 0) reason += "column " + std::to_string(fault.Column) + ": ";
  reason += fault.What;
  if (!fault.Nearest.empty()) reason += " (nearest: " + fault.Nearest + ")";
  reason = Utf8ToCp437Lossy(reason + " ");
  reason.resize(std::min(reason.size(), static_cast<std::size_t>(PromptWidth - 2)));
  WriteInWindow(1, 1, reason);
  if (KeyWithinMs(NoticeMs)) WaitKeyPress();
  CloseWindow();
}

// Enter applies the filter typed, or removes it when nothing is; Esc leaves
// it as it was. A filter that is wrong is shown why, and edited again.
void PromptFilter(List& list, CompareView& view) {
  const Attr whiteOnRed = MakeAttr(15, 4);
  OpenWindow(PromptRow, PromptCol, 3, PromptWidth, whiteOnRed, whiteOnRed, 2, MakeAttr(0, 7), 6, 1);
  WriteWindowTitle(1, whiteOnRed, "Enter Filter");
  std::string text = view.Filter;
  for (;;) {
    ShowCursor();
    FieldNavigation navigation;
    text = EditField(navigation, 1, 3, 1, FilterCells, 0, 15, text);
    if (navigation.EscapeSeen) break;
    const std::string_view wanted = Trimmed(text);
    if (wanted.empty()) {
      list.Filter.reset();
      view.Filter.clear();
      break;
    }
    ParsedFilter parsed = ParseTyped(text);
    if (parsed.Ok()) {
      list.Filter = std::move(parsed.Filter);
      view.Filter = wanted;
      break;
    }
    ShowFilterFault(parsed.Fault);
  }
  CloseWindow();
  HideCursor();
}

bool IsTypeAhead(std::uint8_t code) {
  return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

// The bar to the first company, in the order shown, whose file name begins
// with what was typed, letter case ignored; nowhere else when none does.
void FindTyped(List& list) {
  for (std::size_t i = 0; i < list.Shown.size(); ++i) {
    const std::string_view file = list.All[list.Shown[i]].File;
    if (file.size() >= list.Typed.size() && EqualIgnoringCase(file.substr(0, list.Typed.size()), list.Typed)) {
      list.Current = i;
      KeepVisible(list);
      return;
    }
  }
}

// Up, Down, PgUp, PgDn, Home and End; false for any other key.
bool MoveBar(List& list, KeyPress key) {
  const std::size_t count = list.Shown.size();
  if (count == 0) return false;
  const std::size_t last = count - 1;
  if (key == Key::Up) {
    if (list.Current > 0) --list.Current;
  } else if (key == Key::Down) {
    list.Current = std::min(last, list.Current + 1);
  } else if (key == Key::PgUp) {
    list.Current = list.Current > PageRows ? list.Current - PageRows : 0;
    list.Top = list.Top > PageRows ? list.Top - PageRows : 0;
  } else if (key == Key::PgDn) {
    list.Current = std::min(last, list.Current + PageRows);
    list.Top += PageRows;
  } else if (key == Key::Home) {
    list.Current = 0;
  } else if (key == Key::End) {
    list.Current = last;
  } else {
    return false;
  }
  KeepVisible(list);
  return true;
}

}  // namespace

void CompareCompanies(ScreenState& state) {
  CompareView& view = state.Compare;
  List list;
  ReadCompanies(list);
  if (view.SortColumn >= list.Columns.size()) view.SortColumn = 0;
  if (!view.Filter.empty()) {
    ParsedFilter parsed = ParseTyped(view.Filter);
    if (parsed.Ok())
      list.Filter = std::move(parsed.Filter);
    else
      view.Filter.clear();
  }
  Arrange(list, view);

  HideCursor();
  OpenWindow(1, 1, 25, 80, Text, Text, 1, 0, 0, 0);
  const Attr bar = static_cast<Attr>(state.MainMenu.HighlightAttr);
  for (;;) {
    DrawList(list, view, bar);
    if (!list.Typed.empty() && !KeyWithinMs(TypeAheadMs)) list.Typed.clear();
    const KeyPress key = ReadKeyPress();
    if (key == Key::Esc || key == Key::F7) break;
    if (MoveBar(list, key)) continue;
    const std::size_t columns = list.Columns.size();
    if ((key == Key::Left && view.SortColumn > 0) || (key == Key::Right && view.SortColumn + 1 < columns)) {
      view.SortColumn = key == Key::Left ? view.SortColumn - 1 : view.SortColumn + 1;
      view.Descending = false;
      Arrange(list, view);
    } else if (key.Code == ' ') {
      view.Descending = !view.Descending;
      Arrange(list, view);
    } else if (key.Code == '/') {
      PromptFilter(list, view);
      Arrange(list, view);
    } else if (key == Key::Enter) {
      if (list.Current < list.Shown.size()) OpenReport(state, list.All[list.Shown[list.Current]]);
    } else if (IsTypeAhead(key.Code)) {
      list.Typed += static_cast<char>(key.Code);
      FindTyped(list);
    }
  }
  CloseWindow();
  HideCursor();
}
