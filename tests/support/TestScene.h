// TestScene: a small scene of sprites from the sheets (background, skyline,
// ground, a column, the dressed fish, a spinning coin), bitmap-font and TTF
// labels, so that a screenshot test sees the drawing side working. Without the generated assets it
// still shows colour layers and a fallback-font label.
// Depends on: engine scene (Scene, Sprite, SpriteBatchNode, Label, Layer),
// actions (Animate), base (FileUtils).
#pragma once

namespace qe {
class Scene;
}

namespace qe::test {

// Loads the sheets it uses (search paths "Images" and "Sounds" added) and
// returns an autoreleased scene sized to the director's window.
qe::Scene* createTestScene();

}  // namespace qe::test
