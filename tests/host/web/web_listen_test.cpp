/*
 * Checks the path from microphone samples to MIDI messages in the web host. NoteShift is first
 * tried alone with hand-written messages, then WebListen is fed piano sound rendered by
 * FluidSynth, silence or clipped samples, and its messages, status words and notices are compared.
 * Heard ties the two together: the listener sends its notes through a shared NoteShift into a
 * recorded list. A listener has to be started with a sample rate before it is fed.
 */
#include "host/web/web_listen.h"

#include "host/listen/heard_midi.h"

#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using host::NoteShift;
using host::WebListen;
using Message = std::vector<uint8_t>;

// The rate a browser's microphone gives most often.
constexpr int Rate = 48000;
// A block of an AudioWorklet's render quantum, batched as the page hands them over.
constexpr int Block = 1024;
// Longer than a quiet microphone is let be before the row says so.
constexpr int QuietWaitSeconds = 6;

struct ShiftCase {
  const char* Name;
  std::vector<std::pair<int, Message>> Steps;  // the transpose, then the message
  std::vector<Message> Expected;               // what goes on; a dropped message is missing
};

class NoteShifts : public testing::TestWithParam<ShiftCase> {};

TEST_P(NoteShifts, GivenATransposeWhenMessagesComeThenTheirNotesAreShiftedAsTheyBegan) {
  // One shift serves all the steps of a case, because what it remembers of a sounding note must
  // last until that note's end.
  NoteShift shift;
  std::vector<Message> out;
  // The step is taken by value because Apply rewrites the message in place and the parameter is
  // const.
  for (auto [by, message] : GetParam().Steps) {
    ASSERT_TRUE(shift.Set(by));
    if (shift.Apply(message)) out.push_back(message);
  }
  EXPECT_EQ(out, GetParam().Expected);
}

// In EachChannelApart note 60 begins on the second channel as 48. The end of 60 on the first
// channel passes unchanged, while the end on the second still goes out as 48. In OffTheTopDropped
// 120 + 24 is 144, above MIDI's highest note, 127.
INSTANTIATE_TEST_SUITE_P(
    WebListen, NoteShifts,
    testing::Values(
        ShiftCase{"NoneLeavesTheNotes", {{0, {0x90, 60, 64}}, {0, {0x80, 60, 0}}}, {{0x90, 60, 64}, {0x80, 60, 0}}},
        ShiftCase{"AClarinetsToneUp", {{2, {0x90, 58, 64}}, {2, {0x90, 58, 0}}}, {{0x90, 60, 64}, {0x90, 60, 0}}},
        // The note ends where it began, though the transpose changed while it sounded.
        ShiftCase{"AChangeWhileANoteSounds",
                  {{12, {0x90, 48, 64}}, {0, {0xA0, 48, 30}}, {0, {0x80, 48, 0}}, {0, {0x90, 48, 64}}},
                  {{0x90, 60, 64}, {0xA0, 60, 30}, {0x80, 60, 0}, {0x90, 48, 64}}},
        ShiftCase{"EachChannelApart", {{-12, {0x91, 60, 64}}, {0, {0x80, 60, 0}}, {0, {0x81, 60, 0}}},
                  {{0x91, 48, 64}, {0x80, 60, 0}, {0x81, 48, 0}}},
        // Off MIDI's notes: dropped, its end too, and nothing stays held.
        ShiftCase{"OffTheTopDropped", {{24, {0x90, 120, 64}}, {24, {0x80, 120, 0}}, {0, {0x80, 120, 0}}},
                  {{0x80, 120, 0}}},
        ShiftCase{"OtherMessagesAsTheyAre", {{5, {0xC0, 3}}, {5, {0xB0, 64, 127}}, {5, {0xF8}}},
                  {{0xC0, 3}, {0xB0, 64, 127}, {0xF8}}}),
    [](const testing::TestParamInfo<ShiftCase>& info) { return std::string(info.param.Name); });

TEST(WebListen, GivenATransposeOutsideTwoOctavesWhenSetThenRefusedAndTheShiftKept) {
  NoteShift shift;
  ASSERT_TRUE(shift.Set(-24));
  // Both refused values lie one step past the limits, and neither may disturb the -24 set before.
  EXPECT_FALSE(shift.Set(25));
  EXPECT_FALSE(shift.Set(-25));
  EXPECT_EQ(shift.Semitones(), -24);
}

// Piano notes from FluidSynth, each `seconds` long after a rest of the same, at the page's rate.
std::vector<float> Piano(const std::vector<int>& notes, double seconds) {
  // Null handlers silence FluidSynth's log at each of its levels, keeping its messages out of the
  // test output.
  for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, nullptr, nullptr);
  fluid_settings_t* settings = new_fluid_settings();
  // The rate has to be set before the synth is made, since the synth reads it from the settings at
  // creation.
  fluid_settings_setnum(settings, "synth.sample-rate", Rate);
  fluid_synth_t* synth = new_fluid_synth(settings);
  const char* font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
  if (!std::filesystem::exists(font)) font = "/usr/share/sounds/sf2/default-GM.sf2";
  // An ASSERT cannot stand here, because it returns without a value and this function returns
  // samples.
  EXPECT_NE(fluid_synth_sfload(synth, font, 1), FLUID_FAILED);
  const int part = static_cast<int>(seconds * Rate);
  std::vector<float> left(part), right(part), mono;
  // Each call carries on from the synth's present state, so successive calls join into one
  // unbroken sound, mixed from stereo to mono.
  auto render = [&] {
    fluid_synth_write_float(synth, part, left.data(), 0, 1, right.data(), 0, 1);
    for (int i = 0; i < part; ++i) mono.push_back((left[i] + right[i]) / 2);
  };
  // At 0.6 seconds a part is 28800 samples. Three notes give seven parts: a rest before each note,
  // the notes themselves and a closing rest, in which the last note dies away.
  for (int note : notes) {
    render();
    fluid_synth_noteon(synth, 0, note, 100);
    render();
    fluid_synth_noteoff(synth, 0, note);
  }
  render();
  // The synth goes before the settings it was built from.
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  return mono;
}

struct Heard {
  NoteShift Shift;
  std::vector<Message> Messages;
  // Listen stands last because its initializer uses the two members above, and so it is also
  // destroyed before them. The bytes are copied since a span merely views them.
  WebListen Listen{Shift, [this](std::span<const uint8_t> m) { Messages.emplace_back(m.begin(), m.end()); }};

  void Feed(const std::vector<float>& samples) {
    // The last block may be shorter: 86400 samples make 84 full blocks and one of 384.
    for (size_t at = 0; at < samples.size(); at += Block)
      Listen.Feed(std::span(samples).subspan(at, std::min<size_t>(Block, samples.size() - at)));
  }
  std::vector<int> NotesOn() const {
    std::vector<int> notes;
    // A note-on with velocity 0 is an end in MIDI, so it does not count.
    for (const Message& m : Messages)
      if (m[0] == 0x90 && m[2] > 0) notes.push_back(m[1]);
    return notes;
  }
};

TEST(WebListen, GivenPianoNotesWhenHeardThenNotesOnChannelOneShiftedByTheTransposeAndTheRowNamesTheLast) {
  Heard heard;
  ASSERT_TRUE(heard.Listen.Start(Rate));
  EXPECT_EQ(heard.Listen.Words(), "listening");
  // Set after the start, the transpose still reaches the notes: 60, 64 and 67 go out as 62, 66 and
  // 69, and the row names the shifted 69, A4.
  heard.Shift.Set(2);
  heard.Feed(Piano({60, 64, 67}, 0.6));
  EXPECT_EQ(heard.NotesOn(), (std::vector<int>{62, 66, 69}));
  // Each note ends before the next begins, on channel 1 too.
  for (size_t i = 0; i < heard.Messages.size(); ++i) EXPECT_EQ(heard.Messages[i][0], i % 2 ? 0x80 : 0x90);
  EXPECT_EQ(heard.Listen.Words(), "listening: A4");
}

TEST(WebListen, GivenANoteSoundingWhenTheMicrophoneIsLostThenTheNoteEndsAndTheRowSaysSo) {
  Heard heard;
  ASSERT_TRUE(heard.Listen.Start(Rate));
  std::vector<float> piano = Piano({69}, 0.6);
  // Of 86400 samples 64800 stay, which is 7200, or 0.15 seconds, past the key's release.
  piano.resize(piano.size() * 3 / 4);  // cut while the note rings
  heard.Feed(piano);
  // No end may have been sent yet, or the one checked after Stop would prove nothing.
  ASSERT_EQ(heard.Messages, (std::vector<Message>{{0x90, 69, host::HeardVelocity}}));
  heard.Listen.Stop(true);
  EXPECT_EQ(heard.Messages.back(), (Message{0x80, 69, 0}));
  EXPECT_EQ(heard.Listen.Words(), "no microphone");
  EXPECT_FALSE(heard.Listen.Listening());
  // Turned off, it says nothing; samples after it are not heard.
  heard.Listen.Stop(false);
  EXPECT_EQ(heard.Listen.Words(), "");
  heard.Feed(Piano({60}, 0.6));
  // Still the one note-on and its end, so the piano fed after the stop added nothing.
  EXPECT_EQ(heard.Messages.size(), 2u);
}

TEST(WebListen, GivenSilenceForLongWhenFedThenTooQuietUntilSoundComes) {
  Heard heard;
  ASSERT_TRUE(heard.Listen.Start(Rate));
  heard.Feed(std::vector<float>(Rate, 0.0f));
  EXPECT_EQ(heard.Listen.Words(), "listening");
  // With the second already fed, this makes seven seconds of silence.
  heard.Feed(std::vector<float>(Rate * QuietWaitSeconds, 0.0f));
  EXPECT_EQ(heard.Listen.Words(), "too quiet");
  heard.Feed(Piano({57}, 0.6));
  EXPECT_EQ(heard.Listen.Words(), "listening: A3");
}

TEST(WebListen, GivenAMicrophoneThatClipsWhenFedThenOneLineForTheBar) {
  Heard heard;
  ASSERT_TRUE(heard.Listen.Start(Rate));
  heard.Feed(std::vector<float>(Block, 1.0f));
  heard.Feed(std::vector<float>(Block, 1.0f));
  std::optional<std::string> line = heard.Listen.TakeNotice();
  ASSERT_TRUE(line);
  EXPECT_NE(line->find("clips"), std::string::npos);
  // Two clipped blocks left a single notice, and taking it used it up.
  EXPECT_FALSE(heard.Listen.TakeNotice());
}

TEST(WebListen, GivenARateTheListenerCannotTakeWhenStartedThenNoMicrophone) {
  Heard heard;
  EXPECT_FALSE(heard.Listen.Start(0));
  EXPECT_EQ(heard.Listen.Words(), "no microphone");
}

}  // namespace
