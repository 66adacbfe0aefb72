#include "terminal_host.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "colours.h"
#include "control_sequences.h"
#include "cursor_shape.h"
#include "end_placement.h"
#include "poll_clock.h"
#include "write_all.h"

namespace console::terminal {

namespace sequences = ansi::sequences;

namespace {

// A terminal cannot report its cursor shape; the PC's colour underline stands for
// whatever the terminal's own cursor is.
constexpr int kFirstUnderlineStartLine = 6;
constexpr ansi::TerminalSize kAssumedSize{kColumns, kRows};
constexpr std::size_t kReadChunk = 1024;
// How long the way out waits for a device attributes reply still on its way, so
// that it does not land on the shell's command line.
constexpr ansi::Milliseconds kAttributesReplyWait = 100;

ansi::Milliseconds Now() { return posix::MonotonicMilliseconds(); }

// The lines already on the terminal go up into its scrollback: line feeds on the
// bottom row, as many as the terminal has rows.
std::string PushIntoScrollback(int rows) {
  std::string out(sequences::kResetColours);
  out += sequences::CursorPosition(1, rows);
  for (int row = 0; row < rows; ++row) out += sequences::kLineFeed;
  out += sequences::kCursorHome;
  return out;
}

}  // namespace

TerminalHost::TerminalHost(int ttyFd, const ansi::TerminalProfile& profile)
    : tty_(ttyFd), profile_(profile), session_(profile), speaker_(ttyFd, profile) {
  cursorControl_ = sequences::kShowCursor;
}

TerminalHost::~TerminalHost() {
  Release();
  signals_.Uninstall();
  close(tty_);
}

int TerminalHost::Start() {
  if (const int error = signals_.Install()) return error;
  const posix::SignalRecorder::Hold held;  // raw mode and the modes come with their emergency restore
  if (const int error = raw_.Enter(tty_)) {
    GiveBack(Leaving::ForAFailedStart);
    return error;
  }
  session_.SetSize(ReadSize());
  const std::string start = SwitchModesOn() + AskForPageSize();
  errno = 0;
  if (!WriteAll(start)) {
    const int error = errno != 0 ? errno : EIO;
    GiveBack(Leaving::ForAFailedStart);
    return error;
  }
  ArmEmergencyRestore();
  session_.Decoder().AwaitReplies(Now());
  state_ = State::Running;
  return 0;
}

// The old lines go up, every mode goes on with its undo, and the queries go out
// without waiting for their answers.
std::string TerminalHost::SwitchModesOn() {
  std::string out = PushIntoScrollback(session_.Size().rows);
  out += modes_.Switch("", sequences::kResetColours);
  if (profile_.lastColumn == ansi::LastColumn::Stays)
    out += modes_.Switch(sequences::kAutowrapOff, sequences::kAutowrapOn);
  if (profile_.asksKeyboardModes) {
    out += modes_.Switch(sequences::kSaveAndSetEscapeOnAlt, sequences::kRestoreEscapeOnAlt);
    out += sequences::kKittyKeyboardQuery;
  }
  if (profile_.asksCursorStyle) out += sequences::kCursorStyleQuery;
  out += sequences::kDeviceAttributesQuery;
  return out;
}

// A terminal too small for the page is asked once to grow to it, never to shrink;
// xterm does so only where allowWindowOps is set, many terminals never.
std::string TerminalHost::AskForPageSize() const {
  const ansi::TerminalSize size = session_.Size();
  if (ansi::HoldsPage(size) || !profile_.asksToResize) return "";
  return sequences::ResizeTextArea(std::max(size.rows, kRows), std::max(size.columns, kColumns));
}

// The one way back, for every way out: each step undoes one thing the start set up,
// in this order. A fatal signal takes the same steps in RestoreTerminalNow; held back
// while they are taken, it finds them taken and sends nothing again.
void TerminalHost::GiveBack(Leaving leaving) {
  {
    const posix::SignalRecorder::Hold held;
    WriteAll(leaving == Leaving::ForAFailedStart ? ModesUndone() : WayBack());
    raw_.Restore();
    signals_.DisarmEmergencyRestore();
  }
  if (leaving != Leaving::ForAStop) modes_.Clear();
  // Keys typed for the program stay with it rather than reach the shell as commands.
  if (leaving == Leaving::ForTheEnd) tcflush(tty_, TCIFLUSH);
  if (leaving == Leaving::ForAFailedStart) signals_.Uninstall();
  // SIGXFSZ stays as the file layer left it: a report written after a failed save to a
  // file at its size limit fails like the save rather than killing the process.
  speaker_.Silence();
}

// The cursor below what is shown, then the cursor and every mode as they were found.
std::string TerminalHost::WayBack() const { return MoveBelowWhatIsShown() + ModesUndone(); }
std::string TerminalHost::ModesUndone() const { return CursorRestore() + modes_.LeaveAll(); }

// The shell's next line goes below the picture and below the cursor, or below the
// size notice where that is what the terminal shows.
std::string TerminalHost::MoveBelowWhatIsShown() const {
  const ansi::TerminalSize size = session_.Size();
  const int lowest = session_.HoldsPage() ? std::max(ansi::LastDrawnRow(session_.Page()), session_.Cursor().row)
                                          : ansi::SizeNoticeLastRow(size);
  return ansi::MoveBelow(lowest, size);
}

// --- Display ---------------------------------------------------------------

void TerminalHost::Present(const ScreenImage& page, CursorPosition cursor) {
  session_.SetPage(page, cursor);
  Show();
}

// One write: the pending control bytes, the cursor's control, then the page's changes or
// the size notice.
void TerminalHost::Show() {
  if (state_ == State::Released) return;
  if (pendingShape_) TakeShownCursor(*std::exchange(pendingShape_, std::nullopt));
  session_.AddPending(std::exchange(pendingCursor_, std::string()));
  SendAndArm(session_.Update());  // where the way back puts the cursor moves with what is shown
}

// Only the latest control goes out with the next update: it says all the cursor is.
void TerminalHost::SetCursorShape(std::uint16_t shape) {
  std::string control = CursorControlFor(shape);
  if (control == cursorControl_) return;
  pendingCursor_ = control;
  pendingShape_ = shape;
  cursorControl_ = std::move(control);
}

// What the terminal's cursor is once `shape` has gone out. While it is hidden or shows
// a shape of the program's own, every way back puts it right; once it is right again,
// the way back sends nothing for it.
void TerminalHost::TakeShownCursor(std::uint16_t shape) {
  const bool hidden = CursorIsHidden(shape);
  bool programsShape = programsShapeShown_;
  if (!hidden) programsShape = shape != kCursorShapeAtStart;
  if (hidden == cursorHiddenShown_ && programsShape == programsShapeShown_) return;
  cursorHiddenShown_ = hidden;
  programsShapeShown_ = programsShape;
  shapeChanged_ = shapeChanged_ || programsShape;
}

// The terminal's own cursor back: its shape (the style it reported, as far as it has by
// now) and its visibility, each only where the program has changed it.
std::string TerminalHost::CursorRestore() const {
  std::string restore = programsShapeShown_ ? TerminalsOwnShape() : "";
  if (cursorHiddenShown_) restore += sequences::kShowCursor;
  return restore;
}

// Hidden for the hide bit; the start shape is the terminal's own cursor, which needs
// no shape control until the program has set another; otherwise a low start line is a
// block and a high one an underline.
std::string TerminalHost::CursorControlFor(std::uint16_t shape) const {
  if (CursorIsHidden(shape)) return std::string(sequences::kHideCursor);
  const std::string show(sequences::kShowCursor);
  if (shape == kCursorShapeAtStart) return (shapeChanged_ ? TerminalsOwnShape() : "") + show;
  const bool underline = CursorStartLine(shape) >= kFirstUnderlineStartLine;
  switch (profile_.cursorShapes) {
    case ansi::CursorShapes::Decscusr:
      return std::string(underline ? sequences::kUnderlineCursorShape : sequences::kBlockCursorShape) + show;
    case ansi::CursorShapes::LinuxConsole:
      return std::string(underline ? sequences::kLinuxUnderlineCursor : sequences::kLinuxBlockCursor) + show;
    case ansi::CursorShapes::None: return show;
  }
  return show;
}

std::string TerminalHost::TerminalsOwnShape() const {
  switch (profile_.cursorShapes) {
    case ansi::CursorShapes::Decscusr:
      if (profile_.replies.cursorStyle) return sequences::CursorStyle(*profile_.replies.cursorStyle);
      return std::string(sequences::kDefaultCursorShape);
    case ansi::CursorShapes::LinuxConsole: return std::string(sequences::kLinuxDefaultCursor);
    case ansi::CursorShapes::None: return {};
  }
  return {};
}

ansi::TerminalSize TerminalHost::ReadSize() const {
  winsize size{};
  if (ioctl(tty_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return kAssumedSize;
  return ansi::TerminalSize{size.ws_col, size.ws_row};
}

bool TerminalHost::WriteAll(std::string_view bytes) { return state_ == State::Lost || posix::WriteAll(tty_, bytes); }

// A fatal signal finds the emergency restore matching what has gone out: it comes
// before the bytes or after them and the restore's new record, never between.
bool TerminalHost::SendAndArm(std::string_view bytes) {
  const posix::SignalRecorder::Hold held;
  const bool sent = WriteAll(bytes);
  ArmEmergencyRestore();
  return sent;
}

// Running, with the terminal ours to give back.
bool TerminalHost::HoldsTerminal() const { return state_ == State::Running || state_ == State::AwaitingContinue; }

// --- Keys and signals ---------------------------------------------------------

void TerminalHost::CatchBreakRequests(std::atomic<bool>* flag) {
  session_.CatchBreakRequests(flag);
  signals_.SetBreakFlag(flag);
}

// While the size notice hides the page no key is handed out but for the break, which
// ends the program at this read.
PcKey TerminalHost::WaitKey() {
  while (!session_.KeyReady()) AwaitInput(std::nullopt);
  return session_.PopKey();
}

void TerminalHost::DiscardQueuedKeys() {
  ReadWaitingInput();
  session_.DiscardKeys();
}

// Waits without spinning for terminal bytes, a recorded signal, the decoder's
// deadline or `until`, whichever comes first, and handles what came.
void TerminalHost::AwaitInput(std::optional<ansi::Milliseconds> until) {
  std::array<pollfd, 2> watched{{{state_ == State::Lost ? -1 : tty_, POLLIN, 0}, {signals_.EventFd(), POLLIN, 0}}};
  const int ready =
      poll(watched.data(), watched.size(), posix::PollTimeout(posix::Earliest(session_.Decoder().Deadline(), until)));
  if (ready > 0) {
    if (watched[1].revents != 0) HandleSignals();
    if (watched[0].revents != 0) ReadTerminal();
  }
  TakeDecodedInput();
}

void TerminalHost::ReadTerminal() {
  std::array<std::uint8_t, kReadChunk> bytes{};
  const ssize_t count = read(tty_, bytes.data(), bytes.size());
  if (count > 0) {
    session_.Decoder().Feed(std::span<const std::uint8_t>(bytes.data(), static_cast<std::size_t>(count)), Now());
    return;
  }
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // The terminal hung up: nobody is left to type, so the program is asked to end.
  state_ = State::Lost;
  session_.RequestBreak();
}

// Takes in whatever the terminal has sent so far, without waiting.
void TerminalHost::ReadWaitingInput() {
  pollfd watched{tty_, POLLIN, 0};
  while (state_ != State::Lost && poll(&watched, 1, 0) > 0) ReadTerminal();
  TakeDecodedInput();
}

void TerminalHost::TakeDecodedInput() {
  for (const ansi::InputEvent& reply : session_.TakeInput(Now())) HandleInput(reply);
}

void TerminalHost::HandleInput(const ansi::InputEvent& event) {
  switch (event.kind) {
    case ansi::InputKind::Key:
    case ansi::InputKind::BreakRequest: return;  // the session's own
    case ansi::InputKind::KittyFlags: TakeKittyReply(); return;
    case ansi::InputKind::DeviceAttributes:
    case ansi::InputKind::CtermAttributes: TakeAttributesReply(event.value); return;
    case ansi::InputKind::CursorStyle: TakeCursorStyleReply(event.value); return;
    case ansi::InputKind::CursorPosition: return;  // the size comes from the tty
  }
}

// Only a reply ahead of the attributes reply answers our own query.
void TerminalHost::TakeKittyReply() {
  ansi::QueryReplies& replies = profile_.replies;
  if (replies.attributesAnswered || replies.kittyKeyboardGranted) return;
  replies.kittyKeyboardGranted = true;
  SendAndArm(modes_.Switch(sequences::kKittyPushDisambiguate, sequences::kKittyPop));
  session_.Decoder().SetKittyKeyboard(replies.kittyKeyboardGranted);
}

// Only a reply ahead of the attributes reply answers our own query.
void TerminalHost::TakeCursorStyleReply(int style) {
  ansi::QueryReplies& replies = profile_.replies;
  if (replies.attributesAnswered || replies.cursorStyle) return;
  replies.cursorStyle = style;
  if (programsShapeShown_) ArmEmergencyRestore();
}

// The time the reply took is the round trip to the terminal, which the Esc deadline covers.
void TerminalHost::TakeAttributesReply(ansi::Milliseconds roundTrip) {
  ansi::QueryReplies& replies = profile_.replies;
  if (replies.attributesAnswered) return;
  replies.attributesAnswered = true;
  replies.roundTripMs = roundTrip;
  session_.Decoder().SetEscapeDeadline(ansi::EscapeDeadlineFor(roundTrip));
}

void TerminalHost::HandleSignals() {
  bool resized = false;  // a window dragged wider sends many; one repaint answers them all
  for (posix::SignalEvent event : signals_.TakeEvents()) {
    switch (event) {
      case posix::SignalEvent::Break:
        session_.RequestBreak();  // the handler has stored the flag already; storing again is harmless
        break;
      case posix::SignalEvent::Resize: resized = true; break;
      case posix::SignalEvent::Stop: Suspend(); break;
      case posix::SignalEvent::Continue: OnContinue(); break;
    }
  }
  if (resized) OnResize();
}

void TerminalHost::OnResize() {
  session_.SetSize(ReadSize());
  session_.Invalidate();
  Show();
}

// Our own stop has already taken the terminal back; its continue is no news.
void TerminalHost::OnContinue() {
  if (state_ == State::AwaitingContinue)
    state_ = State::Running;
  else
    Resume();
}

// A stop from outside: the terminal goes back as it was found, then the process stops.
void TerminalHost::Suspend() {
  if (!HoldsTerminal()) return;
  state_ = State::Stopped;
  GiveBack(Leaving::ForAStop);
  signals_.StopProcess();
  // Continued: the terminal is taken back before anything else is drawn.
  Resume();
  state_ = State::AwaitingContinue;
}

// Continued: take the terminal back (someone else may have had it) and repaint whole.
void TerminalHost::Resume() {
  if (state_ == State::NotStarted || state_ == State::Released) return;
  const posix::SignalRecorder::Hold held;  // raw mode comes back with the emergency restore of it
  raw_.Reenter();
  if (state_ == State::Stopped) session_.PutPendingFirst(modes_.EnterAll() + cursorControl_);
  session_.SetSize(ReadSize());
  if (!session_.HoldsPage()) session_.ForgetNotice();
  session_.Invalidate();
  Show();
}

void TerminalHost::ArmEmergencyRestore() {
  signals_.ArmEmergencyRestore(posix::EmergencyRestore{tty_, raw_.Found(), WayBack(), profile_.consoleTone});
}

// --- Speaker -------------------------------------------------------------------

void TerminalHost::StartTone(double hz) { session_.AddPending(speaker_.StartTone(hz)); }
void TerminalHost::StopTone() { speaker_.StopTone(); }
void TerminalHost::Bell() { session_.AddPending(speaker_.Bell()); }

void TerminalHost::Sleep(std::uint16_t ms) {
  const ansi::Milliseconds until = Now() + ms;
  while (Now() < until) AwaitInput(until);
}

// --- Process ---------------------------------------------------------------------

void TerminalHost::Release() {
  if (!HoldsTerminal() && state_ != State::Lost) return;
  AwaitAttributesReply();
  // The way back gives the cursor back; the exit procedure's own restore would send it twice.
  pendingCursor_.clear();
  pendingShape_.reset();
  Show();
  GiveBack(Leaving::ForTheEnd);
  state_ = State::Released;
}

// The answer to the start-up query must not arrive after the terminal is given back,
// where the shell would read it as typed text.
void TerminalHost::AwaitAttributesReply() {
  const ansi::Milliseconds until = Now() + kAttributesReplyWait;
  while (!profile_.replies.attributesAnswered && state_ != State::Lost && Now() < until) AwaitInput(until);
}

void TerminalHost::WriteStandardOutput(std::string_view bytes) { posix::WriteAll(STDOUT_FILENO, bytes); }

void TerminalHost::EndProcess(int exitCode) {
  Release();
  std::fflush(nullptr);
  std::exit(exitCode);
}

}  // namespace console::terminal
