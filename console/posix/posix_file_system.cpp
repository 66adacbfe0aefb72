#include "posix_file_system.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host_file_name.h"

namespace console::posix {

namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, like any new file
constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
// Set-id bits are not carried over: a write by anyone but root clears them as well.
constexpr mode_t kPermissionBits = S_IRWXU | S_IRWXG | S_IRWXO;
constexpr mode_t kSetIdBits = S_ISUID | S_ISGID;
constexpr mode_t kModeBits = 07777;
constexpr uid_t kRoot = 0;
constexpr int kTemporaryNameAttempts = 100;
constexpr unsigned kNewNameAttempts = 1000;
constexpr char kTemporaryPrefix[] = ".";
constexpr char kTemporarySuffix[] = ".tmp";

// The file found at the target name, unless the name is free or a symbolic link.
struct EarlierFile {
  bool found = false;
  struct stat status {};
};

// Whether an entry already at the target name may be replaced. A read-only file is
// refused by its permission bits, so that root is refused too; a file this user could
// not open for writing is not replaced behind its owner's back; a symbolic link is
// itself replaced and never followed.
HostError CheckTarget(const std::string& target, EarlierFile& earlier) {
  struct stat status {};
  if (::lstat(target.c_str(), &status) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISLNK(status.st_mode)) return 0;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  if ((status.st_mode & kAnyWriteBit) == 0) return EACCES;
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES) return EACCES;
  earlier = EarlierFile{true, status};
  return 0;
}

bool IsRegularFile(const EarlierFile& earlier) { return earlier.found && S_ISREG(earlier.status.st_mode); }

// A sticky directory lets only the file's owner, its own owner or root replace a file.
bool StickyDirectoryRefusesRename(const struct stat& file) {
  struct stat directory {};
  if (::stat(".", &directory) != 0 || (directory.st_mode & S_ISVTX) == 0) return false;
  const uid_t user = ::geteuid();
  return user != kRoot && file.st_uid != user && directory.st_uid != user;
}

// A file with other links is rewritten itself so that every name sees the new contents; so
// is one that a sticky directory would not let this user replace.
bool WritesInPlace(const EarlierFile& earlier) {
  return IsRegularFile(earlier) && (earlier.status.st_nlink > 1 || StickyDirectoryRefusesRename(earlier.status));
}

// The directory refuses a new file, or the earlier file's owner could not be kept.
bool CannotReplace(HostError error) { return error == EACCES || error == EPERM; }

// The new file takes over the earlier one's owner, group and permissions. Only root may give
// a file away: another user's file, which the new one could not give back to them, is
// refused with EPERM and written in place, so that its owner keeps it. The saver's own file
// keeps its group only where the saver is a member of it.
HostError KeepIdentity(int fd, const EarlierFile& earlier) {
  if (!earlier.found) return 0;
  const struct stat& old = earlier.status;
  if (::fchown(fd, old.st_uid, old.st_gid) != 0 && (errno != EPERM || old.st_uid != ::geteuid())) return errno;
  return ::fchmod(fd, old.st_mode & kPermissionBits) == 0 ? 0 : errno;
}

std::string TemporaryName(const std::string& target, unsigned count) {
  return kTemporaryPrefix + target + "." + std::to_string(::getpid()) + "-" + std::to_string(count) + kTemporarySuffix;
}

void RemoveTemporary(UnfinishedFilePlace place) {
  ::unlink(UnfinishedFileName(place));
  ForgetUnfinishedFile(place);
}

// A new file under a free temporary name beside the target, with the earlier file's identity.
HostError OpenTemporary(const std::string& target, const EarlierFile& earlier, unsigned& count, int& fd,
                        UnfinishedFilePlace& place) {
  HostError error = EEXIST;
  for (int attempt = 0; attempt < kTemporaryNameAttempts && error == EEXIST; ++attempt)
    error = CreateUnfinishedFile(TemporaryName(target, count++), kNewFileMode, fd, place);
  if (error != 0) return error;
  error = KeepIdentity(fd, earlier);
  if (error != 0) {
    ::close(fd);
    RemoveTemporary(place);
  }
  return error;
}

// The earlier file itself, emptied for writing; never through a link. It loses its set-id
// bits as a replaced file does: the kernel drops them on a write, but not on root's.
HostError OpenInPlace(const std::string& target, const EarlierFile& earlier, int& fd) {
  fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  const mode_t mode = earlier.status.st_mode & kModeBits;
  if ((mode & kSetIdBits) != 0) ::fchmod(fd, mode & ~kSetIdBits);
  return 0;
}

// Opens the file the save writes into: a temporary one, or the earlier file where it has
// other links, its directory cannot take a temporary file or let it be replaced, or its
// owner could not be kept.
HostError OpenForSave(const std::string& target, const EarlierFile& earlier, unsigned& count, int& fd,
                      std::optional<UnfinishedFilePlace>& temporary) {
  if (WritesInPlace(earlier)) return OpenInPlace(target, earlier, fd);
  UnfinishedFilePlace place = 0;
  const HostError error = OpenTemporary(target, earlier, count, fd, place);
  if (error == 0) temporary = place;
  if (CannotReplace(error) && IsRegularFile(earlier)) return OpenInPlace(target, earlier, fd);
  return error;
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
// with the terminal still raw. Ignored, the write fails with EFBIG like a full disk; it
// stays ignored, for the run-time error report that follows such a failure.
void LetFileSizeLimitFailWrites() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace

HostError PosixFileSystem::Create(std::string_view name, HostFileHandle& file) {
  const std::string target = HostFileName(name);
  EarlierFile earlier;
  if (!newNames_)
    if (const HostError refused = CheckTarget(target, earlier); refused != 0) return refused;
  LetFileSizeLimitFailWrites();
  PendingFile pending{std::nullopt, target};
  int opened = -1;
  if (const HostError error = OpenForSave(target, earlier, temporaryCount_, opened, pending.temporary); error != 0)
    return error;
  pending_[opened] = std::move(pending);
  file = opened;
  return 0;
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
  if (!pending.temporary) {
    if (error == 0) lastCommitted_ = pending.targetName;
    return error;
  }
  const UnfinishedFilePlace place = *pending.temporary;
  if (error == 0) error = newNames_ ? PlaceAsNew(place, pending.targetName) : Rename(place, pending.targetName);
  if (error != 0) {
    RemoveTemporary(place);
    return error;
  }
  ForgetUnfinishedFile(place);
  SyncCurrentDirectory();
  return 0;
}

HostError PosixFileSystem::Rename(UnfinishedFilePlace place, const std::string& target) {
  if (::rename(UnfinishedFileName(place), target.c_str()) != 0) return errno;
  lastCommitted_ = target;
  return 0;
}

// A link fails on a name that is taken, however the name came to be taken; the temporary
// name goes once the file has its own.
HostError PosixFileSystem::PlaceAsNew(UnfinishedFilePlace place, const std::string& target) {
  for (unsigned attempt = 0; attempt < kNewNameAttempts; ++attempt) {
    const std::string name = newNames_(target, attempt);
    if (::link(UnfinishedFileName(place), name.c_str()) == 0) {
      lastCommitted_ = name;
      ::unlink(UnfinishedFileName(place));
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// A file written in place stays as far as it was written: its earlier contents are gone.
void PosixFileSystem::Discard(HostFileHandle file) {
  const auto found = pending_.find(file);
  if (found == pending_.end()) return;
  ::close(file);
  if (found->second.temporary) RemoveTemporary(*found->second.temporary);
  pending_.erase(found);
}

}  // namespace console::posix
