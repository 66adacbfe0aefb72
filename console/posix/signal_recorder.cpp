#include "signal_recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "console_tone.h"
#include "ending_signals.h"
#include "unfinished_files.h"
#include "write_all.h"

namespace console::posix {

namespace {

constexpr std::size_t kRestoreCapacity = 512;
constexpr std::size_t kReadChunk = 64;
constexpr int kFatalFlags = SA_RESETHAND | SA_NODEFER;
constexpr std::array kTerminalAccessSignals = {SIGTTIN, SIGTTOU};
// The call that touched the terminal from the background starts again once continued;
// the signal acts inside its own handler.
constexpr int kTerminalAccessFlags = SA_RESTART | SA_NODEFER;

// The tiny state the handlers reach; everything else lives in the host.
struct HandlerState {
  int pipeRead = -1;
  int pipeWrite = -1;
  std::atomic<std::atomic<bool>*> breakFlag{nullptr};
  std::atomic<bool> emergencyArmed{false};
  int emergencyFd = -1;
  termios emergencyTermios{};
  bool emergencySilencesTone = false;
  std::array<char, kRestoreCapacity> emergencyBytes{};
  std::atomic<std::size_t> emergencyLength{0};
  sigset_t restoringSignals{};  // the ones whose handler restores the terminal
};
HandlerState handlerState;

void Record(SignalEvent event) {
  const int savedErrno = errno;
  const char byte = static_cast<char>(event);
  [[maybe_unused]] const ssize_t written = write(handlerState.pipeWrite, &byte, 1);
  errno = savedErrno;
}

void OnBreakSignal(int) {
  if (std::atomic<bool>* flag = handlerState.breakFlag.load()) flag->store(true);
  Record(SignalEvent::Break);
}
void OnResize(int) { Record(SignalEvent::Resize); }
void OnStop(int) { Record(SignalEvent::Stop); }
void OnContinue(int) { Record(SignalEvent::Continue); }

struct sigaction ActionOf(void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  return action;
}

// The default action of a stop signal, taken now (the signal must not be blocked);
// returns once continued, with the handler back.
void StopAtOnce(int signal) {
  struct sigaction ours {};
  const struct sigaction defaultAction = ActionOf(SIG_DFL, 0);
  sigaction(signal, &defaultAction, &ours);
  raise(signal);
  sigaction(signal, &ours, nullptr);
}

// From outside, while the program has the terminal in the foreground, a stop like any
// other: the terminal goes back first. In the background the kernel sends it because
// the program touched a terminal that is not its own now: nothing to give back.
void OnTerminalAccess(int signal) {
  const int savedErrno = errno;
  const int fd = handlerState.emergencyFd;
  if (fd >= 0 && tcgetpgrp(fd) == getpgrp())
    Record(SignalEvent::Stop);
  else
    StopAtOnce(signal);
  errno = savedErrno;
}

// The way back in its async-signal-safe form: the prebuilt bytes, the settings found,
// the keys typed for the program dropped, the tone stopped. Once only.
void RestoreTerminalNow() {
  if (!handlerState.emergencyArmed.exchange(false)) return;
  const int fd = handlerState.emergencyFd;
  WriteAll(fd, std::string_view(handlerState.emergencyBytes.data(), handlerState.emergencyLength.load()));
  tcsetattr(fd, TCSANOW, &handlerState.emergencyTermios);
  tcflush(fd, TCIFLUSH);
  if (handlerState.emergencySilencesTone) SilenceConsoleTone(fd);
}

// SA_RESETHAND has put the default action back, and SA_NODEFER lets it act at once.
void OnFatalSignal(int signal) {
  RemoveUnfinishedFiles();  // unlinks only: a save cut off leaves no temporary file
  RestoreTerminalNow();
  std::raise(signal);
}

int Handle(std::vector<SignalRecorder::SavedDisposition>& saved, int signal, void (*handler)(int), int flags) {
  const struct sigaction action = ActionOf(handler, flags);
  SignalRecorder::SavedDisposition previous{signal, {}};
  if (sigaction(signal, &action, &previous.action) != 0) return errno;
  saved.push_back(previous);
  return 0;
}

int MakePipe() {
  std::array<int, 2> fds{};
  if (pipe(fds.data()) != 0) return errno;
  for (int fd : fds) {
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    fcntl(fd, F_SETFL, O_NONBLOCK);
  }
  handlerState.pipeRead = fds[0];
  handlerState.pipeWrite = fds[1];
  return 0;
}

int InstallFatalHandlers(std::vector<SignalRecorder::SavedDisposition>& saved) {
  sigemptyset(&handlerState.restoringSignals);
  return ForEachFatalSignal([&saved](int signal) {
    sigaddset(&handlerState.restoringSignals, signal);
    return Handle(saved, signal, &OnFatalSignal, kFatalFlags);
  });
}

int InstallHandlers(std::vector<SignalRecorder::SavedDisposition>& saved) {
  for (int signal : kBreakSignals)
    if (int error = Handle(saved, signal, &OnBreakSignal, SA_RESTART)) return error;
  if (int error = InstallFatalHandlers(saved)) return error;
  if (int error = Handle(saved, SIGPIPE, SIG_IGN, 0)) return error;
  if (int error = Handle(saved, SIGWINCH, &OnResize, SA_RESTART)) return error;
  if (int error = Handle(saved, SIGTSTP, &OnStop, SA_RESTART)) return error;
  for (int signal : kTerminalAccessSignals)
    if (int error = Handle(saved, signal, &OnTerminalAccess, kTerminalAccessFlags)) return error;
  return Handle(saved, SIGCONT, &OnContinue, SA_RESTART);
}

}  // namespace

int SignalRecorder::Install() {
  if (int error = MakePipe()) return error;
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
  for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved) sigaction(saved->signal, &saved->action, nullptr);
  saved_.clear();
  sigemptyset(&handlerState.restoringSignals);
  handlerState.emergencyFd = -1;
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
  while ((count = read(handlerState.pipeRead, bytes.data(), bytes.size())) > 0)
    for (ssize_t at = 0; at < count; ++at)
      events.push_back(static_cast<SignalEvent>(bytes[static_cast<std::size_t>(at)]));
  return events;
}

void SignalRecorder::ArmEmergencyRestore(const EmergencyRestore& restore) {
  const Hold held;  // a handler never sees half of the bytes
  const std::size_t length = std::min(restore.bytes.size(), kRestoreCapacity);
  std::memcpy(handlerState.emergencyBytes.data(), restore.bytes.data(), length);
  handlerState.emergencyLength.store(length);
  handlerState.emergencyFd = restore.fd;
  handlerState.emergencyTermios = restore.settings;
  handlerState.emergencySilencesTone = restore.silenceConsoleTone;
  handlerState.emergencyArmed.store(true);
}

void SignalRecorder::DisarmEmergencyRestore() { handlerState.emergencyArmed.store(false); }

void SignalRecorder::StopProcess() { StopAtOnce(SIGTSTP); }

SignalRecorder::Hold::Hold() { pthread_sigmask(SIG_BLOCK, &handlerState.restoringSignals, &before_); }
SignalRecorder::Hold::~Hold() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace console::posix
