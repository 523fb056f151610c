#include "host/touch/tap_keys.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "host/shared/pc_keys.h"
#include "pc/machine.h"

namespace host {

namespace {

using pc::Keystroke;

// What the program says where any key, or Enter, goes on.
constexpr std::string_view ContinueTexts[] = {"Press space to continue", "Press any key or mouse button to continue"};
constexpr std::string_view EnterNotices[] = {"Unable to determine IRQ level.", "Unable to open the MIDI interface."};
// The graphics chooser's prompt, and its lines "   9. VGA".
constexpr std::string_view ChooserPrompt = "Type number of Graphics ";
constexpr std::string_view ChooserPromptEnd = " to use: ";

const Keystroke Enter = *KeyForName("Enter"), Space = *KeyForName("Space"), Up = *KeyForName("Up"),
                Down = *KeyForName("Down"), Backspace = *KeyForName("Backspace");

// The text screen on show, 0-based columns and rows, and the BIOS cursor.
class TextScreen {
 public:
  explicit TextScreen(const pc::Machine& machine)
      : CursorColumn(machine.Video.CursorColumn()),
        CursorRow(machine.Video.CursorRow()),
        CursorShown(!machine.Video.CursorHidden()),
        Cells(machine.Video.VisiblePage()) {}

  static bool OnScreen(int column, int row) {
    return column >= 0 && row >= 0 && column < pc::TextColumns && row < pc::TextRows;
  }
  char Character(int column, int row) const { return static_cast<char>(Cells[Index(column, row)]); }
  uint8_t Attribute(int column, int row) const { return Cells[Index(column, row) + 1]; }
  std::string Row(int row) const {
    std::string text;
    for (int column = 0; column < pc::TextColumns; ++column) text += Character(column, row);
    return text;
  }
  bool Blank(int row, int from, int to) const {
    for (int column = from; column <= to; ++column)
      if (Character(column, row) != ' ' && Character(column, row) != 0) return false;
    return true;
  }
  bool AllAttribute(int row, int from, int to, uint8_t attribute) const {
    for (int column = from; column <= to; ++column)
      if (Attribute(column, row) != attribute) return false;
    return true;
  }
  bool Shows(std::string_view text) const {
    for (int row = 0; row < pc::TextRows; ++row)
      if (Row(row).find(text) != std::string::npos) return true;
    return false;
  }

  const int CursorColumn, CursorRow;
  const bool CursorShown;

 private:
  static size_t Index(int column, int row) { return (static_cast<size_t>(row) * pc::TextColumns + column) * 2; }
  const uint8_t* Cells;
};

// A dialog's highlight swaps its normal colours: the normal text colour becomes the background
// (only its low three bits show there), the normal background the text colour.
bool IsHighlightOf(uint8_t highlight, uint8_t normal) {
  return highlight != normal && ((highlight >> 4) & 7) == (normal & 7) && (highlight & 7) == ((normal >> 4) & 7);
}

// Moves from line `from` to line `to` of `count` lines that wrap at both ends, the shorter way.
std::vector<Keystroke> Moves(int from, int to, int count) {
  int down = ((to - from) % count + count) % count;
  if (down <= count - down) return std::vector<Keystroke>(static_cast<size_t>(down), Down);
  return std::vector<Keystroke>(static_cast<size_t>(count - down), Up);
}

// The key a help line names where it was tapped: "<Enter> accept, <Esc> abort": from each "<"
// to the next.
std::optional<Keystroke> NamedKeyAt(std::string_view row, int column) {
  std::optional<Keystroke> key;
  for (size_t open = row.find('<'); open != std::string_view::npos && static_cast<int>(open) <= column;
       open = row.find('<', open + 1)) {
    size_t close = row.find('>', open);
    if (close == std::string_view::npos) break;
    key = KeyForName(row.substr(open + 1, close - open - 1));
  }
  if (column > static_cast<int>(row.find_last_not_of(' '))) return std::nullopt;
  return key;
}

// Rows [First, Last] hold a dialog's lines; the dialog's help line may follow a blank row.
struct Lines {
  int First = 0, Last = 0;
  int Count() const { return Last - First + 1; }
  bool Holds(int row) const { return row >= First && row <= Last; }
};

std::optional<Keystroke> HelpKeyAt(const TextScreen& screen, const Lines& lines, int column, int row) {
  if (row <= lines.Last || row > lines.Last + 2) return std::nullopt;
  return NamedKeyAt(screen.Row(row), column);
}

// A menu waits with its cursor hidden at the first column of the highlighted line, whose bar
// spans the box; the box's other rows are in the normal colours.
struct Menu {
  int Left = 0, Right = 0, Bar = 0;
  uint8_t Normal = 0;
  Lines Rows;
};

std::optional<Menu> FindMenu(const TextScreen& screen) {
  if (screen.CursorShown) return std::nullopt;
  Menu menu{.Left = screen.CursorColumn, .Right = screen.CursorColumn, .Bar = screen.CursorRow, .Normal = 0,
            .Rows = {screen.CursorRow, screen.CursorRow}};
  if (!TextScreen::OnScreen(menu.Left, menu.Bar)) return std::nullopt;
  const uint8_t highlight = screen.Attribute(menu.Left, menu.Bar);
  while (menu.Right + 1 < pc::TextColumns && screen.Attribute(menu.Right + 1, menu.Bar) == highlight) ++menu.Right;
  std::optional<uint8_t> normal;
  for (int beside : {menu.Bar + 1, menu.Bar - 1})
    if (!normal && beside >= 0 && beside < pc::TextRows &&
        IsHighlightOf(highlight, screen.Attribute(menu.Left, beside)) &&
        screen.AllAttribute(beside, menu.Left, menu.Right, screen.Attribute(menu.Left, beside)))
      normal = screen.Attribute(menu.Left, beside);
  if (!normal) return std::nullopt;
  menu.Normal = *normal;
  auto isLine = [&](int at) {
    return at >= 0 && at < pc::TextRows && screen.AllAttribute(at, menu.Left, menu.Right, menu.Normal) &&
           !screen.Blank(at, menu.Left, menu.Right);
  };
  while (isLine(menu.Rows.First - 1)) --menu.Rows.First;
  while (isLine(menu.Rows.Last + 1)) ++menu.Rows.Last;
  return menu;
}

std::vector<Keystroke> MenuKeys(const TextScreen& screen, const Menu& menu, int column, int row) {
  if (column < menu.Left || column > menu.Right) return {};
  if (!menu.Rows.Holds(row)) {
    std::optional<Keystroke> key = screen.AllAttribute(row, menu.Left, menu.Right, menu.Normal)
                                       ? HelpKeyAt(screen, menu.Rows, column, row)
                                       : std::nullopt;
    return key ? std::vector<Keystroke>{*key} : std::vector<Keystroke>{};
  }
  // " K. text ": a line's hot key; a menu takes letters in capitals, and with two equal hot keys
  // the later line.
  auto hotKey = [&](int at) -> std::optional<char> {
    char key = screen.Character(menu.Left + 1, at);
    if (screen.Character(menu.Left, at) != ' ' || key == ' ' || screen.Character(menu.Left + 2, at) != '.' ||
        screen.Character(menu.Left + 3, at) != ' ')
      return std::nullopt;
    return key;
  };
  std::optional<char> key = hotKey(row);
  if (key && !std::islower(static_cast<unsigned char>(*key))) {
    bool later = false;
    for (int at = row + 1; at <= menu.Rows.Last; ++at) later = later || hotKey(at) == key;
    if (!later)
      if (std::optional<Keystroke> stroke = KeyForCharacter(*key)) return {*stroke};
  }
  std::vector<Keystroke> keys = Moves(menu.Bar - menu.Rows.First, row - menu.Rows.First, menu.Rows.Count());
  keys.push_back(Enter);
  return keys;
}

// A form edits one field at a time, the cursor in it, the field in the highlight colours and
// its label beside it in the normal ones.
struct Form {
  Lines Fields;
  int Current = 0;
};

std::optional<Form> FindForm(const TextScreen& screen) {
  if (!screen.CursorShown || !TextScreen::OnScreen(screen.CursorColumn, screen.CursorRow)) return std::nullopt;
  const int current = screen.CursorRow;
  const uint8_t highlight = screen.Attribute(screen.CursorColumn, current);
  int fieldLeft = screen.CursorColumn;
  while (fieldLeft > 0 && screen.Attribute(fieldLeft - 1, current) == highlight) --fieldLeft;
  if (fieldLeft == 0) return std::nullopt;
  const uint8_t normal = screen.Attribute(fieldLeft - 1, current);
  if (!IsHighlightOf(highlight, normal)) return std::nullopt;
  auto isField = [&](int at) {
    return at >= 0 && at < pc::TextRows && screen.Attribute(fieldLeft - 1, at) == normal &&
           !screen.Blank(at, 0, fieldLeft - 1);
  };
  Form form{.Fields = {current, current}, .Current = current};
  while (isField(form.Fields.First - 1)) --form.Fields.First;
  while (isField(form.Fields.Last + 1)) ++form.Fields.Last;
  return form;
}

// A tap on another field's row moves there; a tap on the field being edited, or on a value's
// text, types nothing: the keys and the number keyboard do.
std::vector<Keystroke> FormKeys(const TextScreen& screen, const Form& form, int column, int row) {
  const Lines& fields = form.Fields;
  if (fields.Holds(row)) return Moves(form.Current - fields.First, row - fields.First, fields.Count());
  std::optional<Keystroke> key = HelpKeyAt(screen, fields, column, row);
  return key ? std::vector<Keystroke>{*key} : std::vector<Keystroke>{};
}

// The chooser asks for a number on the cursor's row below its numbered list; what is typed so
// far stands between the prompt and the cursor.
std::optional<std::vector<Keystroke>> ChooserKeys(const TextScreen& screen, int row) {
  if (!screen.CursorShown || screen.CursorRow >= pc::TextRows) return std::nullopt;
  std::string prompt = screen.Row(screen.CursorRow);
  size_t end = prompt.find(ChooserPromptEnd);
  if (prompt.rfind(ChooserPrompt, 0) != 0 || end == std::string::npos) return std::nullopt;
  std::string line = screen.Row(row);
  size_t digits = line.find_first_not_of(' ');
  size_t dot = digits == std::string::npos ? digits : line.find_first_not_of("0123456789", digits);
  if (row >= screen.CursorRow || digits == 0 || dot == std::string::npos || dot == digits ||
      line.compare(dot, 2, ". ") != 0)
    return std::vector<Keystroke>{};
  int typed = std::max(screen.CursorColumn - static_cast<int>(end + ChooserPromptEnd.size()), 0);
  std::vector<Keystroke> keys(static_cast<size_t>(typed), Backspace);
  for (char digit : line.substr(digits, dot - digits)) keys.push_back(*KeyForCharacter(digit));
  keys.push_back(Enter);
  if (keys.size() > static_cast<size_t>(pc::BiosKeyboard::Capacity)) return std::vector<Keystroke>{};
  return keys;
}

std::vector<Keystroke> TextScreenKeys(const pc::Machine& machine, int column, int row) {
  TextScreen screen(machine);
  for (std::string_view text : ContinueTexts)
    if (screen.Shows(text)) return {Space};
  if (std::optional<Menu> menu = FindMenu(screen)) return MenuKeys(screen, *menu, column, row);
  if (std::optional<Form> form = FindForm(screen)) return FormKeys(screen, *form, column, row);
  if (auto keys = ChooserKeys(screen, row)) return *keys;
  for (std::string_view text : EnterNotices)
    if (screen.CursorShown && screen.Shows(text)) return {Enter};
  return {};
}

int Part(double fraction, int parts) { return std::clamp(static_cast<int>(fraction * parts), 0, parts - 1); }

}  // namespace

std::vector<Keystroke> KeysForTap(const pc::Machine& machine, TapPoint point) {
  if (point.Across < 0 || point.Across >= 1 || point.Down < 0 || point.Down >= 1) return {};
  // The report is the graphics screen that waits for a key; any key on the question screen is
  // a wrong try.
  if (machine.Graphics.OnShow()) return KindOfScreen(machine) == ScreenKind::Report ? std::vector{Space} : std::vector<Keystroke>{};
  return TextScreenKeys(machine, Part(point.Across, pc::TextColumns), Part(point.Down, pc::TextRows));
}

ScreenKind KindOfScreen(const pc::Machine& machine) {
  if (machine.Graphics.OnShow()) {
    for (const pc::DrawnText& text : machine.Graphics.TextsOnShow())
      if (text.Text == ContinueTexts[0]) return ScreenKind::Report;
    return ScreenKind::Question;
  }
  TextScreen screen(machine);
  for (std::string_view text : ContinueTexts)
    if (screen.Shows(text)) return ScreenKind::Message;
  if (FindMenu(screen)) return ScreenKind::Menu;
  if (FindForm(screen)) return ScreenKind::Form;
  return ScreenKind::Other;
}

}  // namespace host
