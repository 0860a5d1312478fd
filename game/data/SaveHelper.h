// SaveHelper: the one access point to the saved values kept beside a SHA-1
// digest (coin balance, the two best scores, shop item states, the daily
// mission record), the six prop strings of what the fish wears, and the
// one-time import of the earlier save layout. It keeps no saved value itself:
// each call reads or writes qe::Store at that moment (it only remembers the
// last few digests it computed, which depend on nothing but value and salt, so
// a read in play does not hash again). A value whose digest does not match
// reads as 0. Engine thread only; the instance is never destroyed.
//
// Depends on: qe::Store, SHA1, the salts and legacy keys of quillo/BuildSettings.h,
// ShopItem (item identifiers, for importSaves).
#pragma once

#include <array>
#include <ctime>  // Required for: std::tm (the mission date)
#include <string>

#include "engine/base/Ref.h"

class SaveHelper : public qe::Ref {
 public:
  // The instance, created on first use (init is not called).
  static SaveHelper* getInstance();

  SaveHelper() = default;
  ~SaveHelper() override;
  // Does nothing; true.
  bool init();

  // Verified read / hashed write (digest, value, flush) of "coins".
  int getNumberOfCoins();
  void setNumberOfCoins(int coins);
  // Best scores: below 1 reads 0; with no digest stored, the legacy check decides.
  int getBestScore();
  void setBestScore(int score);
  int getBestExtremeScore();
  void setBestExtremeScore(int score);

  // Item state (0 not owned, 1 owned, 2 equipped) under the item identifier.
  int getStateForShopItemId(std::string identifier);
  void setStateForShopItemId(int state, std::string identifier);

  // Prop strings: the stored short name, or the slot's default when empty.
  std::string getStringForHat();
  std::string getStringForGlasses();
  std::string getStringForFin();
  std::string getStringForSkin();
  std::string getStringForBg();
  std::string getStringForFg();
  // Store the string as given (empty clears the slot), then flush.
  void setStringForHat(std::string hat);
  void setStringForGlasses(std::string glasses);
  void setStringForFin(std::string fin);
  void setStringForSkin(std::string skin);
  void setStringForBg(std::string bg);
  void setStringForFg(std::string fg);

  // Writes the whole mission record (year since 1900, month 0-11 and day of
  // month of date; the other fields of date are ignored), then flushes once.
  void setLastMissionPlayed(const std::tm& date, int consecutive, int simplifierCounter,
                            int hasCompleted);
  // Every field zero except tm_year, tm_mon and tm_mday, each verified on its own.
  std::tm getLastMissionDate();
  int getLastMissionYear();
  int getLastMissionMonth();
  int getLastMissionDay();
  int getLastMissionConsecutive();
  int getLastMissionSimplifierCounter();
  int getLastMissionHasCompleted();

  // After the store moved a damaged file aside: copies into the fresh file
  // every value of the damaged one that still verifies as it is read (a
  // hashed value with its digest, a best score by its digest or the legacy
  // check, each mission field on its own) and the prop strings that name an
  // item salvaged as equipped, then flushes. Settings without a digest are
  // not taken. Does nothing when the store salvaged nothing.
  void salvageDamagedSave();

  // Once per installation: turns the earlier layout's fish level and rainbow
  // flag into owned items, then sets "migrationdone".
  void importSaves();

  // Digest text of the value's signed decimal text followed by salt.
  std::string getHashForIntWithKey(int value, std::string salt);
  // Upper-case hexadecimal SHA-1 of text (up to its first zero byte), each
  // word without leading zeros: 5 to 40 characters; empty if the digest failed.
  std::string getSHA1(std::string text);

 private:
  struct Digest {
    int value = 0;
    std::string salt;
    std::string text;  // empty: the slot holds nothing yet
  };

  int _verifiedRead(const std::string& key, const std::string& digestKey, const std::string& salt);
  void _hashedWrite(int value, const std::string& key, const std::string& digestKey,
                    const std::string& salt);
  int _bestScoreRead(const std::string& key, const std::string& digestKey, const std::string& salt,
                     bool extreme);
  int _missionRead(const std::string& key, const std::string& digestKey);
  std::string _propString(const std::string& key, const char* defaultName);
  void _setPropString(const std::string& key, const std::string& value);

  std::array<Digest, 8> _digests;  // the most recent ones, replaced in turn
  std::size_t _nextDigest = 0;
};
