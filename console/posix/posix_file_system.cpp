#include "posix_file_system.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "cp437.h"

namespace console::posix {

namespace {

constexpr char kReplacementCharacter = '_';
constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, like any new file
constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr int kTemporaryNameAttempts = 100;
constexpr char kTemporaryPrefix[] = ".";
constexpr char kTemporarySuffix[] = ".tmp";

// Whether an entry already at the target name may be replaced. A read-only file is
// refused by its permission bits, so that root is refused too; a file this user could
// not open for writing is not replaced behind its owner's back; a symbolic link is
// itself replaced and never followed.
HostError CheckTarget(const std::string& target) {
  struct stat status {};
  if (::lstat(target.c_str(), &status) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISLNK(status.st_mode)) return 0;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  if ((status.st_mode & kAnyWriteBit) == 0) return EACCES;
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES) return EACCES;
  return 0;
}

std::string TemporaryName(const std::string& target, unsigned count) {
  return kTemporaryPrefix + target + "." + std::to_string(::getpid()) + "-" + std::to_string(count) + kTemporarySuffix;
}

HostError SyncAndClose(HostFileHandle file) {
  if (::fsync(file) != 0) {
    const HostError error = errno;
    ::close(file);
    return error;
  }
  return ::close(file) == 0 ? 0 : errno;
}

// Makes the rename itself durable. The file is complete and in place by now, and some
// file systems cannot sync a directory, so its failure does not fail the save.
void SyncCurrentDirectory() {
  const int directory = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return;
  ::fsync(directory);
  ::close(directory);
}

// A write at the file-size limit raises SIGXFSZ, whose default action kills the program
// with the terminal still raw. Ignored, the write fails with EFBIG like a full disk.
void LetFileSizeLimitFailWrites() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace

std::string HostFileName(std::string_view cp437Name) {
  std::string name;
  for (char ch : cp437Name) {
    const auto code = static_cast<std::uint8_t>(ch);
    if (ch == '/' || code == 0)
      name.push_back(kReplacementCharacter);
    else
      AppendUtf8(name, Cp437ToUnicode(code));
  }
  return name;
}

HostError PosixFileSystem::Create(std::string_view name, HostFileHandle& file) {
  const std::string target = HostFileName(name);
  if (const HostError refused = CheckTarget(target); refused != 0) return refused;
  LetFileSizeLimitFailWrites();
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    std::string temporary = TemporaryName(target, temporaryCount_++);
    const int opened = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (opened >= 0) {
      pending_[opened] = PendingFile{std::move(temporary), target};
      file = opened;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

HostError PosixFileSystem::Write(HostFileHandle file, std::span<const std::uint8_t> bytes, std::size_t& written) {
  written = 0;
  if (!pending_.contains(file)) return EBADF;
  ssize_t count = 0;
  do {
    count = ::write(file, bytes.data(), bytes.size());
  } while (count < 0 && errno == EINTR);
  if (count < 0) return errno;
  written = static_cast<std::size_t>(count);
  return 0;
}

HostError PosixFileSystem::Commit(HostFileHandle file) {
  const auto found = pending_.find(file);
  if (found == pending_.end()) return EBADF;
  const PendingFile pending = std::move(found->second);
  pending_.erase(found);
  HostError error = SyncAndClose(file);
  if (error == 0 && ::rename(pending.temporaryName.c_str(), pending.targetName.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(pending.temporaryName.c_str());
    return error;
  }
  SyncCurrentDirectory();
  return 0;
}

void PosixFileSystem::Discard(HostFileHandle file) {
  const auto found = pending_.find(file);
  if (found == pending_.end()) return;
  ::close(file);
  ::unlink(found->second.temporaryName.c_str());
  pending_.erase(found);
}

}  // namespace console::posix
