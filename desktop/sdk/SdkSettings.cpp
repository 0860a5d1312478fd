/*
 * Turns "key = value" text into SdkSettings fields. loadFile feeds each line to applyLine, which
 * trims it, splits it at the first '=' and hands the value to the parser its key calls for. The
 * first failure ends the load with its reason, but lines applied before it keep their effect, so a
 * caller that wants all or nothing must load into a copy. A later line overrides an earlier one
 * for the same key, except installed_app, which adds up.
 */
#include "desktop/sdk/SdkSettings.h"

#include <cerrno>
#include <cstdlib>  // Required for: strtod, strtoll, strtoull
#include <fstream>

namespace desktop {

namespace {

// '\r' counts as blank because getline strips only '\n', so lines ending in "\r\n" would otherwise
// keep it in their values.
std::string trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return std::string();
  std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool parseBool(const std::string& v, bool& out) {
  // The comma expression stores the value and then yields true, so storing false still reports
  // success.
  if (v == "on" || v == "true" || v == "yes" || v == "1") return out = true, true;
  if (v == "off" || v == "false" || v == "no" || v == "0") return out = false, true;
  return false;
}

bool parseSeconds(const std::string& v, float& out) {
  if (v.empty()) return false;
  errno = 0;
  char* end = nullptr;
  double d = std::strtod(v.c_str(), &end);
  // *end rejects trailing text such as "2s", and the negated comparison also rejects NaN, which
  // fails every comparison. The limit of 3600 holds for each key parsed here, banner_height and
  // video_reward included.
  if (errno || *end || !(d >= 0.0) || d > 3600.0) return false;
  out = static_cast<float>(d);
  return true;
}

// Empty parts are kept: "a::1" gives "a", "" and "1", and an empty string gives one empty part.
// parseFriends relies on this to notice missing fields.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return parts;
}

}  // namespace

bool SdkSettings::parseFriends(const std::string& text, std::vector<SdkFriend>& out,
                               std::string& error) {
  // Entries gather in a local list, so a bad one leaves out as it was.
  std::vector<SdkFriend> list;
  if (!trim(text).empty()) {
    for (const std::string& entry : split(text, ',')) {
      std::vector<std::string> f = split(trim(entry), ':');
      if (f.size() < 2 || f.size() > 4 || f[0].empty()) {
        error = "a friend is name:score[:skinId[:leaderboard]], not '" + entry + "'";
        return false;
      }
      SdkFriend fr;
      fr.name = f[0];
      char* end = nullptr;
      errno = 0;
      fr.score = std::strtoll(f[1].c_str(), &end, 10);
      bool ok = !f[1].empty() && !*end && !errno;
      if (ok && f.size() > 2) {
        fr.skinId = std::strtoull(f[2].c_str(), &end, 10);
        // The '-' check is needed because strtoull accepts "-1" and wraps it to the largest value.
        ok = !f[2].empty() && !*end && !errno && f[2][0] != '-';
      }
      if (ok && f.size() > 3) {
        ok = f[3] == "0" || f[3] == "1";
        fr.leaderboard = f[3] == "1" ? 1 : 0;
      }
      if (!ok) {
        error = "bad number in friend '" + entry + "'";
        return false;
      }
      list.push_back(fr);
    }
  }
  out = std::move(list);
  return true;
}

bool SdkSettings::applyLine(const std::string& rawLine, std::string& error) {
  std::string line = trim(rawLine);
  if (line.empty() || line[0] == '#') return true;
  std::size_t eq = line.find('=');
  if (eq == std::string::npos) {
    error = "expected key = value";
    return false;
  }
  const std::string key = trim(line.substr(0, eq));
  const std::string value = trim(line.substr(eq + 1));
  bool ok = true;
  if (key == "ads")
    ok = parseBool(value, adsAllowed);
  else if (key == "can_show_ads_delay")
    ok = parseSeconds(value, canShowAdsDelay);
  else if (key == "interstitial")
    ok = parseBool(value, interstitialLoads);
  else if (key == "interstitial_load_delay")
    ok = parseSeconds(value, interstitialLoadDelay);
  else if (key == "interstitial_duration")
    ok = parseSeconds(value, interstitialDuration);
  else if (key == "video_duration")
    ok = parseSeconds(value, videoDuration);
  else if (key == "video_pays")
    ok = parseBool(value, videoPays);
  else if (key == "video_reward")
    ok = parseSeconds(value, videoReward);
  else if (key == "banner")
    ok = parseBool(value, banner);
  else if (key == "banner_height")
    ok = parseSeconds(value, bannerHeight);
  else if (key == "alert_duration")
    ok = parseSeconds(value, alertDuration);
  else if (key == "quit_on_back")
    ok = parseBool(value, quitOnBack);
  else if (key == "player_name")
    ok = !(playerName = value).empty();
  else if (key == "friends")
    return parseFriends(value, friends, error);
  else if (key == "installed_app")
    installedApps.push_back(value);
  else {
    error = "unknown key " + key;
    return false;
  }
  if (!ok) error = "bad value for " + key + ": " + value;
  return ok;
}

bool SdkSettings::loadFile(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string why;
    if (!applyLine(line, why)) {
      error = path + ":" + std::to_string(number) + ": " + why;
      return false;
    }
  }
  return true;
}

}  // namespace desktop
