#pragma once
// A smaller SF2 soundfont cut from a whole one: only the presets asked for, the instruments their
// zones name and the samples those name (with each stereo sample's partner), everything else of
// them byte for byte as it was, so that those presets sound as they did.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace soundfont {

struct PresetId {
  uint16_t Bank = 0;
  uint16_t Program = 0;
  // One the soundfont may lack: left out then, where a preset asked for alone is an error.
  bool Optional = false;
  bool operator==(const PresetId&) const = default;
};

// A file that is no soundfont, or one whose records point outside it.
class SoundFontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "BANK:PROGRAM", with "?" after it for an optional one; throws SoundFontError on anything else.
PresetId ParsePresetId(const std::string& text);

// The soundfont with only `presets`, in the order the file had them; throws SoundFontError.
std::vector<uint8_t> SubsetSoundFont(std::span<const uint8_t> file, std::span<const PresetId> presets);

}  // namespace soundfont
