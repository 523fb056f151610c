#pragma once
// What the page's controls and its history panel ask of the program's own readers: the chart's
// figures as JSON for the page's canvas, whether a file handed to the page is a whole History.csv,
// Questions.csv or Clavimar.ini, and the program words that are no graphics words.
#include <string>
#include <string_view>

namespace host {

// HistoryChartFigures as one JSON object: the practices with their places on the axis, the time
// axis's span and marks, the seconds scale's top, the legend's ranges with their keys, the notes
// asked with their staff step, sign and colour, and the missed colours' scale from none to always.
std::string HistoryChartJson(std::string_view historyCsv, std::string_view questionsCsv);

// Empty when `text` is a whole file of that name as the program writes it and reads it back;
// else one line saying what is wrong and where. A name that is none of the three is refused too.
std::string DriveFileTrouble(std::string_view name, std::string_view text);

// The program words the page offers as practice words, as a JSON array of { word, does }, with
// the values to choose from (values) for a word that takes one of a few (KEY=NAME).
std::string PracticeWordsJson();

}  // namespace host
