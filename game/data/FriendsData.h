// FriendsData: the player's friends' entries on the leaderboard of the
// difficulty last played, as the platform SDK last sent them. The scene reads
// the list each time it generates a column, to stand a friend's marker at the
// column that matches the friend's score.
// Depends on: engine base (Ref, Value), FriendItem, Utils (props mask).
//
// One instance, created on first use (the scene's constructor) and kept for
// the life of the process. Engine thread only.
#pragma once

#include <vector>

#include "engine/base/Ref.h"    // Required for: qe::Ref (base class), qe::Vector
#include "engine/base/Value.h"  // Required for: qe::ValueVector (the SDK's entries)
#include "game/data/FriendItem.h"

class FriendsData : public qe::Ref {
 public:
  // The one instance; the first call creates it with an empty list.
  static FriendsData* getInstance();
  // Empties the list; true.
  bool init();

  // Replaces the list by the SDK's array of entries, each a map with "name",
  // "score" (decimal text) and "skinId" (decimal text of the props mask).
  // An empty array leaves the list as it was; elements that are not maps are
  // skipped. At most limits::kMaxFriends entries are kept, each name cut to
  // limits::kMaxFriendNameCharacters characters.
  void createFriendsArray(const qe::ValueVector& entries);

  // The last non-empty list received, in the SDK's order.
  qe::Vector<FriendItem*> friends;
  // friends[i]->score for each i, side by side: the scene walks them at every
  // column, and a few cache lines of numbers cost less than a visit to each entry.
  std::vector<int> scores;

 protected:
  FriendsData() = default;
  ~FriendsData() override = default;
};
