/*
 * Supplies the small programs that the tests run on a host; each works one part of it and never
 * returns. Those that show a page, sound tones or write a file then wait for a key, so that a test
 * can look before the program ends. ScenarioNamed picks a program by name, while the tests call
 * ConformancePage and FileBytes themselves to get the same content the programs put out.
 */
#include "scenarios.h"

#include <cerrno>
#include <span>
#include <string>

#include "colours.h"
#include "console.h"
#include "text_file.h"

namespace conformance {

namespace {

using console::Console;
using console::ConsoleHost;
using console::HostError;

constexpr int kForegrounds = 16;
constexpr int kBackgrounds = 8;
constexpr int kCodes = 256;
constexpr int kBlinkEvery = 5;

// Light grey on black, from (1, 1): where every scenario writes its text.
void StartOnClearScreen(Console& screen) {
  screen.InitConsole();
  screen.SetColors(console::kLightGrey, console::kBlack);
  screen.ClearScreen();
}

[[noreturn]] void EndAtFirstKey(Console& screen) {
  screen.ReadKey();
  screen.EndProgram(0);
}

[[noreturn]] void ShowPage(ConsoleHost& host) {
  Console screen(host);
  screen.InitConsole();
  const console::ScreenImage page = ConformancePage();
  screen.PutScreenImage(page.data(), console::kScreenBytes);
  screen.GotoXY(kPageCursor.col, kPageCursor.row);
  EndAtFirstKey(screen);
}

[[noreturn]] void LogKeys(ConsoleHost& host) {
  Console screen(host);
  StartOnClearScreen(screen);
  // Each code goes out as decimal digits and a space, so Up appears as "0 72 ". The loop has no
  // way out of its own; a break request ends it.
  for (;;) screen.WriteText(std::to_string(screen.ReadKey()) + " ");
}

[[noreturn]] void SoundTones(ConsoleHost& host) {
  Console screen(host);
  StartOnClearScreen(screen);
  // The second tone starts with no NoTone before it, so the host has to change a pitch while it
  // sounds.
  for (std::uint16_t hz : {kFirstPitchHz, kSecondPitchHz}) {
    screen.Tone(hz);
    screen.Delay(kToneMs);
  }
  screen.NoTone();
  screen.Delay(kToneMs);
  screen.Tone(kFirstPitchHz);
  screen.Delay(kToneMs);
  screen.NoTone();
  screen.WriteText(kToneDone);
  EndAtFirstKey(screen);
}

// All of the bytes, taking as many writes as the host needs.
HostError WriteAll(ConsoleHost& host, console::HostFileHandle file, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    std::size_t written = 0;
    if (const HostError error = host.OutputFiles().Write(file, bytes, written); error != 0) return error;
    if (written == 0) return EIO;  // a host that takes nothing would loop for ever
    bytes = bytes.subspan(written);
  }
  return 0;
}

[[noreturn]] void WriteFile(ConsoleHost& host, bool commit) {
  Console screen(host);
  StartOnClearScreen(screen);
  console::HostFileHandle file = 0;
  const HostError created = host.OutputFiles().Create(kFileName, file);
  std::string answers = std::to_string(created);
  if (created == 0) {
    const std::string bytes = FileBytes();
    const std::span<const std::uint8_t> all(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    // Two rounds of writing, so the host has to append: the 258 bytes go out as 129 and 129.
    const std::size_t half = all.size() / 2;
    HostError wrote = WriteAll(host, file, all.first(half));
    if (wrote == 0) wrote = WriteAll(host, file, all.subspan(half));
    answers += " " + std::to_string(wrote);
    if (commit) {
      answers += " " + std::to_string(host.OutputFiles().Commit(file));
    } else {
      host.OutputFiles().Discard(file);
    }
  }
  // Written after the commit or discard, because the test reads the files once this text shows. If
  // Create fails, its error number stands here alone.
  screen.WriteText(answers);
  EndAtFirstKey(screen);
}

[[noreturn]] void CommitFile(ConsoleHost& host) { WriteFile(host, true); }
[[noreturn]] void DiscardFile(ConsoleHost& host) { WriteFile(host, false); }

[[noreturn]] void EndWithCode(ConsoleHost& host) {
  Console screen(host);
  StartOnClearScreen(screen);
  screen.WriteText(kEndText);
  screen.GotoXY(kEndCursor.col, kEndCursor.row);
  screen.EndProgram(kEndExitCode);
}

[[noreturn]] void EndWithReport(ConsoleHost& host) {
  Console screen(host);
  StartOnClearScreen(screen);
  screen.WriteText(kReportText);
  console::EndWithRunTimeError(screen, console::kDiskWriteError, console::kWriteCheckPlace);
}

struct Scenario {
  std::string_view name;
  console::Program run;
};
// The tests and conformance_program's usage line spell out the same names, so a change here has to
// be made there too.
constexpr Scenario kScenarios[] = {
    {"page", &ShowPage},       {"keys", &LogKeys},    {"tone", &SoundTones},      {"commit", &CommitFile},
    {"discard", &DiscardFile}, {"end", &EndWithCode}, {"report", &EndWithReport},
};

}  // namespace

console::Program ScenarioNamed(std::string_view name) {
  for (const Scenario& scenario : kScenarios)
    if (scenario.name == name) return scenario.run;
  return nullptr;
}

// Every code, every foreground on every background, and blinking cells here and there.
console::ScreenImage ConformancePage() {
  console::ScreenImage page{};
  for (int row = 1; row <= console::kRows; ++row) {
    for (int col = 1; col <= console::kColumns; ++col) {
      const int index = (row - 1) * console::kColumns + (col - 1);
      const int foreground = (col - 1) % kForegrounds;
      // The band of 16 columns picks the background and each row shifts it by one, so a column
      // meets all eight in eight rows. At column 17, row 3 the foreground is 0, the background (1
      // + 3) % 8 = 4, and the cell blinks because 20 is a multiple of 5.
      const int background = ((col - 1) / kForegrounds + row) % kBackgrounds;
      const bool blink = (col + row) % kBlinkEvery == 0;
      console::PutCell(
          page, col, row,
          {static_cast<std::uint8_t>(index % kCodes), console::MakeAttribute(foreground, background, blink)});
    }
  }
  return page;
}

// Every byte value, then a line end: a file that any translation on the way would change.
std::string FileBytes() {
  std::string bytes;
  // Code 0 comes first, so the length has to travel with the bytes: a reader that stops at a zero
  // would get nothing.
  for (int code = 0; code < kCodes; ++code) bytes.push_back(static_cast<char>(code));
  return bytes + "\r\n";
}

}  // namespace conformance
