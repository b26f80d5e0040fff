#include "screens/retrieve_file.h"

#include <vector>

#include "record/company_file.h"
#include "screen/window_stack.h"
#include "screens/file_prompt.h"
#include "screens/report_screen.h"

void RetrieveFile(ScreenState& state) {
  const std::string baseName = PromptFileName("NONAME", NameFor::Reading);
  const Result<std::vector<CompanyRecord>> periods = ReadCompanyPeriods(".", baseName);
  if (periods.Ok()) {
    OpenWindow(1, 1, 25, 80, MakeAttr(15, 0), MakeAttr(15, 0), 0, 0, 0, 0);
    // The current period is the last; an empty file holds none, and the
    // company held before is shown.
    if (periods.Value.empty()) {
      ShowReport(state.CurrentCompany);
    } else {
      state.CurrentCompany = periods.Value.back();
      ShowReport(periods.Value, periods.Value.size() - 1);
    }
    HideCursor();
    CloseWindow();
  } else {
    ShowFileProblem(periods.Error, NameFor::Reading);
  }
  CloseWindow();
  HideCursor();
}
