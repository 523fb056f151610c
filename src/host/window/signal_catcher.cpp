// The signal handler and what it notes; a handler can reach only these file statics.
#include "host/window/signal_catcher.h"

#include <csignal>

#include "host/window/display_pacer.h"

namespace host {

namespace {

volatile std::sig_atomic_t PendingSignal = 0;
volatile std::sig_atomic_t SignalWakeFd = -1;
extern "C" void NoteSignal(int number) {
  PendingSignal = number;
  if (SignalWakeFd >= 0) Knock(SignalWakeFd);
}

// A signal ignored when the program started (a background command's SIGINT) stays ignored.
void Catch(int number, struct sigaction& saved) {
  sigaction(number, nullptr, &saved);
  if (saved.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  sigaction(number, &action, nullptr);
}

}  // namespace

SignalCatcher::SignalCatcher() {
  PendingSignal = 0;
  Catch(SIGINT, SavedInterrupt);
  Catch(SIGTERM, SavedTerminate);
  Catch(SIGHUP, SavedHangUp);
}

SignalCatcher::~SignalCatcher() {
  sigaction(SIGINT, &SavedInterrupt, nullptr);
  sigaction(SIGTERM, &SavedTerminate, nullptr);
  sigaction(SIGHUP, &SavedHangUp, nullptr);
}

int SignalCatcher::Pending() { return PendingSignal; }

void SignalCatcher::WakeWith(int eventFd) { SignalWakeFd = eventFd; }

}  // namespace host
