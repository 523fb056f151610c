#include "practice/answer_events.h"

#include "midi/mpu_port.h"
#include "settings/program_settings.h"

namespace {

constexpr uint8_t ProgramChangeStatus = 0xC0;
constexpr uint8_t ControlChangeStatus = 0xB0;
constexpr uint8_t NoteOnStatus = 0x90;
constexpr uint8_t ChannelVolumeController = 0x07;
constexpr uint8_t AllNotesOffController = 0x7B;
constexpr uint8_t HighestDataValue = 127;
constexpr uint16_t FirstChannel = 1, LastChannel = 16;
constexpr uint8_t EventVolume = 100;
constexpr uint8_t ProgramAfterEvent = 1;

// The status byte of a message kind on a channel numbered from 1, wrapping for channels out of
// range as the note messages are sent for them.
uint8_t Status(uint8_t kind, uint16_t channel) { return static_cast<uint8_t>(kind + channel - 1); }

void PlayEvent(const AnswerEvent& event) {
  SendProgramAndVolume(event.Channel, event.Patch, EventVolume);
  SendNoteOn(event.Channel, event.Note, event.Velocity);
  // No pause: the default events are percussion sounds that play out regardless.
  SendNoteOff(event.Channel, event.Note);
  SendProgramAndVolume(event.Channel, ProgramAfterEvent, EventVolume);
}

}  // namespace

void SendProgramAndVolume(uint16_t channel, uint8_t program, uint8_t volume) {
  if (channel < FirstChannel || channel > LastChannel) return;
  if (program <= HighestDataValue) {
    MpuSendData(Status(ProgramChangeStatus, channel));
    MpuSendData(program);
  }
  if (volume <= HighestDataValue) {
    MpuSendData(Status(ControlChangeStatus, channel));
    MpuSendData(ChannelVolumeController);
    MpuSendData(volume);
  }
}

void SendNoteOn(uint8_t channel, uint8_t note, uint8_t velocity) {
  if (note > HighestDataValue) return;
  MpuSendData(Status(NoteOnStatus, channel));
  MpuSendData(note);
  MpuSendData(velocity);
}

void SendNoteOff(uint8_t channel, uint8_t note) { SendNoteOn(channel, note, 0); }

void SendAllNotesOff() {
  MpuSendCommand(MpuCommandUartMode);
  MpuSendData(AllNotesOffController);
  MpuSendData(0);
}

void PlayRightAnswerEvent() { PlayEvent(ProgramSettings.RightAnswerEvent); }

void PlayWrongAnswerEvent() { PlayEvent(ProgramSettings.WrongAnswerEvent); }
