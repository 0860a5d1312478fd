/*
 * Builds one friend's entry: the factory hands a new object, init and its arguments to
 * qe::initialized, and init copies all three.
 */
#include "game/data/FriendItem.h"

FriendItem* FriendItem::friendItem(const std::string& name, int score,
                                   const std::vector<int>& props) {
  return qe::initialized(new FriendItem(), &FriendItem::init, name, score, props);
}

bool FriendItem::init(const std::string& name, int score, const std::vector<int>& props) {
  this->name = name;
  this->score = score;
  this->props = props;
  return true;
}
