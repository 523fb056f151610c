#pragma once
// The MIDI interface at start-up: found, opened and put into UART mode with its input
// discarded, or the reason it could not be, after which the program goes on without MIDI.
#include <cstdint>

constexpr uint16_t MidiInterfacePort = 0x330;

// On failure writes its message and waits for Enter.
void OpenMidiInterface();
