#include "host/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "pc/machine.h"
#include "practice/history_files.h"
#include "practice/home_directory.h"
#include "practice/practice_history.h"
#include "practice/settings_file.h"

namespace host {

std::filesystem::path DefaultDataFolder(const char* xdgConfigHome, const char* home) {
  if (xdgConfigHome && xdgConfigHome[0] == '/') return std::filesystem::path(xdgConfigHome) / "clavimar";
  if (home && home[0] != '\0') return std::filesystem::path(home) / ".config" / "clavimar";
  return {};
}

std::filesystem::path UserDataFolder() {
  const char* home = std::getenv("HOME");
  if (!home || !*home)
    if (const passwd* user = getpwuid(getuid())) home = user->pw_dir;
  return DefaultDataFolder(std::getenv("XDG_CONFIG_HOME"), home);
}

namespace {

// The host file the settings file's DOS name stands for, spelt as in the folder when it is there.
std::filesystem::path SettingsHostFile(const pc::DriveC& drive, const std::string& dosName) {
  std::filesystem::path path;
  pc::DosError error = drive.Resolve(dosName, false, path);
  if ((error == pc::DosError::None || error == pc::DosError::AccessDenied) && !path.empty()) return path;
  return drive.Root() / SettingsFileName;
}

}  // namespace

std::string LostFilesReport(const pc::DriveC& drive) {
  // The program keeps its files beside itself, at the root of drive C:.
  const std::string home = PathDirectoryPart(pc::Machine::ProgramPath);
  std::string report;
  const std::string settings = home + std::string(SettingsFileName);
  // Whichever step of the save failed, it is the settings file that was not written.
  if (const auto* failed = drive.FirstFailedChangeTo({settings, SettingsReplacementName(settings)}))
    report += "clavimar: the settings were not saved: " + SettingsHostFile(drive, settings).string() +
              ": " + failed->Reason + "\n";
  const std::string questions = home + std::string(QuestionsFileName), history = home + std::string(HistoryFileName);
  // Any failure cuts both files back, so the first file that failed is the one to name.
  if (const auto* failed = drive.FirstFailedChangeTo({questions, history}))
    report += "clavimar: this practice was not added to the history: " + failed->Path.string() + ": " +
              failed->Reason + "\n";
  return report;
}

std::string PracticeKeptReport(const pc::DriveC& drive, const std::string& driveCOption) {
  if (!PracticeHistory.Kept) return {};
  const std::string home = PathDirectoryPart(pc::Machine::ProgramPath);
  const std::string questions = home + std::string(QuestionsFileName), history = home + std::string(HistoryFileName);
  // LostFilesReport tells of a practice the files did not take.
  if (drive.FirstFailedChangeTo({questions, history})) return {};
  // The practice's own line is the file's last: it says whether the practice ended early.
  bool endedEarly = false;
  std::filesystem::path path;
  if (drive.Resolve(history, true, path) == pc::DosError::None) {
    std::ifstream file(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::vector<SessionRecord> sessions = ReadSessions(text);
    endedEarly = !sessions.empty() && sessions.back().Started == PracticeHistory.StartedText && sessions.back().EndedEarly;
  }
  std::string see = "clavimar --history";
  if (!driveCOption.empty()) see += " --drive-c=" + ShellWord(driveCOption);
  return std::string("clavimar: this practice is kept in the history") + (endedEarly ? ", as ended early" : "") +
         "; " + see + " shows it\n";
}

std::string ShellWord(const std::string& word) {
  constexpr std::string_view TakenAsItIs =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./:=@%+,-";
  if (!word.empty() && word.find_first_not_of(TakenAsItIs) == std::string::npos) return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace host
