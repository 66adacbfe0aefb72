// The browser's file store: a saved file offered to the page as a download.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "file_store.h"

namespace console::browser {

class DownloadFiles final : public FileStore {
 public:
  HostError Create(std::string_view name, HostFileHandle& file) override;
  HostError Write(HostFileHandle file, std::span<const std::uint8_t> bytes, std::size_t& written) override;
  HostError Commit(HostFileHandle file) override;
  void Discard(HostFileHandle file) override;

 private:
  struct OutputFile {
    std::string name;  // CP437, as the program gave it
    std::vector<std::uint8_t> bytes;
  };

  std::map<HostFileHandle, OutputFile> files_;
  HostFileHandle nextFile_ = 1;
};

}  // namespace console::browser
