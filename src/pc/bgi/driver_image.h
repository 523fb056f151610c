#pragma once
// The graphics library's driver images: blocks of bytes in a format of our own that a program
// carries and hands to RegisterBGIdriver, so no driver file is ever read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Layout, 16-bit numbers little-endian:
//    0  "pk"       the mark every driver image begins with
//    2  "CLVD"     this library's signature
//    6  version    DriverFormatVersion
//    7  name       8 bytes, upper case, padded with zero bytes
//   15  length L   of the note, then its ones' complement, so that a damaged length is caught
//                  before the note is read
//   19  note       L bytes of text saying what the driver is
//  19+L checksum   CRC-16 (polynomial 0x1021, start 0xFFFF) of every byte before it
constexpr uint8_t DriverFormatVersion = 1;
constexpr size_t DriverVersionAt = 6, DriverNameAt = 7, DriverLengthAt = 15, DriverComplementAt = 17;
constexpr size_t DriverHeaderSize = 19;
constexpr size_t DriverNameSize = 8;
constexpr size_t DriverNoteLimit = 1024;
constexpr std::string_view DriverMark = "pk";
constexpr std::string_view DriverSignature = "CLVD";

constexpr uint16_t Crc16(const uint8_t* data, size_t size) {
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < size; ++i) {
    crc = static_cast<uint16_t>(crc ^ (data[i] << 8));
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

constexpr size_t DriverImageSize(std::string_view note) { return DriverHeaderSize + note.size() + 2; }

// Writes DriverImageSize(note) bytes; the name is cut to 8 characters and upper-cased.
constexpr void WriteDriverImage(uint8_t* out, std::string_view name, std::string_view note,
                                uint8_t version = DriverFormatVersion) {
  size_t at = 0;
  auto put = [&](uint8_t byte) { out[at++] = byte; };
  auto put16 = [&](uint16_t word) {
    put(static_cast<uint8_t>(word & 0xFF));
    put(static_cast<uint8_t>(word >> 8));
  };
  for (char c : DriverMark) put(static_cast<uint8_t>(c));
  for (char c : DriverSignature) put(static_cast<uint8_t>(c));
  put(version);
  for (size_t i = 0; i < DriverNameSize; ++i) {
    char c = i < name.size() ? name[i] : '\0';
    put(static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
  }
  auto length = static_cast<uint16_t>(note.size());
  put16(length);
  put16(static_cast<uint16_t>(~length));
  for (char c : note) put(static_cast<uint8_t>(c));
  put16(Crc16(out, at));
}

template <size_t Size>
constexpr std::array<uint8_t, Size> MakeDriverImage(std::string_view name, std::string_view note) {
  std::array<uint8_t, Size> image{};
  WriteDriverImage(image.data(), name, note);
  return image;
}

std::vector<uint8_t> BuildDriverImage(std::string_view name, std::string_view note,
                                      uint8_t version = DriverFormatVersion);

enum class ImageVerdict { Good, Damaged, WrongVersion };
struct ImageCheck {
  ImageVerdict Verdict = ImageVerdict::Damaged;
  std::string Name;  // of a good image
};
// Reads the header first and the rest only when its length is whole.
ImageCheck CheckDriverImage(const uint8_t* image);

// The images the program carries: ATT, CGA, EGAVGA, HERC, IBM8514, PC3270, SVGA256 and
// SVGA16. Empty for any other name.
std::span<const uint8_t> DriverImage(std::string_view name);

}  // namespace pc
