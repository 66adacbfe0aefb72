#include "download_files.h"

#include <cerrno>

#include "host_file_name.h"
#include "page_calls.h"

namespace console::browser {

// A download cannot fail the way a disk write does: the bytes are held here and the
// whole file is offered at once when committed. Only the page's store may refuse the
// file, as a DOS that denied access to it.
HostError DownloadFiles::Create(std::string_view name, HostFileHandle& file) {
  const std::string hostName = HostFileName(name);
  if (page_create_file(hostName.data(), hostName.size()) == 0) return EACCES;
  file = nextFile_++;
  files_[file] = OutputFile{std::string(name), {}};
  return 0;
}

HostError DownloadFiles::Write(HostFileHandle file, std::span<const std::uint8_t> bytes, std::size_t& written) {
  OutputFile& output = files_.at(file);
  output.bytes.insert(output.bytes.end(), bytes.begin(), bytes.end());
  written = bytes.size();
  return 0;
}

HostError DownloadFiles::Commit(HostFileHandle file) {
  const OutputFile& output = files_.at(file);
  const std::string name = HostFileName(output.name);
  page_offer_file(name.data(), name.size(), output.bytes.data(), output.bytes.size());
  files_.erase(file);
  return 0;
}

void DownloadFiles::Discard(HostFileHandle file) { files_.erase(file); }

}  // namespace console::browser
