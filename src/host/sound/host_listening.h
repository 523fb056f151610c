#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "host/listen/heard_midi.h"
#include "host/listen/listen_state.h"
#include "host/listen/note_listener.h"
#include "host/options.h"
#include "host/sound/audio_capture.h"
#include "host/sound/recording.h"

namespace host {

// Whether --audio-in names a recording rather than a capture device: it ends in .wav, in any case.
bool NamesRecording(const std::string& audioIn);

// What the window and the terminal listen to, as --audio-in says: nothing, a microphone, or a
// recording played at its own pace, as a microphone would hear it. The notes heard become the
// messages a keyboard on channel 1 sends, moved by --transpose, for the interface alone: the
// student hears their own instrument, not the synth.
class HostListening {
 public:
  // A whole message, called on the listening's own thread.
  using Hear = std::function<void(std::span<const uint8_t>)>;
  // Called on the listening's own thread when the row's text may have changed.
  using Wake = std::function<void()>;

  // Opens the microphone or reads the recording at once, so that the start-up line can say what
  // listens; nothing is heard before Start.
  using OpenCapture = std::function<std::unique_ptr<AudioCapture>(const std::string& which, AudioCapture::Sink sink,
                                                                   std::string& error)>;
  explicit HostListening(const HostOptions& options, const OpenCapture& open = OpenAudioCapture);
  ~HostListening();
  HostListening(const HostListening&) = delete;
  HostListening& operator=(const HostListening&) = delete;

  // --audio-in asks for some listening, whether or not it could be had.
  bool Wanted() const { return Asked; }
  // For the start-up line: "listening on the default microphone", "listening to take.wav", or the
  // one line why nothing listens; empty when --audio-in=off.
  std::string Describe() const { return Said; }
  // Nothing listens though --audio-in asked for it.
  bool Failed() const { return Asked && !Listener; }
  // A capture device listens, which may go at any time.
  bool HearsDevice() const { return Capture != nullptr; }

  // From now on the notes heard go to `hear`; a recording starts playing.
  void Start(Hear hear, Wake wake);
  // No call of `hear` or `wake` after this returns; a note sounding is ended first.
  void Stop();

  // What the row says: "listening: C4", "listening", "too quiet", "no microphone"; empty when
  // --audio-in=off.
  std::string RowText();
  // Lines for the user that came up while listening, each once: a signal that clips or stands
  // off zero, a microphone that went.
  std::vector<std::string> TakeNotices();

 private:
  // On the capture's or the player's thread, with Lock held.
  void Take(std::span<const float> samples);
  void Heard(const HeardNote& note);
  void Play();
  void NoteLost();

  bool Asked = false;
  std::string Said;
  int Transpose = 0;
  std::optional<Recording> Recorded;

  std::mutex Lock;  // the listener, the state, the sinks and what sounds
  std::unique_ptr<NoteListener> Listener;
  std::unique_ptr<ListenState> State;
  Hear ToInterface;
  Wake ToProgram;
  SentNote Sent;
  std::string RowSeen;  // the row's text when the program was last woken for it
  bool LostTold = false;

  std::unique_ptr<AudioCapture> Capture;
  // The recording's player: it plays while Playing, and Stop wakes it from its wait.
  std::thread Player;
  std::condition_variable PlayerWait;
  bool Playing = false;
};

}  // namespace host
