#pragma once
// The score of the practice: questions asked and answered right first time, and the runs of
// such answers. The question cycle keeps it; the score lines and the report show it.
#include <cstdint>

struct SessionScoreRecord {
  int16_t Asked = 0;           // questions answered, right in the end
  int16_t RightFirstTime = 0;  // questions whose first answer was right
  int16_t Streak = 0;          // consecutive questions right first time, up to the latest
  int16_t LongestStreak = 0;   // the largest Streak so far
  bool operator==(const SessionScoreRecord&) const = default;
};

inline SessionScoreRecord SessionScore;

inline void ResetSessionScore() { SessionScore = {}; }
