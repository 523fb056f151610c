#pragma once

// Gives every module of the program its start values, as at a fresh start of the program.
void ResetProgramState();
