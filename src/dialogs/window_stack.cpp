#include "dialogs/window_stack.h"

#include <cstring>
#include <new>

#include "console/text_console.h"
#include "pc/pc.h"

namespace {

constexpr uint16_t ColorSegment = 0xB800;
constexpr uint16_t MonoSegment = 0xB000;
constexpr int HeapOverflowError = 203;  // the run-time's out-of-memory error

uint8_t* ScreenMemory() { return pc::TextMemory(WindowStack.ScreenAddress.Segment) + WindowStack.ScreenAddress.Offset; }

}  // namespace

void ResetWindowStack() { WindowStack = {}; }

void WindowStackStart() {
  WindowStack.ScreenAddress = {CurrentMode() == MonoTextMode ? MonoSegment : ColorSegment, 0};
}

void PushWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  if (WindowStack.Depth >= MaxSavedWindows) return;  // an eleventh level is not opened at all
  std::unique_ptr<SavedScreen> block(new (std::nothrow) SavedScreen);
  if (!block) pc::Halt(HeapOverflowError);
  ++WindowStack.Depth;
  std::memcpy(block->Cells, ScreenMemory(), SavedScreenBytes);
  WindowCorners window = GetWindow();
  block->TopLeft = window.TopLeft;
  block->BottomRight = window.BottomRight;
  WindowStack.Slots[WindowStack.Depth - 1] = std::move(block);
  SetWindow(x1, y1, x2, y2);
}

void PopWindow() {
  if (WindowStack.Depth == 0) return;  // nothing saved: the screen and window stay as they are
  std::unique_ptr<SavedScreen>& block = WindowStack.Slots[WindowStack.Depth - 1];
  std::memcpy(ScreenMemory(), block->Cells, SavedScreenBytes);
  SetWindow(static_cast<uint8_t>(pc::Registers::Low(block->TopLeft) + 1),
            static_cast<uint8_t>(pc::Registers::High(block->TopLeft) + 1),
            static_cast<uint8_t>(pc::Registers::Low(block->BottomRight) + 1),
            static_cast<uint8_t>(pc::Registers::High(block->BottomRight) + 1));
  block.reset();
  --WindowStack.Depth;
}
