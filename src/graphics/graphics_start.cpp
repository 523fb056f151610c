#include "graphics/graphics_start.h"

#include <cstddef>
#include <limits>
#include <vector>

#include "console/text_console.h"
#include "graphics/driver_registration.h"
#include "input/mouse.h"
#include "input/number_text.h"
#include "pc/pc.h"

namespace {

constexpr uint8_t TypedLineLimit = 60;
constexpr uint8_t DriverNumberColumn = 40;  // just after the driver prompt's 39 characters
constexpr uint8_t ModeNumberColumn = 38;    // just after the mode prompt's 37 characters
constexpr std::string_view DriverPrompt = "Type number of Graphics Driver to use: ";
constexpr std::string_view ModePrompt = "Type number of Graphics Mode to use: ";

void WriteLine(std::string_view text = {}) {
  WriteText(text);
  WriteText("\r\n");
}

std::string_view AdapterName(int16_t driver) {
  return driver >= FirstAdapter && driver <= LastAdapter ? AdapterNames[static_cast<size_t>(driver)]
                                                         : std::string_view{};
}

const GraphicsKeywordRecord* FindKeyword(std::string_view word) {
  for (const GraphicsKeywordRecord& keyword : GraphicsKeywords)
    if (keyword.Keyword == word) return &keyword;
  return nullptr;
}

// The last command-line word that is a keyword, whatever its case; null when there is none.
const GraphicsKeywordRecord* CommandLineKeyword() {
  const GraphicsKeywordRecord* found = nullptr;
  for (int i = 1; i <= pc::ParamCount(); ++i) {
    std::string word = pc::ParamStr(i);
    UpperCaseText(word);
    if (const GraphicsKeywordRecord* keyword = FindKeyword(word)) found = keyword;
  }
  return found;
}

const DefaultGraphicsMode* DefaultModeOf(int16_t driver) {
  for (const DefaultGraphicsMode& entry : DefaultGraphicsModes)
    if (entry.Driver == driver) return &entry;
  return nullptr;
}

// Leading spaces skipped, then an optional sign and digits to the end; anything else is not a
// whole number and counts as 0. A number beyond the 16-bit range is held at the nearer bound
// rather than wrapped, so that it falls back as any other number out of range does.
int16_t TypedNumber(std::string_view line) {
  size_t at = line.find_first_not_of(' ');
  if (at == std::string_view::npos) return 0;
  bool negative = line[at] == '-';
  if (line[at] == '-' || line[at] == '+') ++at;
  if (at == line.size()) return 0;
  constexpr int32_t Beyond = std::numeric_limits<int16_t>::max() + 2;
  int32_t magnitude = 0;
  for (; at < line.size(); ++at) {
    if (line[at] < '0' || line[at] > '9') return 0;
    if (magnitude < Beyond) magnitude = magnitude * 10 + (line[at] - '0');
  }
  int32_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (value < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  return static_cast<int16_t>(value);
}

// The prompt with the proposal after it; what the user types overwrites the proposal on the
// screen, and an empty line keeps it.
void AskNumber(std::string_view prompt, uint8_t column, int16_t& value) {
  WriteText(prompt);
  WriteText(IntegerText(value));
  MoveCursor(column, CursorRow());
  std::string line = ReadLine(TypedLineLimit);
  if (!line.empty()) value = TypedNumber(line);
}

// The GraphResult of an InitGraph of GraphDriver and GraphMode.
int16_t TryStart() {
  pc::InitGraph(GraphDriver, GraphMode, BgiDriverPath);
  int16_t code = pc::GraphResult();
  GraphicsStarted = code == pc::GrOk;
  return code;
}

void ShowStartError(std::string_view title, int16_t code) {
  pc::CloseGraph();
  SetTextMode(ColorTextMode);
  WriteLine(title);
  WriteLine(pc::GraphErrorMsg(code));
  WriteLine();
  PressAnyKey();
}

void ShowTitleAndAdapter(int16_t detectedDriver) {
  SetTextMode(ColorTextMode);
  WriteLine("Initialize Graphics Screen; Choose Driver and Mode ");
  WriteLine();
  WriteLine();
  if (detectedDriver == pc::GrNotDetected) WriteText("No graphics adapter is detected.");
  else WriteText("Your computer has the " + std::string(AdapterName(detectedDriver)) + " graphics adapter.");
  WriteLine();
}

void ChooseDriver(int16_t detectedDriver) {
  for (;;) {
    ShowTitleAndAdapter(detectedDriver);
    WriteLine();
    WriteLine("These graphics adapters are supported:");
    WriteLine();
    for (int16_t i = FirstAdapter; i <= LastAdapter; ++i)
      WriteLine("   " + IntegerText(i) + ". " + std::string(AdapterName(i)));
    WriteLine();
    AskNumber(DriverPrompt, DriverNumberColumn, GraphDriver);
    if (GraphDriver < FirstAdapter || GraphDriver > LastAdapter) GraphDriver = detectedDriver;
    WriteLine();
    WriteText("Path to .bgi files ");
    BgiDriverPath.clear();
    int16_t code = TryStart();
    if (code == pc::GrOk) return;
    // The detected driver and mode become the next proposal.
    GraphMode = 0;
    GraphDriver = 0;
    pc::DetectGraph(GraphDriver, GraphMode);
    ShowStartError("Error loading graphics drivers", code);
  }
}

// Entered with the chosen driver open. Its modes are read once, now: after a failed start the
// driver is closed, and a BGI library names no modes of a closed driver, so the list shown
// again comes from this copy.
void ChooseMode(int16_t detectedDriver, int16_t detectedMode) {
  int16_t lo = 0, hi = 0;
  pc::GetModeRange(GraphDriver, lo, hi);
  const int16_t maxMode = pc::GetMaxMode();
  std::vector<std::string> modeNames;
  for (int16_t i = lo; i <= hi; ++i) modeNames.push_back(pc::GetModeName(i));
  for (;;) {
    ShowTitleAndAdapter(detectedDriver);
    if (GraphicsStarted) {
      WriteLine();
      WriteLine("Current graphics driver is " + std::string(AdapterName(GraphDriver)) + ".");
      WriteLine("Current graphics mode is " + pc::GetModeName(GraphMode) + ".");
    }
    WriteLine();
    WriteLine("These graphics modes are available:");
    WriteLine();
    for (int16_t i = lo; i <= hi; ++i)
      WriteLine("   " + IntegerText(i) + ". " + modeNames[static_cast<size_t>(i - lo)]);
    WriteLine();
    AskNumber(ModePrompt, ModeNumberColumn, GraphMode);
    if (GraphMode > maxMode || GraphMode < lo) GraphMode = detectedMode;
    int16_t code = TryStart();
    if (code == pc::GrOk) return;
    ShowStartError("Error loading graphics driver", code);
  }
}

// On one of the common adapters: the detected driver or the keyword's, in its default mode or
// the keyword's. True when graphics is on.
bool StartAutomatically(int16_t detectedDriver, const GraphicsKeywordRecord* keyword) {
  GraphDriver = keyword ? keyword->Driver : detectedDriver;
  // Each keyword's mode is its driver's default, except that VGA0, VGA1 and VGA2 choose one.
  GraphMode = keyword ? keyword->Mode : DefaultModeOf(GraphDriver)->Mode;
  if (TryStart() == pc::GrOk) return true;
  pc::CloseGraph();
  return false;
}

}  // namespace

void StartGraphics() {
  RegisterGraphicsDrivers();
  int16_t detectedDriver = 0, detectedMode = 0;
  pc::DetectGraph(detectedDriver, detectedMode);
  const GraphicsKeywordRecord* keyword = CommandLineKeyword();
  bool manual = keyword && keyword->Keyword == ManualKeyword;
  if (manual || !DefaultModeOf(detectedDriver) || !StartAutomatically(detectedDriver, keyword)) {
    ChooseDriver(detectedDriver);
    ChooseMode(detectedDriver, detectedMode);
  }
  ScreenMetrics = {.MaxX = pc::GetMaxX(), .MaxY = pc::GetMaxY()};
}

void ResetGraphicsStart() {
  GraphDriver = 0;
  GraphMode = 0;
  GraphicsStarted = false;
  ScreenMetrics = {};
  BgiDriverPath = DefaultBgiDriverPath;
}
