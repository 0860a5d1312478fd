// Recording and replaying sessions: a replay of a recorded run ends with the
// same score, coins and hit frame; the text format round-trips and rejects
// broken files; the host's --record/--replay/--dump-state work end to end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/Autopilot.h"
#include "desktop/GameSession.h"
#include "desktop/Replay.h"
#include "engine/app/Director.h"
#include "engine/store/Store.h"
#include "game/data/SaveHelper.h"
#include "game/data/ShopItem.h"
#include "game/scene/GameLayer.h"
#include "tests/support/GameHarness.h"

using qe::test::GameHarness;
using qe::test::GameHarnessOptions;

namespace {

// The figures compared between a recorded run and its replay. A hitFrame of 0 means that no end of
// a run was seen.
struct RunResult {
  std::string scoreText, coinsText;
  std::uint64_t hitFrame = 0;
  int savedCoins = 0;
};

// Steps one frame and notes the frame in which the run ended.
void stepNoting(GameHarness& h, RunResult& result, int& lastState) {
  h.step(1);
  GameLayer* game = h.layer();
  // Only the change from playing to over counts, so later frames that stay over do not move the
  // hit frame. The total already includes the frame just stepped, so one is taken off: a total of
  // 301 gives frame 300.
  if (lastState == GameLayer::kStatePlaying && game->_gameState == GameLayer::kStateOver)
    result.hitFrame = qe::Director::getInstance()->getTotalFrames() - 1;
  lastState = game->_gameState;
}

// Takes the result by value and fills in the rest, which keeps the hit frame noted earlier. It
// reads the layer, so the harness must still be alive.
RunResult finish(GameHarness& h, RunResult result) {
  result.scoreText = h.layer()->_scoreText;
  result.coinsText = h.layer()->_coinsText;
  result.savedCoins = SaveHelper::getInstance()->getNumberOfCoins();
  return result;
}

// A file that cannot be opened gives an empty string, which then fails the caller's comparison.
std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Returns the command's standard output with "exit N" added, so comparing two such strings checks
// output and exit status together. If the command could not be started the result is empty,
// without the exit part.
std::string run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  const int status = pclose(pipe);
  return output + "exit " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

// Records a run, sends it through the text format and plays it back on a second harness. The
// touches are tied to frame numbers, so both harnesses must begin at the same frame count for the
// hit frames to agree.
TEST(Replay, AReplayedRunEndsWithTheSameScoreCoinsAndHitFrame) {
  GameHarnessOptions options;
  options.seed = 4242;
  options.prepareStore = [] { SaveHelper::getInstance()->setNumberOfCoins(3); };

  desktop::Recording recording;
  RunResult recorded;
  {
    // This harness lives in its own block, so it is gone before the replay builds another. Both
    // work on the same shared Director and SaveHelper.
    GameHarness h(options);
    recording.seed = options.seed;
    // The saved values are taken before the first frame is stepped, because play changes them: the
    // coins go from 3 to 7 in this run.
    recording.saved = desktop::captureSavedValues();
    desktop::Recorder recorder(recording);
    // Started before any touch is made, since a touch missed here would be absent from the replay.
    recorder.start();
    GameLayer* game = h.layer();
    ASSERT_GT(h.autoplayUntil([&] { return game->getScore() == 4; }, 60 * 60), 0);
    // Three fingers on the way down (the sound-set switch is part of the session too).
    h.touchBegan(qe::Vec2(50.0f, 300.0f), 0);
    // The three fingers have separate ids and none is lifted, so they are down together; the sound
    // set they switch on is checked at the end of both runs.
    h.touchBegan(qe::Vec2(60.0f, 300.0f), 1);
    h.touchBegan(qe::Vec2(70.0f, 300.0f), 2);
    int state = game->_gameState;
    // No tap is sent in these frames, so the fish comes down and the run ends within them.
    for (int i = 0; i < 400; ++i) stepNoting(h, recorded, state);
    ASSERT_GT(recorded.hitFrame, 0u);
    // Taken from the Director after the last step, so the replay stops at the same frame total.
    recording.endFrame = qe::Director::getInstance()->getTotalFrames();
    recorded = finish(h, recorded);
    EXPECT_TRUE(game->is8BitSoundEnabled());
  }
  ASSERT_FALSE(recording.touches.empty());

  // Through the text format, on a fresh store holding the recorded values.
  desktop::Recording parsed;
  std::string error;
  ASSERT_TRUE(desktop::Recording::parse(recording.toText(), parsed, error)) << error;
  GameHarnessOptions replayOptions;
  replayOptions.seed = parsed.seed;
  replayOptions.prepareStore = [&] { desktop::applySavedValues(parsed.saved); };
  GameHarness h(replayOptions);
  desktop::Replayer replayer(parsed);
  replayer.start();
  RunResult replayed;
  int state = h.layer()->_gameState;
  // The loop sends no touches of its own: whatever happens in the run comes from the replayer.
  while (qe::Director::getInstance()->getTotalFrames() < parsed.endFrame)
    stepNoting(h, replayed, state);
  replayed = finish(h, replayed);
  EXPECT_TRUE(replayer.finished());
  EXPECT_EQ(replayed.scoreText, recorded.scoreText);
  EXPECT_EQ(replayed.coinsText, recorded.coinsText);
  EXPECT_EQ(replayed.hitFrame, recorded.hitFrame);
  EXPECT_EQ(replayed.savedCoins, recorded.savedCoins);
  // 3 coins at the start plus 4 for the score of 4. The fixed number catches a recording and a
  // replay that are wrong in the same way.
  EXPECT_EQ(replayed.savedCoins, 7);
  EXPECT_TRUE(h.layer()->is8BitSoundEnabled());
}

// Adds what a single run leaves out: hits, panel taps and restarts over 2400 frames. A difference
// in an early run would shift the later hits, so the whole list is compared.
TEST(Replay, SeveralRunsWithRestartsThroughTheGameOverPanelReplayTheSame) {
  struct Session {
    std::vector<std::uint64_t> hits;
    std::string scoreText;
    int bestScore = 0, coins = 0;
  };
  constexpr std::uint64_t kFrames = 2400;
  // Notes hits as stepNoting does but does not step, because while recording the autopilot has to
  // act between the step and the note.
  auto observe = [](GameHarness& h, Session& session, int& last) {
    GameLayer* game = h.layer();
    if (last == GameLayer::kStatePlaying && game->_gameState == GameLayer::kStateOver)
      session.hits.push_back(qe::Director::getInstance()->getTotalFrames() - 1);
    last = game->_gameState;
  };
  desktop::Recording recording;
  Session recorded;
  {
    GameHarnessOptions options;
    options.seed = 77;
    GameHarness h(options);
    recording.seed = options.seed;
    recording.saved = desktop::captureSavedValues();
    desktop::Recorder recorder(recording);
    recorder.start();
    desktop::Autopilot::Settings settings;
    settings.giveUpAtScore = 3;
    settings.restartDelayFrames = 70;
    desktop::Autopilot pilot(settings);
    int last = h.layer()->_gameState;
    while (qe::Director::getInstance()->getTotalFrames() < kFrames) {
      h.step(1);
      // Runs after the step, so a tap made here is taken by a later frame. The replay loop below
      // has no autopilot and gets these taps from the recording.
      pilot.update(h.layer());
      observe(h, recorded, last);
    }
    recording.endFrame = kFrames;
    recorded.scoreText = h.layer()->_scoreText;
    recorded.bestScore = SaveHelper::getInstance()->getBestScore();
    recorded.coins = SaveHelper::getInstance()->getNumberOfCoins();
  }
  // Three ended runs prove that restarts really took place; with fewer, the comparison would say
  // little.
  ASSERT_GE(recorded.hits.size(), 3u);
  EXPECT_EQ(recorded.bestScore, 3);
  // One coin for each point: the pilot gives up at 3, so three ended runs make 9 coins.
  EXPECT_EQ(recorded.coins, 3 * static_cast<int>(recorded.hits.size()));

  GameHarnessOptions replayOptions;
  replayOptions.seed = recording.seed;
  replayOptions.prepareStore = [&] { desktop::applySavedValues(recording.saved); };
  GameHarness h(replayOptions);
  desktop::Replayer replayer(recording);
  replayer.start();
  Session replayed;
  int last = h.layer()->_gameState;
  while (qe::Director::getInstance()->getTotalFrames() < kFrames) {
    h.step(1);
    observe(h, replayed, last);
  }
  EXPECT_EQ(replayed.hits, recorded.hits);
  EXPECT_EQ(h.layer()->_scoreText, recorded.scoreText);
  EXPECT_EQ(SaveHelper::getInstance()->getBestScore(), recorded.bestScore);
  EXPECT_EQ(SaveHelper::getInstance()->getNumberOfCoins(), recorded.coins);
}

// A replay in the Christmas season starts from the recorded look: the preset
// that was applied before the recording is not applied again, and the look
// is compared at the end.
TEST(Replay, AReplayInSeasonStartsFromTheRecordedLook) {
  constexpr std::time_t k20December2026Noon = 1797768000;
  GameHarnessOptions options;
  options.now = k20December2026Noon;
  options.prepareStore = [] {
    // Five days back is 5 * 86400 = 432000 seconds, so the stored time is 1797336000, noon on 15
    // December.
    qe::Store::getInstance().setIntegerForKey("vm_christmasLastPreset",
                                              static_cast<int>(k20December2026Noon - 5 * 86400));
    SaveHelper* save = SaveHelper::getInstance();
    // The hat is set in two places, its state among the shop items and the name of the hat worn,
    // and the checks at the end read both sides.
    save->setStateForShopItemId(2, ShopItem::identifierForShortName("tophat"));
    save->setStringForHat("tophat");
  };
  desktop::Recording recording;
  std::string look;
  {
    GameHarness h(options);
    recording.saved = desktop::captureSavedValues();
    // Copied out before the harness goes, so the text can be compared with the second harness's
    // look.
    look = desktop::captureLook();
  }
  ASSERT_EQ(look, "hat=tophat glasses=baseglasses fin=basefin skin=baseskin bg=base fg=base")
      << "no preset over the player's own";

  desktop::Recording parsed;
  std::string error;
  ASSERT_TRUE(desktop::Recording::parse(recording.toText(), parsed, error)) << error;
  GameHarnessOptions replayOptions;
  replayOptions.now = k20December2026Noon;
  // The replay gets the player's hat and the time of the last preset only through these values. If
  // that time were lost on the way, the game could apply the preset again and change the look.
  replayOptions.prepareStore = [&] { desktop::applySavedValues(parsed.saved); };
  GameHarness h(replayOptions);
  EXPECT_EQ(desktop::captureLook(), look);
  EXPECT_EQ(
      SaveHelper::getInstance()->getStateForShopItemId(ShopItem::identifierForShortName("tophat")),
      2);
  EXPECT_EQ(SaveHelper::getInstance()->getStateForShopItemId(
                ShopItem::identifierForShortName("santahat")),
            0);
}

TEST(Replay, TheTextFormatRoundTripsAndRejectsBrokenFiles) {
  desktop::Recording recording;
  // Larger than 2147483647, so the seed must be read as an unsigned 32-bit number.
  recording.seed = 4000000000u;
  recording.startTime = 1792497600;
  recording.saved = {{"coins", "12"}, {"fg", "space"}};
  // Two touches share frame 5, which is allowed: frames may repeat but not go back. 0.1 and 0.001
  // have no exact binary form, and one coordinate is negative, so the text must keep both
  // precision and sign.
  recording.touches = {{5, desktop::TouchPhase::BEGAN, 0, 160.0f, 240.5f},
                       {5, desktop::TouchPhase::ENDED, 0, 0.1f, 1e-3f},
                       {9, desktop::TouchPhase::CANCELLED, 2, -3.25f, 480.0f}};
  recording.endFrame = 20;
  // The value "12 18" contains a space, so a value runs to the end of its line.
  recording.expected = {{"scoreText", "ql3"}, {"hits", "12 18"}};
  desktop::Recording back;
  std::string error;
  ASSERT_TRUE(desktop::Recording::parse(recording.toText(), back, error)) << error;
  EXPECT_EQ(back.toText(), recording.toText());
  // Compares the number itself, since a value rounded while writing could still give the same text
  // twice.
  EXPECT_EQ(back.touches[1].y, 1e-3f);
  ASSERT_NE(back.expectedValue("hits"), nullptr);
  EXPECT_EQ(*back.expectedValue("hits"), "12 18");
  // Carriage returns at line ends are not part of a value, however many.
  ASSERT_TRUE(
      desktop::Recording::parse("quillo-replay 1\r\nsaved hat top hat\r\r\nend 5\r\n", back, error))
      << error;
  // The earlier parse left two saved values in the same object, so a size of 1 shows that parsing
  // starts afresh and does not add to what is there.
  ASSERT_EQ(back.saved.size(), 1u);
  EXPECT_EQ(back.saved[0].second, "top hat");

  const std::pair<const char*, const char*> broken[] = {
      {"", "empty file"},
      {"hello 1\n", "not a quillo replay"},
      {"quillo-replay 2\nend 1\n", "unsupported replay version 2"},
      {"quillo-replay 1\nseed 1\ntouch 3 began 0 1 2\n", "no \"end\" line"},
      {"quillo-replay 1\ntouch 3 pressed 0 1 2\nend 5\n", "line 2: bad touch"},
      {"quillo-replay 1\ntouch 3 began 0 1\nend 5\n", "line 2: bad touch"},
      {"quillo-replay 1\ntouch 4 began 0 1 2\ntouch 3 ended 0 1 2\nend 5\n",
       "line 3: touches out of frame order"},
      {"quillo-replay 1\ntouch 9 began 0 1 2\nend 5\n", "a touch comes after the end frame"},
      {"quillo-replay 1\nseed -1\nend 5\n", "line 2: bad seed"},
      {"quillo-replay 1\ntime soon\nend 5\n", "line 2: bad time"},
      {"quillo-replay 1\njump 3\nend 5\n", "line 2: unknown entry \"jump\""},
      {"quillo-replay 1\nend 1000000000000\n", "line 2: bad end frame"},
      {"quillo-replay 1\nend 5184001\n", "line 2: bad end frame"},
      {"quillo-replay 1\nend 9223372036854775808\n", "line 2: bad end frame"},
      {"quillo-replay 1\nend 99999999999999999999\n", "line 2: bad end frame"},
      {"quillo-replay 1\ntouch 99999999999999999999 began 0 1 2\nend 5\n", "line 2: bad touch"},
  };
  for (const auto& [text, message] : broken) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(desktop::Recording::parse(text, back, error));
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
  // The longest replay allowed: one day at 60 frames a second.
  ASSERT_TRUE(desktop::Recording::parse("quillo-replay 1\nend 5184000\n", back, error)) << error;
  // 24 * 60 * 60 seconds at 60 frames each make 5184000, which is still accepted; 5184001 is
  // refused in the table above.
  EXPECT_EQ(back.endFrame, 5184000u);
}

TEST(Replay, TheHostRecordsReplaysAndChecksASession) {
  const std::string quillo = std::string(QUILLO_BINARY_DIR) + "/quillo";
  const std::string dir = "/tmp/quillo-replay-test-" + std::to_string(::getpid());
  const std::string file = dir + "/session.txt";
  // Recording and replaying share these options and the data directory. Standard error is dropped,
  // so the two outputs compared below contain only the state line and the exit status.
  const std::string common =
      " --headless --offline --data-dir " + dir + "/data --dump-state 2>/dev/null";
  std::string recorded =
      run(quillo + " --autoplay --seed 99 --frames 1500 --record " + file + common);
  ASSERT_NE(recorded.find("exit 0"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("\"frame\":1500"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("\"gameState\":1"), std::string::npos) << recorded;
  EXPECT_EQ(recorded.find("\"scoreText\":\"ql0\""), std::string::npos) << recorded;  // it scored
  const std::string text = readAll(file);
  // Searching backwards from position 0 can match only at the very start, so this checks how the
  // file begins.
  EXPECT_EQ(text.rfind("quillo-replay 1\nseed 99\ntime ", 0), 0u) << text;

  // The replay ends in the same state (the JSON line is the same) and says so.
  std::string replayed = run(quillo + " --replay " + file + common);
  EXPECT_EQ(replayed, recorded);

  // A recording whose result was changed is reported as not reproduced.
  std::string tampered = text;
  // The 19 characters replaced are exactly "expect scoreText ql", so an x slips in before the
  // number: ql3 becomes qlx3, a score text the replay will not give.
  tampered.replace(tampered.find("expect scoreText ql"), 19, "expect scoreText qlx");
  // The temporary stream closes at the end of the statement, so the changed file is complete
  // before the program reads it.
  std::ofstream(file, std::ios::trunc) << tampered;
  // Standard error is joined in here, so the report is found whichever stream it goes to.
  const std::string differs =
      run(quillo + " --replay " + file + " --headless --offline --data-dir " + dir + "/data 2>&1");
  EXPECT_NE(differs.find("replay: differs from the recording"), std::string::npos) << differs;
  EXPECT_NE(differs.find("exit 3"), std::string::npos) << differs;
  // So is one that ended in another look.
  std::string otherLook = text;
  // Puts santahat in front of the recorded hat's name, which stays behind it, so the check below
  // looks only for the beginning of the value.
  otherLook.replace(otherLook.find("expect look hat="), 16, "expect look hat=santahat");
  std::ofstream(file, std::ios::trunc) << otherLook;
  const std::string looks =
      run(quillo + " --replay " + file + " --headless --offline --data-dir " + dir + "/data 2>&1");
  EXPECT_NE(looks.find("look: recorded \"hat=santahat"), std::string::npos) << looks;
  EXPECT_NE(looks.find("exit 3"), std::string::npos) << looks;
  // A recording that cannot be read ends with 2, apart from the 3 of one that did not reproduce.
  EXPECT_NE(
      run(quillo + " --replay " + dir + "/missing.txt --headless --offline 2>&1").find("exit 2"),
      std::string::npos);
  std::system(("rm -rf " + dir).c_str());
}
