#pragma once
// The mouse as a second keyboard, through the mouse driver. Without a driver every question
// gets the neutral answer and the program works from the keyboard alone.
#include <array>
#include <cstdint>

#include "pc/far_pointer.h"
#include "pc/registers.h"

// Button masks, the bits of the driver's button status.
constexpr uint8_t LeftButtonMask = 1, RightButtonMask = 2, MiddleButtonMask = 4;

// Answers of MouseVerticalMotion.
constexpr uint8_t MouseMovedUp = 2, MouseMovedDown = 3, MouseNotMoved = 4;

// A graphics pointer: 16 screen-mask rows, then 16 pointer-mask rows, leftmost pixel in bit 15.
using PointerMasks = std::array<uint16_t, 32>;

// An arrow with its tip at the top left.
inline constexpr PointerMasks ArrowPointerMasks{
    0xFFFF, 0x8FFF, 0x8FFF, 0x87FF, 0x83FF, 0x81FF, 0x80FF, 0x807F,
    0x803F, 0x801F, 0x800F, 0x801F, 0x807F, 0x887F, 0xDC3F, 0xFC3F,
    0x0000, 0x0000, 0x2000, 0x3000, 0x3800, 0x3C00, 0x3E00, 0x3F00,
    0x3F80, 0x3FC0, 0x3FE0, 0x3E00, 0x3300, 0x2300, 0x0180, 0x0180};

inline bool MousePresent = false;
// One register record for every call of the driver.
inline pc::Registers MouseRegisters;
// The exit routine that was first in the chain before MouseExit.
inline pc::CodeRoutine MouseExitSave = nullptr;

void ResetMouse();

void MouseCall(uint16_t function);
void MouseReset();
bool MouseButtonUp(uint8_t mask);
bool AnyMouseButtonDown();
uint8_t MouseVerticalMotion();
void SetMouseGraphicsCursor(uint8_t column, uint8_t row, const PointerMasks& masks);
void SetArrowPointer();
void WaitMouseRelease(uint16_t timeout);
void WaitKeyOrButton();
void PressAnyKey();
void MouseStart();
void MouseExit();
