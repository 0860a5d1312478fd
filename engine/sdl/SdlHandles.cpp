#include "engine/sdl/SdlHandles.h"

#include <SDL.h>  // Required for: SDL_Destroy*, SDL_FreeSurface, SDL_InitSubSystem

namespace qe {

void SdlDeleter::operator()(SDL_Window* p) const { SDL_DestroyWindow(p); }
void SdlDeleter::operator()(SDL_Renderer* p) const { SDL_DestroyRenderer(p); }
void SdlDeleter::operator()(SDL_Texture* p) const { SDL_DestroyTexture(p); }
void SdlDeleter::operator()(SDL_Surface* p) const { SDL_FreeSurface(p); }

// The Mix_Chunk deleter is the sound mixer back end's (engine/audio/mixer), which loads
// SDL2_mixer; the _TTF_Font one is engine/render/TrueTypeFont's, which loads SDL2_ttf.

SdlSubsystem::SdlSubsystem(unsigned flags) : _flags(SDL_InitSubSystem(flags) == 0 ? flags : 0) {}
SdlSubsystem::~SdlSubsystem() {
  if (_flags) SDL_QuitSubSystem(_flags);
}

}  // namespace qe
