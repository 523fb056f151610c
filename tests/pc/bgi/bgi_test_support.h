#pragma once
// A PC for the graphics library's tests: a fresh machine with a chosen adapter, the program's
// calls to start a screen, and ways to read what the framebuffer shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "pc/pc.h"

namespace bgi_test {

constexpr std::string_view StandardImages[] = {"ATT", "CGA", "EGAVGA", "HERC", "IBM8514", "PC3270"};

inline void RegisterStandardImages() {
  for (std::string_view name : StandardImages)
    ASSERT_GE(pc::RegisterBGIdriver(pc::DriverImage(name).data()), 0) << name;
}

struct GraphicsPc {
  explicit GraphicsPc(pc::Adapter adapter = pc::Adapter::Vga, bool registerImages = true)
      : Machine({.Display = adapter}), Scope(Machine) {
    if (registerImages) RegisterStandardImages();
  }

  // InitGraph as the program calls it; the GraphResult it leaves.
  int16_t Start(int16_t driver, int16_t mode) {
    pc::InitGraph(driver, mode, "");
    return pc::GraphResult();
  }
  pc::GraphicsLibrary& Graphics() { return Machine.Graphics; }
  uint8_t Pixel(int x, int y) const { return Machine.Graphics.Pixel(x, y); }

  pc::Machine Machine;
  pc::MachineScope Scope;
};

// A block of the screen, one text line per row: '.' for colour 0, '#' for 15, a hex digit
// for the others.
inline std::vector<std::string> Picture(const pc::GraphicsLibrary& graphics, int left, int top, int right, int bottom) {
  std::vector<std::string> rows;
  for (int y = top; y <= bottom; ++y) {
    std::string row;
    for (int x = left; x <= right; ++x) {
      int colour = graphics.Pixel(x, y);
      row += colour == 0 ? '.' : colour == 15 ? '#' : "0123456789ABCDEF"[colour % 16];
    }
    rows.push_back(row);
  }
  return rows;
}

struct Point {
  int X, Y;
  bool operator==(const Point&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Point& p) { return out << "(" << p.X << ", " << p.Y << ")"; }
};

struct Box {
  int Left, Top, Right, Bottom;
  bool operator==(const Box&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "[" << b.Left << ".." << b.Right << "] x [" << b.Top << ".." << b.Bottom << "]";
  }
};

// Every pixel not black, in reading order.
inline std::vector<Point> LitPixels(const pc::GraphicsLibrary& graphics) {
  std::vector<Point> lit;
  for (int y = 0; y < graphics.Height(); ++y)
    for (int x = 0; x < graphics.Width(); ++x)
      if (graphics.Pixel(x, y) != 0) lit.push_back({x, y});
  return lit;
}

inline std::optional<Box> LitBounds(const pc::GraphicsLibrary& graphics) {
  std::optional<Box> box;
  for (Point p : LitPixels(graphics)) {
    if (!box) box = Box{p.X, p.Y, p.X, p.Y};
    box->Left = std::min(box->Left, p.X);
    box->Right = std::max(box->Right, p.X);
    box->Top = std::min(box->Top, p.Y);
    box->Bottom = std::max(box->Bottom, p.Y);
  }
  return box;
}

constexpr pc::FillPatternType SolidFill{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

}  // namespace bgi_test
