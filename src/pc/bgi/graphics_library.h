#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/activity.h"
#include "pc/bgi/bgi_types.h"
#include "pc/bgi/driver_table.h"
#include "pc/bios_video.h"

namespace pc {

// One OutTextXY call: the point as the program passed it, before justification, and the text.
// Left and Top place its first 8 x 8 cell after justification; Colour is the one it was drawn in.
// Two are equal when the program's call was the same.
struct DrawnText {
  int16_t X = 0, Y = 0;
  std::string Text;
  int Left = 0, Top = 0;
  uint8_t Colour = 0;
  bool operator==(const DrawnText& other) const { return X == other.X && Y == other.Y && Text == other.Text; }
};

// A BGI-compatible graphics library drawing into a framebuffer of one byte per pixel, each
// holding a colour number. It detects the configured adapter and puts its screens on show
// through the BIOS video.
class GraphicsLibrary {
 public:
  GraphicsLibrary(Adapter display, BiosVideo& video, Activity& seen);

  // The operations a program calls, as the BGI names them.
  void DetectGraph(int16_t& driver, int16_t& mode);
  void InitGraph(int16_t& driver, int16_t& mode, std::string_view path);
  int16_t GraphResult();
  std::string GraphErrorMsg(int16_t code) const;
  void CloseGraph();
  void GetModeRange(int16_t driver, int16_t& lo, int16_t& hi);
  std::string GetModeName(int16_t mode);
  int16_t GetMaxMode();
  int16_t GetMaxX() const { return static_cast<int16_t>(Width() - 1); }
  int16_t GetMaxY() const { return static_cast<int16_t>(Height() - 1); }
  uint16_t GetMaxColor() const { return static_cast<uint16_t>(Colours() - 1); }
  void ClearDevice();
  void SetColor(uint16_t colour);
  uint16_t GetColor() const { return Drawing.Colour; }
  void SetLineStyle(uint16_t style, uint16_t pattern, uint16_t thickness);
  void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
  void MoveTo(int16_t x, int16_t y);
  int16_t GetX() const { return Drawing.X; }
  int16_t GetY() const { return Drawing.Y; }
  void GetFillPattern(FillPatternType& pattern) const { pattern = Drawing.FillPattern; }
  void SetFillPattern(const FillPatternType& pattern, uint16_t colour);
  void GetAspectRatio(uint16_t& xasp, uint16_t& yasp);
  void FillEllipse(int16_t x, int16_t y, uint16_t xRadius, uint16_t yRadius);
  void SetTextJustify(uint16_t horizontal, uint16_t vertical);
  void OutTextXY(int16_t x, int16_t y, std::string_view text);
  int16_t RegisterBGIdriver(const uint8_t* image);
  int16_t InstallUserDriver(std::string_view name, DetectRoutine detect);

  // For the hosts: the framebuffer of the open driver (0 x 0 when none is open).
  bool IsOpen() const { return Open != nullptr; }
  // A graphics screen is what the display shows.
  bool OnShow() const { return IsOpen() && !Video.InTextMode(); }
  // The open driver's number (0 when none) and mode, for a host to choose its colours.
  int16_t OpenDriver() const { return Open ? OpenDriverNumber : 0; }
  const GraphicsMode* OpenMode() const { return Open; }
  int Width() const { return Open ? Open->Width : 0; }
  int Height() const { return Open ? Open->Height : 0; }
  int Colours() const { return Open ? Open->Colours : 0; }
  uint8_t Pixel(int x, int y) const { return OnScreen(x, y) ? Frame[Index(x, y)] : 0; }
  // Width x Height colour numbers, row after row.
  std::span<const uint8_t> Framebuffer() const { return Frame; }
  // How many times InitGraph or ClearDevice cleared the screen: each clear starts a new screen.
  uint64_t Clears() const { return ClearCount; }
  // Every OutTextXY since InitGraph or ClearDevice last cleared the screen.
  const std::vector<DrawnText>& TextsDrawn() const { return Texts; }
  // Those of them that the screen still shows whole: every dot of their letters in their colour,
  // which is not black.
  std::vector<DrawnText> TextsOnShow() const;

  static constexpr int UserDriverLimit = 10;

 private:
  struct InstalledDriver {
    std::string Name;
    DetectRoutine Detect = nullptr;
  };
  struct DrawingState {
    uint16_t Colour = 0;
    uint16_t FillColour = 0;
    FillPatternType FillPattern{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    uint16_t LinePattern = 0xFFFF;
    uint16_t Thickness = NormWidth;
    uint16_t Horizontal = LeftText, Vertical = TopText;
    int16_t X = 0, Y = 0;
  };

  bool OnScreen(int x, int y) const { return x >= 0 && y >= 0 && x < Width() && y < Height(); }
  size_t Index(int x, int y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(Width()) + static_cast<size_t>(x);
  }
  void Plot(int x, int y, uint16_t colour) {
    if (OnScreen(x, y)) Frame[Index(x, y)] = static_cast<uint8_t>(colour);
  }
  uint16_t InMode(uint16_t colour) const { return static_cast<uint16_t>(colour & (Colours() - 1)); }
  bool NeedsOpen();
  // NeedsOpen for an operation that draws: the drawing counts as the program's activity.
  bool Draws();
  void Fail(int16_t code) { Result = code; }
  // The modes of a driver number, built in or installed; null when it has none.
  const DriverInfo* InfoOf(int16_t driver) const;
  bool Known(int16_t driver) const;
  bool Runs(int16_t driver) const;
  std::string ImageNameOf(int16_t driver) const;
  bool AutoDetect(int16_t& driver, int16_t& mode);

  Adapter Display;
  BiosVideo& Video;
  Activity& Seen;
  int16_t Result = GrOk;
  std::string MissingFile;
  std::vector<std::string> Registered;
  std::vector<InstalledDriver> Installed;
  const GraphicsMode* Open = nullptr;
  int16_t OpenDriverNumber = 0;
  // The driver opened last, kept after CloseGraph: its modes are still named then.
  const DriverInfo* LastDriver = nullptr;
  uint8_t TextMode = ColorTextMode;        // the BIOS mode that InitGraph found on show
  std::vector<uint8_t> Frame;
  DrawingState Drawing;
  std::vector<DrawnText> Texts;
  uint64_t ClearCount = 0;
};

}  // namespace pc
