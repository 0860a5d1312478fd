#include "engine/formats/BMFont.h"

#include <cstdlib>  // Required for: strtol
#include <sstream>
#include <string_view>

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
    if (i >= line.size() || line[i] != '=') continue;
    ++i;
    std::string value;
    if (i < line.size() && line[i] == '"') {
      std::size_t close = line.find('"', i + 1);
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

int number(const std::map<std::string, std::string>& pairs, const char* key, int fallback = 0) {
  auto it = pairs.find(key);
  if (it == pairs.end() || it->second.empty()) return fallback;
  return static_cast<int>(std::strtol(it->second.c_str(), nullptr, 10));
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
      long id = std::strtol(p["id"].c_str(), nullptr, 10);
      if (id < 0) continue;
      BMGlyph g;
      g.x = number(p, "x");
      g.y = number(p, "y");
      g.width = number(p, "width");
      g.height = number(p, "height");
      g.xoffset = number(p, "xoffset");
      g.yoffset = number(p, "yoffset");
      g.xadvance = number(p, "xadvance");
      g.page = number(p, "page");
      if (g.width < 0 || g.height < 0) continue;
      out.glyphs[static_cast<std::uint32_t>(id)] = g;
    } else if (tag == "kerning") {
      auto p = readPairs(rest);
      long first = std::strtol(p["first"].c_str(), nullptr, 10);
      long second = std::strtol(p["second"].c_str(), nullptr, 10);
      if (first < 0 || second < 0) continue;
      out.kerning[{static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(second)}] =
          number(p, "amount");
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
