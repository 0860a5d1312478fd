/*
 * Decides, frame by frame, whether the fish should tap to get through the daily level. shouldTap()
 * reads the scene afresh, turns the columns into oriented boxes with their swings, and tabulates
 * where each box will be at every frame of the horizon. A depth-first search then simulates
 * falling and tapping against that table, and only the first decision of the plan it finds is
 * used, as the next call plans again. The search shares its table, budget, visited set and plan
 * through members, so shouldTap() must fill them before _search() or _hits() runs.
 */
#include "desktop/DailyPlanner.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/IntervalActions.h"
#include "engine/app/Director.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/daily/SpecialPlatform.h"
#include "game/scene/GameLayer.h"
#include "game/world/Fish.h"

namespace desktop {

namespace {

// The ground body is a box 45 points high centred on the ground node.
constexpr float kGroundHalfHeight = 22.5f;
// Margins tried in turn, widest first: the berth kept from every body.
constexpr float kMargins[] = {6.0f, 3.0f, 1.0f};
// Searched states per margin before the search gives up.
constexpr long kBudget = 40000;

// Displacement along a swing (0 to 1 of its direction) after `elapsed`
// seconds: out over one swing, back over the next.
double swingFraction(double elapsed, double swingSeconds) {
  if (swingSeconds <= 0.0) return 0.0;
  // A full cycle is two swings. With a swing of 2 s, 3 s elapsed gives u = 3 and a fraction of (4
  // - 3) / 2 = 0.5, halfway back.
  const double u = std::fmod(std::max(elapsed, 0.0), 2.0 * swingSeconds);
  return u < swingSeconds ? u / swingSeconds : (2.0 * swingSeconds - u) / swingSeconds;
}

qe::Vec2 unit(const qe::Vec2& v) {
  const float l = v.length();
  return l > 0.0f ? v / l : qe::Vec2(1.0f, 0.0f);
}

// The world direction of a node's local vector `v` (a node's parent frame).
qe::Vec2 worldVector(const qe::Node* parent, const qe::Vec2& at, const qe::Vec2& v) {
  // Subtracting two converted points cancels the parent's translation and keeps its rotation and
  // scale, which a swing's direction needs.
  return parent->convertToWorldSpace(at + v) - parent->convertToWorldSpace(at);
}

// The swing a node runs under `tag`, if any: a repetition of moves by `amplitude` and back.
bool readSwing(const qe::Node* node, int tag, const qe::Vec2& localAmplitude, int distance,
               int speed, DailyPlanner::Body::Swing& out) {
  auto* repeat = dynamic_cast<qe::RepeatForever*>(node->getActionByTag(tag));
  if (!repeat || !repeat->getInnerAction() || !node->getParent()) return false;
  // Nothing is written to `out` before this point, so a node without the swing leaves it
  // untouched.
  out.direction = worldVector(node->getParent(), node->getPosition(), localAmplitude);
  out.elapsed = repeat->getInnerAction()->getElapsed();
  // Whole seconds, as the game counts them.
  out.swingSeconds =
      speed > 0 ? static_cast<double>(distance / speed) : 0.0;  // NOLINT(bugprone-integer-division)
  return true;
}

}  // namespace

qe::Vec2 DailyPlanner::Body::centreAfter(double seconds, float scroll) const {
  // `centre` already contains the swing as it stands now, so only the change from now to later is
  // added. Swings add up because their directions are all in world space.
  qe::Vec2 c = centre;
  c.x -= scroll;
  for (const Swing& s : swings) {
    const double now = swingFraction(s.elapsed, s.swingSeconds);
    const double later = swingFraction(s.elapsed + seconds, s.swingSeconds);
    c += s.direction * static_cast<float>(later - now);
  }
  return c;
}

// Negative inside the box. With half sizes 10 and 20, a point 13 across and 24 up is 3 and 4
// outside, so 5 away; the centre itself gives max(-10, -20) = -10.
float DailyPlanner::Body::distanceTo(const qe::Vec2& p, const qe::Vec2& atCentre) const {
  const qe::Vec2 d = p - atCentre;
  const float lx = std::fabs(d.dot(axisX)) - halfWidth;
  const float ly = std::fabs(d.dot(axisY)) - halfHeight;
  const float ox = std::max(lx, 0.0f), oy = std::max(ly, 0.0f);
  if (ox > 0.0f || oy > 0.0f) return std::sqrt(ox * ox + oy * oy);
  return std::max(lx, ly);
}

std::vector<DailyPlanner::Body> DailyPlanner::levelBodies(GameLayer* game) {
  std::vector<Body> bodies;
  if (!game || !game->_dailyContainer) return bodies;
  const SpecialPlatform::platformType swings;  // every type swings by these distances
  for (qe::Node* sequence : game->_dailyContainer->getChildren()) {
    for (qe::Node* holder : sequence->getChildren()) {
      Body::Swing holderSwing;
      // The elevating swing is looked for only when there is no sliding one, so a holder
      // contributes at most one swing.
      bool holderMoves = readSwing(holder, SpecialPlatform::kSlideActionTag,
                                   qe::Vec2(static_cast<float>(swings.slideFirst), 0.0f),
                                   swings.slideFirst, swings.slideSpeed, holderSwing) ||
                         readSwing(holder, SpecialPlatform::kElevateActionTag,
                                   qe::Vec2(0.0f, static_cast<float>(swings.elevateFirst)),
                                   swings.elevateFirst, swings.elevateSpeed, holderSwing);
      for (qe::Node* column : holder->getChildren()) {
        if (column->getTag() != SpecialPlatform::kColumnTag || !column->getPhysicsBody()) continue;
        const qe::Size size = column->getContentSize();
        const qe::Vec2 mid(size.width / 2.0f, size.height / 2.0f);
        Body body;
        body.centre = column->convertToWorldSpace(mid);
        // One local unit along each axis, seen in the world: its direction gives the box's axis
        // and its length the scale applied to the half sizes below.
        const qe::Vec2 ax = column->convertToWorldSpace(mid + qe::Vec2(1.0f, 0.0f)) - body.centre;
        const qe::Vec2 ay = column->convertToWorldSpace(mid + qe::Vec2(0.0f, 1.0f)) - body.centre;
        body.axisX = unit(ax);
        body.axisY = unit(ay);
        body.halfWidth = 0.375f * size.width * ax.length();
        body.halfHeight = 0.5f * size.height * ay.length();
        // The column is carried along by its holder, so the holder's swing applies to it as well
        // as its own.
        if (holderMoves) body.swings.push_back(holderSwing);
        Body::Swing open;
        const bool upper = column->getName() == "UP";
        const int distance = upper ? swings.closeUp : swings.closeDown;
        if (readSwing(column, SpecialPlatform::kCloseActionTag,
                      qe::Vec2(0.0f, static_cast<float>(upper ? distance : -distance)), distance,
                      swings.closeSpeed, open))
          body.swings.push_back(open);
        bodies.push_back(body);
      }
    }
  }
  return bodies;
}

qe::Vec2 DailyPlanner::fishCentre(GameLayer* game) {
  qe::Node* parent = game->_fish->getParent();
  return parent ? parent->convertToWorldSpace(game->_fish->getPosition())
                : game->_fish->getPosition();
}

// Gap between the fish's circle and the nearest body, negative when they overlap. The ground is
// not counted, and a level without bodies gives 1e9.
float DailyPlanner::clearance(GameLayer* game) {
  const qe::Vec2 fish = fishCentre(game);
  float best = 1e9f;
  for (const Body& body : levelBodies(game))
    best = std::min(best, body.distanceTo(fish, body.centre) - kFishRadius);
  return best;
}

// A high count, so that the minimum spacing between taps doesn't hold back the first tap of a run.
void DailyPlanner::reset() { _framesSinceTap = 1000; }

bool DailyPlanner::_hits(int k, int y, float margin) const {
  const float fy = static_cast<float>(y);
  if (fy - kFishRadius < _groundTop + margin) return true;
  const qe::Vec2 fish(_fishX, fy);
  const std::vector<qe::Vec2>& centres = _centres[static_cast<std::size_t>(k)];
  for (std::size_t b = 0; b < _bodies.size(); ++b) {
    // Cheap rejection on x alone before the exact box distance; this runs for every simulated
    // step.
    if (std::fabs(centres[b].x - _fishX) > _reach[b] + kFishRadius + margin) continue;
    if (_bodies[b].distanceTo(fish, centres[b]) < kFishRadius + margin) return true;
  }
  return false;
}

// Depth-first over "no tap" before "tap" at each frame: the first plan found
// taps as late and as seldom as the level allows.
bool DailyPlanner::_search(int k, int y, float vy, int sinceTap, float margin) {
  // Remembers how the path that got furthest began, for use when no path reaches the horizon. The
  // strict comparison keeps the earlier path on a tie.
  if (k > _deepest) {
    _deepest = k;
    _deepestFirstTap = k > 0 && _plan[0];
  }
  if (k >= _settings.horizonFrames) return true;
  // Once spent, every further call fails here too, so the recursion unwinds quickly.
  if (--_budget < 0) return false;
  // Packs frame, height and frames since the tap into separate bits; y = 100 is stored as 612.
  // Speed is left out because, below the cap of 255, sinceTap implies it: after a planned tap it
  // is the jump speed plus that many steps of gravity.
  const unsigned key = (static_cast<unsigned>(k) << 20) |
                       (static_cast<unsigned>(std::clamp(y + 512, 0, 2047)) << 8) |
                       static_cast<unsigned>(std::min(sinceTap, 255));
  if (!_visited.insert(key).second) return false;  // already searched, and it failed
  for (int tap = 0; tap <= 1; ++tap) {
    if (tap && (sinceTap < _settings.minFramesBetweenTaps || static_cast<float>(y) >= _ceiling))
      continue;
    // A tap replaces the fish's speed instead of adding to it, and gravity acts before the move.
    // From y = 200 at 300 up, with gravity -1150 and 1/60 s, the speed becomes about 280.8 and y
    // rounds to 205. Whole heights let different paths meet in the same visited state.
    const float v0 = tap ? _jumpSpeed : vy;
    const float v1 = v0 + _gravity * _dt;
    const int y1 = static_cast<int>(std::lround(static_cast<float>(y) + v1 * _dt));
    if (_hits(k + 1, y1, margin)) continue;
    _plan[static_cast<std::size_t>(k)] = tap != 0;
    if (_search(k + 1, y1, v1, tap ? 1 : sinceTap + 1, margin)) return true;
  }
  return false;
}

// Call at most once per frame, since each call counts as a frame since the last tap. On true the
// caller must really tap, because the count has already been restarted.
bool DailyPlanner::shouldTap(GameLayer* game) {
  ++_framesSinceTap;
  if (!game || !game->_fish || !game->_fish->getPhysicsBody()) return false;
  qe::Director* director = qe::Director::getInstance();
  _dt = director->getAnimationInterval();
  qe::PhysicsWorld* world = game->getScene() ? game->getScene()->getPhysicsWorld() : nullptr;
  _gravity = world ? world->getGravity().y : -1150.0f;
  _jumpSpeed = game->_speedFactor * static_cast<float>(Fish::kJumpSpeedUnit);
  _groundTop = game->_groundNode
                   ? game->_groundNode->convertToWorldSpace(qe::Vec2::ZERO).y + kGroundHalfHeight
                   : 0.0f;
  _ceiling = game->_visibleSize.height;
  const qe::Vec2 fish = fishCentre(game);
  _fishX = fish.x;
  const int y = static_cast<int>(std::lround(fish.y));
  const float vy = game->_fish->getPhysicsBody()->getVelocity().y;

  // The bodies that can come near the fish within the horizon, and where they will be.
  const int horizon = _settings.horizonFrames;
  const float sweep = kLevelStep * static_cast<float>(horizon);
  _bodies.clear();
  _reach.clear();
  for (Body& body : levelBodies(game)) {
    // Half the box's extent along x, whatever its rotation: half sizes 10 and 100 reach 10 upright
    // but 100 when turned a quarter. The full width of each swing is added so that no moving body
    // is dropped too early.
    float reach =
        std::fabs(body.axisX.x) * body.halfWidth + std::fabs(body.axisY.x) * body.halfHeight;
    for (const Body::Swing& s : body.swings) reach += std::fabs(s.direction.x);
    // The level scrolls left, so bodies ahead are kept as far out as the horizon's scroll can
    // bring them; those behind only move further away.
    if (body.centre.x - reach > _fishX + kFishRadius + sweep + 20.0f) continue;
    if (body.centre.x + reach < _fishX - kFishRadius - 20.0f) continue;
    // _reach, _bodies and each row of _centres share one index, so they must be filled in the same
    // order.
    _reach.push_back(reach);
    _bodies.push_back(std::move(body));
  }
  // One row more than the horizon, because the search tests the position after its last step.
  _centres.assign(static_cast<std::size_t>(horizon) + 1, {});
  for (int k = 0; k <= horizon; ++k) {
    auto& row = _centres[static_cast<std::size_t>(k)];
    row.reserve(_bodies.size());
    for (const Body& body : _bodies)
      row.push_back(
          body.centreAfter(k * static_cast<double>(_dt), kLevelStep * static_cast<float>(k)));
  }
  _plan.assign(static_cast<std::size_t>(horizon), false);

  // Set once, outside the loop over margins, so the fallback is the deepest path of all margins,
  // the widest margin winning a tie.
  _deepest = -1;
  _deepestFirstTap = false;
  for (float margin : kMargins) {
    _budget = kBudget;
    _visited.clear();
    if (_search(0, y, vy, _framesSinceTap, margin)) {
      if (_plan[0]) _framesSinceTap = 0;
      return _plan[0];
    }
  }
  // No way through the whole horizon: follow the one that stays clear the longest.
  const bool tap = _deepestFirstTap;
  if (tap) _framesSinceTap = 0;
  return tap;
}

}  // namespace desktop
