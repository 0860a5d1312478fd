/*
 * Pairs each node of a tree walk with its entry from the walk before, then uses the two poses to
 * draw between them. Recording swaps the two lists and refills one, parent before children.
 * Drawing writes blended poses into the live nodes, runs the callback and restores them from the
 * same entries.
 */
#include "engine/scene/DrawInterpolation.h"

#include <cmath>
#include <vector>

#include "engine/scene/Node.h"

namespace qe {

const DrawInterpolation::Entry* DrawInterpolation::_previousOf(Node* node) {
  std::size_t at = _cursor;
  if (at >= _previous.size() || _previous[at].node != node) {
    if (!_indexed) {
      _index.clear();
      for (std::size_t i = 0; i < _previous.size(); ++i) _index.emplace(_previous[i].node, i);
      _indexed = true;
    }
    const auto found = _index.find(node);
    // The cursor stays put for a new node, so the old node after it still matches directly.
    if (found == _index.end()) return nullptr;
    at = found->second;
  }
  // Resuming after the match puts the walk back in step: past one removed node, only its first
  // follower needs the index.
  _cursor = at + 1;
  return &_previous[at];
}

void DrawInterpolation::_record(Node* node) {
  Pose pose;
  pose.position = node->getPosition();
  pose.rotation = node->getRotation();
  pose.scaleX = node->getScaleX();
  pose.scaleY = node->getScaleY();
  pose.opacity = node->getOpacity();
  // A node new since the last tick (or another at a reused address) has no past.
  const Entry* past = _previousOf(node);
  const bool continues = past && past->serial == node->getSerial();
  // Without a past both poses are equal, so drawBetween() skips the node.
  _entries.push_back(Entry{node, node->getSerial(), continues ? past->now : pose, pose});
  for (Node* child : node->getChildren()) _record(child);
}

void DrawInterpolation::recordTick(Node* root) {
  std::swap(_entries, _previous);
  _entries.clear();
  // Cursor and index hold positions in _previous, which the swap has just replaced.
  _cursor = 0;
  _indexed = false;
  if (root) _record(root);
}

void DrawInterpolation::drawBetween(float alpha, const std::function<void()>& draw) {
  // A NaN alpha becomes 0, since fmax returns its other argument.
  const float a = std::fmin(std::fmax(alpha, 0.0f), 1.0f);
  _blended.clear();
  for (Entry& e : _entries) {
    Node* node = e.node;
    const Pose& p = e.before;
    const Pose& q = e.now;
    if (p.position.x == q.position.x && p.position.y == q.position.y && p.rotation == q.rotation &&
        p.scaleX == q.scaleX && p.scaleY == q.scaleY && p.opacity == q.opacity)
      continue;
    // A rotation wrapping from 350 to 10 differs by 340, so it is not spun backwards.
    if (p.position.distance(q.position) > kJump || std::fabs(q.rotation - p.rotation) > kTurn)
      continue;
    _blended.push_back(&e);
    auto mix = [a](float from, float to) { return from + (to - from) * a; };
    node->setPosition(Vec2(mix(p.position.x, q.position.x), mix(p.position.y, q.position.y)));
    node->setRotation(mix(p.rotation, q.rotation));
    node->setScaleX(mix(p.scaleX, q.scaleX));
    node->setScaleY(mix(p.scaleY, q.scaleY));
    // Rounded, not truncated: 0 to 255 at 0.5 gives 127.5, stored as 128.
    node->setOpacity(static_cast<std::uint8_t>(
        std::lround(mix(static_cast<float>(p.opacity), static_cast<float>(q.opacity)))));
  }
  draw();
  for (Entry* e : _blended) {
    e->node->setPosition(e->now.position);
    e->node->setRotation(e->now.rotation);
    e->node->setScaleX(e->now.scaleX);
    e->node->setScaleY(e->now.scaleY);
    e->node->setOpacity(e->now.opacity);
  }
}

}  // namespace qe
