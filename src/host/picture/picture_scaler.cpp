#include "host/picture/picture_scaler.h"

#include <algorithm>
#include <array>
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
    MakePairs();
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
  MakePairs();
}

void PictureScaler::Axis::MakePairs() {
  for (const Span& span : Spans) MostCount = std::max(MostCount, span.Count);
  if (MostCount > 2) return;
  Pairs.reserve(Spans.size());
  for (const Span& span : Spans)
    Pairs.push_back({span.First, span.First + span.Count - 1, Weights[static_cast<size_t>(span.Offset)]});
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

void PictureScaler::RowAcross(const uint8_t* row, int left, int right, uint16_t* out) const {
  if (Across.MostCount <= 2) {
    for (int x = left; x < right; ++x, out += BytesPerPixel) {
      const Axis::Pair& pair = Across.Pairs[static_cast<size_t>(x)];
      // Read whole before any channel is written, so that the channels go as one.
      std::array<uint8_t, BytesPerPixel> first, last;
      std::memcpy(first.data(), row + static_cast<std::ptrdiff_t>(pair.First) * BytesPerPixel, BytesPerPixel);
      std::memcpy(last.data(), row + static_cast<std::ptrdiff_t>(pair.Last) * BytesPerPixel, BytesPerPixel);
      uint32_t weight = pair.Weight, rest = Whole - pair.Weight;
      std::array<uint16_t, BytesPerPixel> sums;
      for (int c = 0; c < BytesPerPixel; ++c) sums[c] = static_cast<uint16_t>(first[c] * weight + last[c] * rest);
      std::memcpy(out, sums.data(), sizeof sums);
    }
    return;
  }
  for (int x = left; x < right; ++x, out += BytesPerPixel) {
    const Axis::Span& columns = Across.Spans[static_cast<size_t>(x)];
    const uint8_t* in = row + static_cast<std::ptrdiff_t>(columns.First) * BytesPerPixel;
    const uint16_t* weights = &Across.Weights[static_cast<size_t>(columns.Offset)];
    for (int c = 0; c < BytesPerPixel; ++c) {
      uint32_t sum = 0;
      for (int k = 0; k < columns.Count; ++k) sum += in[k * BytesPerPixel + c] * uint32_t{weights[k]};
      out[c] = static_cast<uint16_t>(sum);
    }
  }
}

// Each source row is scaled across once, into 256ths of a channel's value, and kept while the
// target rows it feeds are drawn; each target row then blends the rows it takes. No sum is
// rounded before the last, so the order of the two passes changes no pixel.
void PictureScaler::Draw(const uint8_t* source, int sourcePitch, uint8_t* target, int targetPitch,
                         PixelRect part) const {
  int left = std::max(part.X, 0), right = std::min(part.X + part.Width, TargetWidth());
  int top = std::max(part.Y, 0), bottom = std::min(part.Y + part.Height, TargetHeight());
  if (right <= left || bottom <= top) return;
  const size_t values = static_cast<size_t>(right - left) * BytesPerPixel;
  auto targetRow = [&](int y) {
    return target + static_cast<std::ptrdiff_t>(y) * targetPitch + static_cast<std::ptrdiff_t>(left) * BytesPerPixel;
  };
  auto sourceRow = [&](int row) { return source + static_cast<std::ptrdiff_t>(row) * sourcePitch; };

  // The rows scaled across, by source row modulo the slots: the rows a target row takes are
  // neighbours, and no target row's first comes before the first of the row above.
  const auto slots = static_cast<size_t>(Down.MostCount);
  std::vector<uint16_t> across(slots * values);
  std::vector<int> held(slots, -1);
  auto acrossRow = [&](int row) {
    size_t slot = static_cast<size_t>(row) % slots;
    uint16_t* scaled = &across[slot * values];
    if (held[slot] != row) {
      RowAcross(sourceRow(row), left, right, scaled);
      held[slot] = row;
    }
    return static_cast<const uint16_t*>(scaled);
  };
  std::vector<uint32_t> sums(Down.MostCount > 2 ? values : 0);

  for (int y = top; y < bottom; ++y) {
    const Axis::Span& rows = Down.Spans[static_cast<size_t>(y)];
    uint8_t* out = targetRow(y);
    if (rows.Count == 1) {
      // Enlarged, most target rows repeat the one above: one source row, the same.
      if (y > top) {
        const Axis::Span& above = Down.Spans[static_cast<size_t>(y - 1)];
        if (above.Count == 1 && above.First == rows.First) {
          std::memcpy(out, targetRow(y - 1), values);
          continue;
        }
      }
      const uint8_t* row = sourceRow(rows.First);
      // At a whole-number scale across, each target pixel is one source pixel.
      if (Across.MostCount == 1) {
        for (int x = left; x < right; ++x, out += BytesPerPixel)
          std::memcpy(out, row + static_cast<std::ptrdiff_t>(Across.Pairs[static_cast<size_t>(x)].First) * BytesPerPixel,
                      BytesPerPixel);
        continue;
      }
      // Where no target row blends source rows, a row scaled across serves no other: it is made
      // straight into the target, a target pixel that takes one source pixel being that pixel.
      if (Down.MostCount == 1 && Across.MostCount == 2) {
        for (int x = left; x < right; ++x, out += BytesPerPixel) {
          const Axis::Pair& pair = Across.Pairs[static_cast<size_t>(x)];
          const uint8_t* first = row + static_cast<std::ptrdiff_t>(pair.First) * BytesPerPixel;
          if (pair.Weight == Whole) {
            std::memcpy(out, first, BytesPerPixel);
            continue;
          }
          std::array<uint8_t, BytesPerPixel> one, two, blend;
          std::memcpy(one.data(), first, BytesPerPixel);
          std::memcpy(two.data(), row + static_cast<std::ptrdiff_t>(pair.Last) * BytesPerPixel, BytesPerPixel);
          uint32_t weight = pair.Weight, rest = Whole - pair.Weight;
          for (int c = 0; c < BytesPerPixel; ++c)
            blend[c] = static_cast<uint8_t>((one[c] * weight + two[c] * rest + Whole / 2) / Whole);
          std::memcpy(out, blend.data(), BytesPerPixel);
        }
        continue;
      }
      const uint16_t* in = acrossRow(rows.First);
      for (size_t v = 0; v < values; ++v) out[v] = static_cast<uint8_t>((in[v] + Whole / 2) / Whole);
      continue;
    }
    const uint16_t* weights = &Down.Weights[static_cast<size_t>(rows.Offset)];
    if (rows.Count == 2) {
      const uint16_t* upper = acrossRow(rows.First);
      const uint16_t* lower = acrossRow(rows.First + 1);
      // Sixteen bits times sixteen, which the processor widens to 32 in one go.
      uint16_t weight = weights[0], rest = weights[1];
      for (size_t v = 0; v < values; ++v)
        out[v] = static_cast<uint8_t>((uint32_t{upper[v]} * weight + uint32_t{lower[v]} * rest + Whole * Whole / 2) /
                                      (Whole * Whole));
      continue;
    }
    std::fill(sums.begin(), sums.end(), 0u);
    for (int k = 0; k < rows.Count; ++k) {
      const uint16_t* in = acrossRow(rows.First + k);
      uint16_t weight = weights[k];
      for (size_t v = 0; v < values; ++v) sums[v] += uint32_t{in[v]} * weight;
    }
    for (size_t v = 0; v < values; ++v) out[v] = static_cast<uint8_t>((sums[v] + Whole * Whole / 2) / (Whole * Whole));
  }
}

}  // namespace host
