#pragma once
// A PC for the dialog tests: the scripted input of the input tests, a screen full of different
// cells to draw over, and looks at the screen while a dialog waits for a key.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/text_console.h"
#include "dialogs/dialog_record.h"
#include "dialogs/window_stack.h"
#include "input/input_test_machine.h"
#include "input/mouse.h"
#include "pc/pc.h"
#include "practice/program_state.h"
#include "settings/program_settings.h"

namespace dialog_test {

using Screen = std::vector<uint8_t>;

namespace keys {
constexpr pc::Keystroke Enter{13, 28}, Esc{27, 1}, Space{32, 57}, Tab{9, 15}, ShiftTab{0, 15};
constexpr pc::Keystroke Up{0, 72}, Down{0, 80}, Left{0, 75}, Right{0, 77};
constexpr pc::Keystroke Home{0, 71}, End{0, 79}, PgUp{0, 73}, PgDn{0, 81}, F1{0, 59};
// A character key; its scan code plays no part in a dialog.
constexpr pc::Keystroke Letter(char c) { return {static_cast<uint8_t>(c), 0x20}; }
}  // namespace keys

struct DialogMachine {
  explicit DialogMachine(pc::Adapter display = pc::Adapter::Vga) : Machine(Config(display)), Scope(Machine) {
    ResetProgramState();
    ResetDialogLayout();
    ResetProgramSettings();
    WindowStackStart();
    MouseReset();
    // Every cell different from its neighbours, attributes included, so a cell put back wrong shows.
    uint8_t* cells = Memory();
    for (int i = 0; i < 2000; ++i) {
      cells[i * 2] = static_cast<uint8_t>('a' + i % 26);
      cells[i * 2 + 1] = static_cast<uint8_t>(i % 251);
    }
  }

  uint8_t* Memory() { return Machine.Video.Memory(Machine.Video.TextSegment()); }
  Screen Snapshot() { return Screen(Memory(), Memory() + 4000); }
  // Screen positions, 1-based, column first.
  uint8_t Attribute(int column, int row) { return Memory()[((row - 1) * 80 + column - 1) * 2 + 1]; }
  std::string Text(int column, int row, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(Memory()[((row - 1) * 80 + column - 1 + i) * 2]);
    return text;
  }
  // True when every cell of the stretch has the attribute.
  bool AllAttribute(int column, int row, int length, uint8_t attribute) {
    for (int i = 0; i < length; ++i)
      if (Attribute(column + i, row) != attribute) return false;
    return true;
  }

  // True when the stretch holds the same characters and attributes as the earlier screen.
  bool SameCells(const Screen& earlier, int column, int row, int length) {
    int at = ((row - 1) * 80 + column - 1) * 2;
    return std::equal(earlier.begin() + at, earlier.begin() + at + length * 2, Memory() + at);
  }

  // At the next idle poll: a look at the screen, then the key.
  void AtWait(std::function<void()> look, pc::Keystroke key) {
    Host.Steps.push_back([this, look = std::move(look), key] {
      look();
      Machine.Keyboard.Push(key);
    });
  }
  void Type(pc::Keystroke key) {
    Host.Steps.push_back([this, key] { Machine.Keyboard.Push(key); });
  }
  void Type(const std::vector<pc::Keystroke>& keys) {
    for (pc::Keystroke key : keys) Type(key);
  }
  int64_t Now() { return Machine.OwnClock.Now(); }

  input_test::ScriptedMouse Mouse;
  input_test::ScriptedHost Host;
  pc::Machine Machine;
  pc::MachineScope Scope;

 private:
  pc::MachineConfig Config(pc::Adapter display) {
    pc::MachineConfig config;
    config.Display = display;
    config.Mouse = &Mouse;
    config.Host = &Host;
    return config;
  }
};

// Test names from a case's Name.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  return info.param.Name;
}

// What GetWindow gives for the window with these 1-based corners.
inline WindowCorners Corners(int x1, int y1, int x2, int y2) {
  return {static_cast<uint16_t>((y1 - 1) << 8 | (x1 - 1)), static_cast<uint16_t>((y2 - 1) << 8 | (x2 - 1))};
}

}  // namespace dialog_test
