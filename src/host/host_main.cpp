#include "host/host_main.h"

namespace host {
int Main(int, char**) { return 0; }
}
