#pragma once
// How the page shows the PC's screen: a picture for each blinking phase, scaled into the
// canvas's device pixels, drawn whole or only where a blink changed it, and when the next frame
// is wanted; the strip of piano keys below it, where it shows. The canvas itself is the page's:
// each frame is handed over as pixels.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "host/picture/picture_scaler.h"
#include "host/picture/screen_frame.h"
#include "host/touch/tap_keys.h"

namespace pc {
class Machine;
}

namespace host {

class WebStrip;

class WebPresenter {
 public:
  using Steady = std::chrono::steady_clock;
  // The canvas's pixels, four bytes each (red, green, blue, alpha), and the part that changed.
  using Show = std::function<void(const uint8_t* rgba, int width, int height, PixelRect part)>;

  WebPresenter(const pc::Machine& machine, Show show, WebStrip* strip = nullptr)
      : Machine(machine), Shown(std::move(show)), Strip(strip) {}

  // The canvas's size in device pixels; it is drawn whole at the next frame.
  void Resize(int width, int height);
  // The canvas is to be drawn again whole: the strip came or went.
  void RedrawAll() { Redraw = true; }
  bool FrameDue(Steady::time_point now) const { return now >= NextFrame && FrameWanted(now); }
  // When a frame is next wanted: for what changed, or at the next turn of a blinking phase on
  // show (unless the page turns the blink), never before the next frame is due; none while
  // nothing would change the picture.
  std::optional<Steady::time_point> NextFrameWanted(Steady::time_point now, bool blinkOnPage = false) const;
  // Shows a frame; gives true when it drew.
  bool Present(Steady::time_point now);

  // While nothing but the cursor's blink would change the picture shown, the page can turn the
  // blink itself and the program sleep through it: the part of the canvas the blink changes, its
  // pixels as shown and in the other phase, and when it turns.
  struct PageBlink {
    PixelRect Part;
    std::vector<uint8_t> Shown, Other;  // the part's RGBA pixels, row after row
    Steady::duration FirstTurn{}, Period{};
  };
  std::optional<PageBlink> BlinkForPage(Steady::time_point now);
  // The page turned the blink this many times since BlinkForPage: the canvas shows the other
  // phase after an odd number.
  void BlinkTurned(int turns);
  // The PC's mouse moves one mickey for each pixel of its screen that the pointer moves over.
  double MickeysPerPixel() const;
  // Where a point of the canvas, in its device pixels, lies on the PC's picture; none beside it
  // or on the strip.
  std::optional<TapPoint> OnPicture(int x, int y) const;
  // Where the picture stands in the canvas.
  ScreenRect PicturePlace() const { return Placed(); }
  // How many times the screen's contents changed from one frame to the next.
  uint64_t ScreensShown() const { return Screens; }
  int Width() const { return CanvasWidth; }
  int Height() const { return CanvasHeight; }

 private:
  bool ScreenMayHaveChanged(Steady::time_point now) const;
  bool FrameWanted(Steady::time_point now) const;
  void DrawAll(Steady::time_point now);
  // The picture goes in the rows above the strip: all of them while it is hidden.
  ScreenRect Placed() const;
  void DrawChange(size_t before, Steady::time_point now);
  // The picture of a combination of the blinking phases, made when first needed.
  const std::vector<uint8_t>& PictureAt(size_t index);
  // The part of the picture's place that differs between two pictures, in the place's pixels.
  PixelRect ScaledChange(size_t from, size_t to);
  void DrawPart(size_t index, PixelRect part);
  void DrawStrip(Steady::time_point now);

  const pc::Machine& Machine;
  Show Shown;
  WebStrip* Strip;
  // The pictures of what the screen holds, RGBA at the screen's own size, one for each
  // combination of the blinking phases, made when first needed; Frame is the one shown.
  std::array<std::vector<uint8_t>, 4> Pictures{};
  std::optional<size_t> Frame;
  std::array<std::optional<PixelRect>, 16> Changes{};  // between two pictures: from x 4 + to
  int PictureWidth = 0, PictureHeight = 0;
  int CanvasWidth = 0, CanvasHeight = 0;
  std::vector<uint8_t> Canvas;
  ScreenRect PlacedFor;  // where the picture stood when the bars around it were made black
  PictureScaler Scaler;
  ShownScreen Screen;
  bool Redraw = true;
  Steady::time_point Start = Steady::now(), NextFrame{};
  uint64_t PresentedAt = ~uint64_t{0};
  uint64_t Screens = 0;
  BlinkPhases ShownPhases{};
};

}  // namespace host
