#pragma once
#include <cstdint>

namespace pc {

// What the program does that a PC could see, counted by the devices where it happens: a port
// written, input taken from a device (a data byte, mouse movement, a button that changed, a
// key), an interrupt taken, the interrupt flag cleared, the screen changed, a file touched.
// A read of a clock is kept apart: it makes a wait time itself, which is not work to see.
// Everything here runs on the program's thread.
class Activity {
 public:
  // Busy keyboard polls in a row after which the next one counts as idle all the same, so that
  // a program that never settles cannot hold up what waits for it to.
  static constexpr int BusyPollLimit = 100'000;

  void Note() { ++Events; }
  void NoteClockRead() { ClockRead = true; }

  // Everything counted so far: a host compares two readings to tell whether anything happened.
  uint64_t Total() const { return Events; }
  // A clock was read since the previous idle poll: the program times what it waits for.
  bool ClockReadSinceIdlePoll() const { return ClockRead; }
  // Whether a host that sleeps at this idle poll must wake within a millisecond: the program
  // times itself, or never settled and came to this poll still at work.
  bool WantsShortSleep() const { return ClockRead || ByLimit; }

  // At a keyboard poll that found no key: true when it is idle, with nothing counted since the
  // previous such poll (or after BusyPollLimit busy ones). A poll that finds a key needs no
  // mark: taking the key counts.
  bool EmptyKeyboardPoll() {
    bool settled = Events == AtLastPoll;
    AtLastPoll = Events;
    if (!settled && ++BusyPolls <= BusyPollLimit) return false;
    ByLimit = !settled;
    BusyPolls = 0;
    return true;
  }
  // The host has had its idle poll: what the program does from now on is news to it.
  void IdlePollDone() { ClockRead = false; }

 private:
  uint64_t Events = 0;
  uint64_t AtLastPoll = 0;
  int BusyPolls = 0;
  bool ClockRead = false;
  bool ByLimit = false;  // the last idle poll came by BusyPollLimit
};

}  // namespace pc
