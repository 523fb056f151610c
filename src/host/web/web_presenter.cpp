#include "host/web/web_presenter.h"

#include <algorithm>
#include <cstring>

#include "pc/machine.h"

namespace host {

namespace {

constexpr std::chrono::microseconds FrameInterval{16'667};  // 60 frames a second at most
constexpr uint8_t Opaque = 0xFF;

std::vector<uint8_t> Rgba(const Picture& picture) {
  std::vector<uint8_t> pixels(static_cast<size_t>(picture.Width) * picture.Height * 4);
  for (size_t i = 0, j = 0; i < picture.Rgb.size(); i += 3, j += 4) {
    pixels[j] = picture.Rgb[i];
    pixels[j + 1] = picture.Rgb[i + 1];
    pixels[j + 2] = picture.Rgb[i + 2];
    pixels[j + 3] = Opaque;
  }
  return pixels;
}

// The smallest rectangle holding every pixel in which two pictures of one size differ.
PixelRect ChangedPart(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int height) {
  int top = -1, bottom = -1, left = width, right = -1;
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    const uint8_t *ra = a.data() + y * rowBytes, *rb = b.data() + y * rowBytes;
    if (std::memcmp(ra, rb, rowBytes) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    for (int x = 0; x < width; ++x)
      if (std::memcmp(ra + x * 4, rb + x * 4, 4) != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  }
  if (top < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

void WebPresenter::Resize(int width, int height) {
  CanvasWidth = std::max(width, 0);
  CanvasHeight = std::max(height, 0);
  Redraw = true;
}

std::optional<WebPresenter::Steady::time_point> WebPresenter::NextFrameWanted(Steady::time_point now) const {
  std::optional<Steady::time_point> until;
  auto soonest = [&](Steady::time_point deadline) { until = until ? std::min(*until, deadline) : deadline; };
  if (ScreenMayHaveChanged()) soonest(NextFrame);
  if (auto turn = NextBlinkTurn(Machine, now - Start)) soonest(std::max(NextFrame, Start + *turn));
  return until;
}

bool WebPresenter::ScreenMayHaveChanged() const { return Redraw || Machine.Seen.Total() != PresentedAt; }

bool WebPresenter::FrameWanted(Steady::time_point now) const {
  return ScreenMayHaveChanged() || !(BlinkPhasesAt(Machine, now - Start) == ShownPhases);
}

double WebPresenter::MickeysPerPixel() const {
  ScreenRect place = PlaceScreen(PictureWidth, PictureHeight, CanvasWidth, CanvasHeight);
  return place.Height > 0 ? static_cast<double>(PictureHeight) / place.Height : 1;
}

// A blink swaps pictures made once for what the screen holds and draws only the part that differs.
bool WebPresenter::Present(Steady::time_point now) {
  NextFrame = now + FrameInterval;
  BlinkPhases phases = BlinkPhasesAt(Machine, now - Start);
  PresentedAt = Machine.Seen.Total();
  ShownPhases = phases;
  if (Screen.Take(Machine)) {
    for (std::vector<uint8_t>& picture : Pictures) picture.clear();
    Changes = {};
    Frame.reset();
    Redraw = true;
  }
  std::vector<uint8_t>& picture = Pictures[phases.Index()];
  if (picture.empty()) {
    Picture made = FramePicture(Machine, phases.BlinkShown, phases.CursorShown);
    PictureWidth = made.Width;
    PictureHeight = made.Height;
    picture = Rgba(made);
  }
  std::optional<size_t> before = Frame;
  Frame = phases.Index();
  if (Redraw || !before) {
    DrawAll();
    return true;
  }
  if (*before == *Frame) return false;
  DrawChange(*before);
  return true;
}

void WebPresenter::DrawAll() {
  Redraw = false;
  if (CanvasWidth == 0 || CanvasHeight == 0) return;
  // Only the picture's place is drawn again: the bars around it stay black.
  if (size_t bytes = static_cast<size_t>(CanvasWidth) * CanvasHeight * 4; Canvas.size() != bytes || PlacedFor != Placed()) {
    Canvas.assign(bytes, 0);
    for (size_t i = 3; i < Canvas.size(); i += 4) Canvas[i] = Opaque;
    PlacedFor = Placed();
  }
  ScreenRect place = PlaceScreen(PictureWidth, PictureHeight, CanvasWidth, CanvasHeight);
  if (place.Width > 0) {
    if (Scaler.SourceWidth() != PictureWidth || Scaler.SourceHeight() != PictureHeight ||
        Scaler.TargetWidth() != place.Width || Scaler.TargetHeight() != place.Height)
      Scaler = PictureScaler(PictureWidth, PictureHeight, place.Width, place.Height);
    uint8_t* origin = Canvas.data() + (static_cast<size_t>(place.Y) * CanvasWidth + place.X) * 4;
    Scaler.Draw(Pictures[*Frame].data(), PictureWidth * 4, origin, CanvasWidth * 4,
                PixelRect{0, 0, place.Width, place.Height});
  }
  Shown(Canvas.data(), CanvasWidth, CanvasHeight, PixelRect{0, 0, CanvasWidth, CanvasHeight});
}

void WebPresenter::DrawChange(size_t before) {
  ScreenRect place = PlaceScreen(PictureWidth, PictureHeight, CanvasWidth, CanvasHeight);
  if (place.Width == 0 || Canvas.empty()) return DrawAll();
  std::optional<PixelRect>& changed = Changes[before * Pictures.size() + *Frame];
  if (!changed) changed = ChangedPart(Pictures[before], Pictures[*Frame], PictureWidth, PictureHeight);
  if (changed->Width == 0) return;
  PixelRect part = Scaler.Covering(*changed);
  uint8_t* origin = Canvas.data() + (static_cast<size_t>(place.Y) * CanvasWidth + place.X) * 4;
  Scaler.Draw(Pictures[*Frame].data(), PictureWidth * 4, origin, CanvasWidth * 4, part);
  Shown(Canvas.data(), CanvasWidth, CanvasHeight,
        PixelRect{place.X + part.X, place.Y + part.Y, part.Width, part.Height});
}

}  // namespace host
