// Types: the engine's small value types — points and vectors (Vec2), sizes,
// rectangles, colours (bytes and floats) and 2D affine transforms. Header only;
// depends on the standard library alone.
//
// Coordinates are design units, origin at the bottom left, y upwards. Angles
// given to the scene graph are degrees, positive clockwise; AffineTransform
// itself uses the mathematical convention (radians, counter-clockwise).
#pragma once

#include <algorithm>  // Required for: std::min, std::max
#include <cmath>      // Required for: std::sqrt, std::cos, std::sin
#include <cstdint>

namespace qe {

// Serves as both point and displacement; a default-constructed one is (0, 0). Arithmetic works on
// each component and checks nothing, so dividing by zero gives infinities or NaN.
struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(const Vec2& o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vec2& operator-=(const Vec2& o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  Vec2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  // Compares exactly, with no tolerance; positions that come out of arithmetic are better compared
  // with fuzzyEquals.
  constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
  constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

  float length() const { return std::sqrt(x * x + y * y); }
  // Skips the square root, which is enough for comparing distances as long as the other side is
  // squared too: (3, 4) gives 25 here and 5 from length().
  constexpr float lengthSquared() const { return x * x + y * y; }
  float distance(const Vec2& o) const { return (*this - o).length(); }
  constexpr float dot(const Vec2& o) const { return x * o.x + y * o.y; }
  // A zero vector has no direction and comes back as (0, 0) instead of dividing by zero. Otherwise
  // each component is divided by the length: (3, 4) has length 5 and becomes (0.6, 0.8).
  Vec2 getNormalized() const {
    float l = length();
    return l > 0.0f ? Vec2(x / l, y / l) : Vec2();
  }
  // The tolerance applies to each axis separately and is inclusive, so the accepted area is a
  // square: with tolerance 1, (0, 0) and (1, 1) match although they are about 1.41 apart.
  bool fuzzyEquals(const Vec2& o, float tolerance) const {
    return std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance;
  }

  // Only declared here, because Vec2 is still incomplete inside its own body. The inline
  // definitions below let every file that includes this header share one object per constant.
  static const Vec2 ZERO;
  static const Vec2 ONE;
  static const Vec2 ANCHOR_MIDDLE;
  static const Vec2 ANCHOR_BOTTOM_LEFT;
  static const Vec2 ANCHOR_TOP_LEFT;
  static const Vec2 ANCHOR_BOTTOM_RIGHT;
  static const Vec2 ANCHOR_TOP_RIGHT;
  static const Vec2 ANCHOR_MIDDLE_LEFT;
  static const Vec2 ANCHOR_MIDDLE_RIGHT;
  static const Vec2 ANCHOR_MIDDLE_TOP;
  static const Vec2 ANCHOR_MIDDLE_BOTTOM;
};
inline constexpr Vec2 operator*(float s, const Vec2& v) { return v * s; }
inline const Vec2 Vec2::ZERO{0.0f, 0.0f};
inline const Vec2 Vec2::ONE{1.0f, 1.0f};
// Anchors are fractions of a size, not design units: x runs from 0 at the left to 1 at the right,
// y from 0 at the bottom to 1 at the top.
inline const Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
inline const Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0.0f, 0.0f};
inline const Vec2 Vec2::ANCHOR_TOP_LEFT{0.0f, 1.0f};
inline const Vec2 Vec2::ANCHOR_BOTTOM_RIGHT{1.0f, 0.0f};
inline const Vec2 Vec2::ANCHOR_TOP_RIGHT{1.0f, 1.0f};
inline const Vec2 Vec2::ANCHOR_MIDDLE_LEFT{0.0f, 0.5f};
inline const Vec2 Vec2::ANCHOR_MIDDLE_RIGHT{1.0f, 0.5f};
inline const Vec2 Vec2::ANCHOR_MIDDLE_TOP{0.5f, 1.0f};
inline const Vec2 Vec2::ANCHOR_MIDDLE_BOTTOM{0.5f, 0.0f};

struct Size {
  float width = 0.0f;
  float height = 0.0f;

  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}
  constexpr Size operator*(float s) const { return {width * s, height * s}; }
  constexpr Size operator/(float s) const { return {width / s, height / s}; }
  constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
  constexpr bool operator!=(const Size& o) const { return !(*this == o); }

  static const Size ZERO;
};
inline const Size Size::ZERO{0.0f, 0.0f};

// The origin is the bottom-left corner as long as the size is not negative, which nothing here
// enforces. With a negative width getMaxX() falls below getMinX(), and containsPoint is false for
// every point.
struct Rect {
  Vec2 origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

  constexpr float getMinX() const { return origin.x; }
  constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
  constexpr float getMaxX() const { return origin.x + size.width; }
  constexpr float getMinY() const { return origin.y; }
  constexpr float getMidY() const { return origin.y + size.height * 0.5f; }
  constexpr float getMaxY() const { return origin.y + size.height; }
  // Edges count as inside.
  constexpr bool containsPoint(const Vec2& p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
  }
  // Two rectangles miss each other only if one lies wholly beyond the other on some axis, so the
  // test negates those four cases. The comparisons are strict, so touching counts, as in
  // containsPoint: (0, 0, 10, 10) and (10, 0, 5, 5) intersect.
  constexpr bool intersectsRect(const Rect& r) const {
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
             r.getMaxY() < getMinY());
  }
  // Takes the outermost edges and derives the size from them. A zero-sized rectangle still counts
  // as a point: Rect::ZERO joined with (10, 10, 5, 5) gives (0, 0, 15, 15), so start an
  // accumulation from the first real rectangle, not from ZERO.
  Rect unionWithRect(const Rect& r) const {
    float x0 = std::min(getMinX(), r.getMinX()), y0 = std::min(getMinY(), r.getMinY());
    float x1 = std::max(getMaxX(), r.getMaxX()), y1 = std::max(getMaxY(), r.getMaxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
  }
  constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
  constexpr bool operator!=(const Rect& o) const { return !(*this == o); }

  static const Rect ZERO;
};
inline const Rect Rect::ZERO{0.0f, 0.0f, 0.0f, 0.0f};

struct Color3B {
  std::uint8_t r = 255, g = 255, b = 255;
  constexpr Color3B() = default;
  constexpr Color3B(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_) : r(r_), g(g_), b(b_) {}
  constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
  constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }

  static const Color3B WHITE;
  static const Color3B BLACK;
  static const Color3B RED;
  static const Color3B GREEN;
  static const Color3B BLUE;
  static const Color3B YELLOW;
  static const Color3B GRAY;
};
inline const Color3B Color3B::WHITE{255, 255, 255};
inline const Color3B Color3B::BLACK{0, 0, 0};
inline const Color3B Color3B::RED{255, 0, 0};
inline const Color3B Color3B::GREEN{0, 255, 0};
inline const Color3B Color3B::BLUE{0, 0, 255};
inline const Color3B Color3B::YELLOW{255, 255, 0};
inline const Color3B Color3B::GRAY{166, 166, 166};

// Opaque white by default, so a colour left unset changes nothing when used as a multiplier.
struct Color4B {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  constexpr Color4B() = default;
  constexpr Color4B(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_)
      : r(r_), g(g_), b(b_), a(a_) {}
  constexpr Color4B(const Color3B& c, std::uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
  constexpr bool operator==(const Color4B& o) const {
    return r == o.r && g == o.g && b == o.b && a == o.a;
  }
  constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }

  static const Color4B WHITE;
  static const Color4B BLACK;
};
inline const Color4B Color4B::WHITE{255, 255, 255, 255};
inline const Color4B Color4B::BLACK{0, 0, 0, 255};

// Colour channels in [0, 1].
struct Color4F {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
  constexpr Color4F() = default;
  constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
  // Maps bytes 0 to 255 onto 0 to 1, for example 51 to 0.2. It is explicit so that a change of
  // scale shows at the call site.
  constexpr explicit Color4F(const Color4B& c)
      : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}
  // Only the colour bytes are scaled; a_ is already a fraction and is stored unchanged, so opaque
  // is 1, not 255.
  constexpr Color4F(const Color3B& c, float a_)
      : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(a_) {}
  constexpr bool operator==(const Color4F& o) const {
    return r == o.r && g == o.g && b == o.b && a == o.a;
  }
  constexpr bool operator!=(const Color4F& o) const { return !(*this == o); }
};

// A 2D affine transform:  x' = a*x + c*y + tx,  y' = b*x + d*y + ty.
struct AffineTransform {
  // The defaults form the identity. (a, b) is where the unit x vector lands and (c, d) where the
  // unit y vector lands, which is also the argument order of the constructor.
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
  float tx = 0.0f, ty = 0.0f;

  constexpr AffineTransform() = default;
  constexpr AffineTransform(float a_, float b_, float c_, float d_, float tx_, float ty_)
      : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}

  static constexpr AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static constexpr AffineTransform scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Counter-clockwise by radians.
  static AffineTransform rotation(float radians) {
    // A quarter turn has cosine 0 and sine 1, giving a = 0, b = 1, c = -1, d = 0, which takes (1,
    // 0) to (0, 1). Scene graph angles must be converted to radians and negated before they come
    // here.
    float cs = std::cos(radians), sn = std::sin(radians);
    return {cs, sn, -sn, cs, 0, 0};
  }

  constexpr Vec2 apply(const Vec2& p) const {
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
  }
  // Applies the linear part only (directions, sizes).
  constexpr Vec2 applyVector(const Vec2& v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  // The axis-aligned bounding box of the transformed rectangle.
  Rect apply(const Rect& r) const {
    // All four corners are needed, because after a rotation or a mirroring any of them can be the
    // extreme one. A quarter turn of (0, 0, 2, 1) puts the corners at (0, 0), (0, 2), (-1, 0) and
    // (-1, 2), so the box is (-1, 0, 1, 2).
    Vec2 p0 = apply(Vec2(r.getMinX(), r.getMinY())), p1 = apply(Vec2(r.getMaxX(), r.getMinY()));
    Vec2 p2 = apply(Vec2(r.getMinX(), r.getMaxY())), p3 = apply(Vec2(r.getMaxX(), r.getMaxY()));
    float x0 = std::min({p0.x, p1.x, p2.x, p3.x}), x1 = std::max({p0.x, p1.x, p2.x, p3.x});
    float y0 = std::min({p0.y, p1.y, p2.y, p3.y}), y1 = std::max({p0.y, p1.y, p2.y, p3.y});
    return Rect(x0, y0, x1 - x0, y1 - y0);
  }

  // The transform that applies `first`, then `then`.
  static constexpr AffineTransform concat(const AffineTransform& first,
                                          const AffineTransform& then) {
    // Order matters, since the translation of the first is itself transformed by the second.
    // Translating by (10, 0) and then scaling by 2 takes (1, 0) to (22, 0); scaling first and
    // translating afterwards takes it to (12, 0).
    return {first.a * then.a + first.b * then.c,
            first.a * then.b + first.b * then.d,
            first.c * then.a + first.d * then.c,
            first.c * then.b + first.d * then.d,
            first.tx * then.a + first.ty * then.c + then.tx,
            first.tx * then.b + first.ty * then.d + then.ty};
  }
  // The signed factor by which areas grow: negative when the transform mirrors, zero when it
  // flattens the plane to a line or a point.
  constexpr float determinant() const { return a * d - b * c; }
  // The inverse; a singular transform (a zero scale) gives the zero map
  // rather than dividing by zero.
  AffineTransform invert() const {
    // Only an exact zero counts as singular. For a scale of (2, 4) with tx = 10, det is 8 and the
    // inverse has a = 0.5, d = 0.25 and tx = -5, which takes (10, 0) back to the origin.
    float det = determinant();
    if (det == 0.0f) return {0, 0, 0, 0, 0, 0};
    float inv = 1.0f / det;
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
  }
  constexpr bool operator==(const AffineTransform& o) const {
    return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
  }

  static const AffineTransform IDENTITY;
};
inline const AffineTransform AffineTransform::IDENTITY{};

}  // namespace qe
