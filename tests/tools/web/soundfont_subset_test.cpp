/*
 * Checks that a soundfont can be cut down to a few presets and still play them the same.
 * FixtureFont writes a small font byte by byte, SubsetSoundFont cuts it, and the result is judged
 * in two ways: FluidSynth loads both fonts from a temporary folder and must render equal samples,
 * and Hydra splits the subset into its chunks so that indexes, links and loop points can be read.
 * Damaged fonts, missing presets and malformed preset names must raise SoundFontError. The last
 * test repeats the listening comparison with the system's own soundfont, if there is one.
 */
#include "soundfont_subset.h"

#include <fluidsynth.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "host/sound/synth.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using soundfont::PresetId;
using soundfont::SoundFontError;

// Generator operators of the SoundFont 2 format. The amounts of Instrument and SampleId are
// indexes into another list, so they have to be renumbered when records before them are dropped.
constexpr uint16_t KeyRange = 43, Instrument = 41, SampleId = 53, SampleModes = 54, ReleaseVolEnv = 38;
// Sample types. A left or right sample also carries a link, the index of its other half.
constexpr uint16_t Mono = 1, Right = 2, Left = 4;
// Zero points written after each sample, so that interpolation at its end doesn't run into the
// next one.
constexpr uint32_t Padding = 46;
constexpr int Rate = 44100;
// FluidSynth counts channels from 0, so this is MIDI channel 10.
constexpr int DrumChannel = 9;

// Numbers in the file are little-endian, the low byte first.
void Put16(Bytes& to, uint16_t value) {
  to.push_back(static_cast<uint8_t>(value));
  to.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(Bytes& to, uint32_t value) {
  for (int i = 0; i < 4; ++i) to.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A name field is 20 bytes, filled up with zeros; a longer name is cut.
void PutName(Bytes& to, const std::string& name) {
  std::string padded = name;
  padded.resize(20, '\0');
  to.insert(to.end(), padded.begin(), padded.end());
}

// Reads two bytes without a bounds check, so the position must leave room for both.
uint16_t Get16(const Bytes& bytes, size_t at) { return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8); }
// The high half is widened before the shift; as a signed int, a value from 0x8000 up would run
// into the sign bit.
uint32_t Get32(const Bytes& bytes, size_t at) { return Get16(bytes, at) | static_cast<uint32_t>(Get16(bytes, at + 2)) << 16; }

// Four letters, a 32-bit size and the body. An odd body gets a zero byte that the size doesn't
// count: 5 bytes of body give a size of 5 and a chunk of 4 + 4 + 5 + 1 = 14 bytes.
Bytes Chunk(const std::string& id, const Bytes& body) {
  Bytes chunk(id.begin(), id.end());
  Put32(chunk, static_cast<uint32_t>(body.size()));
  chunk.insert(chunk.end(), body.begin(), body.end());
  if (body.size() & 1) chunk.push_back(0);
  return chunk;
}

// A LIST body starts with its own four-letter type, so its first chunk begins 12 bytes after the
// start of the list.
Bytes List(const std::string& type, const std::vector<Bytes>& chunks) {
  Bytes body(type.begin(), type.end());
  for (const Bytes& chunk : chunks) body.insert(body.end(), chunk.begin(), chunk.end());
  return Chunk("LIST", body);
}

// A soundfont written record by record, as small as shows what a subset must keep.
struct FixtureFont {
  using Zone = std::vector<std::pair<uint16_t, uint16_t>>;  // generators: operator, amount
  // Serves both presets and instruments; the program and bank are written for presets only.
  struct Header {
    std::string Name;
    uint16_t Program = 0, Bank = 0;
    std::vector<Zone> Zones;
  };
  struct Sample {
    std::string Name;
    // The link is an index into Samples and matters only for the left and right types.
    uint16_t Type = Mono, Link = 0;
    std::vector<int16_t> Points;
    bool Looped = false;
  };
  std::vector<Header> Presets, Instruments;
  std::vector<Sample> Samples;

  // Each level's headers, bags, one modulator a bag and generators, each list with its terminal.
  static void Level(const std::vector<Header>& headers, bool presets, Bytes& heads, Bytes& bags, Bytes& mods, Bytes& gens) {
    // Counts of the records written so far. A header stores the bag count before its own zones,
    // and a bag the generator and modulator counts before its own. So a record's share ends where
    // the next record's begins, and the last one needs the terminal record to end it.
    uint16_t bag = 0, gen = 0, mod = 0;
    for (const Header& header : headers) {
      PutName(heads, header.Name);
      if (presets) {
        Put16(heads, header.Program);
        Put16(heads, header.Bank);
      }
      Put16(heads, bag);
      // Three unused 32-bit fields. They bring a preset header to 20 + 2 + 2 + 2 + 12 = 38 bytes,
      // against 22 for an instrument's.
      if (presets) heads.resize(heads.size() + 12, 0);
      for (const Zone& zone : header.Zones) {
        Put16(bags, gen);
        Put16(bags, mod);
        ++bag;
        // A modulator of its own in each zone: velocity to attenuation, by an amount that says which zone.
        Put16(mods, 0x0502);
        Put16(mods, 48);
        // The bag count has already moved on, so the zones get 10, 20, 30 and so on in the order
        // written. The subset test reads these amounts to tell which zones were kept.
        Put16(mods, static_cast<uint16_t>(bag * 10));
        Put16(mods, 0);
        Put16(mods, 0);
        ++mod;
        // Written in the order given. The format wants a key range first in its zone and the
        // instrument or sample last, so the fixture's zones have to be listed that way.
        for (auto [op, amount] : zone) {
          Put16(gens, op);
          Put16(gens, amount);
          ++gen;
        }
      }
    }
    PutName(heads, presets ? "EOP" : "EOI");
    // Zeros in place of the program and bank, so that the bag index falls at the same offset as in
    // the other headers.
    if (presets) heads.resize(heads.size() + 4, 0);
    Put16(heads, bag);
    if (presets) heads.resize(heads.size() + 12, 0);
    Put16(bags, gen);
    Put16(bags, mod);
    mods.resize(mods.size() + 10, 0);
    gens.resize(gens.size() + 4, 0);
  }

  Bytes Write() const {
    Bytes smpl, shdr;
    for (const Sample& sample : Samples) {
      // Positions in a sample header count 16-bit points, not bytes, hence the division by 2. The
      // end is one past the last point, before the padding.
      const auto start = static_cast<uint32_t>(smpl.size() / 2), end = start + static_cast<uint32_t>(sample.Points.size());
      for (int16_t point : sample.Points) Put16(smpl, static_cast<uint16_t>(point));
      smpl.resize(smpl.size() + 2 * Padding, 0);
      PutName(shdr, sample.Name);
      Put32(shdr, start);
      Put32(shdr, end);
      // A looped sample repeats from 8 points after its start to 8 points before its end.
      Put32(shdr, sample.Looped ? start + 8 : start);
      Put32(shdr, sample.Looped ? end - 8 : end);
      Put32(shdr, Rate);
      // The key at which the sample sounds at its recorded pitch, middle C, and then a pitch
      // correction of 0.
      shdr.push_back(60);
      shdr.push_back(0);
      Put16(shdr, sample.Link);
      Put16(shdr, sample.Type);
    }
    PutName(shdr, "EOS");
    // The name's 20 bytes and 26 zeros make the 46 bytes of a sample header.
    shdr.resize(shdr.size() + 26, 0);
    Bytes phdr, pbag, pmod, pgen, inst, ibag, imod, igen;
    Level(Presets, true, phdr, pbag, pmod, pgen);
    Level(Instruments, false, inst, ibag, imod, igen);
    Bytes version;
    // Format version 2.1, major number first.
    Put16(version, 2);
    Put16(version, 1);
    const Bytes info = List("INFO", {Chunk("ifil", version), Chunk("isng", {'E', 'M', 'U', '8', '0', '0', '0', 0}),
                                     Chunk("INAM", {'F', 'i', 'x', 't', 'u', 'r', 'e', 0})});
    const Bytes sdta = List("sdta", {Chunk("smpl", smpl)});
    const Bytes pdta = List("pdta", {Chunk("phdr", phdr), Chunk("pbag", pbag), Chunk("pmod", pmod), Chunk("pgen", pgen),
                                     Chunk("inst", inst), Chunk("ibag", ibag), Chunk("imod", imod), Chunk("igen", igen),
                                     Chunk("shdr", shdr)});
    Bytes body{'s', 'f', 'b', 'k'};
    for (const Bytes* list : {&info, &sdta, &pdta}) body.insert(body.end(), list->begin(), list->end());
    return Chunk("RIFF", body);
  }
};

// A sine of the given number of cycles. Each sample in the fixture has its own cycles and level,
// so playing the wrong one changes the sound. The level must stay within 16 bits.
std::vector<int16_t> Wave(int length, double cycles, double level) {
  std::vector<int16_t> points;
  for (int i = 0; i < length; ++i) points.push_back(static_cast<int16_t>(level * std::sin(2 * std::numbers::pi * cycles * i / length)));
  return points;
}

// The low key goes in the low byte and the high key in the high byte: 30 to 80 gives 30 + 80 * 256
// = 20510.
uint16_t Keys(int low, int high) { return static_cast<uint16_t>(low | high << 8); }

// Four presets over three instruments and five samples. Kept with 0:0 and 128:0: the piano's
// instrument (a global zone and one sample) and the kit's, whose zone names only the left half of
// a stereo pair; dropped: the organ and the pad with the instrument and samples only they use,
// one of them before the kept samples so that every kept index moves.
FixtureFont Fixture() {
  FixtureFont font;
  // The kit's halves link to each other, 1 to 4 and 4 to 1. Of the five samples 1, 2 and 4 are
  // kept and become 0, 1 and 2, so both links have to change.
  font.Samples = {
      {"Organ wave", Mono, 0, Wave(400, 3, 9000), true},
      {"Kit left", Left, 4, Wave(600, 11, 12000)},
      {"Piano wave", Mono, 0, Wave(512, 4, 15000), true},
      {"Pad wave", Mono, 0, Wave(300, 2, 7000), true},
      {"Kit right", Right, 1, Wave(600, 13, 11000)},
  };
  // The piano's first zone names no sample and so applies to the whole instrument. Its release of
  // -2400 timecents is 2 to the power of -2, or 0.25 seconds.
  font.Instruments = {
      {"Organ", 0, 0, {{{KeyRange, Keys(0, 127)}, {SampleModes, 1}, {SampleId, 0}}, {{KeyRange, Keys(0, 127)}, {SampleModes, 1}, {SampleId, 3}}}},
      {"Piano", 0, 0, {{{ReleaseVolEnv, static_cast<uint16_t>(-2400)}}, {{KeyRange, Keys(0, 127)}, {SampleModes, 1}, {SampleId, 2}}}},
      {"Kit", 0, 0, {{{KeyRange, Keys(30, 80)}, {SampleId, 1}}}},
  };
  // The program comes before the bank here, the other way round from PresetId. The piano's global
  // zone adds 100 timecents to its instrument's release, so losing either global zone would change
  // how a released note dies away.
  font.Presets = {
      {"Organ", 19, 0, {{{Instrument, 0}}}},
      {"Piano", 0, 0, {{{ReleaseVolEnv, 100}}, {{KeyRange, Keys(0, 127)}, {Instrument, 1}}}},
      {"Kit", 0, 128, {{{Instrument, 2}}}},
      {"Pad", 1, 0, {{{Instrument, 0}}}},
  };
  return font;
}

// A fresh folder under the system's temporary folder, gone at the end with what is in it.
class Folder {
 public:
  // The process id keeps test programs running at the same time apart, and the serial number the
  // folders within one of them.
  Folder() : Path(fs::temp_directory_path() / ("clavimar-subset-" + std::to_string(::getpid()) + "-" + std::to_string(Serial++))) {
    fs::create_directories(Path);
  }
  ~Folder() {
    // With an error code remove_all reports a failure instead of throwing, which a destructor must
    // not do.
    std::error_code ignored;
    fs::remove_all(Path, ignored);
  }
  fs::path Write(const std::string& name, const Bytes& bytes) const {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anyone gets the path.
    std::ofstream(Path / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return Path / name;
  }
  const fs::path Path;

 private:
  static inline int Serial = 0;
};

// FluidSynth with one soundfont, dry, as the page's synth plays.
class Fluid {
 public:
  // The settings are filled in before the synth is created from them. A font that can't be loaded
  // leaves Id at FLUID_FAILED, which Loaded reports.
  explicit Fluid(const fs::path& font) : Settings(new_fluid_settings()) {
    fluid_settings_setnum(Settings, "synth.sample-rate", Rate);
    fluid_settings_setint(Settings, "synth.reverb.active", 0);
    fluid_settings_setint(Settings, "synth.chorus.active", 0);
    Synth = new_fluid_synth(Settings);
    Id = fluid_synth_sfload(Synth, font.c_str(), 1);
  }
  ~Fluid() {
    // The synth goes first, since it was built on the settings and may still use them.
    delete_fluid_synth(Synth);
    delete_fluid_settings(Settings);
  }
  // A copy would delete the same synth and settings a second time.
  Fluid(const Fluid&) = delete;
  Fluid& operator=(const Fluid&) = delete;

  bool Loaded() const { return Id != FLUID_FAILED; }
  // Ask only once Loaded is true, as the font is looked up by its id.
  bool Has(int bank, int program) const { return fluid_sfont_get_preset(fluid_synth_get_sfont_by_id(Synth, Id), bank, program) != nullptr; }

  // A note held for a fifth of a second and let go, with its release: the left and right samples.
  std::vector<float> Note(int channel, int program, int key) {
    // The synth keeps its state from one note to the next. Two synths can be compared only if both
    // play the same notes in the same order.
    fluid_synth_program_change(Synth, channel, program);
    fluid_synth_noteon(Synth, channel, key, 100);
    std::vector<float> sound = Render(Rate / 5);
    fluid_synth_noteoff(Synth, channel, key);
    // Goes on rendering after the key is let go, so the release is compared as well. Each part is
    // 44100 / 5 = 8820 frames.
    std::vector<float> release = Render(Rate / 5);
    sound.insert(sound.end(), release.begin(), release.end());
    return sound;
  }

 private:
  // The channels aren't interleaved: the whole left channel comes first, then the right.
  std::vector<float> Render(int frames) {
    std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
    fluid_synth_write_float(Synth, frames, left.data(), 0, 1, right.data(), 0, 1);
    left.insert(left.end(), right.begin(), right.end());
    return left;
  }

  fluid_settings_t* Settings;
  fluid_synth_t* Synth = nullptr;
  int Id = FLUID_FAILED;
};

double Peak(const std::vector<float>& samples) {
  double peak = 0;
  for (float sample : samples) peak = std::max(peak, std::fabs(static_cast<double>(sample)));
  return peak;
}

// The subset's records, list by list, as FluidSynth's loader reads them.
std::map<std::string, Bytes> Hydra(const Bytes& font) {
  std::map<std::string, Bytes> chunks;
  // A std::function, because the lambda calls itself for the chunks inside a list.
  const std::function<void(size_t, size_t)> walk = [&](size_t at, size_t end) {
    while (at + 8 <= end) {
      const std::string id(font.begin() + static_cast<long>(at), font.begin() + static_cast<long>(at) + 4);
      const uint32_t size = Get32(font, at + 4);
      // The children start after the list's id, size and type, 12 bytes, and end where its body
      // ends. The list itself isn't stored.
      if (id == "LIST") walk(at + 12, at + 8 + size);
      else chunks[id] = Bytes(font.begin() + static_cast<long>(at) + 8, font.begin() + static_cast<long>(at + 8 + size));
      // Steps over the padding byte of an odd chunk too; otherwise the next id would be read one
      // byte early.
      at += 8 + size + (size & 1);
    }
  };
  // Skips the RIFF id, its size and the form type.
  walk(12, font.size());
  return chunks;
}

// The bank comes first: 0:0 is the piano and 128:0 the drum kit.
const std::vector<PresetId> PianoAndKit = {{0, 0}, {128, 0}};

TEST(SoundFontSubset, GivenTwoPresetsThenFluidSynthLoadsOnlyThoseAndTheyRenderAsInTheWholeFont) {
  Folder folder;
  const Bytes whole = Fixture().Write();
  const fs::path wholePath = folder.Write("whole.sf2", whole);
  const fs::path subsetPath = folder.Write("subset.sf2", soundfont::SubsetSoundFont(whole, PianoAndKit));
  Fluid before(wholePath), after(subsetPath);
  ASSERT_TRUE(before.Loaded());
  ASSERT_TRUE(after.Loaded()) << "FluidSynth refused the subset";
  EXPECT_TRUE(after.Has(0, 0));
  EXPECT_TRUE(after.Has(128, 0));
  // The organ, program 19, and the pad, program 1, were not asked for.
  EXPECT_FALSE(after.Has(0, 19));
  EXPECT_FALSE(after.Has(0, 1));
  // The piano on a melodic channel, the kit (its stereo pair) on the drum channel.
  for (auto [channel, key] : {std::pair{0, 60}, std::pair{0, 72}, std::pair{DrumChannel, 54}}) {
    const std::vector<float> expected = before.Note(channel, 0, key);
    // Two silent renderings would be equal as well, so the whole font's note must first be heard.
    ASSERT_GT(Peak(expected), 0.01) << "the fixture's note " << key << " is silent";
    EXPECT_EQ(after.Note(channel, 0, key), expected) << "channel " << channel << " note " << key;
  }
}

TEST(SoundFontSubset, GivenTheSubsetThenItsListsEndInTerminalRecordsAndItsSamplesAreTheKeptOnesLinked) {
  const Bytes subset = soundfont::SubsetSoundFont(Fixture().Write(), PianoAndKit);
  auto hydra = Hydra(subset);
  const Bytes& phdr = hydra["phdr"];
  const Bytes& inst = hydra["inst"];
  const Bytes& shdr = hydra["shdr"];
  // Two presets and the terminal record, 38 bytes each.
  ASSERT_EQ(phdr.size(), 3 * 38u);
  // The text ends at the first filling zero, which works because these names are shorter than 20
  // bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&phdr[0])), "Piano");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&phdr[38])), "Kit");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&phdr[76])), "EOP");
  // Each terminal record's index is one past the last record of the list below.
  EXPECT_EQ(Get16(phdr, 76 + 24), hydra["pbag"].size() / 4 - 1);
  // The last four bytes are the terminal bag: its generator index, then its modulator index.
  EXPECT_EQ(Get16(hydra["pbag"], hydra["pbag"].size() - 4), hydra["pgen"].size() / 4 - 1);
  EXPECT_EQ(Get16(hydra["pbag"], hydra["pbag"].size() - 2), hydra["pmod"].size() / 10 - 1);
  ASSERT_EQ(inst.size(), 3 * 22u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&inst[44])), "EOI");
  EXPECT_EQ(Get16(inst, 44 + 20), hydra["ibag"].size() / 4 - 1);
  EXPECT_EQ(Get16(hydra["ibag"], hydra["ibag"].size() - 4), hydra["igen"].size() / 4 - 1);
  EXPECT_EQ(Get16(hydra["ibag"], hydra["ibag"].size() - 2), hydra["imod"].size() / 10 - 1);
  for (const char* list : {"pgen", "igen", "pmod", "imod"}) {
    const Bytes& records = hydra[list];
    // The second letter tells the two kinds apart: generator records have 4 bytes, modulator
    // records 10.
    const size_t size = list[1] == 'g' ? 4 : 10;
    EXPECT_EQ(Bytes(records.end() - static_cast<long>(size), records.end()), Bytes(size, 0)) << list << "'s terminal record";
  }
  // Each zone's own modulator came along with it: the piano's two zones', then the kit's one.
  const Bytes& pmod = hydra["pmod"];
  ASSERT_EQ(pmod.size(), 4 * 10u);
  // The amount is at offset 4 of each 10-byte record. The organ's zone had 10 and is gone, so 20
  // and 30 are the piano's and 40 the kit's.
  EXPECT_EQ(Get16(pmod, 4), 20);
  EXPECT_EQ(Get16(pmod, 14), 30);
  EXPECT_EQ(Get16(pmod, 24), 40);

  // The samples in the whole font's order, the pad's and the organ's gone; the kit's right half
  // kept for its left, though no zone names it, and the two linked at their new places.
  ASSERT_EQ(shdr.size(), 4 * 46u);
  std::vector<std::string> names;
  for (size_t at = 0; at < shdr.size(); at += 46) names.emplace_back(reinterpret_cast<const char*>(&shdr[at]));
  EXPECT_EQ(names, (std::vector<std::string>{"Kit left", "Piano wave", "Kit right", "EOS"}));
  // The link is at offset 42 of a sample header. The left half, now sample 0, points to 2, and the
  // right half, the third record at byte 92, points back to 0.
  EXPECT_EQ(Get16(shdr, 0 + 42), 2);
  EXPECT_EQ(Get16(shdr, 92 + 42), 0);
  const Bytes& igen = hydra["igen"];
  // Collects the sample indexes that the instruments' zones name. The piano's went from 2 to 1 and
  // the kit's from 1 to 0.
  std::vector<uint16_t> named;
  for (size_t at = 0; at < igen.size(); at += 4)
    if (Get16(igen, at) == SampleId) named.push_back(Get16(igen, at + 2));
  EXPECT_EQ(named, (std::vector<uint16_t>{1, 0}));
  // Each sample's points where its header says, the silence after it, the loop moved with it.
  const Bytes& smpl = hydra["smpl"];
  // In bytes: 1712 points and 3 * 46 of silence make 1850, times 2 is 3700.
  EXPECT_EQ(smpl.size(), 2 * (600 + 512 + 600 + 3 * Padding));
  // The piano is the second record. Its start, end, loop start and loop end are at offsets 20, 24,
  // 28 and 32: the start is 600 + 46 = 646, the end 1158, and the loop runs from 654 to 1150.
  const uint32_t pianoStart = Get32(shdr, 46 + 20);
  EXPECT_EQ(pianoStart, 600 + Padding);
  EXPECT_EQ(Get32(shdr, 46 + 24), pianoStart + 512);
  EXPECT_EQ(Get32(shdr, 46 + 28), pianoStart + 8);
  EXPECT_EQ(Get32(shdr, 46 + 32), pianoStart + 512 - 8);
  const std::vector<int16_t> wave = Wave(512, 4, 15000);
  EXPECT_EQ(static_cast<int16_t>(Get16(smpl, 2 * (pianoStart + 100))), wave[100]);
  EXPECT_EQ(Get16(smpl, 2 * (pianoStart + 512)), 0);
}

TEST(SoundFontSubset, GivenAnOptionalPresetTheFontLacksThenItIsLeftOutAndOneAskedForAloneIsAnError) {
  const Bytes whole = Fixture().Write();
  // The third member marks a preset as optional. With 128:99 left out, the result must equal, byte
  // for byte, a subset cut for the piano alone.
  const std::vector<PresetId> withOptional = {{0, 0}, {128, 99, true}};
  EXPECT_EQ(soundfont::SubsetSoundFont(whole, withOptional), soundfont::SubsetSoundFont(whole, std::vector<PresetId>{{0, 0}}));
  const std::vector<PresetId> missing = {{0, 0}, {128, 99}};
  EXPECT_THROW(soundfont::SubsetSoundFont(whole, missing), SoundFontError);
}

struct BadFont {
  const char* Name;
  std::function<void(Bytes&)> Damage;
};

// Gives the offset of the first match, or the size of the data when there is none. The damage
// below adds 8 to it to get past a chunk's id and size to its first record.
size_t Find(const Bytes& bytes, const std::string& id) {
  return static_cast<size_t>(std::search(bytes.begin(), bytes.end(), id.begin(), id.end()) - bytes.begin());
}

// The file cut at `size`, its RIFF header saying so.
void Truncate(Bytes& font, size_t size) {
  font.resize(size);
  // The RIFF size leaves out the 8 bytes of the id and the size itself. Setting it makes the
  // missing list the fault under test, not a wrong length.
  const auto body = static_cast<uint32_t>(size - 8);
  for (size_t i = 0; i < 4; ++i) font[4 + i] = static_cast<uint8_t>(body >> (8 * i));
}

class DamagedFont : public testing::TestWithParam<BadFont> {};

TEST_P(DamagedFont, GivenADamagedFontThenTheSubsetIsRefused) {
  Bytes font = Fixture().Write();
  GetParam().Damage(font);
  EXPECT_THROW(soundfont::SubsetSoundFont(font, PianoAndKit), SoundFontError);
}

// Offsets follow the fixture's records. The kit's instrument generator is the fifth in pgen, after
// one of the organ's and three of the piano's, and its amount is 2 bytes in. In shdr the piano is
// record 2, whose end becomes at least 0x7F0000, and the kit's left half is record 1, whose link
// becomes 9 with only five samples. The piano's first bag becomes 9 while the kit's is 3, so its
// range would run backwards.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFont,
    testing::Values(
        BadFont{"NotRiff", [](Bytes& font) { font[0] = 'X'; }},
        BadFont{"CutShort", [](Bytes& font) { font.resize(font.size() / 2); }},
        BadFont{"NoHydra", [](Bytes& font) { Truncate(font, Find(font, "pdta") - 8); }},
        BadFont{"ChunkPastItsList", [](Bytes& font) { font[Find(font, "pbag") + 5] = 0x7F; }},
        // The kit's zone names instrument 3 of three; the piano's sample lies past the data.
        BadFont{"InstrumentMissing", [](Bytes& font) { font[Find(font, "pgen") + 8 + 4 * 4 + 2] = 3; }},
        BadFont{"SampleOutsideData", [](Bytes& font) { font[Find(font, "shdr") + 8 + 2 * 46 + 24 + 2] = 0x7F; }},
        BadFont{"StereoPartnerMissing", [](Bytes& font) { font[Find(font, "shdr") + 8 + 46 + 42] = 9; }},
        BadFont{"BagsOutOfOrder", [](Bytes& font) { font[Find(font, "phdr") + 8 + 38 + 24] = 9; }}),
    [](const testing::TestParamInfo<BadFont>& info) { return info.param.Name; });

// Id is compared only when the text is valid; the refused ones leave it empty.
struct PresetText {
  const char* Text;
  bool Valid;
  PresetId Id;
};

class PresetWords : public testing::TestWithParam<PresetText> {};

TEST_P(PresetWords, GivenAPresetAsWordsThenItIsReadOrRefused) {
  if (GetParam().Valid) EXPECT_EQ(soundfont::ParsePresetId(GetParam().Text), GetParam().Id);
  else EXPECT_THROW(soundfont::ParsePresetId(GetParam().Text), SoundFontError);
}

// The text is bank:program, with a question mark for an optional preset. Banks go up to 128 and
// programs up to 127, so 129:0 and 0:128 are each one too high. A missing number, a third part, a
// word or a minus sign is refused.
INSTANTIATE_TEST_SUITE_P(Words, PresetWords,
                         testing::Values(PresetText{"0:0", true, {0, 0}}, PresetText{"128:0", true, {128, 0}},
                                         PresetText{"128:99?", true, {128, 99, true}}, PresetText{"129:0", false, {}},
                                         PresetText{"0:128", false, {}}, PresetText{"0:", false, {}},
                                         PresetText{":5", false, {}}, PresetText{"0:0:0", false, {}},
                                         PresetText{"piano", false, {}}, PresetText{"-1:0", false, {}}));

// The system's General MIDI soundfont cut as the page's build cuts it: the piano over the whole
// keyboard and the answers' drums as the program plays them (patch 99 on channel 10, which
// FluidSynth takes from the standard kit), exactly as the whole font plays them.
TEST(SoundFontSubset, GivenTheSystemsSoundFontThenThePianoAndTheAnswerDrumsSoundAsInTheWholeOne) {
  const std::string system = host::DefaultSoundFont();
  // The test depends on what the machine has installed, so it is skipped rather than failed
  // without a soundfont.
  if (system.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
  std::ifstream in(system, std::ios::binary);
  const Bytes whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Folder folder;
  // 128:99 is optional because a font need not have a kit under that number; 128:0 is there for
  // FluidSynth to fall back on.
  const Bytes subset = soundfont::SubsetSoundFont(whole, std::vector<PresetId>{{0, 0}, {128, 0}, {128, 99, true}});
  // A subset that kept nearly everything would sound right too, so its size is checked as well.
  EXPECT_LT(subset.size(), whole.size() / 4);
  // The whole font is loaded from where it is installed, and only the subset is written to the
  // folder.
  Fluid before(system), after(folder.Write("start.sf2", subset));
  ASSERT_TRUE(after.Loaded());
  for (auto [channel, program, key] : {std::tuple{0, 0, 21}, std::tuple{0, 0, 60}, std::tuple{0, 0, 108},
                                       std::tuple{DrumChannel, 99, 54}, std::tuple{DrumChannel, 99, 55}}) {
    // Keys 21, 60 and 108 are the piano's lowest, middle C and highest, which may use different
    // samples.
    const std::vector<float> expected = before.Note(channel, program, key);
    ASSERT_GT(Peak(expected), 0.01);
    EXPECT_EQ(after.Note(channel, program, key), expected) << "channel " << channel << " note " << key;
  }
}

}  // namespace
