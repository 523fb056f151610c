#pragma once
// The heights at which lines one PC row thick (the staff's) all show equally thick and fully
// bright, scaled with PictureScaler's whole rows.
#include <span>

namespace host {

// The picture's height in target rows, at most `most` and at least `least`, at which every one of
// `rows` (of a picture `source` rows high) shows as the same number of whole rows: a whole-number
// scale where one fits without losing more than an eighth of the room, else the largest such
// height. 0 where none does.
int EvenLinesHeight(int source, std::span<const int> rows, int most, int least);

// Whether every one of `rows` shows as the same number of whole rows, at least one, at `target`.
bool LinesEven(int source, int target, std::span<const int> rows);

}  // namespace host
