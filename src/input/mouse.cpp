#include "input/mouse.h"

#include "console/text_console.h"
#include "input/keys.h"
#include "pc/pc.h"

namespace {

constexpr uint8_t MouseInterrupt = 0x33;
constexpr uint8_t DosInterrupt = 0x21;
constexpr uint8_t DosGetTime = 0x2C;

constexpr uint16_t MouseFnReset = 0;
constexpr uint16_t MouseFnButtons = 3;
constexpr uint16_t MouseFnGraphicsPointer = 9;
constexpr uint16_t MouseFnMotion = 11;

constexpr uint8_t AllButtons = LeftButtonMask | RightButtonMask | MiddleButtonMask;
constexpr uint16_t ReleaseWait = 100;  // hundredths of a second
constexpr uint8_t EscKey = 27;

constexpr int32_t HundredthsPerDay = 8'640'000;
// A deadline passed less than six minutes ago is reached; a later one lies past midnight.
constexpr int32_t DeadlineWindow = 36'000;

int32_t HundredthsSinceMidnight() {
  pc::Registers regs;
  regs.SetAH(DosGetTime);
  pc::Intr(DosInterrupt, regs);
  return regs.CH() * 360'000 + regs.CL() * 6'000 + regs.DH() * 100 + regs.DL();
}

}  // namespace

void ResetMouse() {
  MousePresent = false;
  MouseRegisters = {};
  MouseExitSave = nullptr;
}

void MouseCall(uint16_t function) {
  MouseRegisters.AX = function;
  pc::Intr(MouseInterrupt, MouseRegisters);
}

void MouseReset() {
  MouseRegisters.BX = 0;
  MouseCall(MouseFnReset);
  MousePresent = MouseRegisters.AX != 0;
}

bool MouseButtonUp(uint8_t mask) {
  if (!MousePresent) return true;
  MouseCall(MouseFnButtons);
  return (MouseRegisters.BX & mask) == 0;
}

bool AnyMouseButtonDown() {
  if (!MousePresent) return false;
  MouseCall(MouseFnButtons);
  return (MouseRegisters.BX & AllButtons) != 0;
}

uint8_t MouseVerticalMotion() {
  if (!MousePresent) return MouseNotMoved;
  MouseCall(MouseFnMotion);
  auto motion = static_cast<int16_t>(MouseRegisters.DX);  // positive downwards
  if (motion > 0) return MouseMovedDown;
  if (motion < 0) return MouseMovedUp;
  return MouseNotMoved;
}

void SetMouseGraphicsCursor(uint8_t column, uint8_t row, const PointerMasks& masks) {
  if (!MousePresent) return;
  pc::FarPointer address = pc::DataAddress(masks.data());
  MouseRegisters.BX = column;
  MouseRegisters.CX = row;
  MouseRegisters.ES = address.Segment;
  MouseRegisters.DX = address.Offset;
  MouseCall(MouseFnGraphicsPointer);
}

void SetArrowPointer() { SetMouseGraphicsCursor(1, 1, ArrowPointerMasks); }

void WaitMouseRelease(uint16_t timeout) {
  if (!MousePresent) return;
  int32_t deadline = (HundredthsSinceMidnight() + timeout) % HundredthsPerDay;
  for (;;) {
    int32_t now = HundredthsSinceMidnight();
    if (!AnyMouseButtonDown()) return;
    int32_t late = now - deadline;
    if (late >= 0 && late < DeadlineWindow) return;
  }
}

void WaitKeyOrButton() {
  while (!KeyWaiting() && !AnyMouseButtonDown()) {
  }
  if (AnyMouseButtonDown()) {
    // The left button alone leaves LastKey as it was; a key also waiting stays in the buffer.
    if (!MouseButtonUp(RightButtonMask | MiddleButtonMask)) LastKey = EscKey;
    WaitMouseRelease(ReleaseWait);
  } else {
    uint8_t character = ReadChar();
    if (character == 0) character = ReadChar();  // an extended key leaves its scan code
    LastKey = character;
  }
}

void PressAnyKey() {
  WriteText("Press any key or mouse button to continue. . . ");
  WaitKeyOrButton();
}

void MouseStart() {
  MouseReset();
  SetArrowPointer();
  MouseExitSave = pc::ExitProc();
  pc::SetExitProc(MouseExit);
}

void MouseExit() {
  pc::SetExitProc(MouseExitSave);
  MouseReset();
}
