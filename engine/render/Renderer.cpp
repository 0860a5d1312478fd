#include "engine/render/Renderer.h"

#include <algorithm>  // Required for: std::find
#include <vector>

namespace qe {
namespace {
// Live renderers, so a dying texture can free every back end's copy of it.
std::vector<Renderer*>& liveRenderers() {
  // Never destroyed: textures held by static caches may die after it would.
  static auto* renderers = new std::vector<Renderer*>();
  return *renderers;
}
}  // namespace

Renderer::Renderer() { liveRenderers().push_back(this); }

Renderer::~Renderer() {
  auto& all = liveRenderers();
  all.erase(std::find(all.begin(), all.end(), this));
}

void Renderer::forgetTextureEverywhere(std::uint64_t textureId) {
  for (Renderer* r : liveRenderers()) r->forgetTexture(textureId);
}

void Renderer::beginFrame(const Color4B&) {
  _stats.batches = 0;
  _stats.triangles = 0;
}

void Renderer::drawGeometry(const Texture*, const RenderVertex*, int, const int*, int indexCount) {
  ++_stats.batches;
  _stats.triangles += indexCount / 3;
}

void Renderer::present() { ++_stats.frames; }

}  // namespace qe
