// The window host's sleep: epoll on the display's connection and an eventfd, poll without epoll.
#include "host/window/display_pacer.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace host {

void Knock(int eventFd) {
  uint64_t one = 1;
  ssize_t written = write(eventFd, &one, sizeof one);
  (void)written;  // a full count already wakes the sleeper
}

DisplayPacer::DisplayPacer() : WakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), SleepSet(epoll_create1(EPOLL_CLOEXEC)) {
  if (!Add(WakeFd, WakeTag)) GiveUpSet();
}

DisplayPacer::~DisplayPacer() {
  GiveUpSet();
  if (WakeFd >= 0) close(WakeFd);
}

void DisplayPacer::Watch(int connection) {
  Connection = connection;
  if (connection >= 0 && !Add(connection, DisplayTag)) GiveUpSet();
}

void DisplayPacer::Sleep(int millis) {
  bool woken = false, display = false;
  if (SleepSet >= 0) {
    epoll_event ready[2];
    int count = epoll_wait(SleepSet, ready, 2, millis);
    for (int i = 0; i < count; ++i) {
      if (ready[i].data.u32 == WakeTag) woken = true;
      else display = true;
    }
  } else {
    pollfd waits[2] = {{WakeFd, POLLIN, 0}, {Connection, POLLIN, 0}};
    if (poll(waits, Connection >= 0 ? 2 : 1, millis) > 0) {
      woken = waits[0].revents != 0;
      display = Connection >= 0 && waits[1].revents != 0;
    }
  }
  if (woken) {
    uint64_t count = 0;
    ssize_t taken = read(WakeFd, &count, sizeof count);
    (void)taken;  // only emptied, so the next sleep waits again
  }
  DisplayNews = display;
}

bool DisplayPacer::Add(int fd, uint32_t tag) {
  epoll_event watched{EPOLLIN, {.u32 = tag}};
  return fd >= 0 && SleepSet >= 0 && epoll_ctl(SleepSet, EPOLL_CTL_ADD, fd, &watched) == 0;
}

void DisplayPacer::GiveUpSet() {
  if (SleepSet >= 0) close(SleepSet);
  SleepSet = -1;
}

}  // namespace host
