// Friend: a friend's marker in the world, a small fish dressed in the
// friend's items standing at the column that matches the friend's score.
// Depends on: engine scene graph.
//
// The scene holds its markers in GameLayer::_friendMarkers (retained). The
// marker's views and behaviour come with the friends' scores; until then the
// scene never creates one.
#pragma once

#include "engine/scene/Node.h"  // Required for: qe::Node (base class)

class Friend : public qe::Node {
 protected:
  Friend() = default;
  ~Friend() override = default;
};
