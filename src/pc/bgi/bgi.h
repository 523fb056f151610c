#pragma once
// The graphics library as a program calls it: each operation goes to the current machine's
// library (see GraphicsLibrary for what each does).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pc/bgi/bgi_types.h"

namespace pc {

void DetectGraph(int16_t& driver, int16_t& mode);
void InitGraph(int16_t& driver, int16_t& mode, std::string_view path);
int16_t GraphResult();
std::string GraphErrorMsg(int16_t code);
void CloseGraph();
void GetModeRange(int16_t driver, int16_t& lo, int16_t& hi);
std::string GetModeName(int16_t mode);
int16_t GetMaxMode();
int16_t GetMaxX();
int16_t GetMaxY();
uint16_t GetMaxColor();
void ClearDevice();
void SetColor(uint16_t colour);
uint16_t GetColor();
void SetLineStyle(uint16_t style, uint16_t pattern, uint16_t thickness);
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void MoveTo(int16_t x, int16_t y);
int16_t GetX();
int16_t GetY();
void GetFillPattern(FillPatternType& pattern);
void SetFillPattern(const FillPatternType& pattern, uint16_t colour);
void GetAspectRatio(uint16_t& xasp, uint16_t& yasp);
void FillEllipse(int16_t x, int16_t y, uint16_t xRadius, uint16_t yRadius);
void SetTextJustify(uint16_t horizontal, uint16_t vertical);
void OutTextXY(int16_t x, int16_t y, std::string_view text);
int16_t RegisterBGIdriver(const uint8_t* image);
int16_t InstallUserDriver(std::string_view name, DetectRoutine detect);

// The driver images the program carries (ATT, CGA, EGAVGA, HERC, IBM8514, PC3270, SVGA256,
// SVGA16): their bytes, to register; empty for any other name.
std::span<const uint8_t> DriverImage(std::string_view name);

}  // namespace pc
