#pragma once
#include <cstdint>
#include <vector>

namespace host {

// The window's icon, as the desktop entry's (packaging/linux/clavimar.svg) draws it: a whole note
// on five staff lines, white on the text screen's blue. Size x size pixels, RGBA, row by row.
constexpr int WindowIconSize = 64;
std::vector<uint8_t> WindowIconPixels();

}  // namespace host
