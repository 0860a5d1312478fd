// Envelope: the one JSON object that carries a bridge message in either
// direction: {"calling_method_name": name, "calling_method_params": value}.
// The params key is absent when a message has none. Stateless; any thread.
// Depends on: JsonValue.
#pragma once

#include <string>

#include "engine/base/Value.h"  // Required for: Value (the parameters)

namespace qe {

struct Envelope {
  std::string name;
  Value params;  // none when absent or null
};

// Compact envelope text; params that are none are left out.
std::string encodeEnvelope(const std::string& name, const Value& params);

// False when the text is not valid JSON, not an object, or has no string
// "calling_method_name"; the reason goes to error when given.
bool decodeEnvelope(const std::string& text, Envelope& out, std::string* error = nullptr);

}  // namespace qe
