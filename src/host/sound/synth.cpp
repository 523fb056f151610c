#include "host/sound/synth.h"

#include <fluidsynth.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "host/shared/quiet_stderr.h"

namespace host {

namespace {

constexpr uint8_t NoteOff = 0x80, NoteOn = 0x90, KeyPressure = 0xA0, ControlChange = 0xB0,
                  ProgramChange = 0xC0, ChannelPressure = 0xD0, PitchBend = 0xE0, SysexStart = 0xF0,
                  SysexEnd = 0xF7, SystemReset = 0xFF;
constexpr uint8_t StatusKind = 0xF0, ChannelBits = 0x0F;
constexpr int DrumChannel = 9;  // channel 10
// FluidSynth's own 0.2 leaves room for a full orchestra; a few notes at a time want more.
constexpr double Gain = 0.8;

// Debian's General MIDI soundfont packages register the first as the system's default.
constexpr const char* KnownSoundFonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",   "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf3/MuseScore_General.sf3",
};

// FluidSynth reports to standard error by default, which the terminal's screen would take; its
// last error is kept instead, for the one line the host prints.
std::mutex LogLock;
// Guarded by LogLock; a later error replaces an earlier one.
std::string LastLogError;

void KeepError(int level, const char* message, void*) {
  // FluidSynth's levels grow less severe as they rise, so this keeps panics and errors only.
  if (level > FLUID_ERR || !message) return;
  std::lock_guard<std::mutex> lock(LogLock);
  LastLogError = message;
}

void QuietLog() {
  // The log functions belong to the whole process, not to one synth, so they are set once however
  // many are opened.
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      fluid_set_log_function(level, level <= FLUID_ERR ? KeepError : nullptr, nullptr);
  });
}

std::string TakeLogError() {
  std::lock_guard<std::mutex> lock(LogLock);
  std::string text = std::move(LastLogError);
  // A moved-from string may hold anything, so it is emptied explicitly, lest an old error be told
  // again.
  LastLogError.clear();
  return text;
}

}  // namespace

std::string DefaultSoundFont() {
  for (const char* path : KnownSoundFonts) {
    // Taking an error_code keeps an unreadable path from throwing; it just counts as no file.
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) return path;
  }
  return {};
}

std::unique_ptr<Synth> Synth::Open(const std::string& soundFont, int sampleRate, std::string& error,
                                   std::string* brief) {
  QuietLog();
  auto fail = [&](std::string why, const char* words) {
    error = std::move(why);
    if (brief) *brief = words;
    return nullptr;
  };
  std::string path = soundFont.empty() ? DefaultSoundFont() : soundFont;
  if (path.empty())
    return fail("no General MIDI soundfont (Debian: apt-get install timgm6mb-soundfont, or --soundfont=FILE)",
                "no soundfont");
  std::error_code exists;
  if (!std::filesystem::is_regular_file(path, exists)) return fail("no soundfont file " + path, "no soundfont");
  if (!fluid_is_soundfont(path.c_str())) return fail("not a soundfont: " + path, "not a soundfont");
  std::unique_ptr<Synth> synth(new Synth);
  synth->Path = path;
  synth->Rate = sampleRate;
  synth->Settings = new_fluid_settings();
  if (!synth->Settings) return fail("the synthesizer could not start", "synth could not start");
  fluid_settings_setnum(synth->Settings, "synth.sample-rate", sampleRate);
  fluid_settings_setint(synth->Settings, "synth.polyphony", Polyphony);
  fluid_settings_setnum(synth->Settings, "synth.gain", Gain);
  // A dry sound, heard at once: the verdict should not ring on in a hall.
  fluid_settings_setint(synth->Settings, "synth.reverb.active", 0);
  fluid_settings_setint(synth->Settings, "synth.chorus.active", 0);
  synth->Fluid = new_fluid_synth(synth->Settings);
  if (!synth->Fluid) return fail("the synthesizer could not start", "synth could not start");
  bool loaded = false;
  {
    // A damaged file makes the library that reads it for FluidSynth print its own assertions on
    // standard error; the reason FluidSynth logs is the one line said.
    QuietStderr quiet;
    loaded = fluid_synth_sfload(synth->Fluid, path.c_str(), 1) != FLUID_FAILED;
  }
  if (!loaded) {
    std::string why = TakeLogError();
    return fail("cannot load the soundfont " + path + (why.empty() ? "" : ": " + why), "soundfont unreadable");
  }
  return synth;
}

Synth::~Synth() {
  // The synthesizer uses the settings for as long as it lives, so it must go first.
  if (Fluid) delete_fluid_synth(Fluid);
  if (Settings) delete_fluid_settings(Settings);
}

void Synth::Play(std::span<const uint8_t> message) {
  if (message.empty()) return;
  uint8_t status = message[0];
  int channel = status & ChannelBits;
  // A data byte missing from a short message reads as 0.
  auto data = [&](size_t i) { return i < message.size() ? message[i] : 0; };
  // A General MIDI drum kit lets each drum ring out, whatever the note-off: the program ends its
  // answer sounds' notes at once.
  auto noteOff = [&] {
    if (channel != DrumChannel) fluid_synth_noteoff(Fluid, channel, data(1));
  };
  switch (status & StatusKind) {
    case NoteOff: noteOff(); break;
    case NoteOn:
      // In MIDI a note-on with velocity 0 means note-off, so it follows the same drum rule.
      if (data(2) == 0) noteOff();
      else fluid_synth_noteon(Fluid, channel, data(1), data(2));
      break;
    case KeyPressure: fluid_synth_key_pressure(Fluid, channel, data(1), data(2)); break;
    case ControlChange: fluid_synth_cc(Fluid, channel, data(1), data(2)); break;
    case ProgramChange: fluid_synth_program_change(Fluid, channel, data(1)); break;
    case ChannelPressure: fluid_synth_channel_pressure(Fluid, channel, data(1)); break;
    // Two 7-bit halves, low one first: 0 and 64 make 8192, the centre of the wheel.
    case PitchBend: fluid_synth_pitch_bend(Fluid, channel, data(1) | data(2) << 7); break;
    default:
      // FluidSynth wants the body without its F0 and F7, so a 6-byte message passes on 4 bytes
      // from the second.
      if (status == SysexStart && message.size() >= 2 && message.back() == SysexEnd)
        fluid_synth_sysex(Fluid, reinterpret_cast<const char*>(message.data() + 1),
                          static_cast<int>(message.size() - 2), nullptr, nullptr, nullptr, 0);
      else if (status == SystemReset) fluid_synth_system_reset(Fluid);
      break;
  }
}

// Channel -1 means all channels; the sound is cut without a release, drums included.
void Synth::Silence() { fluid_synth_all_sounds_off(Fluid, -1); }

// Interleaved: left starts at sample 0 and right at 1, both stepping by 2, so the buffer must hold
// 2 * frames floats.
void Synth::Render(float* stereo, int frames) { fluid_synth_write_float(Fluid, frames, stereo, 0, 2, stereo, 1, 2); }

void Synth::Render(float* left, float* right, int frames) {
  fluid_synth_write_float(Fluid, frames, left, 0, 1, right, 0, 1);
}

// A released note still fading keeps its voice, so its tail counts as sound.
bool Synth::Sounding() const { return fluid_synth_get_active_voice_count(Fluid) > 0; }

}  // namespace host
