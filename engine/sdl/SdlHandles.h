// SdlHandles: move-only owners for every SDL, SDL_ttf and SDL_mixer handle the
// drawing and sound modules hold; each owner frees its handle in one place.
// The handle types are only forward-declared here, so engine headers that hold
// owners do not pull SDL into the game's code.
// Depends on: nothing (SdlHandles.cpp includes SDL2; the Mix_Chunk deleter is
// defined by the mixer back end, engine/audio/mixer, which loads SDL2_mixer,
// and the _TTF_Font one by engine/render/TrueTypeFont, which loads SDL2_ttf).
#pragma once

#include <memory>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct _TTF_Font;  // NOLINT(bugprone-reserved-identifier): SDL_ttf's own name
struct Mix_Chunk;

namespace qe {

struct SdlDeleter {
  void operator()(SDL_Window* p) const;
  void operator()(SDL_Renderer* p) const;
  void operator()(SDL_Texture* p) const;
  void operator()(SDL_Surface* p) const;
  void operator()(_TTF_Font* p) const;
  void operator()(Mix_Chunk* p) const;
};

using WindowOwner = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererOwner = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using SdlTextureOwner = std::unique_ptr<SDL_Texture, SdlDeleter>;
using SurfaceOwner = std::unique_ptr<SDL_Surface, SdlDeleter>;
using FontOwner = std::unique_ptr<_TTF_Font, SdlDeleter>;
using ChunkOwner = std::unique_ptr<Mix_Chunk, SdlDeleter>;

// Keeps SDL subsystems (SDL_INIT_* flags) initialised for the owner's
// lifetime. SDL counts nested initialisations, so several owners may coexist.
class SdlSubsystem {
 public:
  explicit SdlSubsystem(unsigned flags);
  ~SdlSubsystem();
  SdlSubsystem(const SdlSubsystem&) = delete;
  SdlSubsystem& operator=(const SdlSubsystem&) = delete;
  bool ok() const { return _flags != 0; }

 private:
  unsigned _flags;
};

}  // namespace qe
