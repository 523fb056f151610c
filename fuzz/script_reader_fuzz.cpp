// Any script: the run ends with one of the script host's exit codes, a line that cannot be read
// is named by its number within the script, and the same script run again is the same run.
// The program under it reads the keyboard, the mouse, the clock and the interface as the real
// one does, and shows what it read.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/script/script_host.h"
#include "pc/pc.h"
#include "fuzz_support.h"

namespace {

using fuzz::Require;

constexpr uint16_t MpuData = 0x330, MpuCommand = 0x331, MpuStatus = 0x331;
constexpr uint8_t UartMode = 0x3F, NoByteWaiting = 0x80, EscKey = 27;
// Enough polls for scripts of a few hundred lines; the rest is input left over.
constexpr int PollLimit = 3000;

void Show(int column, uint8_t value) {
  uint8_t* cells = pc::TextMemory(0xB800);
  cells[column % (80 * 25) * 2] = value;
  cells[column % (80 * 25) * 2 + 1] = 0x07;
}

void Reader() {
  pc::PortOut(MpuCommand, UartMode);
  int shown = 0;
  for (int poll = 0; poll < PollLimit; ++poll) {
    pc::Registers regs;
    regs.SetAH(0x01);
    pc::Intr(0x16, regs);
    if (!regs.Zero()) {
      regs.SetAH(0x00);
      pc::Intr(0x16, regs);
      if (regs.AL() == EscKey) return;
      Show(shown++, regs.AL());
    }
    while (!(pc::PortIn(MpuStatus) & NoByteWaiting)) Show(shown++, pc::PortIn(MpuData));
    pc::Registers mouse;
    mouse.AX = 0x0B;  // motion counters
    pc::Intr(0x33, mouse);
    if (mouse.DX != 0) Show(shown++, static_cast<uint8_t>(mouse.DX));
    mouse.AX = 0x03;  // buttons
    pc::Intr(0x33, mouse);
    if (mouse.BX != 0) Show(shown++, static_cast<uint8_t>(mouse.BX));
    if (poll % 64 == 0) {
      pc::Registers time;
      time.SetAH(0x2C);
      pc::Intr(0x21, time);
      time.SetAH(0x2A);
      pc::Intr(0x21, time);
    }
  }
}

int LineCount(std::string_view script) {
  int lines = 0;
  for (size_t at = 0; at < script.size(); ++lines) {
    size_t end = script.find('\n', at);
    at = end == std::string_view::npos ? script.size() : end + 1;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view script(reinterpret_cast<const char*>(data), size);
  // Dumps write files wherever the script says; the fuzzer's scripts write none.
  if (script.find("dump-") != std::string_view::npos) return -1;
  host::HostOptions options;
  options.Mpu = host::MpuKind::Normal;
  host::ScriptRun run = host::RunScript(script, &Reader, options);
  Require(run.ExitCode == 0 || run.ExitCode == host::ExitBadScript || run.ExitCode == host::ExitScriptRanOut ||
          run.ExitCode == host::ExitExpectFailed);
  if (run.ExitCode == host::ExitBadScript) {
    constexpr std::string_view Prefix = "script line ";
    Require(run.Errors.rfind(Prefix, 0) == 0);
    int number = std::atoi(run.Errors.c_str() + Prefix.size());
    Require(number >= 1 && number <= LineCount(script));
  }
  host::ScriptRun again = host::RunScript(script, &Reader, options);
  Require(again.ExitCode == run.ExitCode && again.Errors == run.Errors);
  return 0;
}
