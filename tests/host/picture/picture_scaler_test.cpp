#include "host/picture/picture_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using host::PictureScaler;
using host::PixelRect;

constexpr int Bytes = 4;

struct Image {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;

  Image(int width, int height) : Width(width), Height(height), Pixels(static_cast<size_t>(width * height * Bytes)) {}
  int Pitch() const { return Width * Bytes; }
  uint8_t* At(int x, int y) { return &Pixels[static_cast<size_t>((y * Width + x) * Bytes)]; }
  const uint8_t* At(int x, int y) const { return &Pixels[static_cast<size_t>((y * Width + x) * Bytes)]; }
};

Image Noise(int width, int height, unsigned seed) {
  Image image(width, height);
  std::mt19937 random(seed);
  for (uint8_t& byte : image.Pixels) byte = static_cast<uint8_t>(random());
  return image;
}

// The source scaled to width x height, drawn on `canvas` (black when none) within `part` only.
Image Scaled(const Image& source, int width, int height, PixelRect part = {0, 0, 1 << 20, 1 << 20},
             const Image* canvas = nullptr, bool wholeRows = false) {
  Image target = canvas ? *canvas : Image(width, height);
  PictureScaler scaler(source.Width, source.Height, width, height, wholeRows);
  scaler.Draw(source.Pixels.data(), source.Pitch(), target.Pixels.data(), target.Pitch(), part);
  return target;
}

bool SamePixel(const Image& a, const Image& b, int x, int y) { return std::equal(a.At(x, y), a.At(x, y) + Bytes, b.At(x, y)); }

struct SizeCase {
  const char* Name;
  int SourceWidth, SourceHeight, TargetWidth, TargetHeight;
  bool WholeRows = false;
};

const SizeCase Sizes[] = {
    {"EgaGraphicsToTheFirstWindowOn1280x1024", 640, 350, 1160, 870},
    {"TextToTheFirstWindowOn1920x1080", 720, 400, 1224, 918},
    {"VgaGraphicsAlmostTwice", 640, 480, 1279, 959},
    {"JustLarger", 640, 350, 641, 351},
    {"ShrunkByAThird", 720, 400, 480, 267},
    {"ShrunkToOnePixel", 640, 480, 1, 1},
    {"ShrunkToALine", 640, 480, 640, 1},
    {"WholeRowsOnAPhone", 640, 480, 1168, 876, true},
    {"WholeRowsShrunk", 640, 480, 532, 399, true},
};

class ScalerSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(ScalerSizes, GivenAnyPartWhenDrawnAloneThenItIsWhatTheWholeDrawsThere) {
  const SizeCase& c = GetParam();
  Image source = Noise(c.SourceWidth, c.SourceHeight, 7);
  Image whole = Scaled(source, c.TargetWidth, c.TargetHeight, {0, 0, 1 << 20, 1 << 20}, nullptr, c.WholeRows);
  Image canvas = Noise(c.TargetWidth, c.TargetHeight, 9);
  std::mt19937 random(11);
  for (int n = 0; n < 20; ++n) {
    int x = static_cast<int>(random() % static_cast<unsigned>(c.TargetWidth));
    int y = static_cast<int>(random() % static_cast<unsigned>(c.TargetHeight));
    PixelRect part{x, y, 1 + static_cast<int>(random() % 50), 1 + static_cast<int>(random() % 50)};
    Image alone = Scaled(source, c.TargetWidth, c.TargetHeight, part, &canvas, c.WholeRows);
    for (int j = 0; j < c.TargetHeight; ++j)
      for (int i = 0; i < c.TargetWidth; ++i) {
        bool inside = i >= part.X && i < part.X + part.Width && j >= part.Y && j < part.Y + part.Height;
        ASSERT_TRUE(SamePixel(alone, inside ? whole : canvas, i, j)) << i << "," << j << (inside ? " inside" : " outside");
      }
  }
}

TEST_P(ScalerSizes, GivenAChangedPixelThenEveryTargetPixelItAltersIsInItsCovering) {
  const SizeCase& c = GetParam();
  Image source = Noise(c.SourceWidth, c.SourceHeight, 3);
  Image before = Scaled(source, c.TargetWidth, c.TargetHeight, {0, 0, 1 << 20, 1 << 20}, nullptr, c.WholeRows);
  PictureScaler scaler(c.SourceWidth, c.SourceHeight, c.TargetWidth, c.TargetHeight, c.WholeRows);
  std::mt19937 random(5);
  for (int n = 0; n < 10; ++n) {
    PixelRect changed{static_cast<int>(random() % static_cast<unsigned>(c.SourceWidth)),
                      static_cast<int>(random() % static_cast<unsigned>(c.SourceHeight)), 1, 1};
    Image altered = source;
    std::fill_n(altered.At(changed.X, changed.Y), Bytes, static_cast<uint8_t>(~*source.At(changed.X, changed.Y)));
    Image after = Scaled(altered, c.TargetWidth, c.TargetHeight, {0, 0, 1 << 20, 1 << 20}, nullptr, c.WholeRows);
    PixelRect covering = scaler.Covering(changed);
    for (int j = 0; j < c.TargetHeight; ++j)
      for (int i = 0; i < c.TargetWidth; ++i) {
        bool inside = i >= covering.X && i < covering.X + covering.Width && j >= covering.Y &&
                      j < covering.Y + covering.Height;
        if (!inside) {
          ASSERT_TRUE(SamePixel(after, before, i, j)) << i << "," << j;
        }
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, ScalerSizes, testing::ValuesIn(Sizes),
                         [](const testing::TestParamInfo<SizeCase>& info) { return info.param.Name; });

// The scaler's rule, one target pixel at a time: along each direction, the share of each source
// pixel it covers, in 256ths rounded at both ends of the overlap (or one whole source row, the
// nearest its middle); then the sum of every source value times both its shares, rounded once.
std::vector<std::vector<std::pair<int, int>>> Shares(int source, int target, bool wholeRows) {
  std::vector<std::vector<std::pair<int, int>>> shares(static_cast<size_t>(target));
  auto rounded = [source](long long position) { return static_cast<int>((position * 512 + source) / (2 * source)); };
  for (int i = 0; i < target; ++i) {
    if (wholeRows) {
      shares[static_cast<size_t>(i)] = {{static_cast<int>((2LL * i + 1) * source / (2LL * target)), 256}};
      continue;
    }
    long long from = static_cast<long long>(i) * source, to = from + source;
    for (int j = 0; j < source; ++j) {
      long long start = std::max(from, static_cast<long long>(j) * target), end = std::min(to, (j + 1LL) * target);
      if (end <= start) continue;
      int share = rounded(end - from) - rounded(start - from);
      if (share > 0) shares[static_cast<size_t>(i)].push_back({j, share});
    }
  }
  return shares;
}

Image Reference(const Image& source, int width, int height, bool wholeRows) {
  Image target(width, height);
  auto across = Shares(source.Width, width, false), down = Shares(source.Height, height, wholeRows);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < Bytes; ++c) {
        long long sum = 0;
        for (auto [row, rowShare] : down[static_cast<size_t>(y)])
          for (auto [column, columnShare] : across[static_cast<size_t>(x)])
            sum += source.At(column, row)[c] * static_cast<long long>(rowShare) * columnShare;
        target.At(x, y)[c] = static_cast<uint8_t>((sum + 32768) / 65536);
      }
  return target;
}

// Scales where a window pixel takes one or two PC pixels, or more, along either direction.
const SizeCase InBetweenSizes[] = {
    {"OddSizesEnlarged", 37, 23, 101, 77},
    {"WholeAcrossInBetweenDown", 80, 35, 320, 193},
    {"InBetweenAcrossWholeDown", 64, 35, 161, 70},
    {"EnlargedAcrossShrunkDown", 60, 90, 131, 41},
    {"ShrunkAcrossEnlargedDown", 90, 30, 41, 97},
    {"ShrunkBothOdd", 97, 61, 30, 19},
    {"OnePixelEnlarged", 1, 1, 7, 5},
    {"WholeRowsEnlargedOdd", 61, 47, 133, 101, true},
    {"WholeRowsShrunkAcrossToo", 61, 47, 40, 29, true},
};

class ScalerReference : public testing::TestWithParam<SizeCase> {};

TEST_P(ScalerReference, GivenTheWholeOrAnyPartThenEachPixelIsTheRulesOwnAndNoneOutsideIsTouched) {
  const SizeCase& c = GetParam();
  Image source = Noise(c.SourceWidth, c.SourceHeight, 13);
  Image reference = Reference(source, c.TargetWidth, c.TargetHeight, c.WholeRows);
  Image canvas = Noise(c.TargetWidth, c.TargetHeight, 17);
  int w = c.TargetWidth, h = c.TargetHeight;
  const PixelRect parts[] = {
      {0, 0, w, h},                  // the whole
      {w / 3, h / 3, w / 3 + 1, h / 3 + 1},  // from the middle, on any row's blend
      {w - 1, 0, 1, h},              // the last column
      {0, h - 1, w, 1},              // the last row
      {w / 2, h / 2, 1, 1},          // one pixel
      {w - 3, h - 3, 10, 10},        // reaching past the corner
      {-5, -5, 8, 8},                // from before the origin
  };
  for (const PixelRect& part : parts) {
    SCOPED_TRACE(std::to_string(part.X) + "," + std::to_string(part.Y) + " " + std::to_string(part.Width) + "x" +
                 std::to_string(part.Height));
    Image drawn = Scaled(source, w, h, part, &canvas, c.WholeRows);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        bool inside = x >= part.X && x < part.X + part.Width && y >= part.Y && y < part.Y + part.Height;
        ASSERT_TRUE(SamePixel(drawn, inside ? reference : canvas, x, y)) << x << "," << y << (inside ? " inside" : " outside");
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, ScalerReference, testing::ValuesIn(InBetweenSizes),
                         [](const testing::TestParamInfo<SizeCase>& info) { return info.param.Name; });

TEST(PictureScaler, GivenAWholeNumberScaleThenEachPixelIsRepeated) {
  Image source = Noise(64, 35, 1);
  for (int scale : {1, 2, 3}) {
    Image target = Scaled(source, 64 * scale, 35 * 2 * scale);
    for (int y = 0; y < target.Height; ++y)
      for (int x = 0; x < target.Width; ++x)
        ASSERT_TRUE(std::equal(target.At(x, y), target.At(x, y) + Bytes, source.At(x / scale, y / (2 * scale))))
            << "scale " << scale << " at " << x << "," << y;
  }
}

// One white row on black at each height in turn, scaled down a column: how heavy the row comes
// out (the sum of its target pixels, in pixels of full white) and its strongest target pixel.
struct Line {
  double Weight;
  int Strongest;
};

std::vector<Line> LinesScaled(int sourceHeight, int targetHeight) {
  std::vector<Line> lines;
  for (int row = 0; row < sourceHeight; ++row) {
    Image source(1, sourceHeight);
    std::fill_n(source.At(0, row), Bytes, uint8_t{255});
    Image target = Scaled(source, 1, targetHeight);
    Line line{0, 0};
    for (int y = 0; y < targetHeight; ++y) {
      line.Weight += *target.At(0, y) / 255.0;
      line.Strongest = std::max<int>(line.Strongest, *target.At(0, y));
    }
    lines.push_back(line);
  }
  return lines;
}

TEST(PictureScaler, GivenOnePixelLinesAtAnInBetweenScaleThenEachIsEquallyHeavyAndNoneIsLost) {
  for (auto [source, target] : {std::pair{350, 870}, {400, 918}, {480, 641}, {350, 351}}) {
    double scale = static_cast<double>(target) / source;
    std::vector<Line> lines = LinesScaled(source, target);
    for (size_t row = 0; row < lines.size(); ++row) {
      SCOPED_TRACE(std::to_string(source) + " to " + std::to_string(target) + ", row " + std::to_string(row));
      EXPECT_NEAR(lines[row].Weight, scale, 0.03);
      EXPECT_GE(lines[row].Strongest, 128);
    }
  }
}

// Each source row a grey of its own, down one column: which source row each target row shows.
std::vector<int> RowsShown(int sourceHeight, int targetHeight) {
  Image source(1, sourceHeight);
  for (int row = 0; row < sourceHeight; ++row) std::fill_n(source.At(0, row), Bytes, static_cast<uint8_t>(row));
  Image target = Scaled(source, 1, targetHeight, {0, 0, 1, targetHeight}, nullptr, true);
  std::vector<int> shown;
  for (int y = 0; y < targetHeight; ++y) shown.push_back(*target.At(0, y));
  return shown;
}

TEST(PictureScaler, GivenWholeRowsEnlargedThenEveryRowShowsUnblendedAsTheSameRowsOrOneMoreInOrder) {
  for (auto [source, target] : {std::pair{200, 437}, {240, 241}, {250, 499}}) {
    SCOPED_TRACE(std::to_string(source) + " to " + std::to_string(target));
    std::vector<int> shown = RowsShown(source, target);
    std::vector<int> counts(static_cast<size_t>(source));
    for (size_t y = 0; y < shown.size(); ++y) {
      ASSERT_TRUE(y == 0 || shown[y] == shown[y - 1] || shown[y] == shown[y - 1] + 1) << "target row " << y;
      ++counts[static_cast<size_t>(shown[y])];
    }
    int fewest = target / source;
    for (int row = 0; row < source; ++row) {
      EXPECT_TRUE(counts[static_cast<size_t>(row)] == fewest || counts[static_cast<size_t>(row)] == fewest + 1) << "row " << row;
      host::RowSpan span = host::WholeRowsOf(source, target, row);
      EXPECT_EQ(span.Count(), counts[static_cast<size_t>(row)]) << "row " << row;
      EXPECT_EQ(shown[static_cast<size_t>(span.First)], row);
    }
  }
}

TEST(PictureScaler, GivenWholeRowsMadeSmallerThenRowsAreLeftOutAndNoneBlended) {
  std::vector<int> shown = RowsShown(240, 180);
  for (size_t y = 1; y < shown.size(); ++y) ASSERT_GT(shown[y], shown[y - 1]);
  int leftOut = 0;
  for (int row = 0; row < 240; ++row) leftOut += host::WholeRowsOf(240, 180, row).Count() == 0;
  EXPECT_EQ(leftOut, 60);
}

TEST(PictureScaler, GivenNoPixelsThenNothingIsDrawn) {
  Image source = Noise(8, 8, 2);
  PictureScaler empty(8, 8, 0, 0);
  empty.Draw(source.Pixels.data(), source.Pitch(), nullptr, 0, {0, 0, 10, 10});
  EXPECT_EQ(empty.Covering({0, 0, 8, 8}), PixelRect{});
}

}  // namespace
