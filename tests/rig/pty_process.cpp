/*
 * Starts a program on a new pseudo-terminal through two forks and reports what becomes of it. The
 * first child becomes the session leader and forks the program, then stays behind to wait on it
 * and sends fixed-size records down the event pipe. The constructor takes the first record, which
 * carries the process id, and ReadEvent decodes the later ones. The argument and environment
 * arrays are built before the first fork, because they allocate memory.
 */
#include "pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace rig {

namespace {

constexpr const char* kDefaultTerm = "xterm-256color";
// Variables by which a program could tell which real terminal the test runs in.
// clang-format off
constexpr const char* kTerminalIdentityVariables[] = {
    "COLORTERM", "TMUX", "STY", "KITTY_WINDOW_ID", "VTE_VERSION", "TERM_PROGRAM", "WT_SESSION"};
constexpr int kStartTimeoutMs = 10000;
constexpr int kExecFailedStatus = 127;

// What the session leader (and, for a failed exec, the program) reports on the event pipe;
// a wait status comes with the program's resource usage as wait4 gave it.
enum RecordKind : int { kProgramId, kExecFailed, kWaitStatus };
// Sent as raw bytes between forked copies of one process, so both ends agree on the layout. It
// must stay trivially copyable.
struct Record {
  int kind;
  // A process id, an errno or a wait status, according to kind.
  int value;
  rusage usage;
};
// clang-format on

// clang-format off
void WriteRecord(int fd, RecordKind kind, int value, const rusage& usage = {}) {
  const Record record{kind, value, usage};
  // One write below PIPE_BUF arrives whole; nothing can be done about a failure here.
  [[maybe_unused]] const ssize_t written = write(fd, &record, sizeof record);
}
// clang-format on

void ThrowErrno(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// Close-on-exec keeps the extra ends out of the program; the copies dup2 makes in BecomeProgram
// lose the flag and survive execve.
void MakePipe(int& readEnd, int& writeEnd) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) ThrowErrno("pipe");
  readEnd = fds[0];
  writeEnd = fds[1];
}

// Ignored signals and the signal mask pass through execve, so both are cleared here. The calls for
// SIGKILL and SIGSTOP fail, which changes nothing.
void ResetSignals() {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &byDefault, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// In the forked program: only async-signal-safe calls from here to execve.
[[noreturn]] void BecomeProgram(int slave, int out, int err, int events, char* const* argv, char* const* envp) {
  setpgid(0, 0);
  signal(SIGTTOU, SIG_IGN);  // taking the foreground from a background group would stop us
  tcsetpgrp(slave, getpid());
  // Only after tcsetpgrp, since this undoes the ignored SIGTTOU.
  ResetSignals();
  dup2(slave, STDIN_FILENO);
  dup2(out, STDOUT_FILENO);
  dup2(err, STDERR_FILENO);
  // There is no PATH search, so argv[0] must be a path.
  execve(argv[0], argv, envp);
  WriteRecord(events, kExecFailed, errno);
  _exit(kExecFailedStatus);
}

// The forked session leader: owns the terminal, runs the program and reports on it.
[[noreturn]] void BecomeSessionLeader(int master, int slave, int out, int err, int events, char* const* argv,
                                      char* const* envp) {
  close(master);
  // TIOCSCTTY needs a session leader without a terminal, so setsid goes first.
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  const pid_t program = fork();
  if (program == 0) BecomeProgram(slave, out, err, events, argv, envp);
  // Done in both processes, so the group exists whichever runs first.
  setpgid(program, program);
  // Copies left open here would hold back end of file on the output pipes while the leader lives.
  close(slave);
  close(out);
  close(err);
  WriteRecord(events, kProgramId, program);
  int status = 0;
  rusage usage{};
  while (wait4(program, &status, WUNTRACED | WCONTINUED, &usage) == program) {
    WriteRecord(events, kWaitStatus, status, usage);
    if (WIFEXITED(status) || WIFSIGNALED(status)) _exit(0);
  }
  _exit(1);
}

// With Linux's encoding, status 256 is exit status 1 and status 9 is death by signal 9. What
// remains can only be a continue, given the flags passed to wait4.
ProcessEvent Decode(int status) {
  if (WIFEXITED(status)) return {ProcessEvent::Kind::Exited, WEXITSTATUS(status)};
  if (WIFSIGNALED(status)) return {ProcessEvent::Kind::Killed, WTERMSIG(status)};
  if (WIFSTOPPED(status)) return {ProcessEvent::Kind::Stopped, WSTOPSIG(status)};
  return {ProcessEvent::Kind::Continued, 0};
}

}  // namespace

std::vector<char*> NullTerminatedPointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::vector<std::string> ProgramEnvironment(const EnvironmentChanges& changes) {
  EnvironmentChanges all;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // Split at the first sign, so A=b=c gives A the value b=c.
    const std::size_t equals = text.find('=');
    if (equals != std::string::npos) all[text.substr(0, equals)] = text.substr(equals + 1);
  }
  all["TERM"] = kDefaultTerm;
  for (const char* name : kTerminalIdentityVariables) all.erase(name);
  // Applied last, so a caller can override TERM or put back a removed variable.
  for (const auto& [name, value] : changes) all[name] = value;
  std::vector<std::string> environment;
  for (const auto& [name, value] : all) {
    if (value) environment.push_back(name + "=" + *value);
  }
  return environment;
}

PtyProcess::PtyProcess(const LaunchOptions& options) {
  if (options.argv.empty()) throw std::runtime_error("no program to start");
  std::vector<std::string> argvStrings = options.argv;
  std::vector<std::string> envStrings = ProgramEnvironment(options.environment);
  std::vector<char*> argv = NullTerminatedPointers(argvStrings);
  std::vector<char*> envp = NullTerminatedPointers(envStrings);

  winsize size{};
  size.ws_col = static_cast<unsigned short>(options.size.columns);
  size.ws_row = static_cast<unsigned short>(options.size.rows);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) ThrowErrno("openpty");
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  if (tcgetattr(slave_, &initialSettings_) != 0) ThrowErrno("tcgetattr");
  int outWrite = -1;
  int errWrite = -1;
  int eventsWrite = -1;
  MakePipe(stdout_, outWrite);
  MakePipe(stderr_, errWrite);
  MakePipe(events_, eventsWrite);

  leader_ = fork();
  if (leader_ < 0) ThrowErrno("fork");
  if (leader_ == 0) BecomeSessionLeader(master_, slave_, outWrite, errWrite, eventsWrite, argv.data(), envp.data());
  // With a write end still open here, reading the pipes would never reach end of file.
  close(outWrite);
  close(errWrite);
  close(eventsWrite);

  pollfd ready{events_, POLLIN, 0};
  Record record{};
  if (poll(&ready, 1, kStartTimeoutMs) != 1 || read(events_, &record, sizeof record) != sizeof record ||
      record.kind != kProgramId) {
    throw std::runtime_error("the session leader did not start " + options.argv[0]);
  }
  program_ = record.value;
}

std::optional<ProcessEvent> PtyProcess::ReadEvent() {
  Record record{};
  if (read(events_, &record, sizeof record) != sizeof record) return std::nullopt;
  if (record.kind == kExecFailed) {
    // ThrowErrno reads errno, so the child's value is put there.
    errno = record.value;
    ThrowErrno("cannot start the program");
  }
  const ProcessEvent event = Decode(record.value);
  if (event.kind == ProcessEvent::Kind::Exited || event.kind == ProcessEvent::Kind::Killed) {
    // The leader has reaped the program, so its id may be reused and the destructor must not
    // signal it.
    ended_ = true;
    usage_ = record.usage;
  }
  return event;
}

// SIGKILL also ends a stopped program; the leader then sees the end and exits, which lets waitpid
// return.
PtyProcess::~PtyProcess() {
  if (!ended_) kill(program_, SIGKILL);
  int status = 0;
  waitpid(leader_, &status, 0);
  for (int fd : {master_, slave_, stdout_, stderr_, events_}) close(fd);
}

}  // namespace rig
