#pragma once
// --history: the practice history as a table of text, from the files' text.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The range column's width: every one of the fifteen range names fits in two lines of it, and a
// practice's key ("in C# major + accidentals") in one.
constexpr size_t RangeColumnWidth = 26;

// A range name in lines of at most `width` characters, broken at its spaces only: a word longer
// than the width stands whole on a line of its own, so no name is ever cut inside a word.
std::vector<std::string> WrapWords(std::string_view text, size_t width);

// What --history prints: the last `sessions` practices as a table, the key with the range of
// those that had one, then the notes most often missed the first time (by the note as it
// sounded, under its latest name), with how often and their average seconds.
std::string HistoryTable(std::string_view historyCsv, std::string_view questionsCsv, size_t sessions = 15);

}  // namespace host
