#pragma once
// Where the window host's thread sleeps at an idle poll, and what wakes it.
#include <cstdint>
#include <optional>

namespace host {

// Adds one to an eventfd's count; safe in a signal handler.
void Knock(int eventFd);

// Sleeps on the display's connection and a wake handle at once, so a window event, a MIDI byte
// (from RtMidi's thread) or a signal ends the sleep at once. An epoll set made once: no sleep
// registers on the descriptors' queues anew.
class DisplayPacer {
 public:
  DisplayPacer();
  ~DisplayPacer();
  DisplayPacer(const DisplayPacer&) = delete;
  DisplayPacer& operator=(const DisplayPacer&) = delete;

  void Watch(int connection);
  // Whether a sleep wakes for the window's events; without the connection it cannot.
  bool SeesDisplay() const { return Connection >= 0; }
  int WakeHandle() const { return WakeFd; }

  // Sleeps up to `millis` (-1: without end) or until an event.
  void Sleep(int millis);
  // Whether the display had something for us when the last sleep ended; unknown when there was
  // no sleep since the last time this was asked.
  std::optional<bool> TakeDisplayNews() {
    std::optional<bool> news = DisplayNews;
    DisplayNews.reset();
    return news;
  }
  void Wake() { Knock(WakeFd); }

 private:
  static constexpr uint32_t WakeTag = 0, DisplayTag = 1;

  bool Add(int fd, uint32_t tag);
  // Without the set, poll does its work.
  void GiveUpSet();

  int WakeFd;
  int SleepSet;  // the epoll set of WakeFd and the connection
  int Connection = -1;
  std::optional<bool> DisplayNews;
};

}  // namespace host
