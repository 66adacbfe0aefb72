#include "door_host.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "colours.h"
#include "control_sequences.h"
#include "cursor_shape.h"
#include "poll_clock.h"

namespace console::door {

namespace sequences = ansi::sequences;

namespace {

constexpr int kNoteRow = 12;
constexpr int kMessageRow = kRows;
constexpr int kFarCorner = 255;

ansi::Milliseconds Now() { return posix::MonotonicMilliseconds(); }

// A line on its own on the caller's screen, in the default colours, over whatever the row held.
std::string LineAt(int row, std::string_view text) {
  std::string out(sequences::kResetColours);
  out += sequences::CursorPosition(1, row);
  out += sequences::kEraseToEndOfLine;
  out += text;
  return out;
}

// The client's size, from where a move to its far corner leaves the cursor, and what it
// is, from its device attributes reply, which CTerm answers with its name. Neither
// answer is waited for: the first picture goes out for an 80 x 25 ANSI-BBS client,
// and a reply that says otherwise repaints it.
std::string StartQueries() {
  std::string out = sequences::CursorPosition(kFarCorner, kFarCorner);
  out += sequences::kCursorPositionQuery;
  out += sequences::kDeviceAttributesQuery;
  return out;
}

std::tm LocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

DoorHost::DoorHost(DoorLink& link, const DoorSettings& settings)
    : link_(link),
      settings_(settings),
      session_(ansi::BbsProfile()),
      files_([time = LocalTime(), alias = settings.caller.alias](const std::string& target, unsigned attempt) {
        return StoredName(target, alias, time, attempt);
      }) {}

DoorHost::~DoorHost() {
  Release();
  signals_.Uninstall();
}

int DoorHost::Start() {
  if (const int error = signals_.Install()) return error;
  if (const int error = link_.Open()) {
    signals_.Uninstall();
    return error;
  }
  if (const termios* found = link_.FoundSettings())
    signals_.ArmEmergencyRestore(posix::EmergencyRestore{link_.InputFd(), *found, "", false});
  running_ = true;
  lastKeyAt_ = Now();
  if (settings_.timeLeft) endsAt_ = lastKeyAt_ + *settings_.timeLeft;
  Send(StartQueries() + std::string(sequences::kResetColours) + std::string(sequences::kCursorHome) +
       std::string(sequences::kEraseScreen));
  session_.Decoder().SetEscapeDeadline(ansi::EscapeDeadlineFor(0, ansi::EscapeLink::Bbs));
  session_.Decoder().AwaitReplies(Now());
  if (settings_.note != nullptr) ShowNote();
  return 0;
}

// The note waits for a key of its own, which goes no further; the break still ends the door.
void DoorHost::ShowNote() {
  Send(LineAt(kNoteRow, settings_.note));
  while (!session_.KeyReady()) AwaitInput(std::nullopt);
  lastKeyAt_ = Now();
  if (IsBreakKey(session_.PopKey()))
    session_.RequestBreak();
  else
    Send(LineAt(kNoteRow, ""));
}

// --- Display ---------------------------------------------------------------

void DoorHost::Present(const ScreenImage& page, CursorPosition cursor) {
  session_.SetPage(page, cursor);
  Show();
}

void DoorHost::Show() {
  if (running_) Send(session_.Update());
}

// A caller who has gone is a break: the program ends at its next key, nothing half-saved.
void DoorHost::Send(std::string_view bytes) {
  if (!link_.Write(bytes)) session_.RequestBreak();
}

// A BBS client shows its cursor or hides it, where it takes the control at all; it has no
// shapes to choose from.
void DoorHost::SetCursorShape(std::uint16_t shape) {
  cursorWantedHidden_ = CursorIsHidden(shape);
  ShowCursorState();
}

void DoorHost::ShowCursorState() {
  if (!session_.Profile().hidesCursor || cursorWantedHidden_ == cursorHidden_) return;
  cursorHidden_ = cursorWantedHidden_;
  session_.AddPending(cursorHidden_ ? sequences::kHideCursor : sequences::kShowCursor);
}

// The time the reply took is the round trip to the caller, which the Esc deadline covers.
void DoorHost::TakeRoundTrip(ansi::Milliseconds roundTrip) {
  session_.Decoder().SetEscapeDeadline(ansi::EscapeDeadlineFor(roundTrip, ansi::EscapeLink::Bbs));
}

// CTerm's own controls from now on: autowrap off, which its renderer counts on, and the cursor
// as the program has it.
void DoorHost::TakeCterm() {
  if (session_.Profile().identity == ansi::TerminalIdentity::Cterm) return;
  session_.SetProfile(ansi::ProfileFor(ansi::TerminalIdentity::Cterm));
  if (session_.Profile().lastColumn == ansi::LastColumn::Stays && !autowrapOff_) {
    session_.AddPending(sequences::kAutowrapOff);
    autowrapOff_ = true;
  }
  ShowCursorState();
}

// --- Keys, signals and time -----------------------------------------------------

void DoorHost::CatchBreakRequests(std::atomic<bool>* flag) {
  session_.CatchBreakRequests(flag);
  signals_.SetBreakFlag(flag);
}

PcKey DoorHost::WaitKey() {
  while (!session_.KeyReady()) AwaitInput(std::nullopt);
  lastKeyAt_ = Now();
  return session_.PopKey();
}

void DoorHost::DiscardQueuedKeys() {
  ReadWaitingInput();
  session_.DiscardKeys();
}

void DoorHost::AwaitInput(std::optional<ansi::Milliseconds> until) {
  const std::optional<ansi::Milliseconds> wake =
      posix::Earliest(posix::Earliest(session_.Decoder().Deadline(), until), NextTimeLimit());
  std::array<pollfd, 2> watched{{{link_.Lost() ? -1 : link_.InputFd(), POLLIN, 0}, {signals_.EventFd(), POLLIN, 0}}};
  const int ready = poll(watched.data(), watched.size(), posix::PollTimeout(wake));
  if (ready > 0) {
    if (watched[1].revents != 0) HandleSignals();
    if (watched[0].revents != 0) ReadLink();
  }
  TakeInput();
  EndIfOutOfTime();
}

void DoorHost::ReadLink() {
  std::string data;
  const bool open = link_.Read(data);
  if (!data.empty())
    session_.Decoder().Feed(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), Now());
  if (!open) session_.RequestBreak();
}

void DoorHost::ReadWaitingInput() {
  pollfd watched{link_.InputFd(), POLLIN, 0};
  while (!link_.Lost() && poll(&watched, 1, 0) > 0) ReadLink();
  TakeInput();
}

void DoorHost::TakeInput() {
  for (const ansi::InputEvent& reply : session_.TakeInput(Now())) TakeReply(reply);
}

void DoorHost::TakeReply(const ansi::InputEvent& reply) {
  switch (reply.kind) {
    case ansi::InputKind::CursorPosition:
      if (session_.Profile().sizeByCursorReport) session_.SetSize({reply.position.col, reply.position.row});
      break;
    case ansi::InputKind::CtermAttributes:
      TakeRoundTrip(reply.value);
      TakeCterm();
      break;
    case ansi::InputKind::DeviceAttributes: TakeRoundTrip(reply.value); return;
    default: return;
  }
  Show();
}

// Only the break signals mean anything here: a door has no window to resize and no job
// control over it.
void DoorHost::HandleSignals() {
  for (posix::SignalEvent event : signals_.TakeEvents())
    if (event == posix::SignalEvent::Break) session_.RequestBreak();
}

std::optional<ansi::Milliseconds> DoorHost::NextTimeLimit() const {
  if (!running_) return std::nullopt;
  return posix::Earliest(lastKeyAt_ + settings_.idleLimit, endsAt_);
}

// Only while the program waits for a key: no save is ever under way then.
void DoorHost::EndIfOutOfTime() {
  if (!running_ || session_.KeyReady()) return;
  const ansi::Milliseconds now = Now();
  if (endsAt_ && now >= *endsAt_) EndForTime("Your time on the board is up. Goodbye.", kTimeUpStatus);
  if (now >= lastKeyAt_ + settings_.idleLimit)
    EndForTime("No key for too long: the door has closed. Goodbye.", kIdleLimitStatus);
}

void DoorHost::EndForTime(const char* why, int status) {
  Send(LineAt(kMessageRow, why));
  EndProcess(status);
}

// --- Speaker -------------------------------------------------------------------

// A client has no speaker to hold a tone: each tone is one bell.
void DoorHost::StartTone(double) {
  if (!std::exchange(soundingTone_, true)) session_.AddPending(sequences::kBell);
}
void DoorHost::StopTone() { soundingTone_ = false; }
void DoorHost::Bell() { session_.AddPending(sequences::kBell); }

void DoorHost::Sleep(std::uint16_t ms) {
  const ansi::Milliseconds until = Now() + ms;
  while (Now() < until) AwaitInput(until);
}

// --- Files: the inbox ------------------------------------------------------------

HostError DoorHost::Create(std::string_view name, HostFileHandle& file) { return files_.Create(name, file); }
HostError DoorHost::Write(HostFileHandle file, std::span<const std::uint8_t> bytes, std::size_t& written) {
  return files_.Write(file, bytes, written);
}

// The application is in the inbox before its log line is written: a line never names a
// file that is not there. A log that cannot be written does not undo the save.
HostError DoorHost::Commit(HostFileHandle file) {
  if (const HostError error = files_.Commit(file)) return error;
  const std::string& stored = files_.LastCommittedName();
  const std::string line = LogLine(LocalTime(), settings_.caller, KindOf(stored), stored);
  if (const int error = AppendToLog(kInboxLogName, line))
    std::fprintf(stderr, "door: cannot add %s to %s: %s\n", stored.c_str(), kInboxLogName, std::strerror(error));
  return 0;
}
void DoorHost::Discard(HostFileHandle file) { files_.Discard(file); }

// --- Process ---------------------------------------------------------------------

void DoorHost::Release() {
  if (!running_) return;
  Show();
  std::string back(sequences::kResetColours);
  if (cursorHidden_) back += sequences::kShowCursor;
  if (autowrapOff_) back += sequences::kAutowrapOn;
  Send(back);
  link_.Restore();
  signals_.DisarmEmergencyRestore();
  running_ = false;
}

// The caller's screen is the door's standard output: the report goes there, as DOS wrote it.
void DoorHost::WriteStandardOutput(std::string_view bytes) { link_.Write(bytes); }

void DoorHost::EndProcess(int exitCode) {
  Release();
  std::fflush(nullptr);
  std::exit(exitCode);
}

}  // namespace console::door
