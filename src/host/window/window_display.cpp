// Apart from the other window sources: the X11 headers define names such as None and Status.
#include "host/window/window_display.h"

#include <SDL_syswm.h>

namespace host {

int DisplayConnection([[maybe_unused]] SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    return ConnectionNumber(info.info.x11.display);
#endif
  return -1;
}

}  // namespace host
