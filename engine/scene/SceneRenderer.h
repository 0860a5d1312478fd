// SceneRenderer: the walk of the scene graph that feeds the renderer. Draws a
// tree, or the running scene, into a renderer (the visible area mapped onto
// the whole output), and writes frames as PNG files. Used by the desktop
// loop's render hook, --screenshot and the tests.
// Depends on: engine/render (Renderer, RenderContext; the software renderer
// for off-screen shots), engine/scene (Node, SceneHost), SDL2_image.
#pragma once

#include <string>

#include "engine/render/Renderer.h"

namespace qe {

class Node;

// Draws the tree under root into the renderer as one frame (begin, visit,
// flush, present).
void renderFrame(Renderer& renderer, Node& root, const AffineTransform& projection,
                 const Color4B& clear = Color4B::BLACK);
// One frame of the running scene (black when there is none).
void drawRunningScene(Renderer& renderer);
// One frame of root, with the scene host's visible area mapped onto the output.
void drawSceneRoot(Renderer& renderer, Node* root);
// Writes pixels as a PNG; false (logged) on failure.
bool writePng(SDL_Surface* pixels, const std::string& path);
// Draws the running scene with a fresh software renderer of the window's
// frame size and writes it to path (no display needed).
bool saveSceneScreenshot(const std::string& path);

}  // namespace qe
