#include "game/data/FriendItem.h"

FriendItem* FriendItem::friendItem(const std::string& name, int score,
                                   const std::vector<int>& props) {
  auto* item = new FriendItem();
  item->init(name, score, props);
  item->autorelease();
  return item;
}

bool FriendItem::init(const std::string& name, int score, const std::vector<int>& props) {
  this->name = name;
  this->score = score;
  this->props = props;
  return true;
}
