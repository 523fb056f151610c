#include "host/web/web_presenter.h"

#include <algorithm>

#include "host/web/web_strip.h"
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

}  // namespace

void WebPresenter::Resize(int width, int height) {
  CanvasWidth = std::max(width, 0);
  CanvasHeight = std::max(height, 0);
  if (Strip) Strip->Resize(CanvasWidth, CanvasHeight);
  Redraw = true;
}

std::optional<WebPresenter::Steady::time_point> WebPresenter::NextFrameWanted(Steady::time_point now) const {
  std::optional<Steady::time_point> until;
  auto soonest = [&](Steady::time_point deadline) { until = until ? std::min(*until, deadline) : deadline; };
  if (ScreenMayHaveChanged(now)) soonest(NextFrame);
  if (auto verdictEnds = Strip ? Strip->ChangeAt() : std::nullopt) soonest(std::max(NextFrame, *verdictEnds));
  if (auto turn = NextBlinkTurn(Machine, now - Start)) soonest(std::max(NextFrame, Start + *turn));
  return until;
}

bool WebPresenter::ScreenMayHaveChanged(Steady::time_point now) const {
  return Redraw || Machine.Seen.Total() != PresentedAt || (Strip && Strip->Due(now));
}

ScreenRect WebPresenter::Placed() const {
  if (Strip) {
    ScreenRect laid = Strip->Layout().Picture;
    if (laid.Width > 0 && laid.X + laid.Width <= CanvasWidth && laid.Y + laid.Height <= CanvasHeight) return laid;
  }
  return PlaceScreen(PictureWidth, PictureHeight, CanvasWidth, CanvasHeight);
}

bool WebPresenter::FrameWanted(Steady::time_point now) const {
  return ScreenMayHaveChanged(now) || !(BlinkPhasesAt(Machine, now - Start) == ShownPhases);
}

double WebPresenter::MickeysPerPixel() const {
  ScreenRect place = Placed();
  return place.Height > 0 ? static_cast<double>(PictureHeight) / place.Height : 1;
}

std::optional<TapPoint> WebPresenter::OnPicture(int x, int y) const {
  ScreenRect place = Placed();
  if (x < place.X || y < place.Y || x >= place.X + place.Width || y >= place.Y + place.Height) return std::nullopt;
  // The middle of the canvas pixel, so that a pixel on a cell's edge counts in the cell it shows.
  constexpr double Middle = 0.5;
  return TapPoint{(x - place.X + Middle) / place.Width, (y - place.Y + Middle) / place.Height};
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
    DrawAll(now);
    return true;
  }
  bool stripDue = Strip && Strip->Due(now);
  if (*before != *Frame) DrawChange(*before, now);
  if (stripDue) DrawStrip(now);
  return stripDue || *before != *Frame;
}

void WebPresenter::DrawAll(Steady::time_point now) {
  Redraw = false;
  if (CanvasWidth == 0 || CanvasHeight == 0) return;
  // Only the picture's place is drawn again: the bars around it stay black.
  if (size_t bytes = static_cast<size_t>(CanvasWidth) * CanvasHeight * 4; Canvas.size() != bytes || PlacedFor != Placed()) {
    Canvas.assign(bytes, 0);
    for (size_t i = 3; i < Canvas.size(); i += 4) Canvas[i] = Opaque;
    PlacedFor = Placed();
  }
  ScreenRect place = Placed();
  if (place.Width > 0) {
    bool wholeRows = Strip && Strip->Layout().WholeRows;
    if (Scaler.SourceWidth() != PictureWidth || Scaler.SourceHeight() != PictureHeight ||
        Scaler.TargetWidth() != place.Width || Scaler.TargetHeight() != place.Height || Scaler.WholeRows() != wholeRows)
      Scaler = PictureScaler(PictureWidth, PictureHeight, place.Width, place.Height, wholeRows);
    uint8_t* origin = Canvas.data() + (static_cast<size_t>(place.Y) * CanvasWidth + place.X) * 4;
    Scaler.Draw(Pictures[*Frame].data(), PictureWidth * 4, origin, CanvasWidth * 4,
                PixelRect{0, 0, place.Width, place.Height});
  }
  if (Strip) {
    // Pointers on a strip that is gone hold nothing.
    if (!Strip->Keys().Shown()) Strip->LiftAll();
    Strip->Draw(Canvas.data(), CanvasWidth, CanvasHeight, now);
  }
  Shown(Canvas.data(), CanvasWidth, CanvasHeight, PixelRect{0, 0, CanvasWidth, CanvasHeight});
}

void WebPresenter::DrawStrip(Steady::time_point now) {
  if (Canvas.empty()) return;
  PixelRect part = Strip->Draw(Canvas.data(), CanvasWidth, CanvasHeight, now);
  if (part.Width > 0) Shown(Canvas.data(), CanvasWidth, CanvasHeight, part);
}

void WebPresenter::DrawChange(size_t before, Steady::time_point now) {
  ScreenRect place = Placed();
  if (place.Width == 0 || Canvas.empty()) return DrawAll(now);
  std::optional<PixelRect>& changed = Changes[before * Pictures.size() + *Frame];
  if (!changed)
    changed = ChangedPart(Pictures[before].data(), PictureWidth * 4, Pictures[*Frame].data(), PictureWidth * 4,
                          PictureWidth, PictureHeight, 4);
  if (changed->Width == 0) return;
  PixelRect part = Scaler.Covering(*changed);
  uint8_t* origin = Canvas.data() + (static_cast<size_t>(place.Y) * CanvasWidth + place.X) * 4;
  Scaler.Draw(Pictures[*Frame].data(), PictureWidth * 4, origin, CanvasWidth * 4, part);
  Shown(Canvas.data(), CanvasWidth, CanvasHeight,
        PixelRect{place.X + part.X, place.Y + part.Y, part.Width, part.Height});
}

}  // namespace host
