#include "practice/midi_start.h"

#include <string_view>

#include "console/text_console.h"
#include "midi/mpu_port.h"
#include "practice/answer_events.h"

namespace {

constexpr uint8_t IgnoredLineLength = 255;

// The user reads the message and goes on with Enter; what is typed is not used.
void TellUser(std::string_view message) {
  WriteText("\r\n");
  WriteText(message);
  WriteText("\r\n");
  ReadLine(IgnoredLineLength);
}

}  // namespace

void OpenMidiInterface() {
  uint16_t irq = MpuFindIrq(MidiInterfacePort);
  if (irq == 0) {
    TellUser("Unable to determine IRQ level.");
    return;
  }
  if (!MpuOpen(MidiInterfacePort, irq)) {
    TellUser("Unable to open the MIDI interface.");
    return;
  }
  SendAllNotesOff();
  MpuReset();
  MpuDiscardInput();
  MpuSendCommand(MpuCommandUartMode);
}
