#include "practice/settings_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "input/number_text.h"
#include "practice/dos_file.h"
#include "settings/program_settings.h"

namespace {

constexpr std::string_view LineEnd = "\r\n";
constexpr int16_t LowestColour = 0, HighestColour = 15;
constexpr uint8_t HighestEventValue = 127;
constexpr int32_t LowestNumber = -32768, HighestNumber = 32767;
// Enough to hold any digit run beyond the 16-bit range without overflowing.
constexpr int32_t MagnitudeCap = 100'000;

// One line of the file: a colour or one value of an answer event.
struct SettingsLine {
  int16_t* Colour = nullptr;
  uint8_t* EventValue = nullptr;
};

std::array<SettingsLine, 10> Lines(ProgramSettingsRecord& settings) {
  AnswerEvent& right = settings.RightAnswerEvent;
  AnswerEvent& wrong = settings.WrongAnswerEvent;
  return {{{.Colour = &settings.MenuForeColor},
           {.Colour = &settings.MenuBackColor},
           {.EventValue = &right.Channel},
           {.EventValue = &right.Patch},
           {.EventValue = &right.Note},
           {.EventValue = &right.Velocity},
           {.EventValue = &wrong.Channel},
           {.EventValue = &wrong.Patch},
           {.EventValue = &wrong.Note},
           {.EventValue = &wrong.Velocity}}};
}

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsSpaceOrLineEnd(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// A token runs up to a blank or a control character, or to the end of the file (-1).
bool EndsToken(int c) { return c <= ' '; }

// Blanks, tabs and line ends are skipped, then a token is taken whole; it must be a decimal
// integer with an optional sign in the 16-bit range. The file is left just after the token.
bool ReadNumber(DosFileReader& file, int16_t& value) {
  int c;
  while (IsSpaceOrLineEnd(c = file.Peek())) file.Advance();
  bool negative = false, valid = true;
  int digits = 0;
  int32_t magnitude = 0;
  for (bool first = true; !EndsToken(c = file.Peek()); first = false) {
    file.Advance();
    if (first && (c == '+' || c == '-')) {
      negative = c == '-';
    } else if (IsDigit(c)) {
      ++digits;
      magnitude = std::min(magnitude * 10 + (c - '0'), MagnitudeCap);
    } else {
      valid = false;
    }
  }
  int32_t number = negative ? -magnitude : magnitude;
  if (!valid || digits == 0 || number < LowestNumber || number > HighestNumber) return false;
  value = static_cast<int16_t>(number);
  return true;
}

// A line ends at CR LF, or at a CR or LF alone.
void SkipRestOfLine(DosFileReader& file) {
  for (int c; (c = file.Peek()) >= 0;) {
    file.Advance();
    if (c == '\n') return;
    if (c == '\r') {
      if (file.Peek() == '\n') file.Advance();
      return;
    }
  }
}

}  // namespace

std::string SettingsReplacementName(std::string_view name) {
  size_t nameStart = name.find_last_of("\\:/");
  nameStart = nameStart == std::string_view::npos ? 0 : nameStart + 1;
  size_t dot = name.find('.', nameStart);
  std::string base(name.substr(0, dot));
  std::string extension = dot == std::string_view::npos ? "" : std::string(name.substr(dot + 1));
  UpperCaseText(extension);
  // A settings file that is itself named *.new must not be its own replacement.
  return base + (extension == "NEW" ? ".$$$" : ".new");
}

// The new contents go to a file beside the old one, which is replaced only once they are
// whole: emptying the old file first would lose the user's settings to a failed write.
void SaveSettings(std::string_view name) {
  std::string newName = SettingsReplacementName(name);
  uint16_t handle = 0;
  if (DosCreateFile(newName, handle) != DosSuccess) return;
  bool whole = true;
  for (const SettingsLine& line : Lines(ProgramSettings)) {
    std::string text = line.Colour ? IntegerText(*line.Colour) : IntegerText(*line.EventValue);
    text += LineEnd;
    whole = DosWriteText(handle, text) == DosSuccess && whole;
  }
  whole = DosCloseFile(handle) == DosSuccess && whole;
  if (!whole) {
    DosDeleteFile(newName);
    return;
  }
  uint16_t error = DosDeleteFile(name);
  if (error != DosSuccess && error != DosFileNotFound) {
    DosDeleteFile(newName);
    return;
  }
  // Should the rename fail, the new file stays: it is then the one whole copy.
  DosRenameFile(newName, name);
}

void LoadSettings(std::string_view name) {
  uint16_t handle = 0;
  if (DosOpenForReading(name, handle) != DosSuccess) return;
  DosFileReader file(handle);
  ProgramSettingsRecord read = ProgramSettings;
  ProgramSettingsRecord defaults = DefaultProgramSettings;
  std::array<SettingsLine, 10> lines = Lines(read);
  std::array<SettingsLine, 10> defaultLines = Lines(defaults);
  for (size_t i = 0; i < lines.size(); ++i) {
    int16_t number = 0;
    if (ReadNumber(file, number)) {
      SkipRestOfLine(file);
      if (lines[i].Colour) *lines[i].Colour = number;
      else *lines[i].EventValue = static_cast<uint8_t>(number);  // the low 8 bits: 300 is 44
    } else if (lines[i].Colour) {
      *lines[i].Colour = *defaultLines[i].Colour;
    } else {
      *lines[i].EventValue = *defaultLines[i].EventValue;
    }
  }
  DosCloseFile(handle);
  for (const SettingsLine& line : lines) {
    if (line.Colour) *line.Colour = std::clamp(*line.Colour, LowestColour, HighestColour);
    else *line.EventValue = std::min(*line.EventValue, HighestEventValue);
  }
  ProgramSettings = read;
}
