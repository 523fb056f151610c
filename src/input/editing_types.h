#pragma once
// Types shared by the line editor, the field editors and the forms that call them.
#include <bitset>

// One bit for each of the PC's 256 characters.
using CharacterSet = std::bitset<256>;

// A procedure without arguments that a field editor calls on F1.
using HelpProcedure = void (*)();
