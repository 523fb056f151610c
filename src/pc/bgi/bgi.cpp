#include "pc/bgi/bgi.h"

#include "pc/pc.h"

namespace pc {

namespace {
GraphicsLibrary& Library() { return ActiveMachine->Graphics; }
}  // namespace

void DetectGraph(int16_t& driver, int16_t& mode) { Library().DetectGraph(driver, mode); }
void InitGraph(int16_t& driver, int16_t& mode, std::string_view path) { Library().InitGraph(driver, mode, path); }
int16_t GraphResult() { return Library().GraphResult(); }
std::string GraphErrorMsg(int16_t code) { return Library().GraphErrorMsg(code); }
void CloseGraph() { Library().CloseGraph(); }
void GetModeRange(int16_t driver, int16_t& lo, int16_t& hi) { Library().GetModeRange(driver, lo, hi); }
std::string GetModeName(int16_t mode) { return Library().GetModeName(mode); }
int16_t GetMaxMode() { return Library().GetMaxMode(); }
int16_t GetMaxX() { return Library().GetMaxX(); }
int16_t GetMaxY() { return Library().GetMaxY(); }
uint16_t GetMaxColor() { return Library().GetMaxColor(); }
void ClearDevice() { Library().ClearDevice(); }
void SetColor(uint16_t colour) { Library().SetColor(colour); }
uint16_t GetColor() { return Library().GetColor(); }
void SetLineStyle(uint16_t style, uint16_t pattern, uint16_t thickness) {
  Library().SetLineStyle(style, pattern, thickness);
}
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { Library().Line(x1, y1, x2, y2); }
void MoveTo(int16_t x, int16_t y) { Library().MoveTo(x, y); }
int16_t GetX() { return Library().GetX(); }
int16_t GetY() { return Library().GetY(); }
void GetFillPattern(FillPatternType& pattern) { Library().GetFillPattern(pattern); }
void SetFillPattern(const FillPatternType& pattern, uint16_t colour) { Library().SetFillPattern(pattern, colour); }
void GetAspectRatio(uint16_t& xasp, uint16_t& yasp) { Library().GetAspectRatio(xasp, yasp); }
void FillEllipse(int16_t x, int16_t y, uint16_t xRadius, uint16_t yRadius) {
  Library().FillEllipse(x, y, xRadius, yRadius);
}
void SetTextJustify(uint16_t horizontal, uint16_t vertical) { Library().SetTextJustify(horizontal, vertical); }
void OutTextXY(int16_t x, int16_t y, std::string_view text) { Library().OutTextXY(x, y, text); }
int16_t RegisterBGIdriver(const uint8_t* image) { return Library().RegisterBGIdriver(image); }
int16_t InstallUserDriver(std::string_view name, DetectRoutine detect) {
  return Library().InstallUserDriver(name, detect);
}

}  // namespace pc
