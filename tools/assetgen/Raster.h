// Raster: a small RGBA8 image with the drawing operations the pixel art needs
// (rectangles, ellipses, polygons, lines, outlines, blits, flips, nearest scaling).
// No dependency beyond the standard library. Coordinates are pixels, origin top-left,
// y downwards; drawing outside the image is clipped silently.
#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Rgba&) const = default;
};

constexpr Rgba rgb(int r, int g, int b, int a = 255) {
  return Rgba{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
              static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(a)};
}
inline constexpr Rgba kClear{0, 0, 0, 0};

// Colour helpers: t in [0, 1]; shade > 1 lightens, < 1 darkens.
Rgba mix(Rgba a, Rgba b, float t);
Rgba shade(Rgba c, float f);
Rgba withAlpha(Rgba c, int a);

class Image {
 public:
  Image() = default;
  Image(int w, int h, Rgba fill = kClear);

  int width() const { return _w; }
  int height() const { return _h; }
  bool empty() const { return _w == 0 || _h == 0; }
  const std::vector<Rgba>& pixels() const { return _px; }

  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < _w && y < _h; }
  Rgba get(int x, int y) const { return inside(x, y) ? _px[y * _w + x] : kClear; }
  void set(int x, int y, Rgba c);    // replaces the pixel
  void blend(int x, int y, Rgba c);  // source-over

  void fill(Rgba c);
  void fillRect(int x, int y, int w, int h, Rgba c);
  void rect(int x, int y, int w, int h, Rgba c);  // 1-pixel outline
  void hline(int x0, int x1, int y, Rgba c);
  void vline(int x, int y0, int y1, Rgba c);
  void line(int x0, int y0, int x1, int y1, Rgba c);
  // Ellipse inside the box (x, y, w, h), filled or outlined.
  void fillEllipse(int x, int y, int w, int h, Rgba c);
  void ellipse(int x, int y, int w, int h, Rgba c);
  void fillCircle(int cx, int cy, int r, Rgba c);
  // Even-odd scanline fill of a polygon given as x0,y0,x1,y1,...
  void fillPolygon(const std::vector<int>& xy, Rgba c);
  void fillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, Rgba c);
  // Rounded rectangle with corner radius r (pixel-art corners).
  void fillRoundRect(int x, int y, int w, int h, int r, Rgba c);
  // Vertical gradient over the rectangle, top colour to bottom colour.
  void gradientV(int x, int y, int w, int h, Rgba top, Rgba bottom);

  // Draws a 1-pixel outline of colour c around every opaque pixel (on transparent neighbours).
  void outline(Rgba c, bool diagonal = false);
  // Replaces every pixel of colour `from` (exact) by `to`.
  void recolor(Rgba from, Rgba to);
  // Multiplies the colour of every opaque pixel by the given tint (alpha kept).
  void tint(Rgba t);
  // Lightens the top rows and darkens the bottom rows of the opaque area: cheap volume.
  void bevel(float light = 1.25f, float dark = 0.75f);

  void blit(const Image& src, int dx, int dy);  // source-over
  void copy(const Image& src, int dx, int dy);  // replace
  Image sub(int x, int y, int w, int h) const;
  Image flippedX() const;
  Image flippedY() const;
  Image scaled(int factor) const;  // nearest neighbour

 private:
  int _w = 0, _h = 0;
  std::vector<Rgba> _px;
};

}  // namespace assetgen
