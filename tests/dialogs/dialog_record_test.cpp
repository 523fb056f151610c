#include "dialogs/dialog_record.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "console/text_console.h"
#include "dialogs/dialog_test_machine.h"
#include "pc/pc_test_support.h"

namespace {

using dialog_test::CaseName;
using dialog_test::DialogMachine;

using pc_test::PrintTo;

DialogRecord Menu(std::string title, std::string helpLine, const std::vector<std::string>& lines,
                  std::string hotKeys = "") {
  DialogRecord dialog;
  dialog.Title = std::move(title);
  dialog.HelpLine = std::move(helpLine);
  for (size_t i = 0; i < lines.size(); ++i) {
    dialog.Lines[i + 1] = lines[i];
    if (i < hotKeys.size()) dialog.HotKeys[i + 1] = hotKeys[i];
  }
  dialog.LineCount = static_cast<int16_t>(lines.size());
  return dialog;
}

// ---- Fitting a menu or message box

struct MenuWidthCase {
  const char* Name;
  std::string Title{}, HelpLine{};
  std::vector<std::string> Lines{};
  std::string HotKeys{};
  int16_t LineCount = -1;  // -1: all the lines given
  int16_t Width{};
};

class MenuWidth : public testing::TestWithParam<MenuWidthCase> {};

TEST_P(MenuWidth, GivenTextsWhenFittedThenWidthIsTheWidestWithThreeMoreForAHotKey) {
  const MenuWidthCase& c = GetParam();
  DialogRecord dialog = Menu(c.Title, c.HelpLine, c.Lines, c.HotKeys);
  if (c.LineCount >= 0) dialog.LineCount = c.LineCount;

  FitMenuWidth(dialog);

  EXPECT_EQ(dialog.Width, c.Width);
}

INSTANTIATE_TEST_SUITE_P(
    DialogLayout, MenuWidth,
    testing::Values(
        MenuWidthCase{.Name = "TitleLongest", .Title = "Choose a practice range", .Lines = {"Treble", "Bass"}, .Width = 23},
        MenuWidthCase{.Name = "HelpLineLongerThanEveryLine", .Title = "Ranges", .HelpLine = "Press the letter of a range",
                      .Lines = {"C position", "G position"}, .HotKeys = "CG", .Width = 27},
        MenuWidthCase{.Name = "HotKeyCountsThreeMore", .Lines = {"Middle C up", "Bass clef"}, .HotKeys = " B", .Width = 12},
        MenuWidthCase{.Name = "SpaceIsNoHotKey", .Lines = {"Options and settings", "Quit"}, .HotKeys = " Q", .Width = 20},
        MenuWidthCase{.Name = "LinesPastLineCountIgnored", .Lines = {"Short", "A much longer line"}, .LineCount = 1, .Width = 5},
        MenuWidthCase{.Name = "NoTextsAtAll", .Lines = {""}, .Width = 0},
        MenuWidthCase{.Name = "TextPast80Cut", .Title = std::string(100, 'T'), .Lines = {"Line"}, .Width = 80}),
    CaseName<MenuWidthCase>);

TEST(DialogLayout, GivenSixteenLinesOf57WithTitleAndHelpWhenFittedAndCentredThenTheDocumentedBox) {
  DialogMachine testPc;
  std::vector<std::string> lines(16, "C position");
  lines[6] = std::string(57, 'x');
  DialogRecord dialog = Menu("Practice range", "Choose a range", lines);

  FitMenuWidth(dialog);
  CenterLeft(dialog);
  CenterTop(dialog);

  EXPECT_EQ(dialog.Width, 57);
  EXPECT_EQ(dialog.Left, 11);
  EXPECT_EQ(BoxHeight, 20);
  EXPECT_EQ(dialog.Top, 2);
}

// ---- Fitting a form

struct FormWidthCase {
  const char* Name;
  std::string Title{}, HelpLine{};
  std::vector<std::string> Labels{};
  std::string HotKeys{};
  uint8_t Kind{};
  std::vector<int16_t> Sizes{};
  int16_t Width{}, FieldWidth{};
};

class FormWidths : public testing::TestWithParam<FormWidthCase> {};

TEST_P(FormWidths, GivenLabelsAndFieldsWhenFittedThenLabelAndFieldColumns) {
  const FormWidthCase& c = GetParam();
  DialogRecord dialog = Menu(c.Title, c.HelpLine, c.Labels, c.HotKeys);
  FormFields fields;
  SetFieldKinds(fields, c.Kind);
  for (size_t i = 0; i < c.Sizes.size(); ++i) fields.Sizes[i + 1] = c.Sizes[i];

  FitFormWidths(dialog, fields);

  EXPECT_EQ(dialog.Width, c.Width);
  EXPECT_EQ(dialog.FieldWidth, c.FieldWidth);
}

INSTANTIATE_TEST_SUITE_P(
    DialogLayout, FormWidths,
    testing::Values(
        FormWidthCase{.Name = "WholeNumbers", .Labels = {"Channel", "Program"}, .Kind = NumericField, .Sizes = {0, 0},
                      .Width = 7, .FieldWidth = 22},
        FormWidthCase{.Name = "DecimalsWiden", .Labels = {"Tempo", "Volume"}, .Kind = NumericField, .Sizes = {0, 3},
                      .Width = 6, .FieldWidth = 25},
        FormWidthCase{.Name = "FreeFormat", .Labels = {"Ratio"}, .Kind = NumericField, .Sizes = {-1},
                      .Width = 5, .FieldWidth = 20},
        FormWidthCase{.Name = "TextLengthFromLowByte", .Labels = {"Name"}, .Kind = TextField, .Sizes = {0x0128},
                      .Width = 4, .FieldWidth = 40},
        FormWidthCase{.Name = "HotKeysDoNotCount", .Labels = {"Channel"}, .HotKeys = "C", .Kind = TextField, .Sizes = {8},
                      .Width = 7, .FieldWidth = 8},
        FormWidthCase{.Name = "EmptyLabelsGiveOne", .Labels = {""}, .Kind = TextField, .Sizes = {0}, .Width = 1, .FieldWidth = 1},
        FormWidthCase{.Name = "LongTitleWidensLabels", .Title = std::string(70, 'T'), .Labels = {"Channel"},
                      .Kind = NumericField, .Sizes = {0}, .Width = 47, .FieldWidth = 22},
        FormWidthCase{.Name = "LongHelpLineWidensLabels", .HelpLine = std::string(60, 'H'), .Labels = {"Channel"},
                      .Kind = NumericField, .Sizes = {0}, .Width = 37, .FieldWidth = 22},
        FormWidthCase{.Name = "TitleThatFitsLeavesLabels", .Title = std::string(30, 'T'), .Labels = {"Channel"},
                      .Kind = NumericField, .Sizes = {0}, .Width = 7, .FieldWidth = 22},
        FormWidthCase{.Name = "OtherKindTakesNoWidth", .Labels = {"Odd"}, .Kind = 2, .Sizes = {50}, .Width = 3, .FieldWidth = 1}),
    CaseName<FormWidthCase>);

TEST(DialogLayout, GivenOptionsLikeFormWhenFittedAndCentredThenColumns7To73) {
  std::vector<std::string> labels(10, "Right answer: channel");
  labels[3] = std::string(42, 'L');
  DialogRecord dialog = Menu("Options", "Enter accepts, Esc leaves", labels);
  FormFields fields;
  SetFieldKinds(fields, NumericField);

  FitFormWidths(dialog, fields);
  CenterFormLeft(dialog);

  EXPECT_EQ(dialog.Width, 42);
  EXPECT_EQ(dialog.FieldWidth, 22);
  EXPECT_EQ(dialog.Left, 7);
  EXPECT_EQ(dialog.Left + dialog.Width + 2 + dialog.FieldWidth, 73);
}

// ---- Centring

struct TopCase {
  const char* Name;
  int16_t LineCount{};
  bool Title{}, HelpLine{};
  uint8_t BoxHeight{};
  int16_t Top{};
};

class CentredTop : public testing::TestWithParam<TopCase> {};

TEST_P(CentredTop, GivenLinesTitleAndHelpWhenCentredThenHeightAndTopNeverAboveRow1) {
  const TopCase& c = GetParam();
  DialogMachine testPc;
  DialogRecord dialog = Menu(c.Title ? "Title" : "", c.HelpLine ? "Help" : "", {});
  dialog.LineCount = c.LineCount;
  dialog.Top = 99;

  CenterTop(dialog);

  EXPECT_EQ(BoxHeight, c.BoxHeight);
  EXPECT_EQ(dialog.Top, c.Top);
}

INSTANTIATE_TEST_SUITE_P(
    DialogLayout, CentredTop,
    testing::Values(TopCase{.Name = "Twenty", .LineCount = 16, .Title = true, .HelpLine = true, .BoxHeight = 20, .Top = 2},
                    TopCase{.Name = "Eleven", .LineCount = 7, .Title = true, .HelpLine = true, .BoxHeight = 11, .Top = 7},
                    TopCase{.Name = "NineWithoutTitleOrHelp", .LineCount = 9, .BoxHeight = 9, .Top = 8},
                    TopCase{.Name = "OneLine", .LineCount = 1, .BoxHeight = 1, .Top = 12},
                    TopCase{.Name = "TitleOnly", .LineCount = 5, .Title = true, .BoxHeight = 7, .Top = 9},
                    TopCase{.Name = "TwentyTwo", .LineCount = 18, .Title = true, .HelpLine = true, .BoxHeight = 22, .Top = 1},
                    TopCase{.Name = "TwentyFive", .LineCount = 21, .Title = true, .HelpLine = true, .BoxHeight = 25, .Top = 1},
                    TopCase{.Name = "TwentyEight", .LineCount = 24, .Title = true, .HelpLine = true, .BoxHeight = 28, .Top = 1},
                    TopCase{.Name = "LineCountPast24CountsAs24", .LineCount = 300, .BoxHeight = 24, .Top = 1},
                    TopCase{.Name = "NegativeLineCountCountsAsNone", .LineCount = -3, .Title = true, .BoxHeight = 2, .Top = 11}),
    CaseName<TopCase>);

struct LeftCase {
  const char* Name;
  bool Form{};
  int16_t Width{}, FieldWidth{};
  int16_t Left{};
};

class CentredLeft : public testing::TestWithParam<LeftCase> {};

TEST_P(CentredLeft, GivenWidthsWhenCentredThenLeftNeverBelowColumn1) {
  const LeftCase& c = GetParam();
  DialogRecord dialog;
  dialog.Width = c.Width;
  dialog.FieldWidth = c.FieldWidth;

  if (c.Form) CenterFormLeft(dialog);
  else CenterLeft(dialog);

  EXPECT_EQ(dialog.Left, c.Left);
}

INSTANTIATE_TEST_SUITE_P(
    DialogLayout, CentredLeft,
    testing::Values(LeftCase{.Name = "Menu57", .Width = 57, .Left = 11},
                    LeftCase{.Name = "HelpBox47", .Width = 47, .Left = 16},
                    LeftCase{.Name = "OddRemainderTruncated", .Width = 21, .Left = 29},
                    LeftCase{.Name = "Empty", .Width = 0, .Left = 40},
                    LeftCase{.Name = "WholeWidth", .Width = 78, .Left = 1},
                    LeftCase{.Name = "WiderThanScreen", .Width = 82, .Left = 1},
                    LeftCase{.Name = "Form42And22", .Form = true, .Width = 42, .FieldWidth = 22, .Left = 7},
                    LeftCase{.Name = "NarrowForm", .Form = true, .Width = 10, .FieldWidth = 10, .Left = 29},
                    LeftCase{.Name = "FormWiderThanScreen", .Form = true, .Width = 40, .FieldWidth = 40, .Left = 1}),
    CaseName<LeftCase>);

// ---- Keeping a box on the screen

struct Geometry {
  int16_t Left, Top, Width, FieldWidth;
  uint8_t BoxHeight;
  bool operator==(const Geometry&) const = default;
};
void PrintTo(const Geometry& g, std::ostream* os) {
  *os << "Left " << g.Left << " Top " << g.Top << " Width " << g.Width << " FieldWidth " << g.FieldWidth
      << " BoxHeight " << int(g.BoxHeight);
}

struct OnScreenCase {
  const char* Name;
  BoxKind Kind{};
  Geometry Given{}, Kept{};
};

class OnScreen : public testing::TestWithParam<OnScreenCase> {};

TEST_P(OnScreen, GivenBoxWhenKeptOnScreenThenCorrectedOnlyWhereItLeavesTheScreen) {
  const OnScreenCase& c = GetParam();
  DialogRecord dialog;
  dialog.Left = c.Given.Left;
  dialog.Top = c.Given.Top;
  dialog.Width = c.Given.Width;
  dialog.FieldWidth = c.Given.FieldWidth;
  BoxHeight = c.Given.BoxHeight;

  KeepOnScreen(dialog, c.Kind);

  EXPECT_EQ((Geometry{dialog.Left, dialog.Top, dialog.Width, dialog.FieldWidth, BoxHeight}), c.Kept);
}

INSTANTIATE_TEST_SUITE_P(
    DialogLayout, OnScreen,
    testing::Values(
        OnScreenCase{"MenuNarrowedToTheRightEdge", BoxKind::Menu, {70, 5, 20, 0, 10}, {70, 5, 9, 0, 10}},
        OnScreenCase{"MenuFillingTheScreenLeftAlone", BoxKind::Menu, {1, 1, 78, 0, 24}, {1, 1, 78, 0, 24}},
        OnScreenCase{"MenuAtColumn79OnScreenLeftAlone", BoxKind::Menu, {79, 5, 0, 0, 10}, {79, 5, 0, 0, 10}},
        OnScreenCase{"MenuLeftAbove78", BoxKind::Menu, {79, 5, 1, 0, 10}, {78, 5, 1, 0, 10}},
        OnScreenCase{"MessageLeft79Kept", BoxKind::Message, {79, 5, 1, 0, 10}, {79, 5, 0, 0, 10}},
        OnScreenCase{"MessageLeftAbove79", BoxKind::Message, {85, 5, 10, 0, 10}, {78, 5, 1, 0, 10}},
        OnScreenCase{"MenuLeftBelow1", BoxKind::Menu, {-5, 5, 20, 0, 10}, {1, 5, 20, 0, 10}},
        OnScreenCase{"TopBelow1", BoxKind::Message, {10, 0, 20, 0, 10}, {10, 1, 20, 0, 10}},
        OnScreenCase{"BottomCut", BoxKind::Menu, {10, 20, 20, 0, 10}, {10, 20, 20, 0, 5}},
        OnScreenCase{"TopAbove24", BoxKind::Message, {10, 30, 20, 0, 3}, {10, 24, 20, 0, 1}},
        OnScreenCase{"FormLeft0StartsAtColumn1", BoxKind::Form, {0, 5, 42, 22, 14}, {1, 5, 42, 22, 14}},
        OnScreenCase{"FormLabelsAndFieldsNarrowed", BoxKind::Form, {10, 3, 70, 20, 14}, {10, 3, 67, 1, 14}},
        OnScreenCase{"FormFieldColumnNarrowed", BoxKind::Form, {20, 3, 30, 40, 14}, {20, 3, 30, 28, 14}},
        OnScreenCase{"FormLabelsPastColumn78OnScreenLeftAlone", BoxKind::Form, {21, 2, 57, 0, 14}, {21, 2, 57, 0, 14}}),
    CaseName<OnScreenCase>);

// ---- Padding lines

struct PadCase {
  const char* Name;
  int16_t Width{};
  std::string Line{};
  char HotKey{};
  std::string Padded{};
};

class Padding : public testing::TestWithParam<PadCase> {};

TEST_P(Padding, GivenLineWhenPaddedThenCutAndPaddedToItsColumn) {
  const PadCase& c = GetParam();
  DialogRecord dialog = Menu("", "", {c.Line, "Beyond the last line"}, std::string(1, c.HotKey));
  dialog.LineCount = 1;
  dialog.Width = c.Width;

  PadLines(dialog);

  EXPECT_EQ(dialog.Lines[1], c.Padded);
  EXPECT_EQ(dialog.Lines[2], "Beyond the last line");
}

INSTANTIATE_TEST_SUITE_P(
    DialogLayout, Padding,
    testing::Values(PadCase{.Name = "Cut", .Width = 5, .Line = "Treble clef", .HotKey = ' ', .Padded = "Trebl"},
                    PadCase{.Name = "Padded", .Width = 8, .Line = "Bass", .HotKey = ' ', .Padded = "Bass    "},
                    PadCase{.Name = "ExactLengthKept", .Width = 4, .Line = "Bass", .HotKey = ' ', .Padded = "Bass"},
                    PadCase{.Name = "HotKeyLineCutThreeShorter", .Width = 8, .Line = "Treble clef", .HotKey = 'T',
                            .Padded = "Trebl"},
                    PadCase{.Name = "HotKeyLinePaddedThreeShorter", .Width = 8, .Line = "Bass", .HotKey = 'B', .Padded = "Bass "},
                    PadCase{.Name = "HotKeyLineInNarrowColumnEmpty", .Width = 2, .Line = "Bass", .HotKey = 'B', .Padded = ""}),
    CaseName<PadCase>);

// ---- Colours, title and help line

struct MonochromeCase {
  const char* Name;
  pc::Adapter Display{};
  int16_t BackColor{}, ForeColor{};
};

class Monochrome : public testing::TestWithParam<MonochromeCase> {};

TEST_P(Monochrome, GivenAdapterWhenMonochromeColoursTakenThenMode7GivesBlackOnLightGrey) {
  const MonochromeCase& c = GetParam();
  DialogMachine testPc(c.Display);
  DialogRecord dialog;
  dialog.BackColor = 1;
  dialog.ForeColor = 14;

  MonochromeColors(dialog);

  EXPECT_EQ(dialog.BackColor, c.BackColor);
  EXPECT_EQ(dialog.ForeColor, c.ForeColor);
}

INSTANTIATE_TEST_SUITE_P(DialogLayout, Monochrome,
                         testing::Values(MonochromeCase{"Vga", pc::Adapter::Vga, 1, 14},
                                         MonochromeCase{"Hercules", pc::Adapter::Herc, 7, 0},
                                         MonochromeCase{"EgaMono", pc::Adapter::EgaMono, 7, 0}),
                         CaseName<MonochromeCase>);

struct CentringCase {
  const char* Name;
  BoxKind Kind{};
  int TitleColumn{}, HelpColumn{};
};

class TitleAndHelp : public testing::TestWithParam<CentringCase> {};

TEST_P(TitleAndHelp, GivenBoxWhenTitleAndHelpDrawnThenCentredOverTheBoxesWidth) {
  const CentringCase& c = GetParam();
  DialogMachine testPc;
  DialogRecord dialog = Menu("Options", "F1 for help", {"Channel"});
  dialog.Width = 42;
  dialog.FieldWidth = 22;
  dialog.BackColor = 1;
  dialog.ForeColor = 15;
  BoxHeight = 5;
  SetWindow(7, 5, 73, 10);
  SetColors(2, 14);

  DrawTitle(dialog, c.Kind);
  DrawHelpLine(dialog, c.Kind);

  EXPECT_EQ(TitleOffset, 1);
  EXPECT_EQ(LineRow(1), 3);
  EXPECT_EQ(testPc.Text(6 + c.TitleColumn, 5, 7), "Options");
  EXPECT_TRUE(testPc.AllAttribute(6 + c.TitleColumn, 5, 7, 0x2E));  // in the colours that were set
  EXPECT_EQ(testPc.Text(6 + c.HelpColumn, 9, 11), "F1 for help");
  EXPECT_TRUE(testPc.AllAttribute(6 + c.HelpColumn, 9, 11, 0x1F));  // in the box's normal colours
}

INSTANTIATE_TEST_SUITE_P(DialogLayout, TitleAndHelp,
                         testing::Values(CentringCase{"Menu", BoxKind::Menu, 19, 17},
                                         CentringCase{"Message", BoxKind::Message, 19, 17},
                                         CentringCase{"Form", BoxKind::Form, 31, 29}),
                         CaseName<CentringCase>);

TEST(DialogLayout, GivenNoTitleNorHelpLineWhenDrawnThenNothingWrittenAndLine1OnTheFirstRow) {
  DialogMachine testPc;
  DialogRecord dialog = Menu("", "", {"Channel"});
  dialog.Width = 20;
  BoxHeight = 1;
  SetWindow(10, 5, 31, 6);
  MoveCursor(4, 2);
  dialog_test::Screen before = testPc.Snapshot();

  DrawTitle(dialog, BoxKind::Menu);
  DrawHelpLine(dialog, BoxKind::Menu);

  EXPECT_EQ(TitleOffset, -1);
  EXPECT_EQ(LineRow(1), 1);
  EXPECT_EQ(testPc.Snapshot(), before);
  EXPECT_EQ(CursorColumn(), 4);
  EXPECT_EQ(CursorRow(), 2);
}

}  // namespace
