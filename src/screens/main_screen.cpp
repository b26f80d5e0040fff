/*
 * Brings up the main screen, then alternates between the menu and the command picked from it until
 * quitting is asked for. One table drives both halves: the menu's texts are copied from it, and
 * the number the menu returns picks the command out of it, so the two cannot fall out of step. The
 * menu window opened last at start-up stays open beneath the commands, and the quit sequence
 * closes it.
 */
#include "screens/main_screen.h"

#include <array>
#include <iterator>

#include "record/number_text.h"
#include "screen/console.h"
#include "screen/window_stack.h"
#include "screens/compare_companies.h"
#include "screens/enter_data.h"
#include "screens/field_editor.h"
#include "screens/file_directory.h"
#include "screens/info_screens.h"
#include "screens/retrieve_file.h"

namespace {

// Indexed by the number DetectAdapter returns; at() in AdapterText throws for one outside 0 to 4.
constexpr std::array<const char*, 5> AdapterNames = {"MONO", "CGA", "EGA", "MCGA", "VGA"};

// The main menu's items in their order, and the command each starts; the
// item without one quits, as Esc does.
struct MainMenuItem {
  const char* Text;
  void (*Command)(ScreenState&);
};
// The texts are padded to 18 characters so that centring starts them in the same column, and their
// first letters differ because each serves as a hot letter.
constexpr MainMenuItem MainMenuItems[] = {
    {"Enter Data        ", EnterData},
    {"Retrieve File     ", RetrieveFile},
    {"File Directory    ", [](ScreenState&) { ShowFileDirectory(); }},
    {"Compare Companies ", CompareCompanies},
    {"Program Info      ", [](ScreenState&) { ShowProgramInfo(); }},
    {"Quit To DOS       ", nullptr},
};
constexpr int MainMenuItemCount = static_cast<int>(std::size(MainMenuItems));
static_assert(MainMenuItemCount <= std::tuple_size_v<decltype(MenuRecord::Items)>);

// The menu window goes first, so that the clearing is not confined to its interior.
void QuitSequence(ScreenState& state) {
  CloseWindow();
  ClearWindow();
  state.QuitRequested = true;
  ShowCursor();
}

}  // namespace

// The second remainder brings a negative year into range too: -1 becomes 99.
std::string DateText(const SystemDate& date) {
  // Always two digits, so that 2000 reads as 00 and not as 100.
  const int year = (date.Year % 100 + 100) % 100;
  return IntToText(date.Month) + "/" + IntToText(date.Day) + "/" + (year < 10 ? "0" : "") + IntToText(year);
}

std::string AdapterText(int adapter) { return std::string(AdapterNames.at(adapter)) + " Graphics Installed"; }

void SetUpMainMenu(ScreenState& state) {
  const bool mono = IsMonoEquipment();
  MenuRecord& menu = state.MainMenu;
  menu = MenuRecord{};
  for (int i = 0; i < MainMenuItemCount; ++i) menu.Items[static_cast<std::size_t>(i)] = MainMenuItems[i].Text;
  menu.EnableFlags = std::string(static_cast<std::size_t>(MainMenuItemCount), '1');
  menu.ItemCount = MainMenuItemCount;
  menu.LastChoice = 1;
  menu.CurrentChoice = 1;
  menu.HighlightAttr = MakeAttr(0, 7);
  menu.HotLetterAttr = MakeAttr(14, 1);
  menu.DisabledAttr = mono ? MakeAttr(0, 0) : MakeAttr(8, 1);
  menu.HighlightStyle = 1;
  menu.HotLetters = true;
  if (mono) SetExplodeDelay(3500);
}

void StartUp(ScreenState& state) {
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
  // Comes after the notice, so on a monochrome console the slower explosion applies to windows
  // opened from here on.
  SetUpMainMenu(state);
  // A flag left set by an earlier run would make MainLoop return at once.
  state.QuitRequested = false;
  const std::string date = DateText(GetSystemDate());
  WriteCentered(24, 2, 15, date, whiteOnBlue);
  WriteCentered(22, 55, 79, adapter, whiteOnBlue);
  // The items' rows and the frame's two.
  OpenWindow(9, 27, MainMenuItemCount + 2, 24, whiteOnBlue, whiteOnBlue, 1, 0, 0, 0);
}

void MainLoop(ScreenState& state) {
  while (!state.QuitRequested) {
    RunMenu(state.MainMenu);
    const int choice = state.MainMenu.CurrentChoice;
    // Choices count from 1, so choice 2 runs entry 1, RetrieveFile. Choice 0, from Esc or from a
    // menu that found nothing selectable, fails the range test and quits.
    if (choice >= 1 && choice <= MainMenuItemCount && MainMenuItems[choice - 1].Command != nullptr) {
      MainMenuItems[choice - 1].Command(state);
    } else {
      QuitSequence(state);
    }
  }
}

int RunKestrova(ScreenState& state) {
  StartUp(state);
  MainLoop(state);
  return 0;
}
