// Include directions: reads every #include of engine/, game/, desktop/ and web/ and
// checks it against the rules table of docs/ARCHITECTURE.md (the table is read
// from the note itself, so the note and the tree cannot drift apart).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = QUILLO_SOURCE_DIR;

// One row of the rules table: what a module may include besides itself, the system headers and the
// generated build settings.
struct Rule {
  std::set<std::string> modules;        // "engine/base", "game", ...; "*" for all
  std::vector<std::string> thirdParty;  // header prefixes
};
using Rules = std::map<std::string, Rule>;

// Splits a table cell at its commas and drops blanks and backquotes, so "`base`, `math`" gives
// base and math. An empty cell gives an empty list, which permits nothing.
std::vector<std::string> splitCell(const std::string& cell) {
  std::vector<std::string> out;
  std::stringstream in(cell);
  std::string item;
  while (std::getline(in, item, ',')) {
    item.erase(
        std::remove_if(item.begin(), item.end(), [](char c) { return c == ' ' || c == '`'; }),
        item.end());
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

// The rows of the table under "### Rules": | `module` | may include | third-party |.
Rules readRules(std::istream& note) {
  Rules rules;
  std::string line;
  bool inRules = false;
  // The first cell must be a backquoted name, so a plain heading row and the dashed line under it
  // do not match and are skipped.
  const std::regex row(R"(^\|\s*`([^`]+)`\s*\|([^|]*)\|([^|]*)\|\s*$)");
  while (std::getline(note, line)) {
    // Only a "## " heading ends the section. A further "### " heading does not, because its third
    // character is '#' and not a space, so matching rows below it are still read.
    if (line.rfind("### Rules", 0) == 0)
      inRules = true;
    else if (inRules && line.rfind("## ", 0) == 0)
      break;
    std::smatch m;
    if (!inRules || !std::regex_match(line, m, row)) continue;
    Rule rule;
    // Engine modules are written in the note without their top folder: base is stored as
    // engine/base, the form moduleOf() returns. The star and the three other top folders stay as
    // written.
    for (const std::string& dep : splitCell(m[2]))
      rule.modules.insert(
          dep == "*" || dep == "game" || dep == "desktop" || dep == "web" ? dep : "engine/" + dep);
    rule.thirdParty = splitCell(m[3]);
    // If a module has two rows, the later one replaces the earlier; they are not merged.
    rules[m[1]] = rule;
  }
  return rules;
}

// A note that cannot be opened gives an empty table rather than an error, so the tests check the
// size of the table before relying on it.
Rules noteRules() {
  std::ifstream note(kRoot / "docs" / "ARCHITECTURE.md");
  return readRules(note);
}

// engine/<module>/<file>, engine/<module>/<room>/<file> (a back end's room), game, desktop, web.
std::string moduleOf(const std::string& path) {
  // Without a slash, substr takes the whole path as the top folder, so stray.h falls through to
  // the empty result, meaning no module.
  const std::size_t slash = path.find('/');
  const std::string top = path.substr(0, slash);
  if (top == "game" || top == "desktop" || top == "web") return top;
  if (top != "engine" || slash == std::string::npos) return "";
  std::vector<std::string> parts;
  std::stringstream in(path);
  std::string part;
  while (std::getline(in, part, '/')) parts.push_back(part);
  // A file directly in engine/ has only two parts and belongs to no module.
  if (parts.size() < 3) return "";
  // The file name counts as a part: engine/base/Log.cpp has three and gives engine/base, while
  // engine/store/sqlite/SqliteStore.h has four and gives engine/store/sqlite. Anything deeper
  // still belongs to its first three folders.
  if (parts.size() >= 4) return parts[0] + "/" + parts[1] + "/" + parts[2];
  return parts[0] + "/" + parts[1];
}

bool isSystemHeader(const std::string& header) {
  static const std::set<std::string> posix = {
      "unistd.h", "fcntl.h", "poll.h",  "signal.h",    "errno.h",     "pthread.h", "dirent.h",
      "netdb.h",  "time.h",  "dlfcn.h", "emmintrin.h", "immintrin.h", "spawn.h"};
  // A name without a dot is taken for a standard library header, so no row needs to list those.
  if (header.find('.') == std::string::npos) return true;  // <vector>, <cstdio>, ...
  return posix.count(header) || header.rfind("sys/", 0) == 0 || header.rfind("netinet/", 0) == 0 ||
         header.rfind("arpa/", 0) == 0;
}

// Why `#include <header>` or `#include "header"` in file (a path under the
// root) breaks the rules, or "" when it does not.
std::string violation(const std::string& file, const std::string& header, bool angled,
                      const Rules& rules) {
  const std::string from = moduleOf(file);
  auto rule = rules.find(from);
  // This comes before the header is looked at, so a file in an unlisted module is reported even
  // for a system header.
  if (rule == rules.end()) return file + ": module " + from + " has no row in the rules table";
  if (angled) {
    if (isSystemHeader(header)) return "";
    // Third-party entries are compared as prefixes, so one entry naming a folder admits all the
    // headers below it.
    for (const std::string& prefix : rule->second.thirdParty)
      if (header.rfind(prefix, 0) == 0) return "";
    return file + ": " + from + " may not include the third-party header <" + header + ">";
  }
  if (header.rfind("quillo/", 0) == 0) return "";  // the generated build settings
  // Quoted headers are resolved from the root, not from the including file. A neighbour included
  // by its bare name is therefore reported as being in no module.
  const std::string to = moduleOf(header);
  if (to.empty()) return file + ": \"" + header + "\" is in no module";
  if (to == from) return "";
  // "*" is every module but the web host, which no other code includes.
  if (rule->second.modules.count("*") && (to != "web" || rule->second.modules.count("web")))
    return "";
  // Tested before the row's own list, so an interface is refused its back end even if the row
  // names it; only a star row gets past. The added slash keeps engine/store from matching a
  // sibling whose name merely starts the same way. The opposite direction, from back end to
  // interface, is an ordinary dependency and must be listed.
  if (to.rfind(from + "/", 0) == 0)
    return file + ": the interface " + from + " includes its back end " + to + " (\"" + header +
           "\"); the host chooses back ends";
  if (!rule->second.modules.count(to))
    return file + ": " + from + " may not include " + to + " (\"" + header + "\")";
  return "";
}

struct Include {
  std::string file;  // relative to the root
  std::string header;
  bool angled;
};

// Collects the includes line by line without preprocessing, so those in inactive #if branches are
// checked too. A missing top folder makes the directory iterator throw, which fails the test.
std::vector<Include> treeIncludes() {
  std::vector<Include> out;
  // Group 1 keeps the opening delimiter, which later tells angled from quoted includes; group 2 is
  // the header. The line must start with the directive, so one behind // is not counted.
  const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  for (const char* top : {"engine", "game", "desktop", "web"}) {
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / top)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".hpp")) continue;
      // The generic form has forward slashes on every platform, which moduleOf() needs to split
      // the path.
      const std::string rel = fs::relative(entry.path(), kRoot).generic_string();
      std::ifstream in(entry.path());
      std::string line;
      std::smatch m;
      while (std::getline(in, line)) {
        if (std::regex_search(line, m, include)) out.push_back({rel, m[2], m[1] == "<"});
      }
    }
  }
  return out;
}

// Compares the table with the folders on disk in both directions: a new folder without a row
// fails, and so does a row whose folder is gone.
TEST(IncludeRules, TheNoteHasARowForEveryEngineFolderAndAFolderForEveryRow) {
  const Rules rules = noteRules();
  ASSERT_GT(rules.size(), 10u) << "the rules table of docs/ARCHITECTURE.md was not found";
  std::set<std::string> folders = {"game", "desktop", "web"};
  for (const auto& entry : fs::directory_iterator(kRoot / "engine")) {
    if (!entry.is_directory()) continue;
    folders.insert(fs::relative(entry.path(), kRoot).generic_string());
    // A folder inside an engine module counts as a room and needs a row of its own, just as
    // moduleOf() gives its files a module of their own.
    for (const auto& room : fs::directory_iterator(entry.path()))
      if (room.is_directory()) folders.insert(fs::relative(room.path(), kRoot).generic_string());
  }
  std::set<std::string> rows;
  for (const auto& [module, rule] : rules) {
    rows.insert(module);
    for (const std::string& dep : rule.modules) {
      if (dep != "*") {
        // Catches a misspelt dependency, which would otherwise sit in the table and permit
        // nothing.
        EXPECT_TRUE(rules.count(dep)) << module << " lists " << dep << ", which has no row";
      }
    }
  }
  EXPECT_EQ(rows, folders);
}

TEST(IncludeRules, EveryIncludeOfTheTreeFollowsTheNote) {
  const Rules rules = noteRules();
  ASSERT_FALSE(rules.empty());
  const std::vector<Include> includes = treeIncludes();
  // Without this floor, a scan that found no files would pass, as the loop below would have
  // nothing to check.
  ASSERT_GT(includes.size(), 500u) << "no sources found under " << kRoot;
  for (const Include& inc : includes) {
    const std::string why = violation(inc.file, inc.header, inc.angled, rules);
    EXPECT_TRUE(why.empty()) << why;
  }
}

// Runs violation() on made-up includes against the real table, so a change to the note can fail a
// case here. The paths are only text and are never opened: engine/newmodule stands for a module
// without a row.
TEST(IncludeRules, ForbiddenDirectionsAreCaught) {
  const Rules rules = noteRules();
  struct Case {
    const char* file;
    const char* header;
    bool angled;
    const char* expected;  // part of the complaint; "" when allowed
  };
  const Case cases[] = {
      {"engine/scene/Node.cpp", "game/scene/GameLayer.h", false, "may not include game"},
      {"engine/base/Log.cpp", "desktop/Options.h", false, "may not include desktop"},
      {"game/scene/GameLayer.cpp", "desktop/Autopilot.h", false, "may not include desktop"},
      {"game/scene/GameLayer.cpp", "SDL.h", true, "third-party header <SDL.h>"},
      {"game/world/Fish.cpp", "box2d/box2d.h", true, "third-party"},
      {"game/scene/GameLayer.cpp", "engine/render/sdl/SdlRenderer.h", false, "may not include"},
      {"engine/store/Store.cpp", "engine/store/sqlite/SqliteStore.h", false, "its back end"},
      {"engine/render/Renderer.cpp", "engine/render/software/SoftwareRenderer.h", false,
       "its back end"},
      {"engine/scene/Node.cpp", "engine/app/Director.h", false, "may not include engine/app"},
      {"engine/scene/Node.cpp", "engine/actions/ActionManager.h", false, "may not include"},
      {"engine/net/HttpClient.cpp", "engine/app/Director.h", false, "may not include"},
      {"engine/audio/mixer/MixerAudio.h", "engine/render/Texture.h", false, "may not include"},
      {"engine/render/RenderContext.cpp", "engine/scene/Node.h", false, "may not include"},
      {"engine/newmodule/Thing.cpp", "engine/base/Ref.h", false, "has no row"},
      {"engine/scene/Node.cpp", "stray.h", false, "in no module"},
      {"desktop/main.cpp", "web/PageSdk.h", false, "may not include web"},
      {"game/scene/GameLayer.cpp", "web/PageSdk.h", false, "may not include web"},
      {"web/main.cpp", "curl/curl.h", true, "third-party header <curl/curl.h>"},
      {"web/PageSdk.cpp", "httplib.h", true, "third-party"},
      // allowed
      {"engine/ui/Button.cpp", "engine/input/EventDispatcher.h", false, ""},
      {"engine/store/sqlite/SqliteStore.cpp", "sqlite3.h", true, ""},
      {"engine/store/sqlite/SqliteStore.cpp", "engine/store/Store.h", false, ""},
      {"game/data/SaveHelper.cpp", "rapidjson/document.h", true, ""},
      {"game/data/SaveHelper.cpp", "quillo/BuildSettings.h", false, ""},
      {"desktop/main.cpp", "engine/store/sqlite/SqliteStore.h", false, ""},
      {"web/main.cpp", "desktop/Window.h", false, ""},
      {"web/main.cpp", "engine/store/browser/BrowserStorage.h", false, ""},
      {"web/main.cpp", "emscripten/html5.h", true, ""},
      {"engine/base/Clock.cpp", "sys/time.h", true, ""},
      {"engine/base/Clock.cpp", "unordered_map", true, ""},
  };
  for (const Case& c : cases) {
    const std::string why = violation(c.file, c.header, c.angled, rules);
    // Allowed cases need their own comparison: searching for an empty string succeeds in any
    // complaint, so the test below would accept a refusal.
    if (*c.expected == '\0') {
      EXPECT_EQ(why, "") << c.file << " -> " << c.header;
    } else {
      EXPECT_NE(why.find(c.expected), std::string::npos)
          << c.file << " -> " << c.header << ": got \"" << why << "\"";
    }
  }
}

}  // namespace
