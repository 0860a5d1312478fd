#include "game/data/FriendsData.h"

#include <cstdint>
#include <cstdlib>  // Required for: std::strtoull, std::strtoll (decimal text of the SDK)

#include "engine/base/Log.h"
#include "game/data/Limits.h"
#include "game/data/Utils.h"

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

// The name cut to at most `characters` code points. The bridge hands over
// valid UTF-8 only, so a code point starts at every byte that is not 10xxxxxx.
std::string boundedName(std::string name, std::size_t characters) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
    if (seen++ == characters) {
      name.resize(i);
      break;
    }
  }
  return name;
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
  scores.clear();
  return true;
}

void FriendsData::createFriendsArray(const qe::ValueVector& entries) {
  if (entries.empty()) return;
  friends.clear();
  scores.clear();
  for (const qe::Value& entry : entries) {
    if (entry.getType() != qe::Value::Type::MAP) continue;
    if (friends.size() == quillo::limits::kMaxFriends) {
      qe::logOnce(qe::LogLevel::Info, "FRIENDS: kept the first " +
                                          std::to_string(quillo::limits::kMaxFriends) +
                                          " entries of a longer answer");
      break;
    }
    const std::vector<int> props = Utils::getActiveMasksFromInt64(readMask(entry["skinId"]));
    friends.pushBack(FriendItem::friendItem(
        boundedName(entry["name"].asString(), quillo::limits::kMaxFriendNameCharacters),
        readScore(entry["score"]), props));
    scores.push_back(friends.back()->score);
  }
}
