/*
 * Keeps a whole set of values as one text in a KeyValueBacking. The constructor decodes that text
 * into the cache inherited from MemoryStore; after that a change sets _dirty, and flush() encodes
 * the full cache again, replaces the text and clears _dirty if the backing accepts it. Fields
 * carry their byte length, so keys and strings may hold any bytes, including ':' and newlines.
 */
#include "engine/store/keyvalue/KeyValueStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>   // Required for: snprintf
#include <cstdlib>  // Required for: strtod, strtof, strtol
#include <vector>

#include "engine/base/Log.h"

namespace qe {
namespace {

constexpr const char* kHeader = "qkv1\n";

// A true bool under the key "snd" becomes b3:snd1:1, the type letter being added by encode().
void appendField(std::string& out, const std::string& field) {
  out += std::to_string(field.size());
  out += ':';
  out += field;
}

// Reads "<bytes>:<field>" at pos; false when the text does not hold one.
bool readField(const std::string& text, std::size_t& pos, std::string& field) {
  // At most nine digits are taken, so the length stays below 1000000000 and the sum cannot
  // overflow; an empty length is refused.
  std::size_t colon = text.find(':', pos);
  if (colon == std::string::npos || colon == pos || colon - pos > 9) return false;
  std::size_t length = 0;
  for (std::size_t i = pos; i < colon; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    length = length * 10 + static_cast<std::size_t>(text[i] - '0');
  }
  // The colon lies inside the text, so this subtraction cannot wrap; a field cut short is refused
  // here.
  if (length > text.size() - colon - 1) return false;
  field = text.substr(colon + 1, length);
  pos = colon + 1 + length;
  return true;
}

std::string numberText(const char* format, double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// The whole of text as a number; false on anything else.
template <typename T, typename Parse>
bool parseWhole(const std::string& text, Parse parse, T& out) {
  if (text.empty()) return false;
  // The strto functions report a range error through errno, so it is cleared first; the end check
  // refuses trailing text and embedded null bytes.
  errno = 0;
  char* end = nullptr;
  out = parse(text.c_str(), &end);
  return end == text.c_str() + text.size() && errno != ERANGE;
}

}  // namespace

std::string KeyValueStore::encode(const std::unordered_map<std::string, Value>& values) {
  // Pointers into the map avoid copying; sorting makes equal sets give the same text whatever the
  // hash order.
  std::vector<const std::pair<const std::string, Value>*> sorted;
  sorted.reserve(values.size());
  for (const auto& entry : values) sorted.push_back(&entry);
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
  std::string out = kHeader;
  for (const auto* entry : sorted) {
    const Value& v = entry->second;
    char type = 's';
    std::string text;
    switch (v.getType()) {
      case Value::Type::INTEGER:
        type = 'i';
        text = std::to_string(v.asInt());
        break;
      case Value::Type::BOOLEAN:
        type = 'b';
        text.push_back(v.asBool() ? '1' : '0');
        break;
      case Value::Type::FLOAT:
        type = 'f';
        text = numberText("%.9g", v.asFloat());
        break;
      case Value::Type::DOUBLE:
        type = 'd';
        text = numberText("%.17g", v.asDouble());
        break;
      default: text = v.asString(); break;
    }
    out += type;
    appendField(out, entry->first);
    appendField(out, text);
  }
  return out;
}

bool KeyValueStore::decode(const std::string& text, std::unordered_map<std::string, Value>& out) {
  const std::string header = kHeader;
  if (text.compare(0, header.size(), header) != 0) return false;
  // Filled apart and moved out at the end, so a failure halfway cannot leave out half filled. A
  // repeated key keeps its last record.
  std::unordered_map<std::string, Value> values;
  std::size_t pos = header.size();
  while (pos < text.size()) {
    const char type = text[pos++];
    std::string key, field;
    if (!readField(text, pos, key) || !readField(text, pos, field)) return false;
    switch (type) {
      case 'i': {
        long n = 0;
        // Where long has 64 bits strtol accepts 3000000000, so the int range is checked as well.
        if (!parseWhole(
                field, [](const char* s, char** e) { return std::strtol(s, e, 10); }, n) ||
            n < -2147483648L || n > 2147483647L)
          return false;
        values[key] = Value(static_cast<int>(n));
        break;
      }
      case 'b':
        if (field != "0" && field != "1") return false;
        values[key] = Value(field == "1");
        break;
      case 'f': {
        float f = 0;
        if (!parseWhole(
                field, [](const char* s, char** e) { return std::strtof(s, e); }, f))
          return false;
        values[key] = Value(f);
        break;
      }
      case 'd': {
        double d = 0;
        if (!parseWhole(
                field, [](const char* s, char** e) { return std::strtod(s, e); }, d))
          return false;
        values[key] = Value(d);
        break;
      }
      case 's': values[key] = Value(field); break;
      default: return false;
    }
  }
  out = std::move(values);
  return true;
}

KeyValueStore::KeyValueStore(std::unique_ptr<KeyValueBacking> backing)
    : _backing(std::move(backing)) {
  std::string text;
  if (!_backing || !_backing->read(text)) return;
  std::unordered_map<std::string, Value> values;
  if (!decode(text, values)) {
    QE_LOGW("STORE: the saved values cannot be read (%zu bytes); kept aside, starting afresh",
            text.size());
    _backing->keepAside(text);
    return;
  }
  // _load does not mark changes, so opening leaves _dirty false and flush() has nothing to write.
  for (auto& [key, value] : values) _load(key, std::move(value));
}

// Runs while _backing and the inherited cache still exist; the call resolves to this class's
// flush().
KeyValueStore::~KeyValueStore() { flush(); }

void KeyValueStore::flush() {
  if (!_dirty || !_backing) return;
  std::string error;
  if (_backing->write(encode(_cachedValues()), error)) {
    _dirty = false;
    return;
  }
  // _dirty stays set after a refusal, so the next flush() writes the full set again.
  if (_warned) return;
  _warned = true;
  QE_LOGW("STORE: could not save (%s); playing on, will retry at the next flush", error.c_str());
}

}  // namespace qe
