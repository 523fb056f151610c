/*
 * Turns the words of a command line or of clavimar.conf into a HostOptions, and writes the texts
 * that tell the user about them. ParseOptions goes through its arguments once: a word starting
 * with "--" sets a field, a plain word is kept for the program, and the first bad one ends the
 * pass with an error. The kept words are then judged against one table, which decides which of
 * them count, which are passed over, what a misspelt one may have meant, and what the help lists.
 * Little is shared besides the constant tables; the exception is PracticeKey, which lives
 * elsewhere and is read to show a drawn key.
 */
#include "host/options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <system_error>
#include <type_traits>
#include <string_view>
#include <utility>
#include <vector>

#include "input/real_chars.h"
#include "practice/key_signature.h"

namespace host {

namespace {

// Option values are compared exactly as written here, so --adapter=VGA is refused, while the
// program word VGA is taken in any case.
constexpr std::pair<std::string_view, pc::Adapter> Adapters[] = {
    {"vga", pc::Adapter::Vga},         {"mcga", pc::Adapter::Mcga},   {"ega", pc::Adapter::Ega},
    {"ega64", pc::Adapter::Ega64},     {"egamono", pc::Adapter::EgaMono},
    {"ibm8514", pc::Adapter::Ibm8514}, {"herc", pc::Adapter::Herc},   {"att400", pc::Adapter::Att400},
    {"cga", pc::Adapter::Cga},         {"pc3270", pc::Adapter::Pc3270}, {"none", pc::Adapter::None},
};
constexpr std::pair<std::string_view, MpuKind> MpuKinds[] = {
    {"normal", MpuKind::Normal}, {"none", MpuKind::None},
    {"no-irq", MpuKind::NoIrq},  {"no-version", MpuKind::NoVersion},
};
constexpr std::pair<std::string_view, SynthMode> SynthModes[] = {
    {"auto", SynthMode::Auto}, {"on", SynthMode::On}, {"off", SynthMode::Off}};
constexpr std::pair<std::string_view, PianoKeysMode> PianoKeysModes[] = {
    {"auto", PianoKeysMode::Auto}, {"on", PianoKeysMode::On}, {"off", PianoKeysMode::Off}};
// The number is the count of wrong tries before the key is lit, so 0 has to stay reserved for
// "off".
constexpr std::pair<std::string_view, int> HintTries[] = {
    {"off", 0}, {"after-1", 1}, {"after-2", 2}, {"after-3", 3}};
constexpr std::pair<std::string_view, bool> OnOff[] = {{"on", true}, {"off", false}};
// These names are only checked against; options.MidiApi keeps the chosen one as text, so there is
// no enum to pair them with.
constexpr std::string_view MidiApis[] = {"auto", "alsa", "jack", "coremidi", "winmm", "none"};

// Leaves `value` as it was when no name matches, so a field keeps its earlier setting after a bad
// option. The array is taken by reference so that N follows from the table and a new row needs no
// count changed.
template <typename T, size_t N>
bool Lookup(const std::pair<std::string_view, T> (&table)[N], std::string_view name, T& value) {
  for (const auto& [key, entry] : table)
    if (key == name) {
      value = entry;
      return true;
    }
  return false;
}

// The names must be in capitals, because the user's word is put in capitals before it is compared.
// The order matters too: the help prints it, and among equally near misses the first listed is
// suggested. The last member marks the graphics words, of which only the last given counts. A name
// with "=" stands for every word that starts with its part up to and including the "=".
constexpr ProgramWord ProgramWords[] = {
    {"MAN", "choose the graphics driver and mode on menus before the practice", true},
    {"CGA", "CGA graphics, 640 x 200 in two colours", true},
    {"EGA", "EGA graphics, 640 x 350", true},
    {"VGA", "VGA graphics, 640 x 350 (as VGA1)", true},
    {"VGA0", "VGA graphics, 640 x 200", true},
    {"VGA1", "VGA graphics, 640 x 350", true},
    {"VGA2", "VGA graphics, 640 x 480", true},
    {"HERC", "Hercules graphics, 720 x 348 in one colour", true},
    {"FOCUS", "ask more of the notes your practice history shows you miss", false},
    {"KEY=NAME", "a major key: C G D A E B F# C# F Bb Eb Ab Db Gb Cb, or ANY", false},
    {"ACCIDENTALS", "a sharp, flat or natural sign before about one note in three", false},
};
// Wide enough for the longest word and a gap.
constexpr size_t WordColumn = 13;

// Works on its own copy, so the caller's word keeps its case. The parameter is unsigned char
// because std::toupper is undefined for the negative values a plain char can have, as with
// accented letters.
std::string Upper(std::string word) {
  std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::toupper(c); });
  return word;
}

// A KEY= word as the program reads it: KEY=Bb, KEY=ANY; empty for any other word.
std::string KeyWordInForce(const std::string& word) {
  // The key name is written back from the table rather than as typed. PracticeWordsShown depends
  // on this: it finds the word for any key by comparing the whole text.
  std::optional<std::string> name = KeyWordName(word);
  if (!name || !IsGoodKeyName(*name)) return {};
  // A good name without a key number is the one for any key, hence AnyKeyName when `key` is empty.
  std::optional<uint8_t> key = KeyByName(*name);
  return std::string(KeyWordPrefix) + std::string(key ? MajorKeys[*key].Name : AnyKeyName);
}

}  // namespace

std::span<const ProgramWord> ProgramWordList() { return ProgramWords; }

// The pointer goes into the constant table, so it stays valid for the whole run; null means no
// match. For a KEY= word only the part before the name is compared, so a match does not say that
// the key exists.
const ProgramWord* FindProgramWord(std::string_view word) {
  const std::string upper = Upper(std::string(word));
  for (const ProgramWord& known : ProgramWords) {
    size_t equals = known.Word.find('=');
    // For "KEY=NAME" the "=" is at 3, so the word must start with "KEY=": "key=g" matches, "KEY"
    // alone does not. An entry without "=" must match whole, so "FOCUS=1" is not FOCUS.
    if (equals == std::string_view::npos ? upper == known.Word : upper.starts_with(known.Word.substr(0, equals + 1)))
      return &known;
  }
  return nullptr;
}

std::vector<std::string> PracticeWordsInForce(const std::vector<std::string>& words) {
  // FOCUS and ACCIDENTALS anywhere; of the KEY= words the last.
  bool focus = false, accidentals = false;
  std::string key;
  for (const std::string& word : words) {
    focus = focus || Upper(word) == "FOCUS";
    accidentals = accidentals || Upper(word) == AccidentalsWord;
    // A KEY= word with an unreadable name gives an empty text and leaves an earlier good key in
    // force, rather than clearing it.
    if (std::string inForce = KeyWordInForce(word); !inForce.empty()) key = inForce;
  }
  // The result has a fixed order whatever the order given: "ACCIDENTALS", "KEY=G", "focus",
  // "KEY=D" become FOCUS, KEY=D, ACCIDENTALS.
  std::vector<std::string> inForce;
  if (focus) inForce.emplace_back("FOCUS");
  if (!key.empty()) inForce.push_back(key);
  if (accidentals) inForce.emplace_back(AccidentalsWord);
  return inForce;
}

// Expects words as PracticeWordsInForce writes them. PracticeKey is looked at only once `keyDrawn`
// says a key has been drawn; until then, or when the key was not left open, the words come back
// unchanged. With G drawn, "KEY=ANY" is shown as "KEY=ANY: G".
std::vector<std::string> PracticeWordsShown(const std::vector<std::string>& inForce, bool keyDrawn) {
  const std::string anyKey = std::string(KeyWordPrefix) + std::string(AnyKeyName);
  std::vector<std::string> shown = inForce;
  if (!keyDrawn || !PracticeKey.Any) return shown;
  for (std::string& word : shown)
    if (word == anyKey) word += ": " + std::string(MajorKeys[PracticeKey.Key].Name);
  return shown;
}

// Practice words come first and the graphics word last, so "vga", "FOCUS", "EGA" give "program
// words FOCUS, EGA". When no word counts the result is empty, without the leading "program words".
std::string WordsInForce(const std::vector<std::string>& words) {
  // The program takes the last graphics word, whatever its case, and the practice words.
  const ProgramWord* graphics = nullptr;
  for (const std::string& word : words)
    if (const ProgramWord* known = FindProgramWord(word); known && known->Graphics) graphics = known;
  std::string inForce;
  for (const std::string& word : PracticeWordsInForce(words)) inForce += (inForce.empty() ? "" : ", ") + word;
  if (graphics) inForce += (inForce.empty() ? "" : ", ") + std::string(graphics->Word);
  return inForce.empty() ? std::string() : "program words " + inForce;
}

namespace {

// Edits that turn one word into the other: a letter put in, left out or changed, or two side by
// side swapped (the optimal string alignment distance).
size_t EditDistance(std::string_view from, std::string_view to) {
  // d[i][j] is the distance between the first i letters of `from` and the first j of `to`. The
  // extra row and column stand for an empty beginning, where the distance is simply the number of
  // letters to put in or leave out.
  std::vector<std::vector<size_t>> d(from.size() + 1, std::vector<size_t>(to.size() + 1));
  for (size_t i = 0; i <= from.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= to.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= from.size(); ++i)
    for (size_t j = 1; j <= to.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (from[i - 1] == to[j - 1] ? 0 : 1)});
      // The swap of two neighbours counts as one edit on top of the distance before both letters.
      // For KYE and KEY, d[1][1] is 0, so d[3][3] becomes 1, where two changed letters would have
      // cost 2.
      if (i > 1 && j > 1 && from[i - 1] == to[j - 2] && from[i - 2] == to[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[from.size()][to.size()];
}

// A short word is a near miss at one edit, a longer one at two: "A" is no try at "CGA".
constexpr size_t ShortWord = 4;

// The program word that `word` (passed over) comes within a near miss of, in any case, as it
// should be written; the nearest, the first listed of equals; empty for none. A word is measured
// by its name before "=": KYE=G is a near miss of KEY=G, KEY alone of KEY=NAME, FOCUS=1 of FOCUS.
std::string NearMiss(const std::string& word) {
  const std::string upper = Upper(word);
  const size_t equals = upper.find('=');
  // Without "=" `equals` is npos, and substr then takes the whole word.
  const std::string name = upper.substr(0, equals);
  const size_t allowed = name.size() <= ShortWord ? 1 : 2;
  std::string best;
  // Starting one above the limit lets a single comparison do two jobs: it turns away words too far
  // off and keeps the first of equals. "VGA3" may have one edit; VGA, VGA0, VGA1 and VGA2 are all
  // one away, and VGA wins as the first listed.
  size_t bestDistance = allowed + 1;
  for (const ProgramWord& known : ProgramWords) {
    const size_t knownEquals = known.Word.find('=');
    const bool takesValue = knownEquals != std::string_view::npos;
    const std::string_view knownName = known.Word.substr(0, knownEquals);
    const size_t distance = EditDistance(name, knownName);
    if (distance >= bestDistance) continue;
    bestDistance = distance;
    best = std::string(knownName);
    // The user's value is taken from `word`, not from `upper`, so its case survives: "kye=Bb"
    // gives "KEY=Bb". Upper keeps the length, so the position of "=" fits both. With no value
    // typed, the table's "=NAME" shows that one is needed.
    if (takesValue) best += equals == std::string::npos ? std::string(known.Word.substr(knownEquals)) : word.substr(equals);
  }
  return best;
}

}  // namespace

// All passed-over words share the first line, and each with a near miss gets a line of its own
// after it. "VGA3" and "hello" give "passed over: VGA3, hello ..." and then "VGA3: did you mean
// VGA?".
std::vector<std::string> PassedOverLines(const std::vector<std::string>& words) {
  std::vector<std::string> unknown;
  for (const std::string& word : words) {
    const ProgramWord* known = FindProgramWord(word);
    // Practice words are tested through PracticeWordsInForce, not by `known` alone, because
    // FindProgramWord also finds a KEY= word whose name is no key.
    if (!(known && known->Graphics) && PracticeWordsInForce({word}).empty()) unknown.push_back(word);
  }
  if (unknown.empty()) return {};
  std::string list;
  for (const std::string& word : unknown) list += (list.empty() ? "" : ", ") + word;
  std::vector<std::string> lines{"passed over: " + list + " (not a program word; see --help)"};
  for (const std::string& word : unknown)
    if (std::string meant = NearMiss(word); !meant.empty()) lines.push_back(word + ": did you mean " + meant + "?");
  return lines;
}

std::string UsageText(const std::filesystem::path& dataFolder) {
  std::string words;
  // The padding is an unsigned difference, so no word may be longer than WordColumn. The longest
  // now, ACCIDENTALS, has 11 letters and gets 2 blanks.
  for (const ProgramWord& word : ProgramWords)
    words += "  " + std::string(word.Word) + std::string(WordColumn - word.Word.size(), ' ') +
             std::string(word.Does) + "\n";
  // Option names, ranges and defaults are written out by hand here, while ParseOptions goes by its
  // tables and by LowestA4, HighestA4 and MostTranspose. A change there has to be repeated in this
  // text.
  return "Usage: clavimar [options] [words]\n"
         "Clavimar shows one note at a time on a grand staff; play it on your MIDI keyboard.\n"
         "\n"
         "  --host=window|terminal   where to show the screen (window when a display is there)\n"
         "  --midi=auto|alsa|jack|coremidi|winmm|none\n"
         "                           the MIDI system (auto: the first that works)\n"
         "  --midi-in=NAME           connect the input port whose name contains NAME\n"
         "  --midi-out=NAME          connect the output port whose name contains NAME;\n"
         "                           synth: the built-in synth alone\n"
         "  --list-midi              list the MIDI ports and end\n"
         "  --history                show the practice history: the last practices and the\n"
         "                           notes most often missed; then end\n"
         "  --history-chart=FILE.png draw the history as a chart into FILE.png and end\n"
         "  --synth=auto|on|off      the built-in synth plays the answers and your notes\n"
         "                           (auto: when no output port reaches a device)\n"
         "  --soundfont=FILE         its General MIDI soundfont (the system's default)\n"
         "  --audio-out=FILE.wav     its sound into a WAV file instead of the audio device\n"
         "  --audio-in=off|auto|NAME|FILE.wav\n"
         "                           hear your instrument: the default microphone, a capture\n"
         "                           device by part of its name (--list-midi lists them), or a\n"
         "                           recording (off)\n"
         "  --a4=HZ                  your instrument's tuning for the microphone, 415 to 466 (440)\n"
         "  --transpose=N            semitones added to the notes you play, -24 to 24 (0);\n"
         "                           guitar and bass 12, B-flat clarinet 2 (see README)\n"
         "  --keyboard-strip=on|off  piano keys to click below the window's picture (on; F11)\n"
         "  --piano-keys=auto|on|off the letter rows as piano keys in the practice (F12;\n"
         "                           auto: when no MIDI input reaches a device)\n"
         "  --hint=off|after-1|after-2|after-3\n"
         "                           light the key asked on the strip after that many wrong\n"
         "                           tries (after-2)\n"
         "  --adapter=vga|mcga|ega|ega64|egamono|ibm8514|herc|att400|cga|pc3270|none\n"
         "                           the display adapter of the PC (vga)\n"
         "  --mpu-irq=2|3|5|7        the interrupt line of the MIDI interface (2)\n"
         "  --no-mouse               a PC without a mouse\n"
         "  --drive-c=DIR            the folder that is drive C:, where the settings live\n"
         "  --script=FILE            run headless under a test script\n"
         "  --midi-log=FILE          log every byte the program sends to the MIDI interface\n"
         "  --mpu=normal|none|no-irq|no-version\n"
         "                           with --script: the MIDI interface the PC has\n"
         "  -h, --help, --version    this text; the program's version\n"
         "Host options and the practice words FOCUS, KEY=NAME and ACCIDENTALS may also\n"
         "stand one a line in clavimar.conf in the data folder; the command line wins.\n"
         "The data folder (drive C:, clavimar.conf, the history): " +
         (dataFolder.empty() ? std::string("none known (no home folder; give --drive-c=DIR)") : dataFolder.string()) +
         "\n"
         "\n"
         "Words without -- go to Clavimar itself, in any case (the last graphics word counts):\n" +
         words;
}

namespace {

constexpr std::string_view Blanks = " \t";

// The whole of `text` as a number, and nothing else ("+2", "440.5"; not "", "2x" or "nan").
template <typename T>
bool ParseNumber(const std::string& text, T& number) {
  // Read into a local first, so that `number` changes only when the whole text is good.
  T parsed{};
  const char* end = text.data() + text.size();
  // std::from_chars takes no leading plus sign, so it is skipped here, but only before a digit:
  // otherwise "+-2" would pass as -2.
  const char* first = text.data() + (text.size() > 1 && text[0] == '+' && std::isdigit(static_cast<unsigned char>(text[1])) ? 1 : 0);
  // The browser's standard library reads no reals with from_chars.
  const char* stop = nullptr;
  std::errc fault{};
  if constexpr (std::is_floating_point_v<T>) {
    RealChars read = ReadReal(first, end, parsed);
    stop = read.End;
    fault = read.Error;
  } else {
    std::from_chars_result read = std::from_chars(first, end, parsed);
    stop = read.ptr;
    fault = read.ec;
  }
  // Reading stops at the first character that does not fit, so `stop` short of `end` means
  // something followed the number, as in "2x" or, for an integer, "2.5". A number too large for T
  // comes back as a fault.
  if (text.empty() || fault != std::errc() || stop != end) return false;
  number = parsed;
  return true;
}
// The one short option: what a user tries first for help.
constexpr std::string_view ShortHelp = "-h";

// Whether `option=value` is a good host option, so that a mistake in writing it can be told as such.
bool TakesAsValue(const std::string& option, const std::string& value) {
  // Asks ParseOptions itself, with throwaway options and error, so the rules for values stand in
  // one place. ParseOptions calls this in turn, but the recursion ends: the single argument has a
  // value and no follower, so the hint from the next argument cannot arise, and WithEquals gives
  // up on a word whose "=" comes before its first blank.
  HostOptions scratch;
  std::string ignored;
  return !value.empty() && ParseOptions({option + "=" + value}, scratch, ignored);
}

// For an option written with a space where "=" belongs ("--midi-out fluid", as one word from
// clavimar.conf or a quoted argument), the option as it should be written; else empty.
std::string WithEquals(const std::string& arg) {
  size_t blank = arg.find_first_of(Blanks);
  // An "=" before the first blank means the option is written properly and the blank belongs to
  // its value, as in "--midi-in=My Piano".
  if (blank == std::string::npos || arg.find('=') < blank) return {};
  std::string option = arg.substr(0, blank);
  std::string_view rest = std::string_view(arg).substr(blank);
  // When only blanks are left the search gives npos; std::min turns that into the full size, since
  // remove_prefix must not go past the end. The empty value is then refused by TakesAsValue.
  rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(Blanks)));
  // Covers blanks around the "=" as well: "--a4 = 442" leaves "= 442", then "442", and gives
  // "--a4=442".
  if (rest.starts_with('=')) {
    rest.remove_prefix(1);
    rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(Blanks)));
  }
  std::string value(rest);
  return TakesAsValue(option, value) ? option + "=" + value : std::string();
}

std::string SpaceForEquals(const std::string& written, const std::string& meant) {
  return "clavimar: the value goes after \"=\": " + written + " (write " + meant + ")";
}

}  // namespace

// A later argument overwrites the field an earlier one set, so the order of `args` decides which
// wins, while program words add up. On failure `options` keeps what the arguments before the bad
// one set, and `error` is written only then.
bool ParseOptions(const std::vector<std::string>& args, HostOptions& options, std::string& error) {
  for (size_t at = 0; at < args.size(); ++at) {
    const std::string& arg = args[at];
    if (arg == ShortHelp) {
      options.Help = true;
      continue;
    }
    if (arg.rfind("--", 0) != 0) {
      // A key the program cannot read would start a practice in C major unasked.
      if (std::optional<std::string> key = KeyWordName(arg); key && !IsGoodKeyName(*key)) {
        error = "clavimar: no such key: " + arg + " (keys: " + KeyNamesText() + ", or ANY)";
        return false;
      }
      // Apart from the key name, plain words are not judged here. They are kept as typed, even one
      // with a single dash, and PassedOverLines can name the unknown ones later.
      options.ProgramWords.push_back(arg);
      continue;
    }
    // Only the first "=" splits the argument, so a value may hold more of them: "--midi-in=a=b"
    // asks for "a=b".
    size_t equals = arg.find('=');
    std::string name = arg.substr(0, equals);
    bool hasValue = equals != std::string::npos;
    std::string value = hasValue ? arg.substr(equals + 1) : std::string();
    // Returns false in every case, so that a branch can report and fail in one expression. The
    // hints at the end of the loop may still replace its text.
    auto bad = [&](std::string_view why) {
      error = "clavimar: " + std::string(why) + ": " + arg + " (see --help)";
      return false;
    };
    // Tests for the "=" and not for a value, so "--history=" is refused too.
    auto flag = [&](bool& target) {
      if (hasValue) return bad("option takes no value");
      target = true;
      return true;
    };
    auto text = [&](std::string& target) {
      if (!hasValue || value.empty()) return bad("option needs a value");
      target = value;
      return true;
    };
    bool ok = true;
    // The options that look their value up need no test for a missing "=": `value` is then empty
    // and matches none of the names.
    if (name == "--host") {
      if (value == "window") options.Host = HostKind::Window;
      else if (value == "terminal") options.Host = HostKind::Terminal;
      else ok = bad("unknown host");
    } else if (name == "--script") {
      ok = text(options.ScriptFile);
      // Set only once the file name is accepted. A later --host still replaces it, as the last
      // setting of a field wins.
      if (ok) options.Host = HostKind::Script;
    } else if (name == "--midi") {
      if (std::find(std::begin(MidiApis), std::end(MidiApis), value) == std::end(MidiApis))
        ok = bad("unknown MIDI system");
      else options.MidiApi = value;
    } else if (name == "--midi-in") {
      ok = text(options.MidiIn);
    } else if (name == "--midi-out") {
      ok = text(options.MidiOut);
    } else if (name == "--synth") {
      if (!Lookup(SynthModes, value, options.Synth)) ok = bad("the synth is auto, on or off");
    } else if (name == "--keyboard-strip") {
      if (!Lookup(OnOff, value, options.KeyboardStrip)) ok = bad("the keyboard strip is on or off");
    } else if (name == "--piano-keys") {
      if (!Lookup(PianoKeysModes, value, options.PianoKeys)) ok = bad("the piano keys are auto, on or off");
    } else if (name == "--hint") {
      if (!Lookup(HintTries, value, options.HintAfter)) ok = bad("the hint is off, after-1, after-2 or after-3");
    } else if (name == "--soundfont") {
      ok = text(options.SoundFont);
    } else if (name == "--audio-out") {
      ok = text(options.AudioOut);
    } else if (name == "--audio-in") {
      ok = text(options.AudioIn);
    } else if (name == "--a4") {
      double hz = 0;
      if (ParseNumber(value, hz) && hz >= LowestA4 && hz <= HighestA4) options.A4 = hz;
      else ok = bad("A4 is tuned from 415 to 466 Hz");
    } else if (name == "--transpose") {
      int semitones = 0;
      // Both ends are allowed: "+12" gives 12 and "-24" is taken, while "-25" is out of range.
      // ParseNumber has to come first, as `semitones` means nothing until it succeeds.
      if (ParseNumber(value, semitones) && semitones >= -MostTranspose && semitones <= MostTranspose)
        options.Transpose = semitones;
      else ok = bad("the transposition is -24 to 24 semitones");
    } else if (name == "--list-midi") {
      ok = flag(options.ListMidi);
    } else if (name == "--history") {
      ok = flag(options.History);
    } else if (name == "--history-chart") {
      ok = text(options.HistoryChart);
    } else if (name == "--midi-log") {
      ok = text(options.MidiLog);
    } else if (name == "--mpu") {
      if (!Lookup(MpuKinds, value, options.Mpu)) ok = bad("unknown MIDI interface kind");
    } else if (name == "--adapter") {
      if (!Lookup(Adapters, value, options.Display)) ok = bad("unknown display adapter");
    } else if (name == "--mpu-irq") {
      // The whole value is compared, so it is known to be one digit when it is turned into a
      // number: "5" gives 5, and "05" is refused.
      if (value == "2" || value == "3" || value == "5" || value == "7") options.MpuIrq = value[0] - '0';
      else ok = bad("the interrupt line must be 2, 3, 5 or 7");
    } else if (name == "--no-mouse") {
      // `flag` can only set true, and Mouse has the opposite sense, so a local takes the flag and
      // Mouse gets its inverse.
      bool noMouse = false;
      ok = flag(noMouse);
      options.Mouse = !noMouse;
    } else if (name == "--drive-c") {
      ok = text(options.DriveC);
    } else if (name == "--help") {
      ok = flag(options.Help);
    } else if (name == "--version") {
      ok = flag(options.Version);
    } else {
      ok = bad("unknown option");
    }
    if (!ok) {
      // The same option with its value after "=" would have been good: say how to write it.
      if (std::string meant = WithEquals(arg); !meant.empty()) {
        // Here option and value came as one word: "--midi-out fluid" has no "=", so the whole of
        // it was looked up as a name and not found.
        error = SpaceForEquals(arg, meant);
      } else if (value.empty() && at + 1 < args.size() && args[at + 1].rfind("--", 0) != 0 &&
                 TakesAsValue(name, args[at + 1])) {
        // Here the value came as the next argument: "--a4" followed by "442" gives "--a4 442
        // (write --a4=442)". If that argument would not be a good value, the message from `bad`
        // stands.
        error = SpaceForEquals(arg + " " + args[at + 1], name + "=" + args[at + 1]);
      }
      return false;
    }
  }
  return true;
}

}  // namespace host
