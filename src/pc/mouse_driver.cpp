#include "pc/mouse_driver.h"

#include <cstring>

#include "pc/far_pointer.h"

namespace pc {

namespace {
constexpr uint16_t FnReset = 0;
constexpr uint16_t FnButtonStatus = 3;
constexpr uint16_t FnGraphicsPointer = 9;
constexpr uint16_t FnMotionCounters = 11;
}  // namespace

void MouseDriver::Service(Registers& regs) {
  if (!Input) return;  // no driver: int 33h points at an IRET and the registers come back as given
  switch (regs.AX) {
    case FnReset:
      ++Resets;
      Input->TakeVerticalMotion();
      regs.AX = Installed;
      regs.BX = ButtonCount;
      break;
    case FnButtonStatus: {
      auto buttons = static_cast<uint8_t>(Input->Buttons() & (LeftButton | RightButton | MiddleButton));
      if (buttons != LastButtons) Seen.Note();
      LastButtons = buttons;
      regs.BX = buttons;
      regs.CX = 0;
      regs.DX = 0;
      break;
    }
    case FnGraphicsPointer:
      HotColumn = regs.BX;
      HotRow = regs.CX;
      if (const uint8_t* masks = Memory.DataAt({regs.ES, regs.DX}))
        std::memcpy(Masks.data(), masks, sizeof(Masks));
      break;
    case FnMotionCounters:
      regs.CX = 0;
      regs.DX = static_cast<uint16_t>(Input->TakeVerticalMotion());
      if (regs.DX != 0) Seen.Note();
      break;
    default:
      break;
  }
}

}  // namespace pc
