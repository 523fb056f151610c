#include "host/host_main.h"
#include "practice/clavimar_main.h"

int main(int argc, char** argv) { return host::Main(argc, argv, &ClavimarMain); }
