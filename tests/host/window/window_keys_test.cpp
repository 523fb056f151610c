#include "host/window/window_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pc/pc_test_support.h"

namespace {

using host::WindowKeyboard;
using pc::Keystroke;
using pc_test::PrintTo;

// Keystrokes as character/scan code pairs, so that a failure shows them.
std::string Pairs(const std::vector<Keystroke>& keys) {
  std::string text;
  for (Keystroke key : keys) text += std::to_string(key.Character) + "/" + std::to_string(key.ScanCode) + " ";
  return keys.empty() ? "none" : text;
}
std::string Pairs(std::optional<Keystroke> key) { return key ? Pairs(std::vector{*key}) : "none"; }

constexpr uint16_t Shift = KMOD_LSHIFT, Ctrl = KMOD_LCTRL, Alt = KMOD_LALT, AltGr = KMOD_RALT, Num = KMOD_NUM;

SDL_Keysym Key(SDL_Keycode sym, uint16_t mod = KMOD_NONE, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
  SDL_Keysym key{};
  key.sym = sym;
  key.mod = mod;
  key.scancode = scancode;
  return key;
}

struct KeyDownCase {
  const char* Name;
  SDL_Keysym Key;
  std::optional<Keystroke> Expected;  // none: no keystroke from the key-down itself
};

class WindowKeyDown : public testing::TestWithParam<KeyDownCase> {};

TEST_P(WindowKeyDown, GivenAKeyWithItsModifiersWhenPressedThenThePcPairIsTheBiosOne) {
  WindowKeyboard keyboard;
  EXPECT_EQ(Pairs(keyboard.KeyDown(GetParam().Key)), Pairs(GetParam().Expected));
}

const KeyDownCase KeyDownCases[] = {
    {"F1", Key(SDLK_F1), Keystroke{0, 59}},
    {"F10", Key(SDLK_F10), Keystroke{0, 68}},
    {"ShiftF1", Key(SDLK_F1, Shift), Keystroke{0, 84}},
    {"CtrlF10", Key(SDLK_F10, Ctrl), Keystroke{0, 103}},
    {"AltF3", Key(SDLK_F3, Alt), Keystroke{0, 106}},
    {"CtrlShiftF2TakesCtrl", Key(SDLK_F2, Ctrl | Shift), Keystroke{0, 95}},
    {"Enter", Key(SDLK_RETURN), Keystroke{13, 28}},
    {"KeypadEnter", Key(SDLK_KP_ENTER), Keystroke{13, 28}},
    {"CtrlEnter", Key(SDLK_RETURN, Ctrl), Keystroke{10, 28}},
    {"ShiftEnterIsEnter", Key(SDLK_RETURN, Shift), Keystroke{13, 28}},
    {"Esc", Key(SDLK_ESCAPE), Keystroke{27, 1}},
    {"Backspace", Key(SDLK_BACKSPACE), Keystroke{8, 14}},
    {"CtrlBackspace", Key(SDLK_BACKSPACE, Ctrl), Keystroke{127, 14}},
    {"Tab", Key(SDLK_TAB), Keystroke{9, 15}},
    {"ShiftTab", Key(SDLK_TAB, Shift), Keystroke{0, 15}},
    {"Up", Key(SDLK_UP), Keystroke{0, 72}},
    {"Down", Key(SDLK_DOWN), Keystroke{0, 80}},
    {"Left", Key(SDLK_LEFT), Keystroke{0, 75}},
    {"Right", Key(SDLK_RIGHT), Keystroke{0, 77}},
    {"Home", Key(SDLK_HOME), Keystroke{0, 71}},
    {"End", Key(SDLK_END), Keystroke{0, 79}},
    {"PgUp", Key(SDLK_PAGEUP), Keystroke{0, 73}},
    {"PgDn", Key(SDLK_PAGEDOWN), Keystroke{0, 81}},
    {"Ins", Key(SDLK_INSERT), Keystroke{0, 82}},
    {"Del", Key(SDLK_DELETE), Keystroke{0, 83}},
    {"ShiftUpIsUp", Key(SDLK_UP, Shift), Keystroke{0, 72}},
    {"CtrlHome", Key(SDLK_HOME, Ctrl), Keystroke{0, 119}},
    {"CtrlEnd", Key(SDLK_END, Ctrl), Keystroke{0, 117}},
    {"CtrlPgUp", Key(SDLK_PAGEUP, Ctrl), Keystroke{0, 132}},
    {"CtrlPgDn", Key(SDLK_PAGEDOWN, Ctrl), Keystroke{0, 118}},
    {"CtrlLeft", Key(SDLK_LEFT, Ctrl), Keystroke{0, 115}},
    {"CtrlRight", Key(SDLK_RIGHT, Ctrl), Keystroke{0, 116}},
    {"CtrlUpHasNoCode", Key(SDLK_UP, Ctrl), std::nullopt},
    {"CtrlA", Key(SDLK_a, Ctrl), Keystroke{1, 30}},
    {"CtrlShiftA", Key(SDLK_a, Ctrl | Shift), Keystroke{1, 30}},
    {"CtrlZ", Key(SDLK_z, Ctrl), Keystroke{26, 44}},
    {"CtrlC", Key(SDLK_c, Ctrl), Keystroke{3, 46}},
    {"Ctrl2", Key(SDLK_2, Ctrl), Keystroke{0, 3}},
    {"Ctrl6", Key(SDLK_6, Ctrl), Keystroke{30, 7}},
    {"CtrlLeftBracket", Key(SDLK_LEFTBRACKET, Ctrl), Keystroke{27, 26}},
    {"Ctrl1HasNoCode", Key(SDLK_1, Ctrl), std::nullopt},
    {"AltQ", Key(SDLK_q, Alt), Keystroke{0, 16}},
    {"AltShiftQ", Key(SDLK_q, Alt | Shift), Keystroke{0, 16}},
    {"CtrlAltQTakesAlt", Key(SDLK_q, Alt | Ctrl), Keystroke{0, 16}},
    {"Alt1", Key(SDLK_1, Alt), Keystroke{0, 120}},
    {"Alt0", Key(SDLK_0, Alt), Keystroke{0, 129}},
    {"AltMinus", Key(SDLK_MINUS, Alt), Keystroke{0, 130}},
    {"AltEquals", Key(SDLK_EQUALS, Alt), Keystroke{0, 131}},
    {"CtrlOnALayoutWithoutLatinKeysGoesByPosition", Key(0x444, Ctrl, SDL_SCANCODE_A), Keystroke{1, 30}},
    {"PlainLetterComesAsText", Key(SDLK_a), std::nullopt},
    {"AltGrLeavesTheLayoutItsCharacter", Key(SDLK_q, AltGr), std::nullopt},
    {"KeypadEightWithoutNumLockIsUp", Key(SDLK_KP_8), Keystroke{0, 72}},
    {"KeypadOneWithoutNumLockIsEnd", Key(SDLK_KP_1), Keystroke{0, 79}},
    {"KeypadPointWithoutNumLockIsDel", Key(SDLK_KP_PERIOD), Keystroke{0, 83}},
    {"CtrlKeypadNineWithoutNumLockIsCtrlPgUp", Key(SDLK_KP_9, Ctrl), Keystroke{0, 132}},
    {"KeypadEightWithNumLockComesAsText", Key(SDLK_KP_8, Num), std::nullopt},
    {"ShiftKeypadEightWithoutNumLockComesAsText", Key(SDLK_KP_8, Shift), std::nullopt},
    {"ShiftKeypadEightWithNumLockIsUp", Key(SDLK_KP_8, Shift | Num), Keystroke{0, 72}},
    {"KeypadStarIsThePrtScKey", Key(SDLK_KP_MULTIPLY), Keystroke{'*', 55}},
    {"CtrlPrintScreen", Key(SDLK_PRINTSCREEN, Ctrl), Keystroke{0, 114}},
    {"PrintScreenAloneGivesNoKey", Key(SDLK_PRINTSCREEN), std::nullopt},
    {"ShiftAloneGivesNoKey", Key(SDLK_LSHIFT, Shift), std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Keys, WindowKeyDown, testing::ValuesIn(KeyDownCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A run of window events, as SDL delivers them, and the keystrokes they leave in the buffer.
struct Event {
  enum Type { Down, Up, Text, FocusLost } Kind;
  SDL_Keysym Key{};
  const char* Typed = "";
};
Event Press(SDL_Keycode sym, uint16_t mod = KMOD_NONE) { return {Event::Down, Key(sym, mod)}; }
Event Release(SDL_Keycode sym) { return {Event::Up, Key(sym)}; }
Event Typed(const char* text) { return {Event::Text, {}, text}; }

std::vector<Keystroke> Feed(const std::vector<Event>& events) {
  WindowKeyboard keyboard;
  std::vector<Keystroke> keys;
  for (const Event& event : events) {
    std::optional<Keystroke> key;
    switch (event.Kind) {
      case Event::Down: key = keyboard.KeyDown(event.Key); break;
      case Event::Up: key = keyboard.KeyUp(event.Key); break;
      case Event::FocusLost: keyboard.Reset(); break;
      case Event::Text:
        for (Keystroke typed : keyboard.Text(event.Typed)) keys.push_back(typed);
        break;
    }
    if (key) keys.push_back(*key);
  }
  return keys;
}

struct SequenceCase {
  const char* Name;
  std::vector<Event> Events;
  std::vector<Keystroke> Expected;
};

class WindowKeySequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(WindowKeySequence, GivenWindowEventsWhenFedInOrderThenTheBufferHoldsTheseKeystrokes) {
  EXPECT_EQ(Pairs(Feed(GetParam().Events)), Pairs(GetParam().Expected));
}

const SequenceCase SequenceCases[] = {
    {"LetterWithItsTextIsOneKey", {Press(SDLK_a), Typed("a")}, {{'a', 30}}},
    {"ShiftedLetterTakesTheTextsCase", {Press(SDLK_a, Shift), Typed("A")}, {{'A', 30}}},
    {"ShiftedDigitIsItsSymbol", {Press(SDLK_2, Shift), Typed("@")}, {{'@', 3}}},
    {"AltLetterSwallowsItsText", {Press(SDLK_q, Alt), Typed("q")}, {{0, 16}}},
    {"CtrlLetterWithNoCodeSwallowsItsText", {Press(SDLK_1, Ctrl), Typed("1")}, {}},
    {"KeyWithoutTextDoesNotSwallowTheNextKeysText",
     {Press(SDLK_RETURN), Press(SDLK_b), Typed("b")},
     {{13, 28}, {'b', 48}}},
    {"KeypadDigitWithNumLockIsItsText", {Press(SDLK_KP_7, Num), Typed("7")}, {{'7', 8}}},
    {"AccentedLetterIsItsPcCodeWithScanCodeZero", {Typed("é")}, {{0x82, 0}}},
    {"PoundSignIsItsPcCode", {Typed("£")}, {{0x9C, 0}}},
    {"CharacterThePcLacksIsDropped", {Typed("€")}, {}},
    {"ComposedTextGivesOneKeyEach", {Typed("aé")}, {{'a', 30}, {0x82, 0}}},
    {"AltKeypadDigitsGiveTheirCharacterOnRelease",
     {Press(SDLK_LALT, Alt), Press(SDLK_KP_6, Alt), Press(SDLK_KP_5, Alt), Release(SDLK_LALT)},
     {{65, 0}}},
    {"AltKeypadWorksWithNumLockAndSwallowsTheDigitsText",
     {Press(SDLK_KP_1, Alt | Num), Typed("1"), Press(SDLK_KP_3, Alt | Num), Typed("3"), Press(SDLK_KP_0, Alt | Num),
      Typed("0"), Release(SDLK_LALT)},
     {{130, 0}}},
    {"AltKeypadValueWrapsInAByte",
     {Press(SDLK_KP_3, Alt), Press(SDLK_KP_0, Alt), Press(SDLK_KP_0, Alt), Release(SDLK_LALT)},
     {{44, 0}}},
    {"AltKeypadZeroGivesNothing", {Press(SDLK_KP_0, Alt), Release(SDLK_LALT)}, {}},
    {"AltKeypad256WrapsToZeroAndGivesNothing",
     {Press(SDLK_KP_2, Alt), Press(SDLK_KP_5, Alt), Press(SDLK_KP_6, Alt), Release(SDLK_LALT)},
     {}},
    {"AltAloneGivesNothing", {Press(SDLK_LALT, Alt), Release(SDLK_LALT)}, {}},
    {"AltRepeatingWhileHeldKeepsTheDigits",
     {Press(SDLK_KP_1, Alt), Press(SDLK_LALT, Alt), Press(SDLK_KP_2, Alt), Release(SDLK_LALT)},
     {{12, 0}}},
    {"AnotherKeyWithAltEndsTheNumber",
     {Press(SDLK_KP_6, Alt), Press(SDLK_q, Alt), Release(SDLK_LALT)},
     {{0, 16}}},
    {"EachAltHoldStartsAFreshNumber",
     {Press(SDLK_KP_6, Alt), Press(SDLK_KP_5, Alt), Release(SDLK_LALT), Press(SDLK_KP_6, Alt), Press(SDLK_KP_6, Alt),
      Release(SDLK_LALT)},
     {{65, 0}, {66, 0}}},
    {"LosingTheKeyboardDropsTheNumber",
     {Press(SDLK_KP_6, Alt), Press(SDLK_KP_5, Alt), {Event::FocusLost}, Release(SDLK_LALT)},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Events, WindowKeySequence, testing::ValuesIn(SequenceCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
