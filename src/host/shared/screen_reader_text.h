#pragma once
// What the PC's screen says, as plain text for a screen reader: the words alone, one line for
// each row of the screen that holds any, without the frames, shading and hidden cells that a
// sighted student reads past.
#include <string>
#include <vector>

#include "pc/bgi/graphics_library.h"
#include "pc/bios_video.h"

namespace host {

// An 80 x 25 text screen (cells of character and attribute) as UTF-8 lines, each ending in a
// line feed; a run of blanks inside a row reads as one.
std::string TextScreenReading(const uint8_t* cells);
// The texts a graphics screen shows, as UTF-8 lines from the top down: texts whose letters stand
// on the same rows make one line, from the left.
std::string GraphicsScreenReading(std::vector<pc::DrawnText> texts);
// Whichever of the two the display shows now.
std::string ScreenReading(const pc::BiosVideo& video, const pc::GraphicsLibrary& graphics);

}  // namespace host
