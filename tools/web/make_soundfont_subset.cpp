// Writes the soundfont the page's synth starts on: the presets named, cut from a whole soundfont.
//   make_soundfont_subset WHOLE.sf2 OUT.sf2 BANK:PROGRAM[?]...
// A preset with "?" after it is kept where the soundfont has one, and left out where not.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "soundfont_subset.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s WHOLE.sf2 OUT.sf2 BANK:PROGRAM[?]...\n", argv[0]);
    return 2;
  }
  try {
    std::vector<soundfont::PresetId> presets;
    for (int i = 3; i < argc; ++i) presets.push_back(soundfont::ParsePresetId(argv[i]));
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) throw soundfont::SoundFontError(std::string("cannot read ") + argv[1]);
    const std::vector<uint8_t> whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::vector<uint8_t> subset = soundfont::SubsetSoundFont(whole, presets);
    // Written whole or not at all: a build stopped halfway leaves no half soundfont.
    const std::string part = std::string(argv[2]) + ".part";
    {
      std::ofstream out(part, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(subset.data()), static_cast<std::streamsize>(subset.size()));
      if (!out) throw soundfont::SoundFontError("cannot write " + part);
    }
    if (std::rename(part.c_str(), argv[2]) != 0) throw soundfont::SoundFontError(std::string("cannot write ") + argv[2]);
    return 0;
  } catch (const soundfont::SoundFontError& error) {
    std::fprintf(stderr, "make_soundfont_subset: %s: %s\n", argv[1], error.what());
    return 1;
  }
}
