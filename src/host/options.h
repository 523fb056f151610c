#pragma once
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/bios_video.h"

namespace host {

enum class HostKind { Auto, Window, Terminal, Script };
enum class MpuKind { Normal, None, NoIrq, NoVersion };
// When the built-in synth plays: while no output port reaches a device, always, or never.
enum class SynthMode { Auto, On, Off };
// When the letter rows are piano keys: while no MIDI input reaches a device, always, or never.
enum class PianoKeysMode { Auto, On, Off };

// Everything the command line says to the hosts; the other words go to the program.
inline constexpr double LowestA4 = 415.0;
inline constexpr double HighestA4 = 466.0;
inline constexpr int MostTranspose = 24;

struct HostOptions {
  HostKind Host = HostKind::Auto;
  std::string ScriptFile;
  std::string MidiApi = "auto";
  std::string MidiIn, MidiOut;
  bool ListMidi = false;
  bool History = false;
  std::string HistoryChart;
  std::string MidiLog;
  SynthMode Synth = SynthMode::Auto;
  std::string SoundFont;
  std::string AudioOut;
  // Where the listener hears an instrument: off, auto (the default microphone), a capture device
  // by part of its name, or a recording (a name ending in .wav).
  std::string AudioIn = "off";
  double A4 = 440.0;  // the instrument's tuning, for the listener
  int Transpose = 0;  // semitones added to the notes that come in, by microphone and by MIDI
  bool KeyboardStrip = true;
  PianoKeysMode PianoKeys = PianoKeysMode::Auto;
  // The wrong tries at one question after which the strip lights the key asked; 0 never.
  int HintAfter = 2;
  MpuKind Mpu = MpuKind::Normal;
  pc::Adapter Display = pc::Adapter::Vga;
  int MpuIrq = 2;
  bool Mouse = true;
  std::string DriveC;
  bool Help = false;
  bool Version = false;
  std::vector<std::string> ProgramWords;
};

// A word of the program's own command line, which the hosts pass on.
struct ProgramWord {
  std::string_view Word;  // in capitals; the program takes it in any case
  std::string_view Does;
  bool Graphics;  // chooses the graphics driver and mode, or the menus to choose them
};
std::span<const ProgramWord> ProgramWordList();
// The program word that `word` is, in any case; a word that takes a value (KEY=NAME) by its
// name and "=", whatever the value. None for any other word.
const ProgramWord* FindProgramWord(std::string_view word);

// The program words among `words` that change the practice, as the program reads them (in any
// case, the last KEY= word): FOCUS, KEY=Bb, ACCIDENTALS.
std::vector<std::string> PracticeWordsInForce(const std::vector<std::string>& words);
// The practice words in force as a row shows them during the practice: KEY=ANY with the key it
// drew ("KEY=ANY: G") once `keyDrawn`, the program having drawn it when the range was chosen.
std::vector<std::string> PracticeWordsShown(const std::vector<std::string>& inForce, bool keyDrawn);
// The program words that take effect among `words`, as the start-up line names them
// ("program words FOCUS, VGA2"); empty when there are none.
std::string WordsInForce(const std::vector<std::string>& words);
// The lines, without "clavimar: ", that tell of the words among `words` the program passes over:
// one naming them all, then one for each that is a near miss of a program word ("ACCIDENTAL:
// did you mean ACCIDENTALS?"); none when every word counts.
std::vector<std::string> PassedOverLines(const std::vector<std::string>& words);

// Reads the command line; on a bad host option gives false and a one-line message.
bool ParseOptions(const std::vector<std::string>& args, HostOptions& options, std::string& error);
// The help, naming `dataFolder`, the folder in use as drive C: (empty when none is known).
std::string UsageText(const std::filesystem::path& dataFolder);

}  // namespace host
