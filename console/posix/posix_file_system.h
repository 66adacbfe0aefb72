// Output files on the real file system, for every host on a POSIX system. A file is written under
// a temporary name beside its target and renamed over the target only once it is
// complete and on disk, so a failed save never costs the earlier file of that name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "console_host.h"

namespace console::posix {

// The UTF-8 name in the current directory for a CP437 file name: every character
// becomes its PC glyph, except "/" and NUL, which become "_", so the name is never a path.
std::string HostFileName(std::string_view cp437Name);

class PosixFileSystem {
 public:
  // `name` is CP437 as the program holds it.
  HostError Create(std::string_view name, HostFileHandle& file);
  HostError Write(HostFileHandle file, std::span<const std::uint8_t> bytes, std::size_t& written);
  HostError Commit(HostFileHandle file);
  void Discard(HostFileHandle file);

 private:
  struct PendingFile {
    std::string temporaryName;
    std::string targetName;
  };

  std::map<HostFileHandle, PendingFile> pending_;
  unsigned temporaryCount_ = 0;
};

}  // namespace console::posix
