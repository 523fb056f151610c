// The listener on the recordings made for it (build/listen-corpus, made by listen_corpus before
// these suites run), judged as the practice judges answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/listen/corpus/corpus.h"
#include "host/listen/corpus/judge.h"

namespace {

using corpus::Kind;
using corpus::Recording;

// An odd block size, so that the listener's frames never line up with the blocks fed.
constexpr int FeedBlock = 333;

// The notes of each kind of recording taken as played, every one (the practice takes an octave
// up below A2); the others are counted.
struct RightRange {
  Kind What;
  int From, Until;
};
constexpr int NoNote = -1;
constexpr int A1 = 33, C3 = 48, F3 = 53, B5 = 83, C7 = 96;
constexpr RightRange RightRanges[] = {{Kind::Piano, C3, C7},     {Kind::Held, A1, C7},
                                      {Kind::Repeated, A1, C7},  {Kind::Staccato, A1, C7},
                                      {Kind::OutOfTune, C3, C7}, {Kind::Legato, NoNote, NoNote},
                                      {Kind::OtherInstrument, F3, B5}};

RightRange RangeOf(Kind kind) {
  for (const RightRange& r : RightRanges)
    if (r.What == kind) return r;
  return {kind, NoNote, NoNote};
}

std::vector<Recording> Of(bool notesToHear) {
  std::vector<Recording> chosen;
  for (const Recording& r : corpus::Corpus())
    if ((r.NotesToHear && !r.Notes.empty()) == notesToHear) chosen.push_back(r);
  return chosen;
}

std::string NameOf(const testing::TestParamInfo<Recording>& info) { return info.param.Name; }

class ListenCorpus : public testing::TestWithParam<Recording> {
 protected:
  corpus::Judged Hear() {
    if (!std::filesystem::exists(std::filesystem::path(CLAVIMAR_LISTEN_CORPUS) / "corpus.csv"))
      ADD_FAILURE() << "no recordings in " CLAVIMAR_LISTEN_CORPUS " (listen_corpus corpus makes them)";
    return corpus::JudgeRecording(GetParam(), CLAVIMAR_LISTEN_CORPUS, FeedBlock);
  }
};

class ListenCorpusNotes : public ListenCorpus {};

TEST_P(ListenCorpusNotes, GivenNotesPlayedThenEachEndsAndThoseInTheirRangeAreTakenAsPlayed) {
  const corpus::Judged judged = Hear();
  EXPECT_TRUE(judged.Paired) << corpus::Describe(judged.Heard, corpus::Rate);
  const RightRange right = RangeOf(GetParam().What);
  int taken = 0;
  for (const corpus::NoteJudged& note : judged.Notes) {
    taken += corpus::TakenAsPlayed(note);
    // Up to C7 a note missed may be played again; a wrong note is a wrong answer.
    if (note.Played <= C7 && note.What != corpus::Answer::Missed) {
      EXPECT_TRUE(corpus::TakenAsPlayed(note))
          << "note " << note.Played << " heard as " << note.HeardAs << ": " << corpus::Describe(judged.Heard, corpus::Rate);
    }
    if (note.Played >= right.From && note.Played <= right.Until) {
      EXPECT_TRUE(corpus::TakenAsPlayed(note))
          << "note " << note.Played << " heard as " << note.HeardAs << ": " << corpus::Describe(judged.Heard, corpus::Rate);
    }
  }
  // One note-on for each piano note played: none while it rings, fades or is let go.
  if (GetParam().What != Kind::OtherInstrument) {
    EXPECT_EQ(judged.NeverPlayed, 0) << corpus::Describe(judged.Heard, corpus::Rate);
  }
  std::printf("%s: %d of %zu notes taken as played, %d answers never played\n", GetParam().Name.c_str(), taken,
              judged.Notes.size(), judged.NeverPlayed);
}

INSTANTIATE_TEST_SUITE_P(Recordings, ListenCorpusNotes, testing::ValuesIn(Of(true)), NameOf);

// The piano across its range, in every room: from A1 to C7 at least 99 in 100 notes are taken as
// played (each note of them is struck 8 times); below A1 none is heard wrong.
TEST(ListenCorpusPiano, GivenThePianoAcrossItsRangeThenNinetyNineInAHundredFromA1ToC7AreTakenAsPlayed) {
  constexpr double Least = 0.99;
  int notes = 0, taken = 0, lowNotes = 0, lowTaken = 0;
  for (const Recording& r : corpus::Corpus()) {
    if (r.What != Kind::Piano) continue;
    for (const corpus::NoteJudged& note : corpus::JudgeRecording(r, CLAVIMAR_LISTEN_CORPUS, FeedBlock).Notes) {
      if (note.Played >= A1 && note.Played <= C7) {
        ++notes;
        taken += corpus::TakenAsPlayed(note);
      } else if (note.Played < A1) {
        ++lowNotes;
        lowTaken += corpus::TakenAsPlayed(note);
        EXPECT_NE(note.What, corpus::Answer::Wrong) << r.Name << ": note " << note.Played << " heard as " << note.HeardAs;
      }
    }
  }
  ASSERT_GT(notes, 0);
  EXPECT_GE(taken, Least * notes) << taken << " of " << notes;
  std::printf("A1 to C7: %d of %d taken as played; A0 to A1: %d of %d\n", taken, notes, lowTaken, lowNotes);
}

class ListenCorpusNothing : public ListenCorpus {};

TEST_P(ListenCorpusNothing, GivenNoNoteToHearThenNoneIsHeard) {
  const corpus::Judged judged = Hear();
  EXPECT_TRUE(judged.Heard.empty()) << corpus::Describe(judged.Heard, corpus::Rate);
}

std::vector<Recording> Quiet() {
  std::vector<Recording> chosen;
  for (const Recording& r : Of(false))
    if (r.What == Kind::Silence || r.What == Kind::Drums) chosen.push_back(r);
  return chosen;
}

INSTANTIATE_TEST_SUITE_P(Recordings, ListenCorpusNothing, testing::ValuesIn(Quiet()), NameOf);

}  // namespace
