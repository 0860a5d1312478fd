// LayoutParameter: how a widget asks its list to place it: margins around
// it and, for linear (list) layouts, its gravity across the list.
// Depends on: base/Ref.
#pragma once

#include "engine/base/Ref.h"  // Required for: Ref

namespace qe::ui {

// Space kept free around a widget, in design units.
struct Margin {
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
  constexpr Margin() = default;
  constexpr Margin(float left_, float top_, float right_, float bottom_)
      : left(left_), top(top_), right(right_), bottom(bottom_) {}
  constexpr bool operator==(const Margin& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

class LayoutParameter : public Ref {
 public:
  static LayoutParameter* create();
  void setMargin(const Margin& margin) { _margin = margin; }
  const Margin& getMargin() const { return _margin; }

 protected:
  LayoutParameter() = default;

 private:
  Margin _margin;
};

class LinearLayoutParameter : public LayoutParameter {
 public:
  // Across a vertical list only LEFT, RIGHT and CENTER_HORIZONTAL matter; NONE uses the list's gravity.
  enum class LinearGravity { NONE, LEFT, TOP, RIGHT, BOTTOM, CENTER_VERTICAL, CENTER_HORIZONTAL };

  static LinearLayoutParameter* create();
  void setGravity(LinearGravity gravity) { _gravity = gravity; }
  LinearGravity getGravity() const { return _gravity; }

 private:
  LinearLayoutParameter() = default;
  LinearGravity _gravity = LinearGravity::NONE;
};

}  // namespace qe::ui
