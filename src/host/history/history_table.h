#pragma once
// --history: the practice history as a table of text, from the files' text.
#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// What --history prints: the last `sessions` practices as a table, then the notes most often
// missed the first time, with how often and their average seconds.
std::string HistoryTable(std::string_view historyCsv, std::string_view questionsCsv, size_t sessions = 15);

}  // namespace host
