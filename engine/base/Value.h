// Value: the engine's variant — none, integer, float, double, bool, string,
// vector of values or map from string to value. Used for bridge parameters
// and answers, and anywhere a loosely typed value travels.
//
// Reads are lenient and never fail: numeric kinds and bool convert among each
// other, a string reads as the number it starts with (else 0), and a vector,
// map or none reads as 0, false or "". asValueVector()/asValueMap() of another
// kind give an empty container. A missing map key reads as Value::Null.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qe {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value {
 public:
  enum class Type { NONE, INTEGER, FLOAT, DOUBLE, BOOLEAN, STRING, VECTOR, MAP };

  static const Value Null;

  Value();
  explicit Value(int v);
  explicit Value(float v);
  explicit Value(double v);
  explicit Value(bool v);
  explicit Value(const char* v);
  explicit Value(std::string v);
  explicit Value(ValueVector v);
  explicit Value(ValueMap v);
  Value(const Value& o);
  Value(Value&& o) noexcept;
  Value& operator=(const Value& o);
  Value& operator=(Value&& o) noexcept;
  ~Value();

  Type getType() const { return _type; }
  bool isNull() const { return _type == Type::NONE; }
  bool isNumber() const {
    return _type == Type::INTEGER || _type == Type::FLOAT || _type == Type::DOUBLE;
  }

  int asInt() const;
  float asFloat() const;
  double asDouble() const;
  bool asBool() const;
  std::string asString() const;
  // References into this value when it holds that kind, else a shared empty container.
  const ValueVector& asValueVector() const;
  const ValueMap& asValueMap() const;
  // Mutable access; converts this value to an empty container of that kind first if needed.
  ValueVector& asValueVector();
  ValueMap& asValueMap();

  // Map lookup; Value::Null when this is not a map or the key is absent.
  const Value& operator[](const std::string& key) const;

  bool operator==(const Value& o) const;
  bool operator!=(const Value& o) const { return !(*this == o); }

  // A short human-readable description, for logs and test failures.
  std::string getDescription() const;

 private:
  void reset();
  void copyFrom(const Value& o);

  Type _type = Type::NONE;
  union {
    int i;
    float f;
    double d;
    bool b;
    std::string* s;
    ValueVector* v;
    ValueMap* m;
  } _u{};
};

}  // namespace qe
