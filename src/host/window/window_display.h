#pragma once
#include <SDL_video.h>

namespace host {

// The socket SDL reads the window's events from, or -1 when it talks to no X server.
int DisplayConnection(SDL_Window* window);

}  // namespace host
