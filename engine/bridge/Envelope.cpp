/*
 * Converts between a bridge message and its JSON text; both directions go through a map with the
 * same two keys, and JsonValue does the parsing and writing.
 */
#include "engine/bridge/Envelope.h"

#include "engine/bridge/JsonValue.h"

namespace qe {

namespace {
const char* const kNameKey = "calling_method_name";
const char* const kParamsKey = "calling_method_params";
}  // namespace

std::string encodeEnvelope(const std::string& name, const Value& params) {
  ValueMap envelope;
  envelope[kNameKey] = Value(name);
  if (!params.isNull()) envelope[kParamsKey] = params;
  return jsonFromValue(Value(std::move(envelope)));
}

bool decodeEnvelope(const std::string& text, Envelope& out, std::string* error) {
  Value parsed;
  if (!valueFromJson(text, parsed, error)) return false;
  if (parsed.getType() != Value::Type::MAP) {
    if (error) *error = "not an object";
    return false;
  }
  ValueMap& map = parsed.asValueMap();
  auto name = map.find(kNameKey);
  if (name == map.end() || name->second.getType() != Value::Type::STRING) {
    if (error) *error = "no string \"calling_method_name\"";
    return false;
  }
  // All checks are done by now, so a failed decode leaves out untouched. The parsed tree is local,
  // so its parameters can be moved instead of copied.
  out.name = name->second.asString();
  auto params = map.find(kParamsKey);
  out.params = params == map.end() ? Value() : std::move(params->second);
  return true;
}

}  // namespace qe
