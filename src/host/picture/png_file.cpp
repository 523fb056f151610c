/*
 * Checks that a picture's byte count fits its dimensions, then passes the pixels to libpng's
 * simplified write API as 8-bit RGB.
 */
#include "host/picture/png_file.h"

#include <png.h>

namespace host {

bool WritePng(const Picture& picture, const std::string& path, std::string& error) {
  if (picture.Width <= 0 || picture.Height <= 0 ||
      picture.Rgb.size() != static_cast<size_t>(picture.Width) * picture.Height * 3) {
    error = "cannot write " + path + ": the picture's size does not match its pixels";
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.Width);
  image.height = static_cast<png_uint_32>(picture.Height);
  image.format = PNG_FORMAT_RGB;
  // The stride of 0 tells libpng that rows follow each other without padding, which the size check
  // above has established.
  if (!png_image_write_to_file(&image, path.c_str(), 0, picture.Rgb.data(), 0, nullptr)) {
    error = "cannot write " + path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace host
