#pragma once
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/listen/corpus/recording.h"

// The recordings the listener is measured on: piano across its range from two soundfonts, in a
// room, over noise and through a laptop's microphone; held, repeated, legato and staccato notes;
// other instruments in their ranges; a piano out of tune; and what must give no note: speech, the verdict drums,
// silence and a room's noise.
namespace corpus {

enum class Kind { Piano, Held, Repeated, Legato, Staccato, OtherInstrument, OutOfTune, Speech, Drums, Silence };

struct Recording {
  std::string Name;  // the file's, without .wav
  Kind What = Kind::Piano;
  Instrument Plays = {};
  std::vector<Played> Notes = {};
  Effects Through = {};
  // Spoken sentences (voice, text), one after another, in place of notes.
  std::vector<std::pair<std::string, std::string>> Speech = {};
  double Seconds = 0;  // how long, where no notes say it
  // Whether the notes are to be heard (the drums' are not).
  bool NotesToHear = true;
};

std::vector<Recording> Corpus();

// Its name, for a test's message.
void PrintTo(const Recording& recording, std::ostream* out);

// The recording's samples, at Rate.
std::vector<float> Make(const Recording& recording);

// Every recording as NAME.wav in the folder, and corpus.csv: file,note,attack_s for each note to
// hear, or one row with the note and attack empty for a recording with none. Made four at a time.
void WriteCorpus(const std::filesystem::path& folder);

}  // namespace corpus
