/*
 * Turns what the machine's display shows into an RGB picture. PictureOfScreen chooses one of two
 * paths: a text screen goes cell by cell through an attribute look-up and the font's row bits, and
 * a graphics screen goes pixel by pixel through a palette. Both paths size the byte buffer first
 * and then write it with PutPixel, which relies on that size and checks no bounds.
 */
#include "host/picture/screen_picture.h"

#include "host/picture/text_font.h"
#include "pc/bios_video.h"
#include "pc/machine.h"

namespace host {

namespace {

// The last row of the cell: 16 - 1 = 15.
constexpr int UnderlineRow = TextCellHeight - 1;

struct CellLook {
  uint32_t Foreground, Background;
  bool Underline = false;
};

// The low four bits pick the foreground and bits 4 to 6 the background: 1E gives yellow (14) on
// blue (1). Bit 7 is masked off, so 9E looks the same.
CellLook ColourLook(uint8_t attribute) {
  return {TextPalette[attribute & 0x0F], TextPalette[(attribute >> 4) & 0x07]};
}

// Mode 7, bits 3 (intensity) and 7 (blink) aside: 00 shows nothing, 70 is black on light grey,
// every other attribute light grey on black (07), white with bit 3 (0F), and underlined when
// its foreground bits are 1 (01, 09).
CellLook MonochromeLook(uint8_t attribute) {
  constexpr uint32_t Black = 0x000000, Grey = 0xAAAAAA, White = 0xFFFFFF;
  // The mask drops bits 3 and 7 before the choice, so 08 shows nothing like 00, and F8 is drawn
  // like 70. Bit 3 is read again from the whole attribute in the default case.
  switch (attribute & 0x77) {
    case 0x00: return {Black, Black};
    case 0x70: return {Black, Grey};
    default: return {(attribute & 0x08) ? White : Grey, Black, (attribute & 0x07) == 0x01};
  }
}

void PutPixel(Picture& picture, int x, int y, uint32_t colour) {
  // Widening y first makes the whole product size_t, so a large picture does not overflow int.
  uint8_t* pixel = &picture.Rgb[(static_cast<size_t>(y) * picture.Width + x) * 3];
  pixel[0] = static_cast<uint8_t>(colour >> 16);
  pixel[1] = static_cast<uint8_t>(colour >> 8);
  pixel[2] = static_cast<uint8_t>(colour);
}

constexpr std::array<uint32_t, 2> TwoColours = {0x000000, 0xFFFFFF};
// CGA palette 1 at high intensity; a mode with a palette of its own passes that one instead.
constexpr std::array<uint32_t, 4> FourColours = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};

// The text palette, then a 6 x 6 x 6 colour cube and a ramp of 24 greys (the xterm layout).
constexpr std::array<uint32_t, 256> MakeColours256() {
  std::array<uint32_t, 256> colours{};
  for (int i = 0; i < 16; ++i) colours[i] = TextPalette[i];
  constexpr std::array<uint32_t, 6> Levels = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
  // The red level changes slowest and blue fastest: i = 44 gives levels 1, 1 and 2, so entry 60 is
  // 0x5F5F87.
  for (int i = 0; i < 216; ++i)
    colours[16 + i] = Levels[i / 36] << 16 | Levels[i / 6 % 6] << 8 | Levels[i % 6];
  // The ramp runs from 0x08 to 0xEE (8 + 230) and fills entries 232 to 255.
  for (int i = 0; i < 24; ++i) {
    uint32_t grey = 0x08 + 10 * i;
    colours[232 + i] = grey << 16 | grey << 8 | grey;
  }
  return colours;
}
constexpr std::array<uint32_t, 256> Colours256 = MakeColours256();

}  // namespace

Picture RenderTextScreen(const uint8_t* cells, bool monochrome) {
  Picture picture{pc::TextColumns * TextCellWidth, pc::TextRows * TextCellHeight, {}};
  picture.Rgb.resize(static_cast<size_t>(picture.Width) * picture.Height * 3);
  for (int row = 0; row < pc::TextRows; ++row) {
    for (int column = 0; column < pc::TextColumns; ++column) {
      const uint8_t* cell = cells + (row * pc::TextColumns + column) * 2;
      CellLook look = monochrome ? MonochromeLook(cell[1]) : ColourLook(cell[1]);
      for (int y = 0; y < TextCellHeight; ++y) {
        // An underline sets all nine bits, so it replaces the glyph's bottom row and joins up with
        // the next cell's.
        uint16_t bits = look.Underline && y == UnderlineRow ? 0x1FF : TextCellRow(cell[0], y);
        for (int x = 0; x < TextCellWidth; ++x) {
          bool lit = bits >> (TextCellWidth - 1 - x) & 1;
          PutPixel(picture, column * TextCellWidth + x, row * TextCellHeight + y,
                   lit ? look.Foreground : look.Background);
        }
      }
    }
  }
  return picture;
}

std::span<const uint32_t> StandardPalette(int colours) {
  switch (colours) {
    case 2: return TwoColours;
    case 4: return FourColours;
    case 16: return TextPalette;
    case 256: return Colours256;
    default: return {};
  }
}

Picture RenderIndexed(int width, int height, const uint8_t* colours, std::span<const uint32_t> palette) {
  Picture picture{width, height, {}};
  picture.Rgb.resize(static_cast<size_t>(width) * height * 3);
  // The resized buffer is already zero, hence black; going on would take a remainder by zero.
  if (palette.empty()) return picture;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      PutPixel(picture, x, y, palette[colours[static_cast<size_t>(y) * width + x] % palette.size()]);
  return picture;
}

Picture PictureOfScreen(const pc::Machine& machine) {
  const pc::GraphicsLibrary& graphics = machine.Graphics;
  if (graphics.OnShow())
    return RenderIndexed(graphics.Width(), graphics.Height(), graphics.Framebuffer().data(),
                         StandardPalette(graphics.Colours()));
  return RenderTextScreen(machine.Video.VisiblePage(), machine.Video.Mode() == pc::MonoTextMode);
}

}  // namespace host
