#pragma once
// Saved screens under the text dialogs: each open dialog keeps a copy of the whole text screen
// and of the window it opened over, and gives both back when it closes.
#include <array>
#include <cstdint>
#include <memory>

#include "pc/far_pointer.h"

constexpr int SavedScreenBytes = 4000;  // 80 x 25 cells, character then attribute
constexpr int MaxSavedWindows = 10;

// One saved level, 4004 bytes on the heap.
struct SavedScreen {
  uint16_t TopLeft;      // the earlier window's corners, as GetWindow gives them
  uint16_t BottomRight;
  uint8_t Cells[SavedScreenBytes];
};
static_assert(sizeof(SavedScreen) == 4004);

struct SavedWindowStack {
  pc::FarPointer ScreenAddress{0xB800, 0};
  std::array<std::unique_ptr<SavedScreen>, MaxSavedWindows> Slots;  // slot k at index k - 1
  uint8_t Depth = 0;
};

inline SavedWindowStack WindowStack;

// Empty stack, colour screen address; frees any block still saved.
void ResetWindowStack();
// Program start-up, once the console is ready: the screen address for the mode on show.
void WindowStackStart();

void PushWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
void PopWindow();
