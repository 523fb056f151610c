#pragma once
// Key input below the console: every keystroke as one 8-bit key code, with the mouse folded in
// as Up, Down, Enter and Esc; and the BIOS text cursor in absolute screen positions.
#include <cstdint>

// A keystroke's character, or for a key without one a code from 128 on (0 for keys not listed).
using KeyCode = uint8_t;

constexpr KeyCode KeyNone = 0;
constexpr KeyCode KeyBackspace = 8;
constexpr KeyCode KeyTab = 9;
constexpr KeyCode KeyEnter = 13;
constexpr KeyCode KeyEsc = 27;
constexpr KeyCode KeyHome = 128;
constexpr KeyCode KeyUp = 129;
constexpr KeyCode KeyPgUp = 130;
constexpr KeyCode KeyLeft = 131;
constexpr KeyCode KeyRight = 132;
constexpr KeyCode KeyEnd = 133;
constexpr KeyCode KeyDown = 134;
constexpr KeyCode KeyPgDn = 135;
constexpr KeyCode KeyIns = 136;
constexpr KeyCode KeyDel = 137;
constexpr KeyCode KeyF1 = 138;  // to KeyF1 + 9 for F10
constexpr KeyCode KeyShiftF1 = 148;
constexpr KeyCode KeyCtrlF1 = 158;
constexpr KeyCode KeyAltF1 = 168;
constexpr KeyCode KeyCtrlPgUp = 178;
constexpr KeyCode KeyCtrlLeft = 179;
constexpr KeyCode KeyCtrlRight = 180;
constexpr KeyCode KeyCtrlEnd = 181;
constexpr KeyCode KeyCtrlPgDn = 182;
constexpr KeyCode KeyCtrlHome = 183;
constexpr KeyCode KeyAlt1 = 184;  // Alt-1 to Alt-9, then Alt-0 at KeyAlt1 + 9
constexpr KeyCode KeyAltMinus = 194;
constexpr KeyCode KeyAltEquals = 195;
constexpr KeyCode KeyShiftTab = 196;
constexpr KeyCode KeyAltA = 197;  // to KeyAltA + 25 for Alt-Z

// The key code of a keystroke whose character is 0, by its scan code.
KeyCode ExtendedKeyCode(uint8_t scanCode);

// Cursor shapes: bit 5 of the first line hides the cursor.
constexpr uint8_t HiddenCursorFirst = 32, HiddenCursorLast = 0;

struct CursorLines {
  uint8_t First = 0;
  uint8_t Last = 0;
};

inline uint8_t LastScanCode = 0;
inline bool AltNumpadChar = false;
inline CursorLines SavedCursorLines;
inline int16_t MouseMotionCount = 0;
// The key that ended the last line edit or key-or-button wait.
inline uint8_t LastKey = 0;

void ResetKeys();

uint8_t ScreenColumn();
uint8_t ScreenRow();
void PlaceCursor(uint8_t column, uint8_t row);
uint8_t ScreenWidth();
void CursorBack(uint8_t count);

void SetCursorLines(uint8_t first, uint8_t last);
void GetCursorLines(uint8_t& first, uint8_t& last);
void HideCursor();
void RestoreCursor();

bool BiosKeyWaiting();
uint8_t BiosReadKey();
KeyCode ReadKeyCode();
KeyCode ReadKeyOrMouse();
void FlushKeyboard();
