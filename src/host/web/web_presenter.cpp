#include "host/web/web_presenter.h"

#include <algorithm>
#include <cstring>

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

std::optional<WebPresenter::Steady::time_point> WebPresenter::NextFrameWanted(Steady::time_point now,
                                                                              bool blinkOnPage) const {
  std::optional<Steady::time_point> until;
  auto soonest = [&](Steady::time_point deadline) { until = until ? std::min(*until, deadline) : deadline; };
  if (ScreenMayHaveChanged(now)) soonest(NextFrame);
  if (auto verdictEnds = Strip ? Strip->ChangeAt() : std::nullopt) soonest(std::max(NextFrame, *verdictEnds));
  if (auto turn = blinkOnPage ? std::nullopt : NextBlinkTurn(Machine, now - Start)) soonest(std::max(NextFrame, Start + *turn));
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
    ++Screens;
    for (std::vector<uint8_t>& picture : Pictures) picture.clear();
    Changes = {};
    Frame.reset();
    Redraw = true;
  }
  PictureAt(phases.Index());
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

const std::vector<uint8_t>& WebPresenter::PictureAt(size_t index) {
  std::vector<uint8_t>& picture = Pictures[index];
  if (picture.empty()) {
    BlinkPhases phases{.BlinkShown = (index & 1) != 0, .CursorShown = (index & 2) != 0};
    Picture made = FramePicture(Machine, phases.BlinkShown, phases.CursorShown);
    PictureWidth = made.Width;
    PictureHeight = made.Height;
    picture = Rgba(made);
  }
  return picture;
}

void WebPresenter::DrawAll(Steady::time_point now) {
  Redraw = false;
  if (CanvasWidth == 0 || CanvasHeight == 0) return;
  // Only the picture's place is drawn again: the bars around it stay black.
  if (size_t bytes = static_cast<size_t>(CanvasWidth) * CanvasHeight * 4; Canvas.size() != bytes || PlacedFor != Placed()) {
    // Opaque black, a whole pixel at a time: a new size's first frame fills millions of them.
    Canvas.resize(bytes);
    constexpr uint8_t Black[4] = {0, 0, 0, Opaque};
    for (size_t i = 0; i < bytes; i += sizeof Black) std::memcpy(Canvas.data() + i, Black, sizeof Black);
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

PixelRect WebPresenter::ScaledChange(size_t from, size_t to) {
  std::optional<PixelRect>& changed = Changes[from * Pictures.size() + to];
  if (!changed)
    changed = ChangedPart(Pictures[from].data(), PictureWidth * 4, Pictures[to].data(), PictureWidth * 4, PictureWidth,
                          PictureHeight, 4);
  return changed->Width == 0 ? PixelRect{} : Scaler.Covering(*changed);
}

void WebPresenter::DrawPart(size_t index, PixelRect part) {
  ScreenRect place = Placed();
  uint8_t* origin = Canvas.data() + (static_cast<size_t>(place.Y) * CanvasWidth + place.X) * 4;
  Scaler.Draw(Pictures[index].data(), PictureWidth * 4, origin, CanvasWidth * 4, part);
}

void WebPresenter::DrawChange(size_t before, Steady::time_point now) {
  ScreenRect place = Placed();
  if (place.Width == 0 || Canvas.empty()) return DrawAll(now);
  PixelRect part = ScaledChange(before, *Frame);
  if (part.Width == 0) return;
  DrawPart(*Frame, part);
  Shown(Canvas.data(), CanvasWidth, CanvasHeight,
        PixelRect{place.X + part.X, place.Y + part.Y, part.Width, part.Height});
}

namespace {

BlinkPhases CursorTurned(BlinkPhases phases) {
  phases.CursorShown = !phases.CursorShown;
  return phases;
}

}  // namespace

std::optional<WebPresenter::PageBlink> WebPresenter::BlinkForPage(Steady::time_point now) {
  Steady::duration since = now - Start;
  // Only a cursor's blink, on a picture drawn as it stands and placed where it was drawn.
  if (!Frame || Canvas.empty() || ScreenMayHaveChanged(now) || PlacedFor != Placed() || ScreenBlinks(Machine) ||
      !CursorOnShow(Machine) || !(BlinkPhasesAt(Machine, since) == ShownPhases))
    return std::nullopt;
  std::optional<Steady::duration> turn = NextBlinkTurn(Machine, since);
  std::optional<Steady::duration> after = turn ? NextBlinkTurn(Machine, *turn) : std::nullopt;
  if (!after) return std::nullopt;
  size_t shown = *Frame, other = CursorTurned(ShownPhases).Index();
  PictureAt(other);
  PixelRect part = ScaledChange(shown, other);
  if (part.Width == 0) return std::nullopt;
  ScreenRect place = Placed();
  PageBlink blink{.Part = {place.X + part.X, place.Y + part.Y, part.Width, part.Height},
                  .Shown = {},
                  .Other = {},
                  .FirstTurn = *turn - since,
                  .Period = *after - *turn};
  auto copy = [&](std::vector<uint8_t>& pixels) {
    const size_t rowBytes = static_cast<size_t>(blink.Part.Width) * 4;
    pixels.resize(rowBytes * blink.Part.Height);
    for (int y = 0; y < blink.Part.Height; ++y)
      std::memcpy(pixels.data() + rowBytes * y,
                  Canvas.data() + (static_cast<size_t>(blink.Part.Y + y) * CanvasWidth + blink.Part.X) * 4, rowBytes);
  };
  copy(blink.Shown);
  DrawPart(other, part);
  copy(blink.Other);
  DrawPart(shown, part);
  return blink;
}

void WebPresenter::BlinkTurned(int turns) {
  if (turns % 2 == 0 || !Frame) return;
  size_t before = *Frame;
  ShownPhases = CursorTurned(ShownPhases);
  Frame = ShownPhases.Index();
  // The canvas's pixels kept here follow what the page shows; a canvas changed meanwhile is
  // drawn whole anyway.
  if (Redraw || Canvas.size() != static_cast<size_t>(CanvasWidth) * CanvasHeight * 4 || PlacedFor != Placed() ||
      Pictures[*Frame].empty()) {
    Redraw = true;
    return;
  }
  DrawPart(*Frame, ScaledChange(before, *Frame));
}

}  // namespace host
