// A private X server for the tests of the window host: an Xvfb of its own, started by
// the test, so they run on a machine without a display. A program runs on it as the
// user would run it; keys go in through XTest as real key events, and the window's
// pixels, size and title are read back.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "await_condition.h"
#include "png_file.h"

namespace testing_support {

class XSession {
 public:
  // Starts Xvfb with one screen of that size.
  explicit XSession(int width = 1024, int height = 768);
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;
  ~XSession();

  bool Ready() const { return display_ != nullptr; }
  const std::string& DisplayName() const { return name_; }
  Display* Connection() const { return display_; }

 private:
  // A session that outlives its limit has hung somewhere in the X server: the server is
  // stopped, so that every call on it fails and the test ends instead of waiting.
  void Watch();

  pid_t server_ = -1;
  std::string name_;
  Display* display_ = nullptr;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool ending_ = false;
  std::thread watchdog_;
};

struct Launch {
  std::vector<std::string> arguments;         // the program first
  std::string folder;                         // its current directory
  std::vector<std::string> environment = {};  // NAME=value, added to the test's
  std::string standardOutput = {};            // the file it goes to; "" for one in `folder`
};

// One program on the session, without a terminal, its standard output kept.
class WindowProgram {
 public:
  WindowProgram(XSession& session, const Launch& launch);
  WindowProgram(const WindowProgram&) = delete;
  WindowProgram& operator=(const WindowProgram&) = delete;
  ~WindowProgram();  // kills the program if it still runs

  // Waits for the program's window to be shown, gives it the keyboard and waits for it to
  // take keys.
  bool AwaitWindow();

  Window Id() const { return window_; }
  pid_t Pid() const { return pid_; }

  // The window's pixels as they are now.
  RgbPicture Capture() const;
  // Polls the window until `wanted` holds for its pixels; false if it never does.
  bool AwaitPicture(const std::function<bool(const RgbPicture&)>& wanted) const;
  std::string Title() const;
  bool AwaitTitle(std::string_view part) const;

  // Keys as a keyboard sends them: a key by its X keysym name ("Down", "F1", "a") with
  // modifier names held ("Control_L", "Alt_L", "Shift_L"); text character by character,
  // with Shift where the US layout needs it.
  void Press(std::string_view key, const std::vector<std::string_view>& held = {});
  void PressCharacter(char character, const std::vector<std::string_view>& held = {});
  void Type(std::string_view text);
  // Presses a key that gives the program nothing and waits for the window to have
  // handled it; false if it never does or the program ends.
  bool PressAndAwaitHandled(std::string_view key);
  // The window manager's close button.
  void Close();
  // Whether the window has asked the window manager for full screen (there is no window
  // manager on the session: the test stands in for it).
  bool AwaitFullScreenRequest();
  // Moves the window to the screen's top left corner at that size.
  void PlaceAt(int width, int height);

  std::optional<int> AwaitExit();  // the exit status; empty if it does not end
  bool Ended();                    // the program has ended: its status is taken
  std::string StandardOutput() const;

 private:
  void KeyEvent(unsigned keycode, bool down);
  unsigned KeycodeOf(std::string_view keysymName) const;

  XSession& session_;
  pid_t pid_ = -1;
  Window window_ = 0;
  std::string outputPath_;
  std::optional<int> status_;
};

}  // namespace testing_support
