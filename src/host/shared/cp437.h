#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The PC's character set as Unicode: control codes show as the glyphs the PC draws for them,
// character 0 as a blank.
char32_t Cp437ToUnicode(uint8_t character);
std::optional<uint8_t> UnicodeToCp437(char32_t codePoint);
void AppendUtf8(std::string& out, char32_t codePoint);
// Decodes UTF-8 into the PC's characters; false when a code point has no PC character.
bool Utf8ToCp437(std::string_view text, std::string& out);

// One row of an 80 x 25 text screen (cells of character and attribute) as UTF-8, trailing
// blanks removed.
std::string ScreenRowText(const uint8_t* cells, int row);
// The whole screen: 25 rows, each ending in a line feed.
std::string ScreenText(const uint8_t* cells);

}  // namespace host
