#include "host/midi/midi_ports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/pc_test_support.h"

namespace {

using pc_test::PrintTo;
using host::MidiSystem;

struct ChoiceCase {
  const char* Name;
  MidiSystem System;
  std::vector<std::string> Ports;
  std::string Wanted;
  int Chosen;
};

class MidiPortChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(MidiPortChoice, GivenTheListedPortsThenTheDevicePortIsChosen) {
  const ChoiceCase& c = GetParam();
  EXPECT_EQ(host::ChooseMidiPort(c.System, c.Ports, c.Wanted), c.Chosen);
}

const std::vector<std::string> AlsaInputs = {
    "Midi Through:Midi Through Port-0 14:0",
    "Clavimar Out:Clavimar 128:0",
    "USB Keyboard:USB Keyboard MIDI 1 20:0",
    "Other Synth:Other Synth Port 24:0",
};
const std::vector<std::string> JackInputs = {
    "system:midi_capture_1",
    "Clavimar Out:Clavimar",
    "Clavimar Out-01:Clavimar",
    "a2j:Midi Through [14] (capture): Midi Through Port-0",
    "a2j:USB Keyboard [20] (capture): USB Keyboard MIDI 1",
};

INSTANTIATE_TEST_SUITE_P(
    Cases, MidiPortChoice,
    testing::Values(
        ChoiceCase{.Name = "AlsaSkipsThroughAndOurs", .System = MidiSystem::Alsa, .Ports = AlsaInputs, .Wanted = "", .Chosen = 2},
        ChoiceCase{.Name = "JackSkipsSystemThroughAndOurs", .System = MidiSystem::Jack, .Ports = JackInputs, .Wanted = "", .Chosen = 4},
        ChoiceCase{.Name = "SystemPortsCountOnlyUnderJack", .System = MidiSystem::Alsa,
                   .Ports = {"system:midi_capture_1"}, .Wanted = "", .Chosen = 0},
        ChoiceCase{.Name = "OnlyThroughAndOursMeansNone", .System = MidiSystem::Alsa,
                   .Ports = {"Midi Through:Midi Through Port-0 14:0", "Clavimar Out:Clavimar 128:0"}, .Wanted = "", .Chosen = -1},
        ChoiceCase{.Name = "NoPorts", .System = MidiSystem::Jack, .Ports = {}, .Wanted = "", .Chosen = -1},
        ChoiceCase{.Name = "WantedMatchesAnyCase", .System = MidiSystem::Alsa, .Ports = AlsaInputs, .Wanted = "other synth", .Chosen = 3},
        ChoiceCase{.Name = "WantedMayNameAThroughPort", .System = MidiSystem::Alsa, .Ports = AlsaInputs, .Wanted = "Through", .Chosen = 0},
        ChoiceCase{.Name = "WantedMayNameAJackSystemPort", .System = MidiSystem::Jack, .Ports = JackInputs, .Wanted = "system:", .Chosen = 0},
        ChoiceCase{.Name = "WantedNeverNamesOurOwnPort", .System = MidiSystem::Jack, .Ports = JackInputs, .Wanted = "Clavimar", .Chosen = -1},
        ChoiceCase{.Name = "WantedMatchingNothing", .System = MidiSystem::Alsa, .Ports = AlsaInputs, .Wanted = "Piano", .Chosen = -1}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.Name); });

struct ReconnectCase {
  const char* Name;
  MidiSystem System;
  std::vector<std::string> Ports;
  std::string Target, Wanted;
  int Chosen;
};

class MidiPortReconnect : public testing::TestWithParam<ReconnectCase> {};

TEST_P(MidiPortReconnect, GivenNoDeviceConnectedNowThenTheOneBeforeOrElseTheFirstIsChosen) {
  const ReconnectCase& c = GetParam();
  EXPECT_EQ(host::ReconnectMidiPort(c.System, c.Ports, c.Target, c.Wanted), c.Chosen);
}

// The keyboard connected before, then gone, was "USB Keyboard:USB Keyboard MIDI 1".
const std::string AlsaKeyboard = "USB Keyboard:USB Keyboard MIDI 1";
const std::vector<std::string> AlsaSecondKeyboard = {
    "Midi Through:Midi Through Port-0 14:0",
    "Clavimar Out:Clavimar 128:0",
    "Keystation 49:Keystation 49 MIDI 1 24:0",
};

INSTANTIATE_TEST_SUITE_P(
    Cases, MidiPortReconnect,
    testing::Values(
        ReconnectCase{.Name = "AtTheStartTheFirstDevice", .System = MidiSystem::Alsa, .Ports = AlsaInputs,
                      .Target = "", .Wanted = "", .Chosen = 2},
        ReconnectCase{.Name = "TheSameKeyboardBackUnderANewNumber", .System = MidiSystem::Alsa,
                      .Ports = {"Other Synth:Other Synth Port 24:0", "USB Keyboard:USB Keyboard MIDI 1 28:0"},
                      .Target = AlsaKeyboard, .Wanted = "", .Chosen = 1},
        ReconnectCase{.Name = "ASecondKeyboardAfterTheFirstLeft", .System = MidiSystem::Alsa, .Ports = AlsaSecondKeyboard,
                      .Target = AlsaKeyboard, .Wanted = "", .Chosen = 2},
        ReconnectCase{.Name = "ASecondKeyboardOnJack", .System = MidiSystem::Jack,
                      .Ports = {"system:midi_capture_1", "Other Keys Out:keys"}, .Target = "Test Keys Out:keys",
                      .Wanted = "", .Chosen = 1},
        ReconnectCase{.Name = "OnlyThroughAndOursLeft", .System = MidiSystem::Alsa,
                      .Ports = {"Midi Through:Midi Through Port-0 14:0", "Clavimar Out:Clavimar 128:0"},
                      .Target = AlsaKeyboard, .Wanted = "", .Chosen = -1},
        ReconnectCase{.Name = "ASecondKeyboardNotMatchingWhatWasAsked", .System = MidiSystem::Alsa,
                      .Ports = AlsaSecondKeyboard, .Target = AlsaKeyboard, .Wanted = "usb", .Chosen = -1},
        ReconnectCase{.Name = "ASecondKeyboardMatchingWhatWasAsked", .System = MidiSystem::Alsa,
                      .Ports = AlsaSecondKeyboard, .Target = AlsaKeyboard, .Wanted = "MIDI 1", .Chosen = 2}),
    [](const testing::TestParamInfo<ReconnectCase>& info) { return std::string(info.param.Name); });

struct IdentityCase {
  const char* Name;
  MidiSystem System;
  std::string Before, After;  // the names before and after the device was plugged in again
  bool Same;
};

class MidiPortIdentities : public testing::TestWithParam<IdentityCase> {};

TEST_P(MidiPortIdentities, GivenADevicePluggedInAgainThenItIsKnownByItsName) {
  const IdentityCase& c = GetParam();
  EXPECT_EQ(host::MidiPortIdentity(c.System, c.Before) == host::MidiPortIdentity(c.System, c.After), c.Same);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MidiPortIdentities,
    testing::Values(
        IdentityCase{.Name = "AlsaNewClientNumber", .System = MidiSystem::Alsa,
                     .Before = "USB Keyboard:USB Keyboard MIDI 1 20:0", .After = "USB Keyboard:USB Keyboard MIDI 1 24:0", .Same = true},
        IdentityCase{.Name = "AlsaOtherPortOfTheDevice", .System = MidiSystem::Alsa,
                     .Before = "USB Keyboard:USB Keyboard MIDI 1 20:0", .After = "USB Keyboard:USB Keyboard MIDI 2 20:1", .Same = false},
        IdentityCase{.Name = "WinMmNewIndexKeepsDigitsOfTheName", .System = MidiSystem::WinMm,
                     .Before = "Keystation 49 0", .After = "Keystation 49 2", .Same = true},
        IdentityCase{.Name = "WinMmOtherDevice", .System = MidiSystem::WinMm,
                     .Before = "Keystation 49 0", .After = "Keystation 61 0", .Same = false},
        IdentityCase{.Name = "JackWholeNameCounts", .System = MidiSystem::Jack,
                     .Before = "system:midi_capture_1", .After = "system:midi_capture_2", .Same = false}),
    [](const testing::TestParamInfo<IdentityCase>& info) { return std::string(info.param.Name); });

struct ReleaseCase {
  const char* Name;
  std::vector<unsigned char> Received, Taken;
};

class MidiReleases : public testing::TestWithParam<ReleaseCase> {};

TEST_P(MidiReleases, GivenAReceivedMessageThenOnlyAZeroVelocityNoteOnBecomesANoteOff) {
  std::vector<unsigned char> message = GetParam().Received;
  host::ReleaseAsNoteOff(message);
  EXPECT_EQ(message, GetParam().Taken);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MidiReleases,
    testing::Values(ReleaseCase{"ReleaseOnChannel1", {0x90, 0x3C, 0x00}, {0x80, 0x3C, 0x00}},
                    ReleaseCase{"ReleaseOnChannel16", {0x9F, 0x3C, 0x00}, {0x8F, 0x3C, 0x00}},
                    ReleaseCase{"KeyPressed", {0x90, 0x3C, 0x01}, {0x90, 0x3C, 0x01}},
                    ReleaseCase{"NoteOffStays", {0x80, 0x3C, 0x00}, {0x80, 0x3C, 0x00}},
                    ReleaseCase{"ControllerZeroStays", {0xB0, 0x07, 0x00}, {0xB0, 0x07, 0x00}},
                    ReleaseCase{"SysexEndingInZeroStays", {0xF0, 0x7D, 0x00, 0xF7}, {0xF0, 0x7D, 0x00, 0xF7}},
                    ReleaseCase{"ShortNoteOnStays", {0x90, 0x3C}, {0x90, 0x3C}}),
    [](const testing::TestParamInfo<ReleaseCase>& info) { return std::string(info.param.Name); });

struct NoDeviceCase {
  const char* Name;
  std::string Wanted;
  std::vector<std::string> Ports;
  std::string Said;
};

class MidiNoDevice : public testing::TestWithParam<NoDeviceCase> {};

TEST_P(MidiNoDevice, GivenNoDevicePortConnectedThenTheStartUpLineSaysWhatWasAskedAndWhatThereIs) {
  EXPECT_EQ(host::NoDeviceWords(GetParam().Wanted, GetParam().Ports), GetParam().Said);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MidiNoDevice,
    testing::Values(
        NoDeviceCase{"NothingAsked", "", AlsaInputs, "no device yet"},
        NoDeviceCase{"AlsaPortsListedOursLeftOut", "Piano", AlsaInputs,
                     "no port matching \"Piano\" yet (ports: Midi Through:Midi Through Port-0 14:0, "
                     "USB Keyboard:USB Keyboard MIDI 1 20:0, Other Synth:Other Synth Port 24:0)"},
        NoDeviceCase{"JackSystemPortsListedToo", "keystation", JackInputs,
                     "no port matching \"keystation\" yet (ports: system:midi_capture_1, "
                     "a2j:Midi Through [14] (capture): Midi Through Port-0, a2j:USB Keyboard [20] (capture): USB Keyboard MIDI 1)"},
        NoDeviceCase{"OnlyOurs", "fluid", {"Clavimar Out:Clavimar 128:0", ""}, "no port matching \"fluid\" yet (no ports)"},
        NoDeviceCase{"NoPorts", "fluid", {}, "no port matching \"fluid\" yet (no ports)"}),
    [](const testing::TestParamInfo<NoDeviceCase>& info) { return std::string(info.param.Name); });

TEST(MidiConnection, GivenMidiNoneThenThereIsNoInterfaceAndTheListSaysSo) {
  host::HostOptions options;
  options.MidiApi = "none";
  std::string message;

  EXPECT_EQ(host::MidiConnection::Open(options, message), nullptr);
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(host::ListMidiPorts(options), "MIDI system: none\n");
}

}  // namespace
