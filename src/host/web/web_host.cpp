// The browser host: the program on its machine in a page, on the page's one thread. The program
// waits in its polls; there the host hands the thread back to the browser until an event or a
// deadline (Asyncify keeps the program's stack meanwhile). The page's events arrive through the
// exported functions below, which run while the program waits.
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/data_folder.h"
#include "host/keyboard/held_piano_keys.h"
#include "host/keyboard/piano_keys.h"
#include "host/midi/midi_stream.h"
#include "host/machine_config.h"
#include "host/options.h"
#include "host/shared/mouse_buttons.h"
#include "host/shared/screen_reader_text.h"
#include "host/touch/tap_keys.h"
#include "host/web/web_keep.h"
#include "host/web/web_keep_page.h"
#include "host/web/web_keys.h"
#include "host/web/web_listen.h"
#include "host/web/web_midi.h"
#include "host/web/web_page.h"
#include "host/web/web_presenter.h"
#include "host/web/web_start.h"
#include "host/web/web_strip.h"
#include "pc/machine.h"
#include "practice/answer_verdict.h"
#include "practice/clavimar_main.h"
#include "practice/program_state.h"

namespace host {

namespace {

using Steady = std::chrono::steady_clock;

constexpr int ExitBadOption = 2;
// While the program is at work, the page's events are looked at this often.
constexpr std::chrono::microseconds BusyServiceInterval{1000};
// How long a new screen waits for the page to lay its canvas out before it shows all the same.
constexpr std::chrono::milliseconds PlaceWait{100};
constexpr uint8_t NoteOnStatus = 0x90, NoteOffStatus = 0x80, KeyVelocity = 100;
constexpr int Modifier(int bits, int bit) { return (bits >> bit) & 1; }
constexpr int ShiftBit = 0, CtrlBit = 1, AltBit = 2, RepeatBit = 3;

class WebSession : public pc::MachineHost, public pc::TimeSource, public pc::MouseInput {
 public:
  explicit WebSession(const HostOptions& options)
      : Options(options), Midi(page::SendMidi, page::Heard, page::SayMidiNotice) {
    Shift.Set(options.Transpose);
  }
  ~WebSession() { AnswerVerdictListener = nullptr; }
  WebSession(const WebSession&) = delete;
  WebSession& operator=(const WebSession&) = delete;

  void Attach(pc::Machine& machine) {
    Machine = &machine;
    Midi.Attach(machine.Mpu.get());
    PianoUsable = machine.Mpu != nullptr;
    Piano.On = PianoUsable && PianoKeysStartOn(Options.PianoKeys, page::InputReachesDevice());
    Strip.emplace(machine, Piano, Midi.Sounding(), Options, [this](int note, bool on) { PlayNote(note, on); });
    Strip->SetPianoUsable(PianoUsable);
    Strip->SetSound(page::SoundState());
    AnswerVerdictListener = [this](const AnswerVerdict& verdict) {
      Strip->Hear(verdict, Steady::now());
      page::SayVerdict(VerdictWords(verdict));
    };
    Presenter.emplace(machine, page::PutPixels, &*Strip);
    page::SayPianoKeys(PianoState());
  }

  pc::InstrumentPort& Instrument() { return Midi.Instrument(); }

  // The program has settled: show what it drew, copy what it changed on drive C: to the
  // browser's storage, then wait until an event or the next deadline.
  void IdlePoll() override {
    Steady::time_point now = Steady::now();
    HaltIfAsked();
    Service(now);
    KeepDrive();
    KeepPractice();
    SayScreenKind();
    if (!TapKeys.empty()) {
      Machine->Keyboard.Push(TapKeys.front());
      TapKeys.pop_front();
      Given = false;
      return;
    }
    if (Given) {
      Given = false;
      return;
    }
    WaitingForUser = true;
    bool blinkOnPage = HandBlink(Steady::now());
    page::WaitForEvent(SleepMillis(Steady::now(), blinkOnPage));
    if (blinkOnPage) Presenter->BlinkTurned(page::StopBlinking());
    WaitingForUser = false;
    Given = false;
  }

  void BusyPoll() override { ServiceIfDue(); }

  int64_t Now() override {
    ServiceIfDue();
    return Wall.Now();
  }
  int64_t FirstDay() const override { return Wall.FirstDay(); }

  // Frames go on being shown while the program waits, so what it drew before the pause is seen.
  void Pause(int64_t micros) override {
    Steady::time_point end = Steady::now() + std::chrono::microseconds(std::max<int64_t>(micros, 0));
    for (;;) {
      Steady::time_point now = Steady::now();
      HaltIfAsked();
      Service(now);
      if (now >= end) return;
      int64_t left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
      int64_t sooner = SleepMillis(now);
      page::WaitForEvent(static_cast<int>(sooner < 0 ? left : std::min(left, sooner)));
    }
  }

  // Copies drive C: to the browser's storage when the program changed it since the last copy.
  void KeepDrive() {
    if (Machine->Drive.Changes() == KeptChanges) return;
    KeptChanges = Machine->Drive.Changes();
    page::KeepStorage();
  }

  // After each answer, the practice as the exit chain would add it now, in the browser's storage;
  // once its report's save wrote it, those lines, until they are in the storage too.
  void KeepPractice() {
    PracticeProgress now = CurrentProgress();
    if (now == Progress) return;
    Progress = now;
    if (std::optional<LeftPractice> practice = PracticeToKeep()) {
      page::KeepPractice(*practice);
      Keeping = true;
    } else if (Keeping) {
      if (std::optional<LeftPractice> reported = PracticeReported()) page::KeepPractice(*reported);
      page::DropPractice();
      Keeping = false;
    }
    // Leaving asks first while it would lose answers.
    page::SayPractising(Keeping);
  }

  // The page starts the program again: it ends first, as a closed window ends it on a desktop.
  void AskEnd() {
    EndAsked = true;
    Given = true;
  }

  int16_t TakeVerticalMotion() override { return Mouse.TakeVerticalMotion(); }
  uint8_t Buttons() override { return PressedButtons.Down(Steady::now()); }

  // The page's events, while the program waits.
  bool KeyDown(const BrowserKey& key, bool repeat) {
    if (!Machine) return false;
    if (PianoKeyDown(key, repeat)) return true;
    std::optional<pc::Keystroke> stroke = Keys.KeyDown(key);
    if (!stroke) return false;
    Machine->Keyboard.Push(*stroke);
    Given = true;
    return true;
  }
  bool KeyUp(const BrowserKey& key) {
    if (!Machine) return false;
    if (std::optional<uint8_t> note = HeldKeys.Release(std::string(key.Code))) {
      PlayNote(*note, false);
      return true;
    }
    if (std::optional<pc::Keystroke> stroke = Keys.KeyUp(key)) {
      Machine->Keyboard.Push(*stroke);
      Given = true;
    }
    return false;
  }
  // The page lost the keyboard: nothing held carries over.
  void KeysLost() {
    Keys.Reset();
    EndPianoNotes();
  }
  // Motion in the canvas's device pixels.
  void MouseMove(double dy) {
    if (!Presenter) return;
    Motion += dy * Presenter->MickeysPerPixel();
    auto whole = static_cast<int16_t>(std::clamp(Motion, -32768.0, 32767.0));
    Motion -= whole;
    if (whole != 0) Mouse.Move(whole);
    Given = true;
  }
  void MouseButton(uint8_t button, bool down) {
    if (down) PressedButtons.Press(button, Steady::now());
    else PressedButtons.Release(button);
    Given = true;
  }
  // A tap or a main-button click on the PC's picture, at a point of the canvas in its device
  // pixels: the keys it means there, one at each wait of the program. False where it means
  // nothing (a click is then the PC's mouse button). While the program is busy, or still takes
  // an earlier tap's keys, a tap that means something is let go: the screen it aimed at may be
  // gone.
  bool Tap(int x, int y) {
    if (!Presenter) return false;
    std::optional<TapPoint> point = Presenter->OnPicture(x, y);
    std::vector<pc::Keystroke> keys = point ? KeysForTap(*Machine, *point) : std::vector<pc::Keystroke>{};
    if (keys.empty()) return false;
    if (!WaitingForUser || !TapKeys.empty() || !Machine->Keyboard.Empty()) return true;
    Machine->Keyboard.Push(keys.front());
    TapKeys.assign(keys.begin() + 1, keys.end());
    Given = true;
    return true;
  }
  ScreenRect PicturePlace() const { return Presenter ? Presenter->PicturePlace() : ScreenRect{}; }
  void Resize(int width, int height) {
    if (Presenter) Presenter->Resize(width, height);
    Given = true;
  }
  // Cut into whole messages, for the transpose to shift their notes.
  void MidiIn(uint8_t byte) {
    std::span<const uint8_t> message = InCut.Put(byte);
    if (message.empty()) return;
    std::vector<uint8_t> shifted(message.begin(), message.end());
    if (Shift.Apply(shifted)) Midi.Play(shifted);
    Given = true;
  }
  bool SetTranspose(int semitones) { return Shift.Set(semitones); }
  // The page's microphone, as a keyboard on channel 1 played into the same interface.
  bool ListenAt(int sampleRate) {
    bool listening = Listen.Start(sampleRate, Options.A4);
    Given = true;
    return listening;
  }
  std::vector<float>& ListenSamples() { return Samples; }
  // True where the program is to look: a note came or ended, or the row's words changed.
  bool ListenFeed(int count) {
    size_t played = ListenPlayed;
    Listen.Feed(std::span<const float>(Samples.data(), std::min<size_t>(std::max(count, 0), Samples.size())));
    if (played == ListenPlayed && Listen.Words() == SaidListening) return false;
    Given = true;
    return true;
  }
  void ListenStop(bool absent) {
    Listen.Stop(absent);
    Given = true;
  }
  const std::string& ListenWords() const { return SaidListening; }
  std::optional<std::string> ListenNotice() { return Listen.TakeNotice(); }
  // The page's button for what F12 does on a desktop.
  bool TogglePianoKeys() {
    if (!PianoUsable) return false;
    Piano.On = !Piano.On;
    if (!Piano.On) EndPianoNotes();
    page::SayPianoKeys(Piano.State());
    Given = true;
    return Piano.On;
  }
  std::string PianoState() const { return PianoUsable ? Piano.State() : "piano keys off (no MIDI interface)"; }
  bool PianoKeysOn() const { return Piano.On; }

  // The strip's pointers, at points of the canvas in its device pixels; each gives whether the
  // strip took the event, which the PC's mouse then does not see.
  bool StripPress(int pointer, int x, int y, bool mainButton, bool finger) {
    if (!Presenter || !Strip->Press(pointer, x, y, mainButton, finger, Steady::now())) return false;
    Given = true;
    return true;
  }
  bool StripMove(int pointer, int x, int y) { return Presenter && Strip->Move(pointer, x, y, Steady::now()); }
  // The canvas for a box of the page's device pixels, `ratio` of them to a CSS pixel.
  WindowSize Canvas(int boxWidth, int boxHeight, double ratio) {
    if (!Strip) return {};
    PlaceAsked = false;
    WindowSize canvas = Strip->LayOut(CanvasRoom{boxWidth, boxHeight, ratio}).Canvas;
    // A canvas that keeps its size is not resized by the page: its new layout is taken here.
    if (Presenter && canvas == WindowSize{Presenter->Width(), Presenter->Height()}) {
      Presenter->Resize(canvas.Width, canvas.Height);
      Given = true;
    }
    return canvas;
  }
  bool StripLift(int pointer) { return Strip && Strip->Lift(pointer); }
  // The page's Strip button, as F11 in the window; the page places its canvas again for it.
  bool SetStrip(bool on) {
    if (!Strip || on == Strip->On()) return Strip && Strip->On();
    Strip->TurnOn(on);
    Presenter->RedrawAll();
    Given = true;
    page::PlaceCanvas();
    return Strip->On();
  }
  bool StripOn() const { return Strip && Strip->On(); }
  std::string StripJson() const {
    if (!Strip || !Strip->Keys().Shown()) return "{}";
    const KeyboardStrip& keys = Strip->Keys();
    auto number = [](int value) { return std::to_string(value); };
    std::string json = "{\"top\":" + number(keys.Top()) + ",\"rowTop\":" + number(keys.RowTop()) +
                       ",\"height\":" + number(keys.StripHeight()) + ",\"lowest\":" + number(keys.Lowest()) +
                       ",\"highest\":" + number(keys.Highest()) + ",\"keys\":{";
    for (int note = keys.Lowest(); note <= keys.Highest(); ++note) {
      PixelRect r = keys.KeyRect(note);
      json += (note > keys.Lowest() ? ",\"" : "\"") + number(note) + "\":[" + number(r.X) + "," + number(r.Y) + "," +
              number(r.Width) + "," + number(r.Height) + "]";
    }
    json += "},\"buttons\":[";
    for (int direction : {-1, 1}) {
      PixelRect r = keys.ButtonRect(direction);
      json += (direction > 0 ? ",[" : "[") + number(r.X) + "," + number(r.Y) + "," + number(r.Width) + "," +
              number(r.Height) + "]";
    }
    return json + "]}";
  }
  // What plays the answers changed, for the strip's row.
  void SoundChanged() {
    if (!Strip) return;
    Strip->SetSound(page::SoundState());
    Given = true;
  }
  bool Sounds(int note) const { return Midi.Sounding().Sounds(note); }
  void SetTouch(bool touch) {
    if (!Strip) return;
    Strip->SetTouch(touch);
    Given = true;
  }

 private:
  void HaltIfAsked() {
    if (!EndAsked || Halting) return;
    Halting = true;
    Machine->Halt(0);
  }

  bool PianoActive() const { return Piano.On && Machine->Graphics.OnShow(); }

  bool PianoKeyDown(const BrowserKey& key, bool repeat) {
    if (!PianoActive() || key.Ctrl || key.Alt) return false;
    if (key.Key == "PageUp" || key.Key == "PageDown") {
      if (key.Key == "PageDown" ? Piano.OctaveDown() : Piano.OctaveUp()) page::SayPianoKeys(Piano.State());
      return true;
    }
    std::optional<char> row = PianoRowKeyAt(key.Code);
    std::optional<uint8_t> note = row ? Piano.NoteOf(*row) : std::nullopt;
    if (!note) return false;
    if (HeldKeys.Press(std::string(key.Code), *note, repeat)) PlayNote(*note, true);
    return true;
  }

  void PlayNote(int note, bool on) {
    const uint8_t message[] = {static_cast<uint8_t>(on ? NoteOnStatus : NoteOffStatus), static_cast<uint8_t>(note),
                               KeyVelocity};
    Midi.Play(message);
    Given = true;
  }

  void EndPianoNotes() {
    for (uint8_t note : HeldKeys.ReleaseAll()) PlayNote(note, false);
  }

  // The page's keys and hints follow the kind of screen the settled program shows.
  void SayScreenKind() {
    if (Machine->Seen.Total() == KindSeenAt) return;
    KindSeenAt = Machine->Seen.Total();
    ScreenKind kind = KindOfScreen(*Machine);
    if (kind == Kind) return;
    Kind = kind;
    static constexpr const char* Names[] = {"other", "menu", "form", "message", "question", "report"};
    page::SayScreenKind(Names[static_cast<size_t>(kind)]);
  }

  void ServiceIfDue() {
    Steady::time_point now = Steady::now();
    if (now - LastService >= BusyServiceInterval) Service(now);
  }

  // Shows a new frame when one is due and the picture may have changed; the letter rows play
  // only on the practice's screen, so what they hold ends with it.
  void Service(Steady::time_point now) {
    LastService = now;
    if (Midi.Feed()) Given = true;
    if (!HeldKeys.Empty() && !PianoActive()) EndPianoNotes();
    if (std::string listening = Listen.Words(); listening != SaidListening) {
      SaidListening = std::move(listening);
      if (Strip) Strip->SetListening(SaidListening);
    }
    if (Strip) {
      Strip->Settle(now);
      // Another screen or another practice: the page lays its canvas out again.
      if (Strip->LayoutChanged() && !PlaceAsked) {
        PlaceAsked = true;
        PlaceAskedAt = now;
        page::PlaceCanvas();
      }
      if (Strip->Why() != SaidWhy) {
        SaidWhy = Strip->Why();
        page::SayStrip(SaidWhy);
      }
    }
    // The new screen waits a moment for its layout, rather than showing once in the old one.
    bool placing = PlaceAsked && now - PlaceAskedAt < PlaceWait;
    if (Presenter && !placing && Presenter->FrameDue(now)) {
      Presenter->Present(now);
      TellScreen();
    }
  }

  // The screen's words for the page's screen readers, each time they change.
  void TellScreen() {
    // A frame of a blink alone changes no words.
    std::pair<uint64_t, uint64_t> seen{Machine->Seen.Total(), Presenter->ScreensShown()};
    if (seen == ToldAt) return;
    ToldAt = seen;
    std::string reading = ScreenReading(Machine->Video, Machine->Graphics);
    bool graphics = Machine->Graphics.OnShow();
    if (reading == SaidScreen && graphics == SaidGraphics) return;
    SaidScreen = std::move(reading);
    SaidGraphics = graphics;
    page::SayScreen(SaidScreen, graphics);
  }

  static std::string VerdictWords(const AnswerVerdict& verdict) {
    if (verdict.Right) return "right";
    return verdict.Played ? "wrong: " + NoteName(*verdict.Played) : "wrong";
  }

  // While the program sleeps with nothing but the cursor's blink to show, the page turns it.
  bool HandBlink(Steady::time_point now) {
    if (Machine->Seen.WantsShortSleep()) return false;
    std::optional<WebPresenter::PageBlink> blink = Presenter->BlinkForPage(now);
    using Millis = std::chrono::duration<double, std::milli>;
    return blink && page::KeepBlinking(blink->Part, blink->Shown.data(), blink->Other.data(),
                                       Millis(blink->FirstTurn).count(), Millis(blink->Period).count());
  }

  // How long an idle poll may wait: until the next frame of what changed, the next turn of a
  // blinking phase on show, a short press's end; without any, until an event.
  int SleepMillis(Steady::time_point now, bool blinkOnPage = false) const {
    if (Machine->Seen.WantsShortSleep()) return 1;
    std::optional<Steady::time_point> until = Presenter->NextFrameWanted(now, blinkOnPage);
    if (auto release = PressedButtons.NextChange()) until = until ? std::min(*until, *release) : *release;
    if (!until) return -1;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - now).count();
    return static_cast<int>(std::clamp<int64_t>(left, 0, std::numeric_limits<int>::max()));
  }

  const HostOptions& Options;
  pc::Machine* Machine = nullptr;
  WebMidi Midi;
  MidiStream InCut;  // the input port's bytes
  NoteShift Shift;
  WebListen Listen{Shift, [this](std::span<const uint8_t> message) {
    Midi.Play(message);
    ++ListenPlayed;
  }};
  size_t ListenPlayed = 0;
  std::vector<float> Samples;  // the microphone's block the page hands over
  std::string SaidListening;
  pc::RealClock Wall;
  pc::MouseState Mouse;
  MouseButtons PressedButtons;
  double Motion = 0;
  BrowserKeyboard Keys;
  PianoKeys Piano;
  bool PianoUsable = false;
  HeldPianoKeys<std::string> HeldKeys;  // by the key's place
  std::optional<WebStrip> Strip;
  std::optional<WebPresenter> Presenter;
  Steady::time_point LastService{};
  uint64_t KeptChanges = 0;
  bool PlaceAsked = false;  // the page was asked to place its canvas again, and has not yet
  Steady::time_point PlaceAskedAt{};
  std::string SaidWhy;      // why the strip is hidden, as the page last said
  std::string SaidScreen;
  bool SaidGraphics = false;
  // The machine's activity and the presenter's screens when the screen's words were last looked at.
  std::pair<uint64_t, uint64_t> ToldAt{~uint64_t{0}, 0};
  bool Given = false;  // input given since the last idle poll: the program looks before a wait
  PracticeProgress Progress;
  bool Keeping = false;  // this run's practice has a copy in the browser's storage
  bool EndAsked = false, Halting = false;
  bool WaitingForUser = false;  // in an idle poll's wait: the screen is what the student sees
  std::deque<pc::Keystroke> TapKeys;  // a tap's keys still to type
  std::optional<ScreenKind> Kind;
  uint64_t KindSeenAt = ~uint64_t{0};
};

WebSession* Session = nullptr;  // for the page's events, while a program runs

// Practices that pages which went left unkept go into drive C:'s files before the program
// reads them.
void TakeLeftPractices() {
  std::vector<LeftPractice> left = page::LeftPractices();
  if (left.empty()) return;
  std::string lost = AddLeftPractices(std::filesystem::path(page::DriveFolder), left);
  page::KeepStorage();
  page::FinishStorage();
  if (!lost.empty()) page::SayTrouble(lost);
  page::LeftPracticesAdded();
}

// One run of the program on a fresh machine, its modules at their start values.
int Run(const std::vector<std::string>& args) {
  ResetProgramState();
  TakeLeftPractices();
  HostOptions options;
  std::string error;
  if (!ParseOptions(args, options, error)) {
    page::SayStatus(error);
    if (std::optional<StartRefusal> refusal = RefusalOf(args)) page::Refused(*refusal);
    page::ShowEnd(ExitBadOption, "");
    return ExitBadOption;
  }
  WebSession session(options);
  pc::MachineConfig config = MachineConfigFor(options, std::filesystem::path(page::DriveFolder));
  config.Clock = &session;
  config.Mouse = &session;
  config.Host = &session;
  SetMpuKind(config, options.Mpu);
  config.Instrument = &session.Instrument();
  pc::Machine machine(std::move(config));
  session.Attach(machine);
  std::string words = WordsInForce(options.ProgramWords);
  for (const std::string& line : PassedOverLines(options.ProgramWords)) words += (words.empty() ? "" : "; ") + line;
  if (!words.empty()) page::SayStatus(words);
  Session = &session;
  page::Started();
  int code = machine.Run(&ClavimarMain);
  Session = nullptr;
  // What the program wrote on its way out is kept before the page says it ended.
  session.KeepDrive();
  page::FinishStorage();
  // The exit chain has kept the practice, as far as it went.
  page::DropPractice();
  page::SayPractising(false);
  page::ShowEnd(code, LostFilesReport(machine.Drive));
  return code;
}

BrowserKey KeyOf(const char* key, const char* code, int modifiers) {
  return BrowserKey{key, code, Modifier(modifiers, ShiftBit) != 0, Modifier(modifiers, CtrlBit) != 0,
                    Modifier(modifiers, AltBit) != 0};
}

}  // namespace

}  // namespace host

// The page's events (page.js). Each gives whether the program took it, so that the page keeps
// what it took from the browser.
extern "C" {

EMSCRIPTEN_KEEPALIVE int clavimar_key_down(const char* key, const char* code, int modifiers) {
  using namespace host;
  return Session && Session->KeyDown(KeyOf(key, code, modifiers), Modifier(modifiers, RepeatBit) != 0);
}

EMSCRIPTEN_KEEPALIVE int clavimar_key_up(const char* key, const char* code, int modifiers) {
  using namespace host;
  return Session && Session->KeyUp(KeyOf(key, code, modifiers));
}

// The page starts the program again: the run under way ends first.
EMSCRIPTEN_KEEPALIVE void clavimar_end_program() {
  if (host::Session) host::Session->AskEnd();
}

EMSCRIPTEN_KEEPALIVE void clavimar_keys_lost() {
  if (host::Session) host::Session->KeysLost();
}

EMSCRIPTEN_KEEPALIVE void clavimar_mouse_move(double dy) {
  if (host::Session) host::Session->MouseMove(dy);
}

EMSCRIPTEN_KEEPALIVE void clavimar_mouse_button(int button, int down) {
  if (host::Session) host::Session->MouseButton(static_cast<uint8_t>(button), down != 0);
}

// A tap, or a click of the main button, at a point of the canvas in its device pixels; gives
// whether it meant keys there (a click that did not is the PC's mouse button).
EMSCRIPTEN_KEEPALIVE int clavimar_tap(int x, int y) { return host::Session && host::Session->Tap(x, y); }

// Where the PC's picture stands in the canvas, in its device pixels: `which` 0 gives its left,
// 1 its top, 2 its width, 3 its height.
EMSCRIPTEN_KEEPALIVE int clavimar_picture_place(int which) {
  if (!host::Session) return 0;
  host::ScreenRect place = host::Session->PicturePlace();
  const int sides[] = {place.X, place.Y, place.Width, place.Height};
  return which >= 0 && which < 4 ? sides[which] : 0;
}

EMSCRIPTEN_KEEPALIVE void clavimar_resize(int width, int height) {
  if (host::Session) host::Session->Resize(width, height);
}

EMSCRIPTEN_KEEPALIVE void clavimar_midi_in(int byte) {
  if (host::Session) host::Session->MidiIn(static_cast<uint8_t>(byte));
}

// Gives whether the piano keys are on now.
EMSCRIPTEN_KEEPALIVE int clavimar_toggle_piano_keys() { return host::Session && host::Session->TogglePianoKeys(); }

EMSCRIPTEN_KEEPALIVE int clavimar_piano_keys_on() { return host::Session && host::Session->PianoKeysOn(); }

// The strip of piano keys: a pointer (the mouse, a finger: its pointerId) at a point of the canvas
// in its device pixels; `button` 0 is the main one. Each gives whether the strip took the event.
// A finger's slides wait for it to rest on a key; the mouse glides.
EMSCRIPTEN_KEEPALIVE int clavimar_strip_down(int pointer, int x, int y, int button, int finger) {
  return host::Session && host::Session->StripPress(pointer, x, y, button == 0, finger != 0);
}

EMSCRIPTEN_KEEPALIVE int clavimar_strip_move(int pointer, int x, int y) {
  return host::Session && host::Session->StripMove(pointer, x, y);
}

EMSCRIPTEN_KEEPALIVE int clavimar_strip_up(int pointer) { return host::Session && host::Session->StripLift(pointer); }

// Turns the strip on or off, as F11 does in the window; gives whether it is on now.
EMSCRIPTEN_KEEPALIVE int clavimar_set_strip(int on) { return host::Session && host::Session->SetStrip(on != 0); }

EMSCRIPTEN_KEEPALIVE int clavimar_strip_on() { return host::Session && host::Session->StripOn(); }

// The canvas for a box of the page of this size in device pixels, `ratio` of them to a CSS pixel:
// the picture on show and, where it shows, the strip under it. 0 before the program runs.
EMSCRIPTEN_KEEPALIVE int clavimar_strip_canvas_width(int boxWidth, int boxHeight, double ratio) {
  return host::Session ? host::Session->Canvas(boxWidth, boxHeight, ratio).Width : 0;
}

EMSCRIPTEN_KEEPALIVE int clavimar_strip_canvas_height(int boxWidth, int boxHeight, double ratio) {
  return host::Session ? host::Session->Canvas(boxWidth, boxHeight, ratio).Height : 0;
}

// Where the strip's keys are in the canvas, as JSON for the page's tests: the strip's rows, its
// notes, and each key's rectangle; {} while it is hidden.
EMSCRIPTEN_KEEPALIVE const char* clavimar_strip_layout() {
  static std::string json;
  json = host::Session ? host::Session->StripJson() : "{}";
  return json.c_str();
}

// What plays the answers changed (the page's soundState()), for the strip's row.
EMSCRIPTEN_KEEPALIVE void clavimar_sound_changed() {
  if (host::Session) host::Session->SoundChanged();
}

// The page is on a touch screen (its pointer is coarse): the strip's row says what to touch.
EMSCRIPTEN_KEEPALIVE void clavimar_set_touch(int touch) {
  if (host::Session) host::Session->SetTouch(touch != 0);
}

// The student's transpose, for the notes of the input port and the microphone; false outside
// -24..24 semitones.
EMSCRIPTEN_KEEPALIVE int clavimar_set_transpose(int semitones) { return host::Session && host::Session->SetTranspose(semitones); }

// The page's microphone gives mono samples at this rate from now; false where none can be heard.
EMSCRIPTEN_KEEPALIVE int clavimar_listen_start(int sampleRate) { return host::Session && host::Session->ListenAt(sampleRate); }

// Room for a block of `count` samples, for the page to fill and hand over with clavimar_listen_feed.
EMSCRIPTEN_KEEPALIVE float* clavimar_listen_samples(int count) {
  if (!host::Session || count <= 0) return nullptr;
  std::vector<float>& samples = host::Session->ListenSamples();
  if (samples.size() < static_cast<size_t>(count)) samples.resize(count);
  return samples.data();
}
// True where the program is to wake for what was heard.
EMSCRIPTEN_KEEPALIVE int clavimar_listen_feed(int count) { return host::Session && host::Session->ListenFeed(count); }

// The microphone is gone: refused or absent (`absent`), lost or turned off.
EMSCRIPTEN_KEEPALIVE void clavimar_listen_stop(int absent) {
  if (host::Session) host::Session->ListenStop(absent != 0);
}

// What the strip's row says of the microphone ("listening: C4"), for the page's tests.
EMSCRIPTEN_KEEPALIVE const char* clavimar_listen_words() { return host::Session ? host::Session->ListenWords().c_str() : ""; }

// The next line for the bar about the microphone's signal (it clips, it stands off zero); empty
// when there is none.
EMSCRIPTEN_KEEPALIVE const char* clavimar_listen_notice() {
  static std::string line;
  std::optional<std::string> notice = host::Session ? host::Session->ListenNotice() : std::nullopt;
  line = notice ? *notice : "";
  return line.c_str();
}

// Whether a note sounds now, from any source: the input port, the piano keys, the strip.
EMSCRIPTEN_KEEPALIVE int clavimar_note_sounds(int note) { return host::Session && host::Session->Sounds(note); }

}  // extern "C"

// The page gives the words of its address as the command line, and those of each start again.
int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  for (;;) words = host::page::NextStart(host::Run(words));
}
