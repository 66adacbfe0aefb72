// The tree as a newcomer reads it: every header a source includes by name is a file in
// the tree under that name, or is generated into a folder that says what it holds.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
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

TEST(SourceTree, EveryIncludedHeaderIsInTheTreeOrInAGeneratedFolder) {
  const std::vector<std::string> files = TrackedFiles();
  if (files.empty()) GTEST_SKIP() << "not a git checkout";
  const std::regex quotedInclude(R"(#include\s+"([^"]+)\")");
  for (const std::string& file : files) {
    if (!IsSource(file)) continue;
    std::ifstream in(kSourceDir + "/" + file);
    for (std::string line; std::getline(in, line);) {
      std::smatch match;
      if (!std::regex_search(line, match, quotedInclude)) continue;
      const std::string header = match[1];
      EXPECT_TRUE(InTree(files, header) || Generated(header)) << file << " includes \"" << header << "\"";
    }
  }
}

}  // namespace
