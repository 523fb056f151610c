#pragma once

namespace host {

// Reads the host options, builds the machine and its host, and runs the program body on it.
int Main(int argc, char** argv, void (*body)());

}  // namespace host
