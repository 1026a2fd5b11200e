#include "backends/sdl/SdlInputSystem.h"

#include "backends/sdl/SdlVideo.h"
#include "platform/scene/Engine.h"

namespace bd {

void SdlInputSystem::BeginFrame(Engine& engine) {
  video_.PumpEvents(sink_);
  // Touches of this frame are in pixels of the size the window has now.
  engine.screen() = video_.drawableSize();
  if (video_.closeRequested()) engine.RequestQuit();
  // The game waits for the player to come back: a tap on "TAP TO RESUME" restarts it.
  // A phone may end a game sent to the background without a word: what the stores' writer still
  // holds is written before the game lets go of the frame.
  if (video_.TakeFocusLost()) {
    engine.Pause();
    engine.prefs().Settle();
  }
}

}  // namespace bd
