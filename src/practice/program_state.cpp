#include "practice/program_state.h"

void ResetProgramState() {}
