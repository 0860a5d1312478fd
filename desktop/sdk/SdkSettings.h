// SdkSettings: how the desktop SDK stand-in behaves, so tests and players can
// reach every branch (ads allowed or not, delays, videos that pay or not, a
// banner, friends' scores, installed apps). Read from a small "key = value"
// file and/or set field by field. Plain data; no engine dependency.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

struct SdkFriend {
  std::string name;
  std::int64_t score = 0;
  std::uint64_t skinId = 0;  // the props mask the friend submitted
  int leaderboard = 0;
};

struct SdkSettings {
  bool adsAllowed = true;              // the answer to canShowAds
  float canShowAdsDelay = 0.2f;        // seconds before that answer
  bool interstitialLoads = true;       // loadInterstitial ends in interstitialLoadCallback
  float interstitialLoadDelay = 1.0f;  // seconds
  float interstitialDuration = 2.0f;   // seconds the interstitial overlay stays
  float videoDuration = 2.0f;          // seconds a rewarded video plays
  bool videoPays = true;               // false: the video closes without paying
  float videoReward = 10.0f;           // "reward" of unityAdsRewardCallback
  bool banner = false;                 // report and draw a banner
  float bannerHeight = 50.0f;          // its height in screen pixels
  float alertDuration = 3.0f;          // seconds an alert stays when nobody taps it
  bool quitOnBack = true;              // "backButtonReceiver" quits the app
  std::string playerName = "You";
  std::vector<SdkFriend> friends = {{"Ann", 5, 0, 0}, {"Bob", 12, 33, 0}, {"Cleo", 4, 1057, 1}};
  std::vector<std::string> installedApps;

  // Applies one "key = value" line (blank lines and '#' comments are fine).
  // Keys: ads, can_show_ads_delay, interstitial, interstitial_load_delay,
  // interstitial_duration, video_duration, video_pays, video_reward, banner,
  // banner_height, alert_duration, quit_on_back, player_name, friends (a
  // list, replacing the defaults), installed_app (repeatable). False with a
  // reason on an unknown key or a bad value.
  bool applyLine(const std::string& line, std::string& error);
  // Every line of the file; false with "file:line: reason" on the first bad one.
  bool loadFile(const std::string& path, std::string& error);
  // "name:score[:skinId[:leaderboard]]" entries separated by commas; "" empties the list.
  static bool parseFriends(const std::string& text, std::vector<SdkFriend>& out,
                           std::string& error);
};

}  // namespace desktop
