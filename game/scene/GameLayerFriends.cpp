// GameLayer friends' scores: the answer to the friends' entries request sent
// at every run start. The markers themselves are made when columns are
// generated (GameLayerColumns.cpp) and live in game/world/Friend.
#include "game/data/FriendsData.h"
#include "game/scene/GameLayer.h"

void GameLayer::getFriendsScoreCallback(qe::Ref* /*object*/, const qe::Value& value) {
  if (value.getType() != qe::Value::Type::MAP || !value["status"].asBool()) return;
  // Missing or not an array: asValueVector() gives an empty one, which keeps the list.
  FriendsData::getInstance()->createFriendsArray(value["scores"].asValueVector());
}
