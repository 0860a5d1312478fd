// Plist: reads XML property lists (as atlas packers write them) into the
// engine's variant value. dict -> ValueMap, array -> ValueVector, string/key/
// date/data -> string, integer -> int, real -> double, true/false -> bool.
// Depends on: pugixml, engine/base/Value.h.
#pragma once

#include <string>

#include "engine/base/Value.h"

namespace qe {

// Parses the text of a property list. On success returns true and sets out to
// the top-level object; on malformed input returns false and describes why.
bool parsePlist(const std::string& text, Value& out, std::string& error);

}  // namespace qe
