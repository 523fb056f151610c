/*
 * Held follows the real buttons, while Shown is what polls see. Release clears only Held; a bit
 * leaves Shown in Down, once the button is up and ShortestPress has passed since its press.
 */
#include "host/shared/mouse_buttons.h"

namespace host {

namespace {
int BitIndex(uint8_t button) {
  // Index of the lowest set bit: 4 gives 2. Zero would end at 7, so Press turns it away first.
  int index = 0;
  while (index < 7 && !(button >> index & 1)) ++index;
  return index;
}
}  // namespace

void MouseButtons::Press(uint8_t button, Clock::time_point now) {
  if (button == 0) return;
  Held |= button;
  Shown |= button;
  PressedAt[BitIndex(button)] = now;
}

void MouseButtons::Release(uint8_t button) { Held &= static_cast<uint8_t>(~button); }

uint8_t MouseButtons::Down(Clock::time_point now) {
  for (int index = 0; index < 8; ++index) {
    auto button = static_cast<uint8_t>(1 << index);
    if ((Shown & button) && !(Held & button) && now - PressedAt[index] >= ShortestPress) Shown &= ~button;
  }
  return Shown;
}

std::optional<MouseButtons::Clock::time_point> MouseButtons::NextChange() const {
  std::optional<Clock::time_point> next;
  for (int index = 0; index < 8; ++index) {
    auto button = static_cast<uint8_t>(1 << index);
    if (!(Shown & button) || (Held & button)) continue;
    Clock::time_point end = PressedAt[index] + ShortestPress;
    if (!next || end < *next) next = end;
  }
  return next;
}

}  // namespace host
