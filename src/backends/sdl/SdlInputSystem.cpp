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
  if (video_.TakeFocusLost()) engine.Pause();
}

}  // namespace bd
