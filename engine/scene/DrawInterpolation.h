// DrawInterpolation: draws a frame between the last two ticks, so that motion
// looks smooth on a display that refreshes faster than the 60 ticks a second.
// After every tick recordTick() notes each node's position, rotation, scale
// and opacity; drawBetween() sets every node that changed during the last
// tick to the blend of its two notes, draws, and puts the tick's own values
// back at once, so nothing but the picture ever sees a blended value (the
// simulation, its saves and replays stay on the ticks). A node new in the
// last tick, or one that jumped (moved farther than kJump, or turned more
// than kTurn), is drawn where the tick left it.
// Depends on: engine/scene (Node).
//
// Engine thread only. Call drawBetween() only between ticks, after the
// recordTick() of the last one (the nodes it noted are then all alive).
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/base/Types.h"  // Required for: Vec2

namespace qe {

class Node;

class DrawInterpolation {
 public:
  static constexpr float kJump = 64.0f;  // design units in one tick
  static constexpr float kTurn = 90.0f;  // degrees in one tick

  // Notes the tree under root as the last tick left it.
  void recordTick(Node* root);
  // Draws with every changed node at alpha (0: the tick before, 1: the last
  // tick) between its two notes, then restores the last tick's values.
  void drawBetween(float alpha, const std::function<void()>& draw);
  // Nodes noted by the last recordTick().
  std::size_t size() const { return _entries.size(); }

 private:
  struct Pose {
    Vec2 position;
    float rotation = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    std::uint8_t opacity = 255;
  };
  struct Entry {
    Node* node = nullptr;
    std::uint64_t serial = 0;
    Pose before, now;
  };
  void _record(Node* node);
  // The last tick's entry for the node, or nullptr when it was not there.
  const Entry* _previousOf(Node* node);

  // The nodes of the last recordTick() in the order it met them, and those of
  // the one before. The tree is walked in the same order every tick, so a
  // node's past is nearly always the next entry of the previous walk; only
  // when it is not is the previous walk indexed (once a tick).
  std::vector<Entry> _entries, _previous;
  std::size_t _cursor = 0;                        // where in _previous the walk is expected next
  std::unordered_map<Node*, std::size_t> _index;  // of _previous, when built
  bool _indexed = false;
  std::vector<Entry*> _blended;  // drawBetween()'s changed entries, kept for their capacity
};

}  // namespace qe
