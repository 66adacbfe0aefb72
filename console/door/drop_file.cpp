/*
 * Turns a drop file's path or text into either a filled DropFile or one sentence saying what is
 * wrong. ReadDropFile settles which file is meant, reads it up to a size limit and hands the text
 * to ParseDoor32, which cuts it into lines and checks the numbers in it. The first failed check
 * ends the parse, so a DropFile is built only once its numbers have passed. Nothing is kept
 * between calls.
 */
#include "drop_file.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <vector>

namespace console::door {

namespace {

// clang-format off
enum Line : std::size_t {
  // Indexes from 0 into the split lines, in file order. Lines that are not used still need their
  // enumerator, since it keeps the later ones in place and makes kLineCount 11.
  kCommTypeLine, kHandleLine, kBaudLine, kSoftwareLine, kUserRecordLine, kRealNameLine,
  kAliasLine, kSecurityLine, kMinutesLine, kEmulationLine, kNodeLine, kLineCount,
};
// clang-format on
constexpr std::array<const char*, 2> kDropFileNames = {"door32.sys", "DOOR32.SYS"};
// Emulations 1 (ANSI), 3 (RIP) and 4 (Max graphics) all draw ANSI; 0 is plain ASCII and
// 2 is Avatar, which has codes of its own.
constexpr std::array kAnsiEmulations = {1, 3, 4};
// No real drop file comes near this; a longer one is not a drop file.
constexpr std::size_t kLongestDropFile = 64 * 1024;

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty() && lines.size() < kLineCount) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    // The last line may lack its line feed; then `end` is npos and the rest is consumed whole.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

std::optional<int> Number(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the trimmed text: " 12 " gives 12, while "12x", "+5", an empty line and a
  // value too big for an int give none.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::string LineError(std::size_t line, const char* what) {
  return "line " + std::to_string(line + 1) + " should be " + what;
}

bool IsAnsi(int emulation) {
  for (int ansi : kAnsiEmulations)
    if (emulation == ansi) return true;
  return false;
}

DropFileResult Failure(std::string error) { return DropFileResult{std::nullopt, std::move(error)}; }

}  // namespace

DropFileResult ParseDoor32(std::string_view text) {
  const std::vector<std::string_view> lines = SplitLines(text);
  if (lines.size() < kLineCount)
    return Failure("it has " + std::to_string(lines.size()) + " lines, not the 11 of a door32.sys");
  const std::optional<int> comm = Number(lines[kCommTypeLine]);
  // This range check is what makes the cast to CommType below valid.
  if (!comm || *comm < 0 || *comm > static_cast<int>(CommType::Telnet))
    return Failure(LineError(kCommTypeLine, "the comm type: 0, 1 or 2"));
  // Negative handles pass here, because FindLink reads 0 and below as no socket passed.
  const std::optional<int> handle = Number(lines[kHandleLine]);
  if (!handle) return Failure(LineError(kHandleLine, "the comm or socket handle, a number"));
  const std::optional<int> minutes = Number(lines[kMinutesLine]);
  if (!minutes || *minutes < 0) return Failure(LineError(kMinutesLine, "the minutes left, a number"));
  const std::optional<int> emulation = Number(lines[kEmulationLine]);
  if (!emulation) return Failure(LineError(kEmulationLine, "the emulation, a number"));
  const std::optional<int> node = Number(lines[kNodeLine]);
  if (!node || *node < 0) return Failure(LineError(kNodeLine, "the node number"));
  DropFile drop;
  drop.comm = static_cast<CommType>(*comm);
  drop.handle = *handle;
  drop.realName = std::string(lines[kRealNameLine]);
  drop.alias = std::string(lines[kAliasLine]);
  drop.minutesLeft = *minutes;
  drop.ansi = IsAnsi(*emulation);
  drop.node = *node;
  return DropFileResult{drop, ""};
}

DropFileResult ReadDropFile(const std::string& path) {
  std::string file = path;
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    // If neither name exists, `file` keeps the last one tried, and the failed open below reports
    // it.
    for (const char* name : kDropFileNames) {
      file = path + "/" + name;
      if (::stat(file.c_str(), &status) == 0) break;
    }
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return Failure("cannot read " + file + ": " + std::strerror(errno));
  // One byte over the limit, so that a file of exactly 65536 bytes can be told from a longer one.
  std::string text(kLongestDropFile + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets the stream's fail bit, which is expected; gcount tells how
  // much arrived.
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kLongestDropFile) return Failure(file + " is too long for a drop file");
  DropFileResult result = ParseDoor32(text);
  if (!result.drop) result.error = file + ": " + result.error;
  return result;
}

}  // namespace console::door
