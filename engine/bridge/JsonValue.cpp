/*
 * Turns Value trees into JSON text and back with RapidJSON. Writing walks the tree recursively and
 * repairs each string before it reaches an ASCII-only writer, which escapes all other characters.
 * Reading feeds parser events to Builder, which assembles containers on its own stack; the
 * caller's value is replaced only once the whole text is accepted. A round trip can change kinds:
 * a float comes back as a double, and map entries holding none disappear.
 */
#include "engine/bridge/JsonValue.h"

#include <cmath>  // Required for: std::isfinite
#include <limits>
#include <utility>
#include <vector>

#include <rapidjson/error/en.h>  // Required for: GetParseError_En
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace qe {

namespace {

// Replaces every malformed UTF-8 sequence with U+FFFD so the ASCII writer
// never meets bytes it cannot transcode.
std::string validUtf8(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    unsigned c = p[i];
    std::size_t len = 0;
    unsigned cp = 0;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    }
    // A length of 0 means the byte cannot start a sequence. The bounds check must come before the
    // loop, which reads the continuation bytes.
    bool ok = len != 0 && i + len <= n;
    for (std::size_t k = 1; ok && k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80)
        ok = false;
      else
        cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    if (ok) {
      // The smallest code point that needs each length, indexed by len. The bytes C0 80 decode to
      // 0, below the 0x80 required for two bytes, and are rejected.
      static const unsigned kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
      if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ok = false;
    }
    if (ok) {
      out.append(s, i, len);
      i += len;
    } else {
      out.append("\xEF\xBF\xBD");
      // Skips one byte only, so a good character after a broken one survives: E2 41 becomes U+FFFD
      // followed by "A".
      ++i;
    }
  }
  return out;
}

using AsciiWriter =
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::ASCII<>>;

void writeString(AsciiWriter& w, const std::string& s) {
  std::string clean = validUtf8(s);
  w.String(clean.data(), static_cast<rapidjson::SizeType>(clean.size()));
}

void writeValue(AsciiWriter& w, const Value& v) {
  switch (v.getType()) {
    case Value::Type::NONE: w.Null(); break;
    case Value::Type::INTEGER: w.Int(v.asInt()); break;
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE: {
      double d = v.asDouble();
      // JSON has no NaN or infinity, so these are written as null.
      if (std::isfinite(d))
        w.Double(d);
      else
        w.Null();
      break;
    }
    case Value::Type::BOOLEAN: w.Bool(v.asBool()); break;
    case Value::Type::STRING: writeString(w, v.asString()); break;
    case Value::Type::VECTOR:
      w.StartArray();
      for (const Value& e : v.asValueVector()) writeValue(w, e);
      w.EndArray();
      break;
    case Value::Type::MAP:
      w.StartObject();
      for (const auto& [key, e] : v.asValueMap()) {
        // Skipped before the key is written, so no key is left without a value. Arrays do write
        // null, because dropping an element would shift the ones after it.
        if (e.isNull()) continue;
        writeString(w, key);
        writeValue(w, e);
      }
      w.EndObject();
      break;
  }
}

// SAX handler that builds a Value with an explicit stack, so neither parsing
// nor building recurses; refuses nesting past kMaxJsonDepth.
class Builder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Builder> {
 public:
  bool Null() { return put(Value()); }
  bool Bool(bool b) { return put(Value(b)); }
  bool Int(int i) { return put(Value(i)); }
  // Whole numbers beyond the range of int saturate: 3000000000 is stored as 2147483647. The detour
  // through double is exact for every value that fits an int.
  bool Uint(unsigned u) { return put(Value(clamp(static_cast<double>(u)))); }
  bool Int64(int64_t i) { return put(Value(clamp(static_cast<double>(i)))); }
  bool Uint64(uint64_t u) { return put(Value(clamp(static_cast<double>(u)))); }
  bool Double(double d) { return put(Value(d)); }
  bool String(const char* s, rapidjson::SizeType len, bool) {
    return put(Value(std::string(s, len)));
  }
  bool StartObject() { return open(Value(ValueMap())); }
  bool Key(const char* s, rapidjson::SizeType len, bool) {
    // The key waits in its object's frame until the value arrives; a nested object has its own
    // frame and cannot overwrite it.
    _stack.back().key.assign(s, len);
    return true;
  }
  bool EndObject(rapidjson::SizeType) { return close(); }
  bool StartArray() { return open(Value(ValueVector())); }
  bool EndArray(rapidjson::SizeType) { return close(); }

  bool tooDeep() const { return _tooDeep; }
  Value take() { return std::move(_root); }

 private:
  struct Frame {
    Value container;
    std::string key;
  };

  static int clamp(double d) {
    if (d >= 2147483647.0) return std::numeric_limits<int>::max();
    if (d <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(d);
  }

  // With no container open the value is the root; otherwise it joins the innermost one. A repeated
  // key in an object keeps the last value.
  bool put(Value v) {
    if (_stack.empty()) {
      _root = std::move(v);
      return true;
    }
    Frame& top = _stack.back();
    if (top.container.getType() == Value::Type::MAP)
      top.container.asValueMap()[top.key] = std::move(v);
    else
      top.container.asValueVector().push_back(std::move(v));
    return true;
  }
  bool open(Value container) {
    if (static_cast<int>(_stack.size()) >= kMaxJsonDepth) {
      // Returning false makes the parser stop; the flag lets valueFromJson tell this case from a
      // syntax error.
      _tooDeep = true;
      return false;
    }
    _stack.push_back(Frame{std::move(container), std::string()});
    return true;
  }
  bool close() {
    // The container is moved out before its frame is destroyed, and after the pop put() sees the
    // parent. For [[1]] the inner array is appended to the outer one, which then becomes the root.
    Value done = std::move(_stack.back().container);
    _stack.pop_back();
    return put(std::move(done));
  }

  std::vector<Frame> _stack;
  Value _root;
  bool _tooDeep = false;
};

}  // namespace

std::string jsonFromValue(const Value& value) {
  rapidjson::StringBuffer buffer;
  AsciiWriter writer(buffer);
  writeValue(writer, value);
  return std::string(buffer.GetString(), buffer.GetSize());
}

bool valueFromJson(const std::string& text, Value& out, std::string* error) {
  rapidjson::Reader reader;
  // A stream bounded by the length: the NUL-terminated string stream lets
  // RapidJSON's UTF-8 validation read past the end of a truncated sequence.
  rapidjson::MemoryStream stream(text.data(), text.size());
  Builder builder;
  // The iterative flag keeps deep input off the call stack, and stopping when done leaves the
  // check of trailing text to the loop below.
  constexpr unsigned kFlags = rapidjson::kParseIterativeFlag |
                              rapidjson::kParseValidateEncodingFlag |
                              rapidjson::kParseStopWhenDoneFlag;
  rapidjson::ParseResult result = reader.Parse<kFlags>(stream, builder);
  if (!result) {
    if (error)
      *error = builder.tooDeep() ? "nested too deeply" : rapidjson::GetParseError_En(result.Code());
    return false;
  }
  // Only whitespace may follow the value.
  std::size_t pos = stream.Tell();
  while (pos < text.size() &&
         (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r'))
    ++pos;
  // For "{} x" the position ends at 3 while the size is 4, so the text is refused.
  if (pos != text.size()) {
    if (error) *error = "The document root must not be followed by other values.";
    return false;
  }
  out = builder.take();
  return true;
}

}  // namespace qe
