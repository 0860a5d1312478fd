// SpecialPlatform: the daily level. It holds the two fixed tables the level is
// assembled from (20 platform types: how one column pair looks and moves; 42
// column sequences: short arrangements of pairs), turns a day into a level of
// seven sequences (six drawn with the day as the seed, then the closing
// sequence 41 with the finish portal), lays them out along the level node,
// draws each entry's column pairs as it nears the screen and removes them
// after it has left (the culling step, five times a second), moves the level
// and reports the progress through it.
// Depends on: engine scene graph, sprites, actions, physics; RandomNumbers
// (the seeded source), ShopData (the theme page that names the column image),
// GameLayer (its _remoteTimestamp gives the day).
//
// Lifetime: made once by the scene at set-up (createWithNode, autoreleased);
// it adds itself to the scene as a child and draws nothing itself. The level
// node belongs to the scene; this object fills it with one node per entry of
// the day's list and empties it in clear(). Engine thread only.
//
// Level node layout: level node -> one sequence node per entry (at the
// entry's start + 100) -> one holder node per column pair -> the "UP" and
// "DOWN" column sprites (tag 1002) and the finish portal sprite (tag 1006).
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"    // Required for: qe::Vector (retaining list of the sequence nodes)
#include "engine/base/Types.h"  // Required for: qe::Vec2, qe::Size
#include "engine/scene/Node.h"  // Required for: qe::Node (base class)

namespace qe {
class Sprite;
}

class GameLayer;
class RandomNumbers;

class SpecialPlatform : public qe::Node {
 public:
  // Tags of the column sprites, the finish portal and the actions run here.
  static constexpr int kColumnTag = 1002;
  static constexpr int kEndPortalTag = 1006;
  static constexpr int kCullingActionTag = 100;
  static constexpr int kSlideActionTag = 0;
  static constexpr int kElevateActionTag = 1;
  static constexpr int kCloseActionTag = 2;
  // The finish portal's body box, in design units.
  static constexpr float kPortalBodyWidth = 10.0f;
  static constexpr float kPortalBodyHeight = 106.0f;
  // Seconds between two culling steps; the margin beyond the screen edges it works with.
  static constexpr float kCullingInterval = 0.2f;
  static constexpr int kCullingMargin = 30;
  // Empty space in front of every sequence of a level.
  static constexpr int kSequenceLead = 100;
  // The sequence that closes every level (its pair holds the finish portal).
  static constexpr int kClosingSequence = 41;
  // The catalogue page whose item names the level's column image (the themes).
  static constexpr int kThemePage = 2;

  // How one column pair looks and moves.
  struct platformType {
    bool hasUp = false;
    bool hasDown = false;
    bool rotateClockwise = false;
    bool rotateCounterClockwise = false;
    bool slide = false;
    bool elevate = false;
    bool close = false;
    int gap = 53;         // half gap of an untilted pair before widening
    int rotatedGap = 53;  // the same for a tilted pair
    int slideFirst = 50;
    int slideSecond = 50;
    int slideSpeed = 50;  // points per second
    int elevateFirst = 90;
    int elevateSecond = 90;
    int elevateSpeed = 50;
    int closeUp = 50;
    int closeDown = 50;
    int closeSpeed = 50;
    bool endPortal = false;
  };

  // A short arrangement of column pairs.
  struct columnSequence {
    std::vector<int> platforms;     // platform type per column, left to right
    std::vector<qe::Vec2> offsets;  // empty, or one per column (y: gap centre height)
    int spacing = 120;              // x distance between consecutive columns
    int width = -1;                 // x extent; -1: spacing x number of columns
    int startX = 0;                 // x of the first column within the sequence
    int extraGap = 0;               // added to the upper column of a tilted pair
  };

  // The space one entry of the day's list takes along the level node.
  struct _spaceFinder {
    int start = 0;
    int end = 0;
    int width = 0;
    bool drawn = false;  // the entry's columns exist
  };

  // A new object, initialised (it adds itself to scene) and autoreleased.
  static SpecialPlatform* createWithNode(GameLayer* scene, qe::Node* levelNode);
  bool initWithNode(GameLayer* scene, qe::Node* levelNode);

  // The day value of a server time (seconds since the epoch) in the local
  // calendar: year + month index (0 January) + day of the year (0 for 1 January).
  static unsigned getDayValue(int timestamp);

  // Builds the day's level for the scene's _remoteTimestamp with the gaps
  // widened by the simplifier counter; returns the x where it ends (also kept
  // in _levelLength). Entries 0 and 1 are drawn at once.
  int generateDailyLevel(int simplifierCounter);
  // A copy of the day's list of column sequence indices.
  std::vector<int> getSequence() const;

  // Starts a generated level: the culling step begins.
  void start();
  // Moves the level left by distance (design units; called once per frame).
  void updateLevelPosition(float distance);
  // Progress through the level, 0 to 1, for the mission progress bar.
  float getLevelPercentage();
  // Stops the culling step; the column motions go on.
  void stop();
  // Nothing of the level's own: the node's pausing of its actions and
  // schedules, which leaving the scene relies on, as for any node.
  void pause() override;
  // Removes every column of the level; a running culling step then stops itself.
  void clear();

  void _buildSequence();
  void _buildPlatforms();
  void _generateSequenceFromHash(int count);
  int _sequencer(int unused);
  // The short name of the item of catalogue page `page` chosen by entry 1 of
  // the day's list; empty when there is no such item.
  std::string _randomElement(int page);
  void _drawSequenceColumn(int index);
  void _clearSequenceColumn(int index);
  void _sequenceCulling();
  // One culling turn: width and half width of the visible area, and the margin.
  void _cullingStep(int visibleWidth, int halfWidth, int margin);
  // A new holder node with the column pair of platform type `type`.
  qe::Node* _draw(int type, const std::string& frameName, int extraGap);
  // Endless motions; delay is a start delay that every caller passes as 0
  // (the motions start at once).
  void _slide(qe::Node* node, int first, int second, int speed, float delay);
  void _elevate(qe::Node* node, int first, int second, int speed, float delay);
  void _close(qe::Node* node, int up, int down, int speed, float delay);
  void _rotate(qe::Node* node, float angle);

  // Fields, in declaration order. Public so that the scene and the tests read them.
  int _gapLevel = 0;
  int _gapStep = 2;
  RandomNumbers* _random = nullptr;
  GameLayer* _gameLayer = nullptr;
  qe::Node* _levelNode = nullptr;
  qe::Sprite* _upSprite = nullptr;
  qe::Sprite* _downSprite = nullptr;
  int _levelLength = 0;
  int _startX = 200;
  int _nextSpace = 0;
  int _randomCount = 6;
  qe::Size _visibleSize;
  std::vector<int> _sequence;
  qe::Vector<qe::Node*> _sequenceNodes;
  std::string _columnImage;
  std::vector<_spaceFinder> _spaces;
  std::vector<platformType> _platformTypes;
  std::vector<columnSequence> _columnSequences;

 protected:
  SpecialPlatform() = default;
  ~SpecialPlatform() override;
};
