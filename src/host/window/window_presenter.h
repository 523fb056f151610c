#pragma once
// How the window shows the PC's screen: a picture for each blinking phase, scaled into the
// window, drawn whole or only where it changed, and when the next frame is wanted.
#include <SDL_surface.h>
#include <SDL_video.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "host/picture/picture_scaler.h"
#include "host/picture/screen_picture.h"
#include "host/picture/screen_frame.h"

namespace pc {
class Machine;
}

namespace host {

class WindowPiano;

class WindowPresenter {
 public:
  using Steady = std::chrono::steady_clock;

  WindowPresenter(SDL_Window& window, const pc::Machine& machine, WindowPiano& piano);
  ~WindowPresenter();
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  // A frame is due, and the picture may differ from the one shown.
  bool FrameDue(Steady::time_point now) const { return now >= NextFrame && FrameWanted(now); }
  // When a frame is next wanted: for what changed, or at the next turn of a blinking phase on
  // show, never before the next frame is due; none while nothing would change the picture.
  std::optional<Steady::time_point> NextFrameWanted(Steady::time_point now) const;
  // Shows a frame; gives true when it drew.
  bool Present(Steady::time_point now);
  // The window is to be drawn again whole: it was uncovered or resized, or the strip came or went.
  void RedrawAll() { Redraw = true; }
  // The PC's mouse moves one mickey for each pixel of its screen that the pointer moves over.
  double MickeysPerPoint() const { return Mickeys; }

 private:
  BlinkPhases PhasesAt(Steady::time_point now) const { return BlinkPhasesAt(Machine, now - Start); }
  // The program did something since the last frame, or the window needs drawing again.
  bool ScreenMayHaveChanged() const;
  // The picture may differ from the one shown: the screen may have changed, or a blinking phase
  // has turned.
  bool FrameWanted(Steady::time_point now) const;

  void DropPictures();
  SDL_Surface* MakeSurface(const Picture& picture);
  const PictureScaler& ScalerFor(const ScreenRect& place);
  void DrawPart(SDL_Surface& window, const ScreenRect& place, PixelRect part);
  void Draw();
  void DrawChange(const SDL_Surface& before);
  size_t PictureIndex(const SDL_Surface* picture) const;

  SDL_Window& Window;
  const pc::Machine& Machine;
  WindowPiano& Piano;
  // The pictures of what the screen holds, one for each combination of the blinking phases
  // (index: blink shown + 2 x cursor shown), made when first needed; Frame is the one shown.
  std::array<SDL_Surface*, 4> Pictures{};
  SDL_Surface* Frame = nullptr;
  // What differs between two of the pictures, found once: index from x 4 + index to.
  std::array<std::optional<PixelRect>, 16> Changes{};
  int PictureWidth = 0, PictureHeight = 0;
  PictureScaler Scaler;
  ShownScreen Shown;
  bool Redraw = true;
  Steady::time_point Start = Steady::now(), NextFrame{};
  double Mickeys = 1;  // per point of the window
  uint64_t PresentedAt = ~uint64_t{0};  // the program's activity at the last frame
  BlinkPhases ShownPhases{};
};

}  // namespace host
