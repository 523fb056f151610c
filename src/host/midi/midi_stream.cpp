#include "host/midi/midi_stream.h"

namespace host {

namespace {
constexpr uint8_t StatusBit = 0x80;
constexpr uint8_t FirstSystem = 0xF0;
constexpr uint8_t FirstRealTime = 0xF8;
constexpr uint8_t SysexStart = 0xF0;
constexpr uint8_t TimeCodeQuarterFrame = 0xF1;
constexpr uint8_t SongPosition = 0xF2;
constexpr uint8_t SongSelect = 0xF3;
constexpr uint8_t TuneRequest = 0xF6;
constexpr uint8_t SysexEnd = 0xF7;
constexpr uint8_t ProgramChange = 0xC0;
constexpr uint8_t ChannelPressure = 0xD0;

std::size_t ChannelMessageLength(uint8_t status) {
  uint8_t kind = status & 0xF0;
  return kind == ProgramChange || kind == ChannelPressure ? 2 : 3;
}
}  // namespace

std::span<const uint8_t> MidiStream::Put(uint8_t byte) {
  if (byte >= FirstRealTime) {
    // Real-time bytes may come between any two bytes and leave the message around them whole.
    RealTime[0] = byte;
    return RealTime;
  }
  if (InSysex) {
    if (byte == SysexEnd) {
      InSysex = false;
      if (SysexTooLong) return {};
      Message.push_back(byte);
      return Message;
    }
    if (!(byte & StatusBit)) {
      if (Message.size() + 1 < LongestSysex) Message.push_back(byte);  // room for the end
      else SysexTooLong = true;
      return {};
    }
    // Any other status byte ends it unfinished; a device could act on a cut-short one, so it is
    // dropped.
    InSysex = false;
  }
  if (byte & StatusBit) return PutStatus(byte);

  if (Length == 0) {
    if (RunningStatus == 0) return {};  // no status to belong to
    Message.assign(1, RunningStatus);
    Length = ChannelMessageLength(RunningStatus);
  }
  Message.push_back(byte);
  if (Message.size() < Length) return {};
  Length = 0;
  return Message;
}

std::span<const uint8_t> MidiStream::PutStatus(uint8_t status) {
  Message.assign(1, status);
  Length = 0;
  if (status < FirstSystem) {
    RunningStatus = status;
    Length = ChannelMessageLength(status);
    return {};
  }
  // System common messages end running status.
  RunningStatus = 0;
  switch (status) {
    case SysexStart:
      InSysex = true;
      SysexTooLong = false;
      return {};
    case TimeCodeQuarterFrame:
    case SongSelect:
      Length = 2;
      return {};
    case SongPosition:
      Length = 3;
      return {};
    case TuneRequest:
      return Message;
    default:
      // F4 and F5 are undefined, and an F7 outside system exclusive ends nothing.
      return {};
  }
}

}  // namespace host
