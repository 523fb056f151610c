#include "pc/machine.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "pc/pc.h"

namespace pc {

namespace {
constexpr uint8_t VideoInterrupt = 0x10;
constexpr uint8_t SystemInterrupt = 0x15;
constexpr uint8_t KeyboardInterrupt = 0x16;
constexpr uint8_t TimeInterrupt = 0x1A;
constexpr uint8_t DosInterrupt = 0x21;
constexpr uint8_t MouseInterrupt = 0x33;

constexpr uint8_t KbRead = 0x00, KbPeek = 0x01, KbShiftFlags = 0x02;
constexpr uint8_t KbExtendedRead = 0x10, KbExtendedPeek = 0x11, KbExtendedShiftFlags = 0x12;
constexpr uint8_t SysWait = 0x86;
constexpr uint8_t RtcReadTicks = 0x00, RtcReadTime = 0x02;

constexpr uint8_t DosSelectDrive = 0x0E, DosFlushKeyboard = 0x0C, DosCurrentDrive = 0x19;
constexpr uint8_t DosSetVector = 0x25, DosGetDate = 0x2A, DosGetTime = 0x2C, DosVersion = 0x30, DosGetVector = 0x35;
constexpr uint8_t DosChangeDirectory = 0x3B, DosCreate = 0x3C, DosOpen = 0x3D, DosClose = 0x3E;
constexpr uint8_t DosRead = 0x3F, DosWrite = 0x40, DosDelete = 0x41, DosSeek = 0x42;
constexpr uint8_t DosGetDirectory = 0x47, DosRename = 0x56;
constexpr uint8_t DriveCNumber = 2;  // zero-based: A 0, B 1, C 2
constexpr uint8_t LastDrive = 3;

constexpr int64_t MicrosPerHundredth = 10'000;
constexpr int64_t TicksPerDay = 0x1800B0;  // the 18.2 Hz timer's day; the BIOS count wraps there

constexpr uint8_t Bcd(int value) { return static_cast<uint8_t>((value / 10) << 4 | (value % 10)); }

// A DOS name handed over as DS:DX (or ES:DI): an ASCIIZ string of at most 128 bytes.
std::string_view NameAt(const AddressMap& memory, uint16_t segment, uint16_t offset) {
  const uint8_t* text = memory.DataAt({segment, offset});
  if (!text) return {};
  const void* end = std::memchr(text, 0, 128);
  size_t length = end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - text) : 128;
  return {reinterpret_cast<const char*>(text), length};
}
}  // namespace

Machine::Machine(MachineConfig config)
    : Config(std::move(config)),
      Processor(Memory, Seen),
      Ports(Seen),
      Video(Config.Display),
      Graphics(Config.Display, Video, Seen),
      Clock(Config.Clock ? *Config.Clock : OwnClock),
      Mouse(Config.MousePresent ? (Config.Mouse ? Config.Mouse : &OwnMouse) : nullptr, Memory, Seen),
      Drive(Config.DriveFolder) {
  ConnectInterruptDevices();
}

namespace {
// The BIOS's handler for a hardware interrupt nobody hooked: end of interrupt, then IRET.
void EndUnhookedInterrupt() { PortOut(Pic8259::CommandPort, Pic8259::NonSpecificEoi); }
}  // namespace

void Machine::ConnectInterruptDevices() {
  Ports.Claim(Pic8259::CommandPort, Pic8259::MaskPort, Pic);
  Processor.ConnectController(&Pic);
  FarPointer endOfInterrupt = Memory.CodeAddress(&EndUnhookedInterrupt);
  for (uint8_t line = 0; line < Pic8259::LineCount; ++line)
    Processor.SetVector(static_cast<uint8_t>(Pic8259::FirstVector + line), endOfInterrupt);

  if (!Config.MpuPresent) return;
  bool wired = Config.MpuIrqConnected && Config.MpuIrq >= 0 && Config.MpuIrq < Pic8259::LineCount;
  IrqLine irq = wired ? IrqLine(Pic, static_cast<uint8_t>(Config.MpuIrq)) : IrqLine();
  InstrumentPort& instrument = Config.Instrument ? *Config.Instrument : OwnInstrument;
  Mpu = std::make_unique<Mpu401>(irq, instrument,
                                 Mpu401Options{.AnswersVersion = Config.MpuAnswersVersion,
                                               .WriteObserver = Config.MpuWrites,
                                               .Seen = &Seen});
  Ports.Claim(MpuBasePort, MpuBasePort + 1, *Mpu);
}

Machine::~Machine() {
  if (ActiveMachine == this) ActiveMachine = nullptr;
}

Machine& CurrentMachine() { return *ActiveMachine; }
bool HasCurrentMachine() { return ActiveMachine != nullptr; }

MachineScope::MachineScope(Machine& machine) : Previous(ActiveMachine) { ActiveMachine = &machine; }
MachineScope::~MachineScope() { ActiveMachine = Previous; }

int Machine::Run(void (*body)()) {
  MachineScope scope(*this);
  try {
    body();
    Halt(0);
  } catch (const ProgramExit& exit) {
    return exit.Code;
  }
}

void Machine::Halt(int code) {
  ExitCode = code;
  // A Halt inside an exit routine goes on with the routines still in the chain, as the
  // runtime's Halt does; only the rest of the halting routine is skipped.
  while (CodeRoutine routine = ExitProc) {
    ExitProc = nullptr;
    routine();
  }
  Drive.CloseAll();
  throw ProgramExit{ExitCode};
}

void Machine::PollEmptyKeyboard(bool blocking) {
  if (Video.TakeChange()) Seen.Note();
  if (!Seen.EmptyKeyboardPoll()) {
    if (Config.Host) Config.Host->BusyPoll();
  } else if (Config.Host) {
    Config.Host->IdlePoll();
    Seen.IdlePollDone();
  } else if (blocking) {
    throw InputExhausted{};
  }
  Processor.Poll();
}

void Machine::Intr(uint8_t number, Registers& regs) {
  Processor.Poll();
  switch (number) {
    case VideoInterrupt: Video.Service(regs); break;
    case SystemInterrupt: SystemService(regs); break;
    case KeyboardInterrupt: KeyboardService(regs); break;
    case TimeInterrupt: TimeService(regs); break;
    case DosInterrupt: DosService(regs); break;
    case MouseInterrupt: Mouse.Service(regs); break;
    default: break;
  }
}

void Machine::KeyboardService(Registers& regs) {
  switch (regs.AH()) {
    case KbRead:
    case KbExtendedRead: {
      while (Keyboard.Empty()) PollEmptyKeyboard(true);
      Seen.Note();  // the key taken
      Keystroke key = *Keyboard.Take();
      regs.AX = Registers::Word(key.ScanCode, key.Character);
      break;
    }
    case KbPeek:
    case KbExtendedPeek: {
      // A poll that finds a key adds nothing: what the program does with the key counts.
      if (Keyboard.Empty()) PollEmptyKeyboard(false);
      auto key = Keyboard.Peek();
      regs.SetFlag(ZeroFlag, !key);
      if (key) regs.AX = Registers::Word(key->ScanCode, key->Character);
      break;
    }
    case KbShiftFlags:
    case KbExtendedShiftFlags:
      regs.SetAL(0);
      break;
    default:
      break;
  }
}

void Machine::SystemService(Registers& regs) {
  if (regs.AH() == SysWait) {
    Clock.Pause((static_cast<int64_t>(regs.CX) << 16) | regs.DX);
    regs.SetFlag(CarryFlag, false);
  } else {
    regs.SetFlag(CarryFlag, true);
  }
}

void Machine::TimeService(Registers& regs) {
  Seen.NoteClockRead();
  int64_t now = Clock.Now() % MicrosPerDay;
  if (regs.AH() == RtcReadTicks) {
    auto ticks = static_cast<uint32_t>(now * TicksPerDay / MicrosPerDay);
    regs.CX = static_cast<uint16_t>(ticks >> 16);
    regs.DX = static_cast<uint16_t>(ticks);
    regs.SetAL(0);
  } else if (regs.AH() == RtcReadTime) {
    int seconds = static_cast<int>(now / 1'000'000);
    regs.CX = Registers::Word(Bcd(seconds / 3600), Bcd(seconds / 60 % 60));
    regs.DX = Registers::Word(Bcd(seconds % 60), 0);
    regs.SetFlag(CarryFlag, false);
  }
}

void Machine::DosService(Registers& regs) {
  switch (regs.AH()) {
    case DosFlushKeyboard:
      if (!Keyboard.Empty()) Seen.Note();
      Keyboard.Flush();
      break;
    case DosSelectDrive:
      regs.SetAL(LastDrive);
      break;
    case DosCurrentDrive:
      regs.SetAL(DriveCNumber);
      break;
    case DosSetVector:
      Processor.SetVector(regs.AL(), {regs.DS, regs.DX});
      break;
    case DosGetVector: {
      FarPointer vector = Processor.Vector(regs.AL());
      regs.ES = vector.Segment;
      regs.BX = vector.Offset;
      break;
    }
    case DosGetDate: {
      Seen.NoteClockRead();
      // Not a time read: virtual time stands, and the date belongs to the time of day now.
      int64_t day = Clock.FirstDay() + Clock.Now() / MicrosPerDay;
      CivilDate date = DateOfDay(day);
      regs.CX = static_cast<uint16_t>(date.Year);
      regs.DX = Registers::Word(static_cast<uint8_t>(date.Month), static_cast<uint8_t>(date.Day));
      regs.SetAL(static_cast<uint8_t>(DayOfWeek(day)));
      break;
    }
    case DosGetTime: {
      Seen.NoteClockRead();
      int64_t now = Clock.ReadDosTime() % MicrosPerDay;
      int64_t hundredths = now / MicrosPerHundredth;
      regs.CX = Registers::Word(static_cast<uint8_t>(hundredths / 360000),
                                static_cast<uint8_t>(hundredths / 6000 % 60));
      regs.DX = Registers::Word(static_cast<uint8_t>(hundredths / 100 % 60),
                                static_cast<uint8_t>(hundredths % 100));
      break;
    }
    case DosVersion:
      regs.AX = Registers::Word(0, 5);  // DOS 5.0
      break;
    default:
      DosFileService(regs);
      break;
  }
}

void Machine::DosFileService(Registers& regs) {
  Seen.Note();
  DosError error = DosError::None;
  switch (regs.AH()) {
    case DosChangeDirectory:
      error = Drive.ChangeDirectory(NameAt(Memory, regs.DS, regs.DX));
      break;
    case DosGetDirectory: {
      if (regs.DL() != 0 && regs.DL() != DriveCNumber + 1) {
        error = DosError::InvalidDrive;
        break;
      }
      uint8_t* buffer = Memory.DataAt({regs.DS, regs.SI});
      if (!buffer) {
        error = DosError::InvalidFunction;
        break;
      }
      std::string path = Drive.CurrentDirectory().substr(0, 63);
      std::memcpy(buffer, path.c_str(), path.size() + 1);
      break;
    }
    case DosCreate:
    case DosOpen: {
      uint16_t handle = 0;
      std::string_view name = NameAt(Memory, regs.DS, regs.DX);
      error = regs.AH() == DosCreate
                  ? Drive.Create(name, handle)
                  : Drive.Open(name, static_cast<DriveC::Access>(std::min<uint8_t>(regs.AL() & 3, 2)), handle);
      if (error == DosError::None) regs.AX = handle;
      break;
    }
    case DosClose:
      error = Drive.Close(regs.BX);
      break;
    case DosRead:
    case DosWrite: {
      uint8_t* buffer = Memory.DataAt({regs.DS, regs.DX});
      uint16_t done = 0;
      if (!buffer && regs.CX != 0) error = DosError::AccessDenied;
      else if (regs.AH() == DosRead) error = Drive.Read(regs.BX, buffer, regs.CX, done);
      else error = Drive.Write(regs.BX, buffer, regs.CX, done);
      if (error == DosError::None) regs.AX = done;
      break;
    }
    case DosDelete:
      error = Drive.Delete(NameAt(Memory, regs.DS, regs.DX));
      break;
    case DosSeek: {
      uint32_t position = 0;
      auto offset = static_cast<int32_t>((static_cast<uint32_t>(regs.CX) << 16) | regs.DX);
      error = Drive.Seek(regs.BX, regs.AL(), offset, position);
      if (error == DosError::None) {
        regs.DX = static_cast<uint16_t>(position >> 16);
        regs.AX = static_cast<uint16_t>(position);
      }
      break;
    }
    case DosRename:
      error = Drive.Rename(NameAt(Memory, regs.DS, regs.DX), NameAt(Memory, regs.ES, regs.DI));
      break;
    default:
      error = DosError::InvalidFunction;
      break;
  }
  regs.SetFlag(CarryFlag, error != DosError::None);
  if (error != DosError::None) regs.AX = static_cast<uint16_t>(error);
}

FarPointer GetVector(uint8_t number) {
  Registers regs;
  regs.AX = Registers::Word(DosGetVector, number);
  Intr(DosInterrupt, regs);
  return {regs.ES, regs.BX};
}

void SetVector(uint8_t number, FarPointer handler) {
  Registers regs;
  regs.AX = Registers::Word(DosSetVector, number);
  regs.DS = handler.Segment;
  regs.DX = handler.Offset;
  Intr(DosInterrupt, regs);
}

int ParamCount() { return static_cast<int>(ActiveMachine->Config.ProgramWords.size()); }

std::string ParamStr(int index) {
  if (index == 0) return Machine::ProgramPath;
  const auto& words = ActiveMachine->Config.ProgramWords;
  return index > 0 && index <= static_cast<int>(words.size()) ? words[index - 1] : std::string();
}

}  // namespace pc
