/*
 * Loads the text into a pugixml document, finds the first element inside <plist> and converts it
 * to a Value by recursion. readNode handles one element and calls itself for the children of dicts
 * and arrays; the first error stops the whole conversion and is passed up as it stands. A node is
 * written to out after it has been converted in full, so a failure leaves the caller's value as it
 * was.
 */
#include "engine/formats/Plist.h"

#include <pugixml.hpp>  // Required for: pugi::xml_document

#include <cstdlib>  // Required for: strtol, strtod
#include <cstring>  // Required for: strcmp

namespace qe {
namespace {

// Bounds the recursion, and so the stack it uses. The top object has depth 0, so 65 levels pass
// and the 66th is refused.
constexpr int kMaxDepth = 64;

bool readNode(const pugi::xml_node& node, Value& out, std::string& error, int depth) {
  if (depth > kMaxDepth) {
    error = "nesting too deep";
    return false;
  }
  const char* name = node.name();
  if (!std::strcmp(name, "dict")) {
    ValueMap map;
    std::string key;
    // A key and its value are sibling elements, so the key is held here until the next element
    // supplies its value.
    bool haveKey = false;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      if (!std::strcmp(child.name(), "key")) {
        if (haveKey) {
          error = "key \"" + key + "\" has no value";
          return false;
        }
        key = child.child_value();
        haveKey = true;
        continue;
      }
      if (!haveKey) {
        error = std::string("<") + child.name() + "> in a dict without a key";
        return false;
      }
      Value value;
      if (!readNode(child, value, error, depth + 1)) return false;
      // A repeated key keeps its last value.
      map[key] = std::move(value);
      haveKey = false;
    }
    if (haveKey) {
      error = "key \"" + key + "\" has no value";
      return false;
    }
    out = Value(std::move(map));
    return true;
  }
  if (!std::strcmp(name, "array")) {
    ValueVector vec;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      Value value;
      if (!readNode(child, value, error, depth + 1)) return false;
      vec.push_back(std::move(value));
    }
    out = Value(std::move(vec));
    return true;
  }
  if (!std::strcmp(name, "string") || !std::strcmp(name, "date") || !std::strcmp(name, "data")) {
    // child_value() gives an empty string for an element without text, so an empty <string/> is
    // accepted.
    out = Value(std::string(node.child_value()));
    return true;
  }
  if (!std::strcmp(name, "integer")) {
    out = Value(static_cast<int>(std::strtol(node.child_value(), nullptr, 10)));
    return true;
  }
  if (!std::strcmp(name, "real")) {
    out = Value(std::strtod(node.child_value(), nullptr));
    return true;
  }
  if (!std::strcmp(name, "true") || !std::strcmp(name, "false")) {
    out = Value(name[0] == 't');
    return true;
  }
  error = std::string("unknown element <") + name + ">";
  return false;
}

}  // namespace

bool parsePlist(const std::string& text, Value& out, std::string& error) {
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
  if (!parsed) {
    error = std::string("XML error: ") + parsed.description() + " at offset " +
            std::to_string(parsed.offset);
    return false;
  }
  pugi::xml_node root = doc.child("plist");
  if (!root) {
    error = "no <plist> element";
    return false;
  }
  // The first element is the top-level object; siblings after it are not read.
  pugi::xml_node top = root.first_child();
  while (top && top.type() != pugi::node_element) top = top.next_sibling();
  if (!top) {
    error = "empty <plist>";
    return false;
  }
  return readNode(top, out, error, 0);
}

}  // namespace qe
