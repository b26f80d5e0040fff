#include "screens/main_screen.h"

#include <array>

#include "record/number_text.h"
#include "screen/console.h"
#include "screen/window_stack.h"
#include "screens/enter_data.h"
#include "screens/file_directory.h"
#include "screens/info_screens.h"
#include "screens/retrieve_file.h"

MenuRecord MainMenu;
bool QuitRequested = false;

namespace {

constexpr std::array<const char*, 5> AdapterNames = {"MONO", "CGA", "EGA", "MCGA", "VGA"};

constexpr std::array<const char*, 5> MainMenuItems = {"Enter Data        ", "Retrieve File     ", "File Directory    ",
                                                      "Program Info      ", "Quit To DOS       "};

void (*const Commands[])() = {EnterData, RetrieveFile, ShowFileDirectory, ShowProgramInfo};

void QuitSequence() {
  CloseWindow();
  ClearWindow();
  QuitRequested = true;
  ShowCursor();
}

}  // namespace

std::string DateText(const SystemDate& date) {
  // Always two digits, so that 2000 reads as 00 and not as 100.
  const int year = (date.Year % 100 + 100) % 100;
  return IntToText(date.Month) + "/" + IntToText(date.Day) + "/" + (year < 10 ? "0" : "") + IntToText(year);
}

std::string AdapterText(int adapter) { return std::string(AdapterNames.at(adapter)) + " Graphics Installed"; }

void SetUpMainMenu() {
  const bool mono = StartupVideoMode() == 7;
  MainMenu = MenuRecord{};
  for (std::size_t i = 0; i < MainMenuItems.size(); ++i) MainMenu.Items[i] = MainMenuItems[i];
  MainMenu.EnableFlags = "11111";
  MainMenu.ItemCount = 5;
  MainMenu.LastChoice = 1;
  MainMenu.CurrentChoice = 1;
  MainMenu.HighlightAttr = MakeAttr(0, 7);
  MainMenu.HotLetterAttr = MakeAttr(14, 1);
  MainMenu.DisabledAttr = mono ? MakeAttr(0, 0) : MakeAttr(8, 1);
  MainMenu.HighlightStyle = 1;
  MainMenu.HotLetters = true;
  if (mono) SetExplodeDelay(3500);
}

void StartUp() {
  const Attr whiteOnBlue = MakeAttr(15, 1);
  InitWindows();
  HideCursor();
  ClearWindow();
  ShowStartupNotice();
  FillArea(1, 1, 25, 80, ' ', MakeAttr(0, 0));
  DrawBox(1, 20, 5, 35, whiteOnBlue, whiteOnBlue, 1, 0, 0, 0);
  WriteCentered(2, 20, 55, "Kestrova " KESTROVA_VERSION, whiteOnBlue);
  WriteCentered(3, 20, 55, "Main Menu ", whiteOnBlue);
  WriteCentered(4, 20, 55, "Fundamental Analysis of Stocks", whiteOnBlue);
  DrawBox(21, 1, 5, 79, whiteOnBlue, whiteOnBlue, 1, 0, 0, 0);
  const std::string adapter = AdapterText(DetectAdapter());
  SetUpMainMenu();
  QuitRequested = false;
  const std::string date = DateText(GetSystemDate());
  WriteCentered(24, 2, 15, date, whiteOnBlue);
  WriteCentered(22, 55, 79, adapter, whiteOnBlue);
  OpenWindow(9, 27, 7, 24, whiteOnBlue, whiteOnBlue, 1, 0, 0, 0);
}

void MainLoop() {
  while (!QuitRequested) {
    RunMenu(MainMenu);
    const int choice = MainMenu.CurrentChoice;
    if (choice >= 1 && choice <= 4) {
      Commands[choice - 1]();
    } else {
      QuitSequence();
    }
  }
}

int RunKestrova() {
  StartUp();
  MainLoop();
  return 0;
}
