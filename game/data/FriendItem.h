// FriendItem: one friend's entry from the leaderboard service: the display
// name, the score on the current difficulty's leaderboard and the four item
// ids (skin, hat, fin, glasses) decoded from the props mask the friend's game
// submitted with that score.
// Depends on: engine base (Ref).
//
// Reference counted; FriendsData's list retains it, a marker being built
// keeps it for the time of its set-up. Engine thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"  // Required for: qe::Ref (base class)

class FriendItem : public qe::Ref {
 public:
  // A new entry, initialised and autoreleased.
  static FriendItem* friendItem(const std::string& name, int score, const std::vector<int>& props);
  // Sets the three fields; true.
  bool init(const std::string& name, int score, const std::vector<int>& props);

  std::string name;
  int score = 0;
  // Item ids in the order skin, hat, fin, glasses.
  std::vector<int> props;

 protected:
  FriendItem() = default;
  ~FriendItem() override = default;
};
