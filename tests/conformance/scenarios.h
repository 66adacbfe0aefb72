// The small console programs the conformance suite runs on every host, and what they
// show. Each is a console::Program: it runs on the host it is given and ends the process
// through it. Text they show starts at (1, 1) in light grey on black.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console_host.h"
#include "screen.h"

namespace conformance {

// The scenario of that name, or nullptr.
console::Program ScenarioNamed(std::string_view name);

// "page": shows ConformancePage() with the cursor at kPageCursor; the first key ends it with 0.
console::ScreenImage ConformancePage();
constexpr console::CursorPosition kPageCursor{37, 13};

// "keys": writes the code of every key it reads, each followed by a space, from (1, 1) on;
// a break request ends it.
constexpr int kKeyLogRows = 3;

// "tone": sounds kFirstPitchHz, changes to kSecondPitchHz, falls silent, sounds
// kFirstPitchHz again and falls silent, each for kToneMs; then shows kToneDone and the
// first key ends it with 0.
constexpr std::uint16_t kFirstPitchHz = 500;
constexpr std::uint16_t kSecondPitchHz = 800;
constexpr std::uint16_t kToneMs = 30;
constexpr std::string_view kToneDone = "done";

// "commit" and "discard": write FileBytes() into kFileName in two writes, then commit or
// discard it; they show the host's answers (create, write, and commit) as numbers, and
// the first key ends them with 0.
constexpr std::string_view kFileName = "CONFORM.TXT";
std::string FileBytes();

// "end": shows kEndText, moves the cursor to kEndCursor and ends with kEndExitCode.
constexpr std::string_view kEndText = "the end";
constexpr console::CursorPosition kEndCursor{5, 15};
constexpr int kEndExitCode = 42;

// "report": ends as a failed write does, with the run-time error report.
constexpr std::string_view kReportText = "report";

}  // namespace conformance
