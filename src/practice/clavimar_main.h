#pragma once

// The program: what build/clavimar runs on the PC.
void ClavimarMain();
