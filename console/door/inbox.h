// The sysop's inbox: every caller's application under a name of its own, never in place of
// another's, and a log with one line for each, which the sysop reads.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace console::door {

// Who is on the line, as the drop file says (CP437); empty without a drop file.
struct Caller {
  std::string alias;
  std::string realName;
  int node = 0;
};

constexpr const char* kInboxLogName = "inbox.log";

// The name an application is stored under: the caller's alias and the time, made safe for a
// file name, then the program's own name for the file (UTF-8, as it would be saved outside
// the door): "Zed_20261225-231502_KS-ANSi.APP". A second try in the same second adds a
// counter to the time: "...-231502-2_KS-ANSi.APP".
std::string StoredName(std::string_view fileName, std::string_view cp437Alias, const std::tm& time, unsigned attempt);

// The application's kind: its file name's base after the abbreviation and the hyphen.
std::string_view KindOf(std::string_view fileName);

// One log line, ending in a line feed: time, node, alias, real name, kind and stored
// name, separated by tabs, in UTF-8.
std::string LogLine(const std::tm& time, const Caller& caller, std::string_view kind, std::string_view storedName);

// Appends `line` to the log in one write, so that lines of callers saving at the same moment
// never interleave. Returns 0 or the errno of the failure.
int AppendToLog(const char* path, std::string_view line);

}  // namespace console::door
