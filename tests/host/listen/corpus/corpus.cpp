/*
 * Describes a fixed set of test recordings, turns any one of them into samples, and writes the
 * whole set to a folder as WAV files with a table of the notes to hear. Corpus() crosses the
 * tables below into Recording values that only describe the sound; nothing is rendered there.
 * Make() follows one description through RenderNotes or Speak and then ApplyEffects. It keeps no
 * state of its own, so WriteCorpus() calls it from several threads over one shared, constant list.
 * The table is written last, once the threads have ended without a failure.
 */
#include "host/listen/corpus/corpus.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <fstream>
#include <mutex>
#include <thread>

namespace corpus {
namespace {

constexpr int LowestPianoNote = 21;   // A0
constexpr int HighestPianoNote = 108;  // C8
// Piano notes in files of this many, each struck, held and let go before the next.
constexpr int NotesPerFile = 11;
constexpr double FirstOn = 0.5;
// A note every 1.2 s held for 0.8 s leaves 0.4 s between letting one go and striking the next. The
// eleventh note of a piano file is so struck at 12.5 s and let go at 13.3 s.
constexpr double NoteSpacing = 1.2;
constexpr double NoteHeld = 0.8;
constexpr int Makers = 4;

struct SoundFontName {
  const char* Path;
  const char* Name;
};
const SoundFontName SoundFonts[] = {{TimGmSoundFont, "timgm"}, {MuseScoreSoundFont, "musescore"}};

struct EffectsName {
  Effects Through;
  const char* Name;
};
// Corpus() picks some of these by position (0, 1 and 3), so a new row belongs at the end, or those
// picks change their meaning.
const EffectsName Rooms[] = {{{}, "dry"},
                             {{.Room = true}, "room"},
                             {{.Noise = true}, "noise"},
                             {{.Mic = true}, "mic"}};

// Notes struck one after another, each held for the time given.
std::vector<Played> Spaced(const std::vector<int>& notes, double spacing, double held, int velocity = 0) {
  // A velocity of 0 leaves the note's own velocity unset, and RenderNotes then takes the
  // instrument's. Where held is more than spacing the notes overlap: 0.25 and 0.28 give 0.5 to
  // 0.78 s, then 0.75 to 1.03 s.
  std::vector<Played> played;
  double on = FirstOn;
  for (int note : notes) {
    played.push_back({note, on, on + held, velocity > 0 ? std::optional<int>(velocity) : std::nullopt});
    on += spacing;
  }
  return played;
}

const std::vector<int> ScaleUpAndDown = {60, 62, 64, 65, 67, 69, 71, 72, 71, 69, 67, 65, 64, 62, 60};
const std::vector<int> LowScale = {33, 35, 36, 38, 40, 41, 43, 45, 47, 48};

struct OtherInstrument {
  int Program;
  const char* Name;
  std::vector<int> Notes;  // in its range
};
// Programs count from 0, as the synth takes them: the flute is 73 here, and 74 in General MIDI
// tables that count from 1.
const OtherInstrument Others[] = {{73, "flute", {60, 64, 67, 72, 76, 79, 84, 88, 91, 96}},
                                  {40, "violin", {55, 62, 69, 76, 81, 88, 93, 100}},
                                  {52, "choir", {48, 52, 55, 60, 64, 67, 72}}};

// The first word is given to espeak-ng as its voice: a language, with a variant of the voice after
// the plus sign.
const std::vector<std::pair<std::string, std::string>> Sentences = {
    {"en", "Play the note on the middle line, then the one below it, and listen to how they ring together."},
    {"en-us+f3", "Good morning. Today we practise the bass clef, from the lowest C up to middle C."},
    {"en+m3", "That was not quite right; try again, a little slower, and keep your wrist relaxed."},
    {"de", "Spiel bitte noch einmal die zweite Zeile, langsam und ganz ruhig."},
    {"fr+f2", "Bonjour, nous allons jouer une gamme en sol majeur, puis la lire dans la cle de fa."}};

// The verdict sounds as the program plays them: a right and a wrong answer's percussion notes.
constexpr int RightAnswerDrum = 54, WrongAnswerDrum = 55;
constexpr int VerdictDrumKit = 99;
constexpr double DrumHit = 0.01;

}  // namespace

std::vector<Recording> Corpus() {
  std::vector<Recording> corpus;
  for (const SoundFontName& font : SoundFonts) {
    const Instrument piano{.SoundFont = font.Path};
    for (const EffectsName& room : Rooms) {
      // The 88 keys fill eight files exactly, starting at 21, 32, 43 and so on to 98, whose
      // eleventh note is 108. The bound in the inner loop matters once NotesPerFile no longer
      // divides 88.
      for (int first = LowestPianoNote; first <= HighestPianoNote; first += NotesPerFile) {
        std::vector<int> notes;
        for (int note = first; note < first + NotesPerFile && note <= HighestPianoNote; ++note) notes.push_back(note);
        // The name becomes the file's, so it must differ for each recording: two alike would be
        // written to one path, perhaps by two threads at once.
        corpus.push_back({.Name = std::string("piano_") + font.Name + "_" + room.Name + "_" + std::to_string(first),
                          .What = Kind::Piano,
                          .Plays = piano,
                          .Notes = Spaced(notes, NoteSpacing, NoteHeld),
                          .Through = room.Through});
      }
    }
    for (const EffectsName& room : {Rooms[0], Rooms[1]}) {
      const std::string suffix = std::string("_") + font.Name + "_" + room.Name;
      corpus.push_back({.Name = "held" + suffix,
                        .What = Kind::Held,
                        .Plays = piano,
                        .Notes = {{60, FirstOn, 4.5}, {33, 6.5, 10.5}, {101, 12.5, 16.5}},
                        .Through = room.Through});
      // Struck every 0.4 s and held for 0.3 s, so the same key is up for only 0.1 s between
      // strikes; the sixth ends at 2.8 s.
      std::vector<Played> repeated = Spaced({64, 64, 64, 64, 64, 64}, 0.4, 0.3);
      const std::vector<Played> soft = Spaced({52, 52, 52, 52, 76, 76, 76, 76}, 0.5, 0.45, 50);
      for (Played p : soft) {
        // The shift moves the soft notes' start from 0.5 s to 4.0 s, clear of the six before them.
        // Notes have to stay in order of On, because Judge() ends each note's window at the attack
        // of the next in the list.
        p.On += 3.5;
        p.Off += 3.5;
        repeated.push_back(p);
      }
      corpus.push_back(
          {.Name = "repeated" + suffix, .What = Kind::Repeated, .Plays = piano, .Notes = repeated, .Through = room.Through});
      // Legato: each note let go just after the next is struck.
      constexpr double LegatoStep = 0.25, LegatoOverlap = 0.03;
      std::vector<Played> legato = Spaced(ScaleUpAndDown, LegatoStep, LegatoStep + LegatoOverlap);
      std::vector<Played> lowLegato = Spaced(LowScale, 2 * LegatoStep, 2 * LegatoStep + LegatoOverlap);
      for (Played p : lowLegato) {
        // The upper scale's last note is let go at 4.28 s, and the low one, at half the speed,
        // starts at 5.5 s.
        p.On += 5;
        p.Off += 5;
        legato.push_back(p);
      }
      corpus.push_back(
          {.Name = "legato" + suffix, .What = Kind::Legato, .Plays = piano, .Notes = legato, .Through = room.Through});
      std::vector<Played> staccato = Spaced(ScaleUpAndDown, 0.3, 0.1);
      for (Played p : Spaced(LowScale, 0.4, 0.12)) {
        // Here the upper scale ends at 4.8 s and the low one starts at 6.0 s.
        p.On += 5.5;
        p.Off += 5.5;
        staccato.push_back(p);
      }
      corpus.push_back({.Name = "staccato" + suffix,
                        .What = Kind::Staccato,
                        .Plays = piano,
                        .Notes = staccato,
                        .Through = room.Through});
      for (const OtherInstrument& other : Others)
        corpus.push_back({.Name = std::string(other.Name) + suffix,
                          .What = Kind::OtherInstrument,
                          .Plays = {.SoundFont = font.Path, .Program = other.Program},
                          .Notes = Spaced(other.Notes, NoteSpacing, NoteHeld),
                          .Through = room.Through});
    }
    // A piano not at A = 440 Hz, all its notes alike.
    constexpr int OffCents = 40;
    const std::vector<int> tune = {60, 64, 67, 72, 69, 65, 62, 57, 55, 59, 76, 48};
    // Cents reach the synth as a pitch bend on the whole channel, which is why every note is off
    // by the same amount.
    for (int cents : {OffCents, -OffCents})
      corpus.push_back({.Name = std::string("out_of_tune_") + font.Name + (cents > 0 ? "_sharp" : "_flat"),
                        .What = Kind::OutOfTune,
                        .Plays = {.SoundFont = font.Path, .Cents = cents},
                        .Notes = Spaced(tune, NoteSpacing / 2, NoteHeld / 2)});
    const Instrument drums{.SoundFont = font.Path, .Program = VerdictDrumKit, .Channel = PercussionChannel};
    std::vector<Played> run;
    for (int i = 0; i < 16; ++i) {
      const double on = FirstOn + 0.6 * i;
      // Every third hit is the wrong answer's: 54, 54, 55 and so on, 16 hits in all, the last at
      // 9.5 s.
      run.push_back({i % 3 == 2 ? WrongAnswerDrum : RightAnswerDrum, on, on + DrumHit});
    }
    for (const EffectsName& room : {Rooms[0], Rooms[1], Rooms[3]}) {
      const std::string suffix = std::string("_") + font.Name + "_" + room.Name;
      corpus.push_back({.Name = "drums" + suffix,
                        .What = Kind::Drums,
                        .Plays = drums,
                        .Notes = {{RightAnswerDrum, FirstOn, FirstOn + DrumHit}, {WrongAnswerDrum, 2.5, 2.5 + DrumHit}},
                        .Through = room.Through,
                        .NotesToHear = false});
      // The hits are kept in Notes because they must be rendered, while NotesToHear makes both the
      // table and JudgeRecording() treat the recording as having none.
      corpus.push_back({.Name = "drum_run" + suffix,
                        .What = Kind::Drums,
                        .Plays = drums,
                        .Notes = run,
                        .Through = room.Through,
                        .NotesToHear = false});
    }
  }
  corpus.push_back({.Name = "speech_room", .What = Kind::Speech, .Through = {.Room = true}, .Speech = Sentences});
  corpus.push_back(
      {.Name = "speech_laptop", .What = Kind::Speech, .Through = {.Room = true, .Noise = true, .Mic = true}, .Speech = Sentences});
  constexpr double QuietSeconds = 6;
  // With neither notes nor sentences, Make() takes the length from Seconds; any noise is added by
  // the effects.
  corpus.push_back({.Name = "silence", .What = Kind::Silence, .Seconds = QuietSeconds});
  corpus.push_back({.Name = "room_noise", .What = Kind::Silence, .Through = {.Noise = true}, .Seconds = QuietSeconds});
  corpus.push_back({.Name = "room_noise_laptop",
                    .What = Kind::Silence,
                    .Through = {.Room = true, .Noise = true, .Mic = true},
                    .Seconds = QuietSeconds});
  return corpus;
}

void PrintTo(const Recording& recording, std::ostream* out) { *out << recording.Name; }

std::vector<float> Make(const Recording& recording) {
  std::vector<float> samples;
  // Sentences win over notes, and notes over Seconds, so a recording that sets more than one is
  // made from the first of these alone.
  if (!recording.Speech.empty()) {
    constexpr double Pause = 0.7;
    for (const auto& [voice, text] : recording.Speech) {
      // The pause goes before each sentence, the first included, so speech never starts at sample
      // 0.
      samples.resize(samples.size() + static_cast<size_t>(Pause * Rate), 0.0f);
      const std::vector<float> spoken = Speak(voice, text);
      samples.insert(samples.end(), spoken.begin(), spoken.end());
    }
    samples.resize(samples.size() + static_cast<size_t>(TailSeconds * Rate), 0.0f);
  } else if (!recording.Notes.empty()) {
    samples = RenderNotes(recording.Plays, recording.Notes, RecordingSeconds(recording.Notes));
  } else {
    samples.assign(static_cast<size_t>(recording.Seconds * Rate), 0.0f);
  }
  // Effects run once over the finished recording, so that noise and reverberation carry on through
  // the pauses and the tail.
  return ApplyEffects(samples, recording.Through);
}

void WriteCorpus(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const std::vector<Recording> corpus = Corpus();
  std::atomic<size_t> next = 0;
  std::mutex failing;
  std::exception_ptr failure;
  auto make = [&] {
    // Each index is handed out once by the atomic increment, so a thread that draws short
    // recordings simply takes more of them. Past the end each thread draws one index too many and
    // stops.
    for (size_t i = next++; i < corpus.size(); i = next++) {
      try {
        WriteWav(folder / (corpus[i].Name + ".wav"), Make(corpus[i]));
      } catch (...) {
        // An exception leaving a thread's function would end the program, so it is kept here. Only
        // the first is kept, and the other recordings are still made.
        const std::lock_guard lock(failing);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  std::vector<std::thread> makers;
  for (int i = 0; i < Makers; ++i) makers.emplace_back(make);
  // Joining comes before failure is read without the lock, and before the locals that the threads
  // use by reference go away.
  for (std::thread& maker : makers) maker.join();
  if (failure) std::rethrow_exception(failure);
  std::ofstream csv(folder / "corpus.csv");
  csv << "file,note,attack_s\n";
  for (const Recording& r : corpus) {
    // Speech and silence leave NotesToHear true but have no notes, so both tests are needed to
    // give them the empty row.
    if (!r.NotesToHear || r.Notes.empty()) {
      csv << r.Name << ".wav,,\n";
      continue;
    }
    for (const Played& p : r.Notes) csv << r.Name << ".wav," << p.Note << "," << p.On << "\n";
  }
  if (!csv) throw RecordingError("cannot write " + (folder / "corpus.csv").string());
}

}  // namespace corpus
