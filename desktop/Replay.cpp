/*
 * Turns a session's touches and starting state into line-based text, reads that text back with
 * checks, and feeds the touches into the game again. Recorder appends to a Recording that toText
 * writes out; parse rebuilds it and Replayer walks its touches. captureSavedValues and
 * applySavedValues are the two halves for the store and must agree on names and on the layout of
 * each value. Recorder and Replayer both count by the Director's total frames, which ties a touch
 * to its moment. Both hold a reference to the Recording, so it must outlive them.
 */
#include "desktop/Replay.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "engine/app/Director.h"
#include "engine/base/Limits.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/store/Store.h"
#include "game/data/SaveHelper.h"
#include "game/data/ShopData.h"
#include "game/data/ShopItem.h"

namespace desktop {

namespace {

constexpr const char* kMagic = "quillo-replay";
// parse refuses a file with a different number, so a change to the line format needs a new value
// here.
constexpr int kVersion = 1;
// Before every other touch listener, so that no swallowing listener hides a touch from the recorder.
constexpr int kRecorderPriority = INT_MIN + 1;

// These words are part of the file format. phaseFromName compares against them, so renaming one
// makes existing recordings unreadable.
const char* phaseName(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::BEGAN: return "began";
    case TouchPhase::MOVED: return "moved";
    case TouchPhase::ENDED: return "ended";
    case TouchPhase::CANCELLED: return "cancelled";
  }
  return "began";
}

bool phaseFromName(const std::string& name, TouchPhase& phase) {
  for (TouchPhase p :
       {TouchPhase::BEGAN, TouchPhase::MOVED, TouchPhase::ENDED, TouchPhase::CANCELLED}) {
    if (name == phaseName(p)) {
      phase = p;
      return true;
    }
  }
  return false;
}

// Shortest text that reads back as the same float.
std::string floatText(float value) {
  char buffer[32];
  // Nine significant digits are enough to restore a float exactly: 0.1f is written as 0.100000001,
  // while 160 stays "160".
  std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
  return buffer;
}

// Decimal digits only, within the 64-bit range.
bool parseUnsigned(const std::string& text, std::uint64_t& out) {
  // strtoull would accept leading spaces and a sign, and would turn "-1" into a huge number, so
  // the first character must be a digit.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  char* end = nullptr;
  // strtoull sets errno on overflow but does not clear it on success; an old ERANGE would make a
  // good number fail.
  errno = 0;
  out = std::strtoull(text.c_str(), &end, 10);
  return end && *end == '\0' && errno != ERANGE;
}

bool parseFloat(const std::string& text, float& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtof(text.c_str(), &end);
  // The whole text must be used up: "1.5" passes, "1.5px" does not.
  return end && *end == '\0';
}

bool parseInt(const std::string& text, int& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  // Where long is wider than int, this refuses 3000000000 before the cast could change its value.
  if (!end || *end != '\0' || n < INT_MIN || n > INT_MAX) return false;
  out = static_cast<int>(n);
  return true;
}

// The rest of the line after the first two words (values may hold spaces).
std::string restAfter(const std::string& line, int words) {
  // For "saved mission 124 3 5" and two words, pos moves to 6, then to 14, and "124 3 5" is
  // returned. A line with no second space, such as "saved hat", gives an empty value.
  std::size_t pos = 0;
  for (int i = 0; i < words; ++i) {
    pos = line.find(' ', pos);
    if (pos == std::string::npos) return "";
    ++pos;
  }
  return line.substr(pos);
}

}  // namespace

std::string Recording::toText() const {
  std::ostringstream out;
  out << kMagic << ' ' << kVersion << '\n';
  out << "seed " << seed << '\n';
  // Zero means not recorded. Leaving the line out lets parse keep its default of zero.
  if (startTime != 0) out << "time " << startTime << '\n';
  for (const auto& [name, value] : saved) out << "saved " << name << ' ' << value << '\n';
  for (const RecordedTouch& t : touches)
    out << "touch " << t.frame << ' ' << phaseName(t.phase) << ' ' << t.id << ' ' << floatText(t.x)
        << ' ' << floatText(t.y) << '\n';
  out << "end " << endFrame << '\n';
  for (const auto& [name, value] : expected) out << "expect " << name << ' ' << value << '\n';
  return out.str();
}

bool Recording::parse(const std::string& text, Recording& out, std::string& error) {
  // Clears what an earlier parse left behind. On failure out may hold the entries read so far, so
  // use it only after true.
  out = Recording();
  std::istringstream in(text);
  std::string line;
  int number = 0;
  bool sawMagic = false;
  bool sawEnd = false;
  // Returns false so that a caller can set the message and leave in one statement. The number
  // counts blank and comment lines too, so it matches a text editor.
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    // Every carriage return at the end goes (a value written back never ends
    // in one, so a recording reads the same after it is written again).
    while (!line.empty() && line.back() == '\r') line.pop_back();
    // Tested before the magic line, so comments and blank lines may come ahead of it.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (!sawMagic) {
      int version = 0;
      if (word != kMagic || !(words >> version))
        return fail("not a quillo replay (expected \"quillo-replay 1\")");
      if (version != kVersion) return fail("unsupported replay version " + std::to_string(version));
      sawMagic = true;
      continue;
    }
    if (word == "seed") {
      std::string value;
      std::uint64_t seed = 0;
      // Read as 64 bits first, so 4294967296 is refused instead of becoming seed 0 in the cast.
      if (!(words >> value) || !parseUnsigned(value, seed) || seed > 0xFFFFFFFFull)
        return fail("bad seed");
      out.seed = static_cast<std::uint32_t>(seed);
    } else if (word == "time") {
      std::string value;
      std::uint64_t time = 0;
      if (!(words >> value) || !parseUnsigned(value, time) || time > 0x7FFFFFFFFFFFull)
        return fail("bad time");
      out.startTime = static_cast<std::int64_t>(time);
    } else if (word == "saved" || word == "expect") {
      std::string name;
      // A name is required but its value may be empty. Repeated names are kept in file order:
      // applySavedValues lets the last one win, expectedValue returns the first.
      if (!(words >> name)) return fail("missing name after " + word);
      (word == "saved" ? out.saved : out.expected).emplace_back(name, restAfter(line, 2));
    } else if (word == "touch") {
      std::string frame, phase, id, x, y, extra;
      RecordedTouch t;
      // Fields are read as words and then converted whole, so "12x" is refused rather than read as
      // 12. The attempt to read a sixth field must fail, which rejects trailing text.
      if (!(words >> frame >> phase >> id >> x >> y) || (words >> extra) ||
          !parseUnsigned(frame, t.frame) || !phaseFromName(phase, t.phase) || !parseInt(id, t.id) ||
          !parseFloat(x, t.x) || !parseFloat(y, t.y))
        return fail("bad touch (expected: touch FRAME began|moved|ended|cancelled ID X Y)");
      // Replayer moves through the list with one forward index, so frames must not go down. Equal
      // frames are fine and keep their file order.
      if (!out.touches.empty() && t.frame < out.touches.back().frame)
        return fail("touches out of frame order");
      out.touches.push_back(t);
    } else if (word == "end") {
      std::string frame;
      if (!(words >> frame) || !parseUnsigned(frame, out.endFrame) ||
          out.endFrame > qe::limits::kMaxReplayFrames)
        return fail("bad end frame (expected: end FRAME, at most " +
                    std::to_string(qe::limits::kMaxReplayFrames) + ")");
      sawEnd = true;
    } else {
      return fail("unknown entry \"" + word + "\"");
    }
  }
  if (!sawMagic) {
    error = "empty file: not a quillo replay";
    return false;
  }
  // toText writes this line after the touches, so a file cut off among them is caught here.
  if (!sawEnd) {
    error = "no \"end\" line: the recording is incomplete";
    return false;
  }
  // Checked after the loop because the end line may stand anywhere below the magic line. Touches
  // are in order, so the last has the highest frame; one in the end frame itself is allowed.
  if (!out.touches.empty() && out.touches.back().frame > out.endFrame) {
    error = "a touch comes after the end frame";
    return false;
  }
  return true;
}

// The pointer leads into expected and goes stale when that vector changes. Null means the name is
// absent, which differs from an empty value.
const std::string* Recording::expectedValue(const std::string& name) const {
  for (const auto& [key, value] : expected)
    if (key == name) return &value;
  return nullptr;
}

namespace {

// Saved item states are named by this and the item's identifier.
const std::string kItemPrefix = "item:";

// "YEAR MONTH DAY CONSECUTIVE COUNTER COMPLETED" as the record keeps them
// (year from 1900, month from 0).
void applyMission(const std::string& value) {
  std::istringstream words(value);
  std::string field[6];
  int n[6] = {};
  // The record is set only when all six numbers parse, so a damaged value leaves the stored one as
  // it was. "124 3 5 2 0 1" is 5 April 2024 with consecutive 2, counter 0 and completed 1.
  for (int i = 0; i < 6; ++i)
    if (!(words >> field[i]) || !parseInt(field[i], n[i])) return;
  std::tm date{};
  date.tm_year = n[0];
  date.tm_mon = n[1];
  date.tm_mday = n[2];
  SaveHelper::getInstance()->setLastMissionPlayed(date, n[3], n[4], n[5]);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> captureSavedValues() {
  SaveHelper* save = SaveHelper::getInstance();
  qe::Store& store = qe::Store::getInstance();
  // The names on the left are the ones written to the file, and applySavedValues must have a
  // branch for each, or the value is dropped on replay.
  std::vector<std::pair<std::string, std::string>> saved = {
      {"coins", std::to_string(save->getNumberOfCoins())},
      {"bestScore", std::to_string(save->getBestScore())},
      {"extremeBestScore", std::to_string(save->getBestExtremeScore())},
      {"difficulty", std::to_string(store.getIntegerForKey("difficulty", 0))},
      {"is8BitEnabled", store.getBoolForKey("is8BitEnabled", false) ? "1" : "0"},
      {"fishLevel", std::to_string(store.getIntegerForKey("fishLevel", 0))},
      {"hat", save->getStringForHat()},
      {"glasses", save->getStringForGlasses()},
      {"fin", save->getStringForFin()},
      {"skin", save->getStringForSkin()},
      {"bg", save->getStringForBg()},
      {"fg", save->getStringForFg()},
  };
  // The seasonal presets' keys (a replay in season would otherwise dress the
  // fish again), the run count that paces interstitials, the mission record
  // and every item's state.
  saved.emplace_back("halloweenLastYear",
                     std::to_string(store.getIntegerForKey("vm_halloweenLastYear", -1)));
  // A missing key is recorded as its default, 0 here and -1 for the Halloween year, and
  // applySavedValues then stores that default.
  saved.emplace_back("christmasLastPreset",
                     std::to_string(store.getIntegerForKey("vm_christmasLastPreset", 0)));
  saved.emplace_back("plays", std::to_string(store.getIntegerForKey("plays", 0)));
  // The field order is the one applyMission reads. The spaces survive the file because restAfter
  // takes the rest of the line.
  saved.emplace_back("mission", std::to_string(save->getLastMissionYear()) + ' ' +
                                    std::to_string(save->getLastMissionMonth()) + ' ' +
                                    std::to_string(save->getLastMissionDay()) + ' ' +
                                    std::to_string(save->getLastMissionConsecutive()) + ' ' +
                                    std::to_string(save->getLastMissionSimplifierCounter()) + ' ' +
                                    std::to_string(save->getLastMissionHasCompleted()));
  for (const auto& page : ShopData::getInstance()->_pages)
    for (ShopItem* item : page)
      saved.emplace_back(kItemPrefix + item->identifier,
                         std::to_string(save->getStateForShopItemId(item->identifier)));
  return saved;
}

// Kept on one line so that the whole look fits as the value of a single expect entry.
std::string captureLook() {
  SaveHelper* save = SaveHelper::getInstance();
  return "hat=" + save->getStringForHat() + " glasses=" + save->getStringForGlasses() +
         " fin=" + save->getStringForFin() + " skin=" + save->getStringForSkin() +
         " bg=" + save->getStringForBg() + " fg=" + save->getStringForFg();
}

// Overwrites just the values named in the list; the rest of the store stays. Unknown names,
// numbers that do not parse and an "item:" without an identifier are skipped without an error.
void applySavedValues(const std::vector<std::pair<std::string, std::string>>& saved) {
  SaveHelper* save = SaveHelper::getInstance();
  qe::Store& store = qe::Store::getInstance();
  for (const auto& [name, value] : saved) {
    int n = 0;
    // Parsed up front for the numeric branches. The prop strings ignore the result, so a hat named
    // "12" is still stored as text.
    const bool isInt = parseInt(value, n);
    if (name == "coins" && isInt)
      save->setNumberOfCoins(n);
    else if (name == "bestScore" && isInt)
      save->setBestScore(n);
    else if (name == "extremeBestScore" && isInt)
      save->setBestExtremeScore(n);
    else if (name == "difficulty" && isInt)
      store.setIntegerForKey("difficulty", n);
    else if (name == "is8BitEnabled" && isInt)
      store.setBoolForKey("is8BitEnabled", n != 0);
    else if (name == "fishLevel" && isInt)
      store.setIntegerForKey("fishLevel", n);
    else if (name == "hat")
      save->setStringForHat(value);
    else if (name == "glasses")
      save->setStringForGlasses(value);
    else if (name == "fin")
      save->setStringForFin(value);
    else if (name == "skin")
      save->setStringForSkin(value);
    else if (name == "bg")
      save->setStringForBg(value);
    else if (name == "fg")
      save->setStringForFg(value);
    else if (name == "halloweenLastYear" && isInt)
      store.setIntegerForKey("vm_halloweenLastYear", n);
    else if (name == "christmasLastPreset" && isInt)
      store.setIntegerForKey("vm_christmasLastPreset", n);
    else if (name == "plays" && isInt)
      store.setIntegerForKey("plays", n);
    else if (name == "mission")
      applyMission(value);
    else if (name.rfind(kItemPrefix, 0) == 0 && isInt && name.size() > kItemPrefix.size())
      save->setStateForShopItemId(n, name.substr(kItemPrefix.size()));
  }
  // One flush after the loop covers the whole list.
  store.flush();
}

// The listener's callbacks capture this, so they must be off the dispatcher before the object
// goes.
Recorder::~Recorder() { stop(); }

void Recorder::start() {
  // A second listener would record each touch twice.
  if (_listener) return;
  _listener = qe::EventListenerTouchOneByOne::create();
  // Recorder's own reference keeps the pointer valid even if the dispatcher drops the listener;
  // stop() releases it.
  _listener->retain();
  _listener->setSwallowTouches(false);
  _listener->onTouchBegan = [this](qe::Touch* touch, qe::Event*) {
    _add(TouchPhase::BEGAN, touch->getID(), touch->getLocation().x, touch->getLocation().y);
    return true;  // claimed without swallowing: the later phases reach the recorder too
  };
  _listener->onTouchMoved = [this](qe::Touch* touch, qe::Event*) {
    _add(TouchPhase::MOVED, touch->getID(), touch->getLocation().x, touch->getLocation().y);
  };
  _listener->onTouchEnded = [this](qe::Touch* touch, qe::Event*) {
    _add(TouchPhase::ENDED, touch->getID(), touch->getLocation().x, touch->getLocation().y);
  };
  _listener->onTouchCancelled = [this](qe::Touch* touch, qe::Event*) {
    _add(TouchPhase::CANCELLED, touch->getID(), touch->getLocation().x, touch->getLocation().y);
  };
  qe::EventDispatcher::getInstance()->addEventListenerWithFixedPriority(_listener,
                                                                        kRecorderPriority);
}

void Recorder::stop() {
  if (!_listener) return;
  qe::EventDispatcher* dispatcher = qe::EventDispatcher::getInstance();
  // The dispatcher may have let go of the listener already, but the reference from start() must be
  // released either way.
  if (dispatcher->hasListener(_listener)) dispatcher->removeEventListener(_listener);
  _listener->release();
  // Null marks the recorder as stopped: another stop() does nothing, and start() can begin again,
  // adding to the same recording.
  _listener = nullptr;
}

void Recorder::_add(TouchPhase phase, int id, float x, float y) {
  RecordedTouch t;
  // Stamped at delivery. Replayer compares against the same counter, so changing when either side
  // reads it shifts the replay.
  t.frame = qe::Director::getInstance()->getTotalFrames();
  t.phase = phase;
  t.id = id;
  t.x = x;
  t.y = y;
  _recording.touches.push_back(t);
}

// The frame hook captures this and must not outlive it.
Replayer::~Replayer() { stop(); }

void Replayer::start() {
  if (_hook) return;
  qe::Director* director = qe::Director::getInstance();
  // The hook first runs late in a frame, too late for that frame's own touches. Started at count
  // 0, this call hands over frame 0, and the hook, run while the count is still 0, prepares frame
  // 1.
  _injectFor(director->getTotalFrames());
  // After a frame's updates the next frame's number is getTotalFrames() + 1.
  _hook = director->addFrameHook(qe::FramePhase::Render, [this](float) {
    _injectFor(qe::Director::getInstance()->getTotalFrames() + 1);
  });
}

void Replayer::stop() {
  if (!_hook) return;
  qe::Director::getInstance()->removeFrameHook(_hook);
  // Zero stands for no hook. The position in the list is kept, so a later start() carries on from
  // there.
  _hook = 0;
}

void Replayer::_injectFor(std::uint64_t frame) {
  qe::EventDispatcher* dispatcher = qe::EventDispatcher::getInstance();
  // With touches at frames 120, 120 and 125, the call for 120 injects the first two in order, and
  // the third waits for 125. Using <= rather than == means a touch whose frame has already passed
  // is delivered late instead of blocking those behind it.
  while (_next < _recording.touches.size() && _recording.touches[_next].frame <= frame) {
    const RecordedTouch& t = _recording.touches[_next++];
    const qe::Vec2 p(t.x, t.y);
    switch (t.phase) {
      case TouchPhase::BEGAN: dispatcher->injectTouchBegan(t.id, p); break;
      case TouchPhase::MOVED: dispatcher->injectTouchMoved(t.id, p); break;
      case TouchPhase::ENDED: dispatcher->injectTouchEnded(t.id, p); break;
      case TouchPhase::CANCELLED: dispatcher->injectTouchCancelled(t.id, p); break;
    }
  }
}

}  // namespace desktop
