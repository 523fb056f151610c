#pragma once
// Pictures as PNG files, apart from the pictures themselves: a host that never writes a file
// (the browser's) needs no libpng.
#include <string>

#include "host/picture/screen_picture.h"

namespace host {

// Writes the picture as a PNG file; on failure gives false and a one-line message.
bool WritePng(const Picture& picture, const std::string& path, std::string& error);

}  // namespace host
