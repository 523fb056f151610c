#pragma once
// A data-entry form over the text screen: labels on the left, one editable field a line on the
// right, moved through with Tab, Shift-Tab and the arrows, ended with Enter or Esc.
#include "dialogs/dialog_record.h"

// Edits the fields in place. On return LastKey is 13 after Enter, with every edit kept, or 27
// after Esc, with every value and text as it was at the start. The screen and the window under
// the form are given back; the text cursor stays shown.
void RunForm(DialogRecord& dialog, FormFields& fields);
