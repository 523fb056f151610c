#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/clock.h"
#include "pc/cpu.h"
#include "pc/drive_c.h"
#include "pc/far_pointer.h"
#include "pc/mouse_driver.h"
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
  // The program polled the keyboard and found nothing waiting. A host feeds input here, may
  // sleep a little after many idle polls in a row, or ends the program with Halt.
  virtual void IdlePoll() = 0;
};

struct MachineConfig {
  Adapter Display = Adapter::Vga;
  bool MousePresent = true;
  std::filesystem::path DriveFolder{};  // drive C:; empty leaves the drive without files
  std::vector<std::string> ProgramWords{};
  TimeSource* Clock = nullptr;          // null: the machine's own virtual clock
  MouseInput* Mouse = nullptr;          // null: the machine's own MouseState
  MachineHost* Host = nullptr;          // null: a wait for input with nothing typed ahead fails
};

class Machine {
 public:
  static constexpr const char* ProgramPath = "C:\\CLAVIMAR.EXE";

  explicit Machine(MachineConfig config = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Runs a program body on this machine until it returns or halts; gives its exit code.
  int Run(void (*body)());

  void Intr(uint8_t number, Registers& regs);
  [[noreturn]] void Halt(int code);
  void PollIdle();

  MachineConfig Config;
  AddressMap Memory;
  Cpu Processor;
  PortBus Ports;
  BiosVideo Video;
  BiosKeyboard Keyboard;
  VirtualClock OwnClock;
  TimeSource& Clock;
  MouseState OwnMouse;
  MouseDriver Mouse;
  DriveC Drive;

  CodeRoutine ExitProc = nullptr;
  int ExitCode = 0;

 private:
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
