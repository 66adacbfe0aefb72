// Output files on the real file system, for every host on a POSIX system. A file is written under
// a temporary name beside its target and renamed over the target only once it is
// complete and on disk, so a failed save never costs the earlier file of that name. The new
// file keeps the earlier one's permissions but for the set-id bits, its owner, and its
// group where the process may set it. An earlier file with other links, another user's file
// (only root may give the new one to them), or one whose directory will not let it be
// replaced, is written in place instead, as a plain save would: every link sees the new
// contents and the owner stays, but a failure leaves it as far as it was written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "file_store.h"
#include "unfinished_files.h"

namespace console::posix {

// Where a committed file goes when no file may be replaced: the n-th name to try (from 0)
// for the target name the program gave.
using NewNames = std::function<std::string(const std::string& target, unsigned attempt)>;

class PosixFileSystem : public FileStore {
 public:
  // The usual save: a file takes the place of an earlier one of its name.
  PosixFileSystem() = default;
  // A store where no file ever replaces another: a committed file takes the first free name
  // of `names` (linked into place, which fails on a name taken even at the same moment
  // by another process), and an earlier file is never looked at.
  explicit PosixFileSystem(NewNames names) : newNames_(std::move(names)) {}

  HostError Create(std::string_view name, HostFileHandle& file) override;
  HostError Write(HostFileHandle file, std::span<const std::uint8_t> bytes, std::size_t& written) override;
  HostError Commit(HostFileHandle file) override;
  void Discard(HostFileHandle file) override;
  // The name the last committed file took.
  const std::string& LastCommittedName() const { return lastCommitted_; }

 private:
  struct PendingFile {
    std::optional<UnfinishedFilePlace> temporary;  // none when the target is written in place
    std::string targetName;
  };

  HostError Rename(UnfinishedFilePlace place, const std::string& target);
  HostError PlaceAsNew(UnfinishedFilePlace place, const std::string& target);

  NewNames newNames_;
  std::map<HostFileHandle, PendingFile> pending_;
  unsigned temporaryCount_ = 0;
  std::string lastCommitted_;
};

}  // namespace console::posix
