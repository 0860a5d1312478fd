#include "desktop/PlayerKeys.h"

#include "desktop/GameSession.h"
#include "game/daily/DailyGhost.h"
#include "game/scene/GameLayer.h"

namespace desktop {

bool handlePlayerKey(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN || event.key.repeat) return false;
  GameLayer* game = GameSession::runningLayer();
  if (!game) return false;
  switch (event.key.keysym.sym) {
    case SDLK_g:
      if (!game->_dailyGhost) return false;
      game->_dailyGhost->toggle();
      return true;
    default: return false;
  }
}

}  // namespace desktop
