/*
 * Turns asynchronous signals into events an ordinary thread can read, and keeps a prepared
 * terminal restore for a crash. Plain handlers take no context, so they share one static state
 * with the recorder's methods. Break, resize, stop and continue signals each send one byte through
 * a non-blocking pipe, which TakeEvents drains and EventFd exposes for polling. Fatal signals
 * bypass the pipe and use whatever ArmEmergencyRestore stored last. Install must come before
 * events can flow, and Uninstall reverses it.
 */
#include "signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "unfinished_files.h"

namespace console::terminal {

namespace {

constexpr std::array<int, 4> kBreakSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array<int, 5> kFatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kRestoreCapacity = 512;
constexpr std::size_t kReadChunk = 64;

// The tiny state the handlers reach; everything else lives in the host.
struct HandlerState {
  int pipeRead = -1;
  int pipeWrite = -1;
  std::atomic<std::atomic<bool>*> breakFlag{nullptr};
  std::atomic<bool> emergencyArmed{false};
  int emergencyFd = -1;
  termios emergencyTermios{};
  std::array<char, kRestoreCapacity> emergencyBytes{};
  std::atomic<std::size_t> emergencyLength{0};
};
HandlerState handlerState;

void Record(SignalEvent event) {
  // The interrupted code may be about to read errno, so the write here must not change it.
  const int savedErrno = errno;
  const char byte = static_cast<char>(event);
  [[maybe_unused]] const ssize_t written = write(handlerState.pipeWrite, &byte, 1);
  errno = savedErrno;
}

void OnBreakSignal(int) {
  // The flag is stored before the byte is written, so a full pipe, which drops the byte, still
  // leaves the break noted.
  if (std::atomic<bool>* flag = handlerState.breakFlag.load()) flag->store(true);
  Record(SignalEvent::Break);
}
void OnResize(int) { Record(SignalEvent::Resize); }
void OnStop(int) { Record(SignalEvent::Stop); }
void OnContinue(int) { Record(SignalEvent::Continue); }

// Async-signal-safe only: one write, one tcsetattr, then the default action, which
// SA_RESETHAND has already put back.
void OnFatalSignal(int signal) {
  posix::RemoveUnfinishedFiles();  // unlinks only: a save cut off leaves no temporary file
  // The exchange lets only one handler do the restore: a second fatal signal arriving meanwhile
  // finds false and goes straight to raise.
  if (handlerState.emergencyArmed.exchange(false)) {
    [[maybe_unused]] const ssize_t written =
        write(handlerState.emergencyFd, handlerState.emergencyBytes.data(), handlerState.emergencyLength.load());
    tcsetattr(handlerState.emergencyFd, TCSANOW, &handlerState.emergencyTermios);
  }
  // SA_NODEFER leaves the signal unblocked, so this raise takes the default action at once, inside
  // the handler.
  std::raise(signal);
}

int Handle(std::vector<SignalRecorder::SavedDisposition>& saved, int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  SignalRecorder::SavedDisposition previous{signal, {}};
  if (sigaction(signal, &action, &previous.action) != 0) return errno;
  // Saved only after success, so Uninstall touches just the dispositions that were really
  // replaced.
  saved.push_back(previous);
  return 0;
}

int MakePipe() {
  std::array<int, 2> fds{};
  if (pipe(fds.data()) != 0) return errno;
  for (int fd : fds) {
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    // Non-blocking at both ends: a handler never waits on a full pipe, and TakeEvents never waits
    // on an empty one.
    fcntl(fd, F_SETFL, O_NONBLOCK);
  }
  handlerState.pipeRead = fds[0];
  handlerState.pipeWrite = fds[1];
  return 0;
}

int InstallHandlers(std::vector<SignalRecorder::SavedDisposition>& saved) {
  for (int signal : kBreakSignals)
    if (int error = Handle(saved, signal, &OnBreakSignal, SA_RESTART)) return error;
  for (int signal : kFatalSignals)
    if (int error = Handle(saved, signal, &OnFatalSignal, SA_RESETHAND | SA_NODEFER)) return error;
  if (int error = Handle(saved, SIGWINCH, &OnResize, SA_RESTART)) return error;
  if (int error = Handle(saved, SIGTSTP, &OnStop, SA_RESTART)) return error;
  return Handle(saved, SIGCONT, &OnContinue, SA_RESTART);
}

}  // namespace

int SignalRecorder::Install() {
  if (int error = MakePipe()) return error;
  // Set before the handlers go in, or Uninstall would return early after a partial failure and
  // leave some installed.
  installed_ = true;
  if (int error = InstallHandlers(saved_)) {
    Uninstall();
    return error;
  }
  return 0;
}

void SignalRecorder::Uninstall() {
  if (!installed_) return;
  installed_ = false;
  DisarmEmergencyRestore();
  // Old dispositions come back before the pipe closes, so no handler writes to a closed
  // descriptor.
  for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved) sigaction(saved->signal, &saved->action, nullptr);
  saved_.clear();
  handlerState.breakFlag.store(nullptr);
  close(handlerState.pipeRead);
  close(handlerState.pipeWrite);
  handlerState.pipeRead = handlerState.pipeWrite = -1;
}

int SignalRecorder::EventFd() const { return handlerState.pipeRead; }

void SignalRecorder::SetBreakFlag(std::atomic<bool>* flag) { handlerState.breakFlag.store(flag); }

std::vector<SignalEvent> SignalRecorder::TakeEvents() {
  std::vector<SignalEvent> events;
  std::array<char, kReadChunk> bytes{};
  ssize_t count = 0;
  // Reads until the pipe is empty, when read returns -1: 100 waiting bytes come as 64, then 36.
  while ((count = read(handlerState.pipeRead, bytes.data(), bytes.size())) > 0)
    for (ssize_t at = 0; at < count; ++at)
      events.push_back(static_cast<SignalEvent>(bytes[static_cast<std::size_t>(at)]));
  return events;
}

void SignalRecorder::ArmEmergencyRestore(int fd, const termios& found, std::string_view restore) {
  // Disarmed while the bytes change, so a handler never sees half of them.
  handlerState.emergencyArmed.store(false);
  // Bytes beyond the buffer are dropped: of a 600-byte restore, the first 512 are kept.
  const std::size_t length = std::min(restore.size(), kRestoreCapacity);
  std::memcpy(handlerState.emergencyBytes.data(), restore.data(), length);
  handlerState.emergencyLength.store(length);
  handlerState.emergencyFd = fd;
  handlerState.emergencyTermios = found;
  handlerState.emergencyArmed.store(true);
}

void SignalRecorder::DisarmEmergencyRestore() { handlerState.emergencyArmed.store(false); }

void SignalRecorder::StopProcess() {
  struct sigaction ours {};
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  // With OnStop still in place, the raise below would only record another Stop event instead of
  // stopping the process.
  sigaction(SIGTSTP, &defaultAction, &ours);
  std::raise(SIGTSTP);  // returns once continued
  sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace console::terminal
