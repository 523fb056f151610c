// The page's calls for drive C:'s history and settings files (history.js, controls.js): the
// --history table and the chart's figures from the files as they stand, the check of a file the
// student hands to the page, and the practice words. They read the files, never the program's
// state, so they answer while the program waits and after it ended.
#include <emscripten.h>

#include <fstream>
#include <iterator>
#include <string>

#include "host/history/history_table.h"
#include "host/web/web_history.h"
#include "practice/practice_history.h"

namespace {

// Where the page mounts drive C: (page.js).
const std::string DriveFolder = "/clavimar/";

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string DriveFile(std::string_view name) { return Contents(DriveFolder + std::string(name)); }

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

// The file at `path` (the page's own folder, not drive C:) checked as drive C:'s `name`.
EMSCRIPTEN_KEEPALIVE const char* clavimar_file_trouble(const char* name, const char* path) {
  return Answer(host::DriveFileTrouble(name, Contents(path)));
}

EMSCRIPTEN_KEEPALIVE const char* clavimar_practice_words() { return Answer(host::PracticeWordsJson()); }

}  // extern "C"
