#pragma once
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Recordings for the listener: notes played by FluidSynth from a soundfont, then heard through a
// room, over noise or through a laptop's microphone (sox), as 44.1 kHz mono.
namespace corpus {

constexpr int Rate = 44100;
// What a recording lasts after its last note is let go: a piano's note rings on.
constexpr double TailSeconds = 1.5;
constexpr int PianoProgram = 0;
constexpr int DefaultVelocity = 100;
constexpr int FirstChannel = 1, LastChannel = 16;
constexpr int PercussionChannel = 10;
constexpr int MostCents = 100;

extern const char* const TimGmSoundFont;
extern const char* const MuseScoreSoundFont;

struct Played {
  int Note;
  double On;  // seconds
  double Off;
  std::optional<int> Velocity = std::nullopt;  // the recording's own when not given
};

struct Instrument {
  std::string SoundFont = TimGmSoundFont;
  int Program = PianoProgram;
  int Channel = 1;  // 10 is General MIDI's percussion
  int Velocity = DefaultVelocity;
  int Cents = 0;  // out of tune by this much, up to a semitone either way
};

// What the instrument is heard through: the room, then its noise, then the microphone.
struct Effects {
  bool Room = false;
  bool Noise = false;
  bool Mic = false;
};

// Why a recording cannot be made (no soundfont, sox or espeak-ng failed, a file unwritable).
struct RecordingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The notes as FluidSynth plays them, mono, dry, lasting the seconds given.
std::vector<float> RenderNotes(const Instrument& instrument, const std::vector<Played>& notes, double seconds);

// The seconds a recording of these notes lasts: TailSeconds after the last is let go.
double RecordingSeconds(const std::vector<Played>& notes);

// Sounds heard through the effects given, as the same number of samples.
std::vector<float> ApplyEffects(const std::vector<float>& samples, const Effects& effects);

// Sentences spoken by espeak-ng in a voice ("en", "en-us+f3", ...), at Rate.
std::vector<float> Speak(const std::string& voice, const std::string& text);

// A comma list of dry, room, noise and mic; nullopt for a word not among them.
std::optional<Effects> ParseEffects(const std::string& list);

// "NOTE:ON:OFF": a MIDI note and the seconds it is struck and let go (OFF not before ON).
std::optional<Played> ParsePlayed(const std::string& word);
// A whole number from lowest to highest, all of the word.
bool ParseInt(const std::string& word, int lowest, int highest, int& value);

// 16-bit PCM WAV at Rate, mono; louder than full scale is clipped.
void WriteWav(const std::filesystem::path& path, const std::vector<float>& samples);
// A mono WAV at Rate.
std::vector<float> ReadWav(const std::filesystem::path& path);

}  // namespace corpus
