// SdlHandles: move-only owners for every SDL, SDL_ttf and SDL_mixer handle the
// drawing and sound modules hold. Each owner frees its handle in one place.
// Depends on: SDL2, SDL2_ttf, SDL2_mixer headers only.
#pragma once

#include <SDL.h>        // Required for: SDL_Window, SDL_Renderer, SDL_Texture, SDL_Surface
#include <SDL_mixer.h>  // Required for: Mix_Chunk, Mix_FreeChunk
#include <SDL_ttf.h>    // Required for: TTF_Font, TTF_CloseFont

#include <memory>

namespace qe {

struct SdlDeleter {
  void operator()(SDL_Window* p) const { SDL_DestroyWindow(p); }
  void operator()(SDL_Renderer* p) const { SDL_DestroyRenderer(p); }
  void operator()(SDL_Texture* p) const { SDL_DestroyTexture(p); }
  void operator()(SDL_Surface* p) const { SDL_FreeSurface(p); }
  void operator()(TTF_Font* p) const { TTF_CloseFont(p); }
  void operator()(Mix_Chunk* p) const { Mix_FreeChunk(p); }
};

using WindowOwner = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererOwner = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using SdlTextureOwner = std::unique_ptr<SDL_Texture, SdlDeleter>;
using SurfaceOwner = std::unique_ptr<SDL_Surface, SdlDeleter>;
using FontOwner = std::unique_ptr<TTF_Font, SdlDeleter>;
using ChunkOwner = std::unique_ptr<Mix_Chunk, SdlDeleter>;

// Keeps one SDL subsystem initialised for the owner's lifetime (SDL counts
// nested SDL_InitSubSystem calls, so several owners may coexist).
class SdlSubsystem {
 public:
  explicit SdlSubsystem(Uint32 flags) : _flags(SDL_InitSubSystem(flags) == 0 ? flags : 0) {}
  ~SdlSubsystem() { if (_flags) SDL_QuitSubSystem(_flags); }
  SdlSubsystem(const SdlSubsystem&) = delete;
  SdlSubsystem& operator=(const SdlSubsystem&) = delete;
  bool ok() const { return _flags != 0; }

 private:
  Uint32 _flags;
};

}  // namespace qe
