#pragma once
#include <cstdint>
#include <vector>

namespace host {

// The program's icon, as the desktop entry's (packaging/linux/clavimar.svg) draws it: a whole note
// on five staff lines, white on the text screen's blue, with rounded corners. Size x size pixels,
// RGBA, row by row, the edges smoothed as a drawing program smooths the picture's: the window's
// icon (64) and the browser page's (192 and 512).
constexpr int WindowIconSize = 64;
std::vector<uint8_t> AppIconPixels(int size);

}  // namespace host
