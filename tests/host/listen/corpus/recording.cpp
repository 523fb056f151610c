/*
 * Renders notes with FluidSynth, speaks text with espeak-ng, passes samples through sox for a
 * room, noise and a microphone, and reads and writes the WAV files in between. Samples are mono
 * floats at Rate everywhere, and ReadWav() refuses a file that is anything else. The outside
 * programs are run through Run() on files in a TempFolder, which goes away with its scope.
 * Failures of these programs and of the WAV files are thrown as RecordingError. The parsers at the
 * end serve the command line and report bad input by their return value instead.
 */
#include "host/listen/corpus/recording.h"

#include <fluidsynth.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <memory>
#include <mutex>
#include <sstream>

extern char** environ;

namespace corpus {

const char* const TimGmSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
const char* const MuseScoreSoundFont = "/usr/share/sounds/sf3/MuseScore_General_Lite.sf3";

namespace {

// MIDI's controller for a channel's volume, which goes from 0 to 127.
constexpr int VolumeController = 7;
// A piano note at velocity 100 peaks about 15 dB under full scale, as a microphone near it gives.
constexpr double SynthGain = 1.0;
constexpr int ChannelVolume = 100;
// A living room's reverberance, damping and size, in sox's terms (per cent).
const char* const RoomReverb[] = {"reverb", "45", "50", "60"};
// Pink noise about 55 dB under full scale (RMS), some 25 dB below a piano note at velocity 100.
const char* const NoiseAmplitude = "0.008";
// A laptop's microphone: little below 150 Hz or above 6 kHz, through a 16 kHz converter.
const char* const MicBand = "150-6000";
// A small capsule hears next to nothing an octave under its band: the default slope is gentler.
const char* const MicLowTransition = "100";
// Sampling at 16 kHz leaves nothing above 8 kHz, even after the samples are brought back to Rate.
const char* const MicRate = "16000";

// A folder of its own for each use. The process id keeps two runs apart and the atomic count keeps
// the threads of one run apart, so the fixed file names inside never clash.
struct TempFolder {
  std::filesystem::path Path;
  TempFolder() {
    static std::atomic<int> count = 0;
    Path = std::filesystem::temp_directory_path() /
           ("listen_corpus." + std::to_string(getpid()) + "." + std::to_string(count++));
    std::filesystem::create_directories(Path);
  }
  ~TempFolder() {
    std::error_code ignored;
    // The error is dropped because a destructor must not throw, least of all while a
    // RecordingError is on its way out.
    std::filesystem::remove_all(Path, ignored);
  }
};

void Run(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  // The pointers refer to the strings in words, which outlive the call. No shell is involved, so a
  // sentence with spaces, commas or quotes reaches the program as one argument.
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  // The result is an error number and not -1, hence the comparison with 0.
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    throw RecordingError("cannot run " + words[0]);
  int status = 0;
  // A child ended by a signal has no exit code, so WIFEXITED is asked before the code is read.
  // Waiting also makes sure that the output file is complete before the caller reads it.
  if (waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw RecordingError(words[0] + " failed");
}

// sox, repeatable (its noise and dither seeded alike every time) and quiet but for failures.
std::vector<std::string> Sox() { return {"sox", "-R", "-V1"}; }

// Samples at full scale +-1 in a 32-bit float WAV, so that nothing is lost between steps.
void WriteFloatWav(const std::filesystem::path& path, const std::vector<float>& samples, int format) {
  SF_INFO info{};
  info.samplerate = Rate;
  info.channels = 1;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) throw RecordingError("cannot write " + path.string() + ": " + sf_strerror(nullptr));
  // Samples beyond full scale are held at the limit when turned into integers, where they could
  // otherwise wrap round to the opposite sign. This matters for the 16-bit files of WriteWav().
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  const auto written = sf_write_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  // Closed before the count is checked, so that the throw does not leave the file open.
  sf_close(file);
  if (written != static_cast<sf_count_t>(samples.size())) throw RecordingError("cannot write " + path.string());
}

}  // namespace

double RecordingSeconds(const std::vector<Played>& notes) {
  double last = 0;
  // The latest release is searched for, as the last note in the list need not be the last let go.
  // With no notes the length is the tail alone.
  for (const Played& p : notes) last = std::max(last, p.Off);
  return last + TailSeconds;
}

std::vector<float> RenderNotes(const Instrument& instrument, const std::vector<Played>& notes, double seconds) {
  static std::once_flag quiet;
  // The log functions belong to the whole process, so they are set once, however many threads
  // render.
  std::call_once(quiet, [] {
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, nullptr, nullptr);
  });
  // Declared before the synth and so destroyed after it, as FluidSynth needs: the settings must
  // outlive the synth made from them.
  std::unique_ptr<fluid_settings_t, void (*)(fluid_settings_t*)> settings(new_fluid_settings(), delete_fluid_settings);
  fluid_settings_setnum(settings.get(), "synth.sample-rate", Rate);
  // The room is sox's: the synth's own reverb and chorus are left out.
  fluid_settings_setint(settings.get(), "synth.reverb.active", 0);
  fluid_settings_setint(settings.get(), "synth.chorus.active", 0);
  // Loads only the samples of the presets selected, and not the whole soundfont for every
  // recording.
  fluid_settings_setint(settings.get(), "synth.dynamic-sample-loading", 1);
  fluid_settings_setnum(settings.get(), "synth.gain", SynthGain);
  std::unique_ptr<fluid_synth_t, void (*)(fluid_synth_t*)> synth(new_fluid_synth(settings.get()), delete_fluid_synth);
  if (fluid_synth_sfload(synth.get(), instrument.SoundFont.c_str(), 1) == FLUID_FAILED)
    throw RecordingError("cannot load the soundfont " + instrument.SoundFont);
  // Instrument counts channels from 1, FluidSynth from 0.
  const int channel = instrument.Channel - 1;
  fluid_synth_program_change(synth.get(), channel, instrument.Program);
  fluid_synth_cc(synth.get(), channel, VolumeController, ChannelVolume);
  // The pitch wheel bends two semitones either way from its middle.
  constexpr int BendMiddle = 8192, BendCents = 200;
  // Multiplying before dividing keeps the fraction: 40 cents gives 40 * 8192 / 200 = 1638, a wheel
  // at 9830, and -40 gives 6554. Cents have to stay below 200, as the wheel ends at 16383.
  fluid_synth_pitch_bend(synth.get(), channel, BendMiddle + instrument.Cents * BendMiddle / BendCents);
  struct Change {
    int64_t Sample;
    int Note;
    int Velocity;  // 0 lets it go
  };
  std::vector<Change> changes;
  for (const Played& p : notes) {
    changes.push_back({std::llround(p.On * Rate), p.Note, p.Velocity.value_or(instrument.Velocity)});
    changes.push_back({std::llround(p.Off * Rate), p.Note, 0});
  }
  // A note let go as the next is struck is let go first, as a keyboard sends them.
  std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
    return a.Sample < b.Sample || (a.Sample == b.Sample && a.Velocity == 0 && b.Velocity != 0);
  });
  const auto total = static_cast<int64_t>(std::llround(seconds * Rate));
  std::vector<float> left(total), right(total), mono(total);
  int64_t at = 0;
  // Renders from where the last call stopped up to end, and nothing if end is already passed.
  // Clamping to total keeps the writes inside the buffers when a note lies beyond the length asked
  // for.
  auto renderTo = [&](int64_t end) {
    end = std::min(end, total);
    if (end > at)
      fluid_synth_write_float(synth.get(), static_cast<int>(end - at), left.data(), static_cast<int>(at), 1,
                              right.data(), static_cast<int>(at), 1);
    at = std::max(at, end);
  };
  for (const Change& c : changes) {
    // The sound up to a change is rendered before the change is sent, so the changes must come
    // sorted by time.
    renderTo(c.Sample);
    if (c.Velocity > 0)
      fluid_synth_noteon(synth.get(), channel, c.Note, c.Velocity);
    else
      fluid_synth_noteoff(synth.get(), channel, c.Note);
  }
  renderTo(total);
  // The mean of the two sides cannot peak higher than the louder of them.
  for (int64_t i = 0; i < total; ++i) mono[i] = (left[i] + right[i]) / 2;
  return mono;
}

std::vector<float> ApplyEffects(const std::vector<float>& samples, const Effects& effects) {
  // With no effect the samples come back untouched, and sox need not be installed.
  if (!effects.Room && !effects.Noise && !effects.Mic) return samples;
  TempFolder temp;
  const std::string in = (temp.Path / "in.wav").string();
  const std::string out = (temp.Path / "out.wav").string();
  WriteFloatWav(in, samples, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  const std::vector<std::string> floatOut = {"-e", "floating-point", "-b", "32"};
  // Names the file that holds the sound so far. Each effect reads it and points it at its own
  // result, so any of the three can be left out.
  std::string heard = in;
  if (effects.Room) {
    std::vector<std::string> words = Sox();
    words.push_back(heard);
    words.insert(words.end(), floatOut.begin(), floatOut.end());
    words.push_back(out);
    words.insert(words.end(), std::begin(RoomReverb), std::end(RoomReverb));
    Run(words);
    // Moved aside because the microphone step writes to out again and must not read and write one
    // file.
    std::filesystem::rename(out, temp.Path / "room.wav");
    heard = (temp.Path / "room.wav").string();
  }
  if (effects.Noise) {
    const std::string noise = (temp.Path / "noise.wav").string();
    std::vector<std::string> words = Sox();
    words.insert(words.end(), {"-r", std::to_string(Rate), "-c", "1", "-n"});
    words.insert(words.end(), floatOut.begin(), floatOut.end());
    // The length is given in samples, so the noise is as long as the input. As sox runs with -R,
    // recordings of equal length get the same noise.
    words.insert(words.end(), {noise, "synth", std::to_string(samples.size()) + "s",
                               "pinknoise", "vol", NoiseAmplitude});
    Run(words);
    std::vector<float> mixed = ReadWav(heard);
    const std::vector<float> hiss = ReadWav(noise);
    // Mixed before the microphone step, so that the noise is narrowed to its band like the notes.
    // The sum may pass full scale, which the float file keeps.
    for (size_t i = 0; i < mixed.size() && i < hiss.size(); ++i) mixed[i] += hiss[i];
    heard = (temp.Path / "noisy.wav").string();
    WriteFloatWav(heard, mixed, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  }
  if (effects.Mic) {
    std::vector<std::string> words = Sox();
    words.push_back(heard);
    words.insert(words.end(), floatOut.begin(), floatOut.end());
    words.insert(words.end(), {out, "sinc", "-t", MicLowTransition, MicBand, "rate", MicRate, "rate", std::to_string(Rate)});
    Run(words);
    heard = out;
  }
  std::vector<float> result = ReadWav(heard);
  // Cut or padded to the length that came in, whatever the effects did to it.
  result.resize(samples.size(), 0.0f);
  return result;
}

std::vector<float> Speak(const std::string& voice, const std::string& text) {
  TempFolder temp;
  const std::string spoken = (temp.Path / "spoken.wav").string();
  const std::string out = (temp.Path / "out.wav").string();
  Run({"espeak-ng", "-v", voice, "-w", spoken, text});
  // espeak-ng writes at a sample rate of its own, and ReadWav() takes only Rate.
  Run({"sox", "-R", "-V1", spoken, "-e", "floating-point", "-b", "32", out, "rate", std::to_string(Rate)});
  return ReadWav(out);
}

std::optional<Effects> ParseEffects(const std::string& list) {
  Effects effects;
  std::istringstream words(list);
  std::string word;
  while (std::getline(words, word, ',')) {
    if (word == "room")
      effects.Room = true;
    else if (word == "noise")
      effects.Noise = true;
    else if (word == "mic")
      effects.Mic = true;
    else if (word != "dry")
      return std::nullopt;
  }
  // getline gives no empty word after a last comma, so "room," would pass the loop; "room,,mic" is
  // refused inside it. An empty list never enters the loop at all.
  if (list.empty() || list.back() == ',') return std::nullopt;
  return effects;
}

bool ParseInt(const std::string& word, int lowest, int highest, int& value) {
  int parsed = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), parsed);
  // The whole word must be the number: "60x", " 60" and "+60" are refused, and so is one too large
  // for an int. The value is left as it was on failure.
  if (error != std::errc() || end != word.data() + word.size() || parsed < lowest || parsed > highest) return false;
  value = parsed;
  return true;
}

std::optional<Played> ParsePlayed(const std::string& word) {
  constexpr int HighestNote = 127;
  // Longer than any recording a test wants, and no memory unbounded.
  constexpr double LatestSeconds = 3600;
  const size_t first = word.find(':');
  const size_t second = first == std::string::npos ? first : word.find(':', first + 1);
  // In "60:0.5:1.3" the colons are at 2 and 6, which gives "60", "0.5" and "1.3". A third colon
  // stays in the last part and is refused there as no number.
  if (second == std::string::npos) return std::nullopt;
  Played played{};
  if (!ParseInt(word.substr(0, first), 0, HighestNote, played.Note)) return std::nullopt;
  const auto seconds = [&](const std::string& text, double& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", hence the test for a finite value.
    return !text.empty() && error == std::errc() && end == text.data() + text.size() && std::isfinite(value) &&
           value >= 0 && value <= LatestSeconds;
  };
  if (!seconds(word.substr(first + 1, second - first - 1), played.On) ||
      !seconds(word.substr(second + 1), played.Off) || played.Off < played.On)
    return std::nullopt;
  return played;
}

void WriteWav(const std::filesystem::path& path, const std::vector<float>& samples) {
  WriteFloatWav(path, samples, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

std::vector<float> ReadWav(const std::filesystem::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) throw RecordingError("cannot read " + path.string() + ": " + sf_strerror(nullptr));
  // Times are worked out from sample positions at Rate, so another rate would shift every note
  // without any error.
  if (info.channels != 1 || info.samplerate != Rate) {
    sf_close(file);
    throw RecordingError(path.string() + " is not mono at " + std::to_string(Rate) + " Hz");
  }
  std::vector<float> samples(static_cast<size_t>(info.frames));
  const auto read = sf_read_float(file, samples.data(), info.frames);
  sf_close(file);
  // The header's count of frames sets the buffer, and the count really read sets the result; a
  // negative count gives no samples.
  samples.resize(static_cast<size_t>(std::max<sf_count_t>(read, 0)));
  return samples;
}

}  // namespace corpus
