// The manual pages and the --help texts against the programs and each other: one
// exit-status table, naming every status the programs can give; manual pages that
// groff renders without a warning in every locale; the conformance map's samples, the
// window's own lines.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "io_error_numbers.h"

namespace {

const std::string kSourceDir = SOURCE_DIR;
const std::array<std::string, 2> kManPages = {"docs/man/appgen.1", "docs/man/widescroll.1"};
// ASCII is what man shows under LANG=C.
const std::array<std::string, 3> kDevices = {"ascii", "latin1", "utf8"};
constexpr int kHighestErrno = 4095;
// Statuses of the programs themselves, beside the file errors.
const std::set<int> kOwnStatuses = {0, 1, 2, 10, 11, 255};

std::string ReadSource(const std::string& path) {
  std::ifstream in(kSourceDir + "/" + path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a shell command writes on its standard output.
std::string CommandOutput(const std::string& command) {
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
  std::string out;
  std::array<char, 4096> chunk{};
  std::size_t count = 0;
  while (pipe && (count = std::fread(chunk.data(), 1, chunk.size(), pipe.get())) > 0) out.append(chunk.data(), count);
  return out;
}

// The page as man would show it, plain text, each paragraph on one line.
std::string RenderedManPage(const std::string& page, const std::string& device) {
  return CommandOutput("groff -man -rLL=5000n -P-cbou -T" + device + " " + kSourceDir + "/" + page);
}

std::string Words(const std::string& text) {
  std::istringstream words(text);
  std::string word;
  std::string joined;
  while (words >> word) joined += (joined.empty() ? "" : " ") + word;
  return joined;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The rendered section under `heading`, up to the next section heading.
std::string ManSection(const std::string& rendered, const std::string& heading) {
  std::string section;
  bool inside = false;
  for (const std::string& line : Lines(rendered)) {
    const bool isHeading = !line.empty() && line[0] != ' ';
    if (isHeading)
      inside = line == heading;
    else if (inside)
      section += line + "\n";
  }
  return section;
}

// The statuses a line starts with: "255 the break key" or "3, 4, 5 the file".
void AddLeadingStatuses(const std::string& line, std::set<int>& statuses) {
  std::istringstream words(line);
  for (std::string word; words >> word && std::isdigit(static_cast<unsigned char>(word[0]));) {
    statuses.insert(std::stoi(word));
    if (word.back() != ',') break;
  }
}

// A page's exit status table as man shows it, a paragraph a line.
std::string ExitStatusSection(const std::string& page) {
  return ManSection(RenderedManPage(page, "ascii"), "EXIT STATUS");
}

// The numbers the exit status table's entries start with.
std::set<int> DocumentedStatuses() {
  std::set<int> statuses;
  for (const std::string& line : Lines(ExitStatusSection(kManPages.front()))) AddLeadingStatuses(line, statuses);
  return statuses;
}

TEST(ManPages, RenderWithoutAWarningOnEveryDevice) {
  for (const std::string& page : kManPages)
    for (const std::string& device : kDevices)
      EXPECT_EQ(CommandOutput("groff -ww -z -man -T" + device + " " + kSourceDir + "/" + page + " 2>&1"), "")
          << page << " on " << device;
}

TEST(ManPages, TheEmptyAbbreviationsNameShowsInEveryLocale) {
  for (const std::string& device : kDevices) {
    const std::string text = Words(RenderedManPage("docs/man/appgen.1", device));
    const std::string before = "PC character 249 (";
    const std::size_t at = text.find(before);
    ASSERT_NE(at, std::string::npos) << device;
    const std::string name = text.substr(at + before.size(), text.find(')', at) - at - before.size());
    // Two glyphs of one or more bytes each, then the kind's name.
    EXPECT_GE(name.size(), std::string("..-ANSi.APP").size()) << device << ": " << name;
    EXPECT_EQ(name.substr(name.size() - 9), "-ANSi.APP") << device;
    EXPECT_NE(name[0], '-') << device << ": " << name;
  }
}

TEST(ExitStatusTable, IsTheSameInBothManPages) {
  const std::string first = Words(ExitStatusSection(kManPages.front()));
  ASSERT_FALSE(first.empty());
  for (const std::string& page : kManPages) EXPECT_EQ(Words(ExitStatusSection(page)), first) << page;
}

TEST(ExitStatusTable, NamesEveryStatusTheProgramsCanGiveAndNoOther) {
  std::set<int> possible = kOwnStatuses;
  for (console::HostError error = 1; error <= kHighestErrno; ++error) possible.insert(console::IoErrorNumberFor(error));
  EXPECT_EQ(DocumentedStatuses(), possible);
}

// The statuses a --help text lists under "Exit status".
std::set<int> UsageStatuses(const std::string& path) {
  std::set<int> statuses;
  bool inside = false;
  for (const std::string& line : Lines(ReadSource(path))) {
    if (!line.empty() && line[0] != ' ') inside = line == "Exit status";
    if (inside) AddLeadingStatuses(line, statuses);
  }
  return statuses;
}

TEST(ExitStatusTable, EachUsageListsTheStatusesItsProgramCanGive) {
  EXPECT_EQ(UsageStatuses("appgen/usage.txt"), DocumentedStatuses());
  EXPECT_EQ(UsageStatuses("widescroll/usage.txt"), kOwnStatuses);
}

// The code blocks of a Markdown file written in `language`, each as its words.
std::vector<std::string> CodeBlocks(const std::string& path, const std::string& language) {
  std::vector<std::string> blocks;
  std::string block;
  bool inside = false;
  for (const std::string& line : Lines(ReadSource(path))) {
    const std::string trimmed = Words(line);
    if (!inside && trimmed == "```" + language) {
      inside = true;
      block.clear();
    } else if (inside && trimmed == "```") {
      inside = false;
      blocks.push_back(Words(block));
    } else if (inside) {
      block += line + "\n";
    }
  }
  return blocks;
}

// The conformance map shows how a host joins the suite with the window's own lines.
TEST(ConformanceMap, ItsSampleLinesAreTheWindowsOwn) {
  const std::string map = "tests/conformance/README.md";
  const std::vector<std::pair<std::string, std::string>> samples = {
      {"cpp", "tests/conformance/window_conformance_test.cpp"}, {"cmake", "tests/CMakeLists.txt"}};
  for (const auto& [language, source] : samples) {
    const std::vector<std::string> blocks = CodeBlocks(map, language);
    ASSERT_FALSE(blocks.empty()) << map << " has no " << language << " sample";
    const std::string words = Words(ReadSource(source));
    for (const std::string& block : blocks)
      EXPECT_NE(words.find(block), std::string::npos) << source << " has no\n" << block;
  }
}

TEST(ManPages, CarryTheProjectsVersion) {
  for (const std::string& page : kManPages) {
    const std::string header = Lines(ReadSource(page)).front();
    EXPECT_NE(header.find(std::string("\"VeXoLaN ") + PROJECT_VERSION + "\""), std::string::npos) << header;
  }
}

}  // namespace
