/*
 * Feeds browser key events to host::BrowserKeyboard and compares the results with the character
 * and scan code pairs a PC program would read. A table covers single key presses; separate tests
 * cover characters composed on the keypad with Alt held, where state passes from KeyDown to KeyUp,
 * and the lookup of piano keys by their place.
 */
#include "host/web/web_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pc/pc_test_support.h"

namespace {

using host::BrowserKey;
using host::BrowserKeyboard;
using pc::Keystroke;
using pc_test::PrintTo;

// Turns a key into text so that a failed comparison is readable: a capital M is "77/50", no key is
// "none".
std::string Pair(std::optional<Keystroke> key) {
  return key ? std::to_string(key->Character) + "/" + std::to_string(key->ScanCode) : "none";
}

struct KeyDownCase {
  const char* Name;
  // Holds the text typed and the key's place, then the flags for Shift, Ctrl and Alt, which the
  // cases leave out when false.
  BrowserKey Key;
  // Keys without a character have 0 first, such as F1 with 0/59. A plain letter's scan code
  // follows the character, not the place: z typed at KeyY gives 44, the code of Z. With Ctrl or
  // Alt the place decides. A CP437 character without a PC key of its own has scan code 0. An empty
  // value means the PC gets no key.
  std::optional<Keystroke> Expected;
};

// The page's key events as a PC keyboard gives them; the same pairs the window gives.
const KeyDownCase KeyDownCases[] = {
    {"a letter as typed", {"m", "KeyM"}, Keystroke{'m', 50}},
    {"a capital with Shift", {"M", "KeyM", true}, Keystroke{'M', 50}},
    {"the layout decides a plain character", {"z", "KeyY"}, Keystroke{'z', 44}},
    {"a digit", {"7", "Digit7"}, Keystroke{'7', 8}},
    {"Space", {" ", "Space"}, Keystroke{' ', 57}},
    {"Enter", {"Enter", "Enter"}, Keystroke{13, 28}},
    {"the keypad's Enter", {"Enter", "NumpadEnter"}, Keystroke{13, 28}},
    {"Ctrl+Enter", {"Enter", "Enter", false, true}, Keystroke{10, 28}},
    {"Shift+Enter is Enter", {"Enter", "Enter", true}, Keystroke{13, 28}},
    {"Escape", {"Escape", "Escape"}, Keystroke{27, 1}},
    {"Backspace", {"Backspace", "Backspace"}, Keystroke{8, 14}},
    {"Tab", {"Tab", "Tab"}, Keystroke{9, 15}},
    {"Shift+Tab", {"Tab", "Tab", true}, Keystroke{0, 15}},
    {"F1", {"F1", "F1"}, Keystroke{0, 59}},
    {"Shift+F1", {"F1", "F1", true}, Keystroke{0, 84}},
    {"F10", {"F10", "F10"}, Keystroke{0, 68}},
    {"F11 is the browser's", {"F11", "F11"}, std::nullopt},
    {"F12 is the browser's", {"F12", "F12"}, std::nullopt},
    {"an arrow", {"ArrowUp", "ArrowUp"}, Keystroke{0, 72}},
    {"Ctrl+Left", {"ArrowLeft", "ArrowLeft", false, true}, Keystroke{0, 115}},
    {"PageDown", {"PageDown", "PageDown"}, Keystroke{0, 81}},
    {"Delete", {"Delete", "Delete"}, Keystroke{0, 83}},
    {"the keypad with Num Lock off is its cursor keys", {"Home", "Numpad7"}, Keystroke{0, 71}},
    {"the keypad's * is PrtSc", {"*", "NumpadMultiply"}, Keystroke{'*', 55}},
    {"Ctrl+letter by the key's place", {"c", "KeyC", false, true}, Keystroke{3, 46}},
    {"Alt+letter by the key's place, whatever the layout types", {"å", "KeyA", false, false, true}, Keystroke{0, 30}},
    {"Alt+digit", {"1", "Digit1", false, false, true}, Keystroke{0, 120}},
    {"a CP437 character", {"é", "Quote"}, Keystroke{0x82, 0}},
    {"a character the PC lacks", {"€", "KeyE"}, std::nullopt},
    {"a modifier alone", {"Shift", "ShiftLeft", true}, std::nullopt},
    {"a dead key", {"Dead", "BracketLeft"}, std::nullopt},
};

class BrowserKeyDown : public testing::TestWithParam<KeyDownCase> {};

TEST_P(BrowserKeyDown, GivenABrowserKeyWhenPressedThenThePcPairOrNone) {
  // A new keyboard for each case, so no held Alt digits carry over.
  BrowserKeyboard keyboard;
  EXPECT_EQ(Pair(keyboard.KeyDown(GetParam().Key)), Pair(GetParam().Expected)) << GetParam().Name;
}

INSTANTIATE_TEST_SUITE_P(Keys, BrowserKeyDown, testing::ValuesIn(KeyDownCases));

TEST(BrowserKeyboardAltKeypad, GivenAltHeldWhenKeypadDigitsTypedThenReleasingAltGivesTheCharacter) {
  BrowserKeyboard keyboard;
  // The digits build 1, 13, 130 and give no key themselves. The text is "x" to show that the place
  // alone names the digit.
  for (const char* code : {"Numpad1", "Numpad3", "Numpad0"})
    EXPECT_EQ(keyboard.KeyDown({"x", code, false, false, true}), std::nullopt);
  // 130 is é in CP437; the scan code is 0 because no single key made it.
  EXPECT_EQ(Pair(keyboard.KeyUp({"Alt", "AltLeft"})), Pair(Keystroke{130, 0}));
  // The first release used up the number, so a second gives nothing.
  EXPECT_EQ(keyboard.KeyUp({"Alt", "AltLeft"}), std::nullopt);
}

TEST(BrowserKeyboardAltKeypad, GivenDigitsTypedWhenAnotherKeyComesWithAltThenNothingIsComposed) {
  BrowserKeyboard keyboard;
  keyboard.KeyDown({"6", "Numpad6", false, false, true});
  // Alt+Q must discard the 6 typed before it, or releasing Alt would also give character 6.
  keyboard.KeyDown({"q", "KeyQ", false, false, true});
  EXPECT_EQ(keyboard.KeyUp({"Alt", "AltLeft"}), std::nullopt);
}

TEST(PianoRowKeyAt, GivenKeyPlacesThenLetterRowKeysByPlaceAndNothingElse) {
  EXPECT_EQ(host::PianoRowKeyAt("KeyZ"), 'z');
  EXPECT_EQ(host::PianoRowKeyAt("Digit2"), '2');
  EXPECT_EQ(host::PianoRowKeyAt("Comma"), ',');
  EXPECT_EQ(host::PianoRowKeyAt("Period"), std::nullopt);
  // The keypad's 2 is a different place from the 2 of the digit row, so it plays nothing. The bare
  // "Key" below checks a prefix with no letter after it.
  EXPECT_EQ(host::PianoRowKeyAt("Numpad2"), std::nullopt);
  EXPECT_EQ(host::PianoRowKeyAt("Key"), std::nullopt);
}

}  // namespace
