// Texture: decoded image pixels (RGBA32, kept in memory) plus the filter the
// back ends sample them with. Back ends make their own device copy on first
// use, so a texture loads the same with the null renderer. Ref-counted; the
// TextureCache holds one reference to every texture loaded from a file.
// Depends on: engine/base/Ref.h, engine/sdl/SdlHandles.h (SDL2 surfaces, not its headers).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/sdl/SdlHandles.h"

namespace qe {

enum class TextureFilter { Linear, Nearest };

class Texture : public Ref {
 public:
  // Takes the surface (any format; converted to RGBA32). Returns an autoreleased
  // texture, or nullptr when the surface is null or cannot be converted.
  static Texture* createWithSurface(SurfaceOwner surface, const std::string& name = "");

  int getPixelsWide() const { return _width; }
  int getPixelsHigh() const { return _height; }
  const std::string& getName() const { return _name; }

  // Nearest-neighbour sampling (pixel art) / linear sampling (the default).
  void setAliasTexParameters() { setFilter(TextureFilter::Nearest); }
  void setAntiAliasTexParameters() { setFilter(TextureFilter::Linear); }
  void setFilter(TextureFilter filter) { _filter = filter; }
  TextureFilter getFilter() const { return _filter; }

  // Replaces the pixels; back ends re-upload.
  void updateSurface(SurfaceOwner surface);

  // True when every texel of the rectangle [x0, x1) x [y0, y1) (clamped to
  // the texture) is fully opaque. The last few answers are kept until the
  // pixels change (a frame asks the same few rectangles of a sheet every time).
  bool isOpaqueIn(int x0, int y0, int x1, int y1) const;

  // What each texel row can show, worked out once per version of the pixels
  // (on first use): the columns [first, end) between its first and last
  // texel that is not fully transparent (first == end: nothing shows), and
  // whether every texel of the row is fully opaque. The prefix counts answer
  // "are all rows of [y0, y1) opaque / empty" at once; oneColour says the
  // whole texture is a single colour.
  struct TexelRows {
    struct Row {
      int first = 0, end = 0;
      bool opaque = false;
    };
    std::vector<Row> rows;
    std::vector<int> opaqueBefore, emptyBefore;  // counts over rows [0, y), size h + 1
    // Every texel the same (a plain fill): its four bytes, in memory order.
    bool oneColour = false;
    std::uint32_t colour = 0;
    bool allOpaque(int y0, int y1) const { return opaqueBefore[y1] - opaqueBefore[y0] == y1 - y0; }
    bool allEmpty(int y0, int y1) const { return emptyBefore[y1] - emptyBefore[y0] == y1 - y0; }
  };
  const TexelRows& texelRows() const;

  // RGBA32 pixels; never null for a live texture.
  SDL_Surface* surface() const { return _surface.get(); }
  // Identity and content version used by back ends to key their device copies.
  std::uint64_t id() const { return _id; }
  std::uint32_t version() const { return _version; }

 protected:
  Texture() = default;
  ~Texture() override;

 private:
  SurfaceOwner _surface;
  std::string _name;
  int _width = 0, _height = 0;
  TextureFilter _filter = TextureFilter::Linear;
  std::uint64_t _id = 0;
  std::uint32_t _version = 0;
  struct OpaqueAnswer {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::uint32_t version = 0;
    bool opaque = false;
    bool known = false;
  };
  static constexpr int kOpaqueAnswers = 8;
  mutable OpaqueAnswer _opaque[kOpaqueAnswers];
  mutable int _nextOpaque = 0;  // the slot the next new answer takes
  mutable TexelRows _rows;
  mutable std::uint32_t _rowsVersion = 0;  // 0: not worked out yet
};

// Converts any surface to RGBA32 (byte order R, G, B, A in memory); nullptr on failure.
SurfaceOwner convertToRgba32(SurfaceOwner surface);

}  // namespace qe
