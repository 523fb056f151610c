#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pc {
class Machine;
}

namespace host {

// An RGB picture: rows top to bottom, three bytes (red, green, blue) a pixel.
struct Picture {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;
};

// Colours are 0xRRGGBB. The 16 colours of the VGA text palette, which the window host uses.
inline constexpr std::array<uint32_t, 16> TextPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// An 80 x 25 text screen (cells of character and attribute) in the text font: 720 x 400.
// Blinking cells are drawn in their visible phase. `monochrome` reads the attributes as mode 7.
Picture RenderTextScreen(const uint8_t* cells, bool monochrome);

// The palette a graphics screen of 2, 4, 16 or 256 colours shows when its mode sets none of its
// own; empty for any other count.
std::span<const uint32_t> StandardPalette(int colours);

// A graphics screen of one colour number a pixel, row after row, at its own size. A number
// beyond the palette is taken modulo its size: with 2, 4, 16 or 256 colours, the bits the mode
// has. An empty palette gives black.
Picture RenderIndexed(int width, int height, const uint8_t* colours, std::span<const uint32_t> palette);

// What the machine's display shows: the graphics screen at its own size while graphics is on
// show, else the text screen in the text font.
Picture PictureOfScreen(const pc::Machine& machine);

}  // namespace host
