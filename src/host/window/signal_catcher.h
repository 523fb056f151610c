#pragma once
// Ctrl-C, SIGTERM and SIGHUP in the window host, noted for the program's thread rather than acted on.
#include <csignal>

namespace host {

// Ctrl-C, SIGTERM and SIGHUP (the terminal it was started from closed) are noted for the
// program's thread, which ends the program through its exit chain at its next idle poll or
// pause; a second one ends the process at once.
class SignalCatcher {
 public:
  SignalCatcher();
  ~SignalCatcher();
  SignalCatcher(const SignalCatcher&) = delete;
  SignalCatcher& operator=(const SignalCatcher&) = delete;

  // The signal noted last, or 0 when none came since a catcher was set.
  static int Pending();
  // The eventfd that a signal knocks on, to end a sleep; -1 for none.
  static void WakeWith(int eventFd);

 private:
  struct sigaction SavedInterrupt {}, SavedTerminate {}, SavedHangUp {};
};

}  // namespace host
