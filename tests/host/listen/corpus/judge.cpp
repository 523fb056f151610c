/*
 * Feeds samples to the note listener and compares the note-ons it reports with the notes that were
 * played. JudgeRecording() reads a WAV, passes it through ListenTo() and gives the result to
 * Judge(), which sorts each played note into an Answer and counts the note-ons left over. Times
 * are compared in seconds from the start of the recording.
 */
#include "host/listen/corpus/judge.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <span>

#include "host/listen/corpus/recording.h"

namespace corpus {
namespace {

constexpr int Octave = 12;

}  // namespace

bool TakenAsPlayed(const NoteJudged& note) {
  // Note 33 heard as 45 is taken, but 45 heard as 57 is not, since the limit itself is excluded.
  return note.What == Answer::Right || (note.What == Answer::OctaveUp && note.Played < OctaveUpBelow);
}

Judged Judge(const std::vector<Played>& played, const std::vector<host::HeardNote>& heard, int sampleRate) {
  Judged judged;
  judged.Heard = heard;
  std::vector<double> ons;
  int sounding = -1;
  for (const host::HeardNote& h : heard) {
    if (h.What == host::HeardNote::Kind::On) {
      // One note may sound at a time: an on while another sounds, an off for a different note, or
      // a note still sounding at the end clears Paired for good.
      judged.Paired = judged.Paired && sounding < 0;
      sounding = h.Note;
      ons.push_back(static_cast<double>(h.Sample) / sampleRate);
    } else {
      judged.Paired = judged.Paired && h.Note == sounding;
      sounding = -1;
    }
  }
  judged.Paired = judged.Paired && sounding < 0;
  std::vector<int> onNotes;
  for (const host::HeardNote& h : heard)
    if (h.What == host::HeardNote::Kind::On) onNotes.push_back(h.Note);
  std::vector<bool> answered(ons.size(), false);
  for (size_t i = 0; i < played.size(); ++i) {
    const double from = played[i].On;
    // A note's window runs from its own attack up to, but not including, the next one's; the last
    // has no end. With notes at 0.5 and 1.7 s, note-ons at 0.55, 1.0 and 1.75 s give delays of
    // 0.05 and 0.05, and the one at 1.0 counts in NeverPlayed.
    const double until = i + 1 < played.size() ? played[i + 1].On : std::numeric_limits<double>::infinity();
    NoteJudged note{played[i].Note, Answer::Missed, -1, 0};
    for (size_t k = 0; k < ons.size(); ++k) {
      if (ons[k] < from || ons[k] >= until) continue;
      answered[k] = true;
      note.HeardAs = onNotes[k];
      note.Delay = ons[k] - from;
      note.What = onNotes[k] == note.Played            ? Answer::Right
                  : onNotes[k] == note.Played + Octave ? Answer::OctaveUp
                                                       : Answer::Wrong;
      break;
    }
    judged.Notes.push_back(note);
  }
  judged.NeverPlayed = static_cast<int>(std::count(answered.begin(), answered.end(), false));
  return judged;
}

std::vector<host::HeardNote> ListenTo(const std::vector<float>& samples, int block) {
  std::vector<host::HeardNote> heard;
  host::NoteListener listener(Rate, [&](const host::HeardNote& note) { heard.push_back(note); });
  const std::span<const float> all(samples);
  // The block must be above zero for the loop to advance; the last one is cut to the samples left.
  for (size_t i = 0; i < samples.size(); i += block)
    listener.Feed(all.subspan(i, std::min<size_t>(block, samples.size() - i)));
  return heard;
}

Judged JudgeRecording(const Recording& recording, const std::filesystem::path& folder, int block) {
  const std::vector<float> samples = ReadWav(folder / (recording.Name + ".wav"));
  // An empty list of played notes turns every note-on into one never played.
  return Judge(recording.NotesToHear ? recording.Notes : std::vector<Played>{}, ListenTo(samples, block), Rate);
}

std::string Describe(const std::vector<host::HeardNote>& heard, int sampleRate) {
  std::string text;
  char line[64];
  for (const host::HeardNote& h : heard) {
    std::snprintf(line, sizeof line, "%s %d at %.3f s; ", h.What == host::HeardNote::Kind::On ? "on" : "off", h.Note,
                  static_cast<double>(h.Sample) / sampleRate);
    text += line;
  }
  return text;
}

}  // namespace corpus
