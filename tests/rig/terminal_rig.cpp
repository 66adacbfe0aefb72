/*
 * Runs a program on a pseudo-terminal against a libvterm screen, so a test can type, wait and look
 * at the result. Nothing is read in the background: the wait methods call PumpOnce, which moves
 * terminal bytes through the mode tracker, the emulator and the transcript, and collects the pipes
 * and process events. libvterm calls back into the rig, and its replies to queries go to the
 * program as input. Screen queries show only what has been pumped so far.
 */
#include "terminal_rig.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "cp437.h"
#include "emulated_screen.h"

namespace rig {

namespace {

constexpr Duration kPollSlice{10};  // how often a time-based condition is looked at
constexpr std::size_t kReadChunk = 65536;

// The user pointer is the rig passed to libvterm in the constructor, so the rig must keep its
// address.
TerminalRig& RigOf(void* user) { return *static_cast<TerminalRig*>(user); }

int OnSetTermProp(VTermProp prop, VTermValue* value, void* user) {
  // VTermValue is a union, so the boolean may be read only for a property of that type.
  if (vterm_get_prop_type(prop) == VTERM_VALUETYPE_BOOL) RigOf(user).OnTermProp(prop, value->boolean != 0);
  return 1;
}

int OnBellRung(void* user) {
  RigOf(user).OnBell();
  return 1;
}

std::string Utf8Of(const std::u32string& glyphs) {
  std::string text;
  for (char32_t glyph : glyphs) console::AppendUtf8(text, glyph);
  return text;
}

int OnScrollbackLine(int columns, const VTermScreenCell* cells, void* user) {
  std::u32string glyphs;
  for (int col = 0; col < columns; ++col) glyphs += ScreenCellOf(cells[col]).glyph;
  RigOf(user).OnScrollback(Utf8Of(glyphs));
  return 1;
}

void OnTerminalReply(const char* bytes, std::size_t length, void* user) { RigOf(user).OnReply(bytes, length); }

const VTermScreenCallbacks kScreenCallbacks = [] {
  VTermScreenCallbacks callbacks{};
  callbacks.settermprop = &OnSetTermProp;
  callbacks.bell = &OnBellRung;
  callbacks.sb_pushline = &OnScrollbackLine;
  return callbacks;
}();

// The terminal's input queue can be full while the program is busy; wait for room
// as a real terminal would, but not for ever.
bool WriteAll(int fd, std::string_view bytes) {
  // A write may take only part of the bytes, so the rest is sent in further rounds. The time limit
  // starts anew at each wait for room.
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (errno == EINTR) continue;
    pollfd room{fd, POLLOUT, 0};
    if (errno != EAGAIN || poll(&room, 1, static_cast<int>(kDefaultTimeout.count())) != 1) return false;
  }
  return true;
}

std::string RightTrimmed(std::string text) {
  // For a blank string find_last_not_of gives npos, and npos + 1 is 0, so all of it is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

Colour PaletteColour(int index) { return Colour{Colour::Kind::Palette, index}; }

Colour RgbColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return Colour{Colour::Kind::Rgb, 0, red, green, blue};
}

std::string Describe(const Colour& colour) {
  switch (colour.kind) {
    case Colour::Kind::Default: return "default";
    case Colour::Kind::Palette: return "palette " + std::to_string(colour.index);
    case Colour::Kind::Rgb: {
      std::array<char, 8> hex{};
      std::snprintf(hex.data(), hex.size(), "#%02X%02X%02X", colour.red, colour.green, colour.blue);
      return hex.data();
    }
  }
  return "?";
}

TerminalRig::TerminalRig(LaunchOptions options)
    : process_(options), size_(options.size), replyDelay_(options.replyDelay), lastOutput_(Clock::now()) {
  settingsAtStart_ = process_.InitialSettings();
  // ReadTerminal drains the master until a read would block, and WriteAll relies on EAGAIN to wait
  // for room.
  fcntl(process_.Master(), F_SETFL, fcntl(process_.Master(), F_GETFL) | O_NONBLOCK);
  vterm_ = vterm_new(size_.rows, size_.columns);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &OnTerminalReply, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);  // so a switch to it is reported
  vterm_screen_reset(screen_, 1);
  // Goes to the emulator alone, so it shows on the screen but not in the transcript or the mode
  // tracker.
  vterm_input_write(vterm_, options.shownBefore.data(), options.shownBefore.size());
}

TerminalRig::~TerminalRig() { vterm_free(vterm_); }

void TerminalRig::Type(std::string_view bytes) {
  if (!WriteAll(process_.Master(), bytes)) throw std::runtime_error("the program does not take its input");
}

// Called from inside libvterm, so a reply that cannot be delivered is dropped, not thrown.
void TerminalRig::OnReply(const char* bytes, std::size_t length) {
  if (replyDelay_ == Duration{0}) {
    WriteAll(process_.Master(), std::string_view(bytes, length));
    return;
  }
  delayedReplies_.push_back({Clock::now() + replyDelay_, std::string(bytes, length)});
}

void TerminalRig::SendDueReplies() {
  // Replies share one delay, so the queue is in order of due time and the front decides. With 200
  // ms, replies made at 0 and 50 ms fall due at 200 and 250 ms.
  while (!delayedReplies_.empty() && delayedReplies_.front().due <= Clock::now()) {
    WriteAll(process_.Master(), delayedReplies_.front().bytes);
    delayedReplies_.pop_front();
  }
}

void TerminalRig::Resize(TerminalSize size) {
  size_ = size;
  vterm_set_size(vterm_, size.rows, size.columns);
  winsize window{};
  window.ws_col = static_cast<unsigned short>(size.columns);
  window.ws_row = static_cast<unsigned short>(size.rows);
  // The kernel sends SIGWINCH to the foreground group when the size changes; by then the emulator
  // has its new size.
  ioctl(process_.Master(), TIOCSWINSZ, &window);
}

// Reaches the program alone, not its whole process group as a typed Ctrl-C would.
void TerminalRig::SendSignal(int signal) { kill(process_.ProgramId(), signal); }

// Asked through the master, because the slave is not the rig's controlling terminal and Linux
// would refuse the call there.
pid_t TerminalRig::ForegroundGroup() const { return tcgetpgrp(process_.Master()); }

void TerminalRig::WriteFromAnotherProgram(std::string_view bytes) {
  // Bytes written to the slave come out at the master among the program's own, so ReadTerminal
  // treats them alike.
  if (!WriteAll(process_.Slave(), bytes)) throw std::runtime_error("the terminal takes no output");
}

void TerminalRig::OnTermProp(int prop, bool value) {
  if (prop == VTERM_PROP_CURSORVISIBLE) cursorVisible_ = value;
  if (prop == VTERM_PROP_ALTSCREEN && value) alternateScreenSeen_ = true;
}

// --- Pumping --------------------------------------------------------------------------

void TerminalRig::ReadTerminal() {
  std::array<char, kReadChunk> buffer{};
  // Reads until nothing is waiting. The slave that PtyProcess keeps open stops the master from
  // reporting a hangup once the program has gone.
  for (;;) {
    const ssize_t got = read(process_.Master(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    const std::string_view bytes(buffer.data(), static_cast<std::size_t>(got));
    modes_.Feed(bytes);
    vterm_input_write(vterm_, bytes.data(), bytes.size());
    transcript_ += bytes;
    lastOutput_ = Clock::now();
  }
}

// One read per call: the pipes block, so a second could hang when poll has promised only the
// first. End of file and errors both take the stream out of later polls.
void TerminalRig::ReadPipe(int fd, std::string& into, bool& atEnd) {
  std::array<char, kReadChunk> buffer{};
  ssize_t got = 0;
  do {
    got = read(fd, buffer.data(), buffer.size());
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    atEnd = true;
    return;
  }
  into.append(buffer.data(), static_cast<std::size_t>(got));
}

// The terminal is read to its end first, so what the program wrote to it before its
// standard output is already seen.
void TerminalRig::NoteStandardOutput() {
  if (firstStdout_ || stdout_.empty()) return;
  ReadTerminal();
  firstStdout_ = FirstStandardOutput{SettingsNow(), cursorVisible_, modes_.LastAction(kAutowrapMode)};
}

void TerminalRig::ReadEvents() {
  // A failed exec makes ReadEvent throw, and the error passes through the wait to the test.
  const std::optional<ProcessEvent> event = process_.ReadEvent();
  if (!event) {
    eventsAtEnd_ = true;  // the session leader has gone
    return;
  }
  switch (event->kind) {
    case ProcessEvent::Kind::Exited:
    case ProcessEvent::Kind::Killed:
      ending_ = event;
      stopped_ = false;
      return;
    case ProcessEvent::Kind::Stopped: stopped_ = true; return;
    case ProcessEvent::Kind::Continued:
      stopped_ = false;
      continued_ = true;
      return;
  }
}

void TerminalRig::PumpOnce(Clock::time_point until) {
  const auto left = std::chrono::duration_cast<Duration>(until - Clock::now());
  // A deadline already past clamps to 0, since poll would take a negative timeout as no limit.
  const int timeout = static_cast<int>(std::clamp(left, Duration{0}, kPollSlice).count());
  // poll skips negative descriptors; a stream at its end would otherwise be ready at once on each
  // call.
  std::array<pollfd, 4> fds{{{process_.Master(), POLLIN, 0},
                             {eventsAtEnd_ ? -1 : process_.EventPipe(), POLLIN, 0},
                             {stdoutAtEnd_ ? -1 : process_.StandardOutput(), POLLIN, 0},
                             {stderrAtEnd_ ? -1 : process_.StandardError(), POLLIN, 0}}};
  const int ready = poll(fds.data(), fds.size(), timeout);
  // Ahead of the early return, so replies go out even when poll times out.
  SendDueReplies();
  if (ready <= 0) return;
  if (fds[0].revents != 0) ReadTerminal();
  if (fds[2].revents != 0) {
    ReadPipe(process_.StandardOutput(), stdout_, stdoutAtEnd_);
    NoteStandardOutput();
  }
  if (fds[3].revents != 0) ReadPipe(process_.StandardError(), stderr_, stderrAtEnd_);
  if (fds[1].revents != 0) ReadEvents();
}

// --- Waits ------------------------------------------------------------------------------

bool TerminalRig::WaitUntil(const std::function<bool()>& condition, Duration timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    // Tested before the deadline, so a zero timeout still gets one look and the last pump still
    // counts.
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    PumpOnce(deadline);
  }
}

bool TerminalRig::WaitForText(int row, std::string_view utf8, Duration timeout) {
  // RowText drops trailing blanks, so a search text must not count on them.
  return WaitUntil([&] { return RowText(row).find(utf8) != std::string::npos; }, timeout);
}

bool TerminalRig::WaitForQuiet(Duration quiet, Duration timeout) {
  // Only terminal bytes count as output here, not the pipes; the time starts at construction.
  return WaitUntil([&] { return Clock::now() - lastOutput_ >= quiet; }, timeout);
}

bool TerminalRig::WaitForExit(Duration timeout) {
  const bool ended = WaitUntil([&] { return ending_ && stdoutAtEnd_ && stderrAtEnd_; }, timeout);
  // Terminal bytes may still be unread when the end event and both ends of file have arrived.
  ReadTerminal();
  return ended;
}

bool TerminalRig::WaitForStop(Duration timeout) {
  return WaitUntil([&] { return stopped_; }, timeout);
}

bool TerminalRig::WaitForContinue(Duration timeout) {
  // continued_ is not cleared by a later stop, hence the test of stopped_ as well.
  return WaitUntil([&] { return continued_ && !stopped_; }, timeout);
}

// --- Reading the screen -------------------------------------------------------------------

ScreenCell TerminalRig::Cell(int col, int row) const {
  VTermScreenCell cell{};
  // The rig counts from 1 and libvterm from 0, with the row first: Cell(3, 2) reads VTermPos{1,
  // 2}.
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  return ScreenCellOf(cell);
}

std::string TerminalRig::RowText(int row) const { return Text(row, 1, size_.columns); }

std::string TerminalRig::Text(int row, int fromCol, int toCol) const {
  std::u32string glyphs;
  for (int col = fromCol; col <= toCol; ++col) glyphs += Cell(col, row).glyph;
  return RightTrimmed(Utf8Of(glyphs));
}

std::string TerminalRig::ScreenText() const {
  std::string text;
  for (int row = 1; row <= size_.rows; ++row) text += RowText(row) + "\n";
  return text;
}

CursorState TerminalRig::Cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return CursorState{position.col + 1, position.row + 1, cursorVisible_};
}

bool TerminalRig::PenIsDefault() const {
  VTermState* state = vterm_obtain_state(vterm_);
  VTermValue value{};
  for (VTermAttr flag : {VTERM_ATTR_BOLD, VTERM_ATTR_BLINK, VTERM_ATTR_REVERSE, VTERM_ATTR_ITALIC}) {
    vterm_state_get_penattr(state, flag, &value);
    if (value.boolean) return false;
  }
  vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &value);
  if (value.number != 0) return false;
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
  // A colour set explicitly fails this even if it looks like the default.
  if (!VTERM_COLOR_IS_DEFAULT_FG(&value.color)) return false;
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
  return VTERM_COLOR_IS_DEFAULT_BG(&value.color);
}

termios TerminalRig::SettingsNow() const {
  termios now{};
  tcgetattr(process_.Slave(), &now);
  return now;
}

std::size_t TerminalRig::UnreadInput() const {
  int count = 0;
  // While the terminal is in canonical mode, Linux counts only finished lines here.
  if (ioctl(process_.Slave(), FIONREAD, &count) != 0) return 0;
  return static_cast<std::size_t>(count);
}

// Returns an empty string when no compared setting differs; a changed entry reads like "c_cc[6] 1
// -> 0; ", with the values in decimal.
std::string SettingsDifference(const termios& before, const termios& after) {
  std::string difference;
  const auto compare = [&](const char* name, unsigned long was, unsigned long is) {
    if (was != is) difference += std::string(name) + " " + std::to_string(was) + " -> " + std::to_string(is) + "; ";
  };
  compare("c_iflag", before.c_iflag, after.c_iflag);
  compare("c_oflag", before.c_oflag, after.c_oflag);
  compare("c_cflag", before.c_cflag, after.c_cflag);
  compare("c_lflag", before.c_lflag, after.c_lflag);
  for (std::size_t i = 0; i < NCCS; ++i) {
    compare(("c_cc[" + std::to_string(i) + "]").c_str(), before.c_cc[i], after.c_cc[i]);
  }
  compare("input speed", cfgetispeed(&before), cfgetispeed(&after));
  compare("output speed", cfgetospeed(&before), cfgetospeed(&after));
  return difference;
}

}  // namespace rig
