// PhysicsHooks (internal to the physics module): ties bodies to the scene
// graph and the frame. Node calls the installed hooks when a body is given to
// or taken from a node and when a node with a body enters or leaves the
// running scene; the director's physics phase steps the running scene's world.
// Depends on: scene/Node, scene/Scene, scene/SceneHost (the frame hook).
#pragma once

namespace qe {

// Each installs once per process; later calls do nothing.
void _installNodePhysicsHooks();
void _installPhysicsFrameHook();

}  // namespace qe
