/*
 * Points descriptor 2 at the null device for the object's lifetime, which also catches C libraries
 * that bypass std::cerr, then puts the saved descriptor back. If the redirection fails, standard
 * error stays as it was.
 */
#include "host/shared/quiet_stderr.h"

#include <fcntl.h>

#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <io.h>
#define CLAVIMAR_DUP _dup
#define CLAVIMAR_DUP2 _dup2
#define CLAVIMAR_CLOSE _close
#define CLAVIMAR_OPEN _open
#define CLAVIMAR_NULL_DEVICE "NUL"
#else
#include <unistd.h>
#define CLAVIMAR_DUP dup
#define CLAVIMAR_DUP2 dup2
#define CLAVIMAR_CLOSE close
#define CLAVIMAR_OPEN open
#define CLAVIMAR_NULL_DEVICE "/dev/null"
#endif

namespace host {

QuietStderr::QuietStderr() {
  std::cerr.flush();
  std::fflush(stderr);
  int sink = CLAVIMAR_OPEN(CLAVIMAR_NULL_DEVICE, O_WRONLY);
  if (sink < 0) return;
  Saved = CLAVIMAR_DUP(2);
  if (Saved >= 0 && CLAVIMAR_DUP2(sink, 2) < 0) {
    CLAVIMAR_CLOSE(Saved);
    Saved = -1;
  }
  CLAVIMAR_CLOSE(sink);
}

QuietStderr::~QuietStderr() {
  if (Saved < 0) return;
  // Text still buffered must drain into the null device before descriptor 2 is restored.
  std::cerr.flush();
  std::fflush(stderr);
  CLAVIMAR_DUP2(Saved, 2);
  CLAVIMAR_CLOSE(Saved);
}

}  // namespace host
