// Boxed values: small reference-counted wrappers that carry an integer,
// float, bool, string or dictionary as the object of a posted notification.
#pragma once

#include <string>

#include "engine/base/Ref.h"    // Required for: Ref, autorelease
#include "engine/base/Value.h"  // Required for: ValueMap (the dictionary)

namespace qe {

template <class T>
class Boxed : public Ref {
 public:
  static Boxed* create(T v) {
    auto* b = new Boxed(std::move(v));
    b->autorelease();
    return b;
  }
  const T& getValue() const { return _value; }

 private:
  explicit Boxed(T v) : _value(std::move(v)) {}
  T _value;
};

using Integer = Boxed<int>;
using Float = Boxed<float>;
using Bool = Boxed<bool>;
using String = Boxed<std::string>;
using Dictionary = Boxed<ValueMap>;

}  // namespace qe
