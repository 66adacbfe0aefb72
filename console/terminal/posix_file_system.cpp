#include "posix_file_system.h"

#include <cerrno>

namespace console::terminal {

// Placeholder until the file writer lands: every create is refused.
HostError PosixFileSystem::Create(std::string_view, HostFileHandle&) { return ENOSYS; }
HostError PosixFileSystem::Write(HostFileHandle, std::span<const std::uint8_t>, std::size_t& written) {
  written = 0;
  return ENOSYS;
}
HostError PosixFileSystem::Commit(HostFileHandle) { return ENOSYS; }
void PosixFileSystem::Discard(HostFileHandle) {}

}  // namespace console::terminal
