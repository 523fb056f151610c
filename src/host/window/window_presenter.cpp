// The window's frames: which picture each blinking phase shows, and drawing it into the window.
#include "host/window/window_presenter.h"

#include <algorithm>
#include <array>

#include "host/keyboard/keyboard_strip.h"
#include "host/window/window_piano.h"
#include "pc/machine.h"

namespace host {

namespace {

using std::chrono::microseconds;

constexpr microseconds FrameInterval{16'667};  // 60 frames a second at most

}  // namespace

WindowPresenter::WindowPresenter(SDL_Window& window, const pc::Machine& machine, WindowPiano& piano)
    : Window(window), Machine(machine), Piano(piano) {}

WindowPresenter::~WindowPresenter() { DropPictures(); }

std::optional<WindowPresenter::Steady::time_point> WindowPresenter::NextFrameWanted(Steady::time_point now) const {
  std::optional<Steady::time_point> until;
  auto soonest = [&](Steady::time_point deadline) { until = until ? std::min(*until, deadline) : deadline; };
  if (ScreenMayHaveChanged()) soonest(NextFrame);
  if (auto verdictEnds = Piano.StripChangeAt()) soonest(std::max(NextFrame, *verdictEnds));
  if (auto turn = NextBlinkTurn(Machine, now - Start)) soonest(std::max(NextFrame, Start + *turn));
  return until;
}

bool WindowPresenter::ScreenMayHaveChanged() const {
  return Redraw || Machine.Seen.Total() != PresentedAt || Piano.StripDue();
}

bool WindowPresenter::FrameWanted(Steady::time_point now) const {
  return ScreenMayHaveChanged() || !(PhasesAt(now) == ShownPhases);
}

// Gives true when it drew. The picture of each blinking phase is made once for what the
// screen holds, so a blink only swaps pictures and draws the part that differs.
bool WindowPresenter::Present(Steady::time_point now) {
  NextFrame = now + FrameInterval;
  BlinkPhases phases = PhasesAt(now);
  PresentedAt = Machine.Seen.Total();
  ShownPhases = phases;
  if (Shown.Take(Machine)) {
    DropPictures();
    Redraw = true;
  }
  SDL_Surface*& picture = Pictures[phases.Index()];
  if (!picture && !(picture = MakeSurface(FramePicture(Machine, phases.BlinkShown, phases.CursorShown)))) {
    Shown.Forget();
    return false;
  }
  SDL_Surface* before = Frame;
  Frame = picture;
  if (Redraw || !before) {
    Draw();
    return true;
  }
  bool stripDue = Piano.StripDue();
  if (before != Frame) DrawChange(*before);
  if (stripDue) Piano.ShowStrip();
  return stripDue || before != Frame;
}

void WindowPresenter::DropPictures() {
  for (SDL_Surface*& picture : Pictures) {
    if (picture) SDL_FreeSurface(picture);
    picture = nullptr;
  }
  Frame = nullptr;
  Changes = {};
}

// The picture in the window's own pixel format, so that drawing it converts nothing.
SDL_Surface* WindowPresenter::MakeSurface(const Picture& picture) {
  SDL_Surface* window = SDL_GetWindowSurface(&Window);
  if (!window) return nullptr;
  SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(picture.Rgb.data()), picture.Width,
                                                        picture.Height, 24, picture.Width * 3, SDL_PIXELFORMAT_RGB24);
  SDL_Surface* converted = rgb ? SDL_ConvertSurface(rgb, window->format, 0) : nullptr;
  if (rgb) SDL_FreeSurface(rgb);
  if (converted) {
    PictureWidth = picture.Width;
    PictureHeight = picture.Height;
  }
  return converted;
}

// The scaler from the picture to where it goes in this window, made again when either changes.
const PictureScaler& WindowPresenter::ScalerFor(const ScreenRect& place) {
  if (Scaler.SourceWidth() != PictureWidth || Scaler.SourceHeight() != PictureHeight ||
      Scaler.TargetWidth() != place.Width || Scaler.TargetHeight() != place.Height)
    Scaler = PictureScaler(PictureWidth, PictureHeight, place.Width, place.Height);
  return Scaler;
}

// Draws the part of Frame that lands on `part` (window pixels, inside `place`).
void WindowPresenter::DrawPart(SDL_Surface& window, const ScreenRect& place, PixelRect part) {
  if (window.format->BytesPerPixel != 4 || Frame->format->BytesPerPixel != 4) {
    // A window of another depth than 32 bits is rare; it gets plain pixel repetition, whole.
    SDL_Rect target{place.X, place.Y, place.Width, place.Height};
    SDL_BlitScaled(Frame, nullptr, &window, &target);
    return;
  }
  if (SDL_MUSTLOCK(&window)) SDL_LockSurface(&window);
  auto* origin = static_cast<uint8_t*>(window.pixels) + static_cast<ptrdiff_t>(place.Y) * window.pitch +
                 static_cast<ptrdiff_t>(place.X) * 4;
  ScalerFor(place).Draw(static_cast<const uint8_t*>(Frame->pixels), Frame->pitch, origin, window.pitch, part);
  if (SDL_MUSTLOCK(&window)) SDL_UnlockSurface(&window);
}

// Draws Frame into the window and shows the whole window.
void WindowPresenter::Draw() {
  Redraw = false;
  SDL_Surface* window = SDL_GetWindowSurface(&Window);
  if (!window) return;
  KeyboardStrip strip = Piano.StripIn(*window);
  if (!strip.Shown()) Piano.StripRelease();
  Piano.DrawStrip(*window, strip);
  ScreenRect place = PlaceScreen(PictureWidth, PictureHeight, window->w, strip.PictureHeight());
  if (!Frame) place = {};
  // The strip and the picture cover their own pixels: only the rest is made black.
  uint32_t black = SDL_MapRGB(window->format, 0, 0, 0);
  int above = strip.PictureHeight(), right = place.X + place.Width, below = place.Y + place.Height;
  std::array<SDL_Rect, 4> around{{{0, 0, window->w, place.Y},
                                  {0, below, window->w, above - below},
                                  {0, place.Y, place.X, place.Height},
                                  {right, place.Y, window->w - right, place.Height}}};
  if (place.Width == 0) around = {{{0, 0, window->w, above}}};
  for (const SDL_Rect& rect : around)
    if (rect.w > 0 && rect.h > 0) SDL_FillRect(window, &rect, black);
  if (place.Width > 0) {
    DrawPart(*window, place, PixelRect{0, 0, place.Width, place.Height});
    // One mickey for each pixel of the PC's screen that the pointer moves over.
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(&Window, &windowWidth, &windowHeight);
    if (windowHeight > 0) Mickeys = static_cast<double>(window->h) / windowHeight * PictureHeight / place.Height;
  }
  SDL_UpdateWindowSurface(&Window);
}

// Frame replaced `before`, a picture of the same screen in another blinking phase: draws and
// shows only the window pixels that the differing cells reach, as drawing the whole would.
void WindowPresenter::DrawChange(const SDL_Surface& before) {
  SDL_Surface* window = SDL_GetWindowSurface(&Window);
  if (!window) return;
  ScreenRect place = PlaceScreen(PictureWidth, PictureHeight, window->w, Piano.StripIn(*window).PictureHeight());
  if (place.Width == 0 || window->format->BytesPerPixel != 4) return Draw();
  std::optional<PixelRect>& changed = Changes[PictureIndex(&before) * Pictures.size() + PictureIndex(Frame)];
  if (!changed)
    changed = ChangedPart(static_cast<const uint8_t*>(before.pixels), before.pitch,
                          static_cast<const uint8_t*>(Frame->pixels), Frame->pitch, before.w, before.h,
                          before.format->BytesPerPixel);
  if (changed->Width == 0) return;
  PixelRect part = ScalerFor(place).Covering(*changed);
  DrawPart(*window, place, part);
  SDL_Rect target{place.X + part.X, place.Y + part.Y, part.Width, part.Height};
  SDL_UpdateWindowSurfaceRects(&Window, &target, 1);
}

size_t WindowPresenter::PictureIndex(const SDL_Surface* picture) const {
  return static_cast<size_t>(std::find(Pictures.begin(), Pictures.end(), picture) - Pictures.begin());
}

}  // namespace host
