#pragma once

namespace bd {

class Engine;

/// The browser's frame loop: hands `engine` to the page's animation frames (one PlayFrame each)
/// and does not return; the caller's locals stay alive, as emscripten leaves its stack in place.
/// After each frame the page persists what the frame committed to the data directory. The page
/// reaches the running game through `bd_web_query` (driver commands on the live engine).
void PlayInBrowser(Engine& engine);

/// Notes in the page's `window.burrowdash.marks` when a step of the game's start ended (ms after
/// navigation), beside the page's own marks: where a slow start on a phone spends its time.
void MarkStartStep(const char* name);

}  // namespace bd
