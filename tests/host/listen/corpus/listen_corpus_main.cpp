// listen_corpus: recordings for the listener's tests and benchmark.
//   listen_corpus render [--soundfont=PATH] [--program=N] [--channel=N] [--velocity=V] [--cents=C]
//                        [--effects=LIST]
//                        OUT.wav NOTE:ON:OFF ...
//   listen_corpus corpus OUTDIR
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/listen/corpus/corpus.h"
#include "host/listen/corpus/recording.h"

namespace {

// Exit codes: 2 where the command line can't be used, 1 where the work itself failed.
constexpr int BadWords = 2;
constexpr int Failed = 1;

const char* const Usage =
    "usage: listen_corpus render [--soundfont=PATH] [--program=N] [--channel=N] [--velocity=V] [--cents=C] "
    "[--effects=dry|room|noise|mic,...] OUT.wav NOTE:ON:OFF ... | listen_corpus corpus OUTDIR";

int Bad(const std::string& why) {
  std::fprintf(stderr, "listen_corpus: %s\n", why.c_str());
  return BadWords;
}

int Render(const std::vector<std::string>& words) {
  corpus::Instrument instrument;
  corpus::Effects effects;
  std::string out;
  std::vector<corpus::Played> notes;
  for (const std::string& word : words) {
    // Gives the text after "name=", so "--program=5" yields "5". A bare "--program" yields nothing
    // and ends up as an unknown option below.
    const auto value = [&](const std::string& name) -> std::optional<std::string> {
      if (word.rfind(name + "=", 0) != 0) return std::nullopt;
      return word.substr(name.size() + 1);
    };
    if (auto path = value("--soundfont")) {
      if (!std::filesystem::is_regular_file(*path)) return Bad("no soundfont at " + *path);
      instrument.SoundFont = *path;
    } else if (auto program = value("--program")) {
      if (!corpus::ParseInt(*program, 0, 127, instrument.Program)) return Bad("bad program: " + word);
    } else if (auto channel = value("--channel")) {
      if (!corpus::ParseInt(*channel, corpus::FirstChannel, corpus::LastChannel, instrument.Channel))
        return Bad("bad channel: " + word);
    } else if (auto velocity = value("--velocity")) {
      // Velocity starts at 1 because RenderNotes reads 0 as letting the note go.
      if (!corpus::ParseInt(*velocity, 1, 127, instrument.Velocity)) return Bad("bad velocity: " + word);
    } else if (auto cents = value("--cents")) {
      if (!corpus::ParseInt(*cents, -corpus::MostCents, corpus::MostCents, instrument.Cents))
        return Bad("bad cents (-100 to 100): " + word);
    } else if (auto list = value("--effects")) {
      const auto parsed = corpus::ParseEffects(*list);
      if (!parsed) return Bad("bad effects (dry, room, noise, mic): " + word);
      // A later list replaces an earlier one; the two are not joined.
      effects = *parsed;
    } else if (word.rfind("--", 0) == 0) {
      // This has to come before the output name is taken, or a mistyped option would become the
      // name of the file.
      return Bad("unknown option: " + word);
    } else if (out.empty()) {
      // The first word that is no option is the output, and those after it are notes. Options may
      // stand anywhere, even after the notes, since nothing is rendered until all words are read.
      out = word;
    } else {
      const auto note = corpus::ParsePlayed(word);
      if (!note) return Bad("bad note (NOTE:ON:OFF, MIDI note and seconds): " + word);
      notes.push_back(*note);
    }
  }
  // Only the output is required. With no notes, RecordingSeconds() gives just the tail, and the
  // file is silence of that length, with any effects applied.
  if (out.empty()) return Bad(Usage);
  try {
    corpus::WriteWav(out, corpus::ApplyEffects(corpus::RenderNotes(instrument, notes, corpus::RecordingSeconds(notes)),
                                               effects));
  } catch (const corpus::RecordingError& error) {
    std::fprintf(stderr, "listen_corpus: %s\n", error.what());
    return Failed;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  // The command is taken off the front next, which needs at least one word.
  if (words.empty()) return Bad(Usage);
  const std::vector<std::string> rest(words.begin() + 1, words.end());
  if (words[0] == "render") return Render(rest);
  if (words[0] == "corpus") {
    if (rest.size() != 1) return Bad(Usage);
    try {
      // An exception from one of the making threads arrives here too, as WriteCorpus() throws it
      // again on this thread.
      corpus::WriteCorpus(rest[0]);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "listen_corpus: %s\n", error.what());
      return Failed;
    }
    return 0;
  }
  return Bad(Usage);
}
