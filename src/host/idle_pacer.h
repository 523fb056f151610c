#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace host {

// Lets a real host sleep through the program's busy waits: after many idle polls in a row it
// sleeps for at most a millisecond, and any event (a key, the mouse, a MIDI byte, a window
// event) wakes it at once, from whatever thread it comes.
class IdlePacer {
 public:
  static constexpr int PollsBeforeSleep = 64;
  static constexpr std::chrono::microseconds LongestSleep{1000};

  // One idle poll; sleeps when enough of them came in a row.
  void Idle() {
    if (++IdlePolls < PollsBeforeSleep) return;
    std::unique_lock lock(Mutex);
    if (!Woken) Signal.wait_for(lock, LongestSleep, [this] { return Woken; });
    Woken = false;
  }
  // Something happened: the next polls find it without sleeping first.
  void Busy() { IdlePolls = 0; }
  void Wake() {
    {
      std::lock_guard lock(Mutex);
      Woken = true;
    }
    Signal.notify_one();
  }

 private:
  int IdlePolls = 0;
  std::mutex Mutex;
  std::condition_variable Signal;
  bool Woken = false;
};

}  // namespace host
