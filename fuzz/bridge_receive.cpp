// Fuzz target: the bridge's receive path with the game's standing callbacks
// and one-shot entries registered, the SDK stand-in's receive path, and the
// socket line framing. Any input must be dropped or dispatched without a
// crash, a leak or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string>

#include "desktop/sdk/SdkStandIn.h"
#include "engine/base/Boxed.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/base/Ref.h"
#include "engine/bridge/LineReader.h"
#include "engine/bridge/MessageBridge.h"
#include "game/platform/VelmoFWHelper.h"

using desktop::SdkSettings;
using desktop::SdkStandIn;

namespace {

// Reads values the way the game's handlers do.
void readLikeTheGame(qe::Ref*, const qe::Value& v) {
  if (v.getType() != qe::Value::Type::MAP) return;
  (void)v["canShowAds"].asBool();
  (void)v["status"].asBool();
  for (const qe::Value& e : v["scores"].asValueVector()) {
    (void)std::strtoull(e["skinId"].asString().c_str(), nullptr, 10);
    (void)std::strtoll(e["score"].asString().c_str(), nullptr, 10);
    (void)e["name"].asString();
  }
}

struct Setup {
  VelmoFWHelper helper;
  SdkStandIn sdk{SdkSettings{}, "", nullptr};
  Setup() {
    qe::setLogLevel(qe::LogLevel::Silent);
    helper.initCallbacks();
    auto* center = qe::NotificationCenter::getInstance();
    for (const char* n : {"bannerLoad", "unityAdsRewardCallback"}) {
      center->addObserver(this, n, [](qe::Ref* o) {
        if (auto* f = dynamic_cast<qe::Float*>(o)) (void)f->getValue();
      });
    }
    center->addObserver(this, "getMyScoreCallback", [](qe::Ref* o) {
      if (auto* d = dynamic_cast<qe::Dictionary*>(o)) (void)d->getValue().size();
    });
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup setup;
  std::string text(reinterpret_cast<const char*>(data), size);
  // Keep a few one-shot entries waiting, as unanswered polls would.
  auto* bridge = qe::MessageBridge::getInstance();
  if (bridge->callbackCount("canShowAdsCallback") < 2)
    setup.helper.canShowAds(readLikeTheGame, nullptr);
  if (bridge->callbackCount("getFriendsScoreCallback") < 1)
    setup.helper.getFriendsScoreAndNames(0, readLikeTheGame, nullptr);
  bridge->receive(text);
  setup.sdk.onEnvelope(text);
  setup.sdk.update(0.5f);
  qe::LineReader lines(64);
  for (const std::string& line : lines.feed(text.data(), text.size())) bridge->receive(line);
  qe::AutoreleasePool::getInstance().clear();
  return 0;
}
