#pragma once
// One random whole session of the program under the script host: its options and program
// words, its script, and the files drive C: starts with. The same seed and run number give
// the same session with every standard library.
#include <cstdint>
#include <optional>
#include <random>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace soak {

// Names inside a run's own folder, which is the program's working folder.
inline constexpr const char* ScriptName = "session.script";
inline constexpr const char* DriveFolderName = "drive_c";
inline constexpr const char* MidiLogName = "midi.log";

// Only the engine's raw output: the standard's distributions differ between libraries.
class Dice {
 public:
  Dice(uint32_t seed, uint32_t run);
  uint32_t Below(uint32_t n);  // 0 to n - 1; n at least 1
  int Between(int low, int high);  // both ends included
  bool Chance(uint32_t percent);
  template <typename T, size_t N>
  const T& Pick(const std::array<T, N>& choices) {
    return choices[Below(static_cast<uint32_t>(N))];
  }

 private:
  std::mt19937 Engine;
};

struct DriveFile {
  std::string Name;
  std::string Bytes;
};

// One start of the program in the run's folder.
struct RunStep {
  std::vector<std::string> Args = {};  // every word after the program's name
  std::string ScriptName = {};         // where Script goes; none for a step without a script
  std::string Script = {};
  std::optional<int> Expected = {};    // the one exit code it may end with: 2 for a refused option
  std::string Refusal = {};            // the line a refusal writes, when the plan knows it
};

// A run: one session, sometimes followed by another on the same drive C:.
struct RunPlan {
  std::vector<RunStep> Steps;
  std::vector<DriveFile> Drive;   // under DriveFolderName, when DriveGiven
  bool DriveGiven = true;
};

RunPlan MakeRunPlan(uint32_t seed, uint32_t run);

}  // namespace soak
