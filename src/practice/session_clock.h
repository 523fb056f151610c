#pragma once
// The time spent answering, from the PC's real-time clock, and the texts that show it with the
// score: the four score lines of each question and the final report.
#include <cstdint>
#include <string>

struct TimeMark {
  int16_t Hours = 0;    // 0..23
  int16_t Minutes = 0;  // 0..59
  int16_t Seconds = 0;  // 0..59
  bool operator==(const TimeMark&) const = default;
};

struct SessionClockRecord {
  bool ClockStarted = false;
  TimeMark StartMark;   // the first answer of the session
  TimeMark LatestMark;  // the latest answer
  bool operator==(const SessionClockRecord&) const = default;
};

inline SessionClockRecord SessionClock;

inline void ResetSessionClock() { SessionClock = {}; }

// The value of a two-digit packed BCD byte.
uint8_t BcdToBinary(uint8_t b);
// The time of day from the BIOS real-time clock, in whole seconds.
TimeMark ReadClock();
void MarkSessionStart();
void MarkSessionLatest();
// LatestMark - StartMark as hours, minutes and seconds; passes midnight once at most.
TimeMark ElapsedTime();

// 100 * RightFirstTime / Asked to the nearest whole number, halves away from zero; 0 with
// nothing asked.
int32_t PercentRight();
// A time in seconds to the nearest hundredth.
struct Hundredths {
  int32_t Whole = 0;     // W, whole seconds
  int32_t Fraction = 0;  // F, hundredths, 0..99
  bool operator==(const Hundredths&) const = default;
};
// The elapsed seconds per question asked, halves of a hundredth away from zero; 0.00 with
// nothing asked.
Hundredths AverageTimePerQuestion();

// The whole seconds from the first answer to the latest, as the report tells them.
int32_t SessionSeconds();
// AverageTimePerQuestion as the score lines and the report show it: 3.50.
std::string AverageTimeText();

// The four score lines at the top right of a question's screen.
void DrawScoreLines();
// The report on a cleared screen; returns after a key or a mouse button.
void ShowFinalReport();
