#pragma once
// What a tap (or a click) on the PC's screen means to the program, read from what the screen
// shows: the keys a student would press there. The program's own mouse is left as it is: a host
// gives these keys in place of a press only where the screen makes the meaning clear.
#include <vector>

#include "pc/bios_keyboard.h"

namespace pc {
class Machine;
}

namespace host {

// Where a tap landed, as fractions of the screen's picture from its top left corner: 0 to 1
// across and down, whatever the mode's size.
struct TapPoint {
  double Across = 0, Down = 0;
};

// The keys a tap at `point` means on what the PC shows now; none where a tap means nothing there
// (the question screen, where any key is a try; a form's text; a place beside a menu's lines).
// They are to be typed one after the other, each once the program waits again: a menu or a form
// takes only the key that ended its wait and lets the rest go. Never more than the keyboard's
// buffer holds.
//   a menu's line: its hot key, or arrows from the highlighted line and Enter where it has none
//     (or shares it with a later line, which the hot key would choose);
//   a form's field: the arrows to it; a menu's or form's help line: the key it names there
//     ("<Esc> abort");
//   the graphics chooser's numbered line: that number and Enter;
//   a message box, the report, a "Press any key" screen: Space; the start-up notice that waits
//     for Enter: Enter.
std::vector<pc::Keystroke> KeysForTap(const pc::Machine& machine, TapPoint point);

// What kind of screen the PC shows, for a host's keys and hints: a menu, a form (whose values
// are typed), a message box or "Press any key" screen, the question screen, the report, or
// another text screen (a start-up notice, the graphics chooser).
enum class ScreenKind { Other, Menu, Form, Message, Question, Report };
ScreenKind KindOfScreen(const pc::Machine& machine);

}  // namespace host
