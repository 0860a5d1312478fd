/*
 * Turns a server day into a scrolling row of column pairs and keeps only the part near the screen
 * populated. Set-up fills the platform and sequence tables; generateDailyLevel() then seeds the
 * generator, picks table rows and reserves a stretch of the level node for each. start() launches
 * a repeating culling action that draws stretches coming up on the right and removes those far off
 * on the left, while updateLevelPosition() scrolls the node. The lists _sequence, _sequenceNodes
 * and _spaces share one index, so they have to be rebuilt together.
 */
#include "game/daily/SpecialPlatform.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/app/Director.h"
#include "engine/base/Clock.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Sprite.h"
#include "game/daily/RandomNumbers.h"
#include "game/data/ShopData.h"
#include "game/scene/GameLayer.h"

namespace {

// Material of the column sprites' bodies (density, restitution, friction).
constexpr qe::PhysicsMaterial kColumnMaterial{0.1f, 1.0f, 0.0f};

// The box is narrower than the image, three quarters of its width, so touching the outer edge of
// the picture is not yet a hit. The body is static: the actions on the column or its holder move
// it, not the physics.
qe::PhysicsBody* columnBody(const qe::Size& spriteSize) {
  qe::PhysicsBody* body = qe::PhysicsBody::createBox(
      qe::Size(0.75f * spriteSize.width, spriteSize.height), kColumnMaterial);
  body->setDynamic(false);
  body->setRotationEnable(false);
  body->setCollisionBitmask(1);
  body->setContactTestBitmask(1);
  return body;
}

qe::PhysicsBody* portalBody() {
  qe::PhysicsBody* body = qe::PhysicsBody::createBox(
      qe::Size(SpecialPlatform::kPortalBodyWidth, SpecialPlatform::kPortalBodyHeight));
  // The columns are made static but this body is not, so gravity is switched off to keep the
  // portal in its gap.
  body->setGravityEnable(false);
  // With an empty collision mask the portal pushes nothing away; the contact mask still lets a
  // touch be reported.
  body->setCollisionBitmask(0);
  body->setContactTestBitmask(16);
  return body;
}

// Whole seconds of one swing: integer division, as float.
float swingSeconds(int distance, int speed) {
  // The fraction is dropped: 50 points at speed 50 take 1 second, and 90 points at speed 50 also
  // take 1 second, not 1.8. The speed must not be 0.
  return static_cast<float>(distance / speed);  // NOLINT(bugprone-integer-division)
}

// Runs, for ever, moves by `a` and back, then by `b` and back.
void runSwing(qe::Node* node, const qe::Vec2& a, float aSeconds, const qe::Vec2& b, float bSeconds,
              int tag) {
  // Each move is followed by its exact opposite, so a full round ends where it began and the node
  // does not drift however long it repeats.
  qe::Action* action = qe::RepeatForever::create(
      qe::Sequence::create(qe::MoveBy::create(aSeconds, a), qe::MoveBy::create(aSeconds, -a),
                           qe::MoveBy::create(bSeconds, b), qe::MoveBy::create(bSeconds, -b)));
  action->setTag(tag);
  node->runAction(action);
}

}  // namespace

SpecialPlatform::~SpecialPlatform() = default;

SpecialPlatform* SpecialPlatform::createWithNode(GameLayer* scene, qe::Node* levelNode) {
  return qe::initialized(new SpecialPlatform(), &SpecialPlatform::initWithNode, scene, levelNode);
}

// Both tables are built here, before a level can be generated, because layout and drawing index
// into them without a range check. If the base class fails to initialise, the scene is left
// untouched.
bool SpecialPlatform::initWithNode(GameLayer* scene, qe::Node* levelNode) {
  if (!qe::Node::init()) return false;
  _randomCount = 6;
  _gameLayer = scene;
  _visibleSize = qe::Director::getInstance()->getVisibleSize();
  scene->addChild(this);
  _levelNode = levelNode;
  _gapLevel = 0;
  _gapStep = 2;
  _startX = 200;
  _buildPlatforms();
  _buildSequence();
  _random = RandomNumbers::getInstance();
  return true;
}

unsigned SpecialPlatform::getDayValue(int timestamp) {
  const std::tm local = qe::Clock::localTime(static_cast<std::time_t>(timestamp));
  // For 1 March 2024 the sum is 2024 + 2 + 60 = 2086. The time of day does not enter, so every try
  // within one local day gets the same seed.
  return static_cast<unsigned>((local.tm_year + 1900) + local.tm_mon + local.tm_yday);
}

// ----- the tables ------------------------------------------------------------------

void SpecialPlatform::_buildPlatforms() {
  // One tilt value per row means that a type cannot ask for both rotations at once.
  enum Tilt { kNone, kClockwise, kCounterClockwise };
  struct Row {
    bool up, down;
    Tilt tilt;
    bool slide, elevate, close, endPortal;
  };
  // A row's position is its platform type number, which the sequence table refers to, so inserting
  // or reordering rows would change existing sequences. Gaps, distances and speeds are not listed:
  // they keep the defaults of platformType.
  static constexpr Row kRows[] = {
      // up     down   tilt               slide  elevate close  portal
      {true, true, kNone, false, false, false, false},              // 0
      {true, false, kNone, false, false, false, false},             // 1
      {false, true, kNone, false, false, false, false},             // 2
      {true, true, kNone, false, false, true, false},               // 3
      {true, true, kNone, true, false, false, false},               // 4
      {true, false, kNone, true, false, false, false},              // 5
      {false, true, kNone, true, false, false, false},              // 6
      {true, false, kNone, false, true, false, false},              // 7
      {false, true, kNone, false, true, false, false},              // 8
      {true, true, kNone, false, true, false, false},               // 9
      {true, true, kNone, true, false, true, false},                // 10
      {true, true, kClockwise, false, false, false, false},         // 11
      {true, true, kCounterClockwise, false, false, false, false},  // 12
      {true, true, kCounterClockwise, false, false, true, false},   // 13
      {true, true, kClockwise, false, false, true, false},          // 14
      {true, false, kClockwise, false, false, true, false},         // 15
      {true, false, kCounterClockwise, false, false, true, false},  // 16
      {false, true, kClockwise, false, false, true, false},         // 17
      {false, true, kCounterClockwise, false, false, true, false},  // 18
      {true, true, kNone, false, false, false, true},               // 19
  };
  // Emptying first keeps the type numbers right if the table is built again.
  _platformTypes.clear();
  for (const Row& row : kRows) {
    platformType type;
    type.hasUp = row.up;
    type.hasDown = row.down;
    type.rotateClockwise = row.tilt == kClockwise;
    type.rotateCounterClockwise = row.tilt == kCounterClockwise;
    type.slide = row.slide;
    type.elevate = row.elevate;
    type.close = row.close;
    type.endPortal = row.endPortal;
    _platformTypes.push_back(type);
  }
}

// A row's position is its sequence number. The closing row with the portal has to stay last, at
// kClosingSequence, because the daily draw picks from the rows before it; a new row placed ahead
// of it means raising that constant too.
void SpecialPlatform::_buildSequence() {
  struct Row {
    std::vector<int> platforms;
    // A list that is not empty needs at least as many values as platforms, since drawing reads one
    // for each column.
    std::vector<float> offsets;  // y values; empty: every column at 0
    int spacing;
    // A negative width means that the extent is worked out from spacing and column count. The
    // tilted rows give their own, because they start 400 points in and need room beyond their
    // columns.
    int width;
    int startX;
    int extraGap;
  };
  // clang-format off
  static const Row kRows[] = {
      {{0}, {}, 120, -1, 0, 0},                                                             // 0
      {{1}, {}, 120, -1, 0, 0},                                                             // 1
      {{2}, {}, 120, -1, 0, 0},                                                             // 2
      {{2, 2, 2, 2, 2}, {0, 50, 100, 50, 0}, 120, -1, 0, 0},                                // 3
      {{11}, {}, 120, 800, 400, 0},                                                         // 4
      {{12}, {}, 120, 800, 400, 0},                                                         // 5
      {{13}, {}, 120, 800, 400, 0},                                                         // 6
      {{14}, {}, 120, 800, 400, 0},                                                         // 7
      {{0, 0, 0}, {0, 50, 0}, 150, -1, 0, 0},                                               // 8
      {{0, 0, 0}, {0, -50, 0}, 150, -1, 0, 0},                                              // 9
      {{0, 0, 0, 0, 0}, {0, 50, 100, 50, 0}, 150, -1, 0, 0},                                // 10
      {{0, 0, 0, 0, 0}, {100, 50, 0, -50, -50}, 150, -1, 0, 0},                             // 11
      {{0, 0, 0}, {0, 50, 100}, 150, -1, 0, 0},                                             // 12
      {{0, 0, 0}, {50, 0, -50}, 150, -1, 0, 0},                                             // 13
      {{0, 0, 0, 0, 0}, {-50, 0, 50, 100, 150}, 150, -1, 0, 0},                             // 14
      {{0, 0, 0, 0, 0}, {150, 50, 0, -50, -50}, 150, -1, 0, 0},                             // 15
      {{0, 0, 0}, {}, 120, -1, 0, 0},                                                       // 16
      {{0, 0, 0, 0, 0}, {}, 120, -1, 0, 0},                                                 // 17
      {{0, 0, 0, 0, 0, 0, 0}, {}, 120, -1, 0, 0},                                           // 18
      {{3, 3, 3}, {}, 120, -1, 0, 0},                                                       // 19
      {{3, 3, 3}, {}, 120, -1, 0, 0},                                                       // 20
      {{6, 5, 6}, {}, 120, -1, 0, 0},                                                       // 21
      {{5, 6, 5}, {}, 120, -1, 0, 0},                                                       // 22
      {{5, 6, 5, 6, 5}, {}, 120, -1, 0, 0},                                                 // 23
      {{6, 5, 6, 5, 6}, {}, 120, -1, 0, 0},                                                 // 24
      {{0, 9, 0}, {}, 120, -1, 0, 0},                                                       // 25
      {{12, 12, 12}, {-60, 0, 60}, 90, 1160, 400, 0},                                       // 26
      {{11, 11, 11}, {60, 0, -60}, 90, 1160, 400, 0},                                       // 27
      {{7, 8, 7}, {}, 120, -1, 0, 0},                                                       // 28
      {{8, 7, 8}, {}, 120, -1, 0, 0},                                                       // 29
      {{7, 8, 7, 8, 7}, {}, 120, -1, 0, 0},                                                 // 30
      {{8, 7, 8, 7, 8}, {}, 120, -1, 0, 0},                                                 // 31
      {{0, 0, 0, 0, 0, 0, 0}, {}, 58, -1, 0, 0},                                            // 32
      {{0, 0, 0, 0, 0}, {}, 58, -1, 0, 0},                                                  // 33
      {{0, 0, 0, 0, 0}, {-20, -10, 0, 10, 20}, 58, -1, 0, 0},                               // 34
      {{0, 0, 0, 0, 0}, {20, 10, 0, -10, -20}, 58, -1, 0, 0},                               // 35
      {{0, 3, 0, 3, 0}, {-20, -10, 0, 10, 20}, 58, -1, 0, 0},                               // 36
      {{0, 3, 0, 3, 0}, {20, 10, 0, -10, -20}, 58, -1, 0, 0},                               // 37
      {{11, 11, 11}, {60, 0, -60}, 75, 800, 400, 10},                                       // 38
      {{12}, {}, 120, 800, 400, 0},                                                         // 39
      {{0, 3, 0, 3, 0, 3, 3, 3, 3, 3, 0, 3, 0, 3, 0},
       {-20, -10, 0, 10, 20, 20, 20, 20, 20, 20, 10, 0, -10, -20, -30}, 58, -1, 0, 0},      // 40
      {{19}, {}, 120, -1, 0, 0},                                                            // 41
  };
  // clang-format on
  _columnSequences.clear();
  for (const Row& row : kRows) {
    columnSequence sequence;
    sequence.platforms = row.platforms;
    // Only the height is kept, with x left at 0; a column's x comes from startX and spacing when
    // it is drawn.
    for (float y : row.offsets) sequence.offsets.emplace_back(0.0f, y);
    sequence.spacing = row.spacing;
    sequence.width = row.width;
    sequence.startX = row.startX;
    sequence.extraGap = row.extraGap;
    _columnSequences.push_back(std::move(sequence));
  }
}

// ----- the day's list and its layout ---------------------------------------------------

int SpecialPlatform::generateDailyLevel(int simplifierCounter) {
  // Each point of the counter moves both columns _gapStep further from the centre. A counter of 0
  // gives level 3, which is 3 * 2 = 6 points on each side.
  _gapLevel = simplifierCounter + 3;
  // The list has to exist before _sequencer() runs, which lays it out and also takes the column
  // image from its entry 1.
  _generateSequenceFromHash(_randomCount);
  _levelLength = _sequencer(0);
  return _levelLength;
}

std::vector<int> SpecialPlatform::getSequence() const { return _sequence; }

void SpecialPlatform::_generateSequenceFromHash(int count) {
  _sequence.clear();
  // Seeding on every call restarts the shared generator, so a retry on the same day gets the same
  // list whatever was drawn in between.
  _random->setSeed(getDayValue(_gameLayer->_remoteTimestamp));
  // The remainder by 41 lies in 0 to 40, so the closing sequence cannot turn up early. The same
  // sequence may be drawn more than once.
  const unsigned choices = static_cast<unsigned>(kClosingSequence);
  for (int i = 0; i < count; ++i)
    _sequence.push_back(static_cast<int>(_random->getRandom() % choices));
  _sequence.push_back(kClosingSequence);
}

int SpecialPlatform::_sequencer(int /*unused*/) {
  // This only forgets the nodes of an earlier level; they stay children of the level node until
  // clear() removes them, so clear() belongs before a new layout.
  _sequenceNodes.clear();
  _spaces.clear();
  _nextSpace = 0;
  int x = _startX;

  char frameName[128];
  // One image serves every column of the level. An empty theme name leaves plain "column_up.png",
  // and a result longer than 127 characters is cut.
  std::snprintf(frameName, sizeof frameName, "%scolumn_up.png", _randomElement(kThemePage).c_str());
  _columnImage = frameName;

  for (int index : _sequence) {
    qe::Node* node = qe::Node::create();
    _levelNode->addChild(node);
    _sequenceNodes.pushBack(node);
    const columnSequence& sequence = _columnSequences[static_cast<std::size_t>(index)];
    // Sequence 3 has five columns 120 apart, so it takes 600 points; sequence 26 states 1160
    // itself.
    const int extent = sequence.width >= 0
                           ? sequence.width
                           : sequence.spacing * static_cast<int>(sequence.platforms.size());
    // The node sits behind the lead, while the recorded space includes it. If the first entry is
    // 600 wide, its space runs from 200 to 900, its node is at 300 and the next space starts at
    // 900.
    node->setPosition(static_cast<float>(x + kSequenceLead), 0.0f);
    _spaceFinder space;
    space.start = x;
    space.end = x + kSequenceLead + extent;
    space.width = kSequenceLead + extent;
    space.drawn = false;
    _spaces.push_back(space);
    x += kSequenceLead + extent;
  }

  // The first culling step comes only after a delay, so the opening entries are drawn here.
  _drawSequenceColumn(0);
  _drawSequenceColumn(1);
  return x;
}

// Despite the name, no new number is drawn: entry 1 of the day's list picks the item, so the theme
// stays the same for the day as long as the page does. With five items, an entry of 12 picks item
// 12 % 5 = 2.
std::string SpecialPlatform::_randomElement(int page) {
  const ShopData* shop = ShopData::getInstance();
  if (page < 0 || static_cast<std::size_t>(page) >= shop->_pages.size() || _sequence.size() < 2)
    return "";
  const qe::Vector<ShopItem*>& items = shop->_pages[static_cast<std::size_t>(page)];
  if (items.empty()) return "";
  const unsigned v = static_cast<unsigned>(_sequence[1]);
  return items[v % items.size()]->shortName;
}

// ----- drawing the columns ---------------------------------------------------------------

void SpecialPlatform::_drawSequenceColumn(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= _spaces.size()) return;
  _spaceFinder& space = _spaces[static_cast<std::size_t>(index)];
  // Culling asks for every entry in range on each turn; this check keeps the columns from being
  // added twice.
  if (space.drawn) return;
  space.drawn = true;

  const columnSequence& sequence =
      _columnSequences[static_cast<std::size_t>(_sequence[static_cast<std::size_t>(index)])];
  qe::Node* sequenceNode = _sequenceNodes[static_cast<std::size_t>(index)];
  for (std::size_t j = 0; j < sequence.platforms.size(); ++j) {
    qe::Node* holder = _draw(sequence.platforms[j], _columnImage, sequence.extraGap);
    sequenceNode->addChild(holder);
    const float y = sequence.offsets.empty() ? 0.0f : sequence.offsets[j].y;
    // In sequence 26 the three pairs land at x 400, 490 and 580 with heights -60, 0 and 60,
    // relative to the sequence node.
    holder->setPosition(
        static_cast<float>(sequence.startX + sequence.spacing * static_cast<int>(j)), y);
  }
}

// Builds the pair around the holder's origin, which is the centre of the gap. The caller can then
// place, tilt or swing the whole pair by its holder alone.
qe::Node* SpecialPlatform::_draw(int type, const std::string& frameName, int extraGap) {
  const platformType& t = _platformTypes[static_cast<std::size_t>(type)];
  const bool tilted = t.rotateClockwise || t.rotateCounterClockwise;
  const double g = tilted ? t.rotatedGap : t.gap;
  const double widening = static_cast<double>(_gapLevel) * _gapStep;

  qe::Node* holder = qe::Node::create();
  if (t.hasUp) {
    qe::Sprite* up = qe::Sprite::createWithSpriteFrameName(frameName);
    _upSprite = up;
    // _close() finds the columns by the names "UP" and "DOWN", so a changed name would leave that
    // column standing still.
    up->setName("UP");
    up->setTag(kColumnTag);
    holder->addChild(up);
    const double h = up->getContentSize().height;
    // Half the height is added because the sprite is placed by its middle. With a counter of 0 the
    // lower edge is 53 + 6 = 59 above the gap's centre, or 69 in sequence 38, whose tilted pairs
    // add 10.
    up->setPositionY(static_cast<float>(h / 2.0 + g + widening + (tilted ? extraGap : 0)));
    up->setPhysicsBody(columnBody(up->getContentSize()));
  }
  if (t.hasDown) {
    qe::Sprite* down = qe::Sprite::createWithSpriteFrameName(frameName);
    _downSprite = down;
    down->setName("DOWN");
    down->setTag(kColumnTag);
    holder->addChild(down);
    const double h = down->getContentSize().height;
    // Mirrors the upper column but leaves out extraGap, so that value widens a tilted pair on one
    // side only.
    down->setPositionY(static_cast<float>(-h / 2.0 - g - widening));
    // The same image is turned upside down, so its gap end faces the gap here too.
    down->setScaleY(-1.0f);
    down->setPhysicsBody(columnBody(down->getContentSize()));
  }
  if (t.endPortal) {
    qe::Sprite* portal = qe::Sprite::createWithSpriteFrameName("end_portal.png");
    portal->setPhysicsBody(portalBody());
    portal->setTag(kEndPortalTag);
    holder->addChild(portal);
    portal->setPosition(0.0f, 0.0f);
  }
  // Turning the holder turns both columns and the gap between them as one piece.
  if (t.rotateClockwise) holder->setRotation(45.0f);
  if (t.rotateCounterClockwise) holder->setRotation(-45.0f);
  // Sliding and elevating move the holder, while closing moves the sprites inside it. That lets
  // type 10 slide and close at once without two actions setting the same position.
  if (t.slide) _slide(holder, t.slideFirst, t.slideSecond, t.slideSpeed, 0.0f);
  if (t.elevate) _elevate(holder, t.elevateFirst, t.elevateSecond, t.elevateSpeed, 0.0f);
  if (t.close) _close(holder, t.closeUp, t.closeDown, t.closeSpeed, 0.0f);
  return holder;
}

// ----- motions ------------------------------------------------------------------------------

void SpecialPlatform::_slide(qe::Node* node, int first, int second, int speed, float /*delay*/) {
  // With the default distances both legs are positive, so the pair swings 50 points to the right
  // and back twice in each round, 1 second per move.
  runSwing(node, qe::Vec2(static_cast<float>(first), 0.0f), swingSeconds(first, speed),
           qe::Vec2(static_cast<float>(second), 0.0f), swingSeconds(second, speed),
           kSlideActionTag);
}

void SpecialPlatform::_elevate(qe::Node* node, int first, int second, int speed, float /*delay*/) {
  // The default 90 points take 1 second because of the whole-second division, so the pair really
  // moves at 90 points per second.
  runSwing(node, qe::Vec2(0.0f, static_cast<float>(first)), swingSeconds(first, speed),
           qe::Vec2(0.0f, static_cast<float>(second)), swingSeconds(second, speed),
           kElevateActionTag);
}

void SpecialPlatform::_close(qe::Node* node, int up, int down, int speed, float /*delay*/) {
  // Each existing column moves away from the gap and back, for ever.
  auto openAndClose = [](qe::Node* column, const qe::Vec2& by, float seconds) {
    qe::Action* action = qe::RepeatForever::create(
        qe::Sequence::create(qe::MoveBy::create(seconds, by), qe::MoveBy::create(seconds, -by)));
    action->setTag(kCloseActionTag);
    column->runAction(action);
  };
  // Types with a single column, such as 15 or 17, lack one of the names, and that half is skipped.
  // The drawn gap is the narrowest one: by default a half gap of 59 opens to 109 and returns.
  if (qe::Node* upper = node->getChildByName("UP"))
    openAndClose(upper, qe::Vec2(0.0f, static_cast<float>(up)), swingSeconds(up, speed));
  if (qe::Node* lower = node->getChildByName("DOWN"))
    openAndClose(lower, qe::Vec2(0.0f, static_cast<float>(-down)), swingSeconds(down, speed));
}

void SpecialPlatform::_rotate(qe::Node* node, float angle) { node->setRotation(angle); }

// ----- running the level ------------------------------------------------------------------------

void SpecialPlatform::start() {
  // getLevelPercentage() takes these 100 off again, so progress is measured against the generated
  // length. Call this once per generated level: a second call would add another 100 and run a
  // second culling action.
  _levelLength += 100;
  _sequenceCulling();
}

void SpecialPlatform::_sequenceCulling() {
  // The widths are read once here and captured by the action, so a later change of the visible
  // size does not reach a running level.
  const int visibleWidth = static_cast<int>(_visibleSize.width);
  const int halfWidth = static_cast<int>(visibleWidth * 0.5);
  qe::Action* culling = qe::RepeatForever::create(
      qe::Sequence::create(qe::DelayTime::create(kCullingInterval),
                           qe::CallFunc::create([this, visibleWidth, halfWidth] {
                             _cullingStep(visibleWidth, halfWidth, kCullingMargin);
                           })));
  culling->setTag(kCullingActionTag);
  // The action runs on the level node rather than on this object, which is why stop() and
  // _cullingStep() end it there.
  _levelNode->runAction(culling);
}

void SpecialPlatform::_cullingStep(int visibleWidth, int halfWidth, int margin) {
  // The level scrolls left, so x falls below 0 as the run goes on, and an entry's place on the
  // screen is its start or end plus x.
  const int x = static_cast<int>(_levelNode->getPositionX());
  // clear() empties the list, and the action takes that as its signal to end itself.
  if (_spaces.empty()) {
    _levelNode->stopAllActionsByTag(kCullingActionTag);
    return;
  }
  // Entries before _nextSpace have been removed already and are not looked at again.
  for (int i = _nextSpace; i < static_cast<int>(_spaces.size()); ++i) {
    const _spaceFinder& space = _spaces[static_cast<std::size_t>(i)];
    // An entry goes only when its end is half a screen plus the margin past the left edge. With a
    // visible width of 480, a space ending at 900 is removed once x is below -1170.
    if (halfWidth + space.end + margin < -x) {
      // With the same width, a space starting at 900 is drawn once x is below -390. Spaces are in
      // ascending order, so the first one still too far right ends the turn.
      _clearSequenceColumn(i);
    } else if (space.start >= visibleWidth + margin - x) {
      return;
    } else {
      _drawSequenceColumn(i);
    }
  }
}

void SpecialPlatform::_clearSequenceColumn(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= _spaces.size()) return;
  // Moved on even when the entry was never drawn, so a skipped entry is not visited again.
  _nextSpace = index + 1;
  _spaceFinder& space = _spaces[static_cast<std::size_t>(index)];
  if (!space.drawn) return;
  space.drawn = false;
  // Removal with cleanup also ends the endless motions of the columns. The node stays in
  // _sequenceNodes, which keeps the shared index valid for later entries.
  _levelNode->removeChild(_sequenceNodes[static_cast<std::size_t>(index)], true);
}

void SpecialPlatform::updateLevelPosition(float distance) {
  // Every column is a descendant of this node, so one change of x moves the whole level; a
  // positive distance moves it left.
  _levelNode->setPositionX(_levelNode->getPositionX() - distance);
}

float SpecialPlatform::getLevelPercentage() {
  const float length = static_cast<float>(_levelLength - 100);
  // No level started yet: nothing to measure against.
  if (length <= 0.0f) return 0.0f;
  // For a level generated with length 4900 and the node at x -2250, this is (200 + 2250) / 4900 =
  // 0.5. The clamp holds the result at 1 once the node has scrolled past the end.
  const float progress = (static_cast<float>(_startX) - _levelNode->getPositionX()) / length;
  return std::clamp(progress, 0.0f, 1.0f);
}

// This ends every action on the level node itself, not just culling. Actions on its descendants
// are separate and keep running.
void SpecialPlatform::stop() { _levelNode->stopAllActions(); }

void SpecialPlatform::pause() { Node::pause(); }

void SpecialPlatform::clear() {
  // Takes away all children of the level node, including any that other code has put there.
  _levelNode->removeAllChildrenWithCleanup(true);
  // With no spaces left, drawing and clearing by index return at once. _sequence is kept, so
  // getSequence() still reports the day's list.
  _spaces.clear();
}
