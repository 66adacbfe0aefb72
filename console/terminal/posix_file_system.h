// Output files on the real file system, for the terminal host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console_host.h"

namespace console::terminal {

class PosixFileSystem {
 public:
  // `name` is CP437 as the program holds it.
  HostError Create(std::string_view name, HostFileHandle& file);
  HostError Write(HostFileHandle file, std::span<const std::uint8_t> bytes, std::size_t& written);
  HostError Commit(HostFileHandle file);
  void Discard(HostFileHandle file);
};

}  // namespace console::terminal
