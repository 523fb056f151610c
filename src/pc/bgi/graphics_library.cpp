#include "pc/bgi/graphics_library.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "pc/bgi/driver_image.h"
#include "pc/bgi/font8x8.h"
#include "pc/registers.h"

namespace pc {

namespace {

constexpr uint8_t BiosSetMode = 0x00, BiosVideoState = 0x0F;
constexpr uint8_t BiosKeepMemory = 0x80;  // bit 7 of a mode number: leave screen memory as it is

// Line patterns, first pixel in bit 15; the dash lengths are our own.
constexpr uint16_t LinePatterns[] = {0xFFFF, 0xCCCC, 0xFE38, 0xFFC0};

constexpr uint16_t FullAspect = 10000;
// Radii beyond any screen are cut here, so that the ellipse arithmetic fits in 64 bits.
constexpr int64_t RadiusLimit = 16383;

constexpr size_t DriverNameLimit = 8;

std::string DriverName(std::string_view name) {
  std::string cut(name.substr(0, DriverNameLimit));
  for (char& c : cut) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return cut;
}

}  // namespace

GraphicsLibrary::GraphicsLibrary(Adapter display, BiosVideo& video, Activity& seen)
    : Display(display), Video(video), Seen(seen) {}

void GraphicsLibrary::DetectGraph(int16_t& driver, int16_t& mode) {
  Detection detected = DetectAdapter(Display);
  driver = detected.Driver;
  mode = detected.Mode;
  if (driver == GrNotDetected) Fail(GrNotDetected);
}

// Installed drivers' routines come first, in the order they were installed, as a user driver
// is meant to win over the built-in detection; DetectGraph asks only the built-in one.
bool GraphicsLibrary::AutoDetect(int16_t& driver, int16_t& mode) {
  for (size_t i = 0; i < Installed.size(); ++i) {
    if (!Installed[i].Detect) continue;
    int16_t found = Installed[i].Detect();
    if (found >= 0) {
      driver = static_cast<int16_t>(FirstUserDriver + i);
      mode = found;
      return true;
    }
  }
  Detection detected = DetectAdapter(Display);
  driver = detected.Driver;
  mode = detected.Mode;
  return driver != GrNotDetected;
}

const DriverInfo* GraphicsLibrary::InfoOf(int16_t driver) const {
  if (const DriverInfo* info = BuiltInDriver(driver)) return info;
  if (!Known(driver)) return nullptr;
  return UserDriverInfo(Installed[static_cast<size_t>(driver - FirstUserDriver)].Name);
}

bool GraphicsLibrary::Known(int16_t driver) const {
  return BuiltInDriver(driver) ||
         (driver >= FirstUserDriver && driver < FirstUserDriver + static_cast<int>(Installed.size()));
}

// An installed driver runs where the VGA driver does: super-VGA cards are VGAs and more.
bool GraphicsLibrary::Runs(int16_t driver) const {
  return AdapterRuns(Display, BuiltInDriver(driver) ? driver : VgaDriver);
}

std::string GraphicsLibrary::ImageNameOf(int16_t driver) const {
  if (const DriverInfo* info = BuiltInDriver(driver)) return std::string(info->ImageName);
  return Installed[static_cast<size_t>(driver - FirstUserDriver)].Name;
}

// On failure driver and mode keep what the caller passed, except that a failed detection
// gives driver GrNotDetected as DetectGraph does.
void GraphicsLibrary::InitGraph(int16_t& driver, int16_t& mode, std::string_view) {
  int16_t chosenDriver = driver, chosenMode = mode;
  if (chosenDriver == DetectDriver && !AutoDetect(chosenDriver, chosenMode)) {
    driver = GrNotDetected;
    Fail(GrNotDetected);
    return;
  }
  if (!Known(chosenDriver)) return Fail(GrInvalidDriver);
  if (!Runs(chosenDriver)) return Fail(GrNotDetected);
  std::string image = ImageNameOf(chosenDriver);
  // Drive C: carries no driver files, so a driver whose image was not registered is not found.
  if (std::find(Registered.begin(), Registered.end(), image) == Registered.end()) {
    MissingFile = image + ".BGI";
    return Fail(GrFileNotFound);
  }
  const DriverInfo* info = InfoOf(chosenDriver);
  const GraphicsMode* chosen = info ? info->Find(chosenMode) : nullptr;
  if (!chosen) return Fail(GrInvalidMode);

  if (Video.InTextMode()) {
    Registers state;
    state.SetAH(BiosVideoState);
    Video.Service(state);
    TextMode = state.AL();
  }
  Seen.Note();
  Open = chosen;
  OpenDriverNumber = chosenDriver;
  LastDriver = info;
  Frame.assign(static_cast<size_t>(chosen->Width) * static_cast<size_t>(chosen->Height), 0);
  Drawing = {};
  Drawing.Colour = Drawing.FillColour = GetMaxColor();
  Texts.clear();
  ++ClearCount;
  Video.EnterGraphicsMode(chosen->BiosMode != NoBiosMode ? chosen->BiosMode : TextMode);
  driver = chosenDriver;
  mode = chosenMode;
  Result = GrOk;
}

int16_t GraphicsLibrary::GraphResult() {
  int16_t code = Result;
  Result = GrOk;
  return code;
}

// Each message fits in 40 characters, so that it shows on one text row behind a caller's words.
std::string GraphicsLibrary::GraphErrorMsg(int16_t code) const {
  switch (code) {
    case GrOk: return "No error";
    case GrNoInitGraph: return "Graphics not started: InitGraph first";
    case GrNotDetected: return "No graphics hardware for this driver";
    case GrFileNotFound:
      return "Driver file not found" + (MissingFile.empty() ? std::string() : " (" + MissingFile + ")");
    case GrInvalidDriver: return "Not a valid graphics driver";
    case GrNoLoadMem: return "Not enough memory for the driver";
    case GrNoScanMem: return "Not enough memory for a scan fill";
    case GrNoFloodMem: return "Not enough memory for a flood fill";
    case GrFontNotFound: return "Font file not found";
    case GrNoFontMem: return "Not enough memory for the font";
    case GrInvalidMode: return "Not a mode of this graphics driver";
    case GrError: return "Graphics error";
    case GrIoError: return "Graphics input or output error";
    case GrInvalidFont: return "Not a valid font file";
    case GrInvalidFontNum: return "No font with this number";
    case GrInvalidVersion: return "Graphics driver version not supported";
    default: return "Graphics error number " + std::to_string(code);
  }
}

// The text mode comes back with its screen memory as the program left it. A program that has
// already set a text mode through the BIOS keeps the mode it chose.
void GraphicsLibrary::CloseGraph() {
  if (!Open) return;
  Seen.Note();
  if (OnShow()) {
    Registers regs;
    regs.AX = Registers::Word(BiosSetMode, static_cast<uint8_t>(BiosKeepMemory | TextMode));
    Video.Service(regs);
  }
  Open = nullptr;
  Frame.clear();
  Texts.clear();
}

void GraphicsLibrary::GetModeRange(int16_t driver, int16_t& lo, int16_t& hi) {
  const DriverInfo* info = InfoOf(driver);
  if (!info) {
    lo = hi = -1;
    return Fail(GrInvalidDriver);
  }
  lo = info->Modes.front().Number;
  hi = info->Modes.back().Number;
}

// With no driver open the names come from the driver opened last, so a list of modes can be
// shown again after a failed start; before any start there is none to name.
std::string GraphicsLibrary::GetModeName(int16_t mode) {
  if (!LastDriver) {
    Fail(GrNoInitGraph);
    return {};
  }
  const GraphicsMode* found = LastDriver->Find(mode);
  if (!found) {
    Fail(GrInvalidMode);
    return {};
  }
  return found->Name;
}

int16_t GraphicsLibrary::GetMaxMode() {
  if (!LastDriver) {
    Fail(GrNoInitGraph);
    return -1;
  }
  return LastDriver->Modes.back().Number;
}

bool GraphicsLibrary::NeedsOpen() {
  if (Open) return true;
  Fail(GrNoInitGraph);
  return false;
}

bool GraphicsLibrary::Draws() {
  if (!NeedsOpen()) return false;
  Seen.Note();
  return true;
}

void GraphicsLibrary::ClearDevice() {
  if (!Draws()) return;
  std::fill(Frame.begin(), Frame.end(), 0);
  Texts.clear();
  Drawing.X = Drawing.Y = 0;
  ++ClearCount;
}

// Colour numbers keep the bits the mode has, as the adapter's planes do.
void GraphicsLibrary::SetColor(uint16_t colour) {
  if (NeedsOpen()) Drawing.Colour = InMode(colour);
}

void GraphicsLibrary::SetLineStyle(uint16_t style, uint16_t pattern, uint16_t thickness) {
  if (style > UserBitLn || (thickness != NormWidth && thickness != ThickWidth)) return Fail(GrError);
  Drawing.LinePattern = style == UserBitLn ? pattern : LinePatterns[style];
  Drawing.Thickness = thickness;
}

// Bresenham, both ends drawn, always from the left (or upper) end so that the pixels do not
// depend on the order of the ends; pixels off the screen are left out. A thick line adds the
// rows above and below a mostly horizontal line, the columns either side of a mostly vertical
// one.
void GraphicsLibrary::Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!Draws()) return;
  if (x1 > x2 || (x1 == x2 && y1 > y2)) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  int stepX = x1 < x2 ? 1 : -1, stepY = y1 < y2 ? 1 : -1;
  bool horizontal = dx >= dy;
  int error = dx - dy;
  int x = x1, y = y1;
  for (unsigned step = 0;; ++step) {
    if (Drawing.LinePattern & (0x8000u >> (step % 16))) {
      if (Drawing.Thickness == ThickWidth) {
        for (int side = -1; side <= 1; ++side)
          horizontal ? Plot(x, y + side, Drawing.Colour) : Plot(x + side, y, Drawing.Colour);
      } else {
        Plot(x, y, Drawing.Colour);
      }
    }
    if (x == x2 && y == y2) break;
    int twice = 2 * error;
    if (twice > -dy) {
      error -= dy;
      x += stepX;
    }
    if (twice < dx) {
      error += dx;
      y += stepY;
    }
  }
}

void GraphicsLibrary::MoveTo(int16_t x, int16_t y) {
  if (!NeedsOpen()) return;
  Drawing.X = x;
  Drawing.Y = y;
}

void GraphicsLibrary::SetFillPattern(const FillPatternType& pattern, uint16_t colour) {
  if (!NeedsOpen()) return;
  Drawing.FillPattern = pattern;
  Drawing.FillColour = InMode(colour);
}

// The screen shows 4:3 whatever the mode, so one pixel is (4 / width) wide and (3 / height)
// high. A circle of x radius r then needs y radius r * (4 * height) / (3 * width), which is
// xasp / yasp with yasp = 10000 and xasp = 10000 * 4 * height / (3 * width), truncated.
// 640 x 480 and 1024 x 768 give 10000, 640 x 350 gives 7291, 640 x 200 4166.
void GraphicsLibrary::GetAspectRatio(uint16_t& xasp, uint16_t& yasp) {
  yasp = FullAspect;
  if (!NeedsOpen()) {
    xasp = FullAspect;
    return;
  }
  xasp = static_cast<uint16_t>(int64_t{FullAspect} * 4 * Height() / (3 * int64_t{Width()}));
}

// The ellipse holds the pixel centres inside the ellipse of radii rx + 1/2 and ry + 1/2, so
// that its top and bottom rows are as wide as its sides are high. A pixel of it with a
// neighbour outside (left, right, above or below) is outline, in the drawing colour; the rest
// is filled in the fill pattern (fill colour where a bit is set, black elsewhere). The outline
// is one pixel wide whatever the line thickness.
void GraphicsLibrary::FillEllipse(int16_t x, int16_t y, uint16_t xRadius, uint16_t yRadius) {
  if (!Draws()) return;
  const int64_t rx = std::min<int64_t>(xRadius, RadiusLimit), ry = std::min<int64_t>(yRadius, RadiusLimit);
  const int64_t across = (2 * rx + 1) * (2 * rx + 1), down = (2 * ry + 1) * (2 * ry + 1);
  // The largest k with 4 k^2 down <= across (down - 4 dy^2): the half-width of row dy.
  auto halfWidth = [&](int64_t dy) -> int64_t {
    if (dy < -ry || dy > ry) return -1;
    const int64_t room = across * (down - 4 * dy * dy);
    auto k = static_cast<int64_t>(std::sqrt(static_cast<double>(room) / static_cast<double>(4 * down)));
    while (k > 0 && 4 * k * k * down > room) --k;
    while (4 * (k + 1) * (k + 1) * down <= room) ++k;
    return k;
  };
  const int64_t first = std::max<int64_t>(-ry, -y), last = std::min<int64_t>(ry, Height() - 1 - y);
  for (int64_t dy = first; dy <= last; ++dy) {
    const int64_t width = halfWidth(dy);
    const int64_t inner = std::min({width - 1, halfWidth(dy - 1), halfWidth(dy + 1)});
    const int row = static_cast<int>(y + dy);
    const uint8_t bits = Drawing.FillPattern[static_cast<size_t>(row % 8)];
    const int64_t left = std::max<int64_t>(-width, -x), right = std::min<int64_t>(width, Width() - 1 - x);
    for (int64_t dx = left; dx <= right; ++dx) {
      const int column = static_cast<int>(x + dx);
      uint16_t colour = Drawing.Colour;
      if (std::abs(dx) <= inner) colour = (bits & (0x80 >> (column % 8))) ? Drawing.FillColour : 0;
      Plot(column, row, colour);
    }
  }
}

void GraphicsLibrary::SetTextJustify(uint16_t horizontal, uint16_t vertical) {
  if (horizontal > RightText || vertical > TopText) return Fail(GrError);
  Drawing.Horizontal = horizontal;
  Drawing.Vertical = vertical;
}

// Justification places the text's 8 x 8 cells: centred text starts half its width left of the
// point, right text ends in the point's column, bottom text in the point's row, and vertically
// centred text takes rows y - 4 to y + 3.
void GraphicsLibrary::OutTextXY(int16_t x, int16_t y, std::string_view text) {
  if (!Draws()) return;
  const int width = GlyphWidth * static_cast<int>(text.size());
  int left = x, top = y;
  if (Drawing.Horizontal == CenterText) left -= width / 2;
  else if (Drawing.Horizontal == RightText) left -= width - 1;
  if (Drawing.Vertical == CenterText) top -= GlyphHeight / 2;
  else if (Drawing.Vertical == BottomText) top -= GlyphHeight - 1;
  Texts.push_back({x, y, std::string(text), left, top, static_cast<uint8_t>(Drawing.Colour)});
  for (size_t i = 0; i < text.size(); ++i) {
    const auto& rows = Glyph(static_cast<uint8_t>(text[i]));
    const int cellLeft = left + GlyphWidth * static_cast<int>(i);
    for (int row = 0; row < GlyphHeight; ++row)
      for (int column = 0; column < GlyphWidth; ++column)
        if (rows[static_cast<size_t>(row)] & (0x80 >> column)) Plot(cellLeft + column, top + row, Drawing.Colour);
  }
}

std::vector<DrawnText> GraphicsLibrary::TextsOnShow() const {
  std::vector<DrawnText> shown;
  for (const DrawnText& drawn : Texts) {
    // Text in black, as the screen is cleared to, shows nothing: it is how old text is wiped.
    bool whole = drawn.Colour != 0;
    for (size_t i = 0; i < drawn.Text.size() && whole; ++i) {
      const auto& rows = Glyph(static_cast<uint8_t>(drawn.Text[i]));
      const int cellLeft = drawn.Left + GlyphWidth * static_cast<int>(i);
      for (int row = 0; row < GlyphHeight && whole; ++row)
        for (int column = 0; column < GlyphWidth && whole; ++column) {
          int px = cellLeft + column, py = drawn.Top + row;
          if ((rows[static_cast<size_t>(row)] & (0x80 >> column)) && OnScreen(px, py))
            whole = Frame[Index(px, py)] == drawn.Colour;
        }
    }
    if (whole) shown.push_back(drawn);
  }
  return shown;
}

int16_t GraphicsLibrary::RegisterBGIdriver(const uint8_t* image) {
  ImageCheck check = CheckDriverImage(image);
  int16_t code = GrOk;
  int16_t driver = 0;
  if (check.Verdict == ImageVerdict::Damaged) code = GrInvalidDriver;
  else if (check.Verdict == ImageVerdict::WrongVersion) code = GrInvalidVersion;
  else if (!(driver = BuiltInDriverOfImage(check.Name))) {
    for (size_t i = 0; i < Installed.size() && !driver; ++i)
      if (SameDriverName(Installed[i].Name, check.Name)) driver = static_cast<int16_t>(FirstUserDriver + i);
    if (!driver) code = GrInvalidDriver;
  }
  if (code != GrOk) {
    Fail(code);
    return code;
  }
  if (std::find(Registered.begin(), Registered.end(), check.Name) == Registered.end()) Registered.push_back(check.Name);
  return driver;
}

// A name already known gives its own number again; an installed name takes the new routine.
int16_t GraphicsLibrary::InstallUserDriver(std::string_view name, DetectRoutine detect) {
  std::string cut = DriverName(name);
  if (cut.empty()) {
    Fail(GrError);
    return GrError;
  }
  if (int16_t builtIn = BuiltInDriverOfImage(cut)) return builtIn;
  for (size_t i = 0; i < Installed.size(); ++i)
    if (Installed[i].Name == cut) {
      Installed[i].Detect = detect;
      return static_cast<int16_t>(FirstUserDriver + i);
    }
  if (Installed.size() == UserDriverLimit) {
    Fail(GrError);
    return GrError;
  }
  Installed.push_back({cut, detect});
  return static_cast<int16_t>(FirstUserDriver + Installed.size() - 1);
}

}  // namespace pc
