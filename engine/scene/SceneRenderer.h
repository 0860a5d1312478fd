// SceneRenderer: draws the director's running scene into a renderer (the
// visible area mapped onto the whole output), and writes frames as PNG files.
// Used by the desktop loop's render hook, --screenshot and the tests.
// Depends on: engine/app/Director.h, engine/render (Renderer, RenderContext), SDL2_image.
#pragma once

#include <string>

#include "engine/render/Renderer.h"

namespace qe {

class Node;

// One frame of the running scene (black when there is none).
void drawRunningScene(Renderer& renderer);
// One frame of root, with the director's visible area mapped onto the output.
void drawSceneRoot(Renderer& renderer, Node* root);
// Writes pixels as a PNG; false (logged) on failure.
bool writePng(SDL_Surface* pixels, const std::string& path);
// Draws the running scene with a fresh software renderer of the director's
// frame size and writes it to path (no display needed).
bool saveSceneScreenshot(const std::string& path);

}  // namespace qe
