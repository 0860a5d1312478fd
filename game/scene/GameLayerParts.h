// GameLayerParts: which of the scene's collaborators are built in this tree.
// The scene creates a panel or calls a service only when its implementation
// is present, so the scene runs (without them) while they are being written.
// Collaborators whose interface the scene has not been checked against yet
// are switched off by hand (QUILLO_PENDING); switch one on together with the
// scene code that calls it. Internal to game/scene/*.cpp.
#pragma once

#if __has_include("game/ui/HUDNode.cpp")
#define QUILLO_HAS_HUD 1
#include "game/ui/HUDNode.h"
#else
#define QUILLO_HAS_HUD 0
#endif

#if __has_include("game/ui/LogoNode.cpp")
#define QUILLO_HAS_LOGO 1
#include "game/ui/LogoNode.h"
#else
#define QUILLO_HAS_LOGO 0
#endif

#if __has_include("game/ui/GameOverNode.cpp")
#define QUILLO_HAS_GAMEOVER 1
#include "game/ui/GameOverNode.h"
#else
#define QUILLO_HAS_GAMEOVER 0
#endif

#if __has_include("game/ui/ShopNode.cpp")
#define QUILLO_HAS_SHOP 1
#include "game/ui/ShopNode.h"
#else
#define QUILLO_HAS_SHOP 0
#endif

#if __has_include("game/ui/BankNode.cpp")
#define QUILLO_HAS_BANK 1
#include "game/ui/BankNode.h"
#else
#define QUILLO_HAS_BANK 0
#endif

#if __has_include("game/daily/SpecialPlatform.cpp")
#define QUILLO_HAS_DAILY 1
#include "game/daily/SpecialPlatform.h"
#else
#define QUILLO_HAS_DAILY 0
#endif

#if __has_include("game/daily/RandomNumbers.cpp")
#define QUILLO_HAS_RANDOM_NUMBERS 1
#include "game/daily/RandomNumbers.h"
#else
#define QUILLO_HAS_RANDOM_NUMBERS 0
#endif

#if __has_include("game/data/FriendsData.cpp") && __has_include("game/world/Friend.cpp")
#define QUILLO_HAS_FRIENDS 1
#include "game/data/FriendsData.h"
#include "game/world/Friend.h"
#else
#define QUILLO_HAS_FRIENDS 0
#endif

#if __has_include("engine/ui/Layout.cpp")
#define QUILLO_HAS_LAYOUT 1
#include "engine/ui/Layout.h"
#else
#define QUILLO_HAS_LAYOUT 0
#endif

// The scene's side of the ads (interstitial, rewarded videos, ad pacing).
#if __has_include("game/scene/GameLayerAds.cpp")
#define QUILLO_HAS_ADS 1
#else
#define QUILLO_HAS_ADS 0
#endif

// The scene's side of the daily mission flow (setDailyCompleted and the rest).
#if __has_include("game/scene/GameLayerDaily.cpp")
#define QUILLO_HAS_DAILY_FLOW 1
#else
#define QUILLO_HAS_DAILY_FLOW 0
#endif
