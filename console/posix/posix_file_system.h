// Output files on the real file system, for every host on a POSIX system. A file is written under
// a temporary name beside its target and renamed over the target only once it is
// complete and on disk, so a failed save never costs the earlier file of that name. The new
// file keeps the earlier one's permissions, and its owner and group where the process may
// set them. An earlier file with other links, or one whose directory will not let it be
// replaced, is written in place instead, as a plain save would: every link sees the new
// contents, but a failure leaves it as far as it was written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console_host.h"
#include "unfinished_files.h"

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
    std::optional<UnfinishedFilePlace> temporary;  // none when the target is written in place
    std::string targetName;
  };

  std::map<HostFileHandle, PendingFile> pending_;
  unsigned temporaryCount_ = 0;
};

}  // namespace console::posix
