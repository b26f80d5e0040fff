/*
 * Asks for a file name, reads that company file and shows its report in its own window, or a timed
 * notice on failure; the last two calls run whatever the outcome.
 */
#include "company/retrieve_file.h"

#include "analysis/report.h"
#include "company/data_file.h"
#include "company/file_prompt.h"
#include "screen/window_stack.h"

void RetrieveFile() {
  const std::string baseName = PromptFileName("NONAME", NameFor::Reading);
  switch (ReadCompanyFile(baseName)) {
    case Failure::None:
      OpenWindow(1, 1, 25, 80, MakeAttr(15, 0), MakeAttr(15, 0), 0, 0, 0, 0);
      ShowReport();
      HideCursor();
      CloseWindow();
      break;
    case Failure::BadData: ShowTimedNotice(" Bad Data File "); break;
    default: ShowTimedNotice(" File Not Found "); break;
  }
  CloseWindow();
  HideCursor();
}
