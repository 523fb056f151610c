// The page's calls for drive C:'s history and settings files (history.js, controls.js), each
// giving its text for UTF8ToString: the
// --history table and the chart's figures from the files as they stand, the check of a file the
// student hands to the page, and the practice words. They read the files, never the program's
// state, so they answer while the program waits and after it ended.
#include <emscripten.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "host/history/history_table.h"
#include "host/web/web_history.h"
#include "host/web/web_page.h"
#include "practice/practice_history.h"
#include "practice/settings_file.h"

namespace {

// Where history.js puts a file handed to the page.
const std::string LoadedFile = "/tmp/clavimar-load";

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string DriveFile(std::string_view name) {
  return Contents(std::string(host::page::DriveFolder) + "/" + std::string(name));
}

// Each answer stays the page's to read until the next call.
const char* Answer(std::string text) {
  static std::string kept;
  kept = std::move(text);
  return kept.c_str();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* clavimar_history_table() {
  return Answer(host::HistoryTable(DriveFile(HistoryFileName), DriveFile(QuestionsFileName)));
}

EMSCRIPTEN_KEEPALIVE const char* clavimar_history_chart() {
  return Answer(host::HistoryChartJson(DriveFile(HistoryFileName), DriveFile(QuestionsFileName)));
}

// The file the page put at LoadedFile, checked as drive C:'s History.csv (0), Questions.csv (1)
// or Clavimar.ini (2).
EMSCRIPTEN_KEEPALIVE const char* clavimar_file_trouble(int which) {
  constexpr std::string_view Names[] = {HistoryFileName, QuestionsFileName, SettingsFileName};
  if (which < 0 || which >= static_cast<int>(std::size(Names))) return Answer("no such file of drive C:");
  return Answer(host::DriveFileTrouble(Names[which], Contents(LoadedFile)));
}

EMSCRIPTEN_KEEPALIVE const char* clavimar_practice_words() { return Answer(host::PracticeWordsJson()); }

}  // extern "C"
