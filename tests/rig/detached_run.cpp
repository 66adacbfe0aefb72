/*
 * Forks a child onto three pipes, gathers its two output streams until both are at their end, and
 * only then reaps it for its status. One deadline covers both phases: past it the child is killed,
 * and the result goes back with the output gathered so far and no ending. A finished pipe is
 * marked by a descriptor of -1, on which both the reading loop and the last clean-up rely.
 */
#include "detached_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

namespace rig {

namespace {

constexpr int kExecFailedStatus = 127;
constexpr int kPollSliceMs = 10;

struct Pipe {
  int readEnd = -1;
  int writeEnd = -1;
};

Pipe MakePipe() {
  int fds[2];
  // Close-on-exec keeps these descriptors out of the program; the copies dup2 makes on 0, 1 and 2
  // do not carry the flag and stay open.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  return Pipe{fds[0], fds[1]};
}

// Reads from whichever pipe has data; false once both are at their end.
bool ReadSome(std::array<pollfd, 2>& fds, DetachedResult& result) {
  if (fds[0].fd < 0 && fds[1].fd < 0) return false;
  // A timeout still counts as open, so the caller looks at its deadline again after about 10 ms of
  // silence.
  if (poll(fds.data(), fds.size(), kPollSliceMs) <= 0) return true;
  std::array<std::string*, 2> into{&result.standardOutput, &result.standardError};
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if (fds[i].fd < 0 || fds[i].revents == 0) continue;
    std::array<char, 4096> buffer{};
    const ssize_t got = read(fds[i].fd, buffer.data(), buffer.size());
    if (got > 0) {
      into[i]->append(buffer.data(), static_cast<std::size_t>(got));
    } else {
      close(fds[i].fd);
      fds[i].fd = -1;
    }
  }
  return true;
}

ProcessEvent Decode(int status) {
  if (WIFSIGNALED(status)) return {ProcessEvent::Kind::Killed, WTERMSIG(status)};
  return {ProcessEvent::Kind::Exited, WEXITSTATUS(status)};
}

}  // namespace

DetachedResult RunDetached(const std::vector<std::string>& argv, const EnvironmentChanges& environment,
                           Duration timeout) {
  std::vector<std::string> argvStrings = argv;
  std::vector<std::string> envStrings = ProgramEnvironment(environment);
  std::vector<char*> args = NullTerminatedPointers(argvStrings);
  std::vector<char*> envp = NullTerminatedPointers(envStrings);
  const Pipe in = MakePipe();
  const Pipe out = MakePipe();
  const Pipe err = MakePipe();

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    setsid();
    dup2(in.readEnd, STDIN_FILENO);
    dup2(out.writeEnd, STDOUT_FILENO);
    dup2(err.writeEnd, STDERR_FILENO);
    execve(args[0], args.data(), envp.data());
    // _exit skips the exit handlers and stdio buffers copied from the parent. A program that could
    // not be started is thus reported as Exited with 127.
    _exit(kExecFailedStatus);
  }
  // While the parent held a write end, reading would never come to an end. Closing both ends of
  // the input pipe gives the program end of file on its first read.
  for (int fd : {in.readEnd, in.writeEnd, out.writeEnd, err.writeEnd}) close(fd);

  DetachedResult result;
  std::array<pollfd, 2> fds{{{out.readEnd, POLLIN, 0}, {err.readEnd, POLLIN, 0}}};
  const Clock::time_point deadline = Clock::now() + timeout;
  int status = 0;
  while (Clock::now() < deadline) {
    if (ReadSome(fds, result)) continue;
    if (waitpid(child, &status, WNOHANG) == child) {
      result.ending = Decode(status);
      return result;
    }
    usleep(kPollSliceMs * 1000);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  return result;
}

}  // namespace rig
