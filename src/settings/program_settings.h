#pragma once
// The options that survive from one run to the next: the menu colours and the MIDI events
// that answer a right and a wrong note.
#include <cstdint>

struct AnswerEvent {
  uint8_t Channel = 0;  // 1 to 16 for a message to go out
  uint8_t Patch = 0;
  uint8_t Note = 0;
  uint8_t Velocity = 0;
  bool operator==(const AnswerEvent&) const = default;
};

struct ProgramSettingsRecord {
  int16_t MenuForeColor = 0;
  int16_t MenuBackColor = 0;
  AnswerEvent RightAnswerEvent;
  AnswerEvent WrongAnswerEvent;
  bool operator==(const ProgramSettingsRecord&) const = default;
};

// The start values, which are also what the settings reader falls back on.
constexpr ProgramSettingsRecord DefaultProgramSettings{
    .MenuForeColor = 15,
    .MenuBackColor = 1,
    .RightAnswerEvent = {.Channel = 10, .Patch = 99, .Note = 54, .Velocity = 100},
    .WrongAnswerEvent = {.Channel = 10, .Patch = 99, .Note = 55, .Velocity = 100},
};

inline ProgramSettingsRecord ProgramSettings = DefaultProgramSettings;

inline void ResetProgramSettings() { ProgramSettings = DefaultProgramSettings; }
