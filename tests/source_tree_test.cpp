// The tree as a newcomer reads it: every header a source includes by name is a file in
// the tree under that name, or is generated into a folder that says what it holds; no
// link of the console includes another's header; every folder's map (its README.md)
// lists the folder's files, and nothing that is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::string kSourceDir = SOURCE_DIR;
// The build writes its headers under these folders of the build tree.
constexpr std::array<std::string_view, 2> kGeneratedFolders = {"pictures/", "generated/"};

std::vector<std::string> TrackedFiles() {
  const std::string command = "git -C '" + kSourceDir + "' ls-files 2>/dev/null";
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
  std::string out;
  std::array<char, 4096> chunk{};
  std::size_t count = 0;
  while (pipe && (count = std::fread(chunk.data(), 1, chunk.size(), pipe.get())) > 0) out.append(chunk.data(), count);
  std::vector<std::string> files;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) files.push_back(line);
  return files;
}

bool IsSource(std::string_view path) { return path.ends_with(".cpp") || path.ends_with(".h") || path.ends_with(".in"); }

bool InTree(const std::vector<std::string>& files, const std::string& header) {
  for (const std::string& file : files)
    if (file == header || file.ends_with("/" + header)) return true;
  return false;
}

bool Generated(std::string_view header) {
  for (std::string_view folder : kGeneratedFolders)
    if (header.starts_with(folder)) return true;
  return false;
}

// The headers a source includes by name, in quotes.
std::vector<std::string> QuotedIncludes(const std::string& file) {
  static const std::regex quotedInclude(R"(#include\s+"([^"]+)\")");
  std::vector<std::string> headers;
  std::ifstream in(kSourceDir + "/" + file);
  for (std::string line; std::getline(in, line);) {
    std::smatch match;
    if (std::regex_search(line, match, quotedInclude)) headers.push_back(match[1]);
  }
  return headers;
}

TEST(SourceTree, EveryIncludedHeaderIsInTheTreeOrInAGeneratedFolder) {
  const std::vector<std::string> files = TrackedFiles();
  if (files.empty()) GTEST_SKIP() << "not a git checkout";
  for (const std::string& file : files) {
    if (!IsSource(file)) continue;
    for (const std::string& header : QuotedIncludes(file))
      EXPECT_TRUE(InTree(files, header) || Generated(header)) << file << " includes \"" << header << "\"";
  }
}

// --- Links ------------------------------------------------------------------------
// The tty and the door are links side by side over the protocol (console/ansi/) and the
// POSIX pieces (console/posix/): what both use lives below them. A file under `folder`
// never includes a header found only under `outOfReach`.
struct LinkRule {
  std::string_view folder;
  std::string_view outOfReach;
};
constexpr std::array<LinkRule, 4> kLinkRules = {{
    {"console/terminal/", "console/door/"},
    {"console/door/", "console/terminal/"},
    {"console/ansi/", "console/terminal/"},
    {"console/ansi/", "console/door/"},
}};

// Every tracked file the header's name can be, and all of them under `folder`.
bool OnlyUnder(const std::vector<std::string>& files, const std::string& header, std::string_view folder) {
  bool found = false;
  for (const std::string& file : files) {
    if (file != header && !file.ends_with("/" + header)) continue;
    if (!file.starts_with(folder)) return false;
    found = true;
  }
  return found;
}

TEST(SourceTree, NoLinkIncludesAnotherLinksHeaderNorTheProtocolALinks) {
  const std::vector<std::string> files = TrackedFiles();
  if (files.empty()) GTEST_SKIP() << "not a git checkout";
  for (const LinkRule& rule : kLinkRules)
    for (const std::string& file : files) {
      if (!IsSource(file) || !file.starts_with(rule.folder)) continue;
      for (const std::string& header : QuotedIncludes(file))
        EXPECT_FALSE(OnlyUnder(files, header, rule.outOfReach))
            << file << " includes \"" << header << "\" of " << rule.outOfReach
            << ": what both need goes below them (console/ansi/ or console/posix/)";
    }
}

// --- Maps -------------------------------------------------------------------------
// A folder's map is its README.md. A file is held to the map of the nearest folder
// above it that has one, and is listed there by its path from that folder in the
// first column of a table: `name.cpp`, `name.{h,cpp}`, or `folder/` for the pictures,
// fixtures and other data under a folder. Code is listed file by file. A folder with a map
// of its own is named, `folder/`, in the map above it, so a reader finds every map from
// the top.

constexpr std::string_view kMapName = "README.md";
// Files every folder may have without a line: the map itself and the build's own.
constexpr std::array<std::string_view, 4> kUnlisted = {"README.md", "CMakeLists.txt", ".gitignore", ".clang-format"};
constexpr std::array<std::string_view, 9> kCodeEndings = {".cpp", ".h",  ".js",   ".cmake", ".py",
                                                          ".sh",  ".in", ".html", ".css"};

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) { return path.substr(FolderOf(path).size()); }

bool IsCode(std::string_view path) {
  for (std::string_view ending : kCodeEndings)
    if (path.ends_with(ending)) return true;
  return false;
}

// "a/b/../c/" is "a/c/"; a path that climbs out of the tree keeps its "..".
std::string Normalised(const std::string& path) {
  std::vector<std::string> parts;
  std::istringstream in(path);
  for (std::string part; std::getline(in, part, '/');) {
    if (part == ".." && !parts.empty() && parts.back() != "..")
      parts.pop_back();
    else if (!part.empty() && part != ".")
      parts.push_back(part);
  }
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : "/") + part;
  return path.ends_with('/') && !joined.empty() ? joined + "/" : joined;
}

// `name.{h,cpp}` is name.h and name.cpp.
std::vector<std::string> Expanded(const std::string& entry) {
  const std::size_t open = entry.find('{');
  const std::size_t close = entry.find('}', open);
  if (open == std::string::npos || close == std::string::npos) return {entry};
  std::vector<std::string> names;
  std::istringstream choices(entry.substr(open + 1, close - open - 1));
  for (std::string choice; std::getline(choices, choice, ',');)
    names.push_back(entry.substr(0, open) + choice + entry.substr(close + 1));
  return names;
}

// The backticked names in the first column of the map's tables, as paths from the tree's top.
std::set<std::string> MapEntries(const std::string& map) {
  const std::string folder = FolderOf(map);
  const std::regex quoted("`([^` ]+)`");
  std::set<std::string> entries;
  std::ifstream in(kSourceDir + "/" + map);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("| ")) continue;
    const std::string firstCell = line.substr(2, line.find('|', 2) - 2);
    for (std::sregex_iterator at(firstCell.begin(), firstCell.end(), quoted), end; at != end; ++at)
      for (const std::string& name : Expanded((*at)[1])) entries.insert(Normalised(folder + name));
  }
  return entries;
}

// The map a file is held to: the README.md of the nearest folder above it that has one.
std::string MapOf(const std::string& file, const std::set<std::string>& maps) {
  for (std::string folder = FolderOf(file);; folder = FolderOf(folder.substr(0, folder.size() - 1))) {
    if (maps.contains(folder + std::string(kMapName))) return folder + std::string(kMapName);
    if (folder.empty()) return "";
  }
}

bool ListedIn(const std::string& file, const std::set<std::string>& entries) {
  if (entries.contains(file)) return true;
  if (IsCode(file)) return false;
  for (const std::string& entry : entries)
    if (entry.ends_with('/') && file.starts_with(entry)) return true;
  return false;
}

std::set<std::string> MapsIn(const std::vector<std::string>& files) {
  std::set<std::string> maps;
  for (const std::string& file : files)
    if (NameOf(file) == kMapName) maps.insert(file);
  return maps;
}

TEST(SourceTree, EveryFileIsListedInItsFoldersMap) {
  const std::vector<std::string> files = TrackedFiles();
  if (files.empty()) GTEST_SKIP() << "not a git checkout";
  const std::set<std::string> maps = MapsIn(files);
  for (const std::string& file : files) {
    if (std::find(kUnlisted.begin(), kUnlisted.end(), NameOf(file)) != kUnlisted.end()) continue;
    const std::string map = MapOf(file, maps);
    ASSERT_FALSE(map.empty()) << "the tree has no README.md at its top";
    EXPECT_TRUE(ListedIn(file, MapEntries(map)))
        << map << " does not list " << file.substr(FolderOf(map).size()) << ": add a row for it to a table there";
  }
}

TEST(SourceTree, EveryMapListsOnlyWhatIsThere) {
  const std::vector<std::string> files = TrackedFiles();
  if (files.empty()) GTEST_SKIP() << "not a git checkout";
  for (const std::string& map : MapsIn(files))
    for (const std::string& entry : MapEntries(map)) {
      const bool there = entry.ends_with('/')
                             ? std::any_of(files.begin(), files.end(),
                                           [&](const std::string& file) { return file.starts_with(entry); })
                             : std::find(files.begin(), files.end(), entry) != files.end();
      EXPECT_TRUE(there) << map << " lists " << entry << ", which is not in the tree";
    }
}

TEST(SourceTree, EveryMapIsNamedInTheMapAboveIt) {
  const std::vector<std::string> files = TrackedFiles();
  if (files.empty()) GTEST_SKIP() << "not a git checkout";
  const std::set<std::string> maps = MapsIn(files);
  for (const std::string& map : maps) {
    const std::string folder = FolderOf(map);
    if (folder.empty()) continue;
    const std::string above = MapOf(folder.substr(0, folder.size() - 1), maps);
    EXPECT_TRUE(MapEntries(above).contains(folder))
        << above << " does not name " << folder.substr(FolderOf(above).size());
  }
}

TEST(SourceTree, EveryFolderThatBuildsOrHoldsCodeHasAMap) {
  const std::vector<std::string> files = TrackedFiles();
  if (files.empty()) GTEST_SKIP() << "not a git checkout";
  const std::set<std::string> maps = MapsIn(files);
  for (const std::string& file : files) {
    if (NameOf(file) != "CMakeLists.txt" && !IsCode(file)) continue;
    EXPECT_TRUE(maps.contains(FolderOf(file) + std::string(kMapName))) << FolderOf(file) << " has no README.md";
  }
}

}  // namespace
