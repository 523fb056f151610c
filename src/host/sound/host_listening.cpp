#include "host/sound/host_listening.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "host/listen/heard_midi.h"

namespace host {

namespace {

// A microphone hands over its samples a few milliseconds at a time; a recording is played alike.
constexpr int BlocksPerSecond = 100;
// Silence after a recording's end, so that its last note dies away and is let go.
constexpr double SilenceAfterSeconds = 1.0;

}  // namespace

bool NamesRecording(const std::string& audioIn) {
  constexpr std::string_view Ending = ".wav";
  if (audioIn.size() < Ending.size()) return false;
  return std::equal(Ending.begin(), Ending.end(), audioIn.end() - static_cast<std::ptrdiff_t>(Ending.size()),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

HostListening::HostListening(const HostOptions& options, const OpenCapture& open)
    : Asked(options.AudioIn != "off"), Transpose(options.Transpose) {
  if (!Asked) return;
  int rate = 0;
  std::string error;
  if (NamesRecording(options.AudioIn)) {
    Recorded = ReadRecording(options.AudioIn, error);
    if (!Recorded) {
      Said = error;
      return;
    }
    rate = Recorded->SampleRate;
    Said = "listening to " + std::filesystem::path(options.AudioIn).filename().string();
  } else {
    // The capture's thread may hand samples over at once: they are passed over until State is made.
    Capture = open(
        options.AudioIn,
        [this](std::span<const float> samples) {
          std::lock_guard taking(Lock);
          Take(samples);
        },
        error);
    if (!Capture) {
      Said = error;
      return;
    }
    rate = Capture->SampleRate();
    Said = options.AudioIn == "auto" ? "listening on the default microphone" : "listening on " + Capture->Name();
  }
  std::unique_ptr<NoteListener> listener;
  try {
    listener = std::make_unique<NoteListener>(rate, [this](const HeardNote& note) { Heard(note); });
  } catch (const std::invalid_argument&) {
    Said = "cannot listen at " + std::to_string(rate) + " samples a second";
    Capture.reset();
    Recorded.reset();
    return;
  }
  listener->SetA4(options.A4);
  std::lock_guard guard(Lock);
  Listener = std::move(listener);
  State = std::make_unique<ListenState>(rate);
  RowSeen = State->Text();
}

HostListening::~HostListening() {
  Stop();
  // Its thread may be in the sink, which takes Lock: it goes before what the sink touches.
  Capture.reset();
}

void HostListening::Start(Hear hear, Wake wake) {
  if (!Listener) return;
  std::lock_guard guard(Lock);
  ToInterface = std::move(hear);
  ToProgram = std::move(wake);
  if (Recorded && !Player.joinable()) {
    Playing = true;
    Player = std::thread([this] { Play(); });
  }
}

void HostListening::Stop() {
  {
    std::lock_guard guard(Lock);
    Playing = false;
  }
  PlayerWait.notify_all();
  if (Player.joinable()) Player.join();
  std::lock_guard guard(Lock);
  NoteLost();
  ToInterface = nullptr;
  ToProgram = nullptr;
}

void HostListening::Take(std::span<const float> samples) {
  if (!State) return;
  State->Feed(samples);
  if (ToInterface) Listener->Feed(samples);
  std::string row = State->Text();
  if (row == RowSeen) return;
  RowSeen = std::move(row);
  if (ToProgram) ToProgram();
}

void HostListening::Heard(const HeardNote& note) {
  if (!ToInterface) return;
  if (std::optional<int> sent = Sent.Hear(note, Transpose, ToInterface)) State->Heard(*sent);
}

// The note sent on is let go, so that nothing sticks when the listening ends or its input goes.
void HostListening::NoteLost() {
  if (ToInterface) Sent.LetGo(ToInterface);
}

void HostListening::Play() {
  const std::vector<float>& samples = Recorded->Samples;
  const std::size_t rate = static_cast<std::size_t>(Recorded->SampleRate);
  const std::size_t block = rate / BlocksPerSecond;
  const std::size_t end = samples.size() + static_cast<std::size_t>(SilenceAfterSeconds * static_cast<double>(rate));
  const std::vector<float> silence(block, 0.0F);
  const auto start = std::chrono::steady_clock::now();
  const auto timeOf = [rate](std::size_t sample) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(static_cast<double>(sample) / static_cast<double>(rate)));
  };
  std::unique_lock guard(Lock);
  for (std::size_t at = 0; at < end; at += block) {
    // A block is heard once its last sample has sounded, as a microphone hands it over.
    if (PlayerWait.wait_until(guard, start + timeOf(at + block), [this] { return !Playing; })) return;
    if (at < samples.size()) Take(std::span(samples).subspan(at, std::min(block, samples.size() - at)));
    else Take(silence);
  }
}

std::string HostListening::RowText() {
  if (!Asked) return "";
  std::lock_guard guard(Lock);
  if (!State) return "no microphone";
  if (Capture && Capture->Lost()) {
    State->NoMicrophone();
    NoteLost();
  }
  return State->Text();
}

std::vector<std::string> HostListening::TakeNotices() {
  std::lock_guard guard(Lock);
  if (!State) return {};
  std::vector<std::string> lines = State->TakeNotices();
  if (Capture && Capture->Lost() && !LostTold) {
    LostTold = true;
    State->NoMicrophone();
    NoteLost();
    lines.push_back("no microphone: " + Capture->Name() + " went; the practice goes on with the other inputs");
  }
  return lines;
}

}  // namespace host
