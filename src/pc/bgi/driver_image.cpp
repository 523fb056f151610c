#include "pc/bgi/driver_image.h"

#include <algorithm>
#include <cstring>

#include "pc/bgi/driver_table.h"

namespace pc {

namespace {

constexpr std::string_view AttNote = "Clavimar graphics driver: AT&T 400-line adapter";
constexpr std::string_view CgaNote = "Clavimar graphics driver: CGA and MCGA";
constexpr std::string_view EgaVgaNote = "Clavimar graphics driver: EGA, EGA64, EGA mono and VGA";
constexpr std::string_view HercNote = "Clavimar graphics driver: Hercules monochrome";
constexpr std::string_view Ibm8514Note = "Clavimar graphics driver: IBM 8514";
constexpr std::string_view Pc3270Note = "Clavimar graphics driver: IBM 3270 PC";
constexpr std::string_view Svga256Note = "Clavimar graphics driver: super VGA, 256 colours";
constexpr std::string_view Svga16Note = "Clavimar graphics driver: super VGA, 16 colours";

constexpr auto AttImage = MakeDriverImage<DriverImageSize(AttNote)>("ATT", AttNote);
constexpr auto CgaImage = MakeDriverImage<DriverImageSize(CgaNote)>("CGA", CgaNote);
constexpr auto EgaVgaImage = MakeDriverImage<DriverImageSize(EgaVgaNote)>("EGAVGA", EgaVgaNote);
constexpr auto HercImage = MakeDriverImage<DriverImageSize(HercNote)>("HERC", HercNote);
constexpr auto Ibm8514Image = MakeDriverImage<DriverImageSize(Ibm8514Note)>("IBM8514", Ibm8514Note);
constexpr auto Pc3270Image = MakeDriverImage<DriverImageSize(Pc3270Note)>("PC3270", Pc3270Note);
constexpr auto Svga256Image = MakeDriverImage<DriverImageSize(Svga256Note)>("SVGA256", Svga256Note);
constexpr auto Svga16Image = MakeDriverImage<DriverImageSize(Svga16Note)>("SVGA16", Svga16Note);

struct CarriedImage {
  std::string_view Name;
  std::span<const uint8_t> Bytes;
};
constexpr CarriedImage CarriedImages[] = {
    {"ATT", AttImage},         {"CGA", CgaImage},         {"EGAVGA", EgaVgaImage},   {"HERC", HercImage},
    {"IBM8514", Ibm8514Image}, {"PC3270", Pc3270Image}, {"SVGA256", Svga256Image}, {"SVGA16", Svga16Image},
};

uint16_t Word(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

}  // namespace

std::vector<uint8_t> BuildDriverImage(std::string_view name, std::string_view note, uint8_t version) {
  std::vector<uint8_t> image(DriverImageSize(note));
  WriteDriverImage(image.data(), name, note, version);
  return image;
}

ImageCheck CheckDriverImage(const uint8_t* image) {
  if (!image) return {};
  if (std::memcmp(image, DriverMark.data(), DriverMark.size()) != 0 ||
      std::memcmp(image + DriverMark.size(), DriverSignature.data(), DriverSignature.size()) != 0)
    return {};
  uint16_t length = Word(image + DriverLengthAt);
  if (static_cast<uint16_t>(~Word(image + DriverComplementAt)) != length || length > DriverNoteLimit) return {};
  size_t body = DriverHeaderSize + length;
  if (Crc16(image, body) != Word(image + body)) return {};
  if (image[DriverVersionAt] != DriverFormatVersion) return {ImageVerdict::WrongVersion, {}};
  const char* name = reinterpret_cast<const char*>(image + DriverNameAt);
  return {ImageVerdict::Good, std::string(name, std::find(name, name + DriverNameSize, '\0'))};
}

std::span<const uint8_t> DriverImage(std::string_view name) {
  for (const CarriedImage& carried : CarriedImages)
    if (SameDriverName(carried.Name, name)) return carried.Bytes;
  return {};
}

}  // namespace pc
