#pragma once
// The text console under every text screen: an 80 by 25 text mode with an active window, the
// BIOS cursor and a current colour attribute. Positions are 1-based, column first, and relative
// to the active window.
#include <cstdint>
#include <string>
#include <string_view>

constexpr uint8_t ColorTextMode = 3;
constexpr uint8_t MonoTextMode = 7;
constexpr uint8_t ScreenColumns = 80;
constexpr uint8_t ScreenRows = 25;
constexpr uint8_t NormalAttribute = 0x07;  // light grey on black

// A window's corners, zero-based, column in the low byte and row in the high byte.
struct WindowCorners {
  uint16_t TopLeft = 0;
  uint16_t BottomRight = 0;
  bool operator==(const WindowCorners&) const = default;
};

// The console's start values: the whole screen as window, attribute 7, the mode on show.
void ResetTextConsole();

void SetTextMode(uint8_t mode);
// The text mode the console writes in: the one on show at start, or the one SetTextMode got.
uint8_t CurrentMode();

void SetWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
WindowCorners GetWindow();
void ClearWindow();

void MoveCursor(uint8_t column, uint8_t row);
uint8_t CursorColumn();
uint8_t CursorRow();

void SetForeground(uint8_t colour);
void SetBackground(uint8_t colour);
uint8_t TextAttribute();
void SetTextAttribute(uint8_t attribute);

// Text in the PC's 8-bit character set.
void WriteText(std::string_view text);
void WriteText(char character);

void Pause(uint16_t milliseconds);

std::string ReadLine(uint8_t maxLength);
// Also true while ReadChar holds the scan code of an extended key it gave as 0.
bool KeyWaiting();
uint8_t ReadChar();
