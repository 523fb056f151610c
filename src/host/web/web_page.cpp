#include "host/web/web_page.h"

#include <emscripten.h>

#include <array>

// The page's object is window.clavimarPage, made by page.js before the program starts.

EM_JS(void, clavimar_started, (), { clavimarPage.started(); });

EM_JS(void, clavimar_put_pixels, (const uint8_t* rgba, int width, int height, int x, int y, int w, int h), {
  clavimarPage.putPixels(HEAPU8, rgba, width, height, x, y, w, h);
});

EM_ASYNC_JS(void, clavimar_wait_for_event, (int millis), { await clavimarPage.waitForEvent(millis); });

EM_JS(int, clavimar_keep_blinking,
      (int x, int y, int w, int h, const uint8_t* shown, const uint8_t* other, double first, double period), {
        return clavimarPage.keepBlinking && clavimarPage.keepBlinking(HEAPU8, x, y, w, h, shown, other, first, period) ? 1 : 0;
      });

EM_JS(int, clavimar_stop_blinking, (), { return clavimarPage.stopBlinking ? clavimarPage.stopBlinking() : 0; });

EM_JS(void, clavimar_send_midi, (const uint8_t* bytes, int length), {
  clavimarPage.sendMidi(HEAPU8.slice(bytes, bytes + length));
});

EM_JS(void, clavimar_heard, (const uint8_t* bytes, int length), {
  clavimarPage.heard(HEAPU8.slice(bytes, bytes + length));
});

EM_JS(void, clavimar_keep_storage, (), { clavimarPage.keepStorage(); });

EM_ASYNC_JS(void, clavimar_finish_storage, (), { await clavimarPage.finishStorage(); });

EM_JS(void, clavimar_say_status, (const char* line), { clavimarPage.sayProgram(UTF8ToString(line)); });

EM_JS(void, clavimar_say_midi_notice, (const char* line), {
  if (clavimarPage.barMessage) clavimarPage.barMessage('midi', UTF8ToString(line));
});

EM_JS(void, clavimar_say_piano_keys, (const char* state), { clavimarPage.sayPianoKeys(UTF8ToString(state)); });

EM_JS(void, clavimar_say_screen_kind, (const char* kind), {
  if (clavimarPage.sayScreenKind) clavimarPage.sayScreenKind(UTF8ToString(kind));
});

EM_JS(void, clavimar_say_screen, (const char* text, int graphics), {
  if (clavimarPage.sayScreen) clavimarPage.sayScreen(UTF8ToString(text), graphics !== 0);
});

EM_JS(void, clavimar_say_verdict, (const char* words), {
  if (clavimarPage.sayVerdict) clavimarPage.sayVerdict(UTF8ToString(words));
});

// After the program's call returns: placing the canvas calls into the program again.
EM_JS(void, clavimar_place_canvas, (), {
  setTimeout(() => { if (clavimarPage.placeCanvas) clavimarPage.placeCanvas(); }, 0);
});

EM_JS(void, clavimar_say_strip, (const char* why), { clavimarPage.sayStrip(UTF8ToString(why)); });

EM_JS(void, clavimar_sound_state, (char* text, int size), {
  stringToUTF8(clavimarPage.soundState ? String(clavimarPage.soundState()) : "", text, size);
});

EM_JS(int, clavimar_input_reaches_device, (), { return clavimarPage.inputReachesDevice() ? 1 : 0; });

EM_JS(void, clavimar_show_end, (int code, const char* lost), { clavimarPage.showEnd(code, UTF8ToString(lost)); });

namespace host::page {

void Started() { clavimar_started(); }

void PutPixels(const uint8_t* rgba, int width, int height, PixelRect part) {
  clavimar_put_pixels(rgba, width, height, part.X, part.Y, part.Width, part.Height);
}

void WaitForEvent(int millis) { clavimar_wait_for_event(millis); }

bool KeepBlinking(PixelRect part, const uint8_t* shown, const uint8_t* other, double firstMillis, double periodMillis) {
  return clavimar_keep_blinking(part.X, part.Y, part.Width, part.Height, shown, other, firstMillis, periodMillis) != 0;
}

int StopBlinking() { return clavimar_stop_blinking(); }

void SayScreenKind(const char* kind) { clavimar_say_screen_kind(kind); }

void SendMidi(std::span<const uint8_t> message) {
  clavimar_send_midi(message.data(), static_cast<int>(message.size()));
}

void Heard(std::span<const uint8_t> message) { clavimar_heard(message.data(), static_cast<int>(message.size())); }

void KeepStorage() { clavimar_keep_storage(); }
void FinishStorage() { clavimar_finish_storage(); }
void SayStatus(const std::string& line) { clavimar_say_status(line.c_str()); }
void SayMidiNotice(const std::string& line) { clavimar_say_midi_notice(line.c_str()); }
void SayPianoKeys(const std::string& state) { clavimar_say_piano_keys(state.c_str()); }
void SayScreen(const std::string& text, bool graphics) { clavimar_say_screen(text.c_str(), graphics ? 1 : 0); }
void SayVerdict(const std::string& words) { clavimar_say_verdict(words.c_str()); }
void PlaceCanvas() { clavimar_place_canvas(); }
void SayStrip(const std::string& why) { clavimar_say_strip(why.c_str()); }

std::string SoundState() {
  // Longer than any row shows.
  std::array<char, 512> text{};
  clavimar_sound_state(text.data(), static_cast<int>(text.size()));
  return text.data();
}

bool InputReachesDevice() { return clavimar_input_reaches_device() != 0; }
void ShowEnd(int code, const std::string& lost) { clavimar_show_end(code, lost.c_str()); }

}  // namespace host::page
