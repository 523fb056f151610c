#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pc/activity.h"
#include "pc/bgi/graphics_library.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/clock.h"
#include "pc/cpu.h"
#include "pc/drive_c.h"
#include "pc/far_pointer.h"
#include "pc/mouse_driver.h"
#include "pc/mpu401.h"
#include "pc/pic8259.h"
#include "pc/port_bus.h"
#include "pc/registers.h"

namespace pc {

// Thrown out of a Halt once the exit chain has run; the machine's Run catches it.
struct ProgramExit {
  int Code;
};

// Thrown by a host that has no more input to give while the program waits for some.
struct InputExhausted {};

// The host side of the machine, called on the program's thread.
class MachineHost {
 public:
  virtual ~MachineHost() = default;
  // The program polled the keyboard, found nothing waiting, and has done nothing a PC could see
  // since its previous keyboard poll: it has settled and waits for the user. A host feeds input
  // here, sleeps until something happens, or ends the program with Halt.
  virtual void IdlePoll() = 0;
  // The program polled the keyboard and found nothing waiting, but is still at work. A host may
  // take what came in meanwhile; it must not sleep.
  virtual void BusyPoll() {}
};

struct MachineConfig {
  Adapter Display = Adapter::Vga;
  bool MousePresent = true;
  std::filesystem::path DriveFolder{};  // drive C:; empty leaves the drive without files
  std::vector<std::string> ProgramWords{};
  TimeSource* Clock = nullptr;          // null: the machine's own virtual clock
  MouseInput* Mouse = nullptr;          // null: the machine's own MouseState
  MachineHost* Host = nullptr;          // null: a wait for input with nothing typed ahead fails
  // The MIDI interface at 0x330. A fresh machine has none; the hosts and tests that want one say so.
  bool MpuPresent = false;
  int MpuIrq = 2;                       // its line on the first 8259, 0 to 7; any other is unwired
  bool MpuIrqConnected = true;          // false: the line is not wired, no request ever arrives
  bool MpuAnswersVersion = true;        // false: the version request 0xAC gets no answer at all
  InstrumentPort* Instrument = nullptr; // its MIDI output; null: the machine's OwnInstrument
  MpuWriteObserver MpuWrites{};         // every data and command byte the program writes to it
};

class Machine {
 public:
  static constexpr const char* ProgramPath = "C:\\CLAVIMAR.EXE";
  static constexpr uint16_t MpuBasePort = 0x330;

  explicit Machine(MachineConfig config = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Runs a program body on this machine until it returns or halts; gives its exit code.
  int Run(void (*body)());

  void Intr(uint8_t number, Registers& regs);
  [[noreturn]] void Halt(int code);

  MachineConfig Config;
  Activity Seen;  // before the devices that count into it
  AddressMap Memory;
  Cpu Processor;
  PortBus Ports;
  BiosVideo Video;
  GraphicsLibrary Graphics;
  BiosKeyboard Keyboard;
  VirtualClock OwnClock;
  TimeSource& Clock;
  MouseState OwnMouse;
  MouseDriver Mouse;
  DriveC Drive;
  Pic8259 Pic{Processor};
  RecordingInstrument OwnInstrument;
  std::unique_ptr<Mpu401> Mpu;  // null when Config.MpuPresent is false

  CodeRoutine ExitProc = nullptr;
  int ExitCode = 0;

 private:
  void ConnectInterruptDevices();
  // A keyboard poll that found no key: idle when the program did nothing a PC could see since
  // the previous one, then the host's idle or busy poll and a point of delivery. Without a host,
  // a blocking read that settles with nothing typed ahead has no input to wait for.
  void PollEmptyKeyboard(bool blocking);
  void KeyboardService(Registers& regs);
  void TimeService(Registers& regs);
  void SystemService(Registers& regs);
  void DosService(Registers& regs);
  void DosFileService(Registers& regs);
};

// The machine the program runs on; set by a host or a test for the program's lifetime.
Machine& CurrentMachine();
bool HasCurrentMachine();

class MachineScope {
 public:
  explicit MachineScope(Machine& machine);
  ~MachineScope();
  MachineScope(const MachineScope&) = delete;
  MachineScope& operator=(const MachineScope&) = delete;

 private:
  Machine* Previous;
};

}  // namespace pc
