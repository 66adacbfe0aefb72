/*
 * Runs a program against a virtual X server owned by the test and works it from outside, as a user
 * would. XSession starts Xvfb, takes the display name it chose, opens the connection that later
 * calls share and sets a watchdog thread on the session. WindowProgram forks the program, finds
 * its window by process id, sends keys through XTest and polls pixels, title and properties for
 * the outcome. Keys and captures need the window that AwaitWindow finds, and the session must
 * outlive its programs, which hold a reference to it.
 */
#include "x_session.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace testing_support {

namespace {

constexpr const char* kServer = "Xvfb";
constexpr int kScreenDepth = 24;
constexpr auto kProgramEndLimit = std::chrono::seconds(30);
constexpr auto kSessionLimit = std::chrono::seconds(240);
constexpr int kServerStartLimitMs = 20000;

// The result points into the caller's strings, so they must stay alive and unchanged until the
// exec call; the closing null is how exec finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Xvfb picks a free display number and writes it to the descriptor it is given.
pid_t StartServer(const std::string& screen, std::string& name) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // the server goes with the test, however it ends
    close(pipeEnds[0]);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDERR_FILENO);
    dup2(devNull, STDOUT_FILENO);
    std::vector<std::string> arguments = {
        kServer, "-displayfd", std::to_string(pipeEnds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    execvp(kServer, Pointers(arguments).data());
    _exit(127);
  }
  // With the parent's copy of the write end still open, a server that died at once would give no
  // end of file, and the poll below would sit out its whole limit.
  close(pipeEnds[1]);
  std::string number;
  char ch = 0;
  // The limit applies to the wait before each character. A reply of "99" and a newline gives the
  // name ":99"; end of file with nothing read, as after a failed fork or exec, gives -1.
  pollfd reply{pipeEnds[0], POLLIN, 0};
  while (poll(&reply, 1, kServerStartLimitMs) == 1 && read(pipeEnds[0], &ch, 1) == 1 && ch != '\n') number += ch;
  close(pipeEnds[0]);
  name = ":" + number;
  return number.empty() ? -1 : pid;
}

// A request on a window that has just gone (the program ended between two looks) is no
// reason to end the test, as Xlib's own handler would.
int IgnoreError(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

// False creates an atom that does not exist yet, so the comparison is valid even before the
// program has used the name.
Atom AtomNamed(Display* display, const char* name) { return XInternAtom(display, name, False); }

// Empty when the property is missing, has another type or cannot be read.
std::optional<unsigned long> CardinalProperty(Display* display, Window window, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
          Success ||
      data == nullptr)
    return std::nullopt;
  std::optional<unsigned long> value;
  // Xlib hands out 32-bit items as longs, which are 8 bytes wide on 64-bit systems, so the data is
  // read as unsigned long and not as a 32-bit integer.
  if (count == 1 && format == 32) value = *reinterpret_cast<unsigned long*>(data);
  XFree(data);
  return value;
}

// Looks only at the root's direct children: without a window manager nothing puts a frame around a
// top-level window. Unmapped windows are passed over because the X server refuses them the input
// focus. 0 means none yet, so callers can poll.
Window ViewableWindowOf(Display* display, pid_t pid) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  Window found = 0;
  const Atom pidProperty = AtomNamed(display, "_NET_WM_PID");
  for (unsigned i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes{};
    if (CardinalProperty(display, children[i], pidProperty) == static_cast<unsigned long>(pid) &&
        XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
      found = children[i];
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

XSession::XSession(int width, int height) {
  server_ =
      StartServer(std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(kScreenDepth), name_);
  if (server_ > 0) display_ = XOpenDisplay(name_.c_str());
  // The handler is set for the whole process, not just for this connection.
  XSetErrorHandler(&IgnoreError);
  // The requests that windows send the window manager.
  if (display_ != nullptr) XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  // Started last, so that the thread finds server_ and name_ already settled.
  watchdog_ = std::thread([this] { Watch(); });
}

void XSession::Watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate covers both a spurious wake-up and a session that ended before this thread began
  // to wait.
  if (ended_.wait_for(lock, kSessionLimit, [this] { return ending_; })) return;
  std::fprintf(stderr, "x_session: the session on %s is over its time limit; stopping its server\n", name_.c_str());
  if (server_ > 0) kill(server_, SIGKILL);
}

XSession::~XSession() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  // The watchdog is joined before the server is reaped; otherwise it could send its kill to a
  // process id that the system had given to another process.
  ended_.notify_one();
  watchdog_.join();
  if (display_ != nullptr) XCloseDisplay(display_);
  if (server_ > 0) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
}

WindowProgram::WindowProgram(XSession& session, const Launch& launch)
    : session_(session),
      outputPath_(launch.standardOutput.empty() ? launch.folder + "/standard_output" : launch.standardOutput) {
  std::vector<std::string> arguments = launch.arguments;
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) environment.emplace_back(*variable);
  environment.push_back("DISPLAY=" + session.DisplayName());
  environment.push_back(std::string("LSAN_OPTIONS=print_suppressions=0:suppressions=") + WINDOW_LEAK_SUPPRESSIONS);
  environment.insert(environment.end(), launch.environment.begin(), launch.environment.end());
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // the program goes with the test, however it ends
    setsid();                          // no controlling terminal, as from a desktop launcher
    // 127 is also the status when the program cannot be executed, so AwaitExit shows either
    // failure as exit status 127.
    if (chdir(launch.folder.c_str()) != 0) _exit(127);
    const int output = open(outputPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(output, STDOUT_FILENO);
    // execve does not search PATH: the first argument has to be a path, and a relative one is
    // taken from launch.folder, the current directory by now.
    execve(arguments[0].c_str(), Pointers(arguments).data(), Pointers(environment).data());
    _exit(127);
  }
}

WindowProgram::~WindowProgram() {
  // A status already taken means the process is reaped and its id may be in use again, so no
  // signal may go to it.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool WindowProgram::AwaitWindow() {
  Display* display = session_.Connection();
  // Keeps the window found in window_, which the calls below use.
  if (!AwaitCondition([&] { return (window_ = ViewableWindowOf(display, pid_)) != 0; })) return false;
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window_, &attributes);
  // With no window manager to hand out the focus, the test sets it itself, with the pointer at the
  // window's centre: (320, 200) for a 640 x 400 window.
  XWarpPointer(display, None, window_, 0, 0, 0, 0, attributes.width / 2, attributes.height / 2);
  XSetInputFocus(display, window_, RevertToParent, CurrentTime);
  XSync(display, False);
  return PressAndAwaitHandled("Shift_L");
}

// SDL takes the keyboard's state when it handles the window's focus: a modifier held by
// then for a later key would count as held for the keys before it. It notes each key
// press it has handled in the window's _NET_WM_USER_TIME, so a key that gives the program
// nothing shows when the focus has been handled too.
bool WindowProgram::PressAndAwaitHandled(std::string_view key) {
  const Atom userTime = AtomNamed(session_.Connection(), "_NET_WM_USER_TIME");
  // Read before the key goes out; read afterwards, it might already hold the new time, and the
  // wait would see no change.
  const std::optional<unsigned long> before = CardinalProperty(session_.Connection(), window_, userTime);
  // A millisecond later than the last key, so that its time differs from the last's.
  constexpr unsigned long kLaterMs = 1;
  const unsigned keycode = KeycodeOf(key);
  XTestFakeKeyEvent(session_.Connection(), keycode, True, kLaterMs);
  KeyEvent(keycode, false);
  bool handled = false;
  AwaitCondition([&] {
    const std::optional<unsigned long> now = CardinalProperty(session_.Connection(), window_, userTime);
    handled = now && now != before;
    // Stops the polling early when the program has ended, since its window can then no longer
    // change.
    return handled || Ended();
  });
  return handled && !Ended();
}

// Three bytes a pixel, row by row from the top. Without a window the picture is empty; when the
// server gives no image, as for a window partly off the screen, it keeps its size but is all
// zeros.
RgbPicture WindowProgram::Capture() const {
  if (window_ == 0) return {};
  Display* display = session_.Connection();
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window_, &attributes);
  RgbPicture picture{attributes.width, attributes.height,
                     std::vector<std::uint8_t>(static_cast<std::size_t>(attributes.width * attributes.height * 3))};
  XImage* image = XGetImage(display, window_, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return picture;
  std::uint8_t* out = picture.rgb.data();
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      // The shifts fit masks with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: pixel
      // 0xAA5500 becomes 170, 85, 0.
      const unsigned long pixel = XGetPixel(image, x, y);
      *out++ = static_cast<std::uint8_t>((pixel & image->red_mask) >> 16);
      *out++ = static_cast<std::uint8_t>((pixel & image->green_mask) >> 8);
      *out++ = static_cast<std::uint8_t>(pixel & image->blue_mask);
    }
  }
  XDestroyImage(image);
  return picture;
}

bool WindowProgram::AwaitPicture(const std::function<bool(const RgbPicture&)>& wanted) const {
  // Takes a fresh picture at each look, so `wanted` must cope with an empty one.
  return AwaitCondition([&] { return wanted(Capture()); });
}

std::string WindowProgram::Title() const {
  if (window_ == 0) return "";
  char* name = nullptr;
  if (!XFetchName(session_.Connection(), window_, &name) || name == nullptr) return "";
  std::string title(name);
  XFree(name);
  return title;
}

bool WindowProgram::AwaitTitle(std::string_view part) const {
  return AwaitCondition([&] { return Title().find(part) != std::string::npos; });
}

unsigned WindowProgram::KeycodeOf(std::string_view keysymName) const {
  // Xlib needs a terminated string, which a string_view does not promise, hence the copy.
  const KeySym keysym = XStringToKeysym(std::string(keysymName).c_str());
  return XKeysymToKeycode(session_.Connection(), keysym);
}

void WindowProgram::KeyEvent(unsigned keycode, bool down) {
  // The last argument is a delay in milliseconds; CurrentTime is 0, so the event goes in at once.
  // XSync then waits until the server has processed it.
  XTestFakeKeyEvent(session_.Connection(), keycode, down ? True : False, CurrentTime);
  XSync(session_.Connection(), False);
}

void WindowProgram::Press(std::string_view key, const std::vector<std::string_view>& held) {
  for (std::string_view modifier : held) KeyEvent(KeycodeOf(modifier), true);
  KeyEvent(KeycodeOf(key), true);
  KeyEvent(KeycodeOf(key), false);
  // Released in reverse order: F1 with Control_L and Alt_L held ends with F1 up, Alt_L up,
  // Control_L up.
  for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier) KeyEvent(KeycodeOf(*modifier), false);
}

// Printable ASCII: each character's keysym is its own code; Shift is held where the US
// layout puts the character on a shifted key.
void WindowProgram::PressCharacter(char character, const std::vector<std::string_view>& held) {
  Display* display = session_.Connection();
  const auto keysym = static_cast<KeySym>(static_cast<unsigned char>(character));
  const KeyCode keycode = XKeysymToKeycode(display, keysym);
  // Compares with the key's unshifted symbol: 'A' sits on the key that gives 'a', so Shift is
  // needed, while '1' matches its key directly.
  const bool shifted = XkbKeycodeToKeysym(display, keycode, 0, 0) != keysym;
  const unsigned shift = KeycodeOf("Shift_L");
  for (std::string_view modifier : held) KeyEvent(KeycodeOf(modifier), true);
  if (shifted) KeyEvent(shift, true);
  KeyEvent(keycode, true);
  KeyEvent(keycode, false);
  if (shifted) KeyEvent(shift, false);
  for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier) KeyEvent(KeycodeOf(*modifier), false);
}

void WindowProgram::Type(std::string_view text) {
  for (char ch : text) PressCharacter(ch);
}

// Only asks: the program gets the message and decides itself whether to end, so AwaitExit has to
// follow to learn the outcome.
void WindowProgram::Close() {
  Display* display = session_.Connection();
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = window_;
  message.xclient.message_type = AtomNamed(display, "WM_PROTOCOLS");
  message.xclient.format = 32;
  message.xclient.data.l[0] = static_cast<long>(AtomNamed(display, "WM_DELETE_WINDOW"));
  message.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window_, False, NoEventMask, &message);
  XSync(display, False);
}

bool WindowProgram::AwaitFullScreenRequest() {
  Display* display = session_.Connection();
  const Atom state = AtomNamed(display, "_NET_WM_STATE");
  const Atom fullScreen = AtomNamed(display, "_NET_WM_STATE_FULLSCREEN");
  // The action code for adding a state in the window manager protocol; requests to remove or
  // toggle it do not count.
  constexpr long kAdd = 1;
  return AwaitCondition([&] {
    // Requests sent before this call are still found, as the connection has queued them since the
    // session began. Events read here are used up, whether they match or not.
    while (XPending(display) > 0) {
      XEvent event{};
      XNextEvent(display, &event);
      const XClientMessageEvent& message = event.xclient;
      if (event.type == ClientMessage && message.window == window_ && message.message_type == state &&
          message.data.l[0] == kAdd && static_cast<Atom>(message.data.l[1]) == fullScreen)
        return true;
    }
    return false;
  });
}

void WindowProgram::PlaceAt(int width, int height) {
  XMoveResizeWindow(session_.Connection(), window_, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(session_.Connection(), False);
}

bool WindowProgram::Ended() {
  int status = 0;
  // waitpid gives the status only once, so it is kept. Exit status 3 stays 3; an end by SIGKILL,
  // signal 9, becomes 137.
  if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_)
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return status_.has_value();
}

std::optional<int> WindowProgram::AwaitExit() {
  AwaitCondition([&] { return Ended(); }, kProgramEndLimit);
  return status_;
}

// Gives what has reached the file so far; output still buffered in a running program is missing,
// so wait for its exit to get all of it. A file that cannot be opened reads as "".
std::string WindowProgram::StandardOutput() const {
  std::ifstream in(outputPath_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace testing_support
