#pragma once
// A PC for the tests of the question screen: a fresh machine with a chosen adapter and a
// virtual clock, a graphics screen started as the program starts it, and looks at its pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <set>
#include <string_view>

#include "graphics/graphics_start.h"
#include "pc/pc.h"
#include "practice/program_state.h"
#include "practice/session_clock.h"
#include "practice/session_score.h"

namespace practice_test {

// A screen the program can run on, with the quantities of the question screen worked out by
// hand from its largest coordinates.
struct ScreenCase {
  const char* Name = "";
  pc::Adapter Display = pc::Adapter::Vga;
  int16_t Driver = 0, Mode = 0;
  int X = 0, Y = 0;    // the largest coordinates
  uint8_t White = 15;  // what colour 15 becomes in the mode
  int T = 0, G = 0;    // the treble staff's top line, the gap between lines
};

inline void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.Name; }

inline constexpr ScreenCase Vga480{"Vga640x480", pc::Adapter::Vga, pc::VgaDriver, 2, 639, 479, 15, 119, 23};
inline constexpr ScreenCase Vga350{"Vga640x350", pc::Adapter::Vga, pc::VgaDriver, 1, 639, 349, 15, 87, 17};
// Two colours: colour 15 keeps its lowest bit.
inline constexpr ScreenCase Cga200{"Cga640x200", pc::Adapter::Cga, pc::CgaDriver, 4, 639, 199, 1, 49, 9};
inline constexpr ScreenCase Ibm768{"Ibm8514_1024x768", pc::Adapter::Ibm8514, pc::Ibm8514Driver, 1, 1023, 767, 15, 191, 38};

inline constexpr ScreenCase AllScreens[] = {Vga480, Vga350, Cga200, Ibm768};

inline void RegisterDrivers() {
  for (std::string_view name : {"CGA", "EGAVGA", "IBM8514"})
    ASSERT_GE(pc::RegisterBGIdriver(pc::DriverImage(name).data()), 0) << name;
}

// The graphics screen as the program has it once graphics have started, its size kept.
inline void StartScreen(int16_t driver, int16_t mode) {
  RegisterDrivers();
  pc::InitGraph(driver, mode, "");
  ASSERT_EQ(pc::GraphResult(), pc::GrOk);
  ScreenMetrics = {.MaxX = pc::GetMaxX(), .MaxY = pc::GetMaxY()};
}

inline void ResetQuestionScreenState() {
  ResetProgramState();
  ResetGraphicsStart();
  ResetSessionScore();
  ResetSessionClock();
}

struct GraphicsMachine {
  explicit GraphicsMachine(const ScreenCase& screen = Vga480)
      : Machine({.Display = screen.Display, .Clock = &Clock}), Scope(Machine) {
    ResetQuestionScreenState();
    StartScreen(screen.Driver, screen.Mode);
  }

  uint8_t Pixel(int x, int y) const { return Machine.Graphics.Pixel(x, y); }
  // The rows of a column that are not black.
  std::set<int> LitRows(int x) const {
    std::set<int> rows;
    for (int y = 0; y < Machine.Graphics.Height(); ++y)
      if (Pixel(x, y) != 0) rows.insert(y);
    return rows;
  }
  void SetTime(int hours, int minutes, int seconds) {
    Clock.Set(((hours * 60LL + minutes) * 60 + seconds) * 1'000'000);
  }

  pc::VirtualClock Clock;
  pc::Machine Machine;
  pc::MachineScope Scope;
};

}  // namespace practice_test
