#include "practice/clavimar_main.h"

#include "practice/program_state.h"

void ClavimarMain() { ResetProgramState(); }
