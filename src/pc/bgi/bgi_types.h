#pragma once
// Numbers and records of the graphics library as a program passes them.
#include <array>
#include <cstdint>

namespace pc {

// Driver numbers for InitGraph; 0 asks the library to detect the adapter.
constexpr int16_t DetectDriver = 0;
constexpr int16_t CgaDriver = 1;
constexpr int16_t McgaDriver = 2;
constexpr int16_t EgaDriver = 3;
constexpr int16_t Ega64Driver = 4;
constexpr int16_t EgaMonoDriver = 5;
constexpr int16_t Ibm8514Driver = 6;
constexpr int16_t HercMonoDriver = 7;
constexpr int16_t Att400Driver = 8;
constexpr int16_t VgaDriver = 9;
constexpr int16_t Pc3270Driver = 10;
constexpr int16_t FirstUserDriver = 11;

// Codes that GraphResult gives.
constexpr int16_t GrOk = 0;
constexpr int16_t GrNoInitGraph = -1;
constexpr int16_t GrNotDetected = -2;
constexpr int16_t GrFileNotFound = -3;
constexpr int16_t GrInvalidDriver = -4;
constexpr int16_t GrNoLoadMem = -5;
constexpr int16_t GrNoScanMem = -6;
constexpr int16_t GrNoFloodMem = -7;
constexpr int16_t GrFontNotFound = -8;
constexpr int16_t GrNoFontMem = -9;
constexpr int16_t GrInvalidMode = -10;
constexpr int16_t GrError = -11;
constexpr int16_t GrIoError = -12;
constexpr int16_t GrInvalidFont = -13;
constexpr int16_t GrInvalidFontNum = -14;
constexpr int16_t GrInvalidVersion = -18;

// SetLineStyle.
constexpr uint16_t SolidLn = 0;
constexpr uint16_t DottedLn = 1;
constexpr uint16_t CenterLn = 2;
constexpr uint16_t DashedLn = 3;
constexpr uint16_t UserBitLn = 4;
constexpr uint16_t NormWidth = 1;
constexpr uint16_t ThickWidth = 3;

// SetTextJustify: horizontal, then vertical.
constexpr uint16_t LeftText = 0;
constexpr uint16_t CenterText = 1;
constexpr uint16_t RightText = 2;
constexpr uint16_t BottomText = 0;
constexpr uint16_t TopText = 2;

// Eight rows of a fill, top row first, leftmost pixel in bit 7.
using FillPatternType = std::array<uint8_t, 8>;

// A user driver's detection routine: the mode to use when its hardware is there, else negative.
using DetectRoutine = int16_t (*)();

}  // namespace pc
