#include "screens/retrieve_file.h"

#include <vector>

#include "record/company_file.h"
#include "screen/window_stack.h"
#include "screens/file_prompt.h"
#include "screens/report_screen.h"

void RetrieveFile() {
  const std::string baseName = PromptFileName("NONAME", NameFor::Reading);
  const Result<std::vector<CompanyRecord>> periods = ReadCompanyPeriods(".", baseName);
  switch (periods.Error.Kind) {
    case Failure::None:
      OpenWindow(1, 1, 25, 80, MakeAttr(15, 0), MakeAttr(15, 0), 0, 0, 0, 0);
      // The current period is the last; an empty file holds none, and the
      // company held before is shown.
      if (periods.Value.empty()) {
        ShowReport();
      } else {
        CurrentCompany = periods.Value.back();
        ShowReport(periods.Value, periods.Value.size() - 1);
      }
      HideCursor();
      CloseWindow();
      break;
    case Failure::BadData:
      ShowTimedNotice(" Bad Data File ");
      break;
    default:
      ShowTimedNotice(" File Not Found ");
      break;
  }
  CloseWindow();
  HideCursor();
}
