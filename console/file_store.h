// Where a program's output files go. Each host has one store and hands it out; the
// terminal and the window share the POSIX one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace console {

// Host file errors are POSIX errno values; 0 is success.
using HostError = int;
using HostFileHandle = int;

class FileStore {
 public:
  virtual ~FileStore() = default;

  // A new output file that takes the place of any file of that name only when
  // committed; until then an earlier file of that name stays as it was. `name` is
  // CP437 as the program holds it.
  virtual HostError Create(std::string_view name, HostFileHandle& file) = 0;
  // Hands bytes over in one write; `written` may come back short of bytes.size().
  virtual HostError Write(HostFileHandle file, std::span<const std::uint8_t> bytes, std::size_t& written) = 0;
  // Flushes to disk, closes and puts the file in place of its target.
  virtual HostError Commit(HostFileHandle file) = 0;
  // Closes and removes a file that is not to be committed.
  virtual void Discard(HostFileHandle file) = 0;
};

}  // namespace console
