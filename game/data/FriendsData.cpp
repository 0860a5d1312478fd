#include "game/data/FriendsData.h"

#include <cstdint>
#include <cstdlib>  // Required for: std::strtoull, std::strtoll (decimal text of the SDK)

#include "game/world/Utils.h"

namespace {

// The props mask as the SDK sends it: decimal text; text that is no number reads as 0.
std::uint64_t readMask(const qe::Value& value) {
  const std::string text = value.asString();
  return static_cast<std::uint64_t>(std::strtoull(text.c_str(), nullptr, 10));
}

// A signed 64-bit decimal score of which the low 32 bits make the int score.
int readScore(const qe::Value& value) {
  const std::string text = value.asString();
  const auto wide = static_cast<std::int64_t>(std::strtoll(text.c_str(), nullptr, 10));
  return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

}  // namespace

FriendsData* FriendsData::getInstance() {
  static FriendsData* instance = [] {
    auto* data = new FriendsData();
    data->init();
    return data;
  }();
  return instance;
}

bool FriendsData::init() {
  friends.clear();
  return true;
}

void FriendsData::createFriendsArray(const qe::ValueVector& entries) {
  if (entries.empty()) return;
  friends.clear();
  for (const qe::Value& entry : entries) {
    if (entry.getType() != qe::Value::Type::MAP) continue;
    const std::vector<int> props = Utils::getActiveMasksFromInt64(readMask(entry["skinId"]));
    friends.pushBack(
        FriendItem::friendItem(entry["name"].asString(), readScore(entry["score"]), props));
  }
}
