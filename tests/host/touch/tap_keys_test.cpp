#include "host/touch/tap_keys.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "dialogs/dialog_test_machine.h"
#include "dialogs/menu.h"
#include "pc/pc.h"
#include "pc/pc_test_support.h"
#include "practice/clavimar_main.h"
#include "practice/practice_range.h"
#include "practice/program_state.h"

namespace {

using pc::Keystroke;
namespace key = dialog_test::keys;

constexpr Keystroke Letter(char c, uint8_t scan) { return {static_cast<uint8_t>(c), scan}; }
constexpr Keystroke CtrlEnd{0, 117}, Backspace{8, 14}, Seven = Letter('7', 8), Three = Letter('3', 4), BigO = Letter('O', 24);

std::string Named(const std::vector<Keystroke>& keys) {
  std::string text;
  for (Keystroke k : keys) text += "(" + std::to_string(k.Character) + "," + std::to_string(k.ScanCode) + ")";
  return text;
}

// A tap at the middle of a text cell, 1-based as the screen's columns and rows are counted.
host::TapPoint CellPoint(int column, int row) {
  return {(column - 0.5) / pc::TextColumns, (row - 0.5) / pc::TextRows};
}

// Where a text stands on the text screen (its `occurrence`th time from the top), its first cell.
std::optional<host::TapPoint> TextPoint(const pc::Machine& machine, const std::string& text, int occurrence = 1) {
  const uint8_t* cells = machine.Video.VisiblePage();
  for (int row = 0; row < pc::TextRows; ++row) {
    std::string line;
    for (int column = 0; column < pc::TextColumns; ++column) line += static_cast<char>(cells[(row * 80 + column) * 2]);
    for (size_t at = line.find(text); at != std::string::npos; at = line.find(text, at + 1))
      if (--occurrence == 0) return CellPoint(static_cast<int>(at) + 1, row + 1);
  }
  return std::nullopt;
}

// The whole program on a fresh machine with its MIDI interface; the host gives each step at an
// idle poll, as a student's keys and taps come while the program waits, and ends the run when
// the steps are done.
class TapSession : public pc::MachineHost {
 public:
  explicit TapSession(std::vector<std::string> words = {}, bool interface = true)
      : Machine({.DriveFolder = Drive.Path, .ProgramWords = std::move(words), .Host = this, .MpuPresent = interface}) {}

  // Keys one after the other, as a student types them.
  void Type(std::vector<Keystroke> keys) {
    Steps.push_back([this, keys] { Typing.insert(Typing.end(), keys.begin(), keys.end()); });
  }
  // The keys a tap on `text` gives, typed as the page types them.
  void TapOn(std::string text, int occurrence = 1) {
    Steps.push_back([this, text, occurrence] {
      std::optional<host::TapPoint> point = TextPoint(Machine, text, occurrence);
      ASSERT_TRUE(point) << "no \"" << text << "\" on the screen";
      Give(*point);
    });
  }
  void TapAt(host::TapPoint point) {
    Steps.push_back([this, point] { Give(point); });
  }
  void Look(std::function<void()> look) { Steps.push_back(std::move(look)); }

  void Run() {
    try {
      Machine.Run(&WholeProgram);
    } catch (const pc::InputExhausted&) {
    }
    EXPECT_TRUE(Steps.empty()) << Steps.size() << " steps never came";
  }

  // A tap's keys go in one at a time, each when the program waits again: menus and forms take
  // only the key that ended their wait.
  void IdlePoll() override {
    if (!Typing.empty()) {
      Machine.Keyboard.Push(Typing.front());
      Typing.pop_front();
      return;
    }
    if (Steps.empty()) throw pc::InputExhausted{};
    auto step = std::move(Steps.front());
    Steps.pop_front();
    step();
  }

  pc_test::TempFolder Drive;
  pc::Machine Machine;
  std::vector<std::vector<Keystroke>> Given;  // what each tap gave, in order

 private:
  static void WholeProgram() {
    ResetProgramState();
    ClavimarMain();
  }
  void Give(host::TapPoint point) {
    Given.push_back(host::KeysForTap(Machine, point));
    Typing.insert(Typing.end(), Given.back().begin(), Given.back().end());
  }
  std::deque<std::function<void()>> Steps;
  std::deque<Keystroke> Typing;
};

// --- Taps on the program's own screens ---------------------------------------------------------

struct ScreenTapCase {
  const char* Name = "";
  std::vector<std::string> Words{};
  bool Interface = true;
  std::vector<std::vector<Keystroke>> Before{};  // keys typed, one idle poll each, to reach the screen
  std::string Text{};                            // the tap lands on this text...
  int Occurrence = 1;
  std::optional<host::TapPoint> At{};            // ...or here
  std::vector<Keystroke> Keys{};
};
void PrintTo(const ScreenTapCase& c, std::ostream* out) { *out << c.Name; }

class TapOnScreen : public testing::TestWithParam<ScreenTapCase> {};

TEST_P(TapOnScreen, GivenProgramScreenWhenTappedThenTheKeysItMeans) {
  const ScreenTapCase& c = GetParam();
  TapSession session(c.Words, c.Interface);
  for (const auto& keys : c.Before) session.Type(keys);
  if (c.At) session.TapAt(*c.At);
  else session.TapOn(c.Text, c.Occurrence);
  session.Run();
  ASSERT_EQ(session.Given.size(), 1u);
  EXPECT_EQ(Named(session.Given[0]), Named(c.Keys));
}

const Keystroke KeyC = Letter('C', 46);
const std::vector<Keystroke> ToForm = {BigO};
const std::vector<Keystroke> ToQuestion = {KeyC};

INSTANTIATE_TEST_SUITE_P(
    Screens, TapOnScreen,
    testing::Values(
        // The range menu: every line has its hot key.
        ScreenTapCase{.Name = "RangeMenuLineSevenGivesItsHotKey", .Text = "7. Notes on the Treble", .Keys = {Seven}},
        ScreenTapCase{.Name = "RangeMenuTextOfALineGivesItsHotKey", .Text = "Treble Clef and above", .Keys = {Seven}},
        ScreenTapCase{.Name = "RangeMenuOptionsLine", .Text = "Options menu", .Keys = {BigO}},
        ScreenTapCase{.Name = "RangeMenuHighlightedLineGivesItsHotKey", .Text = "C. C Position", .Keys = {KeyC}},
        ScreenTapCase{.Name = "RangeMenuTitleGivesNothing", .Text = "Orrin Tamsley"},
        ScreenTapCase{.Name = "BesideTheRangeMenuGivesNothing", .At = CellPoint(5, 10)},
        ScreenTapCase{.Name = "RangeMenuHelpLineEnter", .Text = "accepts", .Keys = {key::Enter}},
        ScreenTapCase{.Name = "RangeMenuHelpLineEsc", .Text = "<Esc> ends", .Keys = {key::Esc}},
        ScreenTapCase{.Name = "RangeMenuHelpLineWordsGiveNothing", .Text = "Choose the notes"},
        // The notice before notes below the staff, a message box.
        ScreenTapCase{.Name = "LowNotesNoticeContinues", .Before = {{Three}}, .Text = "electronic keyboard",
                      .Keys = {key::Space}},
        ScreenTapCase{.Name = "BesideLowNotesNoticeContinues", .Before = {{Three}}, .At = CellPoint(1, 1),
                      .Keys = {key::Space}},
        // The options form: field 1 is edited first; ten fields that wrap at both ends.
        ScreenTapCase{.Name = "FormThirdFieldMovesDownTwice", .Before = {ToForm}, .Text = "MIDI Channel",
                      .Keys = {key::Down, key::Down}},
        ScreenTapCase{.Name = "FormLastFieldMovesUpOnce", .Before = {ToForm}, .Text = "Note Velocity", .Occurrence = 2,
                      .Keys = {key::Up}},
        ScreenTapCase{.Name = "FormSixthFieldFromTheEighth", .Before = {ToForm, {key::Up, key::Up, key::Up}},
                      .Text = "Note Velocity", .Keys = {key::Up, key::Up}},
        ScreenTapCase{.Name = "FormFieldBeingEditedGivesNothing", .Before = {ToForm}, .Text = "Text Foreground"},
        ScreenTapCase{.Name = "FormHelpLineF1", .Before = {ToForm}, .Text = "<F1> help", .Keys = {key::F1}},
        ScreenTapCase{.Name = "FormHelpLineEscAbort", .Before = {ToForm}, .Text = "abort", .Keys = {key::Esc}},
        ScreenTapCase{.Name = "FormHelpLineEnterAccept", .Before = {ToForm}, .Text = "<Enter>", .Keys = {key::Enter}},
        ScreenTapCase{.Name = "OptionsPanelTextGivesNothing", .Before = {ToForm}, .Text = "Middle C is note"},
        ScreenTapCase{.Name = "EditHelpOverTheFormContinues", .Before = {ToForm, {key::F1}}, .Text = "aborts",
                      .Keys = {key::Space}},
        // The graphics screens: any key at a question is a wrong try; the report waits for one.
        ScreenTapCase{.Name = "QuestionScreenGivesNothing", .Before = {ToQuestion}, .At = host::TapPoint{0.5, 0.5}},
        ScreenTapCase{.Name = "QuestionScoreLinesGiveNothing", .Before = {ToQuestion}, .At = host::TapPoint{0.8, 0.04}},
        ScreenTapCase{.Name = "ReportContinues", .Before = {ToQuestion, {key::Esc}}, .At = host::TapPoint{0.5, 0.5},
                      .Keys = {key::Space}},
        // Start-up without the interface: the notice reads a line up to Enter.
        ScreenTapCase{.Name = "NoInterfaceNoticeWantsEnter", .Interface = false, .Text = "IRQ level",
                      .Keys = {key::Enter}},
        // The graphics chooser: a number typed over the proposal, Enter.
        ScreenTapCase{.Name = "ChooserDriverLine", .Words = {"MAN"}, .Before = {ToQuestion}, .Text = "3. EGA",
                      .Keys = {Three, key::Enter}},
        ScreenTapCase{.Name = "ChooserLineAfterTypingClearsWhatWasTyped", .Words = {"MAN"},
                      .Before = {ToQuestion, {Letter('1', 2), Letter('0', 11)}}, .Text = "3. EGA",
                      .Keys = {Backspace, Backspace, Three, key::Enter}},
        ScreenTapCase{.Name = "ChooserModeLine", .Words = {"MAN"}, .Before = {ToQuestion, {key::Enter}},
                      .Text = "1. 640 x 350", .Keys = {Letter('1', 2), key::Enter}},
        ScreenTapCase{.Name = "ChooserPromptGivesNothing", .Words = {"MAN"}, .Before = {ToQuestion},
                      .Text = "Type number"},
        ScreenTapCase{.Name = "ChooserAdapterLineGivesNothing", .Words = {"MAN"}, .Before = {ToQuestion},
                      .Text = "Your computer"}),
    [](const testing::TestParamInfo<ScreenTapCase>& info) { return std::string(info.param.Name); });

// --- What kind of screen the host sees ----------------------------------------------------------

struct KindCase {
  const char* Name = "";
  std::vector<std::string> Words{};
  bool Interface = true;
  std::vector<std::vector<Keystroke>> Before{};
  host::ScreenKind Kind = host::ScreenKind::Other;
};
void PrintTo(const KindCase& c, std::ostream* out) { *out << c.Name; }

class ScreenKindShown : public testing::TestWithParam<KindCase> {};

TEST_P(ScreenKindShown, GivenProgramScreenWhenLookedAtThenItsKind) {
  const KindCase& c = GetParam();
  TapSession session(c.Words, c.Interface);
  for (const auto& keys : c.Before) session.Type(keys);
  std::optional<host::ScreenKind> kind;
  session.Look([&] { kind = host::KindOfScreen(session.Machine); });
  session.Run();
  ASSERT_TRUE(kind);
  EXPECT_EQ(static_cast<int>(*kind), static_cast<int>(c.Kind));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenKindShown,
    testing::Values(KindCase{.Name = "RangeMenu", .Kind = host::ScreenKind::Menu},
                    KindCase{.Name = "OptionsForm", .Before = {ToForm}, .Kind = host::ScreenKind::Form},
                    KindCase{.Name = "EditHelp", .Before = {ToForm, {key::F1}}, .Kind = host::ScreenKind::Message},
                    KindCase{.Name = "LowNotesNotice", .Before = {{Three}}, .Kind = host::ScreenKind::Message},
                    KindCase{.Name = "Question", .Before = {ToQuestion}, .Kind = host::ScreenKind::Question},
                    KindCase{.Name = "Report", .Before = {ToQuestion, {key::Esc}}, .Kind = host::ScreenKind::Report},
                    KindCase{.Name = "NoInterfaceNotice", .Interface = false, .Kind = host::ScreenKind::Other},
                    KindCase{.Name = "Chooser", .Words = {"MAN"}, .Before = {ToQuestion}, .Kind = host::ScreenKind::Other}),
    [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.Name); });

// --- What the keys do -----------------------------------------------------------------------------

// A tap on a range line starts that range's practice: the range as chosen, the question on show.
TEST(TapOnScreen, GivenRangeMenuWhenLineSevenTappedThenItsPracticeStarts) {
  TapSession session;
  session.TapOn("7. Notes on the Treble");
  session.Look([&] {
    EXPECT_EQ(PracticeRange, TrebleClefAndAbove);
    EXPECT_TRUE(session.Machine.Graphics.OnShow());
  });
  session.Run();
}

// Taps alone through a whole practice's screens: the range, a quit from the keys' row (Esc), the
// report, and the program's end.
TEST(TapOnScreen, GivenPracticeWhenReportTappedThenProgramEnds) {
  TapSession session;
  session.TapOn("C. C Position");
  session.Type({key::Esc});
  session.TapAt({0.5, 0.9});
  session.Run();
  ASSERT_EQ(session.Given.size(), 2u);
  EXPECT_EQ(Named(session.Given[1]), Named({key::Space}));
  EXPECT_FALSE(session.Machine.Graphics.OnShow());
}

// Moving in the form by taps keeps what the keys typed: the field reached is the one edited next.
TEST(TapOnScreen, GivenFormWhenFieldTappedThenTypingGoesThere) {
  TapSession session;
  session.Type(ToForm);
  session.TapOn("MIDI Patch", 2);
  session.Type({CtrlEnd, Letter('7', 8), key::Enter});
  session.Look([] {});
  session.Run();
  EXPECT_EQ(pc_test::ReadHostFile(session.Drive.Path / "Clavimar.ini"),
            "15\r\n1\r\n10\r\n99\r\n54\r\n100\r\n10\r\n7\r\n55\r\n100\r\n");
}

// --- Menus of every kind, as the dialogs draw them ---------------------------------------------

// Hot keys by line ("C G Q": none on the second and fourth); two equal ones ("CCGG") choose the
// later line, so a tap on the earlier must move there.
struct MenuShape {
  const char* Name;
  std::string HotKeys;
};
void PrintTo(const MenuShape& c, std::ostream* out) { *out << c.Name; }

class TapOnMenu : public testing::TestWithParam<MenuShape> {};

DialogRecord FiveLines(const std::string& hotKeys, uint8_t selected) {
  DialogRecord dialog;
  dialog.Title = "Five lines";
  dialog.HelpLine = "<Enter> chooses, <Esc> leaves";
  const char* lines[] = {"First", "Second", "Third", "Fourth", "Fifth"};
  for (int i = 1; i <= 5; ++i) {
    dialog.Lines[i] = lines[i - 1];
    dialog.HotKeys[i] = hotKeys[static_cast<size_t>(i - 1)];
  }
  dialog.LineCount = 5;
  dialog.Selected = selected;
  dialog.BackColor = 1;
  dialog.ForeColor = 15;
  FitMenuWidth(dialog);
  CenterLeft(dialog);
  CenterTop(dialog);
  return dialog;
}

// From each highlighted line, a tap on each line chooses it, whatever its hot key.
TEST_P(TapOnMenu, GivenAnyHighlightedLineWhenALineIsTappedThenThatLineIsChosen) {
  for (uint8_t selected = 1; selected <= 5; ++selected)
    for (int tapped = 1; tapped <= 5; ++tapped) {
      dialog_test::DialogMachine testPc;
      DialogRecord dialog = FiveLines(GetParam().HotKeys, selected);
      const int row = dialog.Top + 1 + tapped;  // the title row and a blank one first
      testPc.Host.Steps.push_back([&] {
        for (Keystroke k : host::KeysForTap(testPc.Machine, CellPoint(dialog.Left + 3, row))) testPc.Type(k);
      });
      int16_t chosen = -1;
      try {
        chosen = RunMenu(dialog);
      } catch (const pc::InputExhausted&) {
      }
      EXPECT_EQ(chosen, tapped) << "highlighted " << int(selected);
    }
}

INSTANTIATE_TEST_SUITE_P(Menus, TapOnMenu,
                         testing::Values(MenuShape{"SomeWithoutHotKeys", "C G Q"}, MenuShape{"NoHotKeys", "     "},
                                         MenuShape{"EqualHotKeys", "CCGGQ"}, MenuShape{"SmallLetters", "cgq  "}),
                         [](const testing::TestParamInfo<MenuShape>& info) { return std::string(info.param.Name); });

}  // namespace
