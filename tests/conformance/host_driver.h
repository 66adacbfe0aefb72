// The host driver: how the conformance suite works a host without knowing it. A driver
// starts a scenario (scenarios.h) on its host, plays the user (keys, the break request),
// and reads back what the host did, in the PC's own terms: the page shown, the speaker,
// the files, the end.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console_host.h"
#include "pc_keyboard.h"
#include "screen.h"

namespace conformance {

// A key as the user presses it, in no host's own terms: a named key or a character, with
// the modifiers held. Each driver turns it into what its world delivers.
struct Key {
  std::optional<console::KeyName> name;  // empty: the character
  char32_t character = 0;
  console::Modifiers modifiers = 0;
};
inline Key Named(console::KeyName name, console::Modifiers modifiers = 0) { return Key{name, 0, modifiers}; }
inline Key Character(char32_t character, console::Modifiers modifiers = 0) {
  return Key{std::nullopt, character, modifiers};
}

// The screen as the host shows it, read back as PC cells.
struct ShownScreen {
  console::ScreenImage page{};
  console::CursorPosition cursor{};
  std::string unreadable;  // the cells the driver could not read back, described; "" when none
};

// The speaker as a listener can tell it on this host: every change of the sound (its pitch
// in Hz, 0 for silence), or, on a host that only has a bell for it, one entry a sound that
// began (its pitch 0, unknown).
struct SpeakerLog {
  bool onsetsOnly = false;
  std::vector<double> sounds;
};

struct Ending {
  int exitCode = -1;  // -1 when the process did not exit by itself (a signal killed it)
  std::string standardOutput;
};

class HostDriver {
 public:
  virtual ~HostDriver() = default;

  // Before Start: a file the program's directory already holds.
  virtual void PlaceFile(const std::string& name, const std::string& bytes) = 0;
  // Runs the scenario of that name on the host.
  virtual void Start(std::string_view scenario) = 0;

  virtual void Press(const Key& key) = 0;
  virtual void RequestBreak() = 0;

  // Gives the host time until the condition holds; false when it never came. The
  // observations below are read inside such a condition or after WaitForEnd.
  virtual bool WaitUntil(const std::function<bool()>& condition) = 0;
  // The program has ended and the host has shown everything it was given.
  virtual bool WaitForEnd() = 0;

  virtual ShownScreen Shown() = 0;
  virtual SpeakerLog Speaker() = 0;
  // Every file in the program's directory, by name: what a save leaves behind.
  virtual std::map<std::string, std::string> Files() = 0;
  virtual std::optional<Ending> Ended() = 0;
  // After the end the host still shows the cursor where the program left it. A host that
  // hands its display to a shell may move it there instead (the terminal host does).
  virtual bool KeepsTheCursorAfterTheEnd() const { return true; }
  // The host draws standard output on its screen at the cursor, as DOS did, rather than
  // leave it to a terminal or a log.
  virtual bool DrawsStandardOutput() const { return false; }
};

// One host under test: its name in the test names and how to make a fresh driver for it.
struct HostUnderTest {
  const char* name;
  std::unique_ptr<HostDriver> (*make)();
};

}  // namespace conformance
