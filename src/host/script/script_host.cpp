/*
 * Runs a program on an emulated machine under a script that supplies its input and checks its
 * screen and MIDI output. RunScript parses all the lines, recordings included, before it builds
 * the machine, so a bad line stops the run before the program starts. After that the program
 * leads: when it polls idly, ScriptSession runs lines up to and including the next input line.
 * Session and machine share one virtual clock, which the session moves on for waits and
 * recordings. A failed line throws a ScriptError, which RunScript turns into an exit code and a
 * message. Attach must come before the run, and Finish after it deals with the lines left over.
 */
#include "host/machine_config.h"
#include "host/script/script_host.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <vector>

#include "host/data_folder.h"
#include "host/listen/heard_midi.h"
#include "host/listen/note_listener.h"
#include "host/midi/channel_watch.h"
#include "host/shared/cp437.h"
#include "host/shared/pc_keys.h"
#include "host/picture/png_file.h"
#include "host/picture/screen_picture.h"
#include "host/sound/recording.h"
#include "pc/machine.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// Script times are in microseconds, so one millisecond is 1000 and a click holds its button for
// 50,000.
constexpr int64_t Millisecond = 1000;
constexpr int64_t ClickLength = 50 * Millisecond;
// Idle polls that may pass with mouse motion nobody reads before the script drops it, so a
// script cannot hang a program that is not looking at the mouse.
constexpr int StalledMotionLimit = 100000;

// The order matters: IsInput takes the kinds up to Wait as input, so a new input kind belongs
// before Wait and a new check or dump after it. Clock stands after Wait, so a clock line does not
// end an idle poll.
enum class LineKind {
  Key, Type, AltNum, MouseMove, MousePress, MouseRelease, MouseClick, Midi, Listen, Wait,
  Clock, ExpectText, ExpectRow, ExpectCell, ExpectPixel, ExpectGText, ExpectMidiOut, DumpText, DumpPng,
};

// The answer has two uses: IdlePoll stops after an input line so that the program can react to it,
// and Finish refuses an input line once the program has ended.
bool IsInput(LineKind kind) { return kind <= LineKind::Wait; }

// A heard note's message, and when the listener knew it after the recording's start.
struct HeardAt {
  int64_t Micros = 0;
  std::array<uint8_t, 3> Message{};
  // Finish reads this: a note-on still waiting when the program has ended fails the script, a
  // note-off does not.
  bool Struck = false;  // a note-on
};

// One flat record serves all kinds of line, and Kind decides which of the other fields mean
// something. The parser has checked their ranges, and Run relies on that without checking them
// again.
struct ScriptLine {
  LineKind Kind = LineKind::Key;
  // Counted from 1 with blank and comment lines included, so it matches the line number in an
  // editor.
  int Number = 0;
  // The line as written, repeated in the message when an expectation fails.
  std::string Source;
  std::vector<pc::Keystroke> Keys;  // key, type (one per character), altnum
  std::vector<uint8_t> Bytes;       // midi, expect-midi-out
  std::string Text;                 // in the PC's characters for expectations; a file name
  int Column = 0, Row = 0, Count = 1;  // a cell, or a graphics point (x, y)
  int Value = 0;                    // motion, attribute, button mask, colour number
  int64_t Micros = 0;               // wait, clock, a recording's length
  std::vector<HeardAt> Heard;       // listen
  std::optional<pc::CivilDate> Date;  // clock, when it gives one
};

// Quoted is kept because the same letters can mean two things: after key, a quoted word is typed
// character by character, while a bare word is looked up as a key's name.
struct Token {
  std::string Text;
  bool Quoted = false;
};

// A plain struct that does not derive from std::exception, so a handler has to name this type to
// catch it. Code becomes the exit code of the run.
struct ScriptError {
  int Code;
  std::string Message;
};

// Splits a line at white space, except inside double quotes. A closing quote ends its token even
// with no blank after it, so "a"b gives two tokens; a quote in the middle of a bare word is an
// ordinary character. On false, tokens may hold the words read before the mistake.
bool Tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    // The cast is needed because isspace is undefined for negative values, which the bytes of
    // UTF-8 text are where char is signed.
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    Token token;
    if (line[i] == '"') {
      token.Quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // The escaped character replaces the backslash after the test for a closing quote, so \"
        // adds a quote to the text and does not end it.
        if (c == '\\') {
          if (i >= line.size() || (line[i] != '"' && line[i] != '\\')) {
            error = "only \\\" and \\\\ may follow a backslash";
            return false;
          }
          c = line[i++];
        }
        token.Text += c;
      }
      if (!closed) {
        error = "unterminated text";
        return false;
      }
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) token.Text += line[i++];
    }
    // An empty quoted text is pushed as well, so the parser can tell "" from a missing word.
    tokens.push_back(std::move(token));
  }
  return true;
}

// The whole text must be the number. Empty text, blanks, a leading plus, trailing letters and
// overflow all give nothing; in base 16 so does a 0x prefix, because parsing stops at the x. A
// minus sign is accepted, so callers check the range themselves.
std::optional<int> Integer(const std::string& text, int base = 10) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Gives microseconds since midnight. 01:02:03.50 is 3723 seconds and 50 hundredths: 3,723,000,000
// + 500,000 = 3,723,500,000.
std::optional<int64_t> ClockTime(const std::string& text) {
  int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
  char colon1 = 0, colon2 = 0;
  // The length is settled first because the code below reads fixed positions: 8 characters for
  // HH:MM:SS, 11 with the hundredths.
  if (text.size() != 8 && text.size() != 11) return std::nullopt;
  // Two digits each: a sign is no digit.
  auto two = [&](size_t at) -> std::optional<int> {
    if (!std::isdigit(static_cast<unsigned char>(text[at])) || !std::isdigit(static_cast<unsigned char>(text[at + 1])))
      return std::nullopt;
    return Integer(text.substr(at, 2));
  };
  auto h = two(0), m = two(3), s = two(6);
  colon1 = text[2];
  colon2 = text[5];
  if (!h || !m || !s || colon1 != ':' || colon2 != ':') return std::nullopt;
  hours = *h, minutes = *m, seconds = *s;
  if (text.size() == 11) {
    auto hh = two(9);
    if (text[8] != '.' || !hh) return std::nullopt;
    hundredths = *hh;
  }
  if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
  // The LL factors keep the sum in 64 bits; 23:59:59 alone is 86,399,000,000 microseconds, too
  // much for 32.
  return ((hours * 60LL + minutes) * 60 + seconds) * 1'000'000 + hundredths * 10'000LL;
}

// YYYY-MM-DD within the years DOS can hold.
std::optional<pc::CivilDate> ClockDate(const std::string& text) {
  constexpr int FirstDosYear = 1980, LastDosYear = 2099;
  // With the length and both dashes fixed, the pieces cut below are four, two and two characters
  // long.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto year = Integer(text.substr(0, 4)), month = Integer(text.substr(5, 2)), day = Integer(text.substr(8, 2));
  if (!year || !month || !day || *year < FirstDosYear || *year > LastDosYear) return std::nullopt;
  pc::CivilDate date{.Year = *year, .Month = *month, .Day = *day};
  if (!pc::IsValidDate(date)) return std::nullopt;
  return date;
}

// The date, when the line gives one, stays with the moment and rolls over at midnight.
void SetClock(pc::VirtualClock& clock, const ScriptLine& line) {
  clock.SetTimeOfDay(line.Micros);
  if (line.Date) clock.SetDate(*line.Date);
}

// A whole number directly followed by ms, s or min, so 2s gives 2,000,000 microseconds. A sign, a
// fraction or a blank between number and unit gives nothing: 1.5s leaves ".5s" as its unit.
std::optional<int64_t> Duration(const std::string& text) {
  size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  // Nine digits at most keep stoll from throwing and the product within 64 bits: 999,999,999 min
  // is about 6 x 10^16 microseconds.
  if (digits == 0 || digits > 9) return std::nullopt;
  int64_t amount = std::stoll(text.substr(0, digits));
  std::string unit = text.substr(digits);
  if (unit == "ms") return amount * Millisecond;
  if (unit == "s") return amount * 1000 * Millisecond;
  if (unit == "min") return amount * 60'000 * Millisecond;
  return std::nullopt;
}

// One button or several held together: left, right, middle, joined with + (left+right).
std::optional<uint8_t> Buttons(std::string_view names) {
  uint8_t mask = 0;
  for (;;) {
    // When no + is left, find gives npos and min turns it into the rest of the text, so this pass
    // takes the last name. A trailing +, as in left+, leaves an empty name, which is refused.
    size_t end = std::min(names.find('+'), names.size());
    std::string_view name = names.substr(0, end);
    if (name == "left") mask |= pc::LeftButton;
    else if (name == "right") mask |= pc::RightButton;
    else if (name == "middle") mask |= pc::MiddleButton;
    else return std::nullopt;
    if (end == names.size()) return mask;
    names.remove_prefix(end + 1);
  }
}

// Parses one line; an empty optional with an empty error means a line to skip.
std::optional<ScriptLine> ParseLine(std::string_view source, int number, std::string& error) {
  // A comment is skipped whatever it holds, an open quote or a stray backslash too.
  size_t first = 0;
  while (first < source.size() && std::isspace(static_cast<unsigned char>(source[first]))) ++first;
  if (first < source.size() && source[first] == '#') return std::nullopt;
  std::vector<Token> tokens;
  if (!Tokenize(source, tokens, error)) return std::nullopt;
  if (tokens.empty()) return std::nullopt;
  ScriptLine line;
  line.Kind = LineKind::Key;
  line.Number = number;
  line.Source = std::string(source);
  // A reference into tokens, which must therefore not change while the line is being parsed.
  const std::string& verb = tokens[0].Text;
  // The number of words after the verb, so word(1) is the first argument and word(count) the last.
  size_t count = tokens.size() - 1;
  auto word = [&](size_t i) -> const Token& { return tokens[i]; };
  // The caller tells a mistake from a skipped line by the error text alone, so the reason passed
  // here must not be empty.
  auto fail = [&](std::string why) {
    error = std::move(why);
    return std::nullopt;
  };
  // Converts to the PC's character set, so one accented letter of several UTF-8 bytes becomes a
  // single screen character. Bare words are refused. The key and type lines do not use this; they
  // look up the bytes of their text one by one.
  auto pcText = [&](const Token& token, std::string& out) {
    if (!token.Quoted) return false;
    return Utf8ToCp437(token.Text, out);
  };

  // The comparisons below look at the text alone, so without this test a quoted "key" would pass
  // for the verb.
  if (tokens[0].Quoted) return fail("a line starts with a word");
  // Quoted and bare words may be mixed, and their keys keep the order of the line. Run pushes them
  // all in one poll, where type spreads its keys over several.
  if (verb == "key") {
    if (count == 0) return fail("key needs at least one key");
    for (size_t i = 1; i < tokens.size(); ++i) {
      if (word(i).Quoted) {
        if (word(i).Text.empty()) return fail("empty key text");
        for (char c : word(i).Text) {
          auto key = KeyForCharacter(c);
          if (!key) return fail("no key types this character; use altnum");
          line.Keys.push_back(*key);
        }
      } else {
        auto key = KeyForName(word(i).Text);
        if (!key) return fail("unknown key " + word(i).Text);
        line.Keys.push_back(*key);
      }
    }
  } else if (verb == "type") {
    line.Kind = LineKind::Type;
    // Refusing empty text matters later: TypeNext pushes a key without first asking whether there
    // is one.
    if (count != 1 || !word(1).Quoted || word(1).Text.empty()) return fail("type needs one text");
    for (char c : word(1).Text) {
      auto key = KeyForCharacter(c);
      if (!key) return fail("no key types this character; use altnum");
      line.Keys.push_back(*key);
    }
  } else if (verb == "altnum") {
    line.Kind = LineKind::AltNum;
    auto value = count == 1 ? Integer(word(1).Text) : std::nullopt;
    if (!value || *value < 1 || *value > 255) return fail("altnum needs a character code 1 to 255");
    // The keystroke is built from the character code itself, with zero as its second value, and no
    // key is looked up.
    line.Keys.push_back({static_cast<uint8_t>(*value), 0});
  } else if (verb == "mouse") {
    if (count < 2) return fail("mouse needs an action");
    const std::string& action = word(1).Text;
    if (action == "move") {
      line.Kind = LineKind::MouseMove;
      auto dy = Integer(word(2).Text);
      // These are the limits of int16_t, to which Run narrows the distance.
      if (!dy || *dy < -32768 || *dy > 32767) return fail("mouse move needs a vertical distance");
      line.Value = *dy;
      // The count is optional and stays 1 without it. mouse move -8 x5 lets the program read -8
      // five times.
      if (count == 3) {
        auto times = word(3).Text.size() > 1 && word(3).Text[0] == 'x' ? Integer(word(3).Text.substr(1)) : std::nullopt;
        if (!times || *times < 1) return fail("mouse move count must be xN with N at least 1");
        line.Count = *times;
      } else if (count > 3) {
        return fail("too many words");
      }
    } else {
      auto button = count == 2 ? Buttons(word(2).Text) : std::nullopt;
      if (!button) return fail("mouse " + action + " needs left, right or middle, or several joined with +");
      line.Value = *button;
      if (action == "press") line.Kind = LineKind::MousePress;
      else if (action == "release") line.Kind = LineKind::MouseRelease;
      else if (action == "click") line.Kind = LineKind::MouseClick;
      else return fail("unknown mouse action " + action);
    }
  } else if (verb == "wait") {
    line.Kind = LineKind::Wait;
    auto micros = count == 1 ? Duration(word(1).Text) : std::nullopt;
    if (!micros) return fail("wait needs a time such as 500ms, 2s or 1min");
    line.Micros = *micros;
  } else if (verb == "clock") {
    line.Kind = LineKind::Clock;
    if (count == 2) {
      line.Date = ClockDate(word(1).Text);
      if (!line.Date) return fail("clock needs a date YYYY-MM-DD from 1980 to 2099 before its time");
    }
    // The time is the last word, with or without a date before it. A wrong number of words gives
    // no time and so reaches the same message.
    auto micros = count == 1 || count == 2 ? ClockTime(word(count).Text) : std::nullopt;
    if (!micros) return fail("clock needs HH:MM:SS or HH:MM:SS.hh");
    line.Micros = *micros;
  } else if (verb == "expect-text") {
    line.Kind = LineKind::ExpectText;
    // The tests run from left to right, so word(1) is not touched when the line has no argument.
    if (count != 1 || !pcText(word(1), line.Text) || line.Text.empty()) return fail("expect-text needs one text");
  } else if (verb == "expect-row") {
    line.Kind = LineKind::ExpectRow;
    auto row = count == 2 ? Integer(word(1).Text) : std::nullopt;
    if (!row || *row < 1 || *row > 25) return fail("expect-row needs a row 1 to 25 and a text");
    // Unlike expect-text, an empty text is allowed here; it is compared with the whole row like
    // any other.
    if (!pcText(word(2), line.Text)) return fail("expect-row needs a text the PC can show");
    line.Row = *row;
  } else if (verb == "expect-cell") {
    line.Kind = LineKind::ExpectCell;
    if (count != 4) return fail("expect-cell needs a column, a row, a character and an attribute");
    auto column = Integer(word(1).Text), row = Integer(word(2).Text), attribute = Integer(word(4).Text, 16);
    if (!column || *column < 1 || *column > 80 || !row || *row < 1 || *row > 25)
      return fail("expect-cell needs a column 1 to 80 and a row 1 to 25");
    // The size is taken after the conversion, so it counts characters of the PC and not bytes of
    // UTF-8.
    if (!pcText(word(3), line.Text) || line.Text.size() != 1) return fail("expect-cell needs one character");
    if (!attribute || *attribute < 0 || *attribute > 255 || word(4).Text.size() > 2)
      return fail("expect-cell needs an attribute in hex, 00 to FF");
    line.Column = *column;
    line.Row = *row;
    line.Value = *attribute;
  } else if (verb == "expect-pixel") {
    line.Kind = LineKind::ExpectPixel;
    if (count != 3) return fail("expect-pixel needs an x, a y and a colour number");
    auto x = Integer(word(1).Text), y = Integer(word(2).Text), colour = Integer(word(3).Text);
    // The size of the screen is not known while parsing; Run compares the point with it when the
    // line is reached.
    if (!x || !y || *x < 0 || *y < 0 || *x > 32767 || *y > 32767)
      return fail("expect-pixel needs an x and a y of 0 to 32767");
    if (!colour || *colour < 0 || *colour > 255) return fail("expect-pixel needs a colour number 0 to 255");
    line.Column = *x;
    line.Row = *y;
    line.Value = *colour;
  } else if (verb == "expect-gtext") {
    line.Kind = LineKind::ExpectGText;
    if (count != 3) return fail("expect-gtext needs an x, a y and a text");
    auto x = Integer(word(1).Text), y = Integer(word(2).Text);
    if (!x || !y || *x < -32768 || *y < -32768 || *x > 32767 || *y > 32767)
      return fail("expect-gtext needs an x and a y of -32768 to 32767");
    if (!pcText(word(3), line.Text) || line.Text.empty()) return fail("expect-gtext needs a text the PC can show");
    line.Column = *x;
    line.Row = *y;
  } else if (verb == "midi" || verb == "expect-midi-out") {
    line.Kind = verb == "midi" ? LineKind::Midi : LineKind::ExpectMidiOut;
    // expect-midi-out may stand without bytes, which expects that the instrument received nothing.
    if (line.Kind == LineKind::Midi && count == 0) return fail("midi needs at least one byte");
    for (size_t i = 1; i < tokens.size(); ++i) {
      // Two hex digits cannot exceed FF, so the length test serves as the upper limit. The test
      // below is for a minus sign, which Integer would accept, as in -1.
      auto byte = word(i).Quoted || word(i).Text.size() > 2 ? std::nullopt : Integer(word(i).Text, 16);
      if (!byte || *byte < 0) return fail(verb + " takes bytes in hex, such as 90 3C 40");
      line.Bytes.push_back(static_cast<uint8_t>(*byte));
    }
  } else if (verb == "listen") {
    line.Kind = LineKind::Listen;
    if (count != 1) return fail("listen needs a recording, such as notes.wav");
    // Only the name is stored here; RunScript has HearRecording read the file right after this
    // line is parsed.
    line.Text = word(1).Text;
  } else if (verb == "dump-text" || verb == "dump-png") {
    line.Kind = verb == "dump-text" ? LineKind::DumpText : LineKind::DumpPng;
    if (count != 1) return fail(verb + " needs a file name");
    line.Text = word(1).Text;
  } else {
    return fail("unknown line " + verb);
  }
  return line;
}

// Hears a listen line's recording through the listener as the host would, tuned and transposed as
// the options say, so that the run needs only to hand the messages over at their times.
bool HearRecording(ScriptLine& line, const HostOptions& options, std::string& error) {
  std::optional<Recording> recording = ReadRecording(line.Text, error);
  if (!recording) return false;
  constexpr int64_t MicrosPerSecond = 1'000'000;
  const int64_t rate = recording->SampleRate;
  // The last note heard to start and not yet to stop. It is set even when HeardMessage gives no
  // message for the note.
  std::optional<int> sounding;
  auto hear = [&](const HeardNote& heard) {
    sounding = heard.What == HeardNote::Kind::On ? std::optional(heard.Note) : std::nullopt;
    // A note without a message is left out of the list. The position is multiplied before it is
    // divided, to keep the fraction of a second: sample 22,050 at a rate of 44,100 is 500,000
    // microseconds.
    if (std::optional<std::array<uint8_t, 3>> message = HeardMessage(heard, options.Transpose))
      line.Heard.push_back({heard.Sample * MicrosPerSecond / rate, *message, heard.What == HeardNote::Kind::On});
  };
  NoteListener listener(recording->SampleRate, hear);
  // The tuning has to be set before Feed, which takes the whole recording in one call.
  listener.SetA4(options.A4);
  listener.Feed(recording->Samples);
  const auto length = static_cast<int64_t>(recording->Samples.size());
  // A recording that stops while a note sounds lets it go, so that no note is left held.
  if (sounding) hear({HeardNote::Kind::Off, *sounding, length});
  // The full length, not the time of the last note, so a listen line also takes up the silence at
  // the end.
  line.Micros = length * MicrosPerSecond / rate;
  return true;
}

std::string HexBytes(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return "nothing\n";
  std::string text;
  for (uint8_t byte : bytes) {
    // Two digits, a blank and the terminating zero fill the four characters exactly.
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X ", byte);
    text += hex;
  }
  // Turns the last blank into the line's end, so 90 and 3C give "90 3C" and a newline. The empty
  // list has returned above, so there is a last character.
  text.back() = '\n';
  return text;
}

// Turns the PC's characters back into UTF-8 for messages, the reverse of what the parser did to
// the expected text.
std::string Quote(std::string_view pcText) {
  std::string text = "\"";
  for (char c : pcText) AppendUtf8(text, Cp437ToUnicode(static_cast<uint8_t>(c)));
  return text + "\"";
}

// Serves the machine as its host and as its mouse. Three kinds of line can outlast the poll that
// starts them: mouse motion, typing and listening. IdlePoll finishes the one in hand before it
// takes another line, so no two are under way at once.
class ScriptSession : public pc::MachineHost, public pc::MouseInput {
 public:
  // The lines are moved in and the list does not change afterwards. TypeLine and ListenLine point
  // into it, so adding or removing lines during a run would leave them dangling.
  ScriptSession(std::vector<ScriptLine> lines, pc::VirtualClock& clock)
      : Lines(std::move(lines)), Clock(clock) {}

  // The machine's configuration needs the session's address, so the session is built first and
  // learns of the machine here. No line may run before that, since Machine is still null.
  void Attach(pc::Machine& machine) { Machine = &machine; }
  // The lines about what the script played, for standard error after the run.
  const std::string& MidiNotices() const { return Notices; }

  void IdlePoll() override {
    // While motion is waiting the script stands still, so that a later key cannot overtake it.
    // Polls 1 to 99,999 without a read return here; the 100,000th drops the motion and goes on
    // with the script in that same poll.
    if (MotionLeft > 0) {
      if (++StalledPolls < StalledMotionLimit) return;
      MotionLeft = 0;
    }
    StalledPolls = 0;
    if (TypeLine) {
      TypeNext();
      return;
    }
    if (ListenLine) {
      ListenNext();
      return;
    }
    // Expectations, dumps and clock lines run one after another in a single poll, up to and
    // including the next input line. Checks written after an input line therefore wait for the
    // program's next idle poll and see its reaction.
    while (Next < Lines.size())
      if (Run(Lines[Next++])) return;
    // Another poll with nothing left to give could go on forever, so the run ends here and the
    // message shows the screen the program was waiting at.
    throw ScriptError{ExitScriptRanOut, "the script ran out while the program waits for input\n" + Screen()};
  }

  // Hands out one step a call and zero when none is left. Each step taken restarts the count of
  // stalled polls, so a slow reader does not lose the rest.
  int16_t TakeVerticalMotion() override {
    if (MotionLeft == 0) return 0;
    --MotionLeft;
    StalledPolls = 0;
    return MotionStep;
  }

  // A click has no event for its end; the button is let go when the program next asks after the
  // time has come. Clicked at time T, it reads as down at T + 49,999 microseconds and as up from T
  // + 50,000.
  uint8_t Buttons() override {
    for (int bit = 0; bit < 3; ++bit)
      if (ReleaseAt[bit] && Clock.Now() >= *ReleaseAt[bit]) {
        Pressed &= static_cast<uint8_t>(~(1 << bit));
        ReleaseAt[bit].reset();
      }
    return Pressed;
  }

  // After the program has ended: the remaining expectations and dumps.
  void Finish() {
    if (TypeLine) throw ScriptError{ExitExpectFailed, Where(*TypeLine) + "keys left to type after the program ended"};
    // A key let go after the end is nothing the program could miss; a note struck is.
    if (ListenLine)
      for (size_t i = HeardNext; i < ListenLine->Heard.size(); ++i)
        if (ListenLine->Heard[i].Struck)
          throw ScriptError{ExitExpectFailed, Where(*ListenLine) + "notes heard after the program ended"};
    // Run is the same as during the program, so late expectations see the screen and the
    // instrument as the program left them.
    while (Next < Lines.size()) {
      const ScriptLine& line = Lines[Next++];
      if (IsInput(line.Kind)) throw ScriptError{ExitExpectFailed, Where(line) + "input left over after the program ended"};
      Run(line);
    }
  }

 private:
  static std::string Where(const ScriptLine& line) { return "script line " + std::to_string(line.Number) + ": "; }

  // Asked for anew on each use, so a check looks at the page on show at that moment. A cell is two
  // bytes, character then attribute.
  const uint8_t* Cells() const { return Machine->Video.VisiblePage(); }
  std::string Screen() const {
    std::string text = "screen:\n";
    for (int row = 0; row < pc::TextRows; ++row) {
      // Rows are numbered from 1, as in the script, and the blank lines up the one-digit numbers.
      text += (row < 9 ? " " : "") + std::to_string(row + 1) + "|" + ScreenRowText(Cells(), row) + "\n";
    }
    return text;
  }

  // A graphics expectation fails on a text screen, and shows that screen.
  void NeedGraphics(const ScriptLine& line) {
    // Failed does not return, so the code after a call may count on graphics being on show.
    if (!Machine->Graphics.OnShow()) Failed(line, "the screen is in text mode, not graphics\n" + Screen());
  }

  static std::string TextsDrawn(const std::vector<pc::DrawnText>& texts) {
    if (texts.empty()) return "no text was drawn since the screen was last cleared\n";
    std::string found = "texts drawn since the screen was last cleared:\n";
    // Position and quoted text stand in the order expect-gtext takes them, which makes the two
    // easy to compare.
    for (const pc::DrawnText& text : texts)
      found += "  " + std::to_string(text.X) + " " + std::to_string(text.Y) + " " + Quote(text.Text) + "\n";
    return found;
  }

  // Pushes one key a poll. For type "abc", Run pushes a, the next two polls push b and c, and the
  // poll after that goes on to the next line.
  void TypeNext() {
    Machine->Keyboard.Push(TypeLine->Keys[TypeAt++]);
    if (TypeAt == TypeLine->Keys.size()) TypeLine = nullptr;
  }

  // The heard notes due by now reach the interface together, moving time on to the next one
  // first; after the last, time moves on to the recording's end.
  void ListenNext() {
    const std::vector<HeardAt>& heard = ListenLine->Heard;
    if (HeardNext == heard.size()) {
      AdvanceTo(ListenStart + ListenLine->Micros);
      ListenLine = nullptr;
      return;
    }
    // Time has reached this note, so the loop below hands over at least one. With notes at 100 ms
    // and 300 ms and a program already at 350 ms, time stays put and both go in this poll.
    AdvanceTo(ListenStart + heard[HeardNext].Micros);
    while (HeardNext < heard.size() && ListenStart + heard[HeardNext].Micros <= Clock.Now())
      Hand(heard[HeardNext++].Message);
  }

  // The program's own pauses may have taken time past the moment already.
  void AdvanceTo(int64_t moment) {
    // Time is only moved forward; a moment already past leaves the clock as it is.
    if (moment > Clock.Now()) Clock.Advance(moment - Clock.Now());
  }

  // Both midi lines and heard notes pass through here. Without an MPU the bytes are dropped and
  // the script goes on. Notices are gathered and do not stop the run.
  void Hand(std::span<const uint8_t> bytes) {
    if (!Machine->Mpu) return;
    for (uint8_t byte : bytes) {
      Machine->Mpu->Receive(byte);
      if (std::optional<std::string> notice = Channels.Put(byte)) Notices += "clavimar: " + *notice + "\n";
    }
  }

  // Always throws, and is marked noreturn so that callers can go on as if the check had passed.
  [[noreturn]] void Failed(const ScriptLine& line, const std::string& found) {
    throw ScriptError{ExitExpectFailed, Where(line) + line.Source + "\n" + found};
  }

  // Runs one line; true when it was an input line.
  bool Run(const ScriptLine& line) {
    switch (line.Kind) {
      case LineKind::Key:
      case LineKind::AltNum:
        for (pc::Keystroke key : line.Keys) Machine->Keyboard.Push(key);
        break;
      case LineKind::Type:
        // Keeps the address of the line, so Run must be given an element of Lines and not a
        // temporary copy.
        TypeLine = &line;
        TypeAt = 0;
        TypeNext();
        break;
      case LineKind::MouseMove:
        MotionStep = static_cast<int16_t>(line.Value);
        MotionLeft = line.Count;
        break;
      case LineKind::MousePress:
      case LineKind::MouseClick:
        Pressed |= static_cast<uint8_t>(line.Value);
        // A click sets a time of release for its buttons. A press clears it, so a button pressed
        // soon after a click stays down until a release line.
        for (int bit = 0; bit < 3; ++bit)
          if (line.Value & (1 << bit)) {
            if (line.Kind == LineKind::MouseClick) ReleaseAt[bit] = Clock.Now() + ClickLength;
            else ReleaseAt[bit].reset();
          }
        break;
      case LineKind::MouseRelease:
        // A time of release left by a click may remain; it can only clear the button again, and a
        // later press or click replaces it.
        Pressed &= static_cast<uint8_t>(~line.Value);
        break;
      case LineKind::Midi:
        Hand(line.Bytes);
        break;
      case LineKind::Listen:
        ListenLine = &line;
        // The times in the recording count from this moment, not from the start of the run.
        ListenStart = Clock.Now();
        HeardNext = 0;
        // Starts in this same poll. A recording without notes goes straight to its end here and is
        // done.
        ListenNext();
        break;
      case LineKind::Wait:
        Clock.Advance(line.Micros);
        break;
      case LineKind::Clock:
        SetClock(Clock, line);
        break;
      case LineKind::ExpectText: {
        // Within one row's 80 cells, trailing blanks included; character 0 shows as a blank.
        bool found = false;
        // Each row is searched on its own, so a text that runs from the end of one row into the
        // next is not found.
        for (int row = 0; row < pc::TextRows && !found; ++row) {
          std::string cells(pc::TextColumns, ' ');
          for (int column = 0; column < pc::TextColumns; ++column)
            if (uint8_t c = Cells()[(row * pc::TextColumns + column) * 2]) cells[column] = static_cast<char>(c);
          found = cells.find(line.Text) != std::string::npos;
        }
        if (!found) Failed(line, "expected the text " + Quote(line.Text) + " within one row\n" + Screen());
        break;
      }
      case LineKind::ExpectRow: {
        std::string expected;
        for (char c : line.Text) AppendUtf8(expected, Cp437ToUnicode(static_cast<uint8_t>(c)));
        while (!expected.empty() && expected.back() == ' ') expected.pop_back();
        // The whole row must match, not a part of it. The script counts rows from 1, ScreenRowText
        // from 0.
        std::string row = ScreenRowText(Cells(), line.Row - 1);
        if (row != expected) Failed(line, "row " + std::to_string(line.Row) + " is \"" + row + "\"\n" + Screen());
        break;
      }
      case LineKind::ExpectCell: {
        // Column 5 of row 2, with 80 columns, is cell 84 counted from 0, so its character is at
        // byte 168 and its attribute at 169.
        const uint8_t* cell = Cells() + ((line.Row - 1) * pc::TextColumns + line.Column - 1) * 2;
        // The cast matters for characters above 127: a negative char would never equal the
        // unsigned byte of the cell.
        if (cell[0] != static_cast<uint8_t>(line.Text[0]) || cell[1] != line.Value) {
          char attribute[3];
          std::snprintf(attribute, sizeof attribute, "%02X", cell[1]);
          Failed(line, "the cell holds " + Quote(std::string(1, static_cast<char>(cell[0]))) + " " + attribute +
                           "\n" + Screen());
        }
        break;
      }
      case LineKind::ExpectPixel: {
        NeedGraphics(line);
        const pc::GraphicsLibrary& graphics = Machine->Graphics;
        std::string point = std::to_string(line.Column) + " " + std::to_string(line.Row);
        // Points count from 0, unlike text cells, so x equal to the width is already outside. The
        // test has to come before the pixel is read.
        if (line.Column >= graphics.Width() || line.Row >= graphics.Height())
          Failed(line, "the pixel " + point + " is outside the " + std::to_string(graphics.Width()) + " x " +
                           std::to_string(graphics.Height()) + " graphics screen\n");
        int colour = graphics.Pixel(line.Column, line.Row);
        if (colour != line.Value) Failed(line, "the pixel " + point + " has colour " + std::to_string(colour) + "\n");
        break;
      }
      case LineKind::ExpectGText: {
        NeedGraphics(line);
        const auto& texts = Machine->Graphics.TextsDrawn();
        // Position and text must both match exactly; a part of a longer text drawn there does not
        // count.
        bool found = std::any_of(texts.begin(), texts.end(), [&](const pc::DrawnText& text) {
          return text.X == line.Column && text.Y == line.Row && text.Text == line.Text;
        });
        if (!found) Failed(line, TextsDrawn(texts));
        break;
      }
      case LineKind::DumpText: {
        std::ofstream out(line.Text, std::ios::binary | std::ios::trunc);
        out << ScreenText(Cells());
        // A file that could not be opened leaves the stream failed, so this one test after writing
        // covers that too.
        if (!out) throw ScriptError{ExitBadScript, Where(line) + "cannot write " + line.Text};
        break;
      }
      case LineKind::ExpectMidiOut: {
        std::vector<uint8_t> received = Machine->OwnInstrument.Take();
        // Compares order and length as well as values, so a surplus byte fails the line.
        if (received != line.Bytes) Failed(line, "the instrument received: " + HexBytes(received));
        break;
      }
      case LineKind::DumpPng: {
        std::string error;
        // PictureOfScreen takes whichever screen is on show, so this line works in text mode too
        // and needs no NeedGraphics.
        if (!WritePng(PictureOfScreen(*Machine), line.Text, error))
          throw ScriptError{ExitBadScript, Where(line) + error};
        break;
      }
    }
    return IsInput(line.Kind);
  }

  std::vector<ScriptLine> Lines;
  // Moved on before a line runs, so it already points past the line that TypeLine or ListenLine is
  // still working on.
  size_t Next = 0;
  pc::VirtualClock& Clock;
  pc::Machine* Machine = nullptr;
  // Null when no typing is under way; TypeAt means something only while it is set. ListenLine
  // works the same way with ListenStart and HeardNext.
  const ScriptLine* TypeLine = nullptr;
  size_t TypeAt = 0;
  const ScriptLine* ListenLine = nullptr;
  int64_t ListenStart = 0;
  size_t HeardNext = 0;
  int16_t MotionStep = 0;
  int MotionLeft = 0;
  int StalledPolls = 0;
  uint8_t Pressed = 0;
  // One for each button bit, empty when no click is waiting to end.
  std::optional<int64_t> ReleaseAt[3];
  ChannelWatch Channels;
  std::string Notices;
};

// A drive C: of its own for a run that names none, removed at the end.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "clavimar-XXXXXX").string();
    // mkdtemp writes the final name over the X's, hence the writable buffer. If it fails, Path
    // stays empty and the destructor removes nothing.
    if (mkdtemp(pattern.data())) Path = pattern;
  }
  ~TemporaryFolder() {
    std::error_code error;
    // The overload with an error code reports failure without throwing, which a destructor must
    // not do.
    if (!Path.empty()) fs::remove_all(Path, error);
  }
  const fs::path& Get() const { return Path; }

 private:
  fs::path Path;
};

}  // namespace

ScriptRun RunScript(std::string_view script, void (*body)(), const HostOptions& options) {
  std::vector<ScriptLine> lines;
  int number = 0;
  size_t start = 0;
  while (start < script.size()) {
    // A last line without a newline runs to the end of the script. The carriage return of a CRLF
    // line is cut off below, so it does not reach the parser or the messages.
    size_t end = script.find('\n', start);
    if (end == std::string_view::npos) end = script.size();
    std::string_view text = script.substr(start, end - start);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    start = end + 1;
    ++number;
    std::string error;
    auto line = ParseLine(text, number, error);
    if (!error.empty()) return {ExitBadScript, "script line " + std::to_string(number) + ": " + error + "\n"};
    // An unreadable recording is reported like a mistake in the line, before the program has
    // started.
    if (line && line->Kind == LineKind::Listen && !HearRecording(*line, options, error))
      return {ExitBadScript, "script line " + std::to_string(number) + ": " + error + "\n"};
    if (line) lines.push_back(std::move(*line));
  }

  // Clock lines before every other line set the time the program starts at.
  pc::VirtualClock clock;
  size_t first = 0;
  while (first < lines.size() && lines[first].Kind == LineKind::Clock) SetClock(clock, lines[first++]);
  // These have done their work and must not run again, or the first idle poll would set the clock
  // back.
  lines.erase(lines.begin(), lines.begin() + static_cast<long>(first));

  // Declared before the machine and so destroyed after it: the folder is removed when the machine
  // is gone. emplace builds it in place, so no copy's destructor deletes it early.
  std::optional<TemporaryFolder> temporary;
  fs::path drive = options.DriveC;
  if (drive.empty()) {
    temporary.emplace();
    drive = temporary->Get();
  }

  ScriptSession session(std::move(lines), clock);
  pc::MachineConfig config = MachineConfigFor(options, drive);
  // The same clock the session holds, so a wait line moves the time the program sees.
  config.Clock = &clock;
  config.Mouse = &session;
  config.Host = &session;
  SetMpuKind(config, options.Mpu);
  // Also outlives the machine, because the callback below keeps a reference to it.
  std::ofstream midiLog;
  if (!options.MidiLog.empty()) {
    midiLog.open(options.MidiLog, std::ios::binary | std::ios::trunc);
    if (!midiLog) return {ExitBadScript, "clavimar: cannot write the MIDI log " + options.MidiLog + "\n"};
    config.MpuWrites = [&midiLog](pc::MpuRegister target, uint8_t byte) {
      // The longest line, "command FF" with its newline and terminating zero, takes 12 characters.
      char text[16];
      std::snprintf(text, sizeof text, "%s %02X\n", target == pc::MpuRegister::Data ? "data" : "command", byte);
      midiLog << text;
    };
  }
  pc::Machine machine(std::move(config));
  session.Attach(machine);

  ScriptRun run;
  try {
    run.ExitCode = machine.Run(body);
    pc::MachineScope scope(machine);
    // Inside the same try, so an expectation that fails after the end is reported like any other,
    // and its code replaces the program's own.
    session.Finish();
  } catch (const ScriptError& error) {
    run.ExitCode = error.Code;
    run.Errors = error.Message;
    // Ends the message with a newline so that the notices below start on a line of their own.
    if (!run.Errors.empty() && run.Errors.back() != '\n') run.Errors += '\n';
  }
  // Added whether the script passed or failed. These reports leave the exit code alone, so Errors
  // can hold text after a run that succeeded.
  run.Errors += session.MidiNotices();
  run.Errors += LostFilesReport(machine.Drive);
  // A practice kept in a temporary drive C: goes with it.
  if (!options.DriveC.empty()) run.Errors += PracticeKeptReport(machine.Drive, options.DriveC);
  return run;
}

}  // namespace host
