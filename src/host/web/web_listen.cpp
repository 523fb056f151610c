/*
 * Microphone samples go through Feed to a state watcher and a note listener, whose notes come back
 * through Hear and leave as shifted MIDI messages. Listener and State are made by Start and
 * dropped by Stop, so Hear can rely on State while samples are fed.
 */
#include "host/web/web_listen.h"

#include <stdexcept>

#include "host/listen/heard_midi.h"
#include "host/options.h"

namespace host {

namespace {

constexpr uint8_t NoteOnStatus = 0x90, KeyPressureStatus = 0xA0, StatusKind = 0xF0, ChannelBits = 0x0F;

}  // namespace

bool NoteShift::Set(int semitones) {
  if (semitones < -MostTranspose || semitones > MostTranspose) return false;
  By = semitones;
  return true;
}

bool NoteShift::Apply(std::span<uint8_t> message) {
  if (message.size() < 3) return TransposeMessage(message, By);
  uint8_t kind = message[0] & StatusKind;
  // One slot for each channel and note: note 60 on the second channel is 1 * 128 + 60 = 188.
  size_t held = (message[0] & ChannelBits) * Notes + message[1];
  bool begins = kind == NoteOnStatus && message[2] > 0;
  int by = By;
  if (begins) {
    Held.set(held);
    // The shift is remembered so that a later Set cannot part a note from its end: begun at +2,
    // note 60 sounds as 62 and ends as 62 even if By is -3 by then.
    HeldBy[held] = static_cast<int8_t>(By);
  } else if (Held.test(held)) {
    by = HeldBy[held];
    // Key pressure comes while the note still sounds, so the record stays for the note-off.
    if (kind != KeyPressureStatus) Held.reset(held);
  }
  if (TransposeMessage(message, by)) return true;
  if (begins) Held.reset(held);
  return false;
}

bool WebListen::Start(int sampleRate, double a4) {
  Stop(false);
  try {
    Listener = std::make_unique<NoteListener>(sampleRate, [this](const HeardNote& note) { Hear(note); });
  } catch (const std::invalid_argument&) {
    Absent = true;
    return false;
  }
  Listener->SetA4(a4);
  State.emplace(sampleRate);
  return true;
}

void WebListen::Feed(std::span<const float> samples) {
  if (!Listener) return;
  State->Feed(samples);
  Listener->Feed(samples);
  for (std::string& line : State->TakeNotices()) Notices.push_back(std::move(line));
}

void WebListen::Stop(bool absent) {
  // Must come before the rest is dropped: the sounding note is ended through Heard.
  Sent.LetGo(Heard);
  Listener.reset();
  State.reset();
  Absent = absent;
}

std::string WebListen::Words() const {
  if (!State) return Absent ? "no microphone" : "";
  return State->Text();
}

std::optional<std::string> WebListen::TakeNotice() {
  if (Notices.empty()) return std::nullopt;
  std::string line = std::move(Notices.front());
  Notices.erase(Notices.begin());
  return line;
}

void WebListen::Hear(const HeardNote& note) {
  if (std::optional<int> sent = Sent.Hear(note, Shift.Semitones(), Heard)) State->Heard(*sent);
}

}  // namespace host
