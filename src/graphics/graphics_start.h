#pragma once
// The switch to graphics, once per run: a fixed driver and mode on the common adapters, a
// command-line word to force another or the chooser, and the text-mode chooser of driver and
// mode, repeated until a start succeeds.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Driver and mode for InitGraph; the start-up fills them with DetectGraph before StartGraphics.
inline int16_t GraphDriver = 0;
inline int16_t GraphMode = 0;
// The last InitGraph of StartGraphics succeeded.
inline bool GraphicsStarted = false;

// The largest coordinates of the graphics screen, which all drawing scales to.
struct ScreenMetricsRecord {
  int16_t MaxX = 0;
  int16_t MaxY = 0;
  bool operator==(const ScreenMetricsRecord&) const = default;
};
inline ScreenMetricsRecord ScreenMetrics;

// Handed to every InitGraph (at most 25 characters); with every driver registered no file is
// looked for there.
constexpr std::string_view DefaultBgiDriverPath = "./bgi";
inline std::string BgiDriverPath{DefaultBgiDriverPath};

constexpr int16_t FirstAdapter = 1, LastAdapter = 10;
// The display names of the graphics library's drivers, by driver number (0 is none).
inline constexpr std::array<std::string_view, LastAdapter + 1> AdapterNames{
    "",
    "CGA",
    "MCGA",
    "EGA",
    "EGA64 (EGA card with 64K of memory)",
    "EGAmono",
    "IBM8514",
    "HercMono (Hercules Monochrome)",
    "AT&T400",
    "VGA",
    "PC3270",
};

// The command-line words that force a driver and mode, or the chooser (MAN, with no driver).
struct GraphicsKeywordRecord {
  std::string_view Keyword;
  int16_t Driver = 0;
  int16_t Mode = 0;
};
constexpr std::string_view ManualKeyword = "MAN";
inline constexpr std::array<GraphicsKeywordRecord, 8> GraphicsKeywords{{
    {ManualKeyword, 0, 0},
    {"CGA", 1, 4},
    {"EGA", 3, 1},
    {"VGA", 9, 1},
    {"VGA0", 9, 0},
    {"VGA1", 9, 1},
    {"VGA2", 9, 2},
    {"HERC", 7, 0},
}};

// The drivers that start without asking, and the mode each starts in.
struct DefaultGraphicsMode {
  int16_t Driver = 0;
  int16_t Mode = 0;
};
inline constexpr std::array<DefaultGraphicsMode, 4> DefaultGraphicsModes{{
    {1, 4},  // CGA 640 x 200, two colours
    {3, 1},  // EGA 640 x 350
    {7, 0},  // HercMono 720 x 348
    {9, 1},  // VGA 640 x 350
}};

// Registers the drivers, chooses and starts a driver and mode, and fills ScreenMetrics. It
// returns only with graphics on.
void StartGraphics();

// The start values: driver 0 (detect), mode 0, not started, no metrics, the path "./bgi".
void ResetGraphicsStart();
