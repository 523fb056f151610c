// How well the listener hears the test recordings (tests/host/listen/corpus), judged as the
// practice judges answers: per register of the piano, the share of notes taken as played, those
// heard an octave up, the answers never played, and the time from a note's attack in the
// recording to its note-on; the same for held, repeated, legato and staccato notes and other
// instruments; the answers heard in speech, the verdict drums, silence and noise; and the CPU
// while listening, as a share of one core at real time.
//
//   build/bench/bench_listener [FOLDER]
//
// FOLDER holds the recordings (listen_corpus corpus FOLDER); by default build/listen-corpus,
// made there when missing. Goals: at least 99% from A1 to C7, every A0 to A1 note right or an
// octave up; no answer never played; p90 at most 60 ms from C3 up, 120 ms below; at most 3% CPU.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/listen/corpus/corpus.h"
#include "host/listen/corpus/judge.h"
#include "host/listen/corpus/recording.h"

namespace {

using corpus::Answer;
using corpus::Kind;

// A capture period's samples: the page's audio worklet is given 128 at a time.
constexpr int Block = 128;
constexpr double SecondsPerMinute = 60;
constexpr double Percent = 100;
constexpr double Milliseconds = 1000;

struct Register {
  const char* Name;
  int Lowest, Highest;
};
const Register Registers[] = {
    {"A0-A1", 21, 32}, {"A1-C3", 33, 47}, {"C3-C6", 48, 83}, {"C6-C7", 84, 96}, {"C7-C8", 97, 108}};

struct Tally {
  int Notes = 0;
  int Taken = 0;
  int OctaveUp = 0;
  int Wrong = 0;
  int Missed = 0;
  int NeverPlayed = 0;
  double Seconds = 0;
  std::vector<double> Delays;  // of the notes answered

  void Add(const corpus::NoteJudged& note) {
    ++Notes;
    Taken += corpus::TakenAsPlayed(note);
    OctaveUp += note.What == Answer::OctaveUp;
    Wrong += note.What == Answer::Wrong || (note.What == Answer::OctaveUp && !corpus::TakenAsPlayed(note));
    Missed += note.What == Answer::Missed;
    if (note.What != Answer::Missed) Delays.push_back(note.Delay);
  }
};

double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}

void PrintNotes(const std::string& name, const Tally& t) {
  constexpr double Median = 0.5, Ninetieth = 0.9;
  std::printf("  %-22s %4d notes  %6.1f%% taken  %3d octave up  %3d wrong  %3d missed  %3d never played"
              "  p50 %4.0f ms  p90 %4.0f ms\n",
              name.c_str(), t.Notes, t.Notes ? Percent * t.Taken / t.Notes : 0.0, t.OctaveUp, t.Wrong, t.Missed,
              t.NeverPlayed, Milliseconds * Quantile(t.Delays, Median), Milliseconds * Quantile(t.Delays, Ninetieth));
}

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// What a recording's name says it was heard through: its last word but one, or the recording's
// own name for those not in rooms of their own.
std::string Through(const std::string& name) {
  for (const char* room : {"_dry", "_room", "_noise", "_mic"})
    if (name.find(room) != std::string::npos) return room + 1;
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder = argc > 1 ? argv[1] : CLAVIMAR_LISTEN_CORPUS;
  if (!std::filesystem::exists(folder / "corpus.csv")) {
    std::printf("making the recordings in %s\n", folder.c_str());
    corpus::WriteCorpus(folder);
  }
  std::map<std::string, Tally> byRegister, byRoom, byKind;
  std::map<Kind, Tally> quiet;  // what must give no answer
  int drumHits = 0;
  double listening = 0, heardSeconds = 0;
  const std::map<Kind, const char*> kindNames = {
      {Kind::Held, "held"},         {Kind::Repeated, "repeated"},
      {Kind::Legato, "legato"},     {Kind::Staccato, "staccato"},
      {Kind::OtherInstrument, "other instruments"}, {Kind::OutOfTune, "40 cents out of tune"}};
  for (const corpus::Recording& recording : corpus::Corpus()) {
    const std::vector<float> samples = corpus::ReadWav(folder / (recording.Name + ".wav"));
    const double seconds = static_cast<double>(samples.size()) / corpus::Rate;
    const double start = ThreadSeconds();
    const std::vector<host::HeardNote> heard = corpus::ListenTo(samples, Block);
    listening += ThreadSeconds() - start;
    heardSeconds += seconds;
    const corpus::Judged judged =
        corpus::Judge(recording.NotesToHear ? recording.Notes : std::vector<corpus::Played>{}, heard, corpus::Rate);
    if (!recording.NotesToHear || recording.Notes.empty()) {
      Tally& t = quiet[recording.What];
      t.NeverPlayed += judged.NeverPlayed;
      t.Seconds += seconds;
      if (recording.What == Kind::Drums) drumHits += static_cast<int>(recording.Notes.size());
      continue;
    }
    if (recording.What == Kind::Piano) {
      Tally& room = byRoom[Through(recording.Name)];
      room.NeverPlayed += judged.NeverPlayed;
      for (const corpus::NoteJudged& note : judged.Notes) {
        room.Add(note);
        for (const Register& r : Registers)
          if (note.Played >= r.Lowest && note.Played <= r.Highest) byRegister[r.Name].Add(note);
      }
      continue;
    }
    Tally& kind = byKind[kindNames.at(recording.What)];
    kind.NeverPlayed += judged.NeverPlayed;
    for (const corpus::NoteJudged& note : judged.Notes) kind.Add(note);
  }
  std::printf("piano, two soundfonts, dry, in a room, over noise and through a laptop's microphone:\n");
  for (const Register& r : Registers) PrintNotes(r.Name, byRegister[r.Name]);
  std::printf("the same by what it is heard through:\n");
  for (const char* room : {"dry", "room", "noise", "mic"}) PrintNotes(room, byRoom[room]);
  std::printf("notes played otherwise:\n");
  for (const auto& [name, t] : byKind) PrintNotes(name, t);
  const Tally& speech = quiet[Kind::Speech];
  const Tally& drums = quiet[Kind::Drums];
  const Tally& silence = quiet[Kind::Silence];
  std::printf("answers never played (goal: none):\n");
  std::printf("  speech in the room     %3d in %.0f s, %.1f a minute\n", speech.NeverPlayed, speech.Seconds,
              speech.Seconds > 0 ? speech.NeverPlayed * SecondsPerMinute / speech.Seconds : 0.0);
  std::printf("  the verdict drums      %3d in %d hits\n", drums.NeverPlayed, drumHits);
  std::printf("  silence and noise      %3d in %.0f s\n", silence.NeverPlayed, silence.Seconds);
  std::printf("CPU while listening: %.2f%% of one core at real time (%.0f s heard in %.2f s; goal at most 3%%)\n",
              Percent * listening / heardSeconds, heardSeconds, listening);
  std::printf("goals: at least 99%% taken from A1 to C7 (A0 to A1 right or an octave up); p90 at most 60 ms "
              "from C3 up, 120 ms below\n");
  return 0;
}
