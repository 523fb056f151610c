#include "host/picture/even_lines.h"

#include <algorithm>

#include "host/picture/picture_scaler.h"

namespace host {

namespace {

// A whole-number scale is taken over a larger in-between one unless it gives up more than this
// share of the room: at a whole scale every pixel of the picture is a square, the text too.
constexpr int WholeScaleLoss = 8;

}  // namespace

bool LinesEven(int source, int target, std::span<const int> rows) {
  if (rows.empty()) return target > 0;
  int count = WholeRowsOf(source, target, rows.front()).Count();
  return count > 0 && std::all_of(rows.begin(), rows.end(), [&](int row) {
           return WholeRowsOf(source, target, row).Count() == count;
         });
}

int EvenLinesHeight(int source, std::span<const int> rows, int most, int least) {
  if (source <= 0 || most <= 0) return 0;
  least = std::max(least, 1);
  if (int scale = most / source; scale >= 1 && scale * source * WholeScaleLoss >= most * (WholeScaleLoss - 1))
    return scale * source;
  for (int target = most; target >= least; --target)
    if (LinesEven(source, target, rows)) return target;
  return 0;
}

}  // namespace host
