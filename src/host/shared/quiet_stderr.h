#pragma once

namespace host {

// ALSA, JACK, RtMidi and SDL's audio each print their own complaints on standard error when a
// system cannot be used; the host reports one line instead, so while one is tried they go
// nowhere. Standard error is itself again when this goes.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int Saved = -1;
};

}  // namespace host
