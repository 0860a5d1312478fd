/*
 * Implements a tagged union: _type says which member of _u is live, and the string, vector and map
 * kinds own a heap object through it. Constructors set tag and payload together, copying
 * duplicates the whole tree, and moving hands over the pointer and leaves the source as none.
 * Readers switch on the tag, and most numeric conversions go through asDouble. Any new kind that
 * owns memory has to be handled in reset, copyFrom and operator== alike.
 */
#include "engine/base/Value.h"

#include <charconv>  // Required for: std::to_chars (shortest round-trip text of floats)
#include <climits>
#include <cstdio>   // Required for: snprintf (the fallback of numberText)
#include <cstdlib>  // Required for: strtod, strtoll
#include <type_traits>

namespace qe {

// Failed lookups return a reference to this object, which is itself not a map, so chained lookups
// such as v["a"]["b"] work when "a" is missing.
const Value Value::Null;

Value::Value() = default;
Value::Value(int v) : _type(Type::INTEGER) { _u.i = v; }
Value::Value(float v) : _type(Type::FLOAT) { _u.f = v; }
Value::Value(double v) : _type(Type::DOUBLE) { _u.d = v; }
Value::Value(bool v) : _type(Type::BOOLEAN) { _u.b = v; }
// A null pointer becomes an empty string. Without this overload a string literal would convert to
// bool rather than to std::string.
Value::Value(const char* v) : _type(Type::STRING) { _u.s = new std::string(v ? v : ""); }
Value::Value(std::string v) : _type(Type::STRING) { _u.s = new std::string(std::move(v)); }
Value::Value(ValueVector v) : _type(Type::VECTOR) { _u.v = new ValueVector(std::move(v)); }
Value::Value(ValueMap v) : _type(Type::MAP) { _u.m = new ValueMap(std::move(v)); }
Value::Value(const Value& o) { copyFrom(o); }
// The payload is copied bit for bit, so both values briefly hold the same pointer; marking the
// source as none keeps its destructor from deleting it.
Value::Value(Value&& o) noexcept : _type(o._type), _u(o._u) { o._type = Type::NONE; }
Value& Value::operator=(const Value& o) {
  if (this != &o) {
    // The copy is complete before the old content is freed, so a failed allocation leaves this
    // value unchanged and o may be an element nested inside it.
    Value copy(o);
    *this = std::move(copy);
  }
  return *this;
}
Value& Value::operator=(Value&& o) noexcept {
  if (this != &o) {
    reset();
    _type = o._type;
    _u = o._u;
    o._type = Type::NONE;
  }
  return *this;
}
Value::~Value() { reset(); }

void Value::reset() {
  switch (_type) {
    case Type::STRING: delete _u.s; break;
    case Type::VECTOR: delete _u.v; break;
    case Type::MAP: delete _u.m; break;
    default: break;
  }
  _type = Type::NONE;
}

// Overwrites the payload without freeing it, so it may only run on a value that owns nothing, as
// in the copy constructor.
void Value::copyFrom(const Value& o) {
  _type = o._type;
  switch (o._type) {
    case Type::STRING: _u.s = new std::string(*o._u.s); break;
    case Type::VECTOR: _u.v = new ValueVector(*o._u.v); break;
    case Type::MAP: _u.m = new ValueMap(*o._u.m); break;
    default: _u = o._u; break;
  }
}

double Value::asDouble() const {
  switch (_type) {
    case Type::INTEGER: return _u.i;
    case Type::FLOAT: return _u.f;
    case Type::DOUBLE: return _u.d;
    case Type::BOOLEAN: return _u.b ? 1.0 : 0.0;
    // Reads the leading number and ignores the rest: "12px" gives 12, "abc" gives 0.
    case Type::STRING: return std::strtod(_u.s->c_str(), nullptr);
    default: return 0.0;
  }
}

// Strings are read as whole decimal numbers, so "1e3" gives 1 here but 1000 from asDouble. Other
// kinds are cut towards zero, -2.7 to -2; the NaN and range checks come first because casting such
// a double to int is undefined.
int Value::asInt() const {
  if (_type == Type::INTEGER) return _u.i;
  if (_type == Type::STRING) {
    // Out-of-range text saturates like out-of-range numbers do.
    long long v = std::strtoll(_u.s->c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
  }
  double d = asDouble();
  if (d != d) return 0;  // NaN
  if (d >= 2147483647.0) return 2147483647;
  if (d <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(d);
}

float Value::asFloat() const {
  return _type == Type::FLOAT ? _u.f : static_cast<float>(asDouble());
}

bool Value::asBool() const {
  switch (_type) {
    case Type::BOOLEAN: return _u.b;
    // Only the exact text "true" counts as a word; anything else is judged as a number, so "0.5"
    // is true while "yes" and "0" are false.
    case Type::STRING: return *_u.s == "true" || asDouble() != 0.0;
    default: return asDouble() != 0.0;
  }
}

namespace {
// The shortest text that reads back as the same number ("0.1", "1767225600"),
// never a six-digit rounding or an exponent where digits fit.
template <class F>
std::string numberText(F v) {
  char buf[64];
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminating NUL, so the end has to come from res.ptr.
  return std::string(buf, res.ptr);
#else
  // No floating-point to_chars in this standard library (libc++ before 17):
  // the fewest significant digits that read back as the same number.
  const int most = std::is_same_v<F, float> ? 9 : 17;
  for (int digits = 1; digits < most; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
    // Reads back in the type's own precision, so 0.1f already succeeds with one digit. NaN never
    // equals itself and falls through to the last snprintf.
    const F back = std::is_same_v<F, float> ? static_cast<F>(std::strtof(buf, nullptr))
                                            : static_cast<F>(std::strtod(buf, nullptr));
    if (back == v) return buf;
  }
  std::snprintf(buf, sizeof buf, "%.*g", most, static_cast<double>(v));
  return buf;
#endif
}
}  // namespace

std::string Value::asString() const {
  switch (_type) {
    case Type::STRING: return *_u.s;
    case Type::INTEGER: return std::to_string(_u.i);
    case Type::FLOAT: return numberText(_u.f);
    case Type::DOUBLE: return numberText(_u.d);
    case Type::BOOLEAN: return _u.b ? "true" : "false";
    default: return std::string();
  }
}

const ValueVector& Value::asValueVector() const {
  static const ValueVector empty;
  return _type == Type::VECTOR ? *_u.v : empty;
}

const ValueMap& Value::asValueMap() const {
  static const ValueMap empty;
  return _type == Type::MAP ? *_u.m : empty;
}

ValueVector& Value::asValueVector() {
  // The previous content is discarded, so calling this on a string or number loses it.
  if (_type != Type::VECTOR) *this = Value(ValueVector());
  return *_u.v;
}

ValueMap& Value::asValueMap() {
  if (_type != Type::MAP) *this = Value(ValueMap());
  return *_u.m;
}

// Never inserts a missing key, unlike operator[] of std::map.
const Value& Value::operator[](const std::string& key) const {
  if (_type != Type::MAP) return Null;
  auto it = _u.m->find(key);
  return it == _u.m->end() ? Null : it->second;
}

bool Value::operator==(const Value& o) const {
  // Kinds are not converted for comparison: an integer 1 and a double 1.0 are different values.
  if (_type != o._type) return false;
  switch (_type) {
    case Type::NONE: return true;
    case Type::INTEGER: return _u.i == o._u.i;
    case Type::FLOAT: return _u.f == o._u.f;
    case Type::DOUBLE: return _u.d == o._u.d;
    case Type::BOOLEAN: return _u.b == o._u.b;
    case Type::STRING: return *_u.s == *o._u.s;
    case Type::VECTOR: return *_u.v == *o._u.v;
    case Type::MAP: return *_u.m == *o._u.m;
  }
  return false;
}

std::string Value::getDescription() const {
  switch (_type) {
    case Type::NONE: return "null";
    case Type::STRING: return "\"" + *_u.s + "\"";
    case Type::VECTOR: {
      std::string out = "[";
      for (std::size_t i = 0; i < _u.v->size(); ++i)
        out += (i ? ", " : "") + (*_u.v)[i].getDescription();
      return out + "]";
    }
    case Type::MAP: {
      std::string out = "{";
      bool first = true;
      for (const auto& [k, v] : *_u.m) {
        out += (first ? "" : ", ") + ("\"" + k + "\": ") + v.getDescription();
        first = false;
      }
      return out + "}";
    }
    default: return asString();
  }
}

}  // namespace qe
