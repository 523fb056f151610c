#include "practice/session_clock.h"

#include <string>

#include "graphics/graphics_start.h"
#include "input/mouse.h"
#include "input/number_text.h"
#include "pc/pc.h"
#include "practice/session_score.h"

namespace {

constexpr uint8_t RtcInterrupt = 0x1A;
constexpr uint8_t RtcReadTime = 0x02;
constexpr int32_t SecondsPerHour = 3600, SecondsPerMinute = 60, MinutesPerHour = 60;
constexpr int LineSpacing = 10;

// Line k of the score lines and of the report, from a twentieth of the screen down.
int16_t LineY(int k) { return static_cast<int16_t>(ScreenMetrics.MaxY / 20 + LineSpacing * k); }

int32_t ElapsedSeconds(const TimeMark& t) {
  return SecondsPerHour * int32_t{t.Hours} + SecondsPerMinute * int32_t{t.Minutes} + t.Seconds;
}

int32_t TotalMinutes(const TimeMark& t) { return MinutesPerHour * int32_t{t.Hours} + t.Minutes; }

std::string RightLine() {
  return IntegerText(SessionScore.RightFirstTime) + " out of " + IntegerText(SessionScore.Asked) + " (" +
         IntegerText(PercentRight()) + " percent)";
}

std::string StreakLine() {
  return IntegerText(SessionScore.Streak) + " in a row correct; longest streak " +
         IntegerText(SessionScore.LongestStreak);
}

}  // namespace

uint8_t BcdToBinary(uint8_t b) { return static_cast<uint8_t>((b >> 4) * 10 + (b & 15)); }

// The carry flag (clock not running) is not looked at.
TimeMark ReadClock() {
  pc::Registers regs;
  regs.SetAH(RtcReadTime);
  pc::Intr(RtcInterrupt, regs);
  return {.Hours = BcdToBinary(regs.CH()), .Minutes = BcdToBinary(regs.CL()), .Seconds = BcdToBinary(regs.DH())};
}

void MarkSessionStart() { SessionClock.StartMark = ReadClock(); }

void MarkSessionLatest() { SessionClock.LatestMark = ReadClock(); }

TimeMark ElapsedTime() {
  const TimeMark& start = SessionClock.StartMark;
  TimeMark latest = SessionClock.LatestMark;
  if (start.Seconds > latest.Seconds) {
    latest.Seconds += 60;
    --latest.Minutes;
  }
  if (start.Minutes > latest.Minutes) {
    latest.Minutes += 60;
    --latest.Hours;
  }
  if (start.Hours > latest.Hours) latest.Hours += 24;
  return {.Hours = static_cast<int16_t>(latest.Hours - start.Hours),
          .Minutes = static_cast<int16_t>(latest.Minutes - start.Minutes),
          .Seconds = static_cast<int16_t>(latest.Seconds - start.Seconds)};
}

// In reals, so that 100 times a count never overflows; the product comes before the division.
int32_t PercentRight() {
  if (SessionScore.Asked == 0) return 0;
  return ClampRound(100.0 * SessionScore.RightFirstTime / SessionScore.Asked);
}

// Hundredths of E / Asked as (100 E) / Asked, so that a quotient lying on a half of a hundredth
// is rounded from its exact value.
Hundredths AverageTimePerQuestion() {
  if (SessionScore.Asked == 0) return {};
  const int32_t hundredths = ClampRound(100.0 * ElapsedSeconds(ElapsedTime()) / SessionScore.Asked);
  return {.Whole = hundredths / 100, .Fraction = hundredths % 100};
}

int32_t SessionSeconds() { return ElapsedSeconds(ElapsedTime()); }

std::string AverageTimeText() {
  const Hundredths average = AverageTimePerQuestion();
  return IntegerText(average.Whole) + "." + (average.Fraction < 10 ? "0" : "") + IntegerText(average.Fraction);
}

void DrawScoreLines() {
  const auto x = static_cast<int16_t>((3 * int32_t{ScreenMetrics.MaxX}) / 4);
  pc::SetTextJustify(pc::CenterText, pc::TopText);
  pc::OutTextXY(x, LineY(0), RightLine());
  pc::OutTextXY(x, LineY(1), StreakLine());
  const TimeMark elapsed = ElapsedTime();
  pc::OutTextXY(x, LineY(2),
                "Time: " + IntegerText(TotalMinutes(elapsed)) + ":" + (elapsed.Seconds < 10 ? "0" : "") +
                    IntegerText(elapsed.Seconds));
  pc::OutTextXY(x, LineY(3), "Average time per question: " + AverageTimeText() + " seconds");
}

void ShowFinalReport() {
  pc::ClearDevice();
  pc::SetTextJustify(pc::CenterText, pc::TopText);
  const auto x = static_cast<int16_t>(ScreenMetrics.MaxX / 2);
  pc::OutTextXY(x, LineY(0), RightLine());
  pc::OutTextXY(x, LineY(1), StreakLine());
  const TimeMark elapsed = ElapsedTime();
  pc::OutTextXY(x, LineY(2),
                "It took you " + IntegerText(TotalMinutes(elapsed)) + " minutes " + IntegerText(elapsed.Seconds) +
                    " seconds to do " + IntegerText(SessionScore.Asked) + " questions,");
  pc::OutTextXY(x, LineY(3), "an average of " + AverageTimeText() + " seconds per question");
  pc::OutTextXY(x, LineY(5), "Press space to continue");
  // Any key or mouse button continues, whatever the line says.
  WaitKeyOrButton();
}
