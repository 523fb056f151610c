// The strip in a host's pixels: the keys' colours for what sounds and for the verdict, the piano
// keys' reach, and nothing drawn outside the strip's rows.
#include "host/keyboard/strip_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

using host::KeyboardStrip;
using host::PixelRect;
using host::StripMarks;

constexpr int Width = 720, Height = 570, Padding = 16;  // bytes past each row's pixels
constexpr uint8_t Untouched = 0x5A;
constexpr uint32_t WhiteKey = 0xF2F2F2, BlackKey = 0x151515, LitWhite = 0x78C8F0, LitBlack = 0x2880C0,
                   Reach = 0xE0A030, RightKey = 0x30B040, WrongKey = 0xD83030, HintKey = 0xF0D040;

// A canvas of RGBA bytes, its rows longer than its pixels.
class StripDrawing : public testing::Test {
 protected:
  void Draw(const StripMarks& marks = {}) {
    host::DrawKeyboardStrip({Pixels.data(), Pitch, Width, Height, 0, host::RgbaPixel}, Strip, Notes, Piano, marks);
  }
  // The colour at a point, with its alpha byte apart.
  uint32_t At(int x, int y) const {
    const uint8_t* p = &Pixels[static_cast<size_t>(y) * Pitch + static_cast<size_t>(x) * 4];
    EXPECT_EQ(p[3], 0xFF) << "at " << x << "," << y;
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  }
  // The middle of a key's part that nothing but its colour covers: a white key's below the black
  // keys and above its labels; a black key's middle.
  uint32_t KeyColour(int note) const {
    PixelRect key = Strip.KeyRect(note);
    int y = KeyboardStrip::IsBlack(note) ? key.Y + key.Height / 2 : Strip.KeyRect(37).Y + Strip.KeyRect(37).Height + 3;
    return At(key.X + key.Width / 2, y);
  }

  static constexpr int Pitch = Width * 4 + Padding;
  std::vector<uint8_t> Pixels = std::vector<uint8_t>(static_cast<size_t>(Pitch) * Height, Untouched);
  KeyboardStrip Strip{Width, Height};
  host::SoundingNotes Notes;
  host::PianoKeys Piano;
};

TEST_F(StripDrawing, GivenNotesSoundingThenTheirKeysAreLitAndTheOthersPlain) {
  ASSERT_TRUE(Strip.Shown());
  const std::array<uint8_t, 3> white{0x90, 40, 0x40}, black{0x90, 61, 0x40};
  Notes.Take(white);
  Notes.Take(black);
  Draw();
  EXPECT_EQ(KeyColour(40), LitWhite);
  EXPECT_EQ(KeyColour(61), LitBlack);
  EXPECT_EQ(KeyColour(41), WhiteKey);
  EXPECT_EQ(KeyColour(63), BlackKey);
}

TEST_F(StripDrawing, GivenAVerdictAndAHintThenThoseKeysTakeTheirColoursOverTheSounding) {
  const std::array<uint8_t, 3> sounding{0x90, 62, 0x40};
  Notes.Take(sounding);
  StripMarks marks;
  marks.Verdict = 62;
  marks.Hint = 66;
  Draw(marks);
  EXPECT_EQ(KeyColour(62), WrongKey);
  EXPECT_EQ(KeyColour(66), HintKey);
  marks.VerdictRight = true;
  Draw(marks);
  EXPECT_EQ(KeyColour(62), RightKey);
}

TEST_F(StripDrawing, GivenThePianoKeysOnThenABarLiesOverTheWhiteKeysTheirRowsReachAlone) {
  Piano.On = true;  // Z is C3: the rows reach from 48 to 76
  Draw();
  auto bar = [&](int note) { PixelRect key = Strip.KeyRect(note); return At(key.X + key.Width / 2, key.Y); };
  EXPECT_EQ(bar(48), Reach);
  EXPECT_EQ(bar(76), Reach);
  EXPECT_NE(bar(47), Reach);
  EXPECT_NE(bar(77), Reach);
  Piano.On = false;
  Draw();
  EXPECT_NE(bar(48), Reach);
}

TEST_F(StripDrawing, GivenACanvasThenOnlyTheStripsRowsAndPixelsAreDrawn) {
  Draw();
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Pitch; ++x) {
      bool inStrip = y >= Strip.Top() && x < Width * 4;
      if (!inStrip) {
        ASSERT_EQ(Pixels[static_cast<size_t>(y) * Pitch + x], Untouched) << "byte " << x << " of row " << y;
      }
    }
  EXPECT_EQ(At(0, Height - 1), 0x202020u);  // the row's background to the last pixel
}

// With no interface for the keys to play into, the row alone stands below the picture.
TEST_F(StripDrawing, GivenNoKeysThenTheRowAloneIsDrawnAndNoPointIsAKey) {
  Strip = KeyboardStrip(Width, Height, true, false);
  ASSERT_TRUE(Strip.Shown());
  EXPECT_EQ(Strip.KeysHeight(), 0);
  EXPECT_EQ(Strip.StripHeight(), Strip.RowHeight());
  EXPECT_EQ(Strip.PictureHeight(), Height - Strip.RowHeight());
  for (int x = 0; x < Width; x += 7) EXPECT_FALSE(Strip.KeyAt(x, Strip.Top())) << x;
  Draw();
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width * 4; x += 4) {
      bool drawn = Pixels[static_cast<size_t>(y) * Pitch + x + 3] == 0xFF;
      ASSERT_EQ(drawn, y >= Strip.RowTop()) << "pixel " << x / 4 << " of row " << y;
    }
  }
  EXPECT_EQ(At(0, Height - 1), 0x202020u);
}

TEST_F(StripDrawing, GivenPixelsForAPartOfTheRowsThenDrawingStaysInThem) {
  // The strip's own rows alone, as a window of another depth draws it apart.
  std::vector<uint8_t> part(static_cast<size_t>(Width) * 4 * Strip.StripHeight());
  host::DrawKeyboardStrip({part.data(), Width * 4, Width, Strip.StripHeight(), Strip.Top(), host::RgbaPixel}, Strip,
                          Notes, Piano, {});
  Draw();
  for (int y = 0; y < Strip.StripHeight(); ++y)
    ASSERT_TRUE(std::equal(part.begin() + static_cast<ptrdiff_t>(y) * Width * 4, part.begin() + (y + 1) * Width * 4,
                           Pixels.begin() + static_cast<ptrdiff_t>(Strip.Top() + y) * Pitch))
        << "row " << y << " of the strip";
}

// Drawn into pixels of its own, the strip alone: the letters and the C's names of a narrow strip.
class NarrowStrip : public testing::Test {
 protected:
  // As the page drew its strip under a 1366 x 768 browser window: a canvas 693 pixels wide.
  static constexpr int Across = 693, Down = 606;
  NarrowStrip() {
    Piano.On = true;  // Z is C3, Q is C4, I is C5
    host::DrawKeyboardStrip({Pixels.data(), Across * 4, Across, Down, 0, host::RgbaPixel}, Strip, Notes, Piano, {});
  }
  // How many pixels of a colour a key's part below its top bar holds.
  int PixelsOf(int note, uint32_t rgb) const {
    PixelRect key = Strip.KeyRect(note);
    int count = 0;
    for (int y = key.Y + 4; y < key.Y + key.Height; ++y)
      for (int x = key.X; x < key.X + key.Width; ++x) {
        const uint8_t* p = &Pixels[(static_cast<size_t>(y) * Across + x) * 4];
        count += (static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2]) == rgb;
      }
    return count;
  }

  std::vector<uint8_t> Pixels = std::vector<uint8_t>(static_cast<size_t>(Across) * Down * 4);
  KeyboardStrip Strip{Across, Down};
  host::SoundingNotes Notes;
  host::PianoKeys Piano;
};

TEST_F(NarrowStrip, GivenTheLettersOnTheCKeysThenTheirNamesStayUnderThem) {
  constexpr uint32_t Label = 0x606060, Letter = 0x202020;
  ASSERT_TRUE(Strip.Shown());
  for (int c : {48, 60, 72}) {
    EXPECT_GT(PixelsOf(c, Label), 0) << "the name of C" << c / 12 - 1;
    EXPECT_GT(PixelsOf(c, Letter), 0) << "the letter on C" << c / 12 - 1;
  }
  EXPECT_GT(PixelsOf(36, Label), 0);  // C2, out of the rows' reach
  EXPECT_GT(PixelsOf(50, Letter), 0);  // D3's letter
  EXPECT_EQ(PixelsOf(50, Label), 0);
}

}  // namespace
