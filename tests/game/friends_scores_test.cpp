// Friends' scores on the real game scene: the request at every run start for
// the difficulty's leaderboard, the entries read from the SDK's answer
// (lenient numbers, skipped elements, an empty answer keeping the list), and
// the markers dressed in each friend's items that stand at the column of the
// friend's score, scroll with the world and go at scroll-out, reset and continue.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/store/Store.h"
#include "game/data/FriendsData.h"
#include "game/data/ShopData.h"
#include "game/data/Utils.h"
#include "game/scene/GameLayer.h"
#include "game/ui/GameOverNode.h"
#include "game/world/Friend.h"
#include "tests/support/GameHarness.h"
#include "tests/support/ScriptedSdkPeer.h"

namespace {

using qe::Value;
using qe::ValueMap;
using qe::ValueVector;
using qe::Vec2;

// All three fields go in as text, the score and the skinId included, so the parsing of numbers is
// exercised as well as the copying of the entry.
Value entry(const std::string& name, const std::string& score, const std::string& skinId) {
  return Value(ValueMap{{"name", Value(name)}, {"score", Value(score)}, {"skinId", Value(skinId)}});
}

// A false status builds a refused answer that still carries its scores, which shows whether the
// list is guarded by the status or just by the content.
Value answer(const ValueVector& scores, bool status = true) {
  return Value(ValueMap{{"status", Value(status)}, {"scores", Value(scores)}});
}

// The friends' list as "name score skin,hat,fin,glasses" lines.
std::vector<std::string> listed() {
  std::vector<std::string> out;
  // Name, score and item ids are flattened into one line, such as "Ann 12 0,0,0,0", so a whole
  // list is compared at once and a mismatch prints readably.
  for (const FriendItem* item : FriendsData::getInstance()->friends) {
    std::string line = item->name + " " + std::to_string(item->score) + " ";
    for (std::size_t i = 0; i < item->props.size(); ++i)
      line += (i ? "," : "") + std::to_string(item->props[i]);
    out.push_back(line);
  }
  return out;
}

// The item ids (skin, hat, fin, glasses) of a red fish in a top hat, gold fin and white glasses.
std::vector<int> dressedIds() {
  // The order skin, hat, fin, glasses matters: it is the order of a friend's props, and the
  // expected texts are built from it by index.
  ShopData* shop = ShopData::getInstance();
  return {shop->getIdForSkinFromString("redskin"), shop->getIdForHatFromString("tophat"),
          shop->getIdForFinFromString("goldfin"), shop->getIdForGlassesFromString("whiteglasses")};
}

// A missing sprite or an unknown frame name gives false, so a wrong name fails the expectation
// instead of crashing the test.
bool showsFrame(const qe::Sprite* sprite, const std::string& frameName) {
  qe::SpriteFrame* frame = qe::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
  return sprite && frame && sprite->isFrameDisplayed(frame);
}

// Fixture around a booted game and a scripted SDK. A test calls boot, fills in scores, taps play
// and then plays to a column. Since scores is read when the request arrives, it can be changed
// between two runs without booting again.
class FriendsTest : public ::testing::Test {
 protected:
  // The friends' list is a singleton that outlives the harness, so it is initialised again here to
  // keep one test's entries out of the next.
  void TearDown() override { FriendsData::getInstance()->init(); }

  // Boots the game on normal or extreme difficulty; the SDK answers every
  // friends' request with `scores` (none: no answer).
  void boot(bool extreme = false) {
    // One test boots twice, so the old peer and game must go before new ones are made. The peer
    // goes first, the same order in which the members are destroyed.
    peer.reset();
    harness.reset();
    FriendsData::getInstance()->init();
    qe::test::GameHarnessOptions options;
    // Launch is held back until the peer's handlers and the difficulty are in place, so the scene
    // finds both when it starts.
    options.launch = false;
    harness = std::make_unique<qe::test::GameHarness>(options);
    peer = std::make_unique<qe::test::ScriptedSdkPeer>();
    peer->on("canShowAds", [](const qe::Envelope&) {
      return std::vector<qe::Envelope>{
          {"canShowAdsCallback", Value(ValueMap{{"canShowAds", Value(true)}})}};
    });
    peer->on("getFriendsScoreAndNamesReceiver", [this](const qe::Envelope&) {
      // A null value means the SDK stays silent, which differs from an answer with an empty scores
      // array: no callback is sent at all.
      if (scores.isNull()) return std::vector<qe::Envelope>{};
      return std::vector<qe::Envelope>{{"getFriendsScoreCallback", scores}};
    });
    if (extreme) qe::Store::getInstance().setIntegerForKey("difficulty", 1);
    harness->launch();
    layer = harness->layer();
    // A failed ASSERT leaves just this helper, not the calling test, which would go on with a null
    // layer.
    ASSERT_NE(layer, nullptr);
    harness->step(1);
  }

  // Plays until the run has generated `columns` columns.
  void playUntilColumn(int columns) {
    // The limit of 3600 frames is a minute of play; a run that ends early or stalls fails here
    // instead of looping for ever.
    ASSERT_GT(harness->autoplayUntil([&] { return layer->_columnsGenerated >= columns; }, 60 * 60),
              0);
    // The wait accepts any count from columns upwards, so the exact count is checked too. Asking
    // for column 2 when 3 are already out fails here.
    ASSERT_EQ(layer->_columnsGenerated, columns);
  }
  void fallToGameOver() {
    // No taps are made while stepping, so the fish drops; 900 frames give it 15 seconds to reach
    // the panel.
    ASSERT_GT(harness->stepUntil([this] { return layer->_gameOver->isPresented(); }, 900), 0);
  }
  // The markers that are children of the scene's layer.
  int markersInScene() const {
    // Counts in the scene graph, independently of _friendMarkers, so a marker dropped from the
    // list but left on screen, or the reverse, is noticed.
    int n = 0;
    for (qe::Node* child : layer->getChildren()) n += dynamic_cast<Friend*>(child) != nullptr;
    return n;
  }

  Value scores;
  std::unique_ptr<qe::test::GameHarness> harness;
  std::unique_ptr<qe::test::ScriptedSdkPeer> peer;
  GameLayer* layer = nullptr;
};

TEST_F(FriendsTest, EveryRunStartAsksForTheFriendsOfItsDifficultysLeaderboard) {
  for (const bool extreme : {false, true}) {
    SCOPED_TRACE(extreme ? "extreme" : "normal");
    boot(extreme);
    // Launching alone must not ask for friends; the single request counted below therefore belongs
    // to the run start.
    EXPECT_TRUE(peer->receivedNamed("getFriendsScoreAndNamesReceiver").empty());
    harness->tapPlay();
    harness->step(1);
    ASSERT_EQ(layer->_gameState, GameLayer::kStatePlaying);
    const auto requests = peer->receivedNamed("getFriendsScoreAndNamesReceiver");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].params["leaderboard"].asInt(), extreme ? 1 : 0);
    // asInt does not tell how the number was stored, so the type sent to the SDK is checked
    // separately.
    EXPECT_EQ(requests[0].params["leaderboard"].getType(), Value::Type::INTEGER);
    EXPECT_EQ(requests[0].params["callback"].asString(), "getFriendsScoreCallback");
  }
}

TEST_F(FriendsTest, TheAnswerReplacesTheListUnlessItIsFalseEmptyOrMalformed) {
  boot();
  const std::vector<int> ids = dressedIds();
  // The four ids are packed into one 64-bit mask and sent as decimal text; the dressed case
  // expects the same four ids back in the same order.
  const std::string mask = std::to_string(Utils::getInt64ForActiveMasks(ids));
  const std::string idsText = std::to_string(ids[0]) + "," + std::to_string(ids[1]) + "," +
                              std::to_string(ids[2]) + "," + std::to_string(ids[3]);
  const std::vector<std::string> old = {"Old 3 0,0,0,0"};
  // Each case gives an answer and the list expected after it. In the lenient one, "abc" and an
  // empty text read as 0, and 4294967308, which is 2^32 + 12, keeps its low 32 bits and gives 12.
  // The skinId "12abc" reads as 12, which unpacks to skin 12 and zeros for the rest.
  struct Case {
    const char* what;
    Value value;
    std::vector<std::string> list;
  } cases[] = {
      {"one friend", answer({entry("Ann", "12", "0")}), {"Ann 12 0,0,0,0"}},
      {"dressed friend", answer({entry("Dee", "7", mask)}), {"Dee 7 " + idsText}},
      {"numbers leniently",
       answer(
           {entry("Bea", "abc", "x"), entry("Cy", "4294967308", "12abc"), entry("Ed", "-3", "")}),
       {"Bea 0 0,0,0,0", "Cy 12 12,0,0,0", "Ed -3 0,0,0,0"}},
      {"non-map elements skipped",
       answer({Value(5), entry("Fay", "2", "0"), Value("x")}),
       {"Fay 2 0,0,0,0"}},
      {"status false", answer({entry("Ann", "12", "0")}, false), old},
      {"status missing", Value(ValueMap{{"scores", Value(ValueVector{entry("Ann", "12", "0")})}}),
       old},
      {"not a map", Value(ValueVector{entry("Ann", "12", "0")}), old},
      {"empty scores", answer({}), old},
      {"scores missing", Value(ValueMap{{"status", Value(true)}}), old},
      {"scores not an array", Value(ValueMap{{"status", Value(true)}, {"scores", Value("Ann")}}),
       old},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The list is seeded afresh for each case, so a kept list is told apart from an emptied one
    // and no case depends on the one before.
    FriendsData::getInstance()->createFriendsArray({entry("Old", "3", "0")});
    ASSERT_EQ(listed(), old);
    // The callback is called directly, without a run or the peer, so nothing but the answer's
    // content decides the result.
    layer->getFriendsScoreCallback(nullptr, c.value);
    EXPECT_EQ(listed(), c.list);
  }
}

TEST_F(FriendsTest, MarkersDressedInTheFriendsItemsStandAtTheColumnOfTheirScoreAndScrollOut) {
  boot();
  const std::vector<int> ids = dressedIds();
  // Set before play is tapped, because the request goes out at the run start. Dan's score reads as
  // 0, so he is listed but no column matches him.
  scores = answer({entry("Ann", "2", std::to_string(Utils::getInt64ForActiveMasks(ids))),
                   entry("Bob", "2", "0"), entry("Cy", "3", "0"), entry("Dan", "abc", "0")});
  harness->tapPlay();
  playUntilColumn(1);
  EXPECT_EQ(listed().size(), 4u);
  EXPECT_TRUE(layer->_friendMarkers.empty());

  // The 2nd column brings Ann's and Bob's markers, in list order.
  playUntilColumn(2);
  ASSERT_EQ(layer->_friendMarkers.size(), 2u);
  // The reference keeps Ann's marker alive after the scene lets go of it, so its final position
  // and children can still be read at the end. Bob's plain pointer is used just while his marker
  // is in the list.
  qe::RefPtr<Friend> ann(layer->_friendMarkers.at(0));
  Friend* bob = layer->_friendMarkers.at(1);
  EXPECT_EQ(markersInScene(), 2);
  for (Friend* marker : {ann.get(), bob}) {
    EXPECT_EQ(marker->getParent(), layer);
    EXPECT_EQ(marker->getLocalZOrder(), 8);
    EXPECT_EQ(marker->getScale(), 1.0f);
    // Made this frame at 350 + (r mod 150), then moved one step with the world.
    EXPECT_GE(marker->getPositionX(), 350.0f - 2.2f);
    // The furthest start is 350 + 149 = 499, which one step of 2.1 brings to 496.9.
    EXPECT_LT(marker->getPositionX(), 500.0f);
    EXPECT_EQ(marker->getPositionY(), 90.0f);
    EXPECT_EQ(marker->nameLabel->getPosition(), Vec2(0, 30));
    EXPECT_EQ(marker->nameLabel->getScale(), 0.1f);
    EXPECT_EQ(marker->nameLabel->getHorizontalAlignment(), qe::TextHAlignment::CENTER);
    ASSERT_EQ(marker->batchNode->getChildrenCount(), 4u);
    // Children are drawn in this order, fin before hat, which is not the order of the item ids;
    // the hat and glasses must end up over the skin.
    const std::vector<qe::Node*> order = {marker->skin, marker->fin, marker->hat, marker->glasses};
    for (std::size_t i = 0; i < order.size(); ++i) {
      EXPECT_EQ(marker->batchNode->getChildren().at(i), order[i]);
      EXPECT_EQ(order[i]->getRotation(), 90.0f);
    }
  }
  EXPECT_EQ(ann->nameLabel->getString(), "Ann");
  EXPECT_EQ(bob->nameLabel->getString(), "Bob");
  EXPECT_TRUE(showsFrame(ann->skin, "prop_redskin_1.png"));
  EXPECT_TRUE(showsFrame(ann->fin, "prop_goldfin_1.png"));
  EXPECT_TRUE(showsFrame(ann->hat, "prop_tophat.png"));
  EXPECT_TRUE(showsFrame(ann->glasses, "prop_whiteglasses.png"));
  // Bob's mask of 0 unpacks to id 0 for all four items, which are the base ones.
  EXPECT_TRUE(showsFrame(bob->skin, "prop_baseskin_1.png"));
  EXPECT_TRUE(showsFrame(bob->fin, "prop_basefin_1.png"));
  EXPECT_TRUE(showsFrame(bob->hat, "prop_basehat.png"));
  EXPECT_TRUE(showsFrame(bob->glasses, "prop_baseglasses.png"));

  // One frame moves a marker 126 / 60 units on normal difficulty.
  const float x = ann->getPositionX();
  // The condition holds from the start and the limit is one frame, so this plays a single frame.
  harness->autoplayUntil([] { return true; }, 1);
  EXPECT_NEAR(ann->getPositionX(), x - 2.1f, 1e-3f);

  playUntilColumn(3);
  // Cy's marker joins Ann's and Bob's, which are still on screen.
  EXPECT_EQ(layer->_friendMarkers.size(), 3u);

  // Out of sight on the left, Ann's marker takes itself out of the world.
  const float skinWidth = ann->skin->getContentSize().width;
  ASSERT_GT(harness->autoplayUntil([&] { return !layer->_friendMarkers.contains(ann.get()); }, 600),
            0);
  EXPECT_LT(ann->getPositionX(), -skinWidth);
  // With steps of 2.1, a marker removed in the first frame past the edge is at most that far
  // beyond it; a lower position would mean it was removed late.
  EXPECT_GE(ann->getPositionX(), -skinWidth - 2.2f);
  EXPECT_EQ(ann->getParent(), nullptr);
  EXPECT_EQ(ann->batchNode->getChildrenCount(), 0u);
}

TEST_F(FriendsTest, AnswersAreBoundedInEntriesNameLengthAndMarkersAtOnce) {
  boot();
  // 150 friends of score 1; the first has a 10,000-character name, the second
  // a name of 30 two-byte characters.
  ValueVector many;
  std::string wide;
  for (int i = 0; i < 30; ++i) wide += "\xc3\x85";  // U+00C5
  for (int i = 0; i < 150; ++i) {
    const std::string name = i == 0   ? std::string(10000, 'n')
                             : i == 1 ? wide
                                      : "F" + std::to_string(i);
    // All 150 share score 1, so the first column would call for a marker for each of them if
    // nothing set a limit.
    many.push_back(entry(name, "1", "0"));
  }
  scores = answer(many);
  harness->tapPlay();
  playUntilColumn(1);

  const auto& friends = FriendsData::getInstance()->friends;
  ASSERT_EQ(friends.size(), 100u);
  // F99 in the last place shows that the first 100 entries are kept in order and the rest dropped.
  EXPECT_EQ(friends.at(99)->name, "F99");
  EXPECT_EQ(friends.at(0)->name, std::string(24, 'n'));
  // The limit counts characters, not bytes: 24 characters of two bytes make 48 bytes. A cut at 24
  // bytes would leave 12.
  EXPECT_EQ(friends.at(1)->name, wide.substr(0, 48));  // 24 whole characters
  EXPECT_EQ(layer->_friendMarkers.size(), 8u);
  EXPECT_EQ(markersInScene(), 8);
  EXPECT_EQ(layer->_friendMarkers.at(0)->nameLabel->getString(), std::string(24, 'n'));
}

TEST_F(FriendsTest, MarkersStandStillOutsidePlayAndGoAtTheResetAnEmptyAnswerKeepsThem) {
  boot();
  scores = answer({entry("Ann", "1", "0")});
  harness->tapPlay();
  playUntilColumn(1);
  ASSERT_EQ(layer->_friendMarkers.size(), 1u);
  Friend* ann = layer->_friendMarkers.at(0);

  fallToGameOver();
  // Taken once the panel is up, so movement during the fall does not count.
  const float x = ann->getPositionX();
  harness->step(600);  // ten seconds on the game-over panel
  EXPECT_EQ(ann->getPositionX(), x);
  EXPECT_EQ(layer->_friendMarkers.size(), 1u);

  // The restart's reset removes every marker.
  harness->tap(Vec2(160, layer->_visibleSize.height / 2));
  // Both conditions are awaited because the test taps play again, which needs the ready state and
  // unlocked touches.
  ASSERT_GT(
      harness->stepUntil(
          [this] { return layer->_gameState == GameLayer::kStateReady && !layer->_touchLocked; },
          120),
      0);
  EXPECT_TRUE(layer->_friendMarkers.empty());
  EXPECT_EQ(markersInScene(), 0);

  // The next answer is empty: the entries stay, and so do their markers.
  scores = answer({});
  harness->tapPlay();
  playUntilColumn(1);
  // The reset cleared the markers but not the entries, so the old entry makes a new marker in the
  // second run.
  EXPECT_EQ(listed(), std::vector<std::string>{"Ann 1 0,0,0,0"});
  EXPECT_EQ(layer->_friendMarkers.size(), 1u);
}

TEST_F(FriendsTest, AContinueRemovesTheMarkersAndOnExtremeTheyScrollFaster) {
  boot(true);
  scores = answer({entry("Ann", "1", "0"), entry("Bob", "1", "0")});
  harness->tapPlay();
  playUntilColumn(1);
  ASSERT_EQ(layer->_friendMarkers.size(), 2u);
  Friend* ann = layer->_friendMarkers.at(0);
  const float x = ann->getPositionX();
  harness->autoplayUntil([] { return true; }, 1);
  // Extreme runs at one and a half times the speed: 126 * 1.5 / 60 = 3.15 units a frame against
  // 2.1 on normal.
  EXPECT_NEAR(ann->getPositionX(), x - 126.0f * 1.5f / 60.0f, 1e-3f);

  fallToGameOver();
  ASSERT_EQ(layer->_gameState, GameLayer::kStateOver);
  // The pending reward is set by hand in place of the continue offer; the reward answer and then
  // the ad's closing follow, after which play resumes.
  layer->_pendingReward = "continue";
  peer->answer("unityAdsRewardCallback", Value(ValueMap{{"reward", Value(1.0)}}));
  peer->answer("unityAdsDidHideCallback");
  harness->step(1);
  ASSERT_EQ(layer->_gameState, GameLayer::kStatePlaying);
  // The ann pointer must not be used from here on, as its marker has been removed.
  EXPECT_TRUE(layer->_friendMarkers.empty());
  EXPECT_EQ(markersInScene(), 0);
}

}  // namespace
