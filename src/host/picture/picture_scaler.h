#pragma once
#include <cstdint>
#include <vector>

namespace host {

// A part of a picture, in its pixels.
struct PixelRect {
  int X = 0, Y = 0, Width = 0, Height = 0;
  bool operator==(const PixelRect&) const = default;
};

// The smallest picture a window shows: the 8x8 text of a 640 x 350 graphics screen stays at
// least one window pixel a dot. The window is never smaller, and the strip goes before the
// picture would shrink below it.
constexpr int SmallestPictureWidth = 640, SmallestPictureHeight = 480;

// Scales the PC's picture to the window's size so that it stays sharp at any size: each window
// pixel takes the colours of the PC's pixels it covers, in proportion to how much of it each
// covers. At a whole-number scale that is plain pixel repetition. At any other no pixel row or
// column is lost (enlarged, each makes at least half of some window pixel), an edge is blended
// over one window pixel at most, and lines of one width come out equally heavy wherever they lie.
// Pixels are four bytes, each byte a channel on its own, so any 32-bit pixel format scales alike.
//
// With `wholeRows` each target row is one source row, nearest its middle, never a blend of two:
// enlarged, every source row shows as the same whole number of rows or one more; made smaller,
// rows are left out. Lines across then stay fully bright at any height.
class PictureScaler {
 public:
  PictureScaler() = default;
  PictureScaler(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, bool wholeRows = false);

  bool WholeRows() const { return Down.WholeRows; }
  int SourceWidth() const { return Across.Source; }
  int SourceHeight() const { return Down.Source; }
  int TargetWidth() const { return Across.Target(); }
  int TargetHeight() const { return Down.Target(); }

  // Draws the target pixels inside `part` (target coordinates) from the source picture; pitches
  // are in bytes. What a part draws is what drawing the whole gives there.
  void Draw(const uint8_t* source, int sourcePitch, uint8_t* target, int targetPitch, PixelRect part) const;

  // The target pixels that take any colour from the source pixels in `changed`.
  PixelRect Covering(PixelRect changed) const;

 private:
  // How one direction maps: target pixel i takes Count source pixels from First, with Weights
  // (in 256ths, summing to 256) from Offset on.
  struct Axis {
    struct Span {
      int First = 0, Count = 0, Offset = 0;
    };
    // Enlarged, a target pixel takes one source pixel or two neighbours: the first's weight, the
    // second's the rest (Last is First where there is one).
    struct Pair {
      int First = 0, Last = 0;
      uint32_t Weight = 0;
    };
    int Source = 0;
    bool WholeRows = false;
    int MostCount = 0;  // the most source pixels any target pixel takes
    std::vector<Span> Spans;
    std::vector<uint16_t> Weights;
    std::vector<Pair> Pairs;  // one for each target pixel where MostCount is at most 2

    Axis() = default;
    Axis(int source, int target, bool whole = false);
    int Target() const { return static_cast<int>(Spans.size()); }
    // The target pixels [first, end) that take from source pixels [from, to).
    void Covering(int from, int to, int& first, int& end) const;
    void MakePairs();
  };

  // One source row scaled across the target columns [left, right), each channel in 256ths.
  void RowAcross(const uint8_t* row, int left, int right, uint16_t* out) const;

  Axis Across, Down;
};

// The target rows [first, end) that show source row `row` when `wholeRows` scales `source` rows
// into `target`: the row's middle sampling, as PictureScaler does it.
struct RowSpan {
  int First = 0, End = 0;
  int Count() const { return End - First; }
  bool operator==(const RowSpan&) const = default;
};
RowSpan WholeRowsOf(int source, int target, int row);

}  // namespace host
