// Reading back History.csv and Questions.csv: which lines are whole records, and what a file's
// text gives.
#include "practice/history_files.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

struct LineCase {
  const char* Name;
  const char* Line;
  bool Read;
};

std::string CaseName(const testing::TestParamInfo<LineCase>& info) { return info.param.Name; }

class SessionLineReading : public testing::TestWithParam<LineCase> {};

TEST_P(SessionLineReading, GivenALineOfHistoryThenOnlyAWholeRecordIsRead) {
  EXPECT_EQ(ReadSessionLine(GetParam().Line).has_value(), GetParam().Read) << GetParam().Line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SessionLineReading,
    testing::Values(LineCase{"Whole", "2026-12-24 10:00:00,0,\"C Position\",3,2,2,14,4.67\r", true},
                    LineCase{"NameWithCommaAndQuote", "2026-12-24 10:00:00,4,\"a, \"\"b\"\"\",3,2,2,14,4.67", true},
                    LineCase{"LargestCounts", "2026-12-24 10:00:00,0,\"C\",2147483647,2147483647,7,1e300,1e6", true},
                    LineCase{"Header", "started,range,range_name,asked,right_first_time,longest_streak,seconds,average_seconds", false},
                    LineCase{"FieldMissing", "2026-12-24 10:00:00,0,\"C Position\",3,2,2,14", false},
                    LineCase{"FieldTooMany", "2026-12-24 10:00:00,0,\"C Position\",3,2,2,14,4.67,9", false},
                    LineCase{"EndedEarly", "2026-12-24 10:00:00,0,\"C Position\",3,2,2,14,4.67,ended early\r", true},
                    LineCase{"EndedEarlyTwice", "2026-12-24 10:00:00,0,\"C\",3,2,2,14,4.67,ended early,ended early", false},
                    LineCase{"StampBroken", "2026-12-2x 10:00:00,0,\"C Position\",3,2,2,14,4.67", false},
                    LineCase{"RangeBeyondTheMenu", "2026-12-24 10:00:00,15,\"C Position\",3,2,2,14,4.67", false},
                    LineCase{"Negative", "2026-12-24 10:00:00,0,\"C Position\",-3,2,2,14,4.67", false},
                    LineCase{"SignedNought", "2026-12-24 10:00:00,0,\"C Position\",-0,2,2,14,4.67", false},
                    LineCase{"SignedNoughtSeconds", "2026-12-24 10:00:00,0,\"C Position\",3,2,2,-0.0,4.67", false},
                    LineCase{"CountBeyondAWholeNumber", "2026-12-24 10:00:00,0,\"C\",2147483648,2,2,14,4.67", false},
                    LineCase{"QuoteLeftOpen", "2026-12-24 10:00:00,0,\"C Position,3,2,2,14,4.67", false},
                    LineCase{"SecondsInfinite", "2026-12-24 10:00:00,0,\"C Position\",3,2,2,inf,4.67", false},
                    LineCase{"AverageNotANumber", "2026-12-24 10:00:00,0,\"C Position\",3,2,2,14,nan", false},
                    LineCase{"CutShort", "2026-12-24 10:0", false}, LineCase{"Empty", "", false},
                    // The key's fields, as a practice in a key writes them, and their damage.
                    LineCase{"Key", "2026-12-24 10:00:00,0,\"C Position\",3,2,2,14,4.67,key Bb\r", true},
                    LineCase{"KeyAccidentalsEndedEarly", "2026-12-24 10:00:00,0,\"C\",3,2,2,14,4.67,key C#,accidentals,ended early", true},
                    LineCase{"KeyQuoted", "2026-12-24 10:00:00,0,\"C\",3,2,2,14,4.67,\"key Cb\",\"accidentals\"", true},
                    LineCase{"KeyUnknown", "2026-12-24 10:00:00,0,\"C\",3,2,2,14,4.67,key H", false},
                    LineCase{"KeyAny", "2026-12-24 10:00:00,0,\"C\",3,2,2,14,4.67,key ANY", false},
                    LineCase{"KeyInAnotherCase", "2026-12-24 10:00:00,0,\"C\",3,2,2,14,4.67,key bb", false},
                    LineCase{"KeyWithoutName", "2026-12-24 10:00:00,0,\"C\",3,2,2,14,4.67,key ", false},
                    LineCase{"KeyNameWithSpace", "2026-12-24 10:00:00,0,\"C\",3,2,2,14,4.67,key Bb ", false},
                    LineCase{"KeyWordOnly", "2026-12-24 10:00:00,0,\"C\",3,2,2,14,4.67,key", false},
                    LineCase{"KeyTwice", "2026-12-24 10:00:00,0,\"C\",3,2,2,14,4.67,key Bb,key Bb", false},
                    LineCase{"KeyThenEmptyField", "2026-12-24 10:00:00,0,\"C\",3,2,2,14,4.67,key Bb,", false},
                    LineCase{"AccidentalsWithoutKey", "2026-12-24 10:00:00,0,\"C\",3,2,2,14,4.67,accidentals", false},
                    LineCase{"AccidentalsBeforeKey", "2026-12-24 10:00:00,0,\"C\",3,2,2,14,4.67,accidentals,key Bb", false},
                    LineCase{"AccidentalsTwice", "2026-12-24 10:00:00,0,\"C\",3,2,2,14,4.67,key Bb,accidentals,accidentals", false},
                    LineCase{"EndedEarlyBeforeKey", "2026-12-24 10:00:00,0,\"C\",3,2,2,14,4.67,ended early,key Bb", false},
                    LineCase{"EndedEarlyBeforeAccidentals", "2026-12-24 10:00:00,0,\"C\",3,2,2,14,4.67,key Bb,ended early,accidentals", false}),
    CaseName);

struct TrailingCase {
  const char* Name;
  const char* Line;
  const char* Key;
  bool Accidentals, EndedEarly;
};

class SessionTrailingFields : public testing::TestWithParam<TrailingCase> {};

// Lines written before keys were recorded read as they always did: no key, no signs.
TEST_P(SessionTrailingFields, GivenALineOldOrNewThenItsKeySignsAndEndingAreReadAndItsFiguresAsEver) {
  std::optional<SessionRecord> r = ReadSessionLine(GetParam().Line);
  ASSERT_TRUE(r) << GetParam().Line;
  EXPECT_EQ(r->Key, GetParam().Key);
  EXPECT_EQ(r->Accidentals, GetParam().Accidentals);
  EXPECT_EQ(r->EndedEarly, GetParam().EndedEarly);
  EXPECT_EQ(r->RangeName, "C Position");
  EXPECT_EQ(r->Asked, 3);
  EXPECT_DOUBLE_EQ(r->AverageSeconds, 4.67);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SessionTrailingFields,
    testing::Values(TrailingCase{"Old", "2026-12-24 10:00:00,0,\"C Position\",3,2,2,14,4.67\r", "", false, false},
                    TrailingCase{"OldEndedEarly", "2026-12-24 10:00:00,0,\"C Position\",3,2,2,14,4.67,ended early", "", false, true},
                    TrailingCase{"Key", "2026-12-24 10:00:00,0,\"C Position\",3,2,2,14,4.67,key F#\r", "F#", false, false},
                    TrailingCase{"KeyOfC", "2026-12-24 10:00:00,0,\"C Position\",3,2,2,14,4.67,key C", "C", false, false},
                    TrailingCase{"Accidentals", "2026-12-24 10:00:00,0,\"C Position\",3,2,2,14,4.67,key C,accidentals", "C", true, false},
                    TrailingCase{"KeyEndedEarly", "2026-12-24 10:00:00,0,\"C Position\",3,2,2,14,4.67,key Gb,ended early", "Gb", false, true},
                    TrailingCase{"All", "2026-12-24 10:00:00,0,\"C Position\",3,2,2,14,4.67,key Bb,accidentals,ended early\r", "Bb", true, true}),
    [](const testing::TestParamInfo<TrailingCase>& info) { return std::string(info.param.Name); });

TEST(SessionLineReading, GivenLinesWithAndWithoutTheEndedEarlyFieldThenOnlyTheOneWithItIsMarked) {
  std::optional<SessionRecord> reported = ReadSessionLine("2026-12-24 10:00:00,8,\"All notes\",3,2,2,14,4.67");
  std::optional<SessionRecord> early = ReadSessionLine("2026-12-24 10:00:00,8,\"All notes\",3,2,2,14,4.67,ended early");

  ASSERT_TRUE(reported && early);
  EXPECT_FALSE(reported->EndedEarly);
  EXPECT_TRUE(early->EndedEarly);
  EXPECT_EQ(early->Asked, 3);
  EXPECT_EQ(early->AverageSeconds, 4.67);
}

class QuestionLineReading : public testing::TestWithParam<LineCase> {};

TEST_P(QuestionLineReading, GivenALineOfQuestionsThenOnlyAWholeRecordIsRead) {
  EXPECT_EQ(ReadQuestionLine(GetParam().Line).has_value(), GetParam().Read) << GetParam().Line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, QuestionLineReading,
    testing::Values(LineCase{"Whole", "2026-12-24 10:00:00,1,60,C4,treble,1,2.5\r", true},
                    LineCase{"Sharp", "2026-12-24 10:00:00,2,42,F#2,bass,3,8.0", true},
                    LineCase{"WholeSeconds", "2026-12-24 10:00:00,2,42,F#2,bass,3,8", true},
                    LineCase{"SixDigits", "2026-12-24 10:00:00,2,000042,F#2,bass,999999,999999.9", true},
                    LineCase{"NoteNameQuoted", "2026-12-24 10:00:00,1,60,\"C,4\",treble,1,2.5", true},
                    LineCase{"NoTries", "2026-12-24 10:00:00,1,60,C4,treble,0,2.5", false},
                    LineCase{"SevenDigitTries", "2026-12-24 10:00:00,1,60,C4,treble,1000000,2.5", false},
                    LineCase{"UnknownStaff", "2026-12-24 10:00:00,1,60,C4,alto,1,2.5", false},
                    LineCase{"StampBroken", "2026-12-24 10-00-00,1,60,C4,treble,1,2.5", false},
                    LineCase{"QuestionNotANumber", "2026-12-24 10:00:00,x,60,C4,treble,1,2.5", false},
                    LineCase{"NoteBeyondMidi", "2026-12-24 10:00:00,1,128,C4,treble,1,2.5", false},
                    LineCase{"NoteSignedNought", "2026-12-24 10:00:00,1,-0,C4,treble,1,2.5", false},
                    LineCase{"SecondsInfinite", "2026-12-24 10:00:00,1,60,C4,treble,1,inf", false},
                    LineCase{"SecondsWithExponent", "2026-12-24 10:00:00,1,60,C4,treble,2,1e300", false},
                    LineCase{"SecondsTwoDecimals", "2026-12-24 10:00:00,1,60,C4,treble,1,2.50", false},
                    LineCase{"SecondsPointOnly", "2026-12-24 10:00:00,1,60,C4,treble,1,2.", false},
                    LineCase{"SecondsNoWholePart", "2026-12-24 10:00:00,1,60,C4,treble,1,.5", false},
                    LineCase{"SecondsSevenDigits", "2026-12-24 10:00:00,1,60,C4,treble,1,1000000.0", false},
                    LineCase{"CarriageReturnInAField", "2026-12-24 10:00:00,1,6\r0,C4,treble,1,2.5", false},
                    LineCase{"TwoCarriageReturns", "2026-12-24 10:00:00,1,60,C4,treble,1,2.5\r\r", false},
                    LineCase{"Header", "started,question,note,note_name,staff,tries,seconds", false}),
    CaseName);

TEST(HistoryFileText, GivenAQuestionsFileThenItsWholeRecordsComeInOrderWithTheirFields) {
  const std::string text =
      "started,question,note,note_name,staff,tries,seconds\r\n"
      "2026-12-24 10:00:00,1,48,C3,bass,1,2.5\r\n"
      "a damaged line\r\n"
      "\r\n"
      "2026-12-24 10:00:00,2,67,G4,treble,3,12.0";  // the last line without its line end
  std::vector<QuestionRecord> questions = ReadQuestions(text);
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].Started, "2026-12-24 10:00:00");
  EXPECT_EQ(questions[0].Question, 1);
  EXPECT_EQ(questions[0].Note, 48);
  EXPECT_EQ(questions[0].NoteName, "C3");
  EXPECT_EQ(questions[0].Staff, "bass");
  EXPECT_EQ(questions[0].Tries, 1);
  EXPECT_DOUBLE_EQ(questions[0].Seconds, 2.5);
  EXPECT_EQ(questions[1].Note, 67);
  EXPECT_EQ(questions[1].Tries, 3);
  EXPECT_DOUBLE_EQ(questions[1].Seconds, 12.0);
}

TEST(HistoryFileText, GivenAHistoryFileThenTheRangeNameComesOutOfItsQuotes) {
  const std::string text =
      "started,range,range_name,asked,right_first_time,longest_streak,seconds,average_seconds\r\n"
      "2026-12-24 09:30:00,8,\"All notes, \"\"staff\"\"\",12,9,5,80,6.67\r\n";
  std::vector<SessionRecord> sessions = ReadSessions(text);
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].Started, "2026-12-24 09:30:00");
  EXPECT_EQ(sessions[0].Range, 8);
  EXPECT_EQ(sessions[0].RangeName, "All notes, \"staff\"");
  EXPECT_EQ(sessions[0].Asked, 12);
  EXPECT_EQ(sessions[0].RightFirstTime, 9);
  EXPECT_EQ(sessions[0].LongestStreak, 5);
  EXPECT_DOUBLE_EQ(sessions[0].Seconds, 80);
  EXPECT_DOUBLE_EQ(sessions[0].AverageSeconds, 6.67);
}

// The same sounding note asked in a sharp key and in a flat one counts once, under the name its
// latest question gave it.
TEST(NoteFiguresByNote, GivenANoteNamedBothWaysThenItCountsAsOneNoteUnderItsLatestName) {
  const std::vector<QuestionRecord> sharpThenFlat = ReadQuestions(
      "2026-12-24 10:00:00,1,70,A#4,treble,2,4.0\r\n"
      "2026-12-24 10:00:00,2,58,A#3,bass,1,1.0\r\n"
      "2026-12-25 10:00:00,1,70,Bb4,treble,1,2.0\r\n");
  std::map<int, NoteFigures> notes = FiguresByNote(sharpThenFlat);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[70].Name, "Bb4");
  EXPECT_EQ(notes[70].Asked, 2);
  EXPECT_EQ(notes[70].Missed, 1);
  EXPECT_DOUBLE_EQ(notes[70].Seconds, 6.0);
  EXPECT_EQ(notes[58].Name, "A#3");

  const std::vector<QuestionRecord> flatThenSharp = {sharpThenFlat[2], sharpThenFlat[0]};
  EXPECT_EQ(FiguresByNote(flatThenSharp)[70].Name, "A#4");
}

}  // namespace
