#include "input/line_editor.h"

#include <algorithm>
#include <string_view>

#include "console/text_console.h"
#include "input/keys.h"

namespace {

constexpr KeyCode KeyF2 = KeyF1 + 1;
constexpr uint8_t Bell = 7, LineFeed = 10, CtrlZ = 26;
constexpr uint8_t FirstExtendedCode = 128;

struct Shape {
  uint8_t First = 0, Last = 0;
};

constexpr Shape InsertShape{4, 7};
constexpr Shape OverstrikeShape{6, 7};
constexpr Shape MonoOverstrikeShape{12, 13};

void SetShape(Shape shape) { SetCursorLines(shape.First, shape.Last); }
void HideShape() { SetCursorLines(HiddenCursorFirst, HiddenCursorLast); }

bool EndsEditing(KeyCode key) {
  return key == KeyEnter || key == KeyUp || key == KeyDown || key == KeyTab || key == KeyShiftTab || key == KeyEsc;
}

// Editing keys that give way to a character of the same code typed with Alt and the keypad.
bool YieldsToAltChar(KeyCode key) {
  switch (key) {
    case KeyIns:
    case KeyDel:
    case KeyCtrlHome:
    case KeyCtrlEnd:
    case KeyHome:
    case KeyEnd:
    case KeyLeft:
    case KeyRight:
      return true;
    default:
      return false;
  }
}

// The state of one EditLine call.
class LineEdit {
 public:
  LineEdit(std::string& text, int maxLength, CharacterSet refused, HelpProcedure helpProc)
      : Text(text), InitialText(text), MaxLength(maxLength), Refused(refused), HelpProc(helpProc) {
    Refused.set(Bell).set(LineFeed).set(CtrlZ);
    Overstrike = CurrentMode() == MonoTextMode ? MonoOverstrikeShape : OverstrikeShape;
  }

  // Shows the text and puts the cursor, in overstrike shape, on its first character; the
  // first key typed overwrites rather than clears.
  void Start() {
    WriteText(Text);
    HideShape();
    CursorBack(Length());
    Pos = 0;
    SetShape(Overstrike);
  }

  // Acts on one key; false when the key ends editing.
  bool Act(KeyCode key) {
    Alt = AltNumpadChar;
    if (EndsEditing(key)) {
      HideShape();
      CursorBack(static_cast<uint8_t>(Pos));
      WriteText(Text);
      return false;
    }
    if (Alt && YieldsToAltChar(key)) {
      InsertChar(key);
      return true;
    }
    switch (key) {
      case KeyBackspace: Backspace(); break;
      case KeyF1:
        if (HelpProc) HelpProc();
        break;
      case KeyF2: RestoreInitialText(); break;
      case KeyIns:
        InsertMode = !InsertMode;
        ShapeByMode();
        break;
      case KeyDel: DeleteUnderCursor(); break;
      case KeyCtrlHome: DeleteToStart(); break;
      case KeyCtrlEnd: DeleteToEnd(); break;
      case KeyHome: GoHome(); break;
      case KeyEnd: GoEnd(); break;
      case KeyLeft: GoLeft(); break;
      case KeyRight: GoRight(); break;
      default:
        InsertChar(key);
        // Behind the last place of a full field the cursor steps back onto it.
        if (Pos > MaxLength - 1) {
          CursorBack(1);
          --Pos;
        }
        break;
    }
    return true;
  }

 private:
  uint8_t Length() const { return static_cast<uint8_t>(Text.size()); }

  void ShapeByMode() { SetShape(InsertMode ? InsertShape : Overstrike); }

  // Rewrites the text from place `from` (1-based) and blanks `extra` cells behind it, starting
  // `back` cells before the cursor; the cursor ends where it was.
  void RedrawTail(int extra, int back, int from) {
    std::string_view tail = std::string_view(Text).substr(static_cast<size_t>(from - 1));
    HideShape();
    CursorBack(static_cast<uint8_t>(back));
    WriteText(tail);
    WriteText(std::string(static_cast<size_t>(extra), ' '));
    CursorBack(static_cast<uint8_t>(static_cast<int>(tail.size()) + extra - back));
    // A rewrite leaves the colour screen's shapes, on a monochrome screen too.
    SetShape(InsertMode ? InsertShape : OverstrikeShape);
  }

  void InsertChar(KeyCode key) {
    if (Refused.test(key)) return;
    if (key >= FirstExtendedCode && !Alt) return;  // an extended key the editor has no use for
    // A full field still lets a character be overwritten inside it.
    if (Length() >= MaxLength && (InsertMode || Pos >= Length())) return;
    char c = static_cast<char>(key);
    WriteText(c);
    if (InsertMode || Pos == Length()) {
      Text.insert(Text.begin() + Pos, c);
      if (Pos < Length() - 1) RedrawTail(0, 0, Pos + 2);
    } else {
      Text[static_cast<size_t>(Pos)] = c;
    }
    ++Pos;
  }

  void Backspace() {
    if (Text.empty() || Pos == 0) return;
    Text.erase(static_cast<size_t>(Pos - 1), 1);
    RedrawTail(1, 1, Pos);
    --Pos;
    CursorBack(1);
  }

  void RestoreInitialText() {
    int extra = std::max(static_cast<int>(Text.size()) - static_cast<int>(InitialText.size()), 0);
    Text = InitialText;
    RedrawTail(extra, Pos, 1);
    GoHome();
  }

  void DeleteUnderCursor() {
    if (Text.empty() || Pos >= Length()) return;
    Text.erase(static_cast<size_t>(Pos), 1);
    RedrawTail(1, 0, Pos + 1);
  }

  void DeleteToStart() {
    if (Text.empty() || Pos == 0) return;
    Text.erase(0, static_cast<size_t>(Pos));
    RedrawTail(Pos, Pos, 1);
    GoHome();
  }

  void DeleteToEnd() {
    if (Text.empty() || Pos >= Length()) return;
    int count = Length() - Pos;
    Text.erase(static_cast<size_t>(Pos));
    RedrawTail(count, 0, Pos + 1);
  }

  void GoHome() {
    HideShape();
    CursorBack(static_cast<uint8_t>(Pos));
    Pos = 0;
    ShapeByMode();
  }

  void GoEnd() {
    HideShape();
    CursorBack(static_cast<uint8_t>(Pos));
    WriteText(Text);
    ShapeByMode();
    Pos = Length();
  }

  void GoLeft() {
    if (Pos == 0) return;
    CursorBack(1);
    --Pos;
  }

  void GoRight() {
    if (Pos >= Length()) return;
    if (ScreenColumn() == ScreenWidth()) PlaceCursor(1, static_cast<uint8_t>(ScreenRow() + 1));
    else PlaceCursor(static_cast<uint8_t>(ScreenColumn() + 1), ScreenRow());
    ++Pos;
  }

  std::string& Text;
  const std::string InitialText;
  const int MaxLength;
  CharacterSet Refused;
  const HelpProcedure HelpProc;
  Shape Overstrike;
  bool InsertMode = false;
  bool Alt = false;  // the key being handled is a character typed with Alt and the keypad
  int Pos = 0;       // characters before the cursor, which stands on character Pos + 1
};

}  // namespace

void EditLine(std::string& text, uint8_t maxLength, CharacterSet refusedChars, HelpProcedure helpProc) {
  if (text.size() > MaxTextLength) text.resize(MaxTextLength);
  Shape saved;
  GetCursorLines(saved.First, saved.Last);
  // maxLength 0 is taken as 1: the smallest field for which the cursor never steps back before it.
  LineEdit edit(text, maxLength == 0 ? 1 : maxLength, refusedChars, helpProc);
  edit.Start();
  KeyCode key = KeyNone;
  do key = ReadKeyOrMouse();
  while (edit.Act(key));
  LastKey = key;
  SetShape(saved);
}
