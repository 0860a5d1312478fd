// JsonValue: qe::Value to JSON text and back, with RapidJSON. Used for the
// bridge's envelopes and by the desktop SDK stand-in. Stateless; any thread.
//
// Writing is compact, with every non-ASCII character escaped as \uXXXX.
// Kinds map as: map -> object, vector -> array, string -> string, integer ->
// integer, float/double -> real, bool -> true/false. A none value inside a map
// is left out; inside a vector, or at the top, it is written as null. Invalid
// UTF-8 in a string is written as U+FFFD; a non-finite number as null.
//
// Reading accepts any JSON value: objects -> map, arrays -> vector, integers
// -> integer (clamped to the 32-bit signed range), reals -> double, null ->
// none. A duplicate key keeps its last value. Text that is not valid JSON,
// not valid UTF-8, or nested deeper than kMaxJsonDepth is rejected whole.
#pragma once

#include <string>

#include "engine/base/Value.h"  // Required for: Value

namespace qe {

// Objects and arrays nested deeper than this are refused (the value type is
// recursive; this bounds the stack its copies and destruction use).
inline constexpr int kMaxJsonDepth = 64;

std::string jsonFromValue(const Value& value);

// True and out set when text is one valid JSON value; false (out untouched)
// otherwise, with a short reason in error when it is given.
bool valueFromJson(const std::string& text, Value& out, std::string* error = nullptr);

}  // namespace qe
