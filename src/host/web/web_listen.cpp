#include "host/web/web_listen.h"

#include <cmath>
#include <stdexcept>

#include "host/keyboard/piano_keys.h"

namespace host {

namespace {

constexpr uint8_t NoteOffStatus = 0x80, NoteOnStatus = 0x90, KeyPressureStatus = 0xA0, StatusKind = 0xF0,
                  ChannelBits = 0x0F;
constexpr uint8_t HeardVelocity = 100;
constexpr int HighestNote = 127;

}  // namespace

bool NoteShift::Set(int semitones) {
  if (semitones < Lowest || semitones > Highest) return false;
  By = semitones;
  return true;
}

bool NoteShift::Apply(std::span<uint8_t> message) {
  if (message.size() < 3) return true;
  uint8_t kind = message[0] & StatusKind;
  if (kind != NoteOnStatus && kind != NoteOffStatus && kind != KeyPressureStatus) return true;
  size_t held = (message[0] & ChannelBits) * Notes + message[1];
  bool begins = kind == NoteOnStatus && message[2] > 0;
  int by = By;
  if (begins) {
    Held.set(held);
    HeldBy[held] = static_cast<int8_t>(By);
  } else if (Held.test(held)) {
    by = HeldBy[held];
    if (kind != KeyPressureStatus) Held.reset(held);
  }
  int note = message[1] + by;
  if (note < 0 || note > HighestNote) {
    if (begins) Held.reset(held);
    return false;
  }
  message[1] = static_cast<uint8_t>(note);
  return true;
}

bool WebListen::Start(int sampleRate) {
  Stop(false);
  try {
    Listener = std::make_unique<NoteListener>(sampleRate, [this](const HeardNote& note) { Hear(note); });
  } catch (const std::invalid_argument&) {
    Absent = true;
    return false;
  }
  Rate = sampleRate;
  LastNote = -1;
  QuietSamples = 0;
  return true;
}

void WebListen::Feed(std::span<const float> samples) {
  if (!Listener) return;
  float peak = 0;
  for (float sample : samples) peak = std::max(peak, std::fabs(sample));
  QuietSamples = peak > QuietLevel ? 0 : QuietSamples + static_cast<int64_t>(samples.size());
  Listener->Feed(samples);
}

void WebListen::Stop(bool absent) {
  EndNote();
  Listener.reset();
  Absent = absent;
}

std::string WebListen::Words() const {
  if (!Listener) return Absent ? "no microphone" : "";
  if (QuietSamples >= static_cast<int64_t>(QuietSeconds * Rate)) return "listening: too quiet";
  return LastNote < 0 ? "listening" : "listening: " + NoteName(LastNote);
}

void WebListen::Hear(const HeardNote& note) {
  if (note.What == HeardNote::Kind::Off) {
    EndNote();
    return;
  }
  EndNote();
  int shifted = note.Note + Shift.Semitones();
  if (shifted < 0 || shifted > HighestNote) return;
  Sounding = shifted;
  LastNote = shifted;
  const uint8_t message[] = {NoteOnStatus, static_cast<uint8_t>(shifted), HeardVelocity};
  Heard(message);
}

void WebListen::EndNote() {
  if (Sounding < 0) return;
  const uint8_t message[] = {NoteOffStatus, static_cast<uint8_t>(Sounding), 0};
  Sounding = -1;
  Heard(message);
}

}  // namespace host
