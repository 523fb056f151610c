#include "host/picture/picture_scaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace host {

namespace {

constexpr int BytesPerPixel = 4;
constexpr uint32_t Whole = 256;  // a weight of one whole pixel

// The source row under the middle of target row i.
int NearestRow(int source, int target, int i) {
  return static_cast<int>((2LL * i + 1) * source / (2LL * target));
}

// The first target row whose middle lies at or past the start of source row j.
int FirstRowAt(int source, int target, int j) {
  // (2i + 1) * source >= 2 * j * target, for the smallest i.
  long long needed = 2LL * j * target - source;
  if (needed <= 0) return 0;
  return static_cast<int>((needed + 2LL * source - 1) / (2LL * source));
}

}  // namespace

RowSpan WholeRowsOf(int source, int target, int row) {
  if (source <= 0 || target <= 0 || row < 0 || row >= source) return {};
  return {std::min(FirstRowAt(source, target, row), target), std::min(FirstRowAt(source, target, row + 1), target)};
}

// Target pixel i covers the source interval [i * source, (i + 1) * source) and source pixel j the
// interval [j * target, (j + 1) * target), both in 1/target of a source pixel, so every overlap is
// a whole number. Each weight is the rounded end of its overlap less the rounded start, so the
// weights of a target pixel always sum to one whole pixel.
PictureScaler::Axis::Axis(int source, int target, bool whole) : Source(source), WholeRows(whole) {
  if (source <= 0 || target <= 0) return;
  Spans.resize(static_cast<size_t>(target));
  if (whole) {
    for (int i = 0; i < target; ++i) Spans[static_cast<size_t>(i)] = {NearestRow(source, target, i), 1, i};
    Weights.assign(static_cast<size_t>(target), static_cast<uint16_t>(Whole));
    return;
  }
  auto rounded = [source](long long position) {
    return static_cast<uint32_t>((position * Whole * 2 + source) / (2 * source));
  };
  for (int i = 0; i < target; ++i) {
    long long from = static_cast<long long>(i) * source, to = from + source;
    int first = static_cast<int>(from / target), last = static_cast<int>((to - 1) / target);
    Span& span = Spans[static_cast<size_t>(i)];
    span.Offset = static_cast<int>(Weights.size());
    for (int j = first; j <= last; ++j) {
      long long start = std::max(from, static_cast<long long>(j) * target) - from;
      long long end = std::min(to, static_cast<long long>(j + 1) * target) - from;
      auto weight = static_cast<uint16_t>(rounded(end) - rounded(start));
      // A pixel that rounds to nothing at either end adds nothing.
      if (weight == 0 && span.Count == 0) continue;
      if (span.Count == 0) span.First = j;
      Weights.push_back(weight);
      ++span.Count;
    }
    while (Weights.back() == 0) {
      Weights.pop_back();
      --span.Count;
    }
  }
}

void PictureScaler::Axis::Covering(int from, int to, int& first, int& end) const {
  first = Target();
  end = 0;
  for (int i = 0; i < Target(); ++i) {
    const Span& span = Spans[static_cast<size_t>(i)];
    if (span.First < to && span.First + span.Count > from) {
      first = std::min(first, i);
      end = i + 1;
    }
  }
  if (end <= first) first = end = 0;
}

PictureScaler::PictureScaler(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, bool wholeRows)
    : Across(sourceWidth, targetWidth), Down(sourceHeight, targetHeight, wholeRows) {}

PixelRect PictureScaler::Covering(PixelRect changed) const {
  int left = 0, right = 0, top = 0, bottom = 0;
  Across.Covering(changed.X, changed.X + changed.Width, left, right);
  Down.Covering(changed.Y, changed.Y + changed.Height, top, bottom);
  if (right <= left || bottom <= top) return {};
  return PixelRect{left, top, right - left, bottom - top};
}

void PictureScaler::Draw(const uint8_t* source, int sourcePitch, uint8_t* target, int targetPitch,
                         PixelRect part) const {
  int left = std::max(part.X, 0), right = std::min(part.X + part.Width, TargetWidth());
  int top = std::max(part.Y, 0), bottom = std::min(part.Y + part.Height, TargetHeight());
  if (right <= left || bottom <= top) return;
  // The source columns these target columns take from.
  int firstColumn = Across.Spans[static_cast<size_t>(left)].First;
  const Axis::Span& lastSpan = Across.Spans[static_cast<size_t>(right - 1)];
  int endColumn = lastSpan.First + lastSpan.Count;
  // One target row's source rows blended, in 256ths of a channel's value.
  std::vector<uint16_t> blended(static_cast<size_t>(endColumn - firstColumn) * BytesPerPixel);
  size_t rowBytes = static_cast<size_t>(right - left) * BytesPerPixel;
  auto targetRow = [&](int y) {
    return target + static_cast<std::ptrdiff_t>(y) * targetPitch + static_cast<std::ptrdiff_t>(left) * BytesPerPixel;
  };
  auto singleRow = [this](int y) {
    const Axis::Span& rows = Down.Spans[static_cast<size_t>(y)];
    return rows.Count == 1 ? rows.First : -1;
  };

  for (int y = top; y < bottom; ++y) {
    // Enlarged, most target rows repeat the one above: one source row, the same.
    if (y > top && singleRow(y) >= 0 && singleRow(y) == singleRow(y - 1)) {
      std::memcpy(targetRow(y), targetRow(y - 1), rowBytes);
      continue;
    }
    const Axis::Span& rows = Down.Spans[static_cast<size_t>(y)];
    if (rows.Count == 1) {
      // One source row, whole: its pixels are blended across alone, and a column that takes
      // one source pixel is that pixel.
      const uint8_t* row = source + static_cast<std::ptrdiff_t>(rows.First) * sourcePitch;
      uint8_t* out = targetRow(y);
      for (int x = left; x < right; ++x, out += BytesPerPixel) {
        const Axis::Span& columns = Across.Spans[static_cast<size_t>(x)];
        const uint8_t* in = row + static_cast<std::ptrdiff_t>(columns.First) * BytesPerPixel;
        if (columns.Count == 1) {
          std::memcpy(out, in, BytesPerPixel);
          continue;
        }
        for (int c = 0; c < BytesPerPixel; ++c) {
          uint32_t sum = 0;
          for (int k = 0; k < columns.Count; ++k)
            sum += in[k * BytesPerPixel + c] * uint32_t{Across.Weights[static_cast<size_t>(columns.Offset + k)]};
          out[c] = static_cast<uint8_t>((sum + Whole / 2) / Whole);
        }
      }
      continue;
    }
    std::fill(blended.begin(), blended.end(), uint16_t{0});
    for (int k = 0; k < rows.Count; ++k) {
      uint32_t weight = Down.Weights[static_cast<size_t>(rows.Offset + k)];
      const uint8_t* row = source + static_cast<std::ptrdiff_t>(rows.First + k) * sourcePitch +
                           static_cast<std::ptrdiff_t>(firstColumn) * BytesPerPixel;
      for (size_t b = 0; b < blended.size(); ++b) blended[b] = static_cast<uint16_t>(blended[b] + row[b] * weight);
    }
    uint8_t* out = targetRow(y);
    for (int x = left; x < right; ++x, out += BytesPerPixel) {
      const Axis::Span& columns = Across.Spans[static_cast<size_t>(x)];
      const uint16_t* in = &blended[static_cast<size_t>(columns.First - firstColumn) * BytesPerPixel];
      if (columns.Count == 1) {
        for (int c = 0; c < BytesPerPixel; ++c) out[c] = static_cast<uint8_t>((in[c] + Whole / 2) / Whole);
        continue;
      }
      for (int c = 0; c < BytesPerPixel; ++c) {
        uint32_t sum = 0;
        for (int k = 0; k < columns.Count; ++k)
          sum += in[k * BytesPerPixel + c] * uint32_t{Across.Weights[static_cast<size_t>(columns.Offset + k)]};
        out[c] = static_cast<uint8_t>((sum + Whole * Whole / 2) / (Whole * Whole));
      }
    }
  }
}

}  // namespace host
