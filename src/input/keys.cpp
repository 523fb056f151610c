#include "input/keys.h"

#include <array>
#include <string_view>
#include <utility>

#include "input/mouse.h"
#include "pc/pc.h"

namespace {

constexpr uint8_t VideoInterrupt = 0x10;
constexpr uint8_t KeyboardInterrupt = 0x16;
constexpr uint8_t DosInterrupt = 0x21;

constexpr uint8_t VideoSetCursorShape = 0x01;
constexpr uint8_t VideoSetCursor = 0x02;
constexpr uint8_t VideoGetCursor = 0x03;
constexpr uint8_t VideoState = 0x0F;
constexpr uint8_t KeyRead = 0x00;
constexpr uint8_t KeyPeek = 0x01;
constexpr uint8_t DosFlushKeyboard = 0x0C;

constexpr uint8_t ScanShiftTab = 15;
constexpr uint8_t ScanF1 = 59, ScanF10 = 68;
constexpr uint8_t ScanShiftF1 = 84, ScanAltF10 = 113;
constexpr uint8_t ScanCtrlLeft = 115, ScanAltEquals = 131;
constexpr uint8_t ScanCtrlPgUp = 132;
constexpr uint8_t ScanHome = 71;

// Mouse polls with net movement one way that make one Up or Down.
constexpr int MotionSteps = 4;
constexpr uint16_t ReleaseWait = 100;  // hundredths of a second

constexpr std::array<KeyCode, 256> BuildKeyCodeTable() {
  std::array<KeyCode, 256> table{};
  // Home, Up, PgUp, -, Left, (keypad 5), Right, -, End, Down, PgDn, Ins, Del from scan 71.
  constexpr std::array<KeyCode, 13> cursorPad{KeyHome, KeyUp,   KeyPgUp, KeyNone, KeyLeft, KeyNone, KeyRight,
                                              KeyNone, KeyEnd, KeyDown, KeyPgDn, KeyIns,  KeyDel};
  for (size_t i = 0; i < cursorPad.size(); ++i) table[ScanHome + i] = cursorPad[i];
  for (int scan = ScanF1; scan <= ScanF10; ++scan) table[scan] = static_cast<KeyCode>(scan + 79);
  for (int scan = ScanShiftF1; scan <= ScanAltF10; ++scan) table[scan] = static_cast<KeyCode>(scan + 64);
  for (int scan = ScanCtrlLeft; scan <= ScanAltEquals; ++scan) table[scan] = static_cast<KeyCode>(scan + 64);
  table[ScanCtrlPgUp] = KeyCtrlPgUp;
  table[ScanShiftTab] = KeyShiftTab;
  // The three letter rows of the keyboard and the scan code of each row's first key.
  constexpr std::array<std::pair<std::string_view, uint8_t>, 3> letterRows{
      {{"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}}};
  for (const auto& [letters, firstScan] : letterRows)
    for (size_t i = 0; i < letters.size(); ++i)
      table[firstScan + i] = static_cast<KeyCode>(KeyAltA + (letters[i] - 'A'));
  return table;
}

constexpr std::array<KeyCode, 256> KeyCodeTable = BuildKeyCodeTable();

uint8_t ActivePage() {
  pc::Registers regs;
  regs.SetAH(VideoState);
  pc::Intr(VideoInterrupt, regs);
  return regs.BH();
}

pc::Registers ReadCursor() {
  pc::Registers regs;
  regs.SetAH(VideoGetCursor);
  regs.SetBH(ActivePage());
  pc::Intr(VideoInterrupt, regs);
  return regs;
}

}  // namespace

KeyCode ExtendedKeyCode(uint8_t scanCode) { return KeyCodeTable[scanCode]; }

void ResetKeys() {
  LastScanCode = 0;
  AltNumpadChar = false;
  SavedCursorLines = {};
  MouseMotionCount = 0;
  LastKey = 0;
}

uint8_t ScreenColumn() { return static_cast<uint8_t>(ReadCursor().DL() + 1); }

uint8_t ScreenRow() { return static_cast<uint8_t>(ReadCursor().DH() + 1); }

void PlaceCursor(uint8_t column, uint8_t row) {
  pc::Registers regs;
  regs.SetAH(VideoSetCursor);
  regs.SetBH(ActivePage());
  regs.DX = pc::Registers::Word(static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1));
  pc::Intr(VideoInterrupt, regs);
}

uint8_t ScreenWidth() {
  pc::Registers regs;
  regs.SetAH(VideoState);
  pc::Intr(VideoInterrupt, regs);
  return regs.AH();
}

void CursorBack(uint8_t count) {
  int16_t column = static_cast<int16_t>(ScreenColumn() - count);
  int16_t row = ScreenRow();
  while (column < 1) {
    column = static_cast<int16_t>(column + ScreenWidth());
    --row;
  }
  PlaceCursor(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
}

void SetCursorLines(uint8_t first, uint8_t last) {
  pc::Registers regs;
  regs.SetAH(VideoSetCursorShape);
  regs.CX = pc::Registers::Word(first, last);
  pc::Intr(VideoInterrupt, regs);
}

void GetCursorLines(uint8_t& first, uint8_t& last) {
  pc::Registers regs = ReadCursor();
  first = regs.CH();
  last = regs.CL();
}

void HideCursor() {
  GetCursorLines(SavedCursorLines.First, SavedCursorLines.Last);
  SetCursorLines(HiddenCursorFirst, HiddenCursorLast);
}

void RestoreCursor() { SetCursorLines(SavedCursorLines.First, SavedCursorLines.Last); }

bool BiosKeyWaiting() {
  pc::Registers regs;
  regs.SetAH(KeyPeek);
  pc::Intr(KeyboardInterrupt, regs);
  return !regs.Zero();
}

uint8_t BiosReadKey() {
  pc::Registers regs;
  regs.SetAH(KeyRead);
  pc::Intr(KeyboardInterrupt, regs);
  LastScanCode = regs.AH();
  return regs.AL();
}

KeyCode ReadKeyCode() {
  uint8_t character = BiosReadKey();
  // Alt with the keypad digits composes a character that comes without a scan code.
  AltNumpadChar = LastScanCode == 0;
  return character != 0 ? character : ExtendedKeyCode(LastScanCode);
}

KeyCode ReadKeyOrMouse() {
  bool key = false, button = false;
  do {
    uint8_t motion = MouseVerticalMotion();
    if (motion == MouseMovedUp) ++MouseMotionCount;
    else if (motion == MouseMovedDown) --MouseMotionCount;
    key = BiosKeyWaiting();
    button = AnyMouseButtonDown();
    if (key) {
      button = false;
      MouseMotionCount = 0;
    }
    if (button) MouseMotionCount = 0;
  } while (!key && !button && MouseMotionCount > -MotionSteps && MouseMotionCount < MotionSteps);

  KeyCode result = KeyNone;
  if (MouseMotionCount == MotionSteps) result = KeyUp;
  else if (MouseMotionCount == -MotionSteps) result = KeyDown;
  MouseMotionCount = 0;

  if (button) {
    if (!MouseButtonUp(LeftButtonMask) && MouseButtonUp(RightButtonMask)) {
      result = KeyEnter;
      WaitMouseRelease(ReleaseWait);
    }
    if (!MouseButtonUp(MiddleButtonMask) || !MouseButtonUp(RightButtonMask)) {
      result = KeyEsc;
      WaitMouseRelease(ReleaseWait);
    }
  }
  if (key) {
    result = ReadKeyCode();
    FlushKeyboard();  // only the key that ended the wait counts
  }
  return result;
}

void FlushKeyboard() {
  pc::Registers regs;
  regs.AX = pc::Registers::Word(DosFlushKeyboard, 0);
  pc::Intr(DosInterrupt, regs);
}
