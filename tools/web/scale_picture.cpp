// Writes what a canvas of WIDTH x HEIGHT device pixels shows of a PNG picture of the PC's screen:
// the 4:3 picture placed by PlaceScreen and scaled by PictureScaler, as the page draws it, black
// around it. The output is raw RGBA, row after row, as a canvas's getImageData gives it. With
// whole-rows, each row of the canvas is one of the picture's, as the page shows the question.
//
//   clavimar_scale_picture PICTURE.png WIDTH HEIGHT OUT.rgba [whole-rows]
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "host/picture/picture_scaler.h"
#include "host/picture/screen_frame.h"

namespace {

constexpr uint8_t Opaque = 0xFF;

bool ReadRgba(const char* path, int& width, int& height, std::vector<uint8_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return false;
  image.format = PNG_FORMAT_RGBA;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool wholeRows = argc == 6 && std::string(argv[5]) == "whole-rows";
  if (argc != 5 && !wholeRows) {
    std::fprintf(stderr, "usage: %s PICTURE.png WIDTH HEIGHT OUT.rgba [whole-rows]\n", argv[0]);
    return 2;
  }
  int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
  int pictureWidth = 0, pictureHeight = 0;
  std::vector<uint8_t> picture;
  if (width <= 0 || height <= 0 || !ReadRgba(argv[1], pictureWidth, pictureHeight, picture)) {
    std::fprintf(stderr, "%s: cannot read %s or the size %sx%s\n", argv[0], argv[1], argv[2], argv[3]);
    return 1;
  }
  std::vector<uint8_t> canvas(static_cast<size_t>(width) * height * 4, 0);
  for (size_t i = 3; i < canvas.size(); i += 4) canvas[i] = Opaque;
  host::ScreenRect place = host::PlaceScreen(pictureWidth, pictureHeight, width, height);
  if (place.Width > 0) {
    host::PictureScaler scaler(pictureWidth, pictureHeight, place.Width, place.Height, wholeRows);
    uint8_t* origin = canvas.data() + (static_cast<size_t>(place.Y) * width + place.X) * 4;
    scaler.Draw(picture.data(), pictureWidth * 4, origin, width * 4, host::PixelRect{0, 0, place.Width, place.Height});
  }
  std::ofstream out(argv[4], std::ios::binary);
  out.write(reinterpret_cast<const char*>(canvas.data()), static_cast<std::streamsize>(canvas.size()));
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[4]);
    return 1;
  }
  return 0;
}
