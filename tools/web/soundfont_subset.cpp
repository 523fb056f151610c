/*
 * Cuts a soundfont down to chosen presets, wholly in memory. The input is walked as RIFF chunks,
 * and its parts stay views into the caller's bytes until the output is built. The walk goes down
 * from the presets through their zones to instruments, then to samples and their stereo partners,
 * and collects the indices to keep. Only then are the levels copied, because a copied zone needs
 * the new number of the record it names one level below. Sizes and indices that don't fit their
 * lists end the work with a SoundFontError. Nothing is kept between calls.
 */
#include "soundfont_subset.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <optional>
#include <set>

namespace soundfont {
namespace {

// The four-letter id and the 32-bit size before each chunk's body; the size doesn't count these
// eight bytes.
constexpr size_t ChunkHeaderSize = 8;
constexpr size_t NameSize = 20;
// Sizes of the records as they lie in the file. Fields are read by byte offset, so no struct's
// padding or alignment comes into it.
constexpr size_t PresetHeaderSize = 38, BagSize = 4, ModulatorSize = 10, GeneratorSize = 4;
constexpr size_t InstrumentSize = 22, SampleHeaderSize = 46;
// Where each record keeps its index into the next list.
constexpr size_t PresetBankOffset = 22, PresetBagOffset = 24, InstrumentBagOffset = 20;
constexpr size_t SampleStartOffset = 20, SampleEndOffset = 24, SampleLoopStartOffset = 28,
                 SampleLoopEndOffset = 32, SampleLinkOffset = 42, SampleTypeOffset = 44;
// The two generators whose amount is an index, not a setting: a preset zone's instrument and an
// instrument zone's sample. They are what must be followed and renumbered.
constexpr uint16_t InstrumentGenerator = 41, SampleIdGenerator = 53;
// Bits of a sample's type. A sample with either one set has no partner to follow through its link
// field.
constexpr uint16_t MonoSample = 1, RomSample = 0x8000;
// The data points of silence the format asks for after each sample, which interpolation reads.
constexpr uint32_t SamplePadding = 46;
// Banks go one past the MIDI range because soundfonts keep percussion in bank 128.
constexpr uint16_t HighestBank = 128, HighestProgram = 127;

// Little-endian whatever the host: bytes 34 12 (hex) give 0x1234. There is no range check here, so
// callers make sure that both bytes exist.
uint16_t Read16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Each byte is widened to unsigned before its shift; as a plain int, a high top byte would be
// shifted into the sign bit.
uint32_t Read32(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

void Write16(std::span<uint8_t> bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Write32(std::span<uint8_t> bytes, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

bool IdIs(std::span<const uint8_t> bytes, size_t at, const char* id) { return std::memcmp(&bytes[at], id, 4) == 0; }

// Body is a view without the header or the pad byte, and is valid only as long as the bytes it was
// cut from.
struct Chunk {
  std::string Id;
  std::span<const uint8_t> Body;
};

// The chunks one after another in `bytes`, each padded to an even length.
std::vector<Chunk> ReadChunks(std::span<const uint8_t> bytes, const std::string& where) {
  std::vector<Chunk> chunks;
  size_t at = 0;
  while (at + ChunkHeaderSize <= bytes.size()) {
    const uint32_t size = Read32(bytes, at + 4);
    // Compared by subtraction, which can't wrap: the loop condition has already made sure that the
    // header fits.
    if (size > bytes.size() - at - ChunkHeaderSize) throw SoundFontError(where + ": a chunk runs past the end of the file");
    chunks.push_back({std::string(reinterpret_cast<const char*>(&bytes[at]), 4), bytes.subspan(at + ChunkHeaderSize, size)});
    // A body of 5 bytes moves on by 8 + 5 + 1 = 14. If the last pad byte is absent, `at` ends one
    // past the end and the loop stops; a tail too short for a header is ignored.
    at += ChunkHeaderSize + size + (size & 1);
  }
  return chunks;
}

// A list of fixed-size records ending in the terminal record.
struct Records {
  // A view into the file, which must outlive it. Count divides by Size, so a Records is usable
  // only once ReadHydra has set both.
  std::span<const uint8_t> Bytes;
  size_t Size = 0;
  size_t Count() const { return Bytes.size() / Size; }  // the terminal record included
  std::span<const uint8_t> operator[](size_t index) const { return Bytes.subspan(index * Size, Size); }
};

// The nine lists of the pdta part. Records in one list hold indices into another, and a record's
// range ends where the next record's begins, which is why each list needs its terminal record.
struct Hydra {
  Records PresetHeaders, PresetBags, PresetModulators, PresetGenerators;
  Records Instruments, InstrumentBags, InstrumentModulators, InstrumentGenerators, SampleHeaders;
};

Hydra ReadHydra(std::span<const uint8_t> pdta) {
  std::map<std::string, std::span<const uint8_t>> found;
  // Where an id comes twice, emplace keeps the first chunk.
  for (const Chunk& chunk : ReadChunks(pdta, "pdta")) found.emplace(chunk.Id, chunk.Body);
  auto records = [&](const char* id, size_t size) {
    auto chunk = found.find(id);
    if (chunk == found.end()) throw SoundFontError(std::string("the soundfont has no ") + id + " chunk");
    // Every list holds at least its terminal record.
    if (chunk->second.size() % size != 0 || chunk->second.empty())
      throw SoundFontError(std::string("the ") + id + " chunk is not a whole number of records");
    return Records{chunk->second, size};
  };
  // In the order of Hydra's members. They all have one type, so a swapped pair would still
  // compile.
  return {records("phdr", PresetHeaderSize), records("pbag", BagSize), records("pmod", ModulatorSize),
          records("pgen", GeneratorSize), records("inst", InstrumentSize), records("ibag", BagSize),
          records("imod", ModulatorSize), records("igen", GeneratorSize), records("shdr", SampleHeaderSize)};
}

// The range [first, last) of the next list that record `index` of a list owns, read at `offset`
// in it and in the record after it.
std::pair<size_t, size_t> Owned(const Records& list, size_t index, size_t offset, size_t nextCount, const char* what) {
  // Reads the record after `index` too, so `index` must not be the terminal record. Bag indices 12
  // and 15 give bags 12, 13 and 14; equal indices give an empty range.
  const size_t first = Read16(list[index], offset), last = Read16(list[index + 1], offset);
  // `last` may be the terminal record's index but no higher, so that each record in the range has
  // one after it and can be passed to Owned in turn.
  if (first > last || last >= nextCount) throw SoundFontError(std::string("the soundfont's ") + what + " point outside their lists");
  return {first, last};
}

// One level of the hydra, presets or instruments: the kept records, with their bags, each bag's
// generators and modulators, copied as they were but for the indices into the next level.
struct Level {
  // Records back to back as raw bytes; a list's length divided by its record size is the index the
  // next record will get.
  std::vector<uint8_t> Headers, Bags, Modulators, Generators;
};

// `link` is the generator whose amount names a record of the level below, renumbered by `newIndex`.
Level CopyLevel(const Records& headers, size_t bagOffset, const Records& bags, const Records& modulators,
                const Records& generators, const std::vector<size_t>& kept, uint16_t link,
                const std::map<size_t, size_t>& newIndex, const char* what) {
  Level level;
  auto append = [](std::vector<uint8_t>& to, std::span<const uint8_t> record) { to.insert(to.end(), record.begin(), record.end()); };
  for (size_t index : kept) {
    std::vector<uint8_t> header(headers[index].begin(), headers[index].end());
    // Set before this record's bags are appended, so the count so far is the index of its first
    // bag. With 6 bags already copied, the header gets 6.
    Write16(header, bagOffset, static_cast<uint16_t>(level.Bags.size() / BagSize));
    append(level.Headers, header);
    // Read from the source header, since the copy already holds the new index.
    const auto [firstBag, lastBag] = Owned(headers, index, bagOffset, bags.Count(), what);
    for (size_t bag = firstBag; bag < lastBag; ++bag) {
      std::vector<uint8_t> newBag(BagSize);
      // As with the header, both counts are taken before the bag's own generators and modulators
      // are added.
      Write16(newBag, 0, static_cast<uint16_t>(level.Generators.size() / GeneratorSize));
      Write16(newBag, 2, static_cast<uint16_t>(level.Modulators.size() / ModulatorSize));
      append(level.Bags, newBag);
      const auto [firstGenerator, lastGenerator] = Owned(bags, bag, 0, generators.Count(), what);
      for (size_t generator = firstGenerator; generator < lastGenerator; ++generator) {
        std::vector<uint8_t> record(generators[generator].begin(), generators[generator].end());
        // `at` finds each number as long as `newIndex` was built from what Named gave for the same
        // `kept` and `link`; SubsetSoundFont calls the two in that way.
        if (Read16(record, 0) == link) Write16(record, 2, static_cast<uint16_t>(newIndex.at(Read16(record, 2))));
        append(level.Generators, record);
      }
      const auto [firstModulator, lastModulator] = Owned(bags, bag, 2, modulators.Count(), what);
      for (size_t modulator = firstModulator; modulator < lastModulator; ++modulator) append(level.Modulators, modulators[modulator]);
    }
  }
  // The terminal records: the header's name kept ("EOP", "EOI"), its bag index the end.
  std::vector<uint8_t> terminal(headers[headers.Count() - 1].begin(), headers[headers.Count() - 1].end());
  Write16(terminal, bagOffset, static_cast<uint16_t>(level.Bags.size() / BagSize));
  append(level.Headers, terminal);
  // The terminal bag closes the last real bag's ranges: without it, the last zone would have no
  // end for its generators and modulators.
  std::vector<uint8_t> lastBag(BagSize);
  Write16(lastBag, 0, static_cast<uint16_t>(level.Generators.size() / GeneratorSize));
  Write16(lastBag, 2, static_cast<uint16_t>(level.Modulators.size() / ModulatorSize));
  append(level.Bags, lastBag);
  // One zeroed terminal record for each of the two lists, not counted in the terminal bag's
  // indices above.
  level.Generators.resize(level.Generators.size() + GeneratorSize, 0);
  level.Modulators.resize(level.Modulators.size() + ModulatorSize, 0);
  return level;
}

// What records of the level below the kept records' zones name through generator `link`.
std::set<size_t> Named(const Records& headers, size_t bagOffset, const Records& bags, const Records& generators,
                       const std::vector<size_t>& kept, uint16_t link, size_t below, const char* what) {
  // A set, so that a record shared by several zones is kept once, and in ascending order, which
  // keeps the file's order in the copy.
  std::set<size_t> named;
  for (size_t index : kept) {
    const auto [firstBag, lastBag] = Owned(headers, index, bagOffset, bags.Count(), what);
    for (size_t bag = firstBag; bag < lastBag; ++bag) {
      const auto [firstGenerator, lastGenerator] = Owned(bags, bag, 0, generators.Count(), what);
      for (size_t generator = firstGenerator; generator < lastGenerator; ++generator) {
        if (Read16(generators[generator], 0) != link) continue;
        const size_t target = Read16(generators[generator], 2);
        // The terminal record is no instrument or sample.
        if (target + 1 >= below) throw SoundFontError(std::string("a zone of the soundfont's ") + what + " names one it lacks");
        named.insert(target);
      }
    }
  }
  return named;
}

// Builds a LIST chunk of the given type. Each size leaves out the pad byte after an odd body,
// while the list's own size counts it: one body of 3 bytes makes a list of 24 bytes with 16 as its
// size.
std::vector<uint8_t> ListChunk(const char* type, const std::vector<std::pair<const char*, std::vector<uint8_t>>>& chunks) {
  std::vector<uint8_t> list{'L', 'I', 'S', 'T', 0, 0, 0, 0};
  list.insert(list.end(), type, type + 4);
  for (const auto& [id, body] : chunks) {
    list.insert(list.end(), id, id + 4);
    list.resize(list.size() + 4);
    Write32(list, list.size() - 4, static_cast<uint32_t>(body.size()));
    list.insert(list.end(), body.begin(), body.end());
    if (body.size() & 1) list.push_back(0);
  }
  // The size was left zero at the start, since it is known only now.
  Write32(list, 4, static_cast<uint32_t>(list.size() - ChunkHeaderSize));
  return list;
}

}  // namespace

// Takes "128:0?" as bank 128, program 0, optional. The "?" is cut off first so that the program is
// digits alone.
PresetId ParsePresetId(const std::string& text) {
  PresetId id;
  std::string_view rest = text;
  if (rest.ends_with('?')) {
    id.Optional = true;
    rest.remove_suffix(1);
  }
  const size_t colon = rest.find(':');
  // True only if the whole part is one number in range: from_chars refuses signs, spaces and
  // values too big for 16 bits, and the test on `end` refuses trailing text such as "1x".
  auto number = [&](std::string_view part, uint16_t highest, uint16_t& value) {
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    return error == std::errc() && end == part.data() + part.size() && !part.empty() && value <= highest;
  };
  if (colon == std::string_view::npos || !number(rest.substr(0, colon), HighestBank, id.Bank) ||
      !number(rest.substr(colon + 1), HighestProgram, id.Program))
    throw SoundFontError("not a preset (BANK:PROGRAM, BANK:PROGRAM?): " + text);
  return id;
}

// Gives the new file's bytes, or throws without a partial result. If every wanted preset is
// optional and absent, the lists hold only their terminal records.
std::vector<uint8_t> SubsetSoundFont(std::span<const uint8_t> file, std::span<const PresetId> presets) {
  // The length is tested first, because IdIs reads four bytes without a check.
  if (file.size() < 12 || !IdIs(file, 0, "RIFF") || !IdIs(file, 8, "sfbk")) throw SoundFontError("not an SF2 soundfont");
  const uint32_t riffSize = Read32(file, 4);
  // The RIFF size counts from byte 8 and so includes "sfbk"; the 4 taken off below are that id.
  // Bytes after the RIFF chunk are ignored.
  if (riffSize < 4 || riffSize > file.size() - ChunkHeaderSize) throw SoundFontError("the soundfont is cut short");
  std::map<std::string, std::span<const uint8_t>> lists;
  for (const Chunk& chunk : ReadChunks(file.subspan(12, riffSize - 4), "RIFF")) {
    // The list's type is the first four bytes of its body and is cut off here, leaving just its
    // chunks. The first list of a type wins.
    if (chunk.Id == "LIST" && chunk.Body.size() >= 4) lists.emplace(std::string(reinterpret_cast<const char*>(chunk.Body.data()), 4), chunk.Body.subspan(4));
  }
  for (const char* type : {"INFO", "sdta", "pdta"})
    if (!lists.contains(type)) throw SoundFontError(std::string("the soundfont has no ") + type + " list");

  std::span<const uint8_t> samples, samples24;
  for (const Chunk& chunk : ReadChunks(lists["sdta"], "sdta")) {
    if (chunk.Id == "smpl") samples = chunk.Body;
    if (chunk.Id == "sm24") samples24 = chunk.Body;
  }
  // Two bytes to a point in smpl, one in sm24. Sample headers count in points, so byte offsets
  // differ between the two.
  const size_t points = samples.size() / 2;
  // The low bytes of 24-bit samples count only where there is one for each point.
  if (samples24.size() < points) samples24 = {};
  const Hydra hydra = ReadHydra(lists["pdta"]);

  // The presets, as the file orders them.
  std::vector<size_t> keptPresets;
  for (const PresetId& wanted : presets) {
    std::optional<size_t> found;
    // Stops short of the terminal header, which is no preset. There is no break, so the last of
    // several presets with the same numbers is taken.
    for (size_t index = 0; index + 1 < hydra.PresetHeaders.Count(); ++index) {
      const auto header = hydra.PresetHeaders[index];
      // The program number comes straight after the name, so NameSize is also its offset.
      if (Read16(header, NameSize) == wanted.Program && Read16(header, PresetBankOffset) == wanted.Bank) found = index;
    }
    if (found) keptPresets.push_back(*found);
    else if (!wanted.Optional)
      throw SoundFontError("the soundfont has no preset " + std::to_string(wanted.Bank) + ":" + std::to_string(wanted.Program));
  }
  // A preset asked for twice is kept once.
  std::sort(keptPresets.begin(), keptPresets.end());
  keptPresets.erase(std::unique(keptPresets.begin(), keptPresets.end()), keptPresets.end());

  const std::set<size_t> instrumentSet = Named(hydra.PresetHeaders, PresetBagOffset, hydra.PresetBags, hydra.PresetGenerators,
                                               keptPresets, InstrumentGenerator, hydra.Instruments.Count(), "presets");
  const std::vector<size_t> keptInstruments(instrumentSet.begin(), instrumentSet.end());
  std::set<size_t> sampleSet = Named(hydra.Instruments, InstrumentBagOffset, hydra.InstrumentBags, hydra.InstrumentGenerators,
                                     keptInstruments, SampleIdGenerator, hydra.SampleHeaders.Count(), "instruments");
  // A stereo sample's partner plays with it, whether or not a zone names it.
  for (std::vector<size_t> next(sampleSet.begin(), sampleSet.end()); !next.empty();) {
    const size_t sample = next.back();
    next.pop_back();
    const auto header = hydra.SampleHeaders[sample];
    // Mono and ROM samples end the walk here. For the others, left sample 4 linked to 5 adds 5;
    // then 5 links back to 4, which is already in the set, so the walk ends.
    if (Read16(header, SampleTypeOffset) & (MonoSample | RomSample)) continue;
    const size_t partner = Read16(header, SampleLinkOffset);
    if (partner + 1 >= hydra.SampleHeaders.Count()) throw SoundFontError("a stereo sample of the soundfont links to one it lacks");
    if (sampleSet.insert(partner).second) next.push_back(partner);
  }
  const std::vector<size_t> keptSamples(sampleSet.begin(), sampleSet.end());

  // Old index to new. Kept instruments 2, 7 and 9 become 0, 1 and 2.
  std::map<size_t, size_t> newInstrument, newSample;
  for (size_t i = 0; i < keptInstruments.size(); ++i) newInstrument[keptInstruments[i]] = i;
  for (size_t i = 0; i < keptSamples.size(); ++i) newSample[keptSamples[i]] = i;

  const Level presetLevel = CopyLevel(hydra.PresetHeaders, PresetBagOffset, hydra.PresetBags, hydra.PresetModulators,
                                      hydra.PresetGenerators, keptPresets, InstrumentGenerator, newInstrument, "presets");
  const Level instrumentLevel = CopyLevel(hydra.Instruments, InstrumentBagOffset, hydra.InstrumentBags, hydra.InstrumentModulators,
                                          hydra.InstrumentGenerators, keptInstruments, SampleIdGenerator, newSample, "instruments");

  // Each sample's points with the silence after it, taken from the file where it has them; the
  // loop points move with the sample.
  std::vector<uint8_t> newSamples, newSamples24, sampleHeaders;
  for (size_t sample : keptSamples) {
    std::vector<uint8_t> header(hydra.SampleHeaders[sample].begin(), hydra.SampleHeaders[sample].end());
    const uint32_t start = Read32(header, SampleStartOffset), end = Read32(header, SampleEndOffset);
    // With start <= end <= points, the subtraction for `copied` below can't go under zero.
    if (start > end || end > points) throw SoundFontError("a sample of the soundfont lies outside its sample data");
    const uint32_t newStart = static_cast<uint32_t>(newSamples.size() / 2);
    // For start 1000, end 1500 and 1520 points in the file, 520 points are copied and the resize
    // adds 26 of silence: 546 in all, the 500 of the sample and its 46. The sum is made in size_t
    // so that an end near the 32-bit limit doesn't wrap.
    const size_t copied = std::min<size_t>(end + size_t{SamplePadding}, points) - start;
    newSamples.insert(newSamples.end(), samples.begin() + 2 * start, samples.begin() + 2 * (start + copied));
    newSamples.resize(newSamples.size() + 2 * (end + size_t{SamplePadding} - start - copied), 0);
    if (!samples24.empty()) {
      // The same points as above at one byte each, so both lists stay in step and one set of
      // header offsets serves both.
      newSamples24.insert(newSamples24.end(), samples24.begin() + start, samples24.begin() + start + copied);
      newSamples24.resize(newSamples24.size() + (end + size_t{SamplePadding} - start - copied), 0);
    }
    // Shifts a point as far as its sample moved: with start 1000 and newStart 546, a loop start of
    // 1200 becomes 746. The sum is signed because a loop point may lie before its sample's start;
    // a result below zero becomes 0.
    const auto moved = [&](uint32_t point) {
      const int64_t at = int64_t{newStart} + int64_t{point} - int64_t{start};
      return static_cast<uint32_t>(std::max<int64_t>(at, 0));
    };
    for (size_t offset : {SampleStartOffset, SampleEndOffset, SampleLoopStartOffset, SampleLoopEndOffset})
      Write32(header, offset, moved(Read32(header, offset)));
    // The same test as in the partner walk, so each link renumbered here has its partner in
    // newSample. Other samples keep their link field as it was.
    if (!(Read16(header, SampleTypeOffset) & (MonoSample | RomSample)))
      Write16(header, SampleLinkOffset, static_cast<uint16_t>(newSample.at(Read16(header, SampleLinkOffset))));
    sampleHeaders.insert(sampleHeaders.end(), header.begin(), header.end());
  }
  const auto terminalSample = hydra.SampleHeaders[hydra.SampleHeaders.Count() - 1];
  sampleHeaders.insert(sampleHeaders.end(), terminalSample.begin(), terminalSample.end());

  std::vector<std::pair<const char*, std::vector<uint8_t>>> sampleChunks{{"smpl", newSamples}};
  if (!samples24.empty()) sampleChunks.emplace_back("sm24", newSamples24);
  // The INFO list as it was: the same soundfont, its names, copyright and version.
  std::vector<uint8_t> info{'L', 'I', 'S', 'T', 0, 0, 0, 0, 'I', 'N', 'F', 'O'};
  info.insert(info.end(), lists["INFO"].begin(), lists["INFO"].end());
  // The pad byte is added before the size is written, so the size counts it and the next list
  // starts at an even offset.
  if (info.size() & 1) info.push_back(0);
  Write32(info, 4, static_cast<uint32_t>(info.size() - ChunkHeaderSize));
  const std::vector<uint8_t> sampleList = ListChunk("sdta", sampleChunks);
  const std::vector<uint8_t> hydraList = ListChunk("pdta", {{"phdr", presetLevel.Headers}, {"pbag", presetLevel.Bags},
      {"pmod", presetLevel.Modulators}, {"pgen", presetLevel.Generators}, {"inst", instrumentLevel.Headers},
      {"ibag", instrumentLevel.Bags}, {"imod", instrumentLevel.Modulators}, {"igen", instrumentLevel.Generators},
      {"shdr", sampleHeaders}});

  std::vector<uint8_t> out{'R', 'I', 'F', 'F', 0, 0, 0, 0, 's', 'f', 'b', 'k'};
  for (const auto& list : {info, sampleList, hydraList}) out.insert(out.end(), list.begin(), list.end());
  Write32(out, 4, static_cast<uint32_t>(out.size() - ChunkHeaderSize));
  return out;
}

}  // namespace soundfont
