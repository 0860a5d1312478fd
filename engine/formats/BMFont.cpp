/*
 * Turns the text of a bitmap font into BMFontData in one pass over its lines. The first word of a
 * line picks a branch, readPairs splits the rest into a map of texts, and number reads bounded
 * integers from that map. Glyph and kerning lines with bad values are dropped one by one, while a
 * font short of a required kind of line fails at the end, with out holding whatever was read.
 */
#include "engine/formats/BMFont.h"

#include <cerrno>
#include <cstdlib>  // Required for: strtol
#include <sstream>
#include <string_view>

#include "engine/base/Limits.h"

namespace qe {
namespace {

// Splits `key=value key="quoted value"` pairs after the line's tag.
std::map<std::string, std::string> readPairs(std::string_view line) {
  std::map<std::string, std::string> pairs;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t keyStart = i;
    while (i < line.size() && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
    std::string key(line.substr(keyStart, i - keyStart));
    // A word without "=" is skipped: the next round starts at the blank after it, or the loop ends
    // with the line.
    if (i >= line.size() || line[i] != '=') continue;
    ++i;
    std::string value;
    if (i < line.size() && line[i] == '"') {
      std::size_t close = line.find('"', i + 1);
      // An unclosed quote takes the rest of the line; i then becomes size + 1, which ends the
      // loop.
      if (close == std::string_view::npos) close = line.size();
      value = std::string(line.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      std::size_t valueStart = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
      value = std::string(line.substr(valueStart, i - valueStart));
    }
    if (!key.empty()) pairs[key] = value;
  }
  return pairs;
}

// A number of the line: its decimal value when that lies within
// ±limits::kMaxBitmapFontValue, else fallback (and *ok becomes false when a
// value was there but out of range), so that no sum of two fields overflows.
int number(const std::map<std::string, std::string>& pairs, const char* key, int fallback = 0,
           bool* ok = nullptr) {
  // A missing or empty value gives fallback and leaves *ok alone, so a glyph may omit fields. Text
  // without leading digits reads as 0, and "12px" as 12.
  auto it = pairs.find(key);
  if (it == pairs.end() || it->second.empty()) return fallback;
  errno = 0;
  const long value = std::strtol(it->second.c_str(), nullptr, 10);
  if (errno == ERANGE || value < -limits::kMaxBitmapFontValue ||
      value > limits::kMaxBitmapFontValue) {
    if (ok) *ok = false;
    return fallback;
  }
  return static_cast<int>(value);
}

}  // namespace

bool parseBMFont(const std::string& text, BMFontData& out, std::string& error) {
  out = BMFontData();
  bool haveCommon = false;
  std::istringstream in(text);
  std::string raw;
  while (std::getline(in, raw)) {
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string_view line(raw);
    // Tags are compared whole, so "chars" and "kernings" lines match no branch. A line without a
    // blank gives npos here and is all tag.
    std::size_t tagEnd = line.find_first_of(" \t");
    std::string_view tag = line.substr(0, tagEnd);
    std::string_view rest =
        tagEnd == std::string_view::npos ? std::string_view() : line.substr(tagEnd);
    if (tag == "info") {
      auto p = readPairs(rest);
      out.face = p["face"];
      out.size = number(p, "size");
    } else if (tag == "common") {
      auto p = readPairs(rest);
      out.lineHeight = number(p, "lineHeight");
      out.base = number(p, "base");
      out.scaleW = number(p, "scaleW");
      out.scaleH = number(p, "scaleH");
      haveCommon = true;
    } else if (tag == "page") {
      auto p = readPairs(rest);
      out.pages[number(p, "id")] = p["file"];
    } else if (tag == "char") {
      auto p = readPairs(rest);
      if (p.find("id") == p.end()) continue;
      // On overflow strtol returns the nearest limit of long, so a huge id also fails the range
      // test below.
      long id = std::strtol(p["id"].c_str(), nullptr, 10);
      if (id < 0 || id > 0x10FFFF) continue;  // not a code point
      BMGlyph g;
      bool ok = true;
      g.x = number(p, "x", 0, &ok);
      g.y = number(p, "y", 0, &ok);
      g.width = number(p, "width", 0, &ok);
      g.height = number(p, "height", 0, &ok);
      g.xoffset = number(p, "xoffset", 0, &ok);
      g.yoffset = number(p, "yoffset", 0, &ok);
      g.xadvance = number(p, "xadvance", 0, &ok);
      g.page = number(p, "page", 0, &ok);
      // Offsets and the advance may be negative; the position and size in the texture may not. A
      // repeated id replaces the earlier glyph.
      if (!ok || g.width < 0 || g.height < 0 || g.x < 0 || g.y < 0) continue;
      out.glyphs[static_cast<std::uint32_t>(id)] = g;
    } else if (tag == "kerning") {
      auto p = readPairs(rest);
      // operator[] adds an empty string for a missing key, which strtol reads as 0.
      long first = std::strtol(p["first"].c_str(), nullptr, 10);
      long second = std::strtol(p["second"].c_str(), nullptr, 10);
      bool ok = true;
      const int amount = number(p, "amount", 0, &ok);
      if (first < 0 || second < 0 || first > 0x10FFFF || second > 0x10FFFF || !ok) continue;
      out.kerning[{static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(second)}] = amount;
    }
  }
  if (!haveCommon)
    error = "no \"common\" line";
  else if (out.pages.empty())
    error = "no \"page\" line";
  else if (out.glyphs.empty())
    error = "no \"char\" lines";
  else
    return true;
  return false;
}

}  // namespace qe
