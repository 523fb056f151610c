#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "host/listen/corpus/corpus.h"
#include "host/listen/note_listener.h"

// What the listener made of a recording, judged as the practice judges an answer: the first
// note-on after a note's attack answers it, and every other note-on is an answer never played.
namespace corpus {

// The practice takes a note an octave up for one below A2.
constexpr int OctaveUpBelow = 45;

enum class Answer { Right, OctaveUp, Wrong, Missed };

struct NoteJudged {
  int Played;
  Answer What;
  int HeardAs;   // -1 where missed
  double Delay;  // seconds from the attack to the note-on answering it
};

struct Judged {
  std::vector<NoteJudged> Notes;
  int NeverPlayed = 0;  // note-ons that answer no note
  bool Paired = true;   // every note-on ended by one note-off of it before the next
  std::vector<host::HeardNote> Heard;
};

// Whether the practice takes the answer as the note played.
bool TakenAsPlayed(const NoteJudged& note);

Judged Judge(const std::vector<Played>& played, const std::vector<host::HeardNote>& heard, int sampleRate);

// The recording's WAV in the folder, heard and judged against its notes (none to hear for the
// drums): the block is the samples fed at a time.
Judged JudgeRecording(const Recording& recording, const std::filesystem::path& folder, int block);

// What the listener hears in the samples, fed in blocks of the size given.
std::vector<host::HeardNote> ListenTo(const std::vector<float>& samples, int block);

// "on 60 at 0.512 s; off 60 at 1.2 s; ..." for a failure's message.
std::string Describe(const std::vector<host::HeardNote>& heard, int sampleRate);

}  // namespace corpus
