#include "window_signals.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <thread>

#include "ending_signals.h"
#include "unfinished_files.h"

namespace console::window {

namespace {

constexpr int kFatalFlags = SA_RESETHAND | SA_NODEFER;

// The tiny state the handlers reach.
struct HandlerState {
  int pipeRead = -1;
  int pipeWrite = -1;
  std::atomic<std::atomic<bool>*> breakFlag{nullptr};
};
HandlerState handlerState;

void OnBreakSignal(int) {
  const int savedErrno = errno;
  if (std::atomic<bool>* flag = handlerState.breakFlag.load()) flag->store(true);
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = write(handlerState.pipeWrite, &byte, 1);
  errno = savedErrno;
}

// SA_RESETHAND has put the default action back, and SA_NODEFER lets it act at once.
void OnFatalSignal(int signal) {
  posix::RemoveUnfinishedFiles();  // unlinks only: a save cut off leaves no temporary file
  std::raise(signal);
}

int Handle(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  return sigaction(signal, &action, nullptr) == 0 ? 0 : errno;
}

int MakePipe() {
  std::array<int, 2> fds{};
  if (pipe2(fds.data(), O_CLOEXEC) != 0) return errno;
  handlerState.pipeRead = fds[0];
  handlerState.pipeWrite = fds[1];
  return 0;
}

}  // namespace

int WindowSignals::Install() {
  breakEvent_ = SDL_RegisterEvents(1);
  if (int error = MakePipe()) return error;
  for (int signal : posix::kBreakSignals)
    if (int error = Handle(signal, &OnBreakSignal, SA_RESTART)) return error;
  if (int error = posix::ForEachFatalSignal([](int signal) { return Handle(signal, &OnFatalSignal, kFatalFlags); }))
    return error;
  return Handle(SIGPIPE, SIG_IGN, 0);
}

// The thread blocks in read for the process's life; SDL_PushEvent may be called from any
// thread, and wakes the window's wait.
void WindowSignals::StartEvents() {
  std::thread([type = breakEvent_] {
    char byte = 0;
    while (read(handlerState.pipeRead, &byte, 1) == 1 || errno == EINTR) {
      SDL_Event event{};
      event.type = type;
      SDL_PushEvent(&event);
    }
  }).detach();
}

void WindowSignals::SetBreakFlag(std::atomic<bool>* flag) { handlerState.breakFlag.store(flag); }

}  // namespace console::window
