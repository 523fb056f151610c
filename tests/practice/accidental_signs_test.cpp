#include "practice/accidental_signs.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/script/script_host.h"
#include "practice/answer_test_support.h"
#include "practice/clavimar_main.h"
#include "practice/graphics_test_machine.h"
#include "practice/key_signature.h"
#include "practice/practice_range.h"
#include "practice/program_state.h"
#include "practice/question_cycle.h"

namespace {

using answer_test::Script;
using practice_test::ScreenCase;

// --- The question screen as the script host pictures it ----------------------------------------

struct Mode {
  const char* Word;  // the program word that starts it
  ScreenCase Screen;
};

inline void PrintTo(const Mode& m, std::ostream* out) { *out << m.Word; }

const Mode Vga2{"VGA2", practice_test::Vga480};
const Mode Vga1{"VGA1", practice_test::Vga350};
const Mode Vga0{"VGA0", {"Vga640x200", pc::Adapter::Vga, pc::VgaDriver, 0, 639, 199, 15, 49, 9}};
const Mode Modes[] = {Vga2, Vga1, Vga0};

// Which pixels are lit, from a dumped PNG.
class Picture {
 public:
  static std::optional<Picture> Read(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) return std::nullopt;
    Picture picture;
    picture.Width = static_cast<int>(image.width);
    picture.Height = static_cast<int>(image.height);
    picture.Grey = std::move(grey);
    return picture;
  }
  bool Lit(int x, int y) const {
    return x >= 0 && y >= 0 && x < Width && y < Height && Grey[static_cast<size_t>(y * Width + x)] != 0;
  }
  int Width = 0, Height = 0;

 private:
  std::vector<uint8_t> Grey;
};

// The practice's first question, with these words, at this time (which seeds the note), in the
// range the menu's hot key chooses.
struct Question {
  std::vector<std::string> Words;
  std::string Clock = "10:00:00.00";
  std::string RangeKey = "C";
  bool LowNotesNotice = false;  // the range shows the notice about low notes first
};

void FreshProgram() {
  ResetProgramState();
  ClavimarMain();
}

std::optional<Picture> QuestionPicture(const Mode& mode, const Question& q, const std::string& name) {
  const std::string path = (std::filesystem::path(testing::TempDir()) / ("signs-" + name + ".png")).string();
  std::vector<std::string> lines{"clock " + q.Clock, "key \"" + q.RangeKey + "\""};
  if (q.LowNotesNotice) lines.push_back("key Space");
  lines.insert(lines.end(), {"dump-png " + path, "key Esc", "key Space"});
  host::HostOptions options;
  options.ProgramWords = q.Words;
  options.ProgramWords.push_back(mode.Word);
  const host::ScriptRun run = host::RunScript(Script(lines), &FreshProgram, options);
  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  return Picture::Read(path);
}

// --- Finding the signs in the picture ---------------------------------------------------------

enum class Kind { Sharp, Flat, Natural, Unknown };

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Sharp: return "sharp";
    case Kind::Flat: return "flat";
    case Kind::Natural: return "natural";
    default: return "unknown";
  }
}

// One run of columns with ink, between empty columns, in a band of rows.
struct Shape {
  int Left = 0, Right = 0;
  int Top = 0, Bottom = 0;  // the first and last rows with ink
  double Centre = 0;        // the middle of its wide rows
  Kind Sort = Kind::Unknown;
};

// The staff's lines run through every sign; their rows are left out of every measure.
struct Staves {
  explicit Staves(const ScreenCase& s) : X(s.X), T(s.T), G(s.G) {}
  bool IsStaffRow(int y) const {
    for (int i = 0; i < 5; ++i)
      if (y == T + i * G || y == T + (7 + i) * G) return true;
    return false;
  }
  // The clefs' right edge: the treble clef's thick figure at 7X/64 and the bass clef's dots there.
  int ClefRight() const { return (7 * X) / 64 + std::max(1, X / 250); }
  int StaffEnd() const { return X / 2; }
  int Top(bool bass) const { return bass ? T + 7 * G : T; }
  // Where a sign or note at `halfGaps` half-gaps below the staff's top line is centred.
  double Height(bool bass, int halfGaps) const { return Top(bass) + halfGaps * G / 2.0; }
  // The rows a staff's signature reaches: a gap above the sign above the staff, and down past
  // the lowest flat's bowl.
  int BandTop(bool bass) const { return Top(bass) - 2 * G; }
  int BandBottom(bool bass) const { return Top(bass) + 4 * G + G / 2; }
  int X, T, G;
};

int LitInRow(const Picture& p, int left, int right, int y) {
  int count = 0;
  for (int x = left; x <= right; ++x) count += p.Lit(x, y) ? 1 : 0;
  return count;
}

// A sharp's two stems start together above its bars and a natural's one; a flat's stem rises
// far above its bowl, which lies at the bottom of the sign.
void Measure(const Picture& p, const Staves& staves, int top, int bottom, Shape& shape) {
  std::vector<int> rows;
  int wideTop = -1, wideBottom = -1;
  for (int y = top; y <= bottom; ++y) {
    if (staves.IsStaffRow(y)) continue;
    const int lit = LitInRow(p, shape.Left, shape.Right, y);
    if (lit == 0) continue;
    rows.push_back(y);
    // A stem is one pixel wide; the bars and the bowl are wider than two stems.
    if (lit >= 3) {
      if (wideTop < 0) wideTop = y;
      wideBottom = y;
    }
  }
  if (rows.empty() || wideTop < 0) return;
  shape.Top = rows.front();
  shape.Bottom = rows.back();
  shape.Centre = (wideTop + wideBottom) / 2.0;
  const double above = shape.Centre - shape.Top, below = shape.Bottom - shape.Centre;
  if (above > 2 * below) {
    shape.Sort = Kind::Flat;
    return;
  }
  const int topStems = LitInRow(p, shape.Left, shape.Right, shape.Top);
  const int bottomStems = LitInRow(p, shape.Left, shape.Right, shape.Bottom);
  if (topStems == 2 && bottomStems == 2) shape.Sort = Kind::Sharp;
  if (topStems == 1 && bottomStems == 1) shape.Sort = Kind::Natural;
}

// The shapes in rows top..bottom from column `from` to the staff's end, left to right.
std::vector<Shape> Shapes(const Picture& p, const Staves& staves, int top, int bottom, int from) {
  std::vector<Shape> shapes;
  std::optional<Shape> open;
  for (int x = from; x <= staves.StaffEnd() + 1; ++x) {
    bool ink = false;
    for (int y = top; y <= bottom && !ink && x <= staves.StaffEnd(); ++y) ink = !staves.IsStaffRow(y) && p.Lit(x, y);
    if (ink && !open) open = Shape{.Left = x, .Right = x};
    if (ink) open->Right = x;
    if (!ink && open) {
      Measure(p, staves, top, bottom, *open);
      shapes.push_back(*open);
      open.reset();
    }
  }
  return shapes;
}

// --- Each key's signature on both staves --------------------------------------------------------

// The signs' places in half-gaps below the staff's top line, in the order they are written:
// sharps F5 (top line) C5 G5 (the space above) D5 A4 E5 B4 (middle line); flats B4 E5 A4 D5 G4
// C5 F4 (first space). The bass staff's signs lie two octaves lower, each two half-gaps further
// down from its top line A3.
constexpr std::array<int, 7> TrebleSharpPlaces{0, 3, -1, 2, 5, 1, 4};
constexpr std::array<int, 7> TrebleFlatPlaces{4, 1, 5, 2, 6, 3, 7};
constexpr int BassBelowTreble = 2;

struct KeyCase {
  const char* Name;  // as the KEY= word gives it
  int Sharps = 0, Flats = 0;
};

const KeyCase Keys[] = {{"G", 1},      {"D", 2},      {"A", 3},      {"E", 4},      {"B", 5},
                        {"F#", 6},     {"C#", 7},     {"F", 0, 1},   {"Bb", 0, 2},  {"Eb", 0, 3},
                        {"Ab", 0, 4},  {"Db", 0, 5},  {"Gb", 0, 6},  {"Cb", 0, 7}};

struct SignatureCase {
  Mode Screen;
  KeyCase Key;
};

inline void PrintTo(const SignatureCase& c, std::ostream* out) { *out << c.Screen.Word << " KEY=" << c.Key.Name; }

class Signatures : public testing::TestWithParam<SignatureCase> {};

TEST_P(Signatures, GivenAKeyWhenTheQuestionIsDrawnThenEachSignOfItsSignatureSitsOnItsLineOrSpaceOnBothStaves) {
  const SignatureCase& c = GetParam();
  const Staves staves(c.Screen.Screen);
  const int count = std::max(c.Key.Sharps, c.Key.Flats);
  const Kind kind = c.Key.Sharps > 0 ? Kind::Sharp : Kind::Flat;
  const std::array<int, 7>& places = c.Key.Sharps > 0 ? TrebleSharpPlaces : TrebleFlatPlaces;
  std::string name = std::string(c.Screen.Word) + "-" + c.Key.Name;
  std::optional<Picture> picture = QuestionPicture(c.Screen, {.Words = {std::string("KEY=") + c.Key.Name}}, name);
  ASSERT_TRUE(picture);

  for (bool bass : {false, true}) {
    SCOPED_TRACE(bass ? "bass staff" : "treble staff");
    // Scanned from the clef's edge, so a sign touching the clef starts there.
    const int from = staves.ClefRight() + 1;
    std::vector<Shape> shapes = Shapes(*picture, staves, staves.BandTop(bass), staves.BandBottom(bass), from);
    // The note's shapes, if it stands on this staff, come after the signature's.
    ASSERT_GE(shapes.size(), static_cast<size_t>(count));
    EXPECT_GT(shapes[0].Left, from) << "the first sign touches the clef";
    for (int n = 0; n < count; ++n) {
      const Shape& sign = shapes[static_cast<size_t>(n)];
      const int place = places[static_cast<size_t>(n)] + (bass ? BassBelowTreble : 0);
      SCOPED_TRACE("sign " + std::to_string(n + 1) + " at columns " + std::to_string(sign.Left) + ".." +
                   std::to_string(sign.Right));
      EXPECT_STREQ(KindName(sign.Sort), KindName(kind));
      // Neighbouring places are half a gap apart; a quarter of a gap tells them apart.
      EXPECT_NEAR(sign.Centre, staves.Height(bass, place), staves.G / 4.0);
    }
  }
}

std::vector<SignatureCase> SignatureCases() {
  std::vector<SignatureCase> cases;
  for (const Mode& mode : Modes)
    for (const KeyCase& key : Keys) cases.push_back({mode, key});
  return cases;
}

std::string KeyTestName(const char* mode, const char* key) {
  std::string name = std::string(mode) + "_";
  for (const char* at = key; *at; ++at) name += *at == '#' ? std::string("Sharp") : std::string(1, *at);
  return name;
}

INSTANTIATE_TEST_SUITE_P(Keys, Signatures, testing::ValuesIn(SignatureCases()),
                         [](const auto& info) { return KeyTestName(info.param.Screen.Word, info.param.Key.Name); });

// --- The sign before the note -------------------------------------------------------------------

// The first question as the program draws it from a seed, with ACCIDENTALS when `signs`.
struct Drawn {
  std::string Clock;
  StaffStep Step = 0;
  bool Bass = false;
  Accidental Sign = Accidental::None;
};

constexpr uint32_t Hours = 10;

// The DOS time as the program seeds from it: hours, minutes, seconds, hundredths.
Drawn FirstQuestion(uint32_t seconds, uint32_t hundredths, uint8_t range, uint8_t key, bool signs) {
  const uint32_t savedSeed = RandomSeed;
  const uint8_t savedRange = PracticeRange;
  const KeyState savedKey = PracticeKey;
  PracticeRange = range;
  PracticeKey = {.Given = true, .Key = key, .Accidentals = signs};
  RandomSeed = (Hours << 24) | (seconds << 8) | hundredths;
  Drawn drawn;
  drawn.Step = ChooseStaffStep();
  drawn.Bass = ChooseClef(drawn.Step);
  drawn.Sign = ChooseAccidental(drawn.Step);
  char clock[16];
  std::snprintf(clock, sizeof clock, "%02u:00:%02u.%02u", Hours, seconds, hundredths);
  drawn.Clock = clock;
  RandomSeed = savedSeed;
  PracticeRange = savedRange;
  PracticeKey = savedKey;
  return drawn;
}

// The first time from 10:00:00.00 at which the first question carries `sign`.
std::optional<Drawn> FirstQuestionWith(uint8_t range, uint8_t key, Accidental sign) {
  for (uint32_t seconds = 0; seconds < 60; ++seconds)
    for (uint32_t hundredths = 0; hundredths < 100; ++hundredths) {
      Drawn drawn = FirstQuestion(seconds, hundredths, range, key, true);
      if (drawn.Sign == sign) return drawn;
    }
  return std::nullopt;
}

struct SignCase {
  const char* Name = "";
  const char* Key = "";
  uint8_t Range = CPosition;
  const char* RangeKey = "C";
  Accidental Sign = Accidental::None;
  Kind Drawn = Kind::Unknown;
};

struct SignInMode {
  Mode Screen;
  SignCase Sign;
};

inline void PrintTo(const SignInMode& c, std::ostream* out) { *out << c.Screen.Word << " " << c.Sign.Name; }

class SignsBeforeTheNote : public testing::TestWithParam<SignInMode> {};

bool ShowsLowNotesNotice(uint8_t range) { return range >= BelowStaff && range <= BassClefAndBelow; }

// Half-gaps below the staff's top line, counted from the step: F5 tops the treble staff, A3 the
// bass staff.
int PlaceOf(StaffStep step, bool bass) { return (bass ? 22 : 34) - int{step}; }

TEST_P(SignsBeforeTheNote, GivenAccidentalsWhenAQuestionCarriesASignThenItSitsOnTheNotesLineOrSpaceBetweenSignatureAndNote) {
  const Mode& mode = GetParam().Screen;
  const SignCase& c = GetParam().Sign;
  const Staves staves(mode.Screen);
  const uint8_t key = KeyByName(c.Key).value();
  std::optional<Drawn> drawn = FirstQuestionWith(c.Range, key, c.Sign);
  ASSERT_TRUE(drawn) << "no time in a minute gives the sign";
  const Question question{.Words = {std::string("KEY=") + c.Key, "ACCIDENTALS"},
                          .Clock = drawn->Clock,
                          .RangeKey = c.RangeKey,
                          .LowNotesNotice = ShowsLowNotesNotice(c.Range)};
  std::optional<Picture> picture = QuestionPicture(mode, question, std::string(mode.Word) + "-" + c.Name);
  ASSERT_TRUE(picture);
  // The question the replay foresaw.
  ASSERT_EQ(TargetNote, SoundingNote(key, drawn->Step, c.Sign));
  SCOPED_TRACE("step " + std::to_string(drawn->Step) + (drawn->Bass ? " bass" : " treble"));

  // The signature on the note's staff ends where its last sign does.
  const bool bass = drawn->Bass;
  const int count = std::abs(MajorKeys[key].Signs);
  std::vector<Shape> signature =
      Shapes(*picture, staves, staves.BandTop(bass), staves.BandBottom(bass), staves.ClefRight() + 1);
  ASSERT_GE(signature.size(), static_cast<size_t>(count));
  const int signatureRight = count > 0 ? signature[static_cast<size_t>(count - 1)].Right : staves.ClefRight();
  // Right of it, around the note's height: the sign, then the note with its ledger lines.
  const double noteY = staves.Height(bass, PlaceOf(drawn->Step, bass));
  const int top = static_cast<int>(noteY) - 2 * staves.G, bottom = static_cast<int>(noteY) + 2 * staves.G;
  std::vector<Shape> shapes = Shapes(*picture, staves, top, bottom, signatureRight + 1);
  // On 200 lines a head without a ledger line through it is two shapes, its sides.
  ASSERT_GE(shapes.size(), 2u) << "the sign and the note, apart and apart from the signature";
  const Shape& sign = shapes.front();
  EXPECT_GT(sign.Left, signatureRight + 1) << "the sign touches the signature";
  EXPECT_STREQ(KindName(sign.Sort), KindName(c.Drawn));
  EXPECT_NEAR(sign.Centre, noteY, staves.G / 4.0);
  EXPECT_LT(shapes.back().Right, staves.StaffEnd()) << "the note reaches the staff's end";
}

const SignCase SignCases[] = {
    {.Name = "SharpInBb", .Key = "Bb", .Sign = Accidental::Sharp, .Drawn = Kind::Sharp},
    {.Name = "FlatInD", .Key = "D", .Sign = Accidental::Flat, .Drawn = Kind::Flat},
    {.Name = "NaturalInA", .Key = "A", .Sign = Accidental::Natural, .Drawn = Kind::Natural},
    // The widest signatures, with the note's ledger lines beside the sign.
    {.Name = "NaturalAboveTrebleInCSharp",
     .Key = "C#",
     .Range = AboveStaff,
     .RangeKey = "2",
     .Sign = Accidental::Natural,
     .Drawn = Kind::Natural},
    {.Name = "NaturalBelowBassInCb",
     .Key = "Cb",
     .Range = BelowStaff,
     .RangeKey = "3",
     .Sign = Accidental::Natural,
     .Drawn = Kind::Natural},
    {.Name = "FlatAboveTrebleInFSharp",
     .Key = "F#",
     .Range = AboveStaff,
     .RangeKey = "2",
     .Sign = Accidental::Flat,
     .Drawn = Kind::Flat},
    {.Name = "SharpBelowBassInGb",
     .Key = "Gb",
     .Range = BelowStaff,
     .RangeKey = "3",
     .Sign = Accidental::Sharp,
     .Drawn = Kind::Sharp},
};

std::vector<SignInMode> SignInModeCases() {
  std::vector<SignInMode> cases;
  for (const Mode& mode : Modes)
    for (const SignCase& sign : SignCases) cases.push_back({mode, sign});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Signs, SignsBeforeTheNote, testing::ValuesIn(SignInModeCases()),
                         [](const auto& info) { return std::string(info.param.Screen.Word) + "_" + info.param.Sign.Name; });

// --- Room for the note ----------------------------------------------------------------------------

// One sign leaves the note where it always stands: a quarter of the way across.
TEST(NoteColumnWithSigns, GivenASignatureOfOneSignWhenTheQuestionIsDrawnThenTheNoteStaysAtTheQuarter) {
  for (const char* key : {"G", "F"}) {
    SCOPED_TRACE(key);
    const Staves staves(Vga2.Screen);
    std::optional<Picture> picture =
        QuestionPicture(Vga2, {.Words = {std::string("KEY=") + key}}, std::string("quarter-") + key);
    ASSERT_TRUE(picture);
    const Drawn drawn = FirstQuestion(0, 0, CPosition, KeyByName(key).value(), false);
    ASSERT_EQ(TargetNote, SoundingNote(KeyByName(key).value(), drawn.Step, Accidental::None));
    const double noteY = staves.Height(drawn.Bass, PlaceOf(drawn.Step, drawn.Bass));
    std::vector<Shape> shapes = Shapes(*picture, staves, static_cast<int>(noteY) - staves.G / 2,
                                       static_cast<int>(noteY) + staves.G / 2, staves.ClefRight() + 1);
    ASSERT_FALSE(shapes.empty());
    const Shape& note = shapes.back();
    EXPECT_EQ((note.Left + note.Right) / 2, staves.X / 4);
  }
}

// --- Staff lines over the signs ------------------------------------------------------------------

// The staff is drawn last, so its lines run whole through a flat's hollow bowl as through the note
// head: seven flats, three of them on lines of each staff.
TEST(StaffOverSigns, GivenSevenFlatsWhenTheQuestionIsDrawnThenEveryStaffLineRunsWholeAcrossTheirBowls) {
  const ScreenCase& screen = Vga2.Screen;
  std::optional<Picture> picture = QuestionPicture(Vga2, {.Words = {"KEY=Cb"}}, "lines-through-flats");
  ASSERT_TRUE(picture);
  for (int line = 0; line < 12; ++line) {
    if (line == 5 || line == 6) continue;  // the gap between the staves
    const int y = screen.T + line * screen.G;
    int unlit = 0;
    for (int x = 0; x <= screen.X / 2; ++x) unlit += picture->Lit(x, y) ? 0 : 1;
    EXPECT_EQ(unlit, 0) << "the line at y " << y;
  }
}

}  // namespace
