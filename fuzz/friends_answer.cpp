// Fuzz target: the platform SDK's answer with the friends' scores, read by
// the game scene's own handler on the running game, then a marker stood for
// each friend the way column generation does. Any answer must give a list
// and markers without a crash, a leak or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/bridge/JsonValue.h"
#include "game/data/FriendsData.h"
#include "game/scene/GameLayer.h"
#include "game/world/Friend.h"
#include "tests/support/GameHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::unique_ptr<qe::test::GameHarness> game = [] {
    qe::setLogLevel(qe::LogLevel::Silent);
    return std::make_unique<qe::test::GameHarness>();
  }();
  GameLayer* layer = game->layer();
  qe::Value answer;
  if (!qe::valueFromJson(std::string(reinterpret_cast<const char*>(data), size), answer)) return 0;
  layer->getFriendsScoreCallback(nullptr, answer);
  int made = 0;
  for (FriendItem* entry : FriendsData::getInstance()->friends) {
    if (++made > 4) break;
    Friend::friendWithNodeXFriendItem(layer, 350.0f, entry);
  }
  std::vector<Friend*> markers(layer->_friendMarkers.begin(), layer->_friendMarkers.end());
  for (Friend* marker : markers) marker->remove();
  qe::AutoreleasePool::getInstance().clear();
  return 0;
}
