#pragma once
#include <cstdint>
#include <vector>

namespace host {

// The program's icon, as the desktop entry's (packaging/linux/clavimar.svg) draws it: a whole note
// on five staff lines, white on the text screen's blue, with rounded corners. Size x size pixels,
// RGBA, row by row, the edges smoothed as a drawing program smooths the picture's: the window's
// icon (64) and the browser page's (192 and 512).
//
// Maskable is the same drawing for a system that cuts icons into its own shape (a circle, a
// rounded square): the blue fills the whole square, and the staff and the note are shrunk about
// the centre until the whole of them lies inside the safe zone, the circle of 40 % of the size
// about the centre, which every such shape keeps.
enum class IconShape { Rounded, Maskable };
constexpr int WindowIconSize = 64;
constexpr double MaskableSafeRadius = 0.4;  // of the size
std::vector<uint8_t> AppIconPixels(int size, IconShape shape = IconShape::Rounded);

}  // namespace host
