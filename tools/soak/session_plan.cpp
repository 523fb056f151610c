#include "soak/session_plan.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace soak {

namespace {

constexpr std::array<std::string_view, 11> Adapters = {"vga",     "mcga", "ega",    "ega64", "egamono", "ibm8514",
                                                       "herc",    "att400", "cga",  "pc3270", "none"};
constexpr std::array<std::string_view, 4> MpuKinds = {"normal", "none", "no-irq", "no-version"};
constexpr std::array<std::string_view, 4> MpuIrqs = {"2", "3", "5", "7"};
// Each one the host must refuse before the program starts.
constexpr std::array<std::string_view, 8> BadOptions = {
    "--adapter=vga256", "--mpu=sometimes", "--mpu-irq=4", "--no-mouse=yes",
    "--frobnicate",     "--midi-log=",     "--drive-c",   "--adapter"};
constexpr std::array<std::string_view, 8> GraphicsKeywords = {"MAN", "CGA", "EGA", "VGA", "VGA0", "VGA1", "VGA2", "HERC"};
constexpr std::string_view FocusWord = "FOCUS";
constexpr int ExitRefused = 2;
// The practice's key as musicians write it, or one drawn at the start; the program takes the
// words in any case.
constexpr std::array<std::string_view, 16> KeyNames = {"C",  "G",  "D",  "A",  "E",  "B",  "F#", "C#",
                                                       "F",  "Bb", "Eb", "Ab", "Db", "Gb", "Cb", "ANY"};
constexpr std::string_view KeyWordPrefix = "KEY=", AccidentalsWord = "ACCIDENTALS";
// KEY= words that name no major key: each refused before the start with the one line below.
constexpr std::array<std::string_view, 6> BadKeyNames = {"H", "", "E#", "B#", "Fb", "C major"};
constexpr std::string_view NoSuchKeyLine = "clavimar: no such key: {} (keys: C G D A E B F# C# F Bb Eb Ab Db Gb Cb, or ANY)";

constexpr std::string_view RangeLetters = "CMDEFGAB1234567";
constexpr std::array<std::string_view, 3> QuitKeys = {"Esc", "\"q\"", "\"Q\""};
constexpr std::array<std::string_view, 24> NamedKeys = {
    "Enter", "Esc",  "Tab",   "Backspace", "Space",  "Up",     "Down",      "Left",
    "Right", "Home", "End",   "PgUp",      "PgDn",   "Ins",    "Del",       "F1",
    "F10",   "Shift+Tab", "Ctrl+Left", "Ctrl+End", "Ctrl+Enter", "Ctrl+PrtSc", "Alt+Q", "Ctrl+2"};
// Enter accepts the form and so leaves it; it comes at the form's end.
constexpr std::array<std::string_view, 4> FormKeys = {"Tab", "Shift+Tab", "Down", "Up"};
constexpr std::array<std::string_view, 9> EditKeys = {"Backspace", "Del", "Ins", "Home", "End",
                                                      "Left", "Right", "Ctrl+Left", "Ctrl+Right"};
constexpr std::array<std::string_view, 4> Modifiers = {"", "Shift+", "Ctrl+", "Alt+"};
constexpr std::array<std::string_view, 4> Buttons = {"left", "right", "middle", "left+right"};
constexpr std::array<std::string_view, 3> MouseActions = {"press", "release", "click"};
// Characters a US keyboard types; the quote and backslash are escaped when written.
constexpr std::string_view Typable =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 `~!@#$%^&*()-_=+[]{}\\|;:'\",.<>/?";
// The same without q and Q, which end the practice.
constexpr std::string_view TypableInPractice =
    "abcdefghijklmnoprstuvwxyzABCDEFGHIJKLMNOPRSTUVWXYZ0123456789 `~!@#$%^&*()-_=+[]{}\\|;:'\",.<>/?";

// The piano's notes, and the middle of them that the staff's ranges ask most.
constexpr int LowestNote = 21, HighestNote = 108, LowStaffNote = 36, HighStaffNote = 84;
constexpr int NoteOn = 0x90, NoteOff = 0x80, OrdinaryVelocity = 0x40, ProgramChange = 0xC0;
constexpr int TimingClock = 0xF8, ActiveSensing = 0xFE, SysexStart = 0xF0, SysexEnd = 0xF7;
constexpr int HighestDataByte = 127, HighestByte = 255;
// More bytes in one line than the interface's queue holds.
constexpr int FloodLeast = 1000, FloodMost = 2000;
// In a key, or with signs, the note asked is a semitone off the staff's step now and then.
constexpr int AlteredShare = 40;
// The staff's steps are white keys, G A B C D E F from step 0 up; each range asks its own steps,
// so that the notes played hit the question now and then.
constexpr std::array<int, 7> StepBase = {19, 21, 23, 24, 26, 28, 29};
constexpr int StepsPerOctave = 7, SemitonesPerOctave = 12;
constexpr int LowestStep = 6, HighestStep = 43;
struct RangeSteps {
  char Letter;
  int First, Count, Apart;  // a second group of Count steps Apart above the first, when Apart > 0
};
constexpr std::array<RangeSteps, 15> RangeStepTable = {{
    {'C', 17, 5, 7}, {'M', 20, 9, 0}, {'D', 18, 5, 7}, {'E', 19, 5, 7}, {'F', 20, 5, 7},
    {'G', 14, 5, 14}, {'A', 15, 5, 14}, {'B', 16, 5, 14}, {'1', 13, 23, 0}, {'2', 35, 9, 0},
    {'3', 6, 9, 0}, {'4', 6, 9, 29}, {'5', 6, 38, 0}, {'6', 6, 19, 0}, {'7', 24, 20, 0},
}};
constexpr std::array<int, 4> QuitCodes = {27, 'Q', 'q', 0};
// Enough for both prompts and a second round after a start that failed.
constexpr int ChooserEnters = 4;
constexpr int FirstDosYear = 1980, LastDosYear = 2099;
constexpr int SettingsLines = 10;
constexpr std::array<int, 10> GoodSettings = {15, 1, 10, 99, 54, 100, 10, 99, 55, 100};
constexpr std::array<std::string_view, 10> OddNumbers = {"-40000", "99999999999", "300", "-1", "16",
                                                         "+7",     "0x10",        "",    "1e3", "32768"};
constexpr std::array<std::string_view, 15> RangeNames = {
    "C Position", "Middle C Position", "D Position", "E Position", "F Position",
    "G Position", "A Position", "B Position", "All notes on the staff", "Notes above the staff",
    "Notes below the staff", "Notes above and below the staff",
    "Notes on the staff and above and below the staff", "Notes on the Bass Clef and below",
    "Notes on the Treble Clef and above"};
constexpr std::array<std::string_view, 12> PitchNames = {"C", "C#", "D", "D#", "E", "F",
                                                         "F#", "G", "G#", "A", "A#", "B"};
constexpr std::string_view HistoryHeader =
    "started,range,range_name,asked,right_first_time,longest_streak,seconds,average_seconds";
constexpr std::string_view QuestionsHeader = "started,question,note,note_name,staff,tries,seconds";

std::string Hex(int byte) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", byte & HighestByte);
  return text;
}

std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// Writes the lines of a script. The percentages throughout are the weights of the mix, set so
// that most sessions reach the practice and answer questions there.
class Writer {
 public:
  explicit Writer(Dice& dice) : D(dice) {}

  // In the practice, stray keys leave out the quit keys, so that it goes on to its planned end.
  bool Practising = false;

  // An extended key leaves its scan code for the practice's next read: PgDn's 81 is a "Q".
  std::string Named() {
    std::string_view name = D.Pick(NamedKeys);
    return std::string(Practising && (name == "Esc" || name == "PgDn") ? "Tab" : name);
  }

  std::string Character() { return Text(1, Practising ? TypableInPractice : Typable); }

  // A word as a student types it: each letter in either case.
  std::string AnyCase(std::string_view word) {
    std::string typed(word);
    for (char& c : typed)
      if (c >= 'A' && c <= 'Z' && D.Chance(30)) c = static_cast<char>(c - 'A' + 'a');
      else if (c >= 'a' && c <= 'z' && D.Chance(30)) c = static_cast<char>(c - 'a' + 'A');
    return typed;
  }

  std::string Text(int length, std::string_view from = Typable) {
    std::string text;
    for (int i = 0; i < length; ++i) text += from[D.Below(static_cast<uint32_t>(from.size()))];
    return text;
  }

  // The steps the chosen range asks, when the script knows the range.
  std::vector<int> Steps;
  // A KEY= word or ACCIDENTALS stands among the words, so that the notes asked may be altered.
  bool Altered = false;

  void AskRange(char letter) {
    Steps.clear();
    for (const RangeSteps& range : RangeStepTable)
      if (range.Letter == letter)
        for (int step = range.First; step < range.First + range.Count; ++step) {
          Steps.push_back(step);
          if (range.Apart > 0) Steps.push_back(step + range.Apart);
        }
  }

  static int StepNote(int step) { return StepBase[step % StepsPerOctave] + SemitonesPerOctave * (step / StepsPerOctave); }

  int Note() {
    uint32_t kind = D.Below(100);
    if (kind < 55 && !Steps.empty()) {
      int note = StepNote(Steps[D.Below(static_cast<uint32_t>(Steps.size()))]);
      return Altered && D.Chance(AlteredShare) ? note + (D.Chance(50) ? 1 : -1) : note;
    }
    if (kind < 75) return StepNote(D.Between(LowestStep, HighestStep));
    return D.Chance(75) ? D.Between(LowStaffNote, HighStaffNote) : D.Between(LowestNote, HighestNote);
  }

  std::string Time() {
    // Near midnight now and then, so that a session crosses it.
    int hours = D.Chance(15) ? 23 : D.Between(0, 23);
    int minutes = hours == 23 && D.Chance(60) ? 59 : D.Between(0, 59);
    std::string time = Two(hours) + ":" + Two(minutes) + ":" + Two(D.Between(0, 59));
    if (D.Chance(50)) time += "." + Two(D.Between(0, 99));
    return time;
  }

  std::string Date() {
    int year = D.Chance(70) ? 2026 : D.Between(FirstDosYear, LastDosYear);
    int month = D.Between(1, 12);
    int day = D.Between(1, 28);
    if (D.Chance(10)) month = 2, day = 29, year = 2028;
    if (D.Chance(10)) month = 12, day = 31;
    return std::to_string(year) + "-" + Two(month) + "-" + Two(day);
  }

  std::string Clock() { return "clock " + (D.Chance(60) ? Date() + " " : std::string()) + Time(); }

  std::string Wait() {
    uint32_t kind = D.Below(100);
    if (kind < 50) return "wait " + std::to_string(D.Between(1, 900)) + "ms";
    if (kind < 85) return "wait " + std::to_string(D.Between(1, 30)) + "s";
    if (kind < 97) return "wait " + std::to_string(D.Between(1, 20)) + "min";
    return "wait " + std::to_string(D.Between(60, 1500)) + "min";
  }

  // Answers: the notes a student plays, with now and then what else a keyboard sends.
  std::string Midi() {
    std::string line = "midi";
    auto add = [&](int byte) { line += " " + Hex(byte); };
    uint32_t kind = D.Below(100);
    if (kind < 45) {
      int note = Note();
      add(NoteOn), add(note), add(D.Chance(90) ? OrdinaryVelocity : D.Between(0, 127));
      if (D.Chance(40)) add(D.Chance(50) ? NoteOff : NoteOn), add(note), add(D.Chance(50) ? 0 : OrdinaryVelocity);
    } else if (kind < 60) {
      // A run over the keys in one line, which answers several questions.
      int note = D.Between(LowestNote, HighestNote);
      int step = D.Chance(50) ? 1 : -1;
      for (int count = D.Between(4, 40); count > 0 && note >= LowestNote && note <= HighestNote; --count, note += step) {
        add(NoteOn), add(note), add(OrdinaryVelocity);
        if (D.Chance(30)) add(NoteOff), add(note), add(OrdinaryVelocity);
      }
    } else if (kind < 68) {
      // Running status: note numbers after one status byte.
      add(NoteOn);
      for (int count = D.Between(1, 8); count > 0; --count) add(Note()), add(D.Chance(70) ? OrdinaryVelocity : 0);
    } else if (kind < 76) {
      // Real-time bytes anywhere, even inside a message.
      add(NoteOn);
      if (D.Chance(50)) add(TimingClock);
      add(Note());
      if (D.Chance(50)) add(ActiveSensing);
      add(OrdinaryVelocity);
    } else if (kind < 84) {
      // Other channels and other messages.
      constexpr std::array<int, 6> Statuses = {0x91, 0x99, 0xB0, 0xC0, 0xE0, 0xA0};
      int status = D.Pick(Statuses);
      add(status), add(D.Between(0, 127));
      if (status != ProgramChange) add(D.Between(0, HighestDataByte));
    } else if (kind < 90) {
      add(SysexStart);
      for (int count = D.Between(0, 12); count > 0; --count) add(D.Between(0, 127));
      if (D.Chance(70)) add(SysexEnd);
    } else if (kind < 98) {
      for (int count = D.Between(1, 16); count > 0; --count) add(D.Between(0, 255));
    } else {
      // A flood, beyond what the interface holds.
      for (int count = D.Between(FloodLeast, FloodMost); count > 0; --count)
        add(D.Chance(30) ? NoteOn : D.Between(0, HighestByte));
    }
    return line;
  }

  std::string Key() {
    uint32_t kind = D.Below(100);
    if (kind < 35) return "key " + Named();
    if (kind < 60) return "key " + Quoted(Character());
    if (kind < 70) {
      // A letter, digit or function key with a modifier where the PC has that key.
      std::string modifier(D.Pick(Modifiers));
      // Alt+F10's scan code 113 is a "q".
      if (D.Chance(40)) return "key " + modifier + "F" + std::to_string(D.Between(1, modifier == "Alt+" && Practising ? 9 : 10));
      if (modifier == "Shift+") modifier.clear();
      return "key " + modifier + Text(1, modifier == "Alt+" ? "abcxyz1290-=" : "abcxyz2");
    }
    if (kind < 85) {
      // Typed ahead: more than the keyboard buffer holds, sometimes.
      std::string line = "key";
      for (int count = D.Between(2, 24); count > 0; --count)
        line += " " + (D.Chance(50) ? Quoted(Character()) : Named());
      return line;
    }
    if (kind < 93) return "type " + Quoted(Text(D.Between(1, 12), Practising ? TypableInPractice : Typable));
    int code = D.Between(1, 255);
    while (Practising && std::find(QuitCodes.begin(), QuitCodes.end(), code) != QuitCodes.end()) code = D.Between(1, 255);
    return "altnum " + std::to_string(code);
  }

  // In a menu the left button is Enter and the others Esc, which ends the program there.
  std::string Mouse() {
    if (D.Chance(50)) {
      int distance = D.Chance(80) ? D.Between(-40, 40) : D.Between(-32768, 32767);
      return "mouse move " + std::to_string(distance) + (D.Chance(40) ? " x" + std::to_string(D.Between(1, 60)) : "");
    }
    std::string_view button = Practising || D.Chance(25) ? D.Pick(Buttons) : "left";
    // A button held through the practice ends its report at once, so mostly clicks there.
    std::string_view action = Practising && D.Chance(70) ? "click" : D.Pick(MouseActions);
    return "mouse " + std::string(action) + " " + std::string(button);
  }

  // Words as a script's author writes them, a quote or a backslash at a word's start too.
  std::string Comment() {
    std::string line = std::string(D.Chance(80) ? "" : "  ") + "#";
    for (int count = D.Between(0, 6); count > 0; --count)
      line += " " + std::string(D.Chance(25) ? Text(1, "\"\\") : "") + Text(D.Between(1, 6));
    return line;
  }

  // Lines that look at the screen: dumps always pass, expectations mostly fail and end the run.
  std::string Look() {
    // Inside the practice, mostly dumps, so that the session goes on.
    uint32_t kind = Practising && D.Chance(85) ? D.Below(55) : D.Below(100);
    std::string name = "dump_" + std::to_string(Dumps++);
    if (kind < 40) return "dump-text " + name + ".txt";
    if (kind < 55) return "dump-png " + name + ".png";
    if (kind < 65) return "expect-text " + Quoted(D.Chance(50) ? "Clavimar" : Text(D.Between(1, 8)));
    if (kind < 72) return "expect-row " + std::to_string(D.Between(1, 25)) + " " + Quoted(Text(D.Between(0, 6)));
    if (kind < 78)
      return "expect-cell " + std::to_string(D.Between(1, 80)) + " " + std::to_string(D.Between(1, 25)) + " " +
             Quoted(Text(1)) + " " + Hex(D.Between(0, 255));
    if (kind < 86)
      return "expect-pixel " + std::to_string(D.Between(0, 720)) + " " + std::to_string(D.Between(0, 480)) + " " +
             std::to_string(D.Between(0, 15));
    if (kind < 92)
      return "expect-gtext " + std::to_string(D.Between(-10, 640)) + " " + std::to_string(D.Between(-10, 480)) + " " +
             Quoted("0 out of 0 (0 percent)");
    std::string line = "expect-midi-out";
    for (int count = D.Between(0, 3); count > 0; --count) line += " " + Hex(D.Between(0, 255));
    return line;
  }

  std::string AnyInput() {
    uint32_t kind = D.Below(100);
    if (kind < 35) return Midi();
    if (kind < 65) return Key();
    if (kind < 80) return Mouse();
    return Wait();
  }

 private:
  Dice& D;
  int Dumps = 0;
};

// The options form: moving between fields and typing numbers into them, then leaving it.
void OptionsForm(Writer& writer, Dice& dice, std::vector<std::string>& lines) {
  lines.push_back("key \"O\"");
  for (int count = dice.Between(1, 12); count > 0; --count) {
    uint32_t kind = dice.Below(100);
    if (kind < 30) lines.push_back("key " + std::string(dice.Pick(FormKeys)));
    else if (kind < 55) lines.push_back("type " + Quoted(writer.Text(dice.Between(1, 6), dice.Chance(80) ? "0123456789-" : Typable)));
    else if (kind < 75) lines.push_back("key " + std::string(dice.Pick(EditKeys)));
    else if (kind < 82) lines.push_back("key F1"), lines.push_back("key Space");
    else if (kind < 90) lines.push_back("altnum " + std::to_string(dice.Between(1, 255)));
    else lines.push_back(writer.Mouse());
  }
  lines.push_back(dice.Chance(60) ? "key Enter" : "key Esc");
}

// The chooser of driver and mode that MAN opens, and that a failed start opens again.
void Chooser(Writer& writer, Dice& dice, std::vector<std::string>& lines) {
  for (int prompt = dice.Between(1, 4); prompt > 0; --prompt) {
    if (dice.Chance(60)) {
      lines.push_back("key Enter");
    } else {
      lines.push_back("type " + Quoted(writer.Text(dice.Between(1, 3), dice.Chance(85) ? "0123456789" : Typable)));
      lines.push_back("key Enter");
    }
  }
}

void PickRange(Writer& writer, Dice& dice, std::vector<std::string>& lines) {
  uint32_t kind = dice.Below(100);
  if (kind < 80) {
    char letter = RangeLetters[dice.Below(static_cast<uint32_t>(RangeLetters.size()))];
    writer.AskRange(letter);
    if (dice.Chance(20) && letter >= 'A') letter = static_cast<char>(letter - 'A' + 'a');
    lines.push_back("key " + Quoted(std::string(1, letter)));
  } else if (kind < 95) {
    for (int count = dice.Between(0, 20); count > 0; --count) lines.push_back(dice.Chance(60) ? "key Down" : "key Up");
    if (dice.Chance(30)) lines.push_back(writer.Mouse());
    lines.push_back("key Enter");
  } else {
    // Ends the program in the menu.
    lines.push_back("key Esc");
  }
}

// A session that goes where a student goes: the menu, maybe the options, a range, the practice,
// and most often the report.
std::vector<std::string> StudentSession(Writer& writer, Dice& dice, bool manual, bool keyword) {
  std::vector<std::string> lines;
  for (int detour = dice.Between(0, 3); detour > 0; --detour) {
    uint32_t kind = dice.Below(100);
    if (kind < 45) OptionsForm(writer, dice, lines);
    else if (kind < 65) lines.push_back(writer.Mouse());
    else if (kind < 85) lines.push_back(dice.Chance(50) ? "key Down" : "key Up");
    else lines.push_back(writer.Key());
  }
  PickRange(writer, dice, lines);
  // A keyword's driver that cannot start on the adapter opens the chooser too: Enter at both
  // prompts starts what detection found; elsewhere these are wrong answers.
  if (manual || dice.Chance(5)) Chooser(writer, dice, lines);
  else if (keyword && dice.Chance(80))
    for (int prompt = 0; prompt < ChooserEnters; ++prompt) lines.push_back("key Enter");
  // The notice about low notes waits for a key; elsewhere this is a wrong answer.
  if (dice.Chance(40)) lines.push_back("key Space");
  writer.Practising = true;
  for (int count = dice.Between(5, 150); count > 0; --count) {
    uint32_t kind = dice.Below(100);
    if (kind < 60) lines.push_back(writer.Midi());
    else if (kind < 78) lines.push_back(writer.Wait());
    else if (kind < 86) lines.push_back(writer.Key());
    else if (kind < 92) lines.push_back(writer.Mouse());
    else if (kind < 93) lines.push_back(writer.Look());
    else if (kind < 94) lines.push_back(writer.Comment());
    else if (kind < 95) lines.push_back(writer.Clock());
    else lines.push_back(writer.Midi() + " " + writer.Midi().substr(5));
  }
  writer.Practising = false;
  uint32_t end = dice.Below(100);
  if (end < 70) {
    if (dice.Chance(70)) lines.push_back("mouse release left+right+middle");
    lines.push_back("key " + std::string(dice.Pick(QuitKeys)));
    if (dice.Chance(90)) lines.push_back("key Space");
    if (dice.Chance(30)) lines.push_back("expect-row 1 \"Bye\"");
    if (dice.Chance(20)) lines.push_back(writer.Look());
    // Input after the end: the host refuses it.
    if (dice.Chance(8)) lines.push_back(writer.AnyInput());
  } else if (end < 90) {
    // The script runs out while the program waits.
  } else {
    lines.push_back(writer.Look());
  }
  return lines;
}

// Lines of every kind in no order at all.
std::vector<std::string> WildSession(Writer& writer, Dice& dice) {
  std::vector<std::string> lines;
  for (int count = dice.Between(1, 200); count > 0; --count) {
    uint32_t kind = dice.Below(100);
    if (kind < 88) lines.push_back(writer.AnyInput());
    else if (kind < 92) lines.push_back(writer.Clock());
    else if (kind < 95) lines.push_back(dice.Chance(50) ? writer.Comment() : "");
    else lines.push_back(writer.Look());
  }
  return lines;
}

std::string SettingsFile(Writer& writer, Dice& dice) {
  std::vector<std::string> numbers;
  for (int value : GoodSettings) numbers.push_back(std::to_string(dice.Chance(80) ? value : dice.Between(0, 127)));
  bool damaged = dice.Chance(60);
  if (damaged)
    for (int count = dice.Between(1, 3); count > 0; --count) {
      std::string& number = numbers[dice.Below(SettingsLines)];
      uint32_t kind = dice.Below(100);
      if (kind < 50) number = std::string(dice.Pick(OddNumbers));
      else if (kind < 75) number += " " + writer.Text(dice.Between(1, 10));
      else number = writer.Text(dice.Between(1, 10));
    }
  std::string lineEnd = dice.Chance(80) ? "\r\n" : dice.Chance(50) ? "\n" : "\r";
  std::string text;
  for (const std::string& number : numbers) text += number + lineEnd;
  if (damaged) {
    uint32_t kind = dice.Below(100);
    if (kind < 30 && !text.empty()) {
      text.resize(dice.Below(static_cast<uint32_t>(text.size())));
    } else if (kind < 60) {
      for (int count = dice.Between(1, 6); count > 0 && !text.empty(); --count)
        text[dice.Below(static_cast<uint32_t>(text.size()))] ^= static_cast<char>(1 << dice.Below(8));
    } else if (kind < 70) {
      text.clear();
    } else if (kind < 80) {
      for (int count = dice.Between(1, 300); count > 0; --count) text += static_cast<char>(dice.Below(256));
    }
  }
  return text;
}

std::string Moment(Writer& writer) { return writer.Date() + " " + writer.Time().substr(0, 8); }

// A practice's line: the eight fields, then for a practice in a key "key Bb" and maybe
// "accidentals", then "ended early" for one that ended without its report.
std::string HistoryLine(Writer& writer, Dice& dice) {
  int range = dice.Between(0, static_cast<int>(RangeNames.size()) - 1);
  int asked = dice.Between(0, 200);
  int first = dice.Between(0, asked);
  std::string line = Moment(writer) + "," + std::to_string(range) + ",\"" + std::string(RangeNames[range]) + "\"," +
                     std::to_string(asked) + "," + std::to_string(first) + "," + std::to_string(dice.Between(0, first)) +
                     "," + std::to_string(dice.Between(0, 5000)) + "," + std::to_string(dice.Between(0, 60)) + "." +
                     Two(dice.Between(0, 99));
  if (dice.Chance(40)) {
    // A key as the program writes it (never ANY: the key drawn is written); now and then one in
    // another case, which still reads as the key, or one of no name, which damages the line.
    std::string name(KeyNames[dice.Below(static_cast<uint32_t>(KeyNames.size() - 1))]);
    if (dice.Chance(5)) name = dice.Chance(50) ? writer.AnyCase(name) : std::string(dice.Pick(BadKeyNames));
    line += ",key " + name;
    if (dice.Chance(50)) line += ",accidentals";
  }
  if (dice.Chance(15)) line += ",ended early";
  return line;
}

std::string QuestionLine(Writer& writer, Dice& dice, int number) {
  int note = dice.Between(LowestNote, HighestNote);
  return Moment(writer) + "," + std::to_string(number) + "," + std::to_string(note) + "," +
         std::string(PitchNames[note % 12]) + std::to_string(note / 12 - 1) + "," +
         (dice.Chance(50) ? "bass" : "treble") + "," + std::to_string(dice.Between(1, 9)) + "," +
         std::to_string(dice.Between(0, 99)) + "." + std::to_string(dice.Between(0, 9));
}

// A line as the program writes it, now and then damaged the ways files get damaged.
std::string CsvFile(Writer& writer, Dice& dice, std::string_view header, bool questions) {
  std::string text = dice.Chance(90) ? std::string(header) + "\r\n" : std::string();
  int count = dice.Chance(10) ? dice.Between(200, 1500) : dice.Between(0, 40);
  for (int i = 1; i <= count; ++i) {
    std::string line = questions ? QuestionLine(writer, dice, i) : HistoryLine(writer, dice);
    if (dice.Chance(12)) {
      uint32_t kind = dice.Below(100);
      if (kind < 20) line += "," + writer.Text(dice.Between(0, 5));
      else if (kind < 35) line.resize(dice.Below(static_cast<uint32_t>(line.size())));
      else if (kind < 50) line.insert(dice.Below(static_cast<uint32_t>(line.size())), "\"");
      else if (kind < 62) line.insert(line.rfind(',') + 1, "99999999999999999999");
      else if (kind < 72) line.insert(line.find(',') + 1, "-");
      else if (kind < 82) line = writer.Text(dice.Between(0, 2000), ",\"\r\n0123456789.abc");
      else for (int junk = dice.Between(1, 60); junk > 0; --junk) line += static_cast<char>(dice.Below(256));
    }
    text += line + (dice.Chance(95) ? "\r\n" : "\n");
  }
  // The last line without its end, as a write cut short leaves it.
  if (dice.Chance(15) && text.size() >= 2) text.resize(text.size() - 2);
  return text;
}

// One run of the program on a script: its options and words in any order.
RunStep SessionStep(Writer& writer, Dice& dice, const RunPlan& plan, int number) {
  RunStep step;
  writer.Altered = false;
  step.ScriptName = number == 1 ? std::string(ScriptName) : "session" + std::to_string(number) + ".script";
  std::vector<std::string> options;
  // The chooser opens too where the adapter is not one with a fixed driver and mode.
  bool keyword = false;
  if (dice.Chance(75)) {
    std::string_view adapter = dice.Pick(Adapters);
    keyword = adapter != "vga" && adapter != "mcga" && adapter != "ega";
    options.push_back("--adapter=" + std::string(adapter));
  }
  if (dice.Chance(40)) options.push_back("--mpu=" + std::string(dice.Pick(MpuKinds)));
  if (dice.Chance(25)) options.push_back("--mpu-irq=" + std::string(dice.Pick(MpuIrqs)));
  if (dice.Chance(15)) options.push_back("--no-mouse");
  if (dice.Chance(40)) options.push_back(std::string("--midi-log=") + MidiLogName);
  if (plan.DriveGiven) options.push_back(std::string("--drive-c=") + DriveFolderName);
  if (dice.Chance(3)) {
    step.Expected = ExitRefused;
    options.push_back(std::string(dice.Pick(BadOptions)));
  }
  // The practice's words, in any case; a key of no name is refused as a bad option is.
  if (dice.Chance(30)) {
    options.push_back(writer.AnyCase(KeyWordPrefix) + writer.AnyCase(dice.Pick(KeyNames)));
    writer.Altered = true;
  }
  if (dice.Chance(25)) {
    options.push_back(writer.AnyCase(AccidentalsWord));
    writer.Altered = true;
  }
  if (!step.Expected && dice.Chance(2)) {
    step.Expected = ExitRefused;
    const std::string word = writer.AnyCase(KeyWordPrefix) + std::string(dice.Pick(BadKeyNames));
    step.Refusal = std::string(NoSuchKeyLine).replace(NoSuchKeyLine.find("{}"), 2, word);
    options.push_back(word);
  }
  bool manual = false;
  for (int count = dice.Chance(50) ? 0 : dice.Between(1, 2); count > 0; --count) {
    std::string_view word = dice.Pick(GraphicsKeywords);
    manual = manual || word == "MAN";
    keyword = true;
    options.push_back(std::string(word));
  }
  // FOCUS reads the questions file, so more often when there is one.
  if (dice.Chance(plan.Drive.empty() && number == 1 ? 15 : 40)) options.push_back(std::string(FocusWord));
  // A word the program does not know; a letter first, since "--" would make it a host option.
  if (dice.Chance(10))
    options.push_back(writer.Text(1, "abcxyzXYZ") + writer.Text(dice.Between(0, 7), "abcdefXYZ0123456789/.-_"));
  for (size_t i = options.size(); i > 1; --i) std::swap(options[i - 1], options[dice.Below(static_cast<uint32_t>(i))]);
  step.Args.push_back("--script=" + step.ScriptName);
  step.Args.insert(step.Args.end(), options.begin(), options.end());

  std::vector<std::string> lines;
  if (dice.Chance(50)) lines.push_back(writer.Clock());
  std::vector<std::string> body = dice.Chance(85) ? StudentSession(writer, dice, manual, keyword) : WildSession(writer, dice);
  lines.insert(lines.end(), body.begin(), body.end());
  for (const std::string& line : lines) step.Script += line + (dice.Chance(97) ? "\n" : "\r\n");
  // The last line without its end now and then.
  if (dice.Chance(5) && !step.Script.empty()) step.Script.pop_back();
  return step;
}

}  // namespace

Dice::Dice(uint32_t seed, uint32_t run) {
  // seed_seq's mixing is laid down by the standard, the same everywhere.
  std::seed_seq sequence{seed, run};
  Engine.seed(sequence);
}

uint32_t Dice::Below(uint32_t n) { return static_cast<uint32_t>(Engine() % n); }

int Dice::Between(int low, int high) { return low + static_cast<int>(Below(static_cast<uint32_t>(high - low + 1))); }

bool Dice::Chance(uint32_t percent) { return Below(100) < percent; }

RunPlan MakeRunPlan(uint32_t seed, uint32_t run) {
  Dice dice(seed, run);
  Writer writer(dice);
  RunPlan plan;
  plan.DriveGiven = dice.Chance(90);
  if (plan.DriveGiven) {
    if (dice.Chance(50)) plan.Drive.push_back({"Clavimar.ini", SettingsFile(writer, dice)});
    if (dice.Chance(40)) plan.Drive.push_back({"History.csv", CsvFile(writer, dice, HistoryHeader, false)});
    if (dice.Chance(50)) plan.Drive.push_back({"Questions.csv", CsvFile(writer, dice, QuestionsHeader, true)});
  }
  plan.Steps.push_back(SessionStep(writer, dice, plan, 1));
  // The same drive C: again: what the first session saved is read by a second one, or by the
  // host's report of the practice history.
  if (plan.DriveGiven && dice.Chance(25)) {
    if (dice.Chance(50)) {
      plan.Steps.push_back(SessionStep(writer, dice, plan, 2));
    } else {
      RunStep report{.Expected = 0};
      if (dice.Chance(70)) report.Args.push_back("--history");
      if (report.Args.empty() || dice.Chance(40)) report.Args.push_back("--history-chart=chart.png");
      report.Args.push_back(std::string("--drive-c=") + DriveFolderName);
      plan.Steps.push_back(report);
    }
  }
  return plan;
}

}  // namespace soak
