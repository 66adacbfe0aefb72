/*
 * Makes the stored name and the log line for a saved application, and appends such a line to the
 * log. The naming and formatting functions work only on their arguments, the time included, so one
 * std::tm can serve both the name and the log line. Only AppendToLog touches the disk.
 */
#include "inbox.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "cp437.h"

namespace console::door {

namespace {

constexpr std::size_t kLongestAlias = 32;
constexpr const char* kNoAlias = "caller";
constexpr char kSafeReplacement = '_';
constexpr char kSeparator = '_';
constexpr char kLogSeparator = '\t';
constexpr mode_t kLogMode = 0644;
constexpr std::uint8_t kFirstPrintable = 32;
constexpr unsigned kFirstCounter = 2;  // the first try has none; the second is "-2"

// Spelled out as ASCII ranges so that the locale has no say and CP437 bytes from 128 up fail.
bool IsSafe(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_';
}

// Letters, digits, hyphen and underscore; anything else is an underscore, and so is a
// leading hyphen, which commands would take for an option.
std::string SafeAlias(std::string_view alias) {
  std::string safe;
  // "Zed O'Neil" becomes "Zed_O_Neil". CP437 has one byte to a character, so the cut at 32 splits
  // none.
  for (char ch : alias.substr(0, kLongestAlias)) safe.push_back(IsSafe(ch) ? ch : kSafeReplacement);
  if (safe.empty()) return kNoAlias;
  if (safe.front() == '-') safe.front() = kSafeReplacement;
  return safe;
}

// strftime returns 0 when the text does not fit, which would give an empty string; both formats
// used here fit in 64.
std::string Formatted(const char* format, const std::tm& time) {
  std::array<char, 64> text{};
  const std::size_t length = std::strftime(text.data(), text.size(), format, &time);
  return std::string(text.data(), length);
}

// A tab or a line break in a name would break the log's columns.
std::string LogText(std::string_view cp437) {
  std::string text;
  for (char ch : cp437) {
    const auto code = static_cast<std::uint8_t>(ch);
    AppendUtf8(text, code < kFirstPrintable ? U' ' : Cp437ToUnicode(code));
  }
  return text;
}

}  // namespace

std::string StoredName(std::string_view fileName, std::string_view cp437Alias, const std::tm& time, unsigned attempt) {
  std::string name = SafeAlias(cp437Alias) + kSeparator + Formatted("%Y%m%d-%H%M%S", time);
  // Attempt 0 adds nothing; attempt 1 gives 1 + 2 - 1, so "-2".
  if (attempt > 0) name += "-" + std::to_string(attempt + kFirstCounter - 1);
  return name + kSeparator + std::string(fileName);
}

std::string_view KindOf(std::string_view fileName) {
  // The last hyphen counts: "KS-ANSi" gives "ANSi", and a name without one is returned whole. The
  // result is a view into `fileName`.
  const std::size_t hyphen = fileName.rfind('-');
  return hyphen == std::string_view::npos ? fileName : fileName.substr(hyphen + 1);
}

std::string LogLine(const std::tm& time, const Caller& caller, std::string_view kind, std::string_view storedName) {
  std::string line = Formatted("%Y-%m-%dT%H:%M:%S%z", time);
  // Only the alias and real name are CP437 and need LogText.
  for (const std::string& field : {std::to_string(caller.node), LogText(caller.alias), LogText(caller.realName),
                                   std::string(kind), std::string(storedName)}) {
    line += kLogSeparator;
    line += field;
  }
  return line + '\n';
}

int AppendToLog(const char* path, std::string_view line) {
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kLogMode);
  if (fd < 0) return errno;
  ssize_t written = 0;
  do {
    written = ::write(fd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  // A short write is reported as EIO, not continued, because a second write could land after
  // another caller's line.
  int error = written < 0 ? errno : (static_cast<std::size_t>(written) != line.size() ? EIO : 0);
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace console::door
