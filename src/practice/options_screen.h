#pragma once
// The options screen: the menu colours and the two answer events in a form below an
// explanation panel, taken over and written to the settings file after Enter.

// Changes ProgramSettings and writes the settings file when the form ends with Enter; changes
// nothing when it ends with Esc.
void EditOptions();
